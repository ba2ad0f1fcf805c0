// The property grid: the validating editor's keystrokes, the rows of the
// selected signal and message, and committed values going through the edit
// step to the database and the file.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <algorithm>

#include "UiTestSupport.h"
#include "core/model/Database.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/detail/OutputWnd.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/properties/EditEx.h"
#include "ui/panes/properties/PropertiesWnd.h"
#include "ui/panes/tree/NodeListView.h"
#include "ui/platform/MessageBox.h"

namespace kestrel::ui::test {
namespace {

// ---------------------------------------------------------------- keystrokes

struct KeyCase {
    // One of the kEdit kinds passed to SetKind.
    int kind;
    // Passed to SetSigned; the cases show that an unsigned integer row still accepts a leading
    // minus, for offsets.
    bool isSigned;
    const char* before;  // '|' marks the caret; [..] a selection
    // Sent one character at a time as key clicks.
    const char* typed;
    // The editor's whole text once every key is handled.
    const char* after;
};

// Sets text, caret and selection from the marked text.
void Prepare(CEditEx& edit, QString marked) {
    const qsizetype open = marked.indexOf(u'[');
    if (open >= 0) {
        const qsizetype close = marked.indexOf(u']');
        // ']' is removed before '[' so the index in open stays valid; for "[12].5" open is 0,
        // close is 3, the text becomes "12.5" and the selection starts at 0 with length 3 - 0 - 1
        // = 2, covering "12".
        marked.remove(close, 1);
        marked.remove(open, 1);
        edit.setText(marked);
        edit.setSelection(static_cast<int>(open), static_cast<int>(close - open - 1));
        return;
    }
    // Without a selection the '|' gives the caret; for "-4|0" the caret is 2 and the text "-40".
    const qsizetype caret = marked.indexOf(u'|');
    marked.remove(caret, 1);
    edit.setText(marked);
    edit.setCursorPosition(static_cast<int>(caret));
}

TEST(EditExTest, KeystrokesByKindAndSign) {
    // The cases show the rules: a minus typed anywhere goes to the front and drops leading zeros,
    // so "|007" gives "-7" and "|0" gives "-"; on a float a "+" removes the sign; a second point
    // moves to where it is typed, so "1.2|3" gives "12.3"; letters pass only after 0x, so "7ff"
    // keeps just "7".
    const KeyCase cases[] = {
        // Integers: digits (past the 64-bit range too: refused with the limits
        // when stored, not cut), a point, a leading minus on any row.
        {kEditInteger, true, "|", "123", "123"},
        {kEditInteger, true, "|", "12a.b3", "12.3"},
        {kEditInteger, true, "922337203685477580|", "7", "9223372036854775807"},
        {kEditInteger, true, "1844674407370955161|", "5", "18446744073709551615"},
        {kEditInteger, true, "1844674407370955161|", "6", "18446744073709551616"},
        {kEditInteger, true, "-922337203685477580|", "9", "-9223372036854775809"},
        {kEditInteger, true, "-922337203685477580|", "8", "-9223372036854775808"},
        {kEditInteger, true, "|40", "-", "-40"},
        {kEditInteger, true, "-4|0", "-", "-40"},
        {kEditInteger, true, "|007", "-", "-7"},
        {kEditInteger, true, "|0", "-", "-"},
        {kEditInteger, true, "12|", "-", "12"},
        {kEditInteger, false, "|40", "-", "-40"},  // offsets of unsigned signals go negative
        {kEditInteger, false, "|", "4.5", "4.5"},  // a fraction makes the numbers fractional
        {kEditInteger, false, "4.|5", ".", "4.5"},
        // Floats: digits, one point, a leading minus; the sign flag does not matter.
        {kEditDouble, false, "|", "-", "-"},
        {kEditSingle, true, "-5|", ".", "-5."},
        {kEditDouble, false, "-5.|", "+", "5."},
        {kEditDouble, false, "+5|", "-", "-5"},
        {kEditDouble, false, "[12].5", "-", "-.5"},
        {kEditDouble, false, "1|2.5", "-", "-12.5"},
        {kEditDouble, false, "|", ".", "."},
        {kEditDouble, false, "|-5", ".", "-5"},
        {kEditDouble, false, "1.2|3", ".", "12.3"},
        {kEditDouble, false, "1.23|", ".", "123."},
        {kEditSingle, false, "|", "1e5x", "15"},
        // Identifiers: decimal, or hexadecimal after 0x (the range is checked when stored).
        {kEditHexId, false, "|", "0x7ff", "0x7ff"},
        {kEditHexId, false, "|", "0X18FEF100", "0X18FEF100"},
        {kEditHexId, false, "|", "2047", "2047"},
        {kEditHexId, false, "|", "7ff", "7"},
        {kEditHexId, false, "|", "0x80000160", "0x80000160"},
        {kEditHexId, false, "|", "0xA0000000", "0xA0000000"},
        {kEditHexId, false, "|", "0x9FFFFFFF0", "0x9FFFFFFF0"},
        {kEditHexId, false, "|", "-0x1", "0x1"},
        {kEditHexId, false, "|", "0xx1", "0x1"},
    };
    for (const KeyCase& c : cases) {
        // A fresh editor for each case, so no kind, sign or text carries over.
        CEditEx edit;
        edit.SetKind(c.kind);
        edit.SetSigned(c.isSigned);
        Prepare(edit, QString::fromLatin1(c.before));
        // Each character is its own key click, so the editor filters keystroke by keystroke as it
        // does for a user.
        for (const char ch : std::string_view(c.typed)) {
            QTest::keyClick(&edit, ch);
        }
        // The message names the case, since the table holds several cases of each kind.
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.after))
            << "kind " << c.kind << " signed " << c.isSigned << " '" << c.before << "' + '"
            << c.typed << "'";
    }
}

TEST(EditExTest, EditingKeysWorkAsUsual) {
    CEditEx edit;
    edit.SetKind(kEditInteger);
    edit.setText(QStringLiteral("123"));
    edit.setCursorPosition(3);
    // From "123" with the caret at the end, Backspace leaves "12", Home moves to the start and
    // Delete removes the "1", giving "2", so the filter lets editing keys through.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
}

// ---------------------------------------------------------------- the pane

class PropertiesTest : public AppTest {
  protected:
    // The property pane is the widget of its dock; qobject_cast gives null if that dock holds
    // another widget type.
    CPropertiesWnd* Pane() const {
        return qobject_cast<CPropertiesWnd*>(
            Frame()->PaneDock(CMainFrame::kPropertyPane)->widget());
    }
    CPropertyGrid* Grid() const { return Pane()->Grid(); }
    // Searches each node's messages in order and returns the first with that name, or null when
    // none has it.
    static kestrel::CMSGData* Message(CKestrel2Doc* doc, const char* name) {
        for (auto& node : doc->m_database.m_arrNodes) {
            for (auto& m : node->m_arrMessages) {
                if (m->m_szName == name) return m.get();
            }
        }
        return nullptr;
    }
    // Commits a value the way the grid's editor does and lets the pane act.
    void Commit(int row, const QString& value) {
        // CommitValue commits as the editor does when it closes; processEvents lets anything the
        // commit posted run before the test checks the database.
        Grid()->CommitValue(row, value);
        QCoreApplication::processEvents();
    }
};

TEST(PropertyGridTest, RowsFollowANewFont) {
    CPropertyGrid grid;
    grid.AddGroup(QStringLiteral("Group"));
    grid.AddRow(CPropertyRow{1, QStringLiteral("Name"), QStringLiteral("Description")});
    grid.SetValue(1, QStringLiteral("old"));
    grid.CommitValue(1, QStringLiteral("new"));  // marked changed: bold
    QFont font = grid.font();
    font.setPointSize(font.pointSize() + 6);
    grid.setFont(font);  // as a change of the system's font reaches the pane
    // The changed row's value must take the new point size and stay bold, so the changed mark is
    // rebuilt from the new font rather than kept from the old one.
    const QModelIndex value = grid.ValueIndex(1);
    const QFont shown = value.data(Qt::FontRole).value<QFont>();
    EXPECT_EQ(shown.pointSize(), font.pointSize());
    EXPECT_TRUE(shown.bold());
    // Row 0 of the model is the group added first; the group row takes the new size too.
    const QFont header = grid.View()->model()->index(0, 0).data(Qt::FontRole).value<QFont>();
    EXPECT_EQ(header.pointSize(), font.pointSize());
}

TEST_F(PropertiesTest, ShowsTheSelectedSignalAndMessage) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(Pane(), nullptr);
    kestrel::CMSGData* engine = Message(doc, "EngineData");
    kestrel::CSIGData* speed = engine->FindSignal("Speed");
    kestrel::CSIGData* temperature = engine->FindSignal("Temperature");
    // Selecting the message and then its signal fills both the signal rows and the message rows.
    doc->SelectElement(engine->m_nKey);
    doc->SelectElement(speed->m_nKey);
    using W = CPropertiesWnd;
    // Fractional values show with six decimals and the identifier in hexadecimal with 0x, so
    // EngineData's identifier 100 shows as 0x64.
    const std::pair<int, const char*> rows[] = {
        {W::kSigName, "Speed"},       {W::kStartBit, "0"},          {W::kSigSize, "16"},
        {W::kByteOrder, "Intel"},     {W::kSignedness, "unsigned"}, {W::kExternalType, "Float"},
        {W::kFactor, "0.100000"},     {W::kOffset, "0.000000"},     {W::kMinimum, "0.000000"},
        {W::kMaximum, "6553.500000"}, {W::kUnit, "km/h"},           {W::kMsgName, "EngineData"},
        {W::kMsgId, "0x64"},          {W::kTransmit, "Engine"},
    };
    for (const auto& [row, value] : rows) {
        EXPECT_EQ(Grid()->Value(row), QString::fromLatin1(value)) << row;
    }
    EXPECT_FALSE(Grid()->IsRowEnabled(W::kMsgName));  // greyed
    EXPECT_TRUE(Grid()->IsRowEnabled(W::kMsgId));
    // The factor of this Float, unsigned signal is edited as a single-precision number with no
    // sign.
    EXPECT_EQ(Grid()->Row(W::kFactor)->m_nNumberKind, kEditSingle);
    EXPECT_FALSE(Grid()->Row(W::kFactor)->m_bSigned);
    Shot(Frame()->PaneDock(CMainFrame::kPropertyPane), QStringLiteral("properties-signal"));

    // A signed integer signal; selecting a node changes nothing.
    doc->SelectElement(temperature->m_nKey);
    // Temperature is an integer signal: its offset shows without decimals and its editor takes
    // signed whole numbers.
    EXPECT_EQ(Grid()->Value(W::kOffset), QStringLiteral("-40"));
    EXPECT_EQ(Grid()->Row(W::kOffset)->m_nNumberKind, kEditInteger);
    EXPECT_TRUE(Grid()->Row(W::kOffset)->m_bSigned);
    // Selecting a node leaves the signal and message rows as they were.
    doc->SelectElement(doc->m_database.m_arrNodes[1]->m_nKey);
    EXPECT_EQ(Grid()->Value(W::kSigName), QStringLiteral("Temperature"));
    EXPECT_EQ(Grid()->Value(W::kMsgName), QStringLiteral("EngineData"));

    // The description area names the current row.
    Grid()->View()->setCurrentIndex(Grid()->ValueIndex(W::kUnit));
    EXPECT_TRUE(
        Grid()->DescriptionArea()->text().contains(QStringLiteral("Select Sig physical Unit.")));

    // Alphabetical order lists the rows without groups; expanding puts them back.
    Pane()->Command(CPropertiesWnd::ID_SORTPROPERTIES)->trigger();
    EXPECT_TRUE(Grid()->IsAlphabetical());
    // 14 rows, and the frame's size and format, the transmitters and what a
    // tolerant read keeps for the signal.
    EXPECT_EQ(Grid()->View()->model()->rowCount(), 19);
    // External Signal Type sorts first once the groups are gone.
    EXPECT_EQ(Grid()->View()->model()->index(0, 0).data().toString(),
              QStringLiteral("External Signal Type"));
    Pane()->Command(CPropertiesWnd::ID_SORTPROPERTIES)->trigger();
    // Back in groups, the top level holds only the 3 groups, with the rows under them.
    EXPECT_EQ(Grid()->View()->model()->rowCount(), 3);
}

TEST_F(PropertiesTest, EachCommittedRowReachesTheDatabaseAndTheFileAndUndoBringsItBack) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    const QByteArray original = [&] {
        QFile f(m_strPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Saved once unchanged: the writer's own form of the file.
    ASSERT_TRUE(m_pApp->SaveDocument(doc, false));
    auto read = [&] {
        QFile f(m_strPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // saved is the reference: after each commit is undone and the document saved again, the file
    // must match it byte for byte.
    const QByteArray saved = read();
    (void)original;

    kestrel::CMSGData* engine = Message(doc, "EngineData");
    kestrel::CSIGData* temperature = engine->FindSignal("Temperature");
    doc->SelectElement(engine->m_nKey);
    doc->SelectElement(temperature->m_nKey);
    using W = CPropertiesWnd;
    // holds must be true after the commit and false after its undo; line is text the saved file
    // must contain. The cases show whole numbers written without decimals, as "(3,-40)", both ends
    // of the 64-bit range written unchanged, and six decimals once the type is Double.
    struct Case {
        int row;
        const char* value;
        std::function<bool()> holds;
        const char* line;  // in the saved file
    } cases[] = {
        {W::kSigName, "Coolant", [&] { return temperature->m_szName == "Coolant"; },
         " SG_ Coolant : 16|8@1-"},
        {W::kStartBit, "24", [&] { return temperature->m_nStartBit == 24; }, " : 24|8@1-"},
        {W::kSigSize, "4", [&] { return temperature->m_nLength == 4; }, " : 16|4@1-"},
        {W::kByteOrder, "Motorola",
         [&] { return temperature->m_nByteOrder == kestrel::EByteOrder::Motorola; }, " : 16|8@0-"},
        {W::kSignedness, "unsigned", [&] { return temperature->m_bSigned == 0; }, " : 16|8@1+"},
        {W::kExternalType, "Double",
         [&] {
             return temperature->m_nNumberKind == kestrel::ENumberKind::Double &&
                    temperature->Offset() == -40.0;
         },
         "(1.000000,-40.000000) [-40.000000|215.000000]"},
        {W::kFactor, "3", [&] { return temperature->m_factor.AsInt() == 3; }, "(3,-40)"},
        {W::kOffset, "-9223372036854775808",
         [&] { return temperature->m_offset.AsInt() == INT64_MIN; }, "(1,-9223372036854775808)"},
        {W::kMinimum, "-50", [&] { return temperature->m_minimum.AsInt() == -50; }, "[-50|215]"},
        {W::kMaximum, "18446744073709551615",
         [&] { return temperature->m_maximum.AsUnsigned() == UINT64_MAX; },
         "[-40|18446744073709551615]"},
        {W::kUnit, "K", [&] { return temperature->m_szUnit == "\"K\""; }, "] \"K\" Brakes"},
        {W::kMsgId, "0x1FFFFFFF", [&] { return engine->m_nId == 0x1FFFFFFF; },
         "BO_ 536870911 EngineData: 8 Engine"},
        {W::kTransmit, "Motor", [&] { return engine->m_pTransmitter->m_szName == "Motor"; },
         "BU_: Motor Brakes"},
    };
    // The cases run in order on one document, each undone before the next, so each starts from the
    // saved state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Commit(c.row, QString::fromLatin1(c.value));
        EXPECT_TRUE(m_boxes.m_boxes.empty()) << m_boxes.Texts().join('|').toStdString();
        EXPECT_TRUE(c.holds());
        EXPECT_TRUE(doc->IsModified());
        // The grid shows the committed text, except that identifiers come back in lowercase
        // hexadecimal, so 0x1FFFFFFF shows as 0x1fffffff.
        EXPECT_EQ(Grid()->Value(c.row),
                  QString::fromLatin1(c.value).replace("0x1FFFFFFF", "0x1fffffff"));
        EXPECT_TRUE(Grid()->IsChanged(c.row));  // marked
        ASSERT_TRUE(m_pApp->SaveDocument(doc, false));
        EXPECT_TRUE(read().contains(c.line)) << read().toStdString();
        // One undo reverts the whole commit, type change included, and the grid's changed mark
        // goes with it.
        doc->UndoStack()->undo();
        EXPECT_FALSE(c.holds());
        EXPECT_FALSE(Grid()->IsChanged(c.row));
        ASSERT_TRUE(m_pApp->SaveDocument(doc, false));
        EXPECT_EQ(read(), saved);
    }
}

TEST_F(PropertiesTest, TheTreeAndTheSignalListShowACommittedValue) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    auto* tree =
        qobject_cast<CNodeListView*>(Frame()->PaneDock(CMainFrame::kNodeTreePane)->widget());
    auto* detail = qobject_cast<COutputWnd*>(Frame()->PaneDock(CMainFrame::kDetailPane)->widget());
    ASSERT_TRUE(tree && detail);
    kestrel::CMSGData* engine = Message(doc, "EngineData");
    kestrel::CSIGData* speed = engine->FindSignal("Speed");
    doc->SelectElement(engine->m_nKey);
    doc->SelectElement(speed->m_nKey);
    // Three commits make three undo entries, which the three undos below take back.
    Commit(CPropertiesWnd::kSigName, QStringLiteral("Velocity"));
    Commit(CPropertiesWnd::kStartBit, QStringLiteral("24"));
    // A transmitter committed through the message row renames the node itself, so the tree's item
    // for that node changes.
    Commit(CPropertiesWnd::kTransmit, QStringLiteral("Motor"));
    ASSERT_TRUE(m_boxes.m_boxes.empty()) << m_boxes.Texts().join('|').toStdString();
    // Reads every column of Speed's row in the detail pane's signal list, finding the row by key
    // on each call, so it is found after the rename and after the undos.
    auto rowTexts = [&] {
        QStringList texts;
        const QAbstractItemModel* model = detail->SignalPage()->SignalModel();
        const int row = detail->SignalPage()->SignalModel()->FindSignalRow(speed->m_nKey);
        for (int column = 0; column < model->columnCount(); ++column) {
            texts.append(model->index(row, column).data().toString());
        }
        return texts;
    };
    EXPECT_EQ(tree->FindItemByKey(speed->m_nKey).data().toString(), QStringLiteral("Velocity"));
    EXPECT_EQ(tree->FindItemByKey(engine->m_pTransmitter->m_nKey).data().toString(),
              QStringLiteral("Motor"));
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("Velocity")))
        << rowTexts().join('|').toStdString();
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("24"))) << rowTexts().join('|').toStdString();
    // Undo: everything shows the old values.
    doc->UndoStack()->undo();
    doc->UndoStack()->undo();
    doc->UndoStack()->undo();
    EXPECT_EQ(tree->FindItemByKey(speed->m_nKey).data().toString(), QStringLiteral("Speed"));
    EXPECT_EQ(tree->FindItemByKey(engine->m_pTransmitter->m_nKey).data().toString(),
              QStringLiteral("Engine"));
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("Speed")));
    EXPECT_EQ(Grid()->Value(CPropertiesWnd::kSigName), QStringLiteral("Speed"));
    EXPECT_EQ(Grid()->Value(CPropertiesWnd::kStartBit), QStringLiteral("0"));
}

TEST_F(PropertiesTest, AClickInTheTreeFillsTheGrid) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    auto* tree =
        qobject_cast<CNodeListView*>(Frame()->PaneDock(CMainFrame::kNodeTreePane)->widget());
    ASSERT_NE(tree, nullptr);
    // The property dock is raised so the grid and the screenshot below show it.
    Frame()->PaneDock(CMainFrame::kPropertyPane)->raise();
    kestrel::CMSGData* engine = Message(doc, "EngineData");
    // Scrolls the item into view first so its visualRect lies inside the viewport where the click
    // lands.
    auto click = [&](uint32_t key) {
        const QModelIndex item = tree->FindItemByKey(key);
        tree->Tree()->scrollTo(item);
        QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {},
                          tree->Tree()->visualRect(item).center());
        QCoreApplication::processEvents();
    };
    click(engine->m_nKey);
    click(engine->FindSignal("Temperature")->m_nKey);
    EXPECT_EQ(Grid()->Value(CPropertiesWnd::kSigName), QStringLiteral("Temperature"));
    EXPECT_EQ(Grid()->Value(CPropertiesWnd::kMsgName), QStringLiteral("EngineData"));
    Shot(Frame(), QStringLiteral("properties-window"));
}

TEST_F(PropertiesTest, AValueCommittedJustBeforeAnotherSelectionGoesToItsOwnSignal) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CMSGData* engine = Message(doc, "EngineData");
    kestrel::CSIGData* speed = engine->FindSignal("Speed");
    kestrel::CSIGData* temperature = engine->FindSignal("Temperature");
    doc->SelectElement(temperature->m_nKey);
    // The editor closes because the user clicks another signal.
    Grid()->CommitValue(CPropertiesWnd::kOffset, QStringLiteral("-50"));
    // The selection moves before processEvents, so anything the commit left to run happens with
    // Speed selected; the checks show the value still reached Temperature.
    doc->SelectElement(speed->m_nKey);
    QCoreApplication::processEvents();
    EXPECT_EQ(temperature->m_offset.AsInt(), -50);
    EXPECT_EQ(speed->m_offset.AsDouble(), 0.0);
    EXPECT_EQ(Grid()->Value(CPropertiesWnd::kSigName), QStringLiteral("Speed"));
    // Speed is a Float signal, so its untouched offset shows with six decimals.
    EXPECT_EQ(Grid()->Value(CPropertiesWnd::kOffset), QStringLiteral("0.000000"));
}

TEST_F(PropertiesTest, TheDiagramFollowsACommittedStartBitAndItsUndo) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CSIGData* temperature = Message(doc, "EngineData")->FindSignal("Temperature");
    doc->SelectElement(temperature->m_nKey);
    const kestrel::CLRect before = doc->m_diagram.SignalBox(*temperature);
    // Temperature starts at bit 16; 40 is 24 bits later, three bytes, so its box moves right.
    Commit(CPropertiesWnd::kStartBit, QStringLiteral("40"));
    const kestrel::CLRect after = doc->m_diagram.SignalBox(*temperature);
    EXPECT_GT(after.left, before.left);  // three bytes further right
    doc->UndoStack()->undo();
    // Undo must give back exactly the old box, laid out again from the restored start bit.
    EXPECT_EQ(doc->m_diagram.SignalBox(*temperature), before);
}

TEST_F(PropertiesTest, RefusedValuesChangeNothing) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CMSGData* engine = Message(doc, "EngineData");
    kestrel::CSIGData* speed = engine->FindSignal("Speed");
    doc->SelectElement(engine->m_nKey);
    doc->SelectElement(speed->m_nKey);
    speed->m_nStartBit = 56;  // as if the file had put it there
    // Selecting again makes the grid show start bit 56 before the cases run.
    doc->SelectElement(speed->m_nKey);
    using W = CPropertiesWnd;
    // With start bit 56 in Intel order an 8-byte frame has 64 - 56 = 8 bits left, so a length of 9
    // is refused; from start bit 63 only 1 bit is left for the 16-bit signal.
    const struct {
        int row;
        const char* value;
        const char* box;
    } cases[] = {
        {W::kSigSize, "9",
         "The signal runs past the end of the frame: from start bit 56 in Intel byte order "
         "there is room for 8 bits, not 9."},
        {W::kSigSize, "0", "The signal length must lie between 1 and 64 bits."},
        {W::kSigSize, "65", "The signal length must lie between 1 and 64 bits."},
        {W::kStartBit, "63",
         "The signal runs past the end of the frame: from start bit 63 in Intel byte order "
         "there is room for 1 bit, not 16."},
        {W::kStartBit, "64", "The start bit must lie between 0 and 63."},
        {W::kSigName, "Two words",
         "The signal name \"Two words\" cannot hold a blank: a name starts with a letter or \"_\" "
         "and holds only letters, digits and \"_\"."},
        {W::kSigName, "Idle:Time,x;y",
         "The signal name \"Idle:Time,x;y\" cannot hold \":\": a name starts with a letter or "
         "\"_\" and holds only letters, digits and \"_\"."},
        {W::kSigName, "Temperature",
         "The message EngineData already has a signal named Temperature."},
        {W::kSigName, "\u03A9mega",
         "The character \"\u03A9\" (U+03A9) cannot be stored: a DBC file holds only the characters "
         "of the Windows-1252 code page."},
        {W::kUnit, "\u00B5s\u2126",
         "The character \"\u2126\" (U+2126) cannot be stored: a DBC file holds only the characters "
         "of the Windows-1252 code page."},
        {W::kTransmit, "\u03A9",
         "The character \"\u03A9\" (U+03A9) cannot be stored: a DBC file holds only the characters "
         "of the Windows-1252 code page."},
        {W::kSigName, "", "A signal name cannot be empty."},
        {W::kUnit, "km h", "The unit \"km h\" cannot hold a blank or a double quote."},
        {W::kFactor, "-", "Enter a number."},
        {W::kMsgId, "0x3FFFFFFF",
         "The message identifier must lie between 0 and 0x1FFFFFFF (with bit 31 marking an "
         "extended frame)."},
        {W::kTransmit, "Brakes", "A node named Brakes already exists."},
        {W::kTransmit, "Vector__XXX",
         "The name Vector__XXX stands for no node; choose another name."},
        {W::kTransmit, "", "A node name cannot be empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Nothing is stored by any case, so before is the database's value for every case.
        const QString before = Grid()->Value(c.row);
        m_boxes.m_boxes.clear();
        // fromUtf8 keeps the characters outside Latin-1 that some cases use.
        Commit(c.row, QString::fromUtf8(c.value));
        EXPECT_EQ(m_boxes.Texts(), QStringList{QString::fromUtf8(c.box)});
        EXPECT_EQ(Grid()->Value(c.row), before);  // the database's value again
    }
    // After every refusal the database holds the values it had, and the document is unmodified.
    EXPECT_EQ(speed->m_nLength, 16);
    EXPECT_EQ(speed->m_szName, "Speed");
    EXPECT_EQ(engine->m_pTransmitter->m_szName, "Engine");
    EXPECT_EQ(engine->m_nId, 100u);
    EXPECT_FALSE(doc->IsModified());
}

TEST(MessageBoxTest, LongValuesAreCutWithAnEllipsis) {
    const QString word(kBoxWordLimit, u'w');
    const QString ellipsis(QChar(0x2026));
    // A run of non-blank characters longer than kBoxWordLimit keeps its first kBoxWordLimit
    // characters and gets an ellipsis: the quoted word is limit + 2 long and keeps the quote and
    // limit - 1 letters; the whole text is cut at kBoxTextLimit with an ellipsis.
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("Short text\nsecond line"), QStringLiteral("Short text\nsecond line")},
        {QStringLiteral("The name \"") + word + QStringLiteral("\" is long."),
         QStringLiteral("The name \"") + word.left(kBoxWordLimit - 1) + ellipsis +
             QStringLiteral(" is long.")},
        {QStringLiteral("x ") + word + QStringLiteral("yyyy z"),
         QStringLiteral("x ") + word + ellipsis + QStringLiteral(" z")},
        {QStringLiteral("ab ").repeated(1000),
         QStringLiteral("ab ").repeated(kBoxTextLimit / 3 + 1).left(kBoxTextLimit) + ellipsis},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoxText(c.text), c.shown);
    }
}

TEST_F(PropertiesTest, ABoxRefusingAHugePastedNameFitsOnTheScreen) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    doc->SelectElement(Message(doc, "EngineData")->FindSignal("Speed")->m_nKey);
    // Two words of 50000 letters joined by a blank: the blank gets the name refused, and the box
    // quotes the whole name.
    const QString pasted = QString(50000, u'N') + QStringLiteral(" ") + QString(50000, u'M');
    Commit(CPropertiesWnd::kSigName, pasted);
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    const QString shown = m_boxes.m_boxes.front().m_strText;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The signal name \"NNNN")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // With long words and the whole text cut, the box text stays under 400 characters.
    EXPECT_LT(shown.size(), 400);
    // Shown, the box lays its text out as on screen.
    QMessageBox box(QMessageBox::Warning, MessageBoxTitle(), shown, QMessageBox::Ok);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_LT(box.width(), 1024);
    EXPECT_LT(box.height(), 600);
    Shot(&box, QStringLiteral("box-pasted-name"));
    box.hide();
}

TEST_F(PropertiesTest, TheCurrentRowIsReadableWhileAndAfterEditing) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    Frame()->resize(1400, 900);
    Frame()->show();
    Frame()->PaneDock(CMainFrame::kPropertyPane)->show();
    Frame()->PaneDock(CMainFrame::kPropertyPane)->raise();
    QCoreApplication::processEvents();
    kestrel::CMSGData* engine = Message(doc, "EngineData");
    doc->SelectElement(engine->m_nKey);
    doc->SelectElement(engine->FindSignal("Speed")->m_nKey);
    QTreeView* view = Grid()->View();
    // Text stands out from its cell: dark on light or light on dark.
    auto readable = [&](const QModelIndex& index) {
        // The cell is shrunk by a few pixels so the borders of neighbouring cells are not sampled.
        const QRect cell = view->visualRect(index).adjusted(2, 2, -3, -3);
        const QImage image = view->viewport()->grab(cell).toImage();
        int darkest = 255, lightest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(image.pixel(x, y));
                darkest = std::min(darkest, grey);
                lightest = std::max(lightest, grey);
            }
        }
        // A spread of more than 80 grey levels between the darkest and lightest pixel counts as
        // readable; text drawn in the cell's own colour would give almost none.
        return lightest - darkest > 80;
    };
    const QModelIndex value = Grid()->ValueIndex(CPropertiesWnd::kUnit);
    const QModelIndex name = value.siblingAtColumn(0);
    view->setFocus();
    view->setCurrentIndex(value);  // a click: the editor opens over the value
    QCoreApplication::processEvents();
    EXPECT_TRUE(readable(name));
    Shot(view, QStringLiteral("grid-current-row-editing"));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, view);
    QTest::keyClick(editor, Qt::Key_Return);  // committed unchanged: the row stays current
    QCoreApplication::processEvents();
    ASSERT_EQ(view->currentIndex(), value);
    EXPECT_TRUE(readable(name));
    EXPECT_TRUE(readable(value));
    Shot(view, QStringLiteral("grid-current-row"));
}

TEST_F(PropertiesTest, ASignalMovedPastItsMessagesSizeIsRefused) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CSIGData* pressure = Message(doc, "BrakeData")->FindSignal("Pressure");  // 4 bytes
    doc->SelectElement(pressure->m_nKey);
    // Pressure is 12 bits long, so from bit 21 it ends at bit 32, which lies in byte 32 / 8 = 4,
    // one past the last byte (3) of a 4-byte message.
    Commit(CPropertiesWnd::kStartBit, QStringLiteral("21"));  // bits 21..32: BYTE4
    EXPECT_EQ(m_boxes.Texts(),
              QStringList{QStringLiteral("The signal Pressure would reach byte 4 of the message "
                                         "BrakeData, which is 4 bytes long. Make the message "
                                         "longer first.")});
    EXPECT_EQ(pressure->m_nStartBit, 0);
    EXPECT_FALSE(doc->IsModified());
    m_boxes.m_boxes.clear();
    // From bit 20 the signal ends at bit 31, in byte 3, the last one, so it is stored.
    Commit(CPropertiesWnd::kStartBit, QStringLiteral("20"));  // bits 20..31: the last byte
    EXPECT_TRUE(m_boxes.m_boxes.empty());
    EXPECT_EQ(pressure->m_nStartBit, 20);
}

TEST_F(PropertiesTest, AnExtendedIdentifierKeepsItsFlag) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CMSGData* engine = Message(doc, "EngineData");
    // Setting bit 31 directly makes EngineData an extended frame with identifier 0x160.
    engine->m_nId = 0x80000160u;
    doc->SelectElement(engine->m_nKey);
    EXPECT_EQ(Grid()->Value(CPropertiesWnd::kMsgId), QStringLiteral("0x80000160"));
    // The typed identifier has no bit 31; the commit keeps the message's flag, so 0x18fef100 is
    // stored as 0x98FEF100.
    Commit(CPropertiesWnd::kMsgId, QStringLiteral("0x18fef100"));
    EXPECT_EQ(engine->m_nId, 0x98FEF100u);
    EXPECT_EQ(Grid()->Value(CPropertiesWnd::kMsgId), QStringLiteral("0x98fef100"));
    // Even identifier 0 keeps the flag, giving 0x80000000.
    Commit(CPropertiesWnd::kMsgId, QStringLiteral("0"));
    EXPECT_EQ(engine->m_nId, 0x80000000u);
}

TEST_F(PropertiesTest, AFloatCommittedUnchangedKeepsEveryDigit) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CSIGData* speed = Message(doc, "EngineData")->FindSignal("Speed");
    // More digits than the six the grid shows.
    speed->m_factor = kestrel::CSigNumber::FromDouble(0.0123456789);
    doc->SelectElement(speed->m_nKey);
    EXPECT_EQ(Grid()->Value(CPropertiesWnd::kFactor), QStringLiteral("0.012346"));
    // The editor opens on the whole value; leaving it unchanged changes nothing.
    QTreeView* view = Grid()->View();
    view->setCurrentIndex(Grid()->ValueIndex(CPropertiesWnd::kFactor));  // opens the editor
    auto* editor = view->viewport()->findChild<CEditEx*>();
    ASSERT_NE(editor, nullptr);
    // The editor holds the stored value with every digit, not the rounded 0.012346 of the cell, so
    // committing it unchanged stores the same double and leaves the document unmodified.
    EXPECT_EQ(editor->text(), QStringLiteral("0.0123456789"));
    view->setCurrentIndex(Grid()->ValueIndex(CPropertiesWnd::kUnit));  // closes and commits
    QCoreApplication::processEvents();
    EXPECT_EQ(speed->m_factor.AsDouble(), 0.0123456789);
    EXPECT_FALSE(doc->IsModified());
}

// What is typed into a number row's editor is stored as typed or refused with
// a box that names the limit; nothing is cut short on the way.
TEST_F(PropertiesTest, TypedNumbersAreStoredAsTypedOrRefusedWithTheLimit) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CSIGData* temperature = Message(doc, "EngineData")->FindSignal("Temperature");
    ASSERT_EQ(temperature->m_nNumberKind, kestrel::ENumberKind::Integer);  // whole numbers
    using W = CPropertiesWnd;
    // Start bit 20 with length 8 fits and 2.5 on the integer signal is stored as a fraction;
    // 18446744073709551616 is one past the largest unsigned 64-bit value, and 0xA0000000 sets bit
    // 29, above the 29-bit range, besides bit 31.
    const struct {
        int row;
        const char* typed;
        const char* box;  // empty: stored
    } cases[] = {
        {W::kStartBit, "64", "The start bit must lie between 0 and 63."},
        {W::kSigSize, "65", "The signal length must lie between 1 and 64 bits."},
        {W::kStartBit, "20", ""},
        {W::kMaximum, "18446744073709551616",
         "A whole number must lie between -9223372036854775808 and 18446744073709551615; type a "
         "point to store it as a fraction."},
        {W::kMsgId, "0xA0000000",
         "The message identifier must lie between 0 and 0x1FFFFFFF (with bit 31 marking an "
         "extended frame)."},
        {W::kFactor, "2.5", ""},
    };
    QTreeView* view = Grid()->View();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Selected again each time so the grid shows the signal's current values after the
        // previous case's commit or refusal.
        doc->SelectElement(temperature->m_nKey);
        m_boxes.m_boxes.clear();
        view->setCurrentIndex(Grid()->ValueIndex(c.row));  // opens the editor
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        // For a spin box the focus sits on its inner line edit; the keys go to the spin box after
        // selectAll so the typed text replaces the value.
        if (auto* spin = qobject_cast<QSpinBox*>(editor->parentWidget())) {
            editor = spin;  // the spin box's own line edit has the focus
            spin->selectAll();
        }
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        view->setCurrentIndex(Grid()->ValueIndex(W::kUnit));  // closes and commits
        QCoreApplication::processEvents();
        // An empty box text marks a case whose value is stored; the grid's value is then compared
        // with the typed one as numbers, since the grid may format it differently.
        if (*c.box != 0) {
            EXPECT_EQ(m_boxes.Texts(), QStringList{QString::fromLatin1(c.box)});
        } else {
            EXPECT_EQ(m_boxes.Texts(), QStringList());
            EXPECT_EQ(Grid()->Value(c.row).toDouble(), QString::fromLatin1(c.typed).toDouble());
        }
    }
    // Only the stored cases changed the signal: start bit 20, while the length stays 8.
    EXPECT_EQ(temperature->m_nStartBit, 20);
    EXPECT_EQ(temperature->m_nLength, 8);
    // The fraction made the signal's numbers fractional, in one step.
    EXPECT_EQ(temperature->m_nNumberKind, kestrel::ENumberKind::Float);
    EXPECT_EQ(temperature->Factor(), 2.5);
    EXPECT_EQ(temperature->Offset(), -40.0);
    EXPECT_EQ(Grid()->Value(W::kExternalType), QStringLiteral("Float"));
    // One undo takes back the factor commit and the switch to Float together; the start bit of the
    // earlier commit stays.
    doc->UndoStack()->undo();
    EXPECT_EQ(temperature->m_nNumberKind, kestrel::ENumberKind::Integer);
    EXPECT_EQ(temperature->m_factor.AsInt(), 1);
    EXPECT_EQ(temperature->m_offset.AsInt(), -40);
}

// File > New after a click on a signal: the grid shows the new document's
// (empty) selection, and nothing typed reaches the document behind it.
TEST_F(PropertiesTest, ANewDocumentInFrontEmptiesTheGrid) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CMSGData* engine = Message(doc, "EngineData");
    doc->SelectElement(engine->FindSignal("Speed")->m_nKey);
    ASSERT_EQ(Grid()->Value(CPropertiesWnd::kSigName), QStringLiteral("Speed"));
    // OnFileNew makes the new document active, so the grid follows its empty selection.
    CKestrel2Doc* fresh = m_pApp->OnFileNew();
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(Frame()->ActiveDocument(), fresh);
    EXPECT_EQ(Grid()->Value(CPropertiesWnd::kSigName), QString());
    // With nothing selected the rows are greyed, and a commit to one reaches neither document.
    EXPECT_FALSE(Grid()->IsRowEnabled(CPropertiesWnd::kTransmit));
    Commit(CPropertiesWnd::kTransmit, QStringLiteral("Renamed"));
    EXPECT_EQ(engine->m_pTransmitter->m_szName, "Engine");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(fresh->IsModified());
}

}  // namespace
}  // namespace kestrel::ui::test
