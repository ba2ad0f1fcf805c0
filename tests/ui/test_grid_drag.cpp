// Drawing, moving and resizing signals with the mouse on the message page's
// layout grid: the bits shown while dragging, the place stored, the refusals,
// and undo back to the saved bytes of before.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QUndoStack>

#include "PaneTestSupport.h"
#include "ui/panes/detail/MsgSigStatic.h"
#include "ui/panes/tree/ExplorerCommands.h"

namespace kestrel::ui::test {
namespace {

const char kFixture[] =
    "VERSION \"\"\r\n"
    "\r\n"
    "BU_: ECU1 ECU2\r\n"
    "\r\n"
    "BO_ 100 Intel: 8 ECU1\r\n"
    " SG_ Speed : 0|16@1+ (0.1,0) [0|100] \"km/h\" ECU2\r\n"
    " SG_ Flag : 16|1@1+ (1,0) [0|1] \"\" ECU2\r\n"
    "\r\n"
    "BO_ 200 Motorola: 8 ECU2\r\n"
    " SG_ Temp : 13|12@0+ (1,0) [0|4095] \"\" ECU1\r\n"
    "\r\n"
    "BO_ 300 Empty: 8 ECU2\r\n"
    "\r\n"
    "BO_ 400 Short: 2 ECU2\r\n"
    "\r\n";

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class GridDragTest : public PaneTest {
  protected:
    // Clears the dialog runner after each test, because the runners set below capture test locals
    // such as shown and dialogs by reference and must not be called once the test has ended.
    void TearDown() override {
        SetEditDialogRunner({});
        PaneTest::TearDown();
    }
    // Writes the text to grid.dbc in the scratch folder, truncating any earlier copy, and opens
    // it; a failed open ends the helper at the ASSERT before Open runs.
    void OpenFixture(const char* text) {
        const QString path = ScratchDir() + QStringLiteral("/grid.dbc");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        Open({path});
    }
    // Selects the message by its key on the message page and checks that a cell is more than 8
    // pixels tall, so that clicks at cell centres fall in distinct cells.
    CMSGSIGStatic* ShowGrid(const char* message) {
        Detail()->ShowPage(COutputWnd::kMessagePage);
        EXPECT_TRUE(Detail()->MessagePage()->SelectMessage(Message(message)->m_nKey));
        CMSGSIGStatic* grid = Detail()->MessagePage()->Grid();
        EXPECT_GT(grid->CellRect(0, 0).height(), 8);
        return grid;
    }
    // Maps a frame bit to the centre of its cell as row bit / 8 and column bit % 8; bit 17, for
    // example, gives row 2, column 1.
    static QPoint Cell(CMSGSIGStatic* grid, int bit) {
        return grid->CellRect(bit / 8, bit % 8).center();
    }
    // Presses on frame bit from, moves over the bits of path, and releases on
    // the last; shot names a picture taken before the release.
    void Drag(CMSGSIGStatic* grid, int from, const std::vector<int>& path,
              const QString& shot = {}) {
        // Builds each mouse event at a cell centre, with its global point, and delivers it
        // synchronously, so the grid has handled it before the next line runs.
        auto send = [&](QEvent::Type type, int bit, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
            const QPointF at(Cell(grid, bit));
            QMouseEvent event(type, at, grid->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(grid, &event);
        };
        // Moves carry NoButton as their button but LeftButton in the held buttons, which is how a
        // drag with the left button held is reported.
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        int last = from;
        for (const int bit : path) {
            send(QEvent::MouseMove, bit, Qt::NoButton, Qt::LeftButton);
            last = bit;
        }
        // The picture is taken before the release, while the drag's feedback is still drawn.
        if (!shot.isEmpty()) Shot(grid, shot);
        // With an empty path the release lands on the pressed cell, which makes the drag a plain
        // click.
        send(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
    }
    // Saves the document to the named scratch file and returns its bytes; the tests compare these
    // bytes rather than the model.
    QByteArray Saved(const QString& name) {
        const QString path = ScratchDir() + QLatin1Char('/') + name;
        EXPECT_TRUE(Doc()->OnSaveDocument(path));
        return ReadAll(path);
    }
    // Undoes every step on the stack, then expects a fresh save to match the bytes saved before
    // any edit.
    void ExpectUndoGivesBack(const QByteArray& before) {
        while (Doc()->UndoStack()->canUndo()) Doc()->UndoStack()->undo();
        EXPECT_EQ(Saved(QStringLiteral("undone.dbc")), before);
    }
};

TEST_F(GridDragTest, DragAcrossFreeBitsDrawsASignalThroughTheSignalDialog) {
    OpenFixture(kFixture);
    const QByteArray before = Saved(QStringLiteral("before.dbc"));
    CMSGSIGStatic* grid = ShowGrid("Empty");
    // The dialog opens with the place filled in; Cancel draws nothing.
    QStringList shown;
    // The runner records the text of every line edit in the dialog and rejects it, so the test
    // sees the prefilled place without drawing anything.
    SetEditDialogRunner([&](QDialog& dialog) {
        for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>()) shown << edit->text();
        return int(QDialog::Rejected);
    });
    // From bit 2 of byte 1 over to bit 1 of byte 2: Intel bits 10 to 17.
    Drag(grid, 10, {11, 17}, QStringLiteral("grid-draw"));
    EXPECT_TRUE(shown.contains(QStringLiteral("NewSIG_1")));
    EXPECT_TRUE(shown.contains(QStringLiteral("10")));
    EXPECT_TRUE(shown.contains(QStringLiteral("8")));
    // A rejected dialog pushes no undo step.
    EXPECT_EQ(Doc()->UndoStack()->count(), 0);
    SetEditDialogRunner([](QDialog& dialog) {
        dialog.accept();
        return dialog.result();
    });
    // The cancelled drag left nothing behind, so the same drag is offered the same name, NewSIG_1,
    // again.
    Drag(grid, 10, {11, 17});
    const kestrel::CSIGData* drawn = Signal("Empty", "NewSIG_1");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->m_nStartBit, 10);
    EXPECT_EQ(drawn->m_nLength, 8);
    EXPECT_EQ(drawn->m_nByteOrder, kestrel::EByteOrder::Intel);
    // The accepted draw is a single undo step, and the new signal becomes the selection.
    EXPECT_EQ(Doc()->UndoStack()->undoText(), QStringLiteral("Draw Signal"));
    EXPECT_EQ(Doc()->SelectedKey(), drawn->m_nKey);
    // In a message of Motorola signals a Motorola one, started at its most
    // significant bit: bit 4 of byte 3 down and on to bit 5 of byte 4.
    grid = ShowGrid("Motorola");
    // Motorola bits run 28 down to 24 (5 bits), then continue in the next byte at 39, 38 and 37 (3
    // bits): 8 bits, with the start kept at 28.
    Drag(grid, 28, {27, 37});
    // The Motorola message also gets NewSIG_1, so the number in a drawn name counts within the
    // message, not across the file.
    const kestrel::CSIGData* motorola = Signal("Motorola", "NewSIG_1");
    ASSERT_NE(motorola, nullptr);
    EXPECT_EQ(motorola->m_nStartBit, 28);
    EXPECT_EQ(motorola->m_nLength, 8);
    EXPECT_EQ(motorola->m_nByteOrder, kestrel::EByteOrder::Motorola);
    const QByteArray saved = Saved(QStringLiteral("after.dbc"));
    // Drawn signals are saved with factor, offset and range all zero and no receiver; the Intel
    // one as @1, the Motorola one as @0.
    EXPECT_TRUE(saved.contains(" SG_ NewSIG_1 : 10|8@1+ (0,0) [0|0] \"\" Vector__XXX\r\n"));
    EXPECT_TRUE(saved.contains(" SG_ NewSIG_1 : 28|8@0+ (0,0) [0|0] \"\" Vector__XXX\r\n"));
    ExpectUndoGivesBack(before);
}

TEST_F(GridDragTest, DraggingCellsMovesAndResizesIntelAndMotorolaSignals) {
    OpenFixture(kFixture);
    const QByteArray before = Saved(QStringLiteral("before.dbc"));
    struct Case {
        const char* what;
        const char* message;
        const char* signal;
        int press;
        std::vector<int> path;
        int start;
        int length;
    };
    // The cases run in order on one document, each starting from the state the last one left.
    // Speed (0 to 15) loses bits 12 to 15 when its last cell is dragged from 15 to 11, giving 12
    // bits. Pulling its first cell from 0 to 2 then leaves 10 bits. Temp (13, 12 bits) dragged
    // from a middle cell, 12 to 20, moves by 8 and starts at 21. Pulling its start to 23 adds two
    // bits, making 14; its last cell, 26, dragged to 24 adds two more, making 16.
    const Case cases[] = {
        {"Intel: its cells move it", "Intel", "Flag", 16, {20}, 20, 1},
        {"Intel: its last cell changes its length", "Intel", "Speed", 15, {14, 11}, 0, 12},
        {"Intel: its first cell moves its start, the end stays", "Intel", "Speed", 0, {2}, 2, 10},
        {"Motorola: moved one row down", "Motorola", "Temp", 12, {20}, 21, 12},
        // Bit 5 of byte 1 is its start; bit 7 lies two places before it.
        {"Motorola: its first cell", "Motorola", "Temp", 21, {23}, 23, 14},
        // Its last cell is now bit 2 of byte 3; bit 0 lies two places after.
        {"Motorola: its last cell", "Motorola", "Temp", 26, {24}, 23, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMSGSIGStatic* grid = ShowGrid(c.message);
        // Each drag must push exactly one undo step.
        const int steps = Doc()->UndoStack()->index();
        Drag(grid, c.press, c.path);
        const kestrel::CSIGData* signal = Signal(c.message, c.signal);
        EXPECT_EQ(signal->m_nStartBit, c.start);
        EXPECT_EQ(signal->m_nLength, c.length);
        EXPECT_EQ(Doc()->UndoStack()->index(), steps + 1);
    }
    // The file holds only the last state of each signal.
    const QByteArray saved = Saved(QStringLiteral("after.dbc"));
    EXPECT_TRUE(saved.contains(" SG_ Flag : 20|1@1+"));
    EXPECT_TRUE(saved.contains(" SG_ Speed : 2|10@1+"));
    EXPECT_TRUE(saved.contains(" SG_ Temp : 23|16@0+"));
    ExpectUndoGivesBack(before);
}

TEST_F(GridDragTest, APlaceASignalCannotTakeChangesNothingAndSaysWhy) {
    OpenFixture(kFixture);
    const QByteArray before = Saved(QStringLiteral("before.dbc"));
    CMSGSIGStatic* grid = ShowGrid("Intel");
    // Flag dragged onto Speed's bits: shown refused while dragging, then nothing.
    Drag(grid, 16, {12}, QStringLiteral("grid-refused"));
    EXPECT_EQ(Signal("Intel", "Flag")->m_nStartBit, 16);
    EXPECT_EQ(
        Frame()->MessageText(),
        QStringLiteral("The signal Flag would overlap the signal Speed of the message Intel."));
    // A click alone, and a drag past the message's size, change nothing either.
    Drag(grid, 16, {});
    // Short is 2 bytes (bits 0 to 15); a drag from bit 12 to bit 20 runs past its end and is
    // refused before any dialog opens, which the counting runner checks.
    grid = ShowGrid("Short");
    int dialogs = 0;
    SetEditDialogRunner([&](QDialog&) { return ++dialogs, int(QDialog::Accepted); });
    Drag(grid, 12, {20});
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(Frame()->MessageText().contains(QStringLiteral("which is 2 bytes long")))
        << Frame()->MessageText().toStdString();
    // None of the refusals leaves an undo step or changes the saved bytes.
    EXPECT_EQ(Doc()->UndoStack()->count(), 0);
    EXPECT_EQ(Saved(QStringLiteral("after.dbc")), before);
}

TEST_F(GridDragTest, DraggingPastTheLastRowOfALongFrameScrollsOn) {
    // Answers the open-anyway box, should it be asked, so that the file still opens.
    m_boxes.m_openAnywayAnswer = EBoxResult::kOpenAnyway;
    Open({DataFile("canfd64.dbc")});
    const QByteArray before = Saved(QStringLiteral("before.dbc"));
    CMSGSIGStatic* grid = ShowGrid("FdStatus");
    ASSERT_EQ(grid->FirstRow(), 0);
    // A point 10 pixels below the grid, in the column of bit 3.
    const QPoint below(Cell(grid, 3).x(), grid->GridRect().bottom() + 10);
    auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), grid->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &event);
    };
    // Counter (bits 0 to 7) taken by bit 3, dragged below the grid three times.
    send(QEvent::MouseButtonPress, Cell(grid, 3), Qt::LeftButton, Qt::LeftButton);
    // Each move below the grid scrolls it by one row, so three moves leave row 3 at the top.
    for (int i = 0; i < 3; ++i) send(QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(grid->FirstRow(), 3);
    // Cell is worked out again on the scrolled grid. The press was on bit 3 and the release is on
    // bit 83, a shift of 80 that moves Counter's start from 0 to 80.
    send(QEvent::MouseMove, Cell(grid, 83), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Cell(grid, 83), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Signal("FdStatus", "Counter")->m_nStartBit, 80);
    ExpectUndoGivesBack(before);
}

TEST_F(GridDragTest, ASignalDrawnInARealFileIsSavedAndUndone) {
    const QString path = QStringLiteral(KESTREL_UI_TEST_DATA_DIR
                                        "/../../../../shared/corpus/opendbc/dbc_hongqi_hs5.dbc");
    // The corpus file lies outside the test data and may be absent; the test is then skipped, not
    // failed.
    if (!QFile::exists(path)) GTEST_SKIP() << "no corpus";
    Open({path});
    const QByteArray before = Saved(QStringLiteral("before.dbc"));
    CMSGSIGStatic* grid = ShowGrid("ECM_1");
    SetEditDialogRunner([](QDialog& dialog) {
        dialog.accept();
        return dialog.result();
    });
    // Byte 6 is free: its eight bits, Intel as the message's other signals.
    Drag(grid, 48, {50, 55});
    const kestrel::CSIGData* drawn = Signal("ECM_1", "NewSIG_1");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->m_nStartBit, 48);
    EXPECT_EQ(drawn->m_nLength, 8);
    EXPECT_TRUE(Saved(QStringLiteral("after.dbc"))
                    .contains(" SG_ NewSIG_1 : 48|8@1+ (0,0) [0|0] \"\" Vector__XXX\r\n"));
    ExpectUndoGivesBack(before);
}

}  // namespace
}  // namespace kestrel::ui::test
