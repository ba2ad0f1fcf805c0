// Documents in the window: opening good and refused files, the command line,
// dropped files, several documents and their windows, Save and Save As.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QUrl>

#include "UiTestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/model/Compare.h"
#include "ui/app/ChildFrame.h"
#include "ui/app/WindowsDlg.h"
#include "ui/document/BoxMessageSink.h"
#include "ui/document/DocumentPane.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/detail/OutputWnd.h"
#include "ui/panes/detail/SheetsWnd.h"
#include "ui/platform/Commands.h"
#include "ui/platform/Settings.h"

namespace kestrel::ui::test {
namespace {

// The %1 is filled with the support address written to the profile before Start, and the
// refused-file test compares whole box texts. Any change to this wording in the application must
// therefore be made here too.
const QString kReadError =
    QStringLiteral("Read DBC File Error.Please Send to Author %1 to get support");
// For a refused file this box is expected before the one built from kReadError. Both take the same
// support address in place of %1.
const QString kVersionError =
    QStringLiteral("Not support dbc version Please Send to Author %1 to get support");

// Adds lookups over the application's live documents and child frames on top of AppTest. Each
// helper reads the current state, so its answers change after a close, a new window or
// FlushDeletes.
class DocumentTest : public AppTest {
  protected:
    // Flattens the frames of every document, in the order Documents() lists them and then in the
    // order FramesOf gives each document's frames. Tests count windows with this rather than with
    // the MDI area, so a window is only counted when it belongs to a document.
    std::vector<CChildFrame*> Frames() const {
        std::vector<CChildFrame*> frames;
        for (CKestrel2Doc* doc : m_pApp->Documents()) {
            for (CChildFrame* frame : m_pApp->FramesOf(doc)) {
                frames.push_back(frame);
            }
        }
        return frames;
    }
    // Every pane bound to doc (null: bound to nothing).
    void ExpectPanesBoundTo(const CKestrel2Doc* doc) const {
        // Walks the pane indices from 0 up to kPaneCount and casts each one to EPane. The streamed
        // index names the pane that failed, and passing null checks that no pane holds a database.
        for (int pane = 0; pane < CMainFrame::kPaneCount; ++pane) {
            EXPECT_EQ(Frame()->Pane(static_cast<CMainFrame::EPane>(pane))->BoundDocument(), doc)
                << "pane " << pane;
        }
    }
    // Gives the first document whose title matches, or null if none does. Tests use the null
    // result to prove that a document has been closed.
    CKestrel2Doc* DocumentTitled(const QString& title) const {
        for (CKestrel2Doc* doc : m_pApp->Documents()) {
            if (doc->Title() == title) {
                return doc;
            }
        }
        return nullptr;
    }
    // Copies a data file into the scratch folder under its own name. Any earlier copy is removed
    // first, because QFile::copy does not overwrite an existing target. Tests that delete, save
    // over or reopen a file use this copy so the shared data file stays as it is.
    QString Copy(const QString& name) const {
        const QString target = ScratchDir() + u'/' + name;
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(DataFile(name), target));
        return target;
    }
};

// A file given on the command line opens as one document with one tab and raises no box. The box
// texts are joined with '|' only so that they show when the check fails.
TEST_F(DocumentTest, GoodFileOpensInItsOwnTabWithoutMessages) {
    Start({DataFile("good.dbc")});
    EXPECT_TRUE(m_boxes.m_boxes.empty()) << m_boxes.Texts().join('|').toStdString();
    ASSERT_EQ(m_pApp->Documents().size(), 1u);
    CKestrel2Doc* doc = m_pApp->Documents().front();
    EXPECT_EQ(doc->Title(), QStringLiteral("good.dbc"));
    // m_bHasNodes is an int flag, so it is compared with 1. The node order follows the file,
    // Engine before Brakes, and the file holds two messages in all.
    EXPECT_EQ(doc->m_database.m_bHasNodes, 1);
    ASSERT_GE(doc->m_database.m_arrNodes.size(), 2u);
    EXPECT_EQ(doc->m_database.m_arrNodes[0]->m_szName, "Engine");
    EXPECT_EQ(doc->m_database.m_arrNodes[1]->m_szName, "Brakes");
    EXPECT_EQ(doc->m_database.CountMessages(), 2u);
    // Keys are assigned by the open.
    EXPECT_NE(doc->m_database.m_arrNodes.front()->m_nKey, 0u);
    ASSERT_EQ(Frames().size(), 1u);
    // windowTitle returns the raw title, so Qt's [*] modified-marker placeholder appears
    // literally. The main frame's title is the active child's title followed by " - Kestrel".
    EXPECT_EQ(Frames().front()->windowTitle(), QStringLiteral("good.dbc[*]"));
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("good.dbc[*] - Kestrel"));
    EXPECT_EQ(Frame()->MdiArea()->viewMode(), QMdiArea::TabbedView);
    ExpectPanesBoundTo(doc);
    // The recent list stores canonical paths, so the expected entry is resolved through QFileInfo
    // rather than taken from the raw DataFile path.
    EXPECT_EQ(m_pApp->RecentFiles(),
              QStringList{QFileInfo(DataFile("good.dbc")).canonicalFilePath()});
    // After a load the property grid's tab is in front.
    EXPECT_FALSE(Frame()->PaneDock(CMainFrame::kPropertyPane)->visibleRegion().isEmpty());
    Shot(Frame(), QStringLiteral("good-open"));
}

// Overlapping signals are reported but do not stop the open. The three messages are expected node
// by node and, within a node, in message order, all in a single box.
TEST_F(DocumentTest, OverlapMessagesComeInNodeThenMessageOrderAndTheFileOpens) {
    Start({DataFile("overlap.dbc")});
    // The overlaps of one open share one box, one line each.
    const QString lines = QStringLiteral(
        "Message   First is Overlaped\nMessage   Second is Overlaped\n"
        "Message   SecondNode is Overlaped");
    // Texts() gives one entry per box, so a one-element list proves that the three overlap lines
    // were joined with '\n' into a single box.
    EXPECT_EQ(m_boxes.Texts(), QStringList{lines});
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    // The details name the overlapping signals of each message.
    EXPECT_EQ(
        m_boxes.m_boxes.front().m_strDetails,
        QStringLiteral("Message   First is Overlaped\nOverlapping signals of First: A1, A2\n"
                       "Message   Second is Overlaped\nOverlapping signals of Second: D1, D2\n"
                       "Message   SecondNode is Overlaped\n"
                       "Overlapping signals of SecondNode: C1, C2"));
    // Each box offers only OK and carries the application's title, whatever it reports.
    for (const CMessageBoxRequest& box : m_boxes.m_boxes) {
        EXPECT_EQ(box.m_buttons, EBoxButtons::kOk);
        EXPECT_EQ(box.m_strTitle, QStringLiteral("Kestrel2.0"));
    }
    ASSERT_EQ(m_pApp->Documents().size(), 1u);
    EXPECT_EQ(m_pApp->Documents().front()->Title(), QStringLiteral("overlap.dbc"));
}

// Builds files with 1, kGroupLinesInView + 1 and 177 overlapping messages, to reach the three
// shapes of the grouped box: a single overlap, just one line past what the box shows, and far past
// it.
TEST_F(DocumentTest, OverlapsOfOneOpenShareOneBoxWithAllOfThemInTheDetails) {
    Start();
    for (int count : {1, CBoxMessageSink::kGroupLinesInView + 1, 177}) {
        SCOPED_TRACE(count);
        // Every message M<i> comes from node A and has S on bits 0 to 7 and T on bits 4 to 11.
        // Bits 4 to 7 are shared, so each message overlaps exactly once, naming S and T.
        QString text = QStringLiteral("BU_: A\r\n");
        QStringList expected;
        QStringList details;
        for (int i = 1; i <= count; ++i) {
            text += QStringLiteral(
                        "BO_ %1 M%1: 8 A\r\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\r\n"
                        " SG_ T : 4|8@1+ (1,0) [0|255] \"\" A\r\n")
                        .arg(i);
            expected.append(QStringLiteral("Message   M%1 is Overlaped").arg(i));
            details.append(QStringLiteral("Message   M%1 is Overlaped").arg(i));
            details.append(QStringLiteral("Overlapping signals of M%1: S, T").arg(i));
        }
        // Each count gets its own file name. Opening a path that is already open only brings its
        // window forward, so reusing one name would raise no new boxes.
        const QString path = ScratchDir() + QStringLiteral("/overlaps-%1.dbc").arg(count);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toLatin1());
        file.close();

        // The box list is cleared before each open so that only the boxes of this open are
        // counted.
        m_boxes.m_boxes.clear();
        ASSERT_NE(m_pApp->OpenDocumentFile(path), nullptr);
        ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
        const CMessageBoxRequest& box = m_boxes.m_boxes.front();
        // With a single overlap the text is just that one line, and the details hold only the
        // signal line, with no repeated header.
        if (count == 1) {
            // One overlap keeps the box it always had.
            EXPECT_EQ(box.m_strText, expected.front());
            EXPECT_EQ(box.m_strDetails, QStringLiteral("Overlapping signals of M1: S, T"));
            continue;
        }
        // Past the limit the text holds kGroupLinesInView message lines plus one summary line.
        // With 177 messages the summary reads "... and (177 - kGroupLinesInView) more (all 177 in
        // the details)".
        const QStringList inView = box.m_strText.split(QLatin1Char('\n'));
        ASSERT_EQ(inView.size(), CBoxMessageSink::kGroupLinesInView + 1);
        EXPECT_EQ(inView.mid(0, CBoxMessageSink::kGroupLinesInView),
                  expected.mid(0, CBoxMessageSink::kGroupLinesInView));
        EXPECT_EQ(inView.back(), QStringLiteral("... and %1 more (all %2 in the details)")
                                     .arg(count - CBoxMessageSink::kGroupLinesInView)
                                     .arg(count));
        // The details always hold every overlap, two lines per message: the overlap line, then the
        // signal names. So 177 messages give 354 detail lines.
        EXPECT_EQ(box.m_strDetails.split(QLatin1Char('\n')), details);
    }
}

// A refused file raises the version box and then the read box, and leaves the application as it
// was. Only the new document from Start stays open, and the recent list stays empty.
TEST_F(DocumentTest, RefusedFileShowsTheReaderMessagesAndLeavesNoWindow) {
    // The profile is written before Start so that the boxes built during the run carry this
    // address in place of %1.
    WriteProfileString(QString::fromLatin1(kKeySupportEmail), QStringLiteral("help@test.example"));
    Start();  // one new document
    ASSERT_EQ(Frames().size(), 1u);
    // A null return from OpenDocumentFile is how the refusal shows to the caller.
    EXPECT_EQ(m_pApp->OpenDocumentFile(DataFile("refused.dbc")), nullptr);
    const QString email = QStringLiteral("help@test.example");
    EXPECT_EQ(m_boxes.Texts(), (QStringList{kVersionError.arg(email), kReadError.arg(email)}));
    // The details say where and, in plain words, why.
    const QString details =
        QStringLiteral(
            "Line 14 of %1\nline 14: the line starts with \"CAT_DEF_\", which is not a "
            "supported keyword")
            .arg(QDir::toNativeSeparators(DataFile("refused.dbc")));
    // Both boxes carry the same details, with the path in native separators. The line number
    // appears only in the details, never in the short text.
    for (const CMessageBoxRequest& box : m_boxes.m_boxes) {
        EXPECT_EQ(box.m_strDetails, details);
        EXPECT_FALSE(box.m_strText.contains(QStringLiteral("14")));
    }
    // No frame, document or MDI sub-window was added. The recent list records only files that
    // actually opened.
    EXPECT_EQ(Frames().size(), 1u);
    EXPECT_EQ(m_pApp->Documents().size(), 1u);
    EXPECT_EQ(Frame()->MdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(m_pApp->RecentFiles().isEmpty());
}

// When the file named at start is missing, one box names its full path. No document replaces it,
// unlike a plain Start, which makes one new document. So the document menu is absent while the
// main frame still shows.
TEST_F(DocumentTest, MissingFileGivesAClearMessage) {
    const QString missing = ScratchDir() + QStringLiteral("/does-not-exist.dbc");
    Start({missing});
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes.m_boxes.front().m_strText.contains(missing))
        << m_boxes.m_boxes.front().m_strText.toStdString();
    EXPECT_TRUE(m_pApp->Documents().empty());
    EXPECT_FALSE(Frame()->HasDocumentMenu());
    EXPECT_TRUE(Frame()->isVisible());
}

// A FIFO and a directory are both refused with "not a regular file". Reading a FIFO that has no
// writer would block, so the refusal has to happen before any read or the test would hang.
TEST_F(DocumentTest, OnlyRegularFilesAreOpened) {
    const QString fifo = ScratchDir() + QStringLiteral("/pipe.dbc");
    // mkfifo returns 0 on success; mode 0600 lets only the test's user open the pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Start();
    // before counts the new document that Start makes, so each refusal must leave that count
    // unchanged.
    const size_t before = m_pApp->Documents().size();
    // The scratch folder itself serves as the directory case.
    for (const QString& path : {fifo, ScratchDir()}) {
        SCOPED_TRACE(path.toStdString());
        m_boxes.m_boxes.clear();
        EXPECT_EQ(m_pApp->OpenDocumentFile(path), nullptr);
        ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
        EXPECT_TRUE(
            m_boxes.m_boxes.front().m_strText.contains(QStringLiteral("not a regular file")))
            << m_boxes.m_boxes.front().m_strText.toStdString();
        EXPECT_EQ(m_pApp->Documents().size(), before);
    }
}

// "-x" and "--" are passed over as switches, and the remaining paths open in the order given.
TEST_F(DocumentTest, CommandLineOpensEveryPathAndSkipsSwitches) {
    Start({QStringLiteral("-x"), DataFile("good.dbc"), QStringLiteral("--"),
           DataFile("overlap.dbc")});
    ASSERT_EQ(m_pApp->Documents().size(), 2u);
    EXPECT_EQ(m_pApp->Documents()[0]->Title(), QStringLiteral("good.dbc"));
    EXPECT_EQ(m_pApp->Documents()[1]->Title(), QStringLiteral("overlap.dbc"));
    // The last one opened is in front.
    EXPECT_EQ(Frame()->ActiveDocument(), m_pApp->Documents()[1]);
    // Opening a file that is open already brings its window forward.
    EXPECT_EQ(m_pApp->OpenDocumentFile(DataFile("good.dbc")), m_pApp->Documents()[0]);
    // The open of an already open file returns that document without loading it again, so the
    // count stays at two while the front document changes.
    EXPECT_EQ(m_pApp->Documents().size(), 2u);
    EXPECT_EQ(Frame()->ActiveDocument(), m_pApp->Documents()[0]);
}

// The panes follow whichever window is in front, move to the remaining window when the front one
// closes, and are released when the last one closes.
TEST_F(DocumentTest, SwitchingWindowsRebindsThePanesAndClosingReleasesThem) {
    Start({DataFile("good.dbc"), DataFile("overlap.dbc")});
    CKestrel2Doc* good = DocumentTitled("good.dbc");
    CKestrel2Doc* overlap = DocumentTitled("overlap.dbc");
    ASSERT_TRUE(good && overlap);
    ExpectPanesBoundTo(overlap);

    // A click on the first tab brings the first file forward.
    QTabBar* tabs = Frame()->MdiArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    // The tab order is not assumed, so the tab for good.dbc is found by its text before clicking
    // its centre.
    int goodTab = tabs->tabText(0) == QStringLiteral("good.dbc") ? 0 : 1;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(goodTab).center());
    // Processing events lets the click's activation reach the main frame before the document and
    // panes are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame()->ActiveDocument(), good);
    ExpectPanesBoundTo(good);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("good.dbc[*] - Kestrel"));

    // Closing the window in front: the other one takes the panes.
    m_pApp->CloseDocument(good);
    // FlushDeletes runs the deferred deletions, so the closed document is gone from Documents()
    // when it is counted.
    FlushDeletes();
    ASSERT_EQ(m_pApp->Documents().size(), 1u);
    EXPECT_EQ(Frame()->ActiveDocument(), overlap);
    ExpectPanesBoundTo(overlap);

    // Closing the last one: no pane keeps its database.
    Frame()->Action(ID_FILE_CLOSE)->trigger();
    // The panes are released as soon as the close action runs, which is checked before
    // FlushDeletes. The document list empties only after it.
    ExpectPanesBoundTo(nullptr);
    FlushDeletes();
    EXPECT_TRUE(m_pApp->Documents().empty());
    EXPECT_FALSE(Frame()->HasDocumentMenu());
}

// New Window opens a second frame on the same document, and both titles gain ":1" and ":2".
// Closing one frame keeps the document, and the remaining title drops its suffix.
TEST_F(DocumentTest, NewWindowShowsTheSameDocumentUntilItsLastWindowCloses) {
    Start({DataFile("good.dbc")});
    CKestrel2Doc* doc = m_pApp->Documents().front();
    Frame()->Action(ID_WINDOW_NEW)->trigger();
    const std::vector<CChildFrame*> frames = m_pApp->FramesOf(doc);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->windowTitle(), QStringLiteral("good.dbc:1[*]"));
    EXPECT_EQ(frames[1]->windowTitle(), QStringLiteral("good.dbc:2[*]"));
    // Closing one of two frames must not close the document that both show.
    frames[1]->close();
    FlushDeletes();
    ASSERT_EQ(m_pApp->Documents().size(), 1u);
    EXPECT_EQ(m_pApp->FramesOf(doc).size(), 1u);
    EXPECT_EQ(m_pApp->FramesOf(doc).front()->windowTitle(), QStringLiteral("good.dbc[*]"));
    ExpectPanesBoundTo(doc);
}

// Save As asks once, with a save request that carries the dbc filter and default suffix. The
// scripted answer has no extension and is used as given, so the file is "saved" and the title
// follows it.
TEST_F(DocumentTest, SaveAsWritesAFileThatReopensAsTheSameDatabase) {
    Start({DataFile("good.dbc")});
    CKestrel2Doc* doc = m_pApp->Documents().front();
    const QString target = ScratchDir() + QStringLiteral("/saved");
    m_files.Push(target);  // typed without an extension
    Frame()->Action(ID_FILE_SAVE_AS)->trigger();
    ASSERT_EQ(m_files.m_requests.size(), 1u);
    const CFileDialogRequest& request = m_files.m_requests.front();
    EXPECT_TRUE(request.m_bSave);
    EXPECT_TRUE(request.m_strFilter.startsWith(QStringLiteral("Kestrel Files (*.dbc)")));
    EXPECT_EQ(request.m_strDefaultSuffix, QStringLiteral("dbc"));
    EXPECT_TRUE(m_boxes.m_boxes.empty()) << m_boxes.Texts().join('|').toStdString();
    // The real dialog adds the default suffix; the scripted answer did not.
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(doc->Title(), QStringLiteral("saved"));
    // The newest recent file comes first. value(0) gives an empty string on an empty list, so the
    // check fails rather than crashes.
    EXPECT_EQ(m_pApp->RecentFiles().value(0), target);

    CDBCFileOperate reopened;
    CNullMessageSink sink;
    // The saved file is read back through the core reader, on its own database and with a sink
    // that discards messages. encodeName turns the path into the file system's bytes.
    ASSERT_EQ(OpenDatabase(QFile::encodeName(target).toStdString(), reopened, sink, nullptr),
              EOpenResult::kOpened);
    std::string difference;
    // CompareDatabases fills difference, which is printed only when the databases differ.
    EXPECT_TRUE(CompareDatabases(doc->m_database, reopened, &difference)) << difference;

    // Save writes the same bytes again to the file now named.
    QFile first(target);
    // The bytes written by Save As are kept so that a plain Save can be compared with them.
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray bytes = first.readAll();
    first.close();
    Frame()->Action(ID_FILE_SAVE)->trigger();
    // A document that already has a path saves without asking, so the request count is still one.
    EXPECT_EQ(m_files.m_requests.size(), 1u);  // no prompt for a named document
    QFile second(target);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), bytes);
}

// A new document without nodes asks for a name on Save, offering "Kestrel1.dbc", but writes no
// file. The reason goes to the frame's message text rather than a box, and the document keeps its
// title and stays without a path.
TEST_F(DocumentTest, SavingADatabaseWithoutNodesWritesNothingAndSaysSo) {
    Start();
    CKestrel2Doc* doc = m_pApp->Documents().front();
    const QString target = ScratchDir() + QStringLiteral("/empty.dbc");
    m_files.Push(target);
    Frame()->Action(ID_FILE_SAVE)->trigger();  // a new document asks for a name
    ASSERT_EQ(m_files.m_requests.size(), 1u);
    EXPECT_EQ(m_files.m_requests.front().m_strInitial, QStringLiteral("Kestrel1.dbc"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(m_boxes.m_boxes.empty());
    EXPECT_TRUE(Frame()->MessageText().contains(QStringLiteral("no nodes")))
        << Frame()->MessageText().toStdString();
    EXPECT_EQ(doc->Title(), QStringLiteral("Kestrel1"));
    EXPECT_TRUE(doc->PathName().isEmpty());
}

TEST_F(DocumentTest, AFailedSaveSaysWhyAndKeepsTheName) {
    const QString source = Copy(QStringLiteral("good.dbc"));
    Start({source});
    CKestrel2Doc* doc = m_pApp->Documents().front();
    const QString target = ScratchDir() + QStringLiteral("/no-such-folder/out.dbc");
    m_files.Push(target);
    // Passing true makes the call take the scripted name from m_files. The folder does not exist,
    // so the write fails and the call returns false.
    EXPECT_FALSE(m_pApp->SaveDocument(doc, true));
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes.m_boxes.front().m_strText.contains(target))
        << m_boxes.m_boxes.front().m_strText.toStdString();
    // On failure the document keeps the path it was opened from, compared in absolute form.
    EXPECT_EQ(doc->PathName(), QFileInfo(source).absoluteFilePath());
}

// Dropping files on the main frame opens them as File Open does. Data that holds no file URLs is
// refused as soon as the drag enters.
TEST_F(DocumentTest, DroppedFilesOpenAsWithFileOpen) {
    Start();
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(DataFile("good.dbc")), QUrl::fromLocalFile(DataFile("overlap.dbc"))});
    const QPoint at = Frame()->rect().center();
    // The enter event takes a QPoint and the drop event a QPointF. Both are sent straight to the
    // frame, so no real drag runs.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Frame(), &drop);
    EXPECT_NE(DocumentTitled("good.dbc"), nullptr);
    EXPECT_NE(DocumentTitled("overlap.dbc"), nullptr);
    // Three documents: the new one from Start plus the two dropped files.
    EXPECT_EQ(m_pApp->Documents().size(), 3u);  // with the new document of the start

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Frame(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// The recent list survives Stop and Start with the newest first, since b was opened after a. The
// File menu shows it as "&1 <path>" entries, and an entry whose file is gone is dropped when
// opened.
TEST_F(DocumentTest, RecentFilesAreListedKeptAndDroppedWhenGone) {
    const QString a = Copy(QStringLiteral("good.dbc"));
    const QString b = Copy(QStringLiteral("overlap.dbc"));
    Start({a, b});
    EXPECT_EQ(m_pApp->RecentFiles(), (QStringList{b, a}));
    Stop();

    Start();
    EXPECT_EQ(m_pApp->RecentFiles(), (QStringList{b, a}));
    // The File menu is found by its text among the menu bar's actions.
    QMenu* file = nullptr;
    for (QAction* action : Frame()->menuBar()->actions()) {
        if (action->text() == QStringLiteral("&File")) {
            file = action->menu();
        }
    }
    ASSERT_NE(file, nullptr);
    QStringList shown;
    // Only visible actions whose text starts with '&' and a digit count as recent-file entries,
    // which leaves out the menu's other commands.
    for (QAction* action : file->actions()) {
        if (action->isVisible() && action->text().startsWith(u'&') &&
            action->text().at(1).isDigit()) {
            shown.append(action->text());
        }
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("&1 ") + b, QStringLiteral("&2 ") + a}));

    // A recent file that is gone: a message, and it leaves the list.
    QFile::remove(b);
    m_boxes.m_boxes.clear();
    m_pApp->OpenRecentFile(0);
    EXPECT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_pApp->RecentFiles(), QStringList{a});
}

// The Windows dialog lists one row per window, activates the selected row and closes the selected
// rows, and the panes follow each step.
TEST_F(DocumentTest, WindowsDialogListsActivatesAndClosesWindows) {
    Start({DataFile("good.dbc"), DataFile("overlap.dbc")});
    CWindowsDlg dialog(Frame());
    QListWidget* list = dialog.List();
    ASSERT_EQ(list->count(), 2);
    QStringList titles{list->item(0)->text(), list->item(1)->text()};
    // The titles are sorted because the dialog's row order is not assumed.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"good.dbc", "overlap.dbc"}));
    Shot(&dialog, QStringLiteral("windows-dialog"));

    for (int i = 0; i < list->count(); ++i) {
        // Selects only the good.dbc row, so OnActivate has exactly one window to bring forward.
        list->item(i)->setSelected(list->item(i)->text() == QStringLiteral("good.dbc"));
    }
    dialog.OnActivate();
    EXPECT_EQ(Frame()->ActiveDocument(), DocumentTitled("good.dbc"));
    ExpectPanesBoundTo(DocumentTitled("good.dbc"));

    // The list is refreshed after the activation, and the good.dbc row is selected again before
    // closing.
    dialog.Refresh();
    for (int i = 0; i < list->count(); ++i) {
        list->item(i)->setSelected(list->item(i)->text() == QStringLiteral("good.dbc"));
    }
    // Closing through the dialog removes the document after FlushDeletes, drops the row and moves
    // the panes to overlap.dbc.
    dialog.OnCloseWindows();
    FlushDeletes();
    EXPECT_EQ(DocumentTitled("good.dbc"), nullptr);
    EXPECT_EQ(list->count(), 1);
    ExpectPanesBoundTo(DocumentTitled("overlap.dbc"));
}

}  // namespace
}  // namespace kestrel::ui::test

namespace kestrel::ui::test {
namespace {

using PaneFocusTest = AppTest;

// F6 moves the focus from the document view to the node tree and then to the detail pane, and
// Shift+F6 goes back the same way. The frame is made the active window first so that focus changes
// and key clicks reach it.
TEST_F(PaneFocusTest, F6AndShiftF6MoveTheFocusBetweenPanes) {
    Start({DataFile("good.dbc")});
    Frame()->activateWindow();
    QApplication::setActiveWindow(Frame());
    ASSERT_NE(Frame()->ActiveChildFrame(), nullptr);
    Frame()->ActiveChildFrame()->View()->setFocus();
    // True when the focus is on the widget itself or on one of its descendants, since a dock or
    // view gives the focus to a child widget.
    auto focusIn = [](QWidget* area) {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == area || area->isAncestorOf(focus));
    };
    ASSERT_TRUE(focusIn(Frame()->ActiveChildFrame()->View()));
    QTest::keyClick(Frame(), Qt::Key_F6);
    EXPECT_TRUE(focusIn(Frame()->PaneDock(CMainFrame::kNodeTreePane)));
    QTest::keyClick(Frame(), Qt::Key_F6);
    EXPECT_TRUE(focusIn(Frame()->PaneDock(CMainFrame::kDetailPane)));
    QTest::keyClick(Frame(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(focusIn(Frame()->PaneDock(CMainFrame::kNodeTreePane)));
    QTest::keyClick(Frame(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(focusIn(Frame()->ActiveChildFrame()->View()));
}

// Dragging the bar above the Output pane up and back down: the pane follows,
// stays inside the window, and its page tabs stay in sight at either end.
TEST_F(PaneFocusTest, TheOutputPaneStaysInTheWindowWithItsTabs) {
    // ShowInitially lays the frame out as at first start, and the events that follow settle the
    // geometry before it is measured.
    Start({DataFile("good.dbc")});
    Frame()->ShowInitially();
    QCoreApplication::processEvents();
    QDockWidget* output = Frame()->PaneDock(CMainFrame::kDetailPane);
    auto* pane = qobject_cast<COutputWnd*>(output->widget());
    ASSERT_NE(pane, nullptr);
    // Presses halfway between the bottom of the central widget and the top of the output dock,
    // plus one pixel, on the bar between them. It then moves in ten steps: with dy = -100, step 3
    // is 30 pixels up.
    auto drag = [&](int dy) {
        const QPoint from(
            output->geometry().center().x(),
            (output->geometry().top() + Frame()->centralWidget()->geometry().bottom()) / 2 + 1);
        QTest::mousePress(Frame(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step) {
            const QPointF at(from + QPoint(0, dy * step / 10));
            QMouseEvent move(QEvent::MouseMove, at, Frame()->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Frame(), &move);
            QTest::qWait(5);  // the frame moves the bar on a timer
        }
        QTest::mouseRelease(Frame(), Qt::LeftButton, {}, from + QPoint(0, dy));
        QCoreApplication::processEvents();
    };
    const int start = output->height();
    // Two short drags, then two far past the window's edges, so that both limits are reached in
    // each direction.
    for (int dy : {-100, 100, -3000, 3000}) {
        SCOPED_TRACE(dy);
        drag(dy);
        if (dy == -100) {
            // Only the first drag has an exact size: moving the bar up 100 pixels grows the pane
            // by 100. After that, only the bounds are checked.
            EXPECT_EQ(output->height(), start + 100);
        }
        EXPECT_LE(output->geometry().bottom(), Frame()->statusBar()->geometry().top());
        // The strip's rectangle is mapped into frame coordinates so it can be compared with the
        // status bar's top.
        const QRect strip(pane->Strip()->mapTo(Frame(), QPoint(0, 0)), pane->Strip()->size());
        EXPECT_GE(strip.height(), COutputWnd::kStripHeight);
        EXPECT_LE(strip.bottom(), Frame()->statusBar()->geometry().top());
        EXPECT_TRUE(pane->Strip()->isVisible());
    }
    Shot(Frame(), QStringLiteral("output-dragged-down"));
}

}  // namespace
}  // namespace kestrel::ui::test
