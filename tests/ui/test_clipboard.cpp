// Cut, Copy and Paste of nodes, messages and signals, within a document and
// between documents, DBC text pasted from anywhere, and drags in the tree:
// what lands in the saved file, and undo back to the bytes of before.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUndoStack>
#include <set>

#include "PaneTestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/document/ElementClip.h"
#include "ui/panes/tree/ClipboardCommands.h"
#include "ui/platform/Commands.h"

namespace kestrel::ui::test {
namespace {

const char kSmall[] =
    "VERSION \"\"\r\n"
    "\r\n"
    "BU_: ECU1 ECU2\r\n"
    "\r\n"
    "BO_ 100 Speed: 8 ECU1\r\n"
    " SG_ Speed : 0|16@1+ (0.1,0) [0|100] \"km/h\" ECU2\r\n"
    " SG_ Flag : 16|1@1+ (1,0) [0|1] \"\" ECU2\r\n"
    "\r\n"
    "BO_ 300 Empty: 8 ECU2\r\n"
    "\r\n"
    "CM_ SG_ 100 Speed \"Vehicle speed\";\r\n"
    "BA_DEF_ SG_  \"Prio\" INT 0 10;\r\n"
    "BA_DEF_DEF_  \"Prio\" 0;\r\n"
    "BA_ \"Prio\" SG_ 100 Speed 3;\r\n"
    "VAL_ 100 Flag 0 \"Off\" 1 \"On\" ;\r\n";

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The statements of a text, blank lines left out; the node lists, a message's
// transmitter and a signal's receivers left out too when shape says so.
std::multiset<std::string> Statements(std::string_view text, bool withoutNodes = false) {
    std::multiset<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (withoutNodes) {
            if (line.starts_with("BU_:") || line.starts_with("BS_:")) continue;
            if (line.starts_with("BO_ ") || line.starts_with(" SG_ ")) {
                line = line.substr(0, line.rfind(' '));
            }
        }
        lines.insert(line);
    }
    return lines;
}

class ClipboardTest : public PaneTest {
  protected:
    void SetUp() override {
        PaneTest::SetUp();
        QApplication::clipboard()->clear();
    }
    QString Fixture(const char* text) {
        const QString path = ScratchDir() + QStringLiteral("/clip.dbc");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }
    QByteArray Saved(CKestrel2Doc* doc, const QString& name) {
        const QString path = ScratchDir() + QLatin1Char('/') + name;
        EXPECT_TRUE(doc->OnSaveDocument(path));
        return ReadAll(path);
    }
    // Undoes every step of doc: the file saved then is before.
    void ExpectUndoGivesBack(CKestrel2Doc* doc, const QByteArray& before) {
        while (doc->UndoStack()->canUndo()) doc->UndoStack()->undo();
        EXPECT_EQ(Saved(doc, QStringLiteral("undone.dbc")), before);
    }
    QStringList BoxTexts() const { return m_boxes.Texts(); }
};

TEST_F(ClipboardTest, MessageCopiedIntoAnotherDocumentKeepsEveryStatement) {
    const QString dir =
        QStringLiteral(KESTREL_UI_TEST_DATA_DIR "/../../../../shared/corpus/opendbc/");
    const QString sourcePath = dir + QStringLiteral("dbc_FORD_CADS.dbc");
    const QString targetPath = dir + QStringLiteral("dbc_ford_fusion_2018_adas.dbc");
    if (!QFile::exists(sourcePath) || !QFile::exists(targetPath)) GTEST_SKIP() << "no corpus";
    m_boxes.m_openAnywayAnswer = EBoxResult::kOpenAnyway;  // the source needs the tolerant reader
    Open({sourcePath, targetPath});
    ASSERT_EQ(m_pApp->Documents().size(), 2u);
    CKestrel2Doc* source = Doc(0);
    CKestrel2Doc* target = Doc(1);
    const QByteArray before = Saved(target, QStringLiteral("before.dbc"));
    m_boxes.m_boxes.clear();

    const kestrel::CMSGData* message = source->m_database.FindMessageById(34);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(CopyToClipboard(source, message->m_nKey));
    // Any text editor sees the message's statements.
    EXPECT_TRUE(QApplication::clipboard()->text().contains(
        QStringLiteral("BO_ 34 Active_Fault_Latched_2: 8 MRR\r\n")));

    // The definitions the target lacks are asked for once; answered Yes.
    std::vector<CMessageBoxRequest> asked;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const CMessageBoxRequest& request) {
        asked.push_back(request);
        return request.m_buttons == EBoxButtons::kYesNo ? EBoxResult::kYes : EBoxResult::kOk;
    });
    const uint32_t node = target->m_database.m_arrNodes.front()->m_nKey;
    const bool pasted = PasteFromClipboard(target, Frame(), node);
    SetMessageBoxHandler(previous);
    ASSERT_TRUE(pasted);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].m_strText.startsWith(
        QStringLiteral("Copy the 4 attribute definitions the target lacks?")))
        << asked[0].m_strText.toStdString();
    // The target has no node External_Tool: the box names the receivers dropped.
    EXPECT_TRUE(asked[0].m_strText.contains(QStringLiteral("IPMA_PCAN_MissingMsg: External_Tool")));
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Pasted message Active_Fault_Latched_2."));
    EXPECT_EQ(target->UndoStack()->undoText(), QStringLiteral("Paste Message"));

    // Saved and read back, the message copies to the statements it was copied as.
    const QByteArray saved = Saved(target, QStringLiteral("after.dbc"));
    kestrel::CDBCFileOperate reread;
    kestrel::CNullMessageSink sink;
    ASSERT_EQ(
        kestrel::OpenDatabaseBytes(std::string_view(saved.constData(), saved.size()), reread, sink),
        kestrel::EOpenResult::kOpened);
    const kestrel::CMSGData* copy = reread.FindMessageById(34);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_pTransmitter->m_szName, target->m_database.m_arrNodes.front()->m_szName);
    EXPECT_EQ(Statements(kestrel::CopyElement(reread, *copy).m_szText, true),
              Statements(kestrel::CopyElement(source->m_database, *message).m_szText, true));
    // Every statement of the target file is still there.
    std::multiset<std::string> after =
        Statements(std::string_view(saved.constData(), saved.size()));
    for (const std::string& line :
         Statements(std::string_view(before.constData(), before.size()))) {
        EXPECT_TRUE(after.contains(line)) << line;
    }
    ExpectUndoGivesBack(target, before);
}

TEST_F(ClipboardTest, PasteIntoANameClashTakesTheNextFreeNameOrRefuses) {
    Open({Fixture(kSmall)});
    const QByteArray before = Saved(Doc(), QStringLiteral("before.dbc"));
    m_boxes.m_boxes.clear();

    // A signal pasted into its own message would cover its own bits: refused.
    ASSERT_TRUE(CopyToClipboard(Doc(), Signal("Speed", "Speed")->m_nKey));
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Copied signal Speed."));
    EXPECT_FALSE(PasteFromClipboard(Doc(), Frame(), Message("Speed")->m_nKey));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral(
                              "The signal cannot be pasted into the message Speed: The signal "
                              "Speed_2 would overlap the signal Speed of the message Speed.")});
    EXPECT_EQ(Doc()->UndoStack()->count(), 0);

    // A message pasted on a node of the same database: the next free name and identifier.
    ASSERT_TRUE(CopyToClipboard(Doc(), Message("Speed")->m_nKey));
    const uint32_t ecu2 = Db().FindNode("ECU2")->m_nKey;
    ASSERT_TRUE(PasteFromClipboard(Doc(), Frame(), ecu2));
    kestrel::CMSGData* copy = Message("Speed_2");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nId, 101u);
    EXPECT_EQ(copy->m_pTransmitter, Db().FindNode("ECU2"));
    EXPECT_EQ(Frame()->MessageText(),
              QStringLiteral("Pasted message Speed_2. The message name Speed is taken: pasted as "
                             "Speed_2. The identifier 0x64 is taken: message Speed_2 pasted with "
                             "0x65."));
    // The tree shows it under its node, selected.
    EXPECT_EQ(Doc()->SelectedKey(), copy->m_nKey);
    EXPECT_TRUE(Tree()->FindItemByKey(copy->m_nKey).isValid());
    const QByteArray saved = Saved(Doc(), QStringLiteral("after.dbc"));
    EXPECT_TRUE(saved.contains("BO_ 101 Speed_2: 8 ECU2\r\n"));
    EXPECT_TRUE(saved.contains("CM_ SG_ 101 Speed \"Vehicle speed\";"));
    EXPECT_TRUE(saved.contains("VAL_ 101 Flag 0 \"Off\" 1 \"On\" ;"));
    ExpectUndoGivesBack(Doc(), before);
}

TEST_F(ClipboardTest, CutAndPasteWithTheKeysOfTheEditMenu) {
    Open({Fixture(kSmall)});
    const QByteArray before = Saved(Doc(), QStringLiteral("before.dbc"));
    QAction* cut = Frame()->Action(ID_EDIT_CUT);
    QAction* paste = Frame()->Action(ID_EDIT_PASTE);
    EXPECT_TRUE(cut->shortcuts().contains(QKeySequence(QStringLiteral("Shift+Del"))));
    EXPECT_TRUE(paste->shortcuts().contains(QKeySequence(QStringLiteral("Shift+Ins"))));
    EXPECT_TRUE(Frame()
                    ->Action(ID_EDIT_COPY)
                    ->shortcuts()
                    .contains(QKeySequence(QStringLiteral("Ctrl+Ins"))));

    // Cut: the signal goes, its statements are on the clipboard; one step.
    Doc()->SelectElement(Signal("Speed", "Flag")->m_nKey);
    QApplication::setActiveWindow(Frame());
    Tree()->Tree()->setFocus();
    QTest::keyClick(Tree()->Tree(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Signal("Speed", "Flag"), nullptr);
    EXPECT_EQ(Doc()->UndoStack()->count(), 1);
    EXPECT_EQ(Doc()->UndoStack()->undoText(), QStringLiteral("Cut Signal"));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral(" SG_ Flag : 16|1@1+")));

    // The tree's menu offers Paste on a message now that the clipboard holds one.
    {
        const QModelIndex item = Tree()->FindItemByKey(Message("Empty")->m_nKey);
        Tree()->Tree()->expandAll();
        Tree()->Tree()->scrollTo(item);
        Tree()->OpenContextMenu(Tree()->Tree()->visualRect(item).center(), false);
        QMenu* menu = Tree()->ExplorerMenu();
        EXPECT_TRUE(Tree()->MenuAction(ID_EDIT_PASTE_ITEM)->isEnabled());
        EXPECT_TRUE(Tree()->MenuAction(ID_EDIT_CUT_ITEM)->isEnabled());
        Shot(menu, QStringLiteral("tree-menu-paste"));
        menu->hide();
    }
    // Paste on the other message, with its value descriptions.
    Doc()->SelectElement(Message("Empty")->m_nKey);
    QTest::keyClick(Tree()->Tree(), Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_NE(Signal("Empty", "Flag"), nullptr);
    EXPECT_EQ(Doc()->UndoStack()->count(), 2);
    const QByteArray saved = Saved(Doc(), QStringLiteral("after.dbc"));
    EXPECT_TRUE(saved.contains("VAL_ 300 Flag 0 \"Off\" 1 \"On\" ;"));
    EXPECT_FALSE(saved.contains("VAL_ 100 Flag"));
    ExpectUndoGivesBack(Doc(), before);
}

TEST_F(ClipboardTest, DbcTextFromAStringPastesIntoTheSelectedMessage) {
    Open({Fixture(kSmall)});
    const QByteArray before = Saved(Doc(), QStringLiteral("before.dbc"));
    m_boxes.m_boxes.clear();
    const QString text = QStringLiteral(
        "   SG_ Rpm : 8|16@1+ (0.25,0) [0|16383.75] \"rpm\" ECU1\n"
        "   SG_ Gear : 24|4@1+ (1,0) [0|15] \"\" ECU9\n"
        "CM_ SG_ 0 Gear \"Selected gear\";\n");
    ASSERT_TRUE(PasteText(Doc(), Frame(), Message("Empty")->m_nKey, text));
    // The receiver the database lacks is dropped to Vector__XXX, and the box says so.
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral(
                              "The target lacks these receiving or transmitting nodes; they are "
                              "dropped (receivers to Vector__XXX): Gear: ECU9.")});
    EXPECT_EQ(Frame()->MessageText(), QStringLiteral("Pasted signals Rpm, Gear."));
    const QByteArray saved = Saved(Doc(), QStringLiteral("after.dbc"));
    EXPECT_TRUE(
        saved.contains(" SG_ Rpm : 8|16@1+ (0.250000,0.000000) [0.000000|16383.750000] "
                       "\"rpm\" ECU1\r\n"));
    EXPECT_TRUE(saved.contains(" SG_ Gear : 24|4@1+ (1,0) [0|15] \"\" Vector__XXX\r\n"));
    EXPECT_TRUE(saved.contains("CM_ SG_ 300 Gear \"Selected gear\";"));
    ExpectUndoGivesBack(Doc(), before);

    // Text the code page cannot hold, or that holds no statement, is refused.
    m_boxes.m_boxes.clear();
    EXPECT_FALSE(PasteText(Doc(), Frame(), Message("Empty")->m_nKey, QStringLiteral("hello")));
    EXPECT_FALSE(PasteText(Doc(), Frame(), Message("Empty")->m_nKey,
                           QStringLiteral(" SG_ \u4e2d : 0|8@1+ (1,0) [0|1] \"\" ECU1")));
    ASSERT_EQ(m_boxes.m_boxes.size(), 2u);
    EXPECT_EQ(BoxTexts()[0],
              QStringLiteral("The text holds no signal (SG_) to paste into a message."));
    EXPECT_TRUE(BoxTexts()[1].contains(QStringLiteral("cannot be stored")));
    EXPECT_EQ(Doc()->UndoStack()->index(), 0);
}

TEST_F(ClipboardTest, DraggingInTheTreeMovesOrWithCtrlCopies) {
    Open({Fixture(kSmall)});
    const QByteArray before = Saved(Doc(), QStringLiteral("before.dbc"));
    CViewTree* tree = Tree()->Tree();
    tree->expandAll();
    auto drop = [&](uint32_t key, uint32_t onto, Qt::KeyboardModifiers modifiers) {
        std::unique_ptr<QMimeData> data(DragMimeData(Doc(), key));
        const QModelIndex index = Tree()->FindItemByKey(onto);
        tree->scrollTo(index);
        const QPointF at(tree->visualRect(index).left() + 24, tree->visualRect(index).center().y());
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction | Qt::CopyAction, data.get(),
                              Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction | Qt::CopyAction, data.get(),
                            Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(tree->viewport(), &move);
        const bool accepted = move.isAccepted();
        QDropEvent dropEvent(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton,
                             modifiers);
        QCoreApplication::sendEvent(tree->viewport(), &dropEvent);
        return accepted && dropEvent.isAccepted();
    };
    // A press on an item and a move past the drag distance start a drag;
    // released where nothing takes it, nothing changes.
    {
        const QRect item = tree->visualRect(Tree()->FindItemByKey(Signal("Speed", "Flag")->m_nKey));
        const QPoint from(item.left() + 24, item.center().y());
        QTimer::singleShot(0, [&] {
            QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, from + QPoint(0, 300));
        });
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(tree->viewport(), from + QPoint(0, 40));
        QCoreApplication::processEvents();
        EXPECT_NE(Signal("Speed", "Flag"), nullptr);
        EXPECT_EQ(Doc()->UndoStack()->count(), 0);
    }
    // A signal dropped on a node is not taken.
    EXPECT_FALSE(drop(Signal("Speed", "Flag")->m_nKey, Db().FindNode("ECU1")->m_nKey, {}));
    // Moved: out of its message into the other, one step.
    ASSERT_TRUE(drop(Signal("Speed", "Flag")->m_nKey, Message("Empty")->m_nKey, {}));
    EXPECT_EQ(Signal("Speed", "Flag"), nullptr);
    ASSERT_NE(Signal("Empty", "Flag"), nullptr);
    EXPECT_EQ(Doc()->UndoStack()->count(), 1);
    EXPECT_EQ(Doc()->UndoStack()->undoText(), QStringLiteral("Move Signal"));
    // A message moved onto another node keeps its name and identifier.
    ASSERT_TRUE(drop(Message("Speed")->m_nKey, Db().FindNode("ECU2")->m_nKey, {}));
    EXPECT_EQ(Message("Speed")->m_pTransmitter, Db().FindNode("ECU2"));
    EXPECT_EQ(Message("Speed")->m_nId, 100u);
    // With Ctrl a copy goes, under the next free name.
    ASSERT_TRUE(drop(Signal("Speed", "Speed")->m_nKey, Message("Speed")->m_nKey,
                     Qt::ControlModifier) == false);  // onto its own message: its bits are taken
    ASSERT_TRUE(drop(Message("Empty")->m_nKey, Db().FindNode("ECU1")->m_nKey, Qt::ControlModifier));
    ASSERT_NE(Message("Empty_2"), nullptr);
    EXPECT_EQ(Message("Empty")->m_pTransmitter, Db().FindNode("ECU2"));
    ExpectUndoGivesBack(Doc(), before);
}

}  // namespace
}  // namespace kestrel::ui::test
