// Editing attribute values, attribute definitions, value descriptions and
// value tables: every change one undo step that reaches the file, refusals
// that name the range and change nothing, undo back to the same bytes, and
// the editors of the detail pages that make them.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "PaneTestSupport.h"
#include "core/model/AttrEditing.h"
#include "core/writer/DbcWriter.h"
#include "ui/document/AttrEdits.h"
#include "ui/panes/detail/AttrDefDlg.h"
#include "ui/panes/detail/AttrTab.h"
#include "ui/panes/detail/AttrValueEditor.h"
#include "ui/panes/detail/MsgTab.h"
#include "ui/panes/detail/PrjTab.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/detail/ValueDescTable.h"

namespace kestrel::ui::test {
namespace {

// Lets queued work run: an editor's commit and the edit after it.
void Settle() {
    // Each pass handles the events that are waiting when it runs, and work posted during a pass
    // may wait for the next one. Three passes cover an editor's commit that posts an edit, which
    // in turn updates the lists.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Builds the DBC text from the document's database in memory, with no file written. Two results
// compare what a save would write, so this string is the byte snapshot that the undo checks
// compare.
std::string Saved(CKestrel2Doc* doc) {
    std::string out;
    kestrel::BuildDbcText(doc->m_database, out);
    return out;
}

// The shown text of the first own value of name, or "-" when there is none.
std::string OwnValue(const std::vector<kestrel::CAttrValue>& values, const char* name) {
    // Only the first value whose name matches counts. FormatValue gives the same text the tests
    // expect from the lists, for example "0x1F" stored as 31.
    for (const kestrel::CAttrValue& value : values) {
        if (value.Name() == name) return kestrel::FormatValue(value);
    }
    // "-" is the text that the ValueCase.shown column and the later checks use for "no value of
    // its own".
    return "-";
}

// Column 1 holds the attribute name in these lists; the tests read the value from column 3. Only
// top-level rows are searched, and null comes back when no row has the name.
QTreeWidgetItem* RowOf(QTreeWidget* list, const char* name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(1) == QLatin1String(name)) return list->topLevelItem(i);
    }
    return nullptr;
}

// Opens attrs.dbc as the one document of every test in this suite. The boxes recorded while
// opening are dropped, so each test's box checks see only its own boxes.
class AttrEditTest : public PaneTest {
  protected:
    void SetUp() override {
        PaneTest::SetUp();
        Open({DataFile(QStringLiteral("attrs.dbc"))});
        // Checks that the open succeeded before any test reads Doc() or Db().
        ASSERT_EQ(m_pApp->Documents().size(), 1u);
        // Drops the boxes shown while opening, so that m_boxes.Texts() starts empty in each test.
        m_boxes.m_boxes.clear();
    }
    void TearDown() override {
        // The runners capture test locals by reference, so the runner is cleared before those
        // locals die and before the next test starts.
        SetAttrDialogRunner({});
        PaneTest::TearDown();
    }
    // Looks the node up by name in the open document's database.
    kestrel::CNODEData* Node(const char* name) const { return Db().FindNode(name); }
    // Runs action and checks that it made one undo step and that undoing it
    // gives back the bytes it found.
    template <typename Action>
    void OneStepUndoneToTheSameBytes(Action action) {
        // The snapshot is taken before the action runs, so the last check proves that undo
        // restores the exact saved text.
        const std::string before = Saved(Doc());
        // index() is the stack position: one push raises it by one, even when entries that were
        // undone above it are dropped.
        const int steps = Doc()->UndoStack()->index();
        // Runs the action under test.
        action();
        // Exactly one new undo step, so an edit made of several parts still undoes as one.
        EXPECT_EQ(Doc()->UndoStack()->index(), steps + 1);
        // The action must change the saved text, otherwise the undo check below would prove
        // nothing.
        EXPECT_NE(Saved(Doc()), before);
        Doc()->UndoStack()->undo();
        // Undoing that one step gives back the same saved text byte for byte.
        EXPECT_EQ(Saved(Doc()), before);
    }
};

// Targets of the value table.
enum ETarget { kNetwork, kEngine, kBrakes, kZeta, kMid, kSpeed, kTemp };

// One row of the table below. A non-null refusal means the command must be refused with exactly
// that box; otherwise `shown` must appear after the edit and after redo.
struct ValueCase {
    ETarget target;
    const char* name;
    int record;           // the own value the row shows, -1 none
    const char* text;     // nullptr: Reset to Default
    const char* shown;    // the value afterwards ("-": none of its own), when accepted
    const char* refusal;  // the box, when refused
};

// Goes through the value types INT, HEX, FLOAT, ENUM and STRING: each edit is one step, a refusal
// names the allowed range, and undo gives back the same bytes.
TEST_F(AttrEditTest, ValueEditsPerTypeAreOneStepRefusedOutsideTheRangeAndUndoneToTheSameBytes) {
    // For example, GenMsgCycleTime allows 0 to 1000, so "1001" and the non-number "fast" get the
    // same box. "0x1F" on the HEX Mask reads back as "31". "0.25" on the FLOAT Gain reads back
    // with six decimals, while "1,5" is refused because a comma is not taken as the decimal point.
    const ValueCase cases[] = {
        {kZeta, "GenMsgCycleTime", 0, "50", "50", nullptr},
        {kZeta, "GenMsgCycleTime", 0, "1001", nullptr,
         "The value of GenMsgCycleTime must be a whole number from 0 to 1000."},
        {kZeta, "GenMsgCycleTime", 0, "fast", nullptr,
         "The value of GenMsgCycleTime must be a whole number from 0 to 1000."},
        {kZeta, "GenMsgCycleTime", 0, nullptr, "-", nullptr},
        {kBrakes, "NodeLayer", -1, "7", "7", nullptr},
        {kEngine, "NodeLayer", 0, nullptr, "-", nullptr},
        {kZeta, "Mask", -1, "0x1F", "31", nullptr},
        {kZeta, "Mask", -1, "0x100", nullptr,
         "The value of Mask must be a whole number from 0 to 255 (0x... or decimal)."},
        {kSpeed, "Gain", -1, "0.25", "0.250000", nullptr},
        {kSpeed, "Gain", -1, "3", nullptr, "The value of Gain must be a number from -1.5 to 2.5."},
        {kSpeed, "Gain", -1, "1,5", nullptr,
         "The value of Gain must be a number from -1.5 to 2.5."},
        {kSpeed, "SigMode", 0, "Off", "Off", nullptr},
        {kTemp, "SigMode", 0, "Maybe", nullptr, "The value of SigMode must be one of: Off, On."},
        {kTemp, "SigMode", 0, nullptr, "-", nullptr},
        {kNetwork, "BusType", 0, "CAN XL", "CAN XL", nullptr},
        {kNetwork, "BusType", 0, "say \"x\"", nullptr,
         "The value of BusType cannot hold a double quote."},
        {kNetwork, "BusType", 0, nullptr, "-", nullptr},
    };
    // Each case starts from the unmodified file, because every accepted case ends with its edit
    // undone.
    for (const ValueCase& c : cases) {
        // Labels any failure with the attribute and the typed text, or "reset".
        SCOPED_TRACE(std::string(c.name) + " " + (c.text ? c.text : "reset"));
        kestrel::CDBCElementBase* element = nullptr;
        // Turns the case's target into the element whose key the command takes.
        switch (c.target) {
            case kEngine:
                element = Node("Engine");
                break;
            case kBrakes:
                element = Node("Brakes");
                break;
            case kZeta:
                element = Message("Zeta");
                break;
            case kMid:
                element = Message("Mid");
                break;
            case kSpeed:
                element = Signal("Zeta", "Speed");
                break;
            case kTemp:
                element = Signal("Zeta", "Temp");
                break;
            case kNetwork:
                // The network's values live in the bus object's definitions, not in a list of its
                // own values, hence the branch in `shown`.
                element = &Db().m_bus;
                break;
        }
        ASSERT_NE(element, nullptr);
        // Reads the value the target shows now, or "-" when it has none of its own.
        auto shown = [&] {
            if (c.target == kNetwork) {
                // Takes network definition 0, so BusType must be the first network definition in
                // attrs.dbc.
                const kestrel::CAttrRecord& def = Db().m_vecNetworkAttrDefs[0];
                return def.m_bValueSet ? kestrel::FormatValue(def) : std::string("-");
            }
            // Reads the element's own values, which do not include defaults, so a reset shows "-".
            return OwnValue(*kestrel::OwnAttrValues(*element), c.name);
        };
        const std::string before = Saved(Doc());
        const std::string valueBefore = shown();
        // count() here rather than index(): a refused command must add no entry to the stack at
        // all.
        const int steps = Doc()->UndoStack()->count();
        // Cleared for each case, so Texts() compares only this case's box.
        m_boxes.m_boxes.clear();
        // Set names the own value by record index, with -1 meaning none yet. Reset removes the own
        // value, so the default applies.
        auto command =
            c.text ? CAttrValueCommand::Set(Doc(), element->m_nKey, c.name, c.record, c.text)
                   : CAttrValueCommand::Reset(Doc(), element->m_nKey, c.name);
        // PushEdit returns false when the command refuses the text.
        const bool made = Doc()->PushEdit(std::move(command));
        if (c.refusal != nullptr) {
            EXPECT_FALSE(made);
            // Exactly one box, with the case's text.
            EXPECT_EQ(m_boxes.Texts(), QStringList{QString::fromLatin1(c.refusal)});
            // A refused command must leave the saved text unchanged.
            EXPECT_EQ(Saved(Doc()), before);
            EXPECT_EQ(Doc()->UndoStack()->count(), steps);
            // Nothing to undo after a refusal.
            continue;
        }
        ASSERT_TRUE(made);
        // An accepted edit shows no box.
        EXPECT_TRUE(m_boxes.m_boxes.empty());
        EXPECT_EQ(shown(), c.shown);
        // The document is marked modified after the edit.
        EXPECT_TRUE(Doc()->IsModified());
        Doc()->UndoStack()->undo();
        // After undo, the value is the one from before the edit.
        EXPECT_EQ(shown(), valueBefore);
        EXPECT_EQ(Saved(Doc()), before);
        // Redo shows the new value again, so the command can be applied twice.
        Doc()->UndoStack()->redo();
        EXPECT_EQ(shown(), c.shown);
        Doc()->UndoStack()->undo();
        // The final undo brings the document back to its unmodified state, so the next case starts
        // from the same file.
        EXPECT_FALSE(Doc()->IsModified());
    }
}

// Fills the definition dialog as a user would, then presses OK.
AttrDialogRunner Answer(std::function<void(CAttrDefDlg&)> fill) {
    // Returns dlg.result() rather than Accepted, because accept() can refuse the input and leave
    // the dialog open, as the refusal test below shows.
    return [fill](QDialog& dialog) {
        // The runner is handed a QDialog; only the definition dialog is expected here.
        auto& dlg = dynamic_cast<CAttrDefDlg&>(dialog);
        fill(dlg);
        dlg.accept();
        return dlg.result();
    };
}

// Covers adding, renaming, retyping and deleting definitions; each change, with the values it
// touches, is one undo step.
TEST_F(AttrEditTest, DefinitionsAreAddedRenamedRetypedAndDeletedWithTheirValuesInOneStep) {
    COutputWnd* detail = Detail();
    // The attribute page whose lists must follow every change.
    CATTRTab* attr = detail->AttributePage();

    // Add: a new signal definition, no values.
    SetAttrDialogRunner(Answer([](CAttrDefDlg& dlg) {
        // A new definition starts as INT.
        EXPECT_EQ(dlg.TypeBox()->currentText(), QStringLiteral("INT"));
        dlg.NameEdit()->setText(QStringLiteral("GenSigStartValue"));
        dlg.MaxEdit()->setText(QStringLiteral("100"));
        // The saved definition line reads INT 0 100, so the minimum stays 0 and the default does
        // not appear in that line.
        dlg.DefaultEdit()->setText(QStringLiteral("5"));
    }));
    OneStepUndoneToTheSameBytes([&] {
        // Index -1 means a new definition rather than an edit of an existing one.
        ASSERT_TRUE(detail->EditDefinition(kestrel::kAttrSignal, -1));
        // The new definition comes after the two signal definitions already in the file.
        ASSERT_EQ(attr->SignalList()->topLevelItemCount(), 3);
        EXPECT_EQ(attr->SignalList()->topLevelItem(2)->text(1), QStringLiteral("GenSigStartValue"));
        // The new definition is saved as a signal definition line.
        EXPECT_NE(Saved(Doc()).find("BA_DEF_ SG_ \"GenSigStartValue\" INT 0 100 ;"),
                  std::string::npos);
    });
    // A name the signals already have, and one that is no identifier.
    for (const char* name : {"Gain", "Gen Value"}) {
        // The runner is replaced for each name, so each attempt fills only the name field.
        SetAttrDialogRunner(Answer(
            [name](CAttrDefDlg& dlg) { dlg.NameEdit()->setText(QString::fromLatin1(name)); }));
        // Cleared on each pass, so the check after the loop sees only the box for "Gen Value".
        m_boxes.m_boxes.clear();
        // A duplicate name and a name with a blank are both refused.
        EXPECT_FALSE(detail->EditDefinition(kestrel::kAttrSignal, -1));
        // Each refusal shows exactly one box.
        ASSERT_EQ(m_boxes.m_boxes.size(), 1u) << name;
    }
    EXPECT_EQ(
        m_boxes.Texts(),
        QStringList{"The attribute name \"Gen Value\" cannot hold a blank: a name starts with a "
                    "letter or \"_\" and holds only letters, digits and \"_\"."});

    // Rename: every value follows.
    SetAttrDialogRunner(Answer([](CAttrDefDlg& dlg) {
        // Editing index 0 loads the existing definition, with its maximum of 1000.
        EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("GenMsgCycleTime"));
        EXPECT_EQ(dlg.MaxEdit()->text(), QStringLiteral("1000"));
        dlg.NameEdit()->setText(QStringLiteral("CycleTime"));
    }));
    OneStepUndoneToTheSameBytes([&] {
        // Renames GenMsgCycleTime to CycleTime in one step.
        ASSERT_TRUE(detail->EditDefinition(kestrel::kAttrMessage, 0));
        // The values of both messages, 20 on Zeta and 500 on Mid, move to the new name.
        EXPECT_EQ(OwnValue(Message("Zeta")->m_vecAttrValues, "CycleTime"), "20");
        EXPECT_EQ(OwnValue(Message("Mid")->m_vecAttrValues, "CycleTime"), "500");
        // The old name appears nowhere in the saved text after the rename.
        EXPECT_EQ(Saved(Doc()).find("GenMsgCycleTime"), std::string::npos);
        // The attribute page's list shows the new name.
        EXPECT_EQ(attr->MessageList()->topLevelItem(0)->text(1), QStringLiteral("CycleTime"));
    });

    // A range that a value no longer fits: refused, naming the element.
    SetAttrDialogRunner(Answer([](CAttrDefDlg& dlg) { dlg.MaxEdit()->setText("100"); }));
    // Clears the boxes so that only the refusal's box is compared.
    m_boxes.m_boxes.clear();
    // Taken after the rename above was undone, so the name is GenMsgCycleTime again.
    const std::string before = Saved(Doc());
    // Mid's value 500 does not fit a maximum of 100, so the change is refused.
    EXPECT_FALSE(detail->EditDefinition(kestrel::kAttrMessage, 0));
    EXPECT_EQ(m_boxes.Texts(),
              QStringList{"The message Mid holds the value 500 of GenMsgCycleTime, which the "
                          "changed definition does not allow.\nThe value of GenMsgCycleTime must "
                          "be a whole number from 0 to 100."});
    // Nothing was saved by the refused change.
    EXPECT_EQ(Saved(Doc()), before);

    // Delete with values: asked first; No keeps everything, Yes takes the
    // definition, its default and both values.
    EBoxResult answer = EBoxResult::kNo;
    // Records the questions the delete asks.
    QStringList asked;
    // Replaces the recorder's handler for a while, so the question can be answered; `answer` is
    // read by reference on each box.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const CMessageBoxRequest& box) {
        asked << box.m_strText;
        return answer;
    });
    // Answering No keeps the definition and both of its values.
    EXPECT_FALSE(detail->DeleteDefinition(kestrel::kAttrMessage, 0));
    // The question counts the two values, on Zeta and on Mid.
    EXPECT_EQ(asked, QStringList{"The attribute GenMsgCycleTime has 2 value(s). Delete the "
                                 "definition and every value of it?"});
    // Nothing changed after the No.
    EXPECT_EQ(Saved(Doc()), before);
    // The delete below is answered Yes.
    answer = EBoxResult::kYes;
    OneStepUndoneToTheSameBytes([&] {
        // Yes removes the definition, its default and both values in one step.
        ASSERT_TRUE(detail->DeleteDefinition(kestrel::kAttrMessage, 0));
        // The name appears nowhere in the saved text afterwards.
        EXPECT_EQ(Saved(Doc()).find("GenMsgCycleTime"), std::string::npos);
        // Mid keeps no values of its own.
        EXPECT_EQ(Message("Mid")->m_vecAttrValues.size(), 0u);
        // The message list drops from two definitions to one.
        EXPECT_EQ(attr->MessageList()->topLevelItemCount(), 1);
    });
    // The Delete key of the list does the same (Mask has no values: no question).
    asked.clear();
    // After the undo, Mask is back at row 1 of the message list.
    attr->MessageList()->setCurrentItem(attr->MessageList()->topLevelItem(1));
    // The list's delete action acts on the current row.
    OneStepUndoneToTheSameBytes([&] { attr->Actions(1)->DeleteAction()->trigger(); });
    // Mask has no values, so nothing is asked.
    EXPECT_TRUE(asked.isEmpty());
    // Puts the recorder back, so the boxes of the later steps are recorded.
    SetMessageBoxHandler(previous);

    // The network's definitions from the project page's menu.
    CPrjTAB* prj = detail->ProjectPage();
    // Defines BusSpeed on the network through the project page's menu.
    SetAttrDialogRunner(Answer([](CAttrDefDlg& dlg) {
        dlg.NameEdit()->setText(QStringLiteral("BusSpeed"));
        dlg.TypeBox()->setCurrentText(QStringLiteral("ENUM"));
        // ENUM names are typed one per line.
        dlg.NamesEdit()->setPlainText(QStringLiteral("500k\n1M"));
        // The default must be one of the names.
        dlg.DefaultEdit()->setText(QStringLiteral("1M"));
        // Saves a picture of the filled dialog when $KESTREL_UI_SHOTS names a folder.
        Shot(&dlg, QStringLiteral("attribute-definition-dialog"));
    }));
    OneStepUndoneToTheSameBytes([&] {
        // Adds a network definition from the project page's menu.
        prj->DefinitionActions()->AddAction()->trigger();
        // The network list grows from one definition to two.
        ASSERT_EQ(prj->AttributeList()->topLevelItemCount(), 2);
        // Column 3 shows the default.
        EXPECT_EQ(prj->AttributeList()->topLevelItem(1)->text(3), QStringLiteral("1M"));
        // The ENUM names are saved as a comma-separated list of quoted names.
        EXPECT_NE(Saved(Doc()).find("BA_DEF_ \"BusSpeed\" ENUM \"500k\",\"1M\";"),
                  std::string::npos);
    });
    // Edit from the ATTRView menu acts on the current row.
    SetAttrDialogRunner(Answer([](CAttrDefDlg& dlg) {
        // Row 1 of the signal list is Gain, the FLOAT definition.
        EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("Gain"));
        dlg.MinEdit()->setText(QStringLiteral("-10"));
    }));
    // Makes Gain the current row, on which the menu's Edit acts.
    attr->SignalList()->setCurrentItem(attr->SignalList()->topLevelItem(1));
    OneStepUndoneToTheSameBytes([&] {
        // The edit action opens the dialog on the current row.
        attr->Actions(2)->EditAction()->trigger();
        // Column 4 shows the range with six decimals.
        EXPECT_EQ(attr->SignalList()->topLevelItem(1)->text(4),
                  QStringLiteral("Min:-10.000000 ~ Max:2.500000"));
    });
}

// A change that a value no longer fits is refused while the dialog is open:
// what else was typed in it stays, to be mended and confirmed.
TEST_F(AttrEditTest, EditDefinitionStaysOpenAfterARefusalWithEverythingTyped) {
    // Counts how often the runner is called, which shows the dialog is not run again after a
    // refusal.
    int rounds = 0;
    // This runner presses OK twice on one run of the dialog.
    SetAttrDialogRunner([&](QDialog& dialog) {
        auto& dlg = dynamic_cast<CAttrDefDlg&>(dialog);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Attribute Definition for Messages"));
        dlg.NameEdit()->setText(QStringLiteral("CycleTime"));
        dlg.MaxEdit()->setText(QStringLiteral("100"));
        // This first OK must be refused, because Mid's 500 does not fit the new maximum.
        dlg.accept();
        ++rounds;
        // Refused, so the dialog has not been accepted.
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        // The box names the stored value under its old name, GenMsgCycleTime, and the rule under
        // the name typed, CycleTime.
        EXPECT_EQ(
            m_boxes.Texts(),
            QStringList{"The message Mid holds the value 500 of GenMsgCycleTime, which the "
                        "changed definition does not allow.\nThe value of CycleTime must be a "
                        "whole number from 0 to 100."});
        // The typed name survives the refusal.
        EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("CycleTime"));
        // 600 fits 500, so the second OK is taken.
        dlg.MaxEdit()->setText(QStringLiteral("600"));
        dlg.accept();
        // The second OK is taken.
        return dlg.result();
    });
    // The mended change is applied.
    ASSERT_TRUE(Detail()->EditDefinition(kestrel::kAttrMessage, 0));
    // The dialog was run once; the second OK happened inside the same run.
    EXPECT_EQ(rounds, 1);
    // The saved definition carries both the new name and the new range.
    EXPECT_NE(Saved(Doc()).find("BA_DEF_ BO_ \"CycleTime\" INT 0 600 ;"), std::string::npos)
        << Saved(Doc());
    // The rename and the new range together make a single undo step.
    EXPECT_EQ(Doc()->UndoStack()->count(), 1);
}

// Covers editing, adding and removing the signal's value descriptions, within the raw range its
// bits allow.
TEST_F(AttrEditTest, ValueDescriptionTableEditsAddsAndRemovesPairsWithinTheRawRange) {
    COutputWnd* detail = Detail();
    kestrel::CSIGData* speed = Signal("Zeta", "Speed");
    // Selecting the signal fills the signal page's table.
    Doc()->SelectElement(speed->m_nKey);
    CValueDescTable* table = detail->SignalPage()->ValueDescTable();
    // Speed starts with the pairs 0 "Stop" and 1 "Go".
    ASSERT_EQ(table->rowCount(), 2);

    OneStepUndoneToTheSameBytes([&] {
        // Column 1 is the description and column 0 the raw value.
        ASSERT_TRUE(table->EditCell(1, 1, QStringLiteral("Run")));
        // The stored text keeps a blank before and after each pair.
        EXPECT_EQ(speed->ValueDescs(), " 0 \"Stop\" 1 \"Run\" ");
        EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Run"));
    });
    OneStepUndoneToTheSameBytes([&] {
        // A new pair takes the next raw value, 2, with an empty description.
        ASSERT_TRUE(table->AddPair());
        EXPECT_NE(Saved(Doc()).find("VAL_ 100 Speed 0 \"Stop\" 1 \"Go\" 2 \"\" ;"),
                  std::string::npos);
        EXPECT_EQ(table->rowCount(), 3);
    });
    OneStepUndoneToTheSameBytes([&] {
        // Removing row 0 leaves only 1 "Go".
        ASSERT_TRUE(table->RemovePair(0));
        EXPECT_EQ(speed->ValueDescs(), " 1 \"Go\" ");
    });
    // The last pair removed: the signal has no value descriptions left.
    ASSERT_TRUE(table->RemovePair(0));
    ASSERT_TRUE(table->RemovePair(0));
    // With the last pair gone, the signal is marked as having no value descriptions.
    EXPECT_EQ(speed->m_bHasValueDescs, 0);
    // The signal's VAL_ line is dropped from the saved text.
    EXPECT_EQ(Saved(Doc()).find("VAL_ 100 Speed"), std::string::npos);
    Doc()->UndoStack()->undo();
    Doc()->UndoStack()->undo();
    // The two undos bring the document back to its unmodified state.
    EXPECT_FALSE(Doc()->IsModified());

    // Refused: outside 8 unsigned bits, a value already described, a quote.
    const std::string before = Saved(Doc());
    m_boxes.m_boxes.clear();
    // 256 is one past the largest raw value of 8 unsigned bits.
    EXPECT_FALSE(table->EditCell(0, 0, QStringLiteral("256")));
    // 1 is already row 1's value.
    EXPECT_FALSE(table->EditCell(0, 0, QStringLiteral("1")));
    // A double quote is refused in a description.
    EXPECT_FALSE(table->EditCell(0, 1, QStringLiteral("\"")));
    // Each refusal gives one box, in the order of the attempts.
    EXPECT_EQ(
        m_boxes.Texts(),
        (QStringList{"The value must be a whole number from 0 to 255 (the raw values of 8 unsigned "
                     "bits).",
                     "The value 1 already has a description.",
                     "A value description cannot hold a double quote."}));
    // None of the three changed the file.
    EXPECT_EQ(Saved(Doc()), before);

    // Typed into a cell: stored once the editor closes.
    table->item(0, 1)->setText(QStringLiteral("Halt"));
    Settle();
    // The typed description is stored.
    EXPECT_EQ(speed->ValueDescs(), " 0 \"Halt\" 1 \"Go\" ");

    // A signal without value descriptions gets its first pair.
    kestrel::CSIGData* level = Signal("Mid", "Level");
    Doc()->SelectElement(level->m_nKey);
    // The table is empty for Level.
    EXPECT_EQ(table->rowCount(), 0);
    // On an empty table, AddPair starts at raw value 0.
    ASSERT_TRUE(table->AddPair());
    ASSERT_TRUE(table->EditCell(0, 1, QStringLiteral("Empty")));
    // The new pair is saved as Level's VAL_ line.
    EXPECT_NE(Saved(Doc()).find("VAL_ 200 Level 0 \"Empty\" ;"), std::string::npos);
    Shot(detail, QStringLiteral("signal-page-value-descriptions"));
}

// Covers the project page's value tables, edited the same way as a signal's value descriptions.
TEST_F(AttrEditTest, ValueTablesAreListedOnTheProjectPageAndEditedTheSameWay) {
    CPrjTAB* prj = Detail()->ProjectPage();
    // Shows the project page, whose table lists are checked.
    Detail()->ShowPage(COutputWnd::kProjectPage);
    // attrs.dbc holds one value table, Gears, with two pairs.
    ASSERT_EQ(prj->ValueTableList()->count(), 1);
    EXPECT_EQ(prj->ValueTableList()->item(0)->text(), QStringLiteral("Gears"));
    CValueDescTable* values = prj->ValueTableValues();
    ASSERT_EQ(values->rowCount(), 2);

    OneStepUndoneToTheSameBytes([&] {
        // Changes a table's description the same way a signal's is changed.
        ASSERT_TRUE(values->EditCell(1, 1, QStringLiteral("Reverse")));
        EXPECT_NE(Saved(Doc()).find("VAL_TABLE_ Gears 0 \"Park\" 1 \"Reverse\" ;"),
                  std::string::npos);
    });
    OneStepUndoneToTheSameBytes([&] {
        // Any 64-bit whole number: a table belongs to no signal.
        ASSERT_TRUE(values->EditCell(0, 0, QStringLiteral("-100000")));
    });
    OneStepUndoneToTheSameBytes([&] {
        // Renames the table; the list shows the new name.
        ASSERT_TRUE(prj->RenameValueTable(0, QStringLiteral("GearBox")));
        EXPECT_EQ(prj->ValueTableList()->item(0)->text(), QStringLiteral("GearBox"));
    });
    OneStepUndoneToTheSameBytes([&] {
        // Adds a table; it is named NewTable and placed at the end of the list.
        ASSERT_TRUE(prj->AddValueTable());
        ASSERT_EQ(prj->ValueTableList()->count(), 2);
        EXPECT_EQ(prj->ValueTableList()->item(1)->text(), QStringLiteral("NewTable"));
    });
    OneStepUndoneToTheSameBytes([&] {
        // Deletes the table; its line is gone from the saved text.
        ASSERT_TRUE(prj->DeleteValueTable(0));
        EXPECT_EQ(Saved(Doc()).find("VAL_TABLE_ Gears"), std::string::npos);
    });
    m_boxes.m_boxes.clear();
    // A name with a blank is refused, with the same rule as attribute names.
    EXPECT_FALSE(prj->RenameValueTable(0, QStringLiteral("Gear Box")));
    EXPECT_EQ(m_boxes.Texts(),
              QStringList{"The value table name \"Gear Box\" cannot hold a blank: a name starts "
                          "with a letter or \"_\" and holds only letters, digits and \"_\"."});
    // Saves a picture of the project page when $KESTREL_UI_SHOTS names a folder.
    Shot(Detail(), QStringLiteral("project-page"));
}

// A character the file's code page cannot hold would be saved as '?': every
// attribute and value editor refuses it with a box that names it.
TEST_F(AttrEditTest, TextTheFileCannotHoldIsRefusedInEveryEditor) {
    // One character outside Windows-1252 is enough for a refusal.
    const QString omega = QStringLiteral("\u03A9mega");
    const QString why = QStringLiteral(
        "The character \"\u03A9\" (U+03A9) cannot be stored: a DBC file holds only the "
        "characters of the Windows-1252 code page.");
    // Snapshot, compared once all five editors have been tried.
    const std::string before = Saved(Doc());
    COutputWnd* detail = Detail();

    // A STRING value typed into the project page's list.
    Detail()->ShowPage(COutputWnd::kProjectPage);
    // The project page holds the network's values and the value tables.
    CPrjTAB* prj = detail->ProjectPage();
    QTreeWidget* list = prj->AttributeList();
    // Opens the inline editor on the row; the editor is found by its object name.
    prj->AttributeEditor()->EditRow(RowOf(list, "BusType"));
    auto* edit = list->viewport()->findChild<QLineEdit*>(QStringLiteral("AttrValueEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(omega);
    // Enter commits the typed text.
    QTest::keyClick(edit, Qt::Key_Return);
    // The commit is queued, so the queued work runs before anything is checked.
    Settle();
    // A value table's name and text.
    EXPECT_FALSE(prj->RenameValueTable(0, omega));
    // The table text is refused.
    EXPECT_FALSE(prj->ValueTableValues()->EditCell(1, 1, omega));
    // A signal's value description.
    Doc()->SelectElement(Signal("Zeta", "Speed")->m_nKey);
    // The signal's description is refused.
    EXPECT_FALSE(detail->SignalPage()->ValueDescTable()->EditCell(1, 1, omega));
    // A definition's name, ENUM names and default in its dialog.
    SetAttrDialogRunner(Answer([&](CAttrDefDlg& dlg) {
        dlg.NameEdit()->setText(QStringLiteral("BusName"));
        // Only the default holds the character, so the dialog's single refusal comes from the
        // default.
        dlg.DefaultEdit()->setText(omega);
    }));
    // Shows the project page again before its menu action, after the signal's selection.
    Detail()->ShowPage(COutputWnd::kProjectPage);
    // Adds a definition from the project page's menu.
    prj->DefinitionActions()->AddAction()->trigger();

    // One box per editor: the STRING value, the table name, the table text, the description and
    // the dialog's default, five in all.
    EXPECT_EQ(m_boxes.Texts(), QStringList(5, why));
    EXPECT_EQ(Saved(Doc()), before);
    // No editor added even one undo step.
    EXPECT_EQ(Doc()->UndoStack()->count(), 0);
}

// Covers the value lists' inline editors, one kind per value type, and Reset to Default.
TEST_F(AttrEditTest, ValueListsOpenAnEditorOfTheTypeAndResetToTheDefault) {
    COutputWnd* detail = Detail();
    CMSGTab* msg = detail->MessagePage();
    // Selecting a message shows the message page.
    Doc()->SelectElement(Message("Zeta")->m_nKey);
    ASSERT_EQ(detail->CurrentPage(), COutputWnd::kMessagePage);
    QTreeWidget* list = msg->AttributeList();
    // The own value, then the definition it has no value of, with its default.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Mask"));
    EXPECT_EQ(list->topLevelItem(1)->text(3), QStringLiteral("0"));

    // Double-click: a text box with the value; Enter stores what was typed.
    QTreeWidgetItem* cycle = RowOf(list, "GenMsgCycleTime");
    ASSERT_NE(cycle, nullptr);
    // Makes sure the row is visible before clicking it.
    list->scrollToItem(cycle);
    // x = 40 lies inside the row; the click selects it and the double-click opens the editor.
    const QPoint at(40, list->visualItemRect(cycle).center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    auto* edit = list->viewport()->findChild<QLineEdit*>(QStringLiteral("AttrValueEdit"));
    ASSERT_NE(edit, nullptr);
    // The editor opens holding the current value.
    EXPECT_EQ(edit->text(), QStringLiteral("20"));
    edit->setText(QStringLiteral("40"));
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    // The value typed in the editor is stored.
    EXPECT_EQ(OwnValue(Message("Zeta")->m_vecAttrValues, "GenMsgCycleTime"), "40");
    EXPECT_EQ(RowOf(list, "GenMsgCycleTime")->text(3), QStringLiteral("40"));

    // A value outside the range: the box names it and nothing changes.
    msg->AttributeEditor()->EditRow(RowOf(list, "Mask"));
    edit = list->viewport()->findChild<QLineEdit*>(QStringLiteral("AttrValueEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("0x1ff"));
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    EXPECT_EQ(
        m_boxes.Texts(),
        QStringList{"The value of Mask must be a whole number from 0 to 255 (0x... or decimal)."});
    // After the refusal, Mask still has no value of its own.
    EXPECT_EQ(OwnValue(Message("Zeta")->m_vecAttrValues, "Mask"), "-");

    // Reset to Default, from the context menu, on a row with its own value.
    list->setCurrentItem(RowOf(list, "GenMsgCycleTime"));
    QAction* reset = msg->AttributeEditor()->ResetAction();
    // The reset is offered in the list's context menu.
    EXPECT_TRUE(list->actions().contains(reset));
    // The row has a value of its own, so the reset is enabled.
    ASSERT_TRUE(reset->isEnabled());
    reset->trigger();
    EXPECT_EQ(OwnValue(Message("Zeta")->m_vecAttrValues, "GenMsgCycleTime"), "-");
    QTreeWidgetItem* defaultRow = RowOf(list, "GenMsgCycleTime");
    // Without an own value, the row shows the definition's default, 100.
    EXPECT_EQ(defaultRow->text(3), QStringLiteral("100"));
    list->setCurrentItem(defaultRow);
    // A row without a value of its own has nothing to reset, so the action is disabled.
    EXPECT_FALSE(reset->isEnabled());

    // An ENUM: a drop-down of its names; picking one stores it.
    Doc()->SelectElement(Signal("Zeta", "Temp")->m_nKey);
    QTreeWidget* sigList = detail->SignalPage()->AttributeList();
    sigList->setCurrentItem(RowOf(sigList, "SigMode"));
    sigList->setFocus();
    // F2 opens the editor; for an ENUM the editor is a combo box of its names.
    QTest::keyClick(sigList, Qt::Key_F2);
    auto* combo = sigList->viewport()->findChild<QComboBox*>(QStringLiteral("AttrValueCombo"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    // The combo opens on the current value.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Off"));
    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit the user-only activated signal, so the test emits it, as a
    // pick by the user would.
    emit combo->activated(1);
    Settle();
    // Picking a name stores it as Temp's value.
    EXPECT_EQ(OwnValue(Signal("Zeta", "Temp")->AttrValues(), "SigMode"), "On");
    Shot(detail, QStringLiteral("signal-page-attributes"));

    // A node picked in the tree: its values under the network's, editable.
    Doc()->SelectElement(Node("Engine")->m_nKey);
    CPrjTAB* prj = detail->ProjectPage();
    EXPECT_EQ(detail->CurrentPage(), COutputWnd::kProjectPage);
    QTreeWidget* nodeList = prj->NodeAttributeList();
    // Engine has one value, NodeLayer 3.
    ASSERT_EQ(nodeList->topLevelItemCount(), 1);
    EXPECT_EQ(nodeList->topLevelItem(0)->text(3), QStringLiteral("3"));
    prj->NodeAttributeEditor()->EditRow(nodeList->topLevelItem(0));
    edit = nodeList->viewport()->findChild<QLineEdit*>(QStringLiteral("AttrValueEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("9"));
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    // The edited value is stored.
    EXPECT_EQ(OwnValue(Node("Engine")->m_vecAttrValues, "NodeLayer"), "9");
    // The node list shows the new value.
    EXPECT_EQ(prj->NodeAttributeList()->topLevelItem(0)->text(3), QStringLiteral("9"));
    Shot(detail, QStringLiteral("project-page-node"));

    // Undo takes it all back, step by step.
    while (Doc()->UndoStack()->canUndo()) Doc()->UndoStack()->undo();
    // After all the undos the document is unmodified.
    EXPECT_FALSE(Doc()->IsModified());
    // The node list is refreshed after each undo, back to 3.
    EXPECT_EQ(prj->NodeAttributeList()->topLevelItem(0)->text(3), QStringLiteral("3"));
}

// An edit or a reset leaves every row where it was until another element is
// shown; a default reads as one on every row, the selected ones too.
TEST_F(AttrEditTest, RowsStayInPlaceAfterAnEditAndDefaultsAreMarkedOnEveryRow) {
    // Covers the rows' order after edits and resets, and how defaults are marked.
    CMSGTab* msg = Detail()->MessagePage();
    QTreeWidget* list = msg->AttributeList();
    auto names = [list] {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(1);
        return out;
    };
    Doc()->SelectElement(Message("Zeta")->m_nKey);
    // On first showing, the own value comes first.
    ASSERT_EQ(names(), (QStringList{"GenMsgCycleTime", "Mask"}));
    // Gives Mask a value of its own.
    ASSERT_TRUE(Doc()->PushEdit(
        CAttrValueCommand::Set(Doc(), Message("Zeta")->m_nKey, "Mask", -1, "0x1F")));
    list->setCurrentItem(RowOf(list, "GenMsgCycleTime"));
    // Resets GenMsgCycleTime to its default.
    msg->AttributeEditor()->ResetAction()->trigger();
    // Mask has the only own value now, but the rows keep their places.
    EXPECT_EQ(names(), (QStringList{"GenMsgCycleTime", "Mask"}));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("0"));
    QTreeWidgetItem* reset = RowOf(list, "GenMsgCycleTime");
    EXPECT_TRUE(reset->isSelected());  // an even row
    // A value that comes from the default is shown in italics.
    EXPECT_TRUE(reset->font(CAttrValueEditor::kValueColumn).italic());
    // An own value is not in italics.
    EXPECT_FALSE(RowOf(list, "Mask")->font(CAttrValueEditor::kValueColumn).italic());
    // Saves a picture of the message page when $KESTREL_UI_SHOTS names a folder.
    Shot(msg, QStringLiteral("message-page-default-rows"));
    // Shown anew: own values first.
    Doc()->SelectElement(Message("Mid")->m_nKey);
    Doc()->SelectElement(Message("Zeta")->m_nKey);
    EXPECT_EQ(names(), (QStringList{"Mask", "GenMsgCycleTime"}));
}

// The menus say what they do: "Edit Value" (F2) before "Reset to Default",
// "Rename" for a value table; the node list says how to fill it; the
// definition dialog offers value names only to an ENUM.
TEST_F(AttrEditTest, MenusAndEmptyListsSayWhatCanBeDone) {
    // Covers the texts of the menus, the node list's hint and the fields the definition dialog
    // enables.
    CSIGTab* sig = Detail()->SignalPage();
    Doc()->SelectElement(Signal("Zeta", "Temp")->m_nKey);
    QTreeWidget* list = sig->AttributeList();
    QStringList texts;
    for (const QAction* action : list->actions()) texts << action->text();
    // The value list's menu holds exactly these two actions, in this order.
    EXPECT_EQ(texts, (QStringList{"Edit Value", "Reset to Default"}));
    // The edit action has F2 as its shortcut.
    EXPECT_EQ(sig->AttributeEditor()->EditAction()->shortcut(), QKeySequence(Qt::Key_F2));
    list->setCurrentItem(RowOf(list, "SigMode"));
    // The menu's Edit opens the same combo box as F2.
    sig->AttributeEditor()->EditAction()->trigger();
    EXPECT_NE(list->viewport()->findChild<QComboBox*>(QStringLiteral("AttrValueCombo")), nullptr);

    CPrjTAB* prj = Detail()->ProjectPage();
    Detail()->ShowPage(COutputWnd::kProjectPage);
    QListWidget* tables = prj->ValueTableList();
    texts.clear();
    for (const QAction* action : tables->actions()) texts << action->text();
    // The value table list's menu holds exactly these three actions, in this order.
    EXPECT_EQ(texts, (QStringList{"Add Value Table", "Rename", "Delete Value Table"}));
    tables->setCurrentRow(0);
    // Rename opens an inline name editor in the list.
    prj->RenameTableAction()->trigger();
    auto* nameEditor = tables->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(nameEditor, nullptr);
    nameEditor->setText(QStringLiteral("GearBox"));
    QTest::keyClick(nameEditor, Qt::Key_Return);
    Settle();
    // Enter commits the new name to the database.
    EXPECT_EQ(Db().m_vecValueTables[0].m_szName, "GearBox");

    // With no node picked, the node list shows a hint instead.
    EXPECT_FALSE(prj->NodeHint()->isHidden());
    // The hint says how to fill the node list.
    EXPECT_EQ(prj->NodeHint()->text(), QStringLiteral("Pick a node in the tree"));
    Shot(Detail(), QStringLiteral("project-page-no-node"));
    Doc()->SelectElement(Node("Engine")->m_nKey);
    // The hint hides once a node is picked.
    EXPECT_TRUE(prj->NodeHint()->isHidden());

    // The dialog is built on its own and loaded with signal definition 1, Gain, whose type is
    // FLOAT.
    CAttrDefDlg dialog;
    dialog.Load(Db(), kestrel::kAttrSignal, 1,
                kestrel::AttrDefInputOf(Db().m_vecSignalAttrDefs[1]));
    // The title names the kind of element.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Attribute Definition for Signals"));
    // Value names are disabled for a FLOAT.
    EXPECT_FALSE(dialog.NamesEdit()->isEnabled());  // FLOAT
    Shot(&dialog, QStringLiteral("attribute-definition-dialog-float"));
    dialog.TypeBox()->setCurrentText(QStringLiteral("ENUM"));
    // Switching the type to ENUM enables the names.
    EXPECT_TRUE(dialog.NamesEdit()->isEnabled());
    // Switching the type to ENUM disables the minimum.
    EXPECT_FALSE(dialog.MinEdit()->isEnabled());
    // Saves a picture of the dialog with ENUM chosen when $KESTREL_UI_SHOTS names a folder.
    Shot(&dialog, QStringLiteral("attribute-definition-dialog-enum"));
}

// Covers a definition whose value type the program does not know.
TEST_F(AttrEditTest, AnAttributeTypeTheProgramDoesNotKnowIsShownReadOnly) {
    // Copies an existing definition and marks its type unknown.
    kestrel::CAttrRecord strange = Db().m_vecMessageAttrDefs[0];
    strange.m_szName = "Strange";
    strange.m_nValueType = kestrel::kAttrUnknown;
    strange.m_szTypeName = "BOOL";
    // Pushed straight into the database with no undo step; as the third message definition it has
    // index 2.
    Db().m_vecMessageAttrDefs.push_back(strange);
    Doc()->SelectElement(Message("Zeta")->m_nKey);
    CMSGTab* msg = Detail()->MessagePage();
    QTreeWidgetItem* row = RowOf(msg->AttributeList(), "Strange");
    ASSERT_NE(row, nullptr);
    // The row is marked as not editable.
    EXPECT_FALSE(CAttrValueEditor::IsEditable(row));
    // Asking to edit the row opens no editor.
    msg->AttributeEditor()->EditRow(row);
    EXPECT_EQ(msg->AttributeList()->viewport()->findChild<QLineEdit*>(), nullptr);
    // The dialog is refused, and the box names the attribute.
    EXPECT_FALSE(Detail()->EditDefinition(kestrel::kAttrMessage, 2));
    EXPECT_EQ(m_boxes.Texts(),
              QStringList{"The attribute Strange has a value type that cannot be edited."});
}

// Covers a save after a series of edits, compared with a stored file.
TEST_F(AttrEditTest, EditsSaveAsTheExpectedFile) {
    COutputWnd* detail = Detail();
    // Gives Zeta's GenMsgCycleTime a new value.
    ASSERT_TRUE(Doc()->PushEdit(
        CAttrValueCommand::Set(Doc(), Message("Zeta")->m_nKey, "GenMsgCycleTime", 0, "50")));
    // Gives Zeta a Mask value of its own.
    ASSERT_TRUE(Doc()->PushEdit(
        CAttrValueCommand::Set(Doc(), Message("Zeta")->m_nKey, "Mask", -1, "0x1F")));
    // Resets Mid's GenMsgCycleTime to its default.
    ASSERT_TRUE(Doc()->PushEdit(
        CAttrValueCommand::Reset(Doc(), Message("Mid")->m_nKey, "GenMsgCycleTime")));
    // The network's value is reached through kBusKey.
    ASSERT_TRUE(
        Doc()->PushEdit(CAttrValueCommand::Set(Doc(), kestrel::kBusKey, "BusType", 0, "CAN XL")));
    SetAttrDialogRunner(
        Answer([](CAttrDefDlg& dlg) { dlg.NameEdit()->setText(QStringLiteral("Mode")); }));
    // Renames signal definition 0 to Mode.
    ASSERT_TRUE(detail->EditDefinition(kestrel::kAttrSignal, 0));
    Doc()->SelectElement(Signal("Zeta", "Speed")->m_nKey);
    // A blank is allowed in a description, unlike in a name.
    ASSERT_TRUE(detail->SignalPage()->ValueDescTable()->EditCell(1, 1, QStringLiteral("Go on")));
    // Adds a pair to the value table shown on the project page.
    ASSERT_TRUE(detail->ProjectPage()->ValueTableValues()->AddPair());

    const QString path = ScratchDir() + QStringLiteral("/attrs-edited.dbc");
    // Writes the edited document to the scratch folder.
    ASSERT_TRUE(Doc()->OnSaveDocument(path));
    QFile saved(path);
    QFile expected(DataFile(QStringLiteral("attrs-edited.dbc")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // The saved file must match the stored file attrs-edited.dbc byte for byte.
    EXPECT_EQ(saved.readAll().toStdString(), expected.readAll().toStdString());
}

}  // namespace
}  // namespace kestrel::ui::test
