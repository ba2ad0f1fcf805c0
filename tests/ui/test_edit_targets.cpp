// A value typed into an editor of the detail pages goes to the element the
// editor was opened for, whatever the user clicks to leave it: another
// element, or the tab of another document. Two copies of one file are open;
// every editor is tried with both ways out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTreeWidget>
#include <functional>

#include "PaneTestSupport.h"
#include "core/writer/DbcWriter.h"
#include "ui/document/StructureEdits.h"
#include "ui/panes/detail/AttrValueEditor.h"
#include "ui/panes/detail/MsgTab.h"
#include "ui/panes/detail/PrjTab.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/detail/ValueDescTable.h"

namespace kestrel::ui::test {
namespace {

// Builds the DBC text of the document's database in memory, without writing a file, so the tests
// can compare what each document holds before and after an edit.
std::string Saved(CKestrel2Doc* doc) {
    std::string out;
    kestrel::BuildDbcText(doc->m_database, out);
    return out;
}

// Three passes instead of one, so that events posted while earlier events are handled, such as an
// edit queued by a closing editor, also run before the checks.
void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Matches on column 1 and returns the first top-level row with that exact text, or nullptr if none
// matches.
QTreeWidgetItem* RowNamed(QTreeWidget* list, const char* name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(1) == QLatin1String(name)) return list->topLevelItem(i);
    }
    return nullptr;
}

// The fixture holds two open copies of one file. m_paths keeps their scratch paths in opening
// order, so m_paths[1] is the copy that ends up in front.
class EditTargetTest : public PaneTest {
  protected:
    // Opens two copies of targets.dbc, the second in front, with the window
    // active so that focus moves as on screen.
    void OpenTwo() {
        // Any earlier copy is removed first because QFile::copy does not overwrite an existing
        // file. A failed ASSERT here returns only from OpenTwo, not from the test.
        for (const char* name : {"targets-a.dbc", "targets-b.dbc"}) {
            const QString path = ScratchDir() + QLatin1Char('/') + QLatin1String(name);
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(DataFile(QStringLiteral("targets.dbc")), path));
            m_paths << path;
        }
        Open(m_paths);
        ASSERT_EQ(m_pApp->Documents().size(), 2u);
        Frame()->activateWindow();
        QApplication::setActiveWindow(Frame());
        Settle();
        // Message boxes recorded while opening are dropped, so later checks of m_boxes see only
        // what the case itself caused.
        m_boxes.m_boxes.clear();
    }
    CKestrel2Doc* Front() const { return Frame()->ActiveDocument(); }
    // This relies on exactly two documents being open, which OpenTwo asserts, so whichever of
    // Doc(0) and Doc(1) is not in front is the other one.
    CKestrel2Doc* Behind() const { return Doc(0) == Front() ? Doc(1) : Doc(0); }
    // Searches the front document in a fixed order: node names, then for each message its own name
    // and then its signals. The first match wins. Callers dereference the result without a null
    // check, so every name passed in must exist in targets.dbc.
    kestrel::CDBCElementBase* Element(const char* name) const {
        kestrel::CDBCFileOperate& db = Front()->m_database;
        if (kestrel::CNODEData* node = db.FindNode(name)) return node;
        for (const auto& node : db.m_arrNodes) {
            for (const auto& message : node->m_arrMessages) {
                if (message->m_szName == name) return message.get();
                if (kestrel::CSIGData* signal = message->FindSignal(name)) return signal;
            }
        }
        return nullptr;
    }
    void Pick(const char* name) { Front()->SelectElement(Element(name)->m_nKey); }
    // Types text into the editor that has the focus.
    static void Type(const char* text) {
        // Accepts only a QLineEdit with focus. The item editors of the attribute lists and tables
        // open as line edits, so a missing editor fails here instead of sending keys to a list.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << "no editor open";
        QTest::keyClicks(editor, QString::fromLatin1(text));
    }
    // Clicks the centre of each tab whose text equals the document behind's title. The two copies
    // have different file names, so this normally clicks one tab.
    void ClickTabOfBehind() {
        QTabBar* tabs = Frame()->MdiArea()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        const QString title = Behind()->Title();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == title) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            }
        }
    }
    void ClickTree(const char* name) { ClickTreeItem(Element(name)->m_nKey); }
    QStringList m_paths;
};

// open and leave run against the front document. stored must appear in that document's saved text.
// When untouched is set, it must also appear, showing that the element clicked to leave kept its
// own value. typed defaults to "777"; the value-table name case uses "T777".
struct EditorCase {
    const char* name;
    std::function<void()> open;   // shows the first element, opens the editor
    std::function<void()> leave;  // a click on another element
    const char* stored;           // in the front document's file
    const char* untouched;        // still there: the other element kept its own
    const char* typed = "777";
};

TEST_F(EditTargetTest, ATypedValueGoesToTheElementItsEditorWasOpenedFor) {
    // The list gets focus before EditRow, so the editor opens inside a focused view as it would
    // after a click. A failed ASSERT returns only from this lambda.
    auto openAttr = [](QTreeWidget* list, CAttrValueEditor* editor, const char* row) {
        QTreeWidgetItem* item = RowNamed(list, row);
        ASSERT_NE(item, nullptr);
        list->setFocus();
        editor->EditRow(item);
    };
    // Opens the description cell (column 1) of the first row. The expected texts show the typing
    // replaces the whole old description; in the SigA case, for example, A_zero becomes "777"
    // while row 1's A_one stays.
    auto openCell = [](CValueDescTable* table) {
        table->setFocus();
        table->setCurrentCell(0, 1);
        table->editItem(table->item(0, 1));
    };
    // The network attribute has no other element of its kind, so that case leaves by clicking a
    // node and checks only the stored value. The signal cases also check that SigB's own value (6
    // or B_zero) survives.
    const EditorCase cases[] = {
        {"network attribute",
         [&] {
             CPrjTAB* prj = Detail()->ProjectPage();
             Detail()->ShowPage(COutputWnd::kProjectPage);
             openAttr(prj->AttributeList(), prj->AttributeEditor(), "NetAttr");
         },
         [this] { ClickTree("NodeB"); }, "BA_ \"NetAttr\" 777;", nullptr},
        {"node attribute",
         [&] {
             Pick("NodeA");
             CPrjTAB* prj = Detail()->ProjectPage();
             openAttr(prj->NodeAttributeList(), prj->NodeAttributeEditor(), "NodeAttr");
         },
         [this] { ClickTree("NodeB"); }, "BA_ \"NodeAttr\" BU_ NodeA 777;", nullptr},
        {"message attribute",
         [&] {
             Pick("MsgA");
             CMSGTab* msg = Detail()->MessagePage();
             openAttr(msg->AttributeList(), msg->AttributeEditor(), "MsgAttr");
         },
         [this] {
             // Finds MsgB's row through the page's model and clicks its cell in the viewport,
             // since the message page's own list rather than the tree is the way out here.
             CMSGTab* msg = Detail()->MessagePage();
             const int row = msg->MessageModel()->FindMessageEntry(Element("MsgB")->m_nKey);
             const QRect rect = msg->MessageList()->visualRect(msg->MessageModel()->index(row));
             QTest::mouseClick(msg->MessageList()->viewport(), Qt::LeftButton, {}, rect.center());
         },
         "BA_ \"MsgAttr\" BO_ 100 777;", nullptr},
        {"signal attribute",
         [&] {
             Pick("SigA");
             CSIGTab* sig = Detail()->SignalPage();
             openAttr(sig->AttributeList(), sig->AttributeEditor(), "SigAttr");
         },
         [this] { ClickTree("SigB"); }, "BA_ \"SigAttr\" SG_ 100 SigA 777;",
         "BA_ \"SigAttr\" SG_ 100 SigB 6;"},
        {"value description",
         [&] {
             Pick("SigA");
             openCell(Detail()->SignalPage()->ValueDescTable());
         },
         [this] { ClickTree("SigB"); }, "VAL_ 100 SigA 0 \"777\" 1 \"A_one\" ;",
         "VAL_ 100 SigB 0 \"B_zero\" 1 \"B_one\" ;"},
        {"value-table pair",
         [&] {
             Detail()->ShowPage(COutputWnd::kProjectPage);
             QListWidget* names = Detail()->ProjectPage()->ValueTableList();
             names->setCurrentRow(0);
             openCell(Detail()->ProjectPage()->ValueTableValues());
         },
         [this] {
             QListWidget* names = Detail()->ProjectPage()->ValueTableList();
             QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                               names->visualItemRect(names->item(1)).center());
         },
         "VAL_TABLE_ TableA 0 \"777\" 1 \"A_one\" ;",
         "VAL_TABLE_ TableB 0 \"B_zero\" 1 \"B_one\" ;"},
        {"message comment",
         [&] {
             // The caret goes to the end instead of selecting all, so the typing is appended:
             // "MsgA comment" becomes "MsgA comment777".
             Pick("MsgA");
             QLineEdit* box = Detail()->MessagePage()->CommentEdit();
             box->setFocus();
             box->end(false);
         },
         [this] { ClickTree("MsgB"); }, "CM_ BO_ 100 \"MsgA comment777\";", nullptr},
        {"value-table name",
         [&] {
             Detail()->ShowPage(COutputWnd::kProjectPage);
             QListWidget* names = Detail()->ProjectPage()->ValueTableList();
             names->setFocus();
             names->setCurrentRow(0);
             names->editItem(names->item(0));
         },
         [this] {
             QListWidget* names = Detail()->ProjectPage()->ValueTableList();
             QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                               names->visualItemRect(names->item(1)).center());
         },
         "VAL_TABLE_ T777 0 \"A_zero\" 1 \"A_one\" ;", "VAL_TABLE_ TableB 0", "T777"},
    };
    // Each case runs twice on a fresh pair of documents: once leaving by a click on another
    // element, once by the tab of the other document. That gives 16 runs for the 8 cases.
    for (const EditorCase& c : cases) {
        for (const bool otherDocument : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (otherDocument ? ", other document" : ""));
            OpenTwo();
            CKestrel2Doc* typedIn = Front();
            CKestrel2Doc* other = Behind();
            const std::string otherBefore = Saved(other);
            c.open();
            Type(c.typed);
            if (otherDocument) {
                ClickTabOfBehind();
            } else {
                c.leave();
            }
            Settle();
            // A tab click brings the other document to the front. An element click must leave the
            // typed-in document there.
            EXPECT_EQ(Front(), otherDocument ? other : typedIn);
            EXPECT_TRUE(m_boxes.m_boxes.empty()) << m_boxes.Texts().join('|').toStdString();
            const std::string saved = Saved(typedIn);
            EXPECT_NE(saved.find(c.stored), std::string::npos) << saved;
            if (c.untouched != nullptr) {
                EXPECT_NE(saved.find(c.untouched), std::string::npos) << saved;
            }
            // Exactly one undo step: the value was stored once, as a single command, and not also
            // applied to the element or document the user moved to.
            EXPECT_EQ(typedIn->UndoStack()->count(), 1);
            EXPECT_EQ(Saved(other), otherBefore);
            EXPECT_FALSE(other->IsModified());
            Stop();
            // Cleared so the next OpenTwo appends only its own two paths.
            m_paths.clear();
        }
    }
}

// The element of a typed value went before the value was stored: nowhere,
// with a box, and no other element gets it.
TEST_F(EditTargetTest, AValueWhoseElementIsGoneIsStoredNowhere) {
    OpenTwo();
    Pick("SigA");
    CSIGTab* sig = Detail()->SignalPage();
    sig->AttributeList()->setFocus();
    sig->AttributeEditor()->EditRow(RowNamed(sig->AttributeList(), "SigAttr"));
    Type("777");
    // Focus leaves, so the editor closes, but its edit is still queued. The delete is pushed
    // before Settle, so the queued edit finds SigA already gone.
    Tree()->Tree()->setFocus();  // the editor closes; its edit waits for the event loop
    ASSERT_TRUE(Front()->PushEdit(
        std::make_unique<CDeleteElementCommand>(Front(), Element("SigA")->m_nKey)));
    Settle();
    EXPECT_EQ(m_boxes.Texts(), QStringList{TargetGoneText()});
    // The single undo step is the delete, so the typed value added none.
    EXPECT_EQ(Front()->UndoStack()->count(), 1);
    EXPECT_EQ(Saved(Front()).find("777"), std::string::npos);
}

// A message comment the file cannot hold stays in its box, the caret at the
// character refused.
TEST_F(EditTargetTest, ARefusedMessageCommentStaysInItsBox) {
    OpenTwo();
    Pick("MsgA");
    QLineEdit* box = Detail()->MessagePage()->CommentEdit();
    box->setFocus();
    box->end(false);
    // U+2264 is outside the characters a DBC file can hold, so leaving the box must refuse it.
    box->insert(QStringLiteral(" \u2264 10 ms"));  // as typed
    Detail()->MessagePage()->AttributeList()->setFocus();
    Settle();
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_TRUE(
        m_boxes.m_boxes[0].m_strText.startsWith(QStringLiteral("The character \"\u2264\"")));
    EXPECT_EQ(box->text(), QStringLiteral("MsgA comment \u2264 10 ms"));
    // The caret stops at the refused character: "MsgA comment " is 13 characters long, so the
    // position is 13.
    EXPECT_EQ(box->cursorPosition(), QStringLiteral("MsgA comment ").size());
    EXPECT_FALSE(Front()->IsModified());
    // Mended, it is stored.
    box->setFocus();
    box->setText(QStringLiteral("MsgA comment <= 10 ms"));
    // setText clears QLineEdit's modified flag, so the flag is set again to stand in for real
    // typing before the box is left.
    box->setModified(true);
    Detail()->MessagePage()->AttributeList()->setFocus();
    EXPECT_NE(Saved(Front()).find("CM_ BO_ 100 \"MsgA comment <= 10 ms\";"), std::string::npos);
}

// Ctrl+S while an item editor is still open saves what it holds.
TEST_F(EditTargetTest, SavingWhileAnEditorIsOpenSavesItsValue) {
    OpenTwo();
    Pick("SigA");
    CSIGTab* sig = Detail()->SignalPage();
    sig->AttributeList()->setFocus();
    sig->AttributeEditor()->EditRow(RowNamed(sig->AttributeList(), "SigAttr"));
    Type("777");
    // Ctrl+S goes to the open item editor itself, not to the main window. The file is then read
    // from disk to show that the editor's value reached the save.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // m_paths[1] is the second copy, which OpenTwo leaves in front.
    QFile file(m_paths[1]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("BA_ \"SigAttr\" SG_ 100 SigA 777;"));
    EXPECT_FALSE(Front()->IsModified());
    EXPECT_TRUE(m_boxes.m_boxes.empty()) << m_boxes.Texts().join('|').toStdString();
}

// A comment box takes typing only while it shows an element's comment, and
// looks it: on a page that shows nothing, and after the documents switch.
TEST_F(EditTargetTest, ACommentBoxShowingNoElementTakesNoTyping) {
    OpenTwo();
    QPlainTextEdit* sigBox = Detail()->SignalPage()->CommentEdit();
    QLineEdit* msgBox = Detail()->MessagePage()->CommentEdit();
    QPlainTextEdit* prjBox = Detail()->ProjectPage()->CommentEdit();
    // The palette's Base colour is what a box shows while it takes typing. A box showing no
    // element must both be read-only and use a different background.
    const QColor typingBase = QApplication::palette().color(QPalette::Base);
    auto check = [&](bool sig, bool msg) {
        EXPECT_EQ(sigBox->isReadOnly(), !sig);
        EXPECT_EQ(msgBox->isReadOnly(), !msg);
        EXPECT_EQ(sigBox->palette().color(QPalette::Base) == typingBase, sig);
        EXPECT_EQ(msgBox->palette().color(QPalette::Base) == typingBase, msg);
        EXPECT_FALSE(prjBox->isReadOnly());  // the network comment, while a file is open
    };
    {
        SCOPED_TRACE("opened");
        check(false, false);
    }
    // Typing into the signal page's box while it shows nothing changes nothing.
    Detail()->ShowPage(COutputWnd::kSignalPage);
    sigBox->setFocus();
    QTest::keyClicks(sigBox, QStringLiteral("lost"));
    EXPECT_TRUE(sigBox->toPlainText().isEmpty());
    // Selecting MsgA after SigA leaves the signal page on SigA, so both boxes take typing
    // afterwards.
    Pick("SigA");
    Pick("MsgA");
    {
        SCOPED_TRACE("both shown");
        check(true, true);
    }
    // The document brought forward has no selection, so both boxes go back to read-only.
    ClickTabOfBehind();
    Settle();
    {
        SCOPED_TRACE("other document");
        check(false, false);
    }
    msgBox->setFocus();
    QTest::keyClicks(msgBox, QStringLiteral("lost"));
    // Neither the typing nor Ctrl+S may mark either document as modified.
    QTest::keyClick(msgBox, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Front()->IsModified());
    EXPECT_FALSE(Behind()->IsModified());
    Detail()->ShowPage(COutputWnd::kMessagePage);
    Shot(Detail(), QStringLiteral("message-page-nothing-shown"));
}

// At first start the detail pane gives its lists room for six rows (as much
// as half the window allows) and their names.
TEST_F(EditTargetTest, AtFirstStartTheListsHaveRoomForSixRowsAndTheirNames) {
    Start({DataFile(QStringLiteral("attrs.dbc"))});
    QCoreApplication::processEvents();
    Frame()->PaneDock(CMainFrame::kDetailPane)->show();
    QCoreApplication::processEvents();
    Front()->SelectElement(Front()->m_database.FindMessageById(100)->FindSignal("Speed")->m_nKey);
    QCoreApplication::processEvents();
    CSIGTab* sig = Detail()->SignalPage();
    QTreeWidget* list = sig->AttributeList();
    // The height of one row of the signal page's attribute list is the unit for all four lists,
    // each of which must show at least six rows.
    const int row = list->visualItemRect(list->topLevelItem(0)).height();
    ASSERT_GT(row, 0);
    CPrjTAB* prj = Detail()->ProjectPage();
    CMSGTab* msg = Detail()->MessagePage();
    for (QTreeWidget* shown :
         {list, prj->AttributeList(), prj->NodeAttributeList(), msg->AttributeList()}) {
        SCOPED_TRACE(shown->objectName().toStdString());
        EXPECT_GE(shown->viewport()->height(), 6 * row);
    }
    // Column 1 must be wider than the pixel width of the text "SigMode" in the list's font.
    const int name = list->fontMetrics().horizontalAdvance(QStringLiteral("SigMode"));
    EXPECT_GT(list->columnWidth(1), name);
    Shot(Frame(), QStringLiteral("first-start"));
}

}  // namespace
}  // namespace kestrel::ui::test
