// The edit step: commands on the document's undo stack change the database,
// keep signal order and overlap marks, tell the panes, mark the document
// modified, and undo back to the saved bytes; refused edits change nothing;
// closing a modified document asks.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "UiTestSupport.h"
#include "core/model/Database.h"
#include "ui/app/ChildFrame.h"
#include "ui/document/DocumentPane.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/StructureEdits.h"
#include "ui/platform/Commands.h"

namespace kestrel::ui::test {
namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a removed file compares
// as empty instead of failing the test at this point.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A pane that records what it is told by the document it is bound to.
class CRecordingPane : public QWidget, public IDocumentPane {
  public:
    // Keeps the document so BoundDocument can report it, and binds itself through m_binding; the
    // tests only see notices after SetPane has handed the pane to the frame.
    void BindDocument(CKestrel2Doc* doc) override {
        m_pDoc = doc;
        m_binding.Bind(doc, this, this);
    }
    CKestrel2Doc* BoundDocument() const override { return m_pDoc; }
    // Records every notice in arrival order as a (change, key) pair, so tests can compare the
    // whole sequence, not just its last entry.
    void OnDatabaseChanged(CKestrel2Doc* doc, EDatabaseChange change, uint32_t key) override {
        (void)doc;
        m_changes.emplace_back(change, key);
    }
    CKestrel2Doc* m_pDoc = nullptr;
    CDocumentBinding m_binding;
    std::vector<std::pair<EDatabaseChange, uint32_t>> m_changes;
};

// Tests use OpenCopy, Frame, m_pApp, m_strPath, m_boxes and FlushDeletes from AppTest; each test
// opens a copy of a test file, so saves never touch the shared original.
class EditStepTest : public AppTest {
  protected:
    // Linear search over every node's messages. The first message whose name matches decides the
    // result, even when FindSignal returns null there, so a same-named message under a later node
    // is never searched. Returns nullptr when no message has that name.
    static kestrel::CSIGData* Signal(CKestrel2Doc* doc, const char* message, const char* name) {
        for (auto& node : doc->m_database.m_arrNodes) {
            for (auto& m : node->m_arrMessages) {
                if (m->m_szName == message) return m->FindSignal(name);
            }
        }
        return nullptr;
    }
    // Moves signal to startBit through the edit step.
    static bool Move(CKestrel2Doc* doc, kestrel::CSIGData* signal, int32_t startBit,
                     int length = -1) {
        // Starts from the signal's current fields so only the start bit, and the length when one
        // is given, differ; the default -1 leaves the length alone.
        CSignalFields fields = CSignalFields::Of(*signal);
        fields.m_nStartBit = startBit;
        if (length >= 0) fields.m_nLength = length;
        // The command is given the signal's key rather than the pointer. The result is PushEdit's:
        // false for a refused edit, as RefusedEditsChangeNothing checks.
        return doc->PushEdit(std::make_unique<CSignalFieldsCommand>(doc, signal->m_nKey, fields));
    }
};

// In overlap.dbc, A1 and A2 of message First are both marked overlapped and A2 starts at bit 7
// (undo restores 7); moving A2 to bit 8 must clear the marks on both signals, not only on the
// moved one.
TEST_F(EditStepTest, MovingASignalOutOfAnOverlapClearsTheMarksAndUndoRestoresThem) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("overlap.dbc"));
    ASSERT_NE(doc, nullptr);
    auto* recorder = new CRecordingPane;
    Frame()->SetPane(CMainFrame::kPropertyPane, recorder, recorder);
    kestrel::CSIGData* a1 = Signal(doc, "First", "A1");
    kestrel::CSIGData* a2 = Signal(doc, "First", "A2");
    ASSERT_TRUE(a1 && a2);
    ASSERT_EQ(a1->m_bOverlapped, 1);
    ASSERT_EQ(a2->m_bOverlapped, 1);
    EXPECT_FALSE(doc->IsModified());

    ASSERT_TRUE(Move(doc, a2, 8));
    EXPECT_EQ(a1->m_bOverlapped, 0);
    EXPECT_EQ(a2->m_bOverlapped, 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Frame()->isWindowModified());
    // Right after a push the undo action is enabled and redo is not, since nothing has been undone
    // yet.
    EXPECT_TRUE(Frame()->Action(ID_EDIT_UNDO)->isEnabled());
    EXPECT_FALSE(Frame()->Action(ID_EDIT_REDO)->isEnabled());
    // The signal and its message were announced as changed, keys unchanged.
    ASSERT_FALSE(recorder->m_changes.empty());
    // A field edit keeps every key, so only element-changed notices are allowed, and each must
    // name A2 or its message; a structural notice here would fail.
    for (const auto& [change, key] : recorder->m_changes) {
        EXPECT_EQ(change, EDatabaseChange::kElementChanged);
        EXPECT_TRUE(key == a2->m_nKey || key == a2->m_pMessage->m_nKey) << key;
    }

    // Moving it back in overlaps again; undo through the menu command walks back.
    Frame()->Action(ID_EDIT_UNDO)->trigger();
    // Undo through the menu action restores bit 7 and both overlap marks. The document is
    // unmodified again because the stack is back where the file was opened.
    EXPECT_EQ(a2->m_nStartBit, 7);
    EXPECT_EQ(a1->m_bOverlapped, 1);
    EXPECT_EQ(a2->m_bOverlapped, 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(Frame()->isWindowModified());
    // Redo reapplies the same command, so the document is modified again.
    Frame()->Action(ID_EDIT_REDO)->trigger();
    EXPECT_EQ(a2->m_nStartBit, 8);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(EditStepTest, AStructuralChangeIsAnnouncedAroundItAndSelectsWhatItNames) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("overlap.dbc"));
    ASSERT_NE(doc, nullptr);
    auto* recorder = new CRecordingPane;
    Frame()->SetPane(CMainFrame::kSearchPane, recorder, recorder);
    kestrel::CSIGData* a2 = Signal(doc, "First", "A2");
    kestrel::CSIGData* a1 = Signal(doc, "First", "A1");
    const uint32_t a2Key = a2->m_nKey;
    kestrel::CMSGData* first = a2->m_pMessage;
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CDeleteElementCommand>(doc, a2Key)));
    // Deleting a signal is structural: exactly two notices, about-to-change then changed, both
    // with key 0, and nothing per element.
    EXPECT_EQ(recorder->m_changes, (std::vector<std::pair<EDatabaseChange, uint32_t>>{
                                       {EDatabaseChange::kStructureAboutToChange, 0},
                                       {EDatabaseChange::kStructureChanged, 0}}));
    // The signal left alone no longer overlaps; its name is not found any more.
    EXPECT_EQ(a1->m_bOverlapped, 0);
    EXPECT_EQ(first->FindSignal("A2"), nullptr);
    // Only one signal is left in First, so the order holds the single index 0.
    EXPECT_EQ(first->m_vecSignalOrder, std::vector<int>{0});

    // Cleared so that only the notices sent by the undo are checked below.
    recorder->m_changes.clear();
    doc->UndoStack()->undo();
    // The undo's last notice is structure-changed and carries A2's key, and the document selects
    // that key.
    EXPECT_EQ(recorder->m_changes.back(),
              std::make_pair(EDatabaseChange::kStructureChanged, a2Key));
    // Undo brings back the very same object, so pointers held before the delete are valid again.
    EXPECT_EQ(first->FindSignal("A2"), a2);
    EXPECT_EQ(a1->m_bOverlapped, 1);
    EXPECT_EQ(doc->SelectedKey(), a2Key);
    EXPECT_FALSE(doc->IsModified());
}

// B1 is index 0 of message Clean and comes first in its order. After it moves to bit 16 the order
// reads {1, 0}, with B1 after the other signal; undo restores {0, 1}.
TEST_F(EditStepTest, SignalOrderFollowsAMovedSignal) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("overlap.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CSIGData* b1 = Signal(doc, "Clean", "B1");
    ASSERT_NE(b1, nullptr);
    ASSERT_TRUE(Move(doc, b1, 16));
    EXPECT_EQ(b1->m_pMessage->m_vecSignalOrder, (std::vector<int>{1, 0}));
    doc->UndoStack()->undo();
    EXPECT_EQ(b1->m_pMessage->m_vecSignalOrder, (std::vector<int>{0, 1}));
}

// The model's operations keep the lookups right: after a rename, a new
// identifier and a delete, and after their undo, an element is found by its
// name or identifier of the moment and by no other.
TEST_F(EditStepTest, LookupsFollowRenamesIdentifiersAndDeletesAndTheirUndo) {
    // good.dbc has nodes Engine and Brakes, message 100 EngineData with signal Speed, and message
    // 200, which Brakes transmits.
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CDBCFileOperate& db = doc->m_database;
    kestrel::CNODEData* engine = db.FindNode("Engine");
    kestrel::CNODEData* brakes = db.FindNode("Brakes");
    kestrel::CMSGData* data = db.FindMessageById(100);
    kestrel::CSIGData* speed = Signal(doc, "EngineData", "Speed");
    ASSERT_TRUE(engine && brakes && data && speed);

    // After a rename, the node is found under the new name only; after the undo, under the old
    // name only.
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CRenameNodeCommand>(doc, engine->m_nKey, "Motor")));
    EXPECT_EQ(db.FindNode("Motor"), engine);
    EXPECT_EQ(db.FindNode("Engine"), nullptr);
    doc->UndoStack()->undo();
    EXPECT_EQ(db.FindNode("Engine"), engine);
    EXPECT_EQ(db.FindNode("Motor"), nullptr);

    // Identifier and name change in one command. Signal lookup by message identifier follows the
    // new identifier: Speed is found under 300 and no longer under 100.
    CMessageFields fields = CMessageFields::Of(*data);
    fields.m_nId = 300;
    fields.m_szName = "Engine2";
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CMessageFieldsCommand>(doc, data->m_nKey, fields)));
    EXPECT_EQ(db.FindMessageById(300), data);
    EXPECT_EQ(db.FindMessageById(100), nullptr);
    EXPECT_EQ(db.FindSignalOfId(300, "Speed"), speed);
    EXPECT_EQ(data->m_szName, "Engine2");
    doc->UndoStack()->undo();
    EXPECT_EQ(db.FindMessageById(100), data);
    EXPECT_EQ(db.FindMessageById(300), nullptr);
    EXPECT_EQ(data->m_szName, "EngineData");

    CSignalFields signal = CSignalFields::Of(*speed);
    signal.m_szName = "Velocity";
    // A signal rename is seen through the message-identifier lookup as well, in both directions.
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CSignalFieldsCommand>(doc, speed->m_nKey, signal)));
    EXPECT_EQ(db.FindSignalOfId(100, "Velocity"), speed);
    EXPECT_EQ(db.FindSignalOfId(100, "Speed"), nullptr);
    doc->UndoStack()->undo();
    EXPECT_EQ(db.FindSignalOfId(100, "Speed"), speed);
    EXPECT_EQ(db.FindSignalOfId(100, "Velocity"), nullptr);

    // Deleting Brakes also removes message 200, which it transmits, while message 100 stays. Undo
    // restores the node and the message, and the message's transmitter points at the same node
    // object.
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CDeleteElementCommand>(doc, brakes->m_nKey)));
    EXPECT_EQ(db.FindNode("Brakes"), nullptr);
    EXPECT_EQ(db.FindMessageById(200), nullptr);
    EXPECT_EQ(db.FindMessageById(100), data);
    doc->UndoStack()->undo();
    EXPECT_EQ(db.FindNode("Brakes"), brakes);
    ASSERT_NE(db.FindMessageById(200), nullptr);
    EXPECT_EQ(db.FindMessageById(200)->m_pTransmitter, brakes);
}

// The program saves once first, so the baseline is the file as the program writes it. Layout
// differences in the hand-written test file therefore cannot make the final comparison fail.
TEST_F(EditStepTest, SaveThenUndoAndSaveAgainGivesTheOriginalBytes) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    const QByteArray original = ReadAll(m_strPath);
    ASSERT_TRUE(m_pApp->SaveDocument(doc, false));
    const QByteArray saved = ReadAll(m_strPath);

    kestrel::CSIGData* speed = Signal(doc, "EngineData", "Speed");
    // Two commands go on the stack: Speed to start bit 20 with length 4, and node 0 (Engine)
    // renamed to Motor.
    ASSERT_TRUE(Move(doc, speed, 20, 4));
    ASSERT_TRUE(doc->PushEdit(
        std::make_unique<CRenameNodeCommand>(doc, doc->m_database.m_arrNodes[0]->m_nKey, "Motor")));
    ASSERT_TRUE(m_pApp->SaveDocument(doc, false));
    EXPECT_FALSE(doc->IsModified());
    const QByteArray edited = ReadAll(m_strPath);
    // In DBC syntax this line is start bit 20, length 4, byte order @1 and unsigned (+).
    EXPECT_TRUE(edited.contains(" SG_ Speed : 20|4@1+")) << edited.toStdString();
    EXPECT_TRUE(edited.contains("BO_ 100 EngineData: 8 Motor"));
    EXPECT_TRUE(edited.contains("BU_: Motor Brakes"));
    // The trailing space lets "EngineData" pass, so this only catches a leftover node reference
    // such as "Engine Brakes".
    EXPECT_FALSE(edited.contains("Engine "));

    doc->UndoStack()->undo();
    doc->UndoStack()->undo();
    // Two undos move the stack away from the second save, so the document counts as modified even
    // though its contents match the first save.
    EXPECT_TRUE(doc->IsModified());  // away from the last save
    ASSERT_TRUE(m_pApp->SaveDocument(doc, false));
    // Undoing both edits and saving again must give back the first save's bytes exactly.
    EXPECT_EQ(ReadAll(m_strPath), saved);
    (void)original;
}

// Each refused edit returns false and shows exactly one box with the given text. Afterwards the
// signal and the node are unchanged, the document is unmodified and the undo stack is empty, so a
// refused command is not kept.
TEST_F(EditStepTest, RefusedEditsChangeNothing) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    kestrel::CSIGData* speed = Signal(doc, "EngineData", "Speed");
    ASSERT_NE(speed, nullptr);
    const uint32_t engine = doc->m_database.m_arrNodes[0]->m_nKey;
    // From start bit 56 in Intel byte order, bits 56 to 63 remain, so 8 bits fit and a length of 9
    // is refused.
    const QString pastByte7 = QStringLiteral(
        "The signal runs past the end of the frame: from start bit 56 in Intel byte order there "
        "is room for 8 bits, not 9.");
    struct Case {
        const char* what;
        std::function<bool()> edit;
        QString text;
    } cases[] = {
        {"past byte 7", [&] { return Move(doc, speed, 56, 9); }, pastByte7},
        {"start bit 64", [&] { return Move(doc, speed, 64, 1); },
         QStringLiteral("The start bit must lie between 0 and 63.")},
        {"length 0", [&] { return Move(doc, speed, 0, 0); },
         QStringLiteral("The signal length must lie between 1 and 64 bits.")},
        {"node named like another",
         [&] { return doc->PushEdit(std::make_unique<CRenameNodeCommand>(doc, engine, "Brakes")); },
         QStringLiteral("A node named Brakes already exists.")},
        {"pseudo-node name",
         [&] {
             return doc->PushEdit(std::make_unique<CRenameNodeCommand>(doc, engine, "vector__xxx"));
         },
         QStringLiteral("The name vector__xxx stands for no node; choose another name.")},
        {"empty node name",
         [&] { return doc->PushEdit(std::make_unique<CRenameNodeCommand>(doc, engine, "")); },
         QStringLiteral("A node name cannot be empty.")},
    };
    for (const Case& c : cases) {
        // The boxes are cleared for each case, so every case's text is checked on its own.
        m_boxes.m_boxes.clear();
        EXPECT_FALSE(c.edit()) << c.what;
        EXPECT_EQ(m_boxes.Texts(), QStringList{c.text}) << c.what;
    }
    // Speed's starting values (bit 0, length 16) survive every refused attempt.
    EXPECT_EQ(speed->m_nStartBit, 0);
    EXPECT_EQ(speed->m_nLength, 16);
    EXPECT_EQ(doc->m_database.m_arrNodes[0]->m_szName, "Engine");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->UndoStack()->count(), 0);
}

// Answers every box with the next scripted answer and records the texts.
class CBoxAnswers {
  public:
    // Installs a handler that records each box's text and answers with the next scripted answer.
    // Once the script runs out it answers kOk, so unexpected extra boxes still return.
    explicit CBoxAnswers(std::vector<EBoxResult> answers) : m_answers(std::move(answers)) {
        m_previous = SetMessageBoxHandler([this](const CMessageBoxRequest& request) {
            m_texts.append(request.m_strText);
            if (m_answers.empty()) return EBoxResult::kOk;
            const EBoxResult answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        });
    }
    // Puts back the handler that was active before, so the scripted answers hold only for the
    // block that declares this object.
    ~CBoxAnswers() { SetMessageBoxHandler(m_previous); }
    QStringList m_texts;

  private:
    std::vector<EBoxResult> m_answers;
    MessageBoxHandler m_previous;
};

TEST_F(EditStepTest, ClosingAModifiedDocumentAsksAndEachAnswerDoesWhatItSays) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    const QByteArray original = ReadAll(m_strPath);
    // The expected question shows the path with native separators, so it matches on every
    // platform.
    const QString question =
        QStringLiteral("Save changes to %1?").arg(QDir::toNativeSeparators(doc->PathName()));
    ASSERT_TRUE(Move(doc, Signal(doc, "EngineData", "Speed"), 20, 4));

    {  // Cancel: the window stays, the file is untouched.
        CBoxAnswers answers({EBoxResult::kCancel});
        // Cancel makes CloseDocument return false. The document stays open, and the file still
        // holds the bytes it had when opened.
        EXPECT_FALSE(m_pApp->CloseDocument(doc));
        FlushDeletes();
        EXPECT_EQ(answers.m_texts, QStringList{question});
        ASSERT_EQ(m_pApp->Documents().size(), 1u);
        EXPECT_EQ(ReadAll(m_strPath), original);
    }
    {  // Closing the window itself asks the same; Cancel keeps it.
        CBoxAnswers answers({EBoxResult::kCancel});
        // Closing the child frame directly goes through the same question, and Cancel keeps the
        // document.
        m_pApp->FramesOf(doc).front()->close();
        FlushDeletes();
        EXPECT_EQ(answers.m_texts, QStringList{question});
        EXPECT_EQ(m_pApp->Documents().size(), 1u);
    }
    {  // Save that fails (a folder stands where the file was): the window stays.
        // A folder is put where the file was, with a subfolder so it is not empty, and the save
        // fails. A second box explains why, and the document stays open and modified. The folder
        // is then removed so the next save can write the file.
        QFile::remove(m_strPath);
        ASSERT_TRUE(QDir().mkpath(m_strPath + QStringLiteral("/in-the-way")));
        CBoxAnswers answers({EBoxResult::kSave});
        EXPECT_FALSE(m_pApp->CloseDocument(doc));
        FlushDeletes();
        EXPECT_EQ(answers.m_texts.size(), 2);  // the question, then why the save failed
        EXPECT_EQ(m_pApp->Documents().size(), 1u);
        EXPECT_TRUE(doc->IsModified());
        QDir(m_strPath).removeRecursively();
    }
    {  // Save: written, then closed.
        // Answering Save writes the edit and closes; only the question box appears because the
        // write succeeds.
        CBoxAnswers answers({EBoxResult::kSave});
        EXPECT_TRUE(m_pApp->CloseDocument(doc));
        FlushDeletes();
        EXPECT_EQ(answers.m_texts, QStringList{question});
        EXPECT_TRUE(m_pApp->Documents().empty());
        EXPECT_TRUE(ReadAll(m_strPath).contains(" SG_ Speed : 20|4@1+"));
    }
    (void)original;
}

TEST_F(EditStepTest, ClosingTheProgramAsksForEachModifiedDocument) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    const QByteArray original = ReadAll(m_strPath);
    ASSERT_TRUE(Move(doc, Signal(doc, "EngineData", "Speed"), 20, 4));
    {  // Cancel: the program stays.
        CBoxAnswers answers({EBoxResult::kCancel});
        // Closing the main frame asks once for the one modified document; Cancel makes close
        // return false and keeps the document.
        EXPECT_FALSE(Frame()->close());
        EXPECT_EQ(answers.m_texts.size(), 1);
        EXPECT_EQ(m_pApp->Documents().size(), 1u);
    }
    {  // Discard: everything closes, the file keeps its bytes.
        CBoxAnswers answers({EBoxResult::kDiscard});
        // Discard closes everything without writing, so the file keeps its original bytes.
        EXPECT_TRUE(Frame()->close());
        FlushDeletes();
        EXPECT_EQ(answers.m_texts.size(), 1);
        EXPECT_TRUE(m_pApp->Documents().empty());
        EXPECT_EQ(ReadAll(m_strPath), original);
    }
}

// Undo and Redo act on the document in front and name its next step; a
// document brought to the front brings its own stack.
TEST_F(EditStepTest, UndoAndRedoFollowTheDocumentInFront) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("overlap.dbc"));
    ASSERT_NE(doc, nullptr);
    QAction* undo = Frame()->Action(ID_EDIT_UNDO);
    QAction* redo = Frame()->Action(ID_EDIT_REDO);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    kestrel::CSIGData* a2 = Signal(doc, "First", "A2");
    ASSERT_TRUE(Move(doc, a2, 8));
    EXPECT_TRUE(undo->isEnabled());
    // The undo action's text carries the name of the next step, here Edit Signal, and returns to
    // plain &Undo when there is nothing to undo.
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Edit Signal"));

    // A new document comes to the front with its own empty stack, so undo is disabled and
    // triggering it leaves the other document's edit at bit 8.
    CKestrel2Doc* fresh = m_pApp->OnFileNew();
    ASSERT_EQ(Frame()->ActiveDocument(), fresh);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    undo->trigger();  // nothing to undo in front; the other document keeps its edit
    EXPECT_EQ(a2->m_nStartBit, 8);

    // Activating the first document's frame gives the actions its stack back. Undo then restores
    // bit 7, redo names the step it would reapply, and the document is back at its unmodified
    // state.
    Frame()->ActivateChildFrame(m_pApp->FramesOf(doc).front());
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(a2->m_nStartBit, 7);
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo Edit Signal"));
    EXPECT_FALSE(doc->IsModified());
}

}  // namespace
}  // namespace kestrel::ui::test
