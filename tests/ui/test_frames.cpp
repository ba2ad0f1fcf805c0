// Frames longer than 8 bytes in the window: a 64-byte CAN FD file and a J1939
// file opened with the tolerant reader, in the diagram (clicks, tooltips), the
// layout grid (rows per byte, scrolling, cells, double click), the property
// grid and the edit dialogs (start bits and sizes over the whole frame, the
// refusals naming the frame's limit), undo, and a save that keeps every byte.
// An 8-byte frame is drawn exactly as before. The kept records of a tolerant
// read (extra transmitters, multiplexor value ranges, signal groups, nodes the
// reader added) in the tree and the property grid, through renames, deletes
// and their undo.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <memory>

#include "PaneTestSupport.h"
#include "UiTestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/model/EditRules.h"
#include "ui/diagram/DiagramExport.h"
#include "ui/diagram/Kestrel2View.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/StructureEdits.h"
#include "ui/panes/detail/MsgSigStatic.h"
#include "ui/panes/detail/MsgTab.h"
#include "ui/panes/properties/PropertiesWnd.h"
#include "ui/panes/properties/PropertyGrid.h"
#include "ui/panes/tree/EditDialogs.h"
#include "ui/panes/tree/NodeListView.h"
#include "ui/panes/tree/NodeTreeModel.h"
#include "ui/platform/Settings.h"
#include "ui/platform/StatusText.h"

namespace kestrel::ui::test {
namespace {

// A fixture file opened with the tolerant reader into a document of its own.
std::unique_ptr<CKestrel2Doc> OpenTolerantly(const QString& path) {
    // The document is returned even when the open fails: EXPECT_EQ records the failure without
    // stopping the caller, so callers that need a particular element still assert on their lookup
    // of it.
    auto doc = std::make_unique<CKestrel2Doc>();
    kestrel::CNullMessageSink sink;
    std::string error;
    kestrel::CReadOptions options;
    // Every test in this file opens its fixture through this helper, so every document here is
    // read with the tolerant flag set on otherwise default read options.
    options.m_bTolerant = true;
    // QFile::encodeName converts the Qt path into the platform's local 8-bit file name encoding
    // before it becomes the std::string that the core reader takes.
    const auto result = kestrel::OpenDatabase(QFile::encodeName(path).toStdString(),
                                              doc->m_database, sink, &error, options);
    EXPECT_EQ(result, kestrel::EOpenResult::kOpened) << error;
    doc->SetPathName(path);
    // The layout pass runs here so that tests can query m_diagram for geometries, boxes and hit
    // tests straight after opening, before any view has been shown.
    doc->RunLayoutPass();
    return doc;
}

// Searches linearly through every node's messages and returns the first message with that name, or
// nullptr when none matches; a message listed under further transmitters is still found once,
// under its own node.
kestrel::CMSGData* FindMessage(CKestrel2Doc& doc, const char* name) {
    for (const auto& node : doc.m_database.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            if (message->m_szName == name) return message.get();
        }
    }
    return nullptr;
}

// A file that cannot be opened yields an empty array rather than an error. The save tests use this
// to compare a saved copy with its fixture byte for byte.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a fresh document read from canfd64.dbc, together with its 64-byte message
// FdStatus, so no edit made by one test is seen by another.
class FramesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The scratch directory receives the saved copies and the exports; mkpath also succeeds
        // when the directory already exists.
        QDir().mkpath(ScratchDir());
        m_doc = OpenTolerantly(DataFile("canfd64.dbc"));
        m_message = FindMessage(*m_doc, "FdStatus");
        // ASSERT_NE inside SetUp stops the test body from running when the message is missing, so
        // the tests can dereference m_message freely.
        ASSERT_NE(m_message, nullptr);
    }
    // FindSignal is dereferenced without a check, so this helper is only called with names of
    // signals that FdStatus has.
    kestrel::CSIGData& Signal(const char* name) { return *m_message->FindSignal(name); }

    // Collects the texts of the message boxes raised while the test runs; the refusal checks
    // compare against it. It is declared before m_doc, so it is destroyed after the document.
    CBoxRecorder m_boxes;
    std::unique_ptr<CKestrel2Doc> m_doc;
    kestrel::CMSGData* m_message = nullptr;
};

TEST_F(FramesTest, DiagramClicksAndTipsReachEveryRow) {
    CKestrel2View view(m_doc.get());
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    const kestrel::CDiagramLayout& layout = m_doc->m_diagram;
    const kestrel::CMessageGeometry& g = *layout.Geometry(*m_message);
    // 64 bytes at 8 bytes per diagram row give 8 rows. The same arithmetic places byte 40 in row 5
    // (40 / 8) and byte 63 in row 7.
    ASSERT_EQ(g.m_nRows, 8);
    // Maps logical diagram coordinates to viewport pixels, so each mouse event lands on the
    // intended spot even after CentreOnLogical has scrolled the view.
    auto device = [&](int x, int y) { return view.ToDevice(QPointF(x, y)).toPoint(); };
    // Speed lies in byte 40 (row 5), Checksum in byte 63 (row 7), Across
    // crosses from row 0 into row 1: each box is a click target and a tip.
    struct Case {
        const char* signal;
        int box;
        const char* tip;
    };
    // The box index picks one piece of a signal that is drawn in several boxes; Across starts at
    // bit 60 (byte 7), so its piece with index 1 is the one in row 1. Each tip shows the name with
    // the start bit and length.
    for (const Case& c : {Case{"Speed", 0, "Speed(320:16)"}, Case{"Checksum", 0, "Checksum(504:8)"},
                          Case{"Across", 1, "Across(60:8)"}, Case{"MotFar", 1, "MotFar(455:12)"}}) {
        SCOPED_TRACE(c.signal);
        const kestrel::CSIGData& signal = Signal(c.signal);
        const kestrel::CLRect box = layout.SignalBox(signal, c.box);
        // Centring on the box's corner keeps it in the 800x600 viewport whichever of the eight
        // rows it lies in.
        view.CentreOnLogical(QPointF(box.left, box.top));
        QCoreApplication::processEvents();
        // Two pixels right of and five below the box's top-left corner, which is inside the box.
        QTest::mouseMove(view.viewport(), device(box.left + 2, box.top + 5));
        EXPECT_EQ(view.TipText(), QString::fromLatin1(c.tip));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, device(box.left + 2, box.top + 5));
        EXPECT_EQ(m_doc->SelectedKey(), signal.m_nKey);
        // The view is grabbed only after the click, so the selection highlight is already in the
        // image.
        const QImage image = Shot(view.viewport(), QStringLiteral("frames-diagram"));
        const QPoint edge = device(box.left + 1, box.top);
        bool red = false;
        // Checks six pixels along the box's top edge, on its row and on the row above, so an edge
        // that lands one device pixel higher still counts. The 0xffffff mask drops the alpha byte
        // before the RGB comparison.
        for (int dx = 0; dx < 6 && !red; ++dx) {
            red = (image.pixel(edge + QPoint(dx, 0)) & 0xffffffu) == kestrel::kRgbSelected ||
                  (image.pixel(edge + QPoint(dx, -1)) & 0xffffffu) == kestrel::kRgbSelected;
        }
        EXPECT_TRUE(red);
    }
    // Between the signals of row 3 the message itself is hit.
    view.CentreOnLogical(QPointF(g.m_rcBox.left + 200, g.RowTop(3)));
    QCoreApplication::processEvents();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      device(g.m_rcBox.left + 200, g.RowTop(3) + 10));
    EXPECT_EQ(m_doc->SelectedKey(), m_message->m_nKey);
}

TEST_F(FramesTest, LayoutGridHasARowPerByteAndScrolls) {
    CMSGSIGStatic grid;
    grid.resize(300, 200);
    grid.show();
    grid.ShowMessage(m_message);
    QCoreApplication::processEvents();
    // One grid row per byte of the frame, against 8 rows for a classic frame.
    EXPECT_EQ(grid.RowCount(), 64);
    ASSERT_TRUE(grid.ScrollBar()->isVisible());
    // The maximum is 64 rows minus the 8 that fit at this height; the scroll value is the index of
    // the first row shown.
    EXPECT_EQ(grid.ScrollBar()->maximum(), 56);
    // The cells must end left of the scroll bar, so no cell is painted under it.
    EXPECT_LE(grid.GridRect().right(), grid.ScrollBar()->geometry().left());

    // Byte 40 comes into view; Speed (320|16 Intel) fills bytes 40 and 41.
    grid.ScrollToByte(40);
    QCoreApplication::processEvents();
    // Scrolling moves only as far as needed: byte 40 becomes the last of the eight visible rows,
    // so the first row is 40 - 7 = 33, and byte 41 stays out of view.
    EXPECT_EQ(grid.FirstRow(), 33);
    ASSERT_TRUE(grid.GridRect().contains(grid.CellRect(40, 0).center()));
    EXPECT_FALSE(grid.GridRect().contains(grid.CellRect(41, 0).center()));
    // With first row 37, bytes 39 and 42 are visible neighbours of Speed, and they must stay
    // white.
    grid.ScrollBar()->setValue(37);  // bytes 37..44
    ASSERT_EQ(grid.FirstRow(), 37);
    const QImage image = Shot(&grid, QStringLiteral("frames-grid"));
    // Colours and shapes are both indexed by the signal's position in the message, not by its key.
    const int speed = 2;  // the third signal of the message
    const QColor colour = CMSGSIGStatic::SignalColours()[speed];
    auto cell = [&](int byte, int bit) {
        const QRect r = grid.CellRect(byte, bit);
        // The colour is sampled a quarter of the way down the cell, at its horizontal centre.
        return image.pixelColor(r.center().x(), r.top() + r.height() / 4);
    };
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(cell(40, bit), colour) << bit;
        EXPECT_EQ(cell(41, bit), colour) << bit;
        EXPECT_EQ(cell(39, bit), QColor(Qt::white)) << bit;
        EXPECT_EQ(cell(42, bit), QColor(Qt::white)) << bit;
    }
    // Its line runs through both rows, from bit 0 of byte 40 to bit 7 of 41.
    const auto& spans = grid.Shapes()[speed].m_spans;
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans[0].m_nRow, 40);
    EXPECT_EQ(spans[1].m_nRow, 41);
    EXPECT_EQ(spans[1].m_nEndX, grid.CellRect(41, 7).left());

    // Hover and double click name and pick the signal; a row scrolled out of
    // view (byte 0 under the column captions) is no target.
    QSignalSpy picked(&grid, &CMSGSIGStatic::SignalDoubleClicked);
    const QPoint at = grid.CellRect(41, 3).center();
    // sendEvent delivers the move synchronously, so the hover tip can be read straight after the
    // call.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), grid.mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &move);
    EXPECT_EQ(grid.CurrentTip(), QStringLiteral("Speed"));
    QTest::mouseDClick(&grid, Qt::LeftButton, {}, at);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<uint32_t>(), Signal("Speed").m_nKey);
    // At y = 5 the click is in the caption strip, where byte 0's cell lies while rows from 37
    // onwards are shown, so the count stays at one.
    QTest::mouseDClick(&grid, Qt::LeftButton, {}, QPoint(grid.CellRect(0, 0).center().x(), 5));
    EXPECT_EQ(picked.count(), 1);

    // An 8-byte message has no scroll bar and starts at byte 0 again.
    grid.ShowMessage(FindMessage(*m_doc, "Classic"));
    EXPECT_EQ(grid.RowCount(), 8);
    EXPECT_FALSE(grid.ScrollBar()->isVisible());
    EXPECT_EQ(grid.FirstRow(), 0);
}

TEST_F(FramesTest, MessagePageNamesTheFrame) {
    CMSGTab page;
    page.resize(1200, 300);
    page.FillMessageList(&m_doc->m_database);
    // The label is looked up again on each call because its text changes with the selection; an
    // empty string comes back when no label starts with the caption prefix.
    auto caption = [&] {
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("MSG Layout"))) return label->text();
        }
        return QString();
    };
    ASSERT_TRUE(page.SelectMessage(m_message->m_nKey));
    // The caption gives the frame length and its format text, which differ for FdStatus and
    // Classic.
    EXPECT_EQ(caption(), QStringLiteral("MSG Layout  64 bytes, CAN FD"));
    EXPECT_EQ(page.Grid()->RowCount(), 64);
    ASSERT_TRUE(page.SelectMessage(FindMessage(*m_doc, "Classic")->m_nKey));
    EXPECT_EQ(caption(), QStringLiteral("MSG Layout  8 bytes, StandardCAN"));
}

TEST_F(FramesTest, StartBitPastByte7IsEditedAndUndone) {
    kestrel::CSIGData& counter = Signal("Counter");
    CPropertiesWnd pane;
    pane.BindDocument(m_doc.get());
    pane.OnSelectionChanged(m_doc.get(), counter.m_nKey);
    // 64 bytes times 8 bits give start bits 0 to 511 for a signal of this message.
    EXPECT_EQ(pane.Grid()->Row(CPropertiesWnd::kStartBit)->m_nMax, 511);
    pane.OnSelectionChanged(m_doc.get(), m_message->m_nKey);
    EXPECT_EQ(pane.Grid()->Value(CPropertiesWnd::kMsgSize), QStringLiteral("64"));
    EXPECT_EQ(pane.Grid()->Value(CPropertiesWnd::kFrameFormat), QStringLiteral("CAN FD"));
    // The size row's upper limit comes from the frame format: 64 for CAN FD here, against 8 for
    // the classic message in the size test.
    EXPECT_EQ(pane.Grid()->Row(CPropertiesWnd::kMsgSize)->m_nMax, 64);

    // Start bit 400 (byte 50) is stored, laid out in row 6 and undone.
    pane.Grid()->CommitValue(CPropertiesWnd::kStartBit, QStringLiteral("400"));
    QCoreApplication::processEvents();
    // An accepted commit raises no message box; the joined texts are printed if one appears.
    EXPECT_TRUE(m_boxes.Texts().isEmpty()) << m_boxes.Texts().join(u'|').toStdString();
    EXPECT_EQ(counter.m_nStartBit, 400);
    EXPECT_EQ(m_doc->m_diagram.Geometry(counter)->m_nRow, 6);
    // Undo restores the start bit and also the layout, because the row is checked again from the
    // diagram.
    m_doc->UndoStack()->undo();
    EXPECT_EQ(counter.m_nStartBit, 0);
    EXPECT_EQ(m_doc->m_diagram.Geometry(counter)->m_nRow, 0);

    // Past the frame the refusal says how much room the start bit leaves, as
    // the signal dialog does.
    pane.Grid()->CommitValue(CPropertiesWnd::kStartBit, QStringLiteral("508"));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.m_nStartBit, 0);
    EXPECT_EQ(m_boxes.Texts(),
              QStringList{QStringLiteral("The signal runs past the end of the frame: from start "
                                         "bit 508 in Intel byte order there is room for 4 bits, "
                                         "not 8.")});
}

TEST_F(FramesTest, MessageSizeKeepsTheSignalsInsideTheFrame) {
    CPropertiesWnd pane;
    pane.BindDocument(m_doc.get());
    pane.OnSelectionChanged(m_doc.get(), m_message->m_nKey);
    struct Case {
        const char* message;
        const char* size;
        int stored;        // the length afterwards
        const char* text;  // the refusal, or null
    };
    // FdStatus cannot shrink to 32 bytes because Speed, at bits 320 to 335, reaches byte 41. 70 is
    // above the CAN FD limit and 12 above the classic one; 64 is the current length, so nothing is
    // pushed; Classic's signals fit in 4 bytes.
    const Case cases[] = {
        {"FdStatus", "32", 64,
         "The message FdStatus cannot be 32 bytes long: its signal Speed reaches byte 41."},
        {"FdStatus", "70", 64, "The message size must lie between 0 and 64 bytes."},
        {"FdStatus", "64", 64, nullptr},  // unchanged: no step
        {"Classic", "12", 8, "The message size must lie between 0 and 8 bytes."},
        {"Classic", "4", 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + c.size);
        kestrel::CMSGData* message = FindMessage(*m_doc, c.message);
        pane.OnSelectionChanged(m_doc.get(), message->m_nKey);
        // The recorder is cleared on each case so that only this commit's refusal is compared.
        m_boxes.m_boxes.clear();
        pane.Grid()->CommitValue(CPropertiesWnd::kMsgSize, QString::fromLatin1(c.size));
        QCoreApplication::processEvents();
        EXPECT_EQ(message->m_nDlc, c.stored);
        EXPECT_EQ(m_boxes.Texts(),
                  c.text ? QStringList{QString::fromLatin1(c.text)} : QStringList{});
    }
}

// The signal dialog checks a start bit against the same frame limits as the property grid: 512 is
// out of range, 508 leaves 4 bits for the 8-bit Counter, and 440 to 447 fits in byte 55.
TEST_F(FramesTest, DialogsTakeTheWholeFrame) {
    CSIGEdit dialog;
    dialog.Load(m_doc->m_database, Signal("Counter"));
    auto* start = dialog.findChild<QLineEdit*>(QStringLiteral("StartBitEdit"));
    ASSERT_NE(start, nullptr);
    struct Case {
        const char* startBit;
        bool accepted;
        const char* text;
    };
    for (const Case& c :
         {Case{"512", false, "The start bit must lie between 0 and 511."},
          Case{"508", false,
               "The signal runs past the end of the frame: from start bit 508 in Intel byte order "
               "there is room for 4 bits, not 8."},
          Case{"440", true, nullptr}}) {
        SCOPED_TRACE(c.startBit);
        m_boxes.m_boxes.clear();
        start->setText(QString::fromLatin1(c.startBit));
        // The same dialog is accepted repeatedly; a refused accept keeps it open, so the following
        // case edits the same field again.
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(m_boxes.Texts(),
                  c.text ? QStringList{QString::fromLatin1(c.text)} : QStringList{});
    }
    // Only the last, accepted start bit ends up in the dialog's fields.
    EXPECT_EQ(dialog.Fields().m_nStartBit, 440);
}

TEST_F(FramesTest, SavesEveryByteBack) {
    const QString copy = ScratchDir() + QStringLiteral("/canfd64-saved.dbc");
    QFile::remove(copy);
    // A save followed by a byte-for-byte comparison: the 64-byte frames and their signals are
    // written back exactly as read.
    ASSERT_TRUE(m_doc->OnSaveDocument(copy));
    EXPECT_EQ(FileBytes(copy), FileBytes(DataFile("canfd64.dbc")));
}

// A J1939 parameter group is allowed up to 64 bytes. EngineInfo takes 3 diagram rows and 24 grid
// rows, which is 24 bytes at 8 per row, and its Tail box lies in the third row.
TEST(FramesJ1939, LongerPgsAreLaidOutAndSavedAsRead) {
    CBoxRecorder boxes;
    QDir().mkpath(ScratchDir());
    auto doc = OpenTolerantly(DataFile("j1939.dbc"));
    kestrel::CMSGData* info = FindMessage(*doc, "EngineInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(kestrel::FrameFormatText(*info), "J1939PG");
    EXPECT_EQ(kestrel::MaxMessageSize(*info), 64);
    EXPECT_EQ(doc->m_diagram.Geometry(*info)->m_nRows, 3);
    const kestrel::CSIGData& tail = *info->FindSignal("Tail");
    const kestrel::CLRect box = doc->m_diagram.SignalBox(tail);
    // The box begins one unit below the top of row 2, inside the row rather than on its separator
    // line.
    EXPECT_EQ(box.top, doc->m_diagram.Geometry(*info)->RowTop(2) + 1);
    // Hit testing one unit inside the box returns the signal itself, not the message around it.
    EXPECT_EQ(doc->m_diagram.HitTest(doc->m_database, box.left + 1, box.top + 1), &tail);

    CMSGSIGStatic grid;
    grid.resize(300, 200);
    // The grid is never shown; its row count is checked from ShowMessage alone.
    grid.ShowMessage(info);
    EXPECT_EQ(grid.RowCount(), 24);

    const QString copy = ScratchDir() + QStringLiteral("/j1939-saved.dbc");
    QFile::remove(copy);
    ASSERT_TRUE(doc->OnSaveDocument(copy));
    EXPECT_EQ(FileBytes(copy), FileBytes(DataFile("j1939.dbc")));
    // Opening, laying out and saving the J1939 file raise no message box.
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(FramesTest, ExportDrawsEveryRow) {
    const QString output = ScratchDir() + QStringLiteral("/canfd64.png");
    QFile::remove(output);
    QString error;
    // The export reads the fixture file on its own; the fixture's document is used only to compare
    // the canvas size and the box positions.
    ASSERT_EQ(ExportDiagram(DataFile("canfd64.dbc"), output, &error, true), kExportDone)
        << error.toStdString();
    const QImage image(output);
    const kestrel::CDiagramLayout& layout = m_doc->m_diagram;
    // The image is exactly the size of the canvas from the layout metrics, so the logical
    // coordinates of the boxes can serve as pixel coordinates.
    ASSERT_EQ(image.size(),
              QSize(layout.m_metrics.m_nCanvasWidth, layout.m_metrics.m_nCanvasHeight));
    // The outline of each box of the signals in rows 0, 1, 5, 6 and 7, and the
    // row separators of the message between them.
    for (const char* name : {"Counter", "Across", "Speed", "MotFar", "Checksum"}) {
        const kestrel::CSIGData& signal = Signal(name);
        for (int k = 0; k < layout.BoxCount(signal); ++k) {
            const kestrel::CLRect box = layout.SignalBox(signal, k);
            const int x = box.left + (box.right - box.left) / 2;
            bool outlined = false;
            // The outline is searched one pixel either side of the box's bottom edge, at its
            // horizontal middle.
            for (int y = box.bottom - 1; y <= box.bottom + 1; ++y) {
                outlined = outlined || (image.pixel(x, y) & 0xffffffu) == kestrel::kRgbSignal;
            }
            EXPECT_TRUE(outlined) << name << " box " << k;
        }
    }
    const kestrel::CMessageGeometry& g = *layout.Geometry(*m_message);
    // Every row boundary from 1 to 7 is drawn in the separator colour 100 units in from the
    // message's left edge.
    for (int row = 1; row < 8; ++row) {
        EXPECT_EQ(image.pixel(g.m_rcBox.left + 100, g.RowTop(row)) & 0xffffffu,
                  kestrel::kRgbSeparator)
            << row;
    }
}

TEST(FramesExport, AnEightByteFrameIsDrawnAsBefore) {
    // eightbytes.png was drawn before frames could be longer than 8 bytes.
    QDir().mkpath(ScratchDir());
    const QString output = ScratchDir() + QStringLiteral("/eightbytes.png");
    QString error;
    ASSERT_EQ(ExportDiagram(DataFile("eightbytes.dbc"), output, &error), kExportDone)
        << error.toStdString();
    // Both images are converted to RGB32 so that only pixel colours are compared, not the formats
    // the PNG files load in.
    const QImage now = QImage(output).convertToFormat(QImage::Format_RGB32);
    const QImage before = QImage(DataFile("eightbytes.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(now.size(), before.size());
    int differing = 0;
    for (int y = 0; y < now.height(); ++y) {
        // Every differing pixel is counted rather than stopping at the first, so a failure reports
        // how many pixels changed.
        for (int x = 0; x < now.width(); ++x) differing += now.pixel(x, y) != before.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

TEST(FramesCorpus, ARealCanFdFileInTheDiagramAndTheGrid) {
    QString missing;
    const QString path =
        CorpusFile(QStringLiteral("opendbc/dbc_generator_volkswagen_vw_meb_2024.dbc"), &missing);
    // The corpus file is optional; when it is not found the test is skipped with the reason that
    // CorpusFile gives.
    if (path.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    auto doc = OpenTolerantly(path);
    kestrel::CMSGData* esc = FindMessage(*doc, "ESC_51");
    ASSERT_NE(esc, nullptr);
    ASSERT_EQ(esc->m_nDlc, 64);
    // Every box of every signal lies in a row of its message.
    const kestrel::CDiagramLayout& layout = doc->m_diagram;
    for (const auto& node : doc->m_database.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            const kestrel::CMessageGeometry& g = *layout.Geometry(*message);
            // Each message gets exactly as many diagram rows as FrameRows gives for it.
            EXPECT_EQ(g.m_nRows, kestrel::FrameRows(*message));
            for (const auto& signal : message->m_arrSignals) {
                for (int k = 0; k < layout.BoxCount(*signal); ++k) {
                    const kestrel::CLRect box = layout.SignalBox(*signal, k);
                    // Boxes may touch the message's left and right edges but must lie strictly
                    // inside it vertically, below its top and above its bottom.
                    EXPECT_GE(box.left, g.m_rcBox.left) << signal->m_szName;
                    EXPECT_LE(box.right, g.m_rcBox.right) << signal->m_szName;
                    EXPECT_GT(box.top, g.m_rcBox.top) << signal->m_szName;
                    EXPECT_LT(box.bottom, g.m_rcBox.bottom) << signal->m_szName;
                }
            }
        }
    }
    CKestrel2View view(doc.get());
    view.resize(1200, 800);
    view.show();
    const kestrel::CLRect box = layout.Geometry(*esc)->m_rcBox;
    view.CentreOnLogical(QPointF(box.left + 300, box.top + 120));
    QCoreApplication::processEvents();
    // These screenshots are only saved; nothing is asserted about them.
    Shot(view.viewport(), QStringLiteral("frames-corpus-zoom1"));
    view.OnZoomFit();
    QCoreApplication::processEvents();
    Shot(view.viewport(), QStringLiteral("frames-corpus-fit"));

    CMSGSIGStatic grid;
    grid.resize(360, 220);
    grid.show();
    grid.ShowMessage(esc);
    // Scrolls the 64-row grid to byte 20 before the grab, so a middle part of the frame is shown.
    grid.ScrollToByte(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.RowCount(), 64);
    Shot(&grid, QStringLiteral("frames-corpus-grid"));
}

// ---------------------------------------------------------------- kept records

class RecordsTest : public ::testing::Test {
  protected:
    // Each test opens records.dbc afresh, and the tree model is bound to its database.
    void SetUp() override {
        QDir().mkpath(ScratchDir());
        m_doc = OpenTolerantly(DataFile("records.dbc"));
        m_model.SetDatabase(&m_doc->m_database);
    }
    kestrel::CDBCFileOperate& Db() { return m_doc->m_database; }
    // The lookup is dereferenced without a check, so this is only used with node names that exist.
    kestrel::CNODEData& Node(const char* name) { return *Db().FindNode(name); }
    kestrel::CMSGData& Msg(const char* name) { return *FindMessage(*m_doc, name); }
    QModelIndex NodeItem(const char* name) { return m_model.IndexOf(&Node(name)); }
    // Lists the first-column texts of a tree item's children in row order, so the tests can
    // compare names together with their order.
    QStringList Children(const QModelIndex& parent) {
        QStringList names;
        for (int row = 0; row < m_model.rowCount(parent); ++row) {
            names << m_model.index(row, 0, parent).data().toString();
        }
        return names;
    }
    // Commits what the tree and the grid show must follow the document.
    void Push(std::unique_ptr<CEditCommand> command) {
        // The model is bound again after each step, so the tree the tests read reflects the
        // document as the step left it.
        ASSERT_TRUE(m_doc->PushEdit(std::move(command)));
        m_model.SetDatabase(&Db());
    }
    void Undo() {
        // Undo goes straight to the document's stack, and the model is rebound just as after a
        // push.
        m_doc->UndoStack()->undo();
        m_model.SetDatabase(&Db());
    }

    CBoxRecorder m_boxes;
    std::unique_ptr<CKestrel2Doc> m_doc;
    CNodeTreeModel m_model;
};

TEST_F(RecordsTest, FurtherTransmittersListTheMessageInTheTree) {
    // B sends N and also M; C sends nothing of its own but M.
    EXPECT_EQ(Children(NodeItem("A")), QStringList{QStringLiteral("M")});
    EXPECT_EQ(Children(NodeItem("B")), (QStringList{QStringLiteral("N"), QStringLiteral("M")}));
    EXPECT_EQ(Children(NodeItem("C")), QStringList{QStringLiteral("M")});
    // Under B, M comes after B's own message N, so it is the item in row 1.
    const QModelIndex further = m_model.index(1, 0, NodeItem("B"));
    EXPECT_TRUE(m_model.IsFurtherTransmitterItem(further));
    EXPECT_EQ(m_model.ElementOf(further), &Msg("M"));
    // A further transmitter's item has no children: M's signals are listed only under A, where
    // IndexOfKey finds M's own item.
    EXPECT_EQ(m_model.rowCount(further), 0);  // its signals stay under A
    EXPECT_EQ(m_model.parent(further), NodeItem("B"));
    EXPECT_TRUE(further.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(further.data(Qt::ToolTipRole).toString(),
              QStringLiteral("M: sent by B too; listed with its signals under A"));
    EXPECT_EQ(m_model.IndexOfKey(Msg("M").m_nKey).parent(), NodeItem("A"));
    {
        CMSGTab page;
        page.FillMessageList(&Db());
        ASSERT_TRUE(page.SelectMessage(Msg("M").m_nKey));
        QStringList captions;
        for (const QLabel* label : page.findChildren<QLabel*>()) captions << label->text();
        // For M the caption lists all three transmitters after the frame length and format.
        EXPECT_TRUE(captions.contains(QStringLiteral("MSG Layout  8 bytes, CAN; sent by A,B,C")))
            << captions.join(u'|').toStdString();
    }

    CPropertiesWnd pane;
    pane.BindDocument(m_doc.get());
    pane.OnSelectionChanged(m_doc.get(), Msg("M").m_nKey);
    EXPECT_EQ(pane.Grid()->Value(CPropertiesWnd::kTransmitters), QStringLiteral("A,B,C"));
    pane.OnSelectionChanged(m_doc.get(), Msg("M").FindSignal("Leaf")->m_nKey);
    // The kept multiplexor values are shown as ranges joined by commas.
    EXPECT_EQ(pane.Grid()->Value(CPropertiesWnd::kMuxValues), QStringLiteral("Mux 1-3, 5"));
    EXPECT_EQ(pane.Grid()->Value(CPropertiesWnd::kSignalGroups), QStringLiteral("G"));

    // Renaming C renames it in the transmitters; deleting it takes it out;
    // undo puts everything back, and the file is saved as it was read.
    Push(std::make_unique<CRenameNodeCommand>(m_doc.get(), Node("C").m_nKey, "Cab"));
    // The rename changes C in the message's transmitter list in place, and the further transmitter
    // item follows it under its new name.
    EXPECT_EQ(Msg("M").m_vecTransmitters, (std::vector<std::string>{"A", "B", "Cab"}));
    EXPECT_EQ(Children(NodeItem("Cab")), QStringList{QStringLiteral("M")});
    // Undoing between the rename and the delete means the delete starts from the names as they
    // were read.
    Undo();
    Push(std::make_unique<CDeleteElementCommand>(m_doc.get(), Node("C").m_nKey));
    EXPECT_EQ(Msg("M").m_vecTransmitters, (std::vector<std::string>{"A", "B"}));
    Undo();
    // After the undo C lists M again, and the save below shows that the rename, the delete and
    // their undos leave the file's bytes unchanged.
    EXPECT_EQ(Children(NodeItem("C")), QStringList{QStringLiteral("M")});
    const QString copy = ScratchDir() + QStringLiteral("/records-saved.dbc");
    QFile::remove(copy);
    ASSERT_TRUE(m_doc->OnSaveDocument(copy));
    EXPECT_EQ(FileBytes(copy), FileBytes(DataFile("records.dbc")));
}

TEST_F(RecordsTest, SignalRecordsFollowRenamesAndDeletes) {
    kestrel::CMSGData& m = Msg("M");
    kestrel::CSIGData& mux = *m.FindSignal("Mux");
    CSignalFields renamed = CSignalFields::Of(mux);
    renamed.m_szName = "Switch";
    // Renaming Mux changes both records that name it: the signal group's member list and Leaf's
    // multiplexor value record.
    Push(std::make_unique<CSignalFieldsCommand>(m_doc.get(), mux.m_nKey, renamed));
    EXPECT_EQ(Db().m_vecSignalGroups[0].m_vecSignals, (std::vector<std::string>{"Switch", "Leaf"}));
    EXPECT_EQ(m.FindSignal("Leaf")->MuxValues()[0].m_szMultiplexor, "Switch");
    Undo();
    EXPECT_EQ(m.FindSignal("Leaf")->MuxValues()[0].m_szMultiplexor, "Mux");

    // Deleting the multiplexor takes it out of the group and also drops Leaf's multiplexor value
    // records.
    Push(std::make_unique<CDeleteElementCommand>(m_doc.get(), m.FindSignal("Mux")->m_nKey));
    EXPECT_EQ(Db().m_vecSignalGroups[0].m_vecSignals, (std::vector<std::string>{"Leaf"}));
    EXPECT_TRUE(m.FindSignal("Leaf")->MuxValues().empty());
    Undo();
    // Deleting the message removes its signal group as well.
    Push(std::make_unique<CDeleteElementCommand>(m_doc.get(), m.m_nKey));
    EXPECT_TRUE(Db().m_vecSignalGroups.empty());
    Undo();
    ASSERT_EQ(Db().m_vecSignalGroups.size(), 1u);
    EXPECT_EQ(Db().m_vecSignalGroups[0].m_vecSignals, (std::vector<std::string>{"Mux", "Leaf"}));
    // The message is looked up afresh rather than through m, because undoing a delete need not
    // bring back the same object.
    EXPECT_EQ(FindMessage(*m_doc, "M")->FindSignal("Leaf")->MuxValues().size(), 1u);
}

// The status bar says what a rename or delete did to the records naming the
// element; an edit that changed none says nothing.
TEST_F(RecordsTest, TheStatusBarSaysHowManyRecordsFollowed) {
    QStringList texts;
    // Status texts are collected through a replacement handler; the old one is kept so it can be
    // put back.
    const StatusTextHandler previous =
        SetStatusTextHandler([&](const QString& text) { texts << text; });
    kestrel::CSIGData& mux = *Msg("M").FindSignal("Mux");
    CSignalFields renamed = CSignalFields::Of(mux);
    renamed.m_szName = "Switch";
    // The texts expected below show that renaming Mux reports its two records, that undo reports
    // nothing and that redo reports the same again. Deleting C reports its single transmitter
    // record, and renaming Gateway, which no record names, adds no text.
    Push(std::make_unique<CSignalFieldsCommand>(m_doc.get(), mux.m_nKey, renamed));
    Undo();
    m_doc->UndoStack()->redo();
    Undo();
    Push(std::make_unique<CDeleteElementCommand>(m_doc.get(), Node("C").m_nKey));
    Undo();
    Push(std::make_unique<CRenameNodeCommand>(m_doc.get(), Node("Gateway").m_nKey, "GW"));
    // The handler is restored before the comparison, since its lambda captures the local list by
    // reference.
    SetStatusTextHandler(previous);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Edit Signal: 2 records naming it changed."),
                                  QStringLiteral("Edit Signal: 2 records naming it changed."),
                                  QStringLiteral("Delete Node: 1 record naming it changed.")}));
}

TEST_F(RecordsTest, AnAddedNodeIsMarkedUntilItIsEdited) {
    kestrel::CNODEData& gateway = Node("Gateway");
    ASSERT_TRUE(gateway.m_bAddedByReader);
    const QString tip = QStringLiteral(
        "Gateway: added when the file was opened; the file's node list does not name it");
    // A node that the reader added is marked by an italic font and by a tooltip that explains it,
    // while a node from the file's list, such as A, is not.
    EXPECT_EQ(NodeItem("Gateway").data(Qt::ToolTipRole).toString(), tip);
    EXPECT_TRUE(NodeItem("Gateway").data(Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(NodeItem("A").data(Qt::FontRole).value<QFont>().italic());

    // In the diagram too.
    CKestrel2View view(m_doc.get());
    view.resize(800, 600);
    view.show();
    const kestrel::CLRect box = m_doc->m_diagram.Geometry(gateway)->m_rcBox;
    view.CentreOnLogical(QPointF(box.left, box.top));
    QCoreApplication::processEvents();
    QTest::mouseMove(view.viewport(),
                     view.ToDevice(QPointF(box.left + 10, box.top + 10)).toPoint());
    // The diagram view shows the same tip when the mouse is over the node's box.
    EXPECT_EQ(view.TipText(), tip);

    // A comment is an edit: the node becomes one of the file; undo marks it again.
    Push(std::make_unique<CCommentCommand>(m_doc.get(), gateway.m_nKey, "Central gateway"));
    EXPECT_FALSE(Node("Gateway").m_bAddedByReader);
    // Once the flag is cleared the tooltip is just the node's name.
    EXPECT_EQ(NodeItem("Gateway").data(Qt::ToolTipRole).toString(), QStringLiteral("Gateway"));
    Undo();
    EXPECT_TRUE(Node("Gateway").m_bAddedByReader);
    // Renaming does the same; the dialog's OK without a change does not.
    Push(std::make_unique<CRenameNodeCommand>(m_doc.get(), gateway.m_nKey, "GW"));
    EXPECT_FALSE(Node("GW").m_bAddedByReader);
    Undo();
    EXPECT_TRUE(Node("Gateway").m_bAddedByReader);
    // CNodeFields::Of copies the node's current fields, so the command changes nothing and
    // PushEdit returns false without pushing a step.
    EXPECT_FALSE(m_doc->PushEdit(std::make_unique<CNodeFieldsCommand>(m_doc.get(), gateway.m_nKey,
                                                                      CNodeFields::Of(gateway))));
    EXPECT_TRUE(Node("Gateway").m_bAddedByReader);
}

// The whole window, with files opened tolerantly: a click on a message under a
// further transmitter selects the message everywhere.
class RecordsWindowTest : public PaneTest {};

TEST_F(RecordsWindowTest, AClickOnAFurtherTransmittersItemSelectsTheMessage) {
    // The profile value is written before Open, so the window's open path sees it when the file is
    // read.
    WriteProfileInt(QString::fromLatin1(kKeyOpenAnyway), 1);
    Open({DataFile("records.dbc")});
    ASSERT_EQ(m_pApp->Documents().size(), 1u);
    kestrel::CMSGData* m = Message("M");
    ASSERT_NE(m, nullptr);
    // The tree's model is cast to the concrete node model to reach its element lookups.
    auto* model = static_cast<CNodeTreeModel*>(Tree()->Tree()->model());
    const QModelIndex nodeC = model->IndexOf(Db().FindNode("C"));
    CViewTree* tree = Tree()->Tree();
    tree->expand(model->RootIndex());
    tree->expand(nodeC);
    // C sends no message of its own, so M's further transmitter item is the first child of C.
    const QModelIndex further = model->index(0, 0, nodeC);
    ASSERT_TRUE(model->IsFurtherTransmitterItem(further));
    // Scrolling first makes the visual rectangle valid viewport coordinates for the click.
    tree->scrollTo(further);
    const QRect rect = tree->visualRect(further);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 24, rect.center().y()));
    // The click selects the message itself in the document, and the diagram marks the message as
    // selected too.
    EXPECT_EQ(Doc()->SelectedKey(), m->m_nKey);
    EXPECT_EQ(Doc()->m_diagram.StateOf(*m), kestrel::kStateSelected);
    Shot(Frame(), QStringLiteral("frames-records-window"));
}

TEST_F(RecordsWindowTest, ARenameSaysOnTheStatusBarHowManyRecordsFollowed) {
    WriteProfileInt(QString::fromLatin1(kKeyOpenAnyway), 1);
    Open({DataFile("records.dbc")});
    ASSERT_EQ(m_pApp->Documents().size(), 1u);
    ASSERT_TRUE(Doc()->PushEdit(
        std::make_unique<CRenameNodeCommand>(Doc(), Db().FindNode("C")->m_nKey, "Cab")));
    // Events are processed so that the status text reaches the frame before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Rename Node: 1 record naming it changed."));
    Shot(Frame(), QStringLiteral("frames-records-rename"));
}

}  // namespace
}  // namespace kestrel::ui::test
