// The editing commands of the node tree's "Explorer" menu: adds, deletes and
// edits reach every pane and the diagram, keep keys distinct, go back with
// Undo, and reach the saved file; the comment boxes of the detail pages store
// what the user types.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QUndoStack>

#include "PaneTestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/model/Editing.h"
#include "core/writer/DbcWriter.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/detail/MsgTab.h"
#include "ui/panes/detail/PrjTab.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/search/SearchView.h"
#include "ui/panes/tree/ExplorerCommands.h"

namespace kestrel::ui::test {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CSilentSink : kestrel::IMessageSink {
    void ShowMessage(const std::string& text, long) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// The bytes Save writes for the database read from text.
QByteArray SavedFrom(const QByteArray& text, const QString& name) {
    kestrel::CDBCFileOperate db;
    CSilentSink sink;
    EXPECT_EQ(kestrel::OpenDatabaseBytes(std::string_view(text.constData(), text.size()), db, sink),
              kestrel::EOpenResult::kOpened);
    const QString path = ScratchDir() + QLatin1Char('/') + name;
    EXPECT_EQ(kestrel::SaveDatabase(db, QFile::encodeName(path).toStdString(), nullptr),
              kestrel::ESaveResult::kSaved);
    return ReadAll(path);
}

QString WriteFixture(const QString& name, const QByteArray& text) {
    const QString path = ScratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return path;
}

class EditingTest : public PaneTest {
  protected:
    void TearDown() override {
        SetEditDialogRunner({});
        PaneTest::TearDown();
    }
    // Runs command id of the Explorer menu with the tree's caret on key.
    bool Run(int id, uint32_t key) {
        const QModelIndex index = Tree()->FindItemByKey(key);
        EXPECT_TRUE(index.isValid()) << std::hex << key;
        Tree()->Tree()->setCurrentIndex(index);
        return RunExplorerCommand(Tree(), id);
    }
    // The database as Save writes it.
    QByteArray Saved(const QString& name = QStringLiteral("saved.dbc")) {
        const QString path = ScratchDir() + QLatin1Char('/') + name;
        EXPECT_TRUE(Doc()->OnSaveDocument(path));
        return ReadAll(path);
    }
    QStringList ChildTexts(const QModelIndex& parent) const {
        QStringList texts;
        const QAbstractItemModel* model = Tree()->Model();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            texts.append(model->index(r, 0, parent).data().toString());
        }
        return texts;
    }
    QModelIndex Root() const { return Tree()->Model()->index(0, 0); }
    CSearchView* Search() const {
        return qobject_cast<CSearchView*>(Frame()->PaneDock(CMainFrame::kSearchPane)->widget());
    }
    QStringList SearchNames(const QString& text) {
        Search()->ComboBox()->setEditText(text);
        Search()->OnSearch();
        QStringList names;
        const QAbstractItemModel* model = Search()->List()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            names.append(model->index(r, 1).data().toString());
        }
        return names;
    }
    // Every element of the tree is found by its own key.
    void ExpectKeysFindTheirElements() {
        for (const auto& node : Db().m_arrNodes) {
            EXPECT_EQ(Db().FindByKey(node->m_nKey), node.get()) << node->m_szName;
            for (const auto& message : node->m_arrMessages) {
                EXPECT_EQ(Db().FindByKey(message->m_nKey), message.get()) << message->m_szName;
                for (const auto& signal : message->m_arrSignals) {
                    EXPECT_EQ(Db().FindByKey(signal->m_nKey), signal.get()) << signal->m_szName;
                }
            }
        }
    }
};

TEST_F(EditingTest, AddsReachEveryPaneTheDiagramAndUndo) {
    Open({DataFile("detail.dbc")});
    const QByteArray original = Saved(QStringLiteral("original.dbc"));
    struct Case {
        int id;
        const char* parentMessage;  // the message the signal goes to, or null
        const char* parentNode;     // the node the message goes to, or null
        const char* name;
    };
    const Case cases[] = {
        {ID_ADD_NODE, nullptr, nullptr, "NewNode_1"},
        {ID_ADD_MESSAGE, nullptr, "Body", "NewMSG_1"},
        {ID_ADD_SIGNAL, "Mid", nullptr, "NewSIG_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t parentKey = kestrel::kBusKey;
        if (c.parentMessage != nullptr) parentKey = Message(c.parentMessage)->m_nKey;
        if (c.parentNode != nullptr) {
            parentKey = Db().m_arrNodes[2]->m_nKey;
            ASSERT_EQ(Db().m_arrNodes[2]->m_szName, c.parentNode);
        }
        const int messages = Detail()->MessagePage()->MessageModel()->rowCount();
        const int signalRows = Detail()->SignalPage()->SignalModel()->rowCount();
        ASSERT_TRUE(Run(c.id, parentKey));

        // The new element is selected in the tree, with its name.
        const uint32_t key = Doc()->SelectedKey();
        kestrel::CDBCElementBase* added = Db().FindByKey(key);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(Tree()->Tree()->currentIndex(), Tree()->FindItemByKey(key));
        EXPECT_EQ(Tree()->Tree()->currentIndex().data().toString(), QString::fromLatin1(c.name));
        EXPECT_GE(added->m_nLayoutIndex, 0);  // laid out in the diagram
        EXPECT_EQ(Detail()->MessagePage()->MessageModel()->rowCount(),
                  messages + (c.id == ID_ADD_MESSAGE ? 1 : 0));
        EXPECT_EQ(Detail()->SignalPage()->SignalModel()->rowCount(),
                  signalRows + (c.id == ID_ADD_SIGNAL ? 1 : 0));
        EXPECT_EQ(SearchNames(QString::fromLatin1(c.name)), QStringList{c.name});
        EXPECT_TRUE(Doc()->IsModified());
        ExpectKeysFindTheirElements();

        Doc()->UndoStack()->undo();
        EXPECT_EQ(Saved(), original);
        EXPECT_FALSE(Doc()->IsModified());
        EXPECT_TRUE(SearchNames(QString::fromLatin1(c.name)).isEmpty());
        Doc()->UndoStack()->redo();
        EXPECT_EQ(Doc()->SelectedKey(), key);
        Doc()->UndoStack()->undo();
        ExpectKeysFindTheirElements();
    }
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

// New signals go on free bits: two in a row do not overlap, a full message
// grows by a byte, and the saved file opens without an overlap box.
TEST_F(EditingTest, NewSignalsTakeTheFirstFreeBits) {
    const QString path = WriteFixture(QStringLiteral("free-bits.dbc"),
                                      "VERSION \"\"\r\n\r\nBU_: A\r\n\r\n"
                                      "BO_ 1 M: 1 A\r\n"
                                      " SG_ Low : 0|7@1+ (1,0) [0|1] \"\" A\r\n");
    Open({path});
    kestrel::CMSGData* m = Message("M");
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(Run(ID_ADD_SIGNAL, m->m_nKey));
    ASSERT_TRUE(Run(ID_ADD_SIGNAL, m->m_nKey));
    ASSERT_EQ(m->m_arrSignals.size(), 3u);
    EXPECT_EQ(m->m_arrSignals[1]->m_nStartBit, 7);
    EXPECT_EQ(m->m_arrSignals[2]->m_nStartBit, 8);
    EXPECT_EQ(m->m_nDlc, 2);
    for (const auto& signal : m->m_arrSignals) {
        EXPECT_EQ(signal->m_bOverlapped, 0) << signal->m_szName;
    }
    Doc()->UndoStack()->undo();
    EXPECT_EQ(m->m_nDlc, 1);
    Doc()->UndoStack()->redo();
    EXPECT_EQ(m->m_nDlc, 2);
    const QString saved = ScratchDir() + QStringLiteral("/free-bits-saved.dbc");
    ASSERT_TRUE(Doc()->OnSaveDocument(saved));
    m_boxes.m_boxes.clear();
    m_pApp->OpenDocumentFile(saved);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_boxes.m_boxes.empty()) << m_boxes.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditingTest, NewElementsGoBeforeThePseudoNodeWithFreeIdentifiers) {
    const QString path =
        WriteFixture(QStringLiteral("pseudo.dbc"),
                     "VERSION \"\"\r\n\r\nBU_: A Vector__XXX\r\n\r\n"
                     "BO_ 0 M0: 8 A\r\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\r\n\r\n"
                     "BO_ 1 M1: 8 Vector__XXX\r\n"
                     " SG_ T : 0|8@1+ (1,0) [0|255] \"\" A\r\n\r\n"
                     "CM_ BO_ 1 \"Pseudo's message\";\r\n");
    Open({path});
    kestrel::CMSGData* pseudoMessage = Message("M1");
    ASSERT_TRUE(Run(ID_ADD_NODE, kestrel::kBusKey));
    ASSERT_TRUE(Run(ID_ADD_NODE, kestrel::kBusKey));  // a second one takes the next number
    EXPECT_EQ(ChildTexts(Root()), (QStringList{"A", "NewNode_1", "NewNode_2", "Vector__XXX"}));
    // The pseudo-node's message and signal follow it to node number 4.
    EXPECT_EQ(Db().DecodeKey(pseudoMessage->m_nKey).m_nNode, 4);
    EXPECT_EQ(Tree()->FindItemByKey(pseudoMessage->m_nKey).data().toString(), "M1");

    ASSERT_TRUE(Run(ID_ADD_MESSAGE, Db().m_arrNodes[1]->m_nKey));
    kestrel::CMSGData* added = Db().m_arrNodes[1]->m_arrMessages.front().get();
    EXPECT_EQ(added->m_nId, 2u);  // 0 and 1 are taken
    EXPECT_EQ(added->m_nDlc, 0);

    // Saved and read again: the comment stays with identifier 1.
    const QByteArray saved = Saved(QStringLiteral("pseudo-saved.dbc"));
    kestrel::CDBCFileOperate reread;
    CSilentSink sink;
    ASSERT_EQ(
        kestrel::OpenDatabaseBytes(std::string_view(saved.constData(), saved.size()), reread, sink),
        kestrel::EOpenResult::kOpened);
    ASSERT_EQ(reread.m_arrNodes.size(), 4u);
    EXPECT_EQ(reread.m_arrNodes[3]->m_arrMessages[0]->m_szComment, "Pseudo's message");
    EXPECT_EQ(reread.m_arrNodes[1]->m_arrMessages[0]->m_nId, 2u);
}

TEST_F(EditingTest, DeletingANodeLeavesNoTraceAndUndoBringsItAllBack) {
    Open({DataFile("detail.dbc")});
    const QByteArray original = Saved(QStringLiteral("original.dbc"));
    EXPECT_EQ(SearchNames(QString()).size(), 12);  // every name
    kestrel::CSIGData* speed = Signal("Zeta", "Speed");
    Doc()->SelectElement(speed->m_nKey);
    EXPECT_EQ(Doc()->m_diagram.StateOf(*speed), kestrel::kStateSelected);
    kestrel::CNODEData* brakes = Db().m_arrNodes[1].get();
    ASSERT_EQ(brakes->m_szName, "Brakes");

    ASSERT_TRUE(Run(ID_EDIT_CLEAR, brakes->m_nKey));
    EXPECT_EQ(ChildTexts(Root()), (QStringList{"Engine", "Body", "Vector__XXX"}));
    EXPECT_EQ(Detail()->MessagePage()->MessageModel()->rowCount(), 2);  // Mid is gone
    EXPECT_EQ(Detail()->SignalPage()->SignalModel()->rowCount(), 4);    // so is Pressure
    EXPECT_EQ(Detail()->SignalPage()->ShownSignal(), speed);            // it stays
    // Nothing stays drawn as selected.
    EXPECT_EQ(Doc()->SelectedKey(), 0u);
    EXPECT_EQ(Doc()->m_diagram.StateOf(*speed), kestrel::kStateNormal);
    // No signal names the deleted node, in its list or its text.
    EXPECT_TRUE(speed->m_arrReceivers.empty());
    EXPECT_EQ(speed->m_szReceivers, "");
    // Search rows of what went are gone; those of what moved follow it.
    QStringList rows;
    const QAbstractItemModel* model = Search()->List()->model();
    for (int r = 0; r < model->rowCount(); ++r) rows.append(model->index(r, 1).data().toString());
    EXPECT_FALSE(rows.contains("Brakes"));
    EXPECT_FALSE(rows.contains("Mid"));
    EXPECT_FALSE(rows.contains("Pressure"));
    EXPECT_EQ(rows.size(), 9);
    ExpectKeysFindTheirElements();
    const QByteArray saved = Saved();
    EXPECT_FALSE(saved.contains("Brakes"));

    // The caret on Body (whose key was Brakes' before): Delete removes Body.
    const uint32_t bodyKey = Db().m_arrNodes[1]->m_nKey;
    ASSERT_TRUE(Run(ID_EDIT_CLEAR, bodyKey));
    EXPECT_EQ(ChildTexts(Root()), (QStringList{"Engine", "Vector__XXX"}));

    Doc()->UndoStack()->undo();
    Doc()->UndoStack()->undo();
    EXPECT_EQ(Saved(), original);
    EXPECT_EQ(ChildTexts(Root()), (QStringList{"Engine", "Brakes", "Body", "Vector__XXX"}));
    EXPECT_EQ(speed->m_arrReceivers, std::vector<kestrel::CNODEData*>{brakes});
    ExpectKeysFindTheirElements();
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

TEST_F(EditingTest, CommandsRunOnlyOnTheirKindAndThePseudoNodeStays) {
    const QString path = WriteFixture(QStringLiteral("kinds.dbc"),
                                      "VERSION \"\"\r\n\r\nBU_: A Vector__XXX\r\n\r\n"
                                      "BO_ 1 M: 8 A\r\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\r\n");
    Open({path});
    const QByteArray original = Saved(QStringLiteral("original.dbc"));
    const uint32_t node = Db().m_arrNodes[0]->m_nKey;
    const uint32_t signal = Signal("M", "S")->m_nKey;
    const struct {
        int id;
        uint32_t caret;
    } refused[] = {
        {ID_ADD_NODE, node},
        {ID_ADD_MESSAGE, kestrel::kBusKey},
        {ID_ADD_MESSAGE, signal},
        {ID_ADD_SIGNAL, node},
        {ID_ADD_SIGNAL, signal},
        {ID_EDIT_CLEAR, kestrel::kBusKey},
        {ID_EDIT_COPY_ITEM, kestrel::kBusKey},
        {ID_EDIT_CUT_ITEM, Db().m_arrNodes[1]->m_nKey},  // Vector__XXX
        {ID_EDIT_CLEAR, Db().m_arrNodes[1]->m_nKey},     // Vector__XXX
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(Run(c.id, c.caret)) << c.id;
    }
    EXPECT_EQ(Saved(), original);
    EXPECT_EQ(Doc()->UndoStack()->count(), 0);

    // Deleting the only signal leaves an empty message; deleting every node
    // but the pseudo-node leaves it alone.
    Doc()->SelectElement(signal);
    ASSERT_NE(Detail()->SignalPage()->ShownSignal(), nullptr);
    ASSERT_TRUE(Run(ID_EDIT_CLEAR, signal));
    EXPECT_TRUE(Message("M")->m_vecSignalOrder.empty());
    EXPECT_EQ(Detail()->SignalPage()->ShownSignal(), nullptr);  // no pane keeps it
    ASSERT_TRUE(Run(ID_EDIT_CLEAR, node));
    EXPECT_EQ(ChildTexts(Root()), QStringList{"Vector__XXX"});
}

TEST_F(EditingTest, ANewDatabaseTakesItsFirstNodeAndCanBeSaved) {
    Open({});
    m_pApp->OnFileNew();
    QCoreApplication::processEvents();
    CKestrel2Doc* doc = m_pApp->Documents().back();
    ASSERT_EQ(Tree()->BoundDocument(), doc);
    ASSERT_TRUE(doc->m_database.m_arrNodes.empty());
    ASSERT_TRUE(Run(ID_ADD_NODE, kestrel::kBusKey));
    // The first node brings the pseudo-node after it, as a read file has it.
    EXPECT_EQ(ChildTexts(Root()), (QStringList{"NewNode_1", "Vector__XXX"}));
    EXPECT_EQ(doc->m_database.m_bHasNodes, 1);
    ExpectKeysFindTheirElements();
    const uint32_t node = doc->m_database.m_arrNodes[0]->m_nKey;
    ASSERT_TRUE(Run(ID_ADD_MESSAGE, node));
    ASSERT_TRUE(Run(ID_ADD_SIGNAL, doc->m_database.m_arrNodes[0]->m_arrMessages[0]->m_nKey));
    ExpectKeysFindTheirElements();
    // Names are DBC identifiers, the signal has a unit and a receiver, and the
    // message grew to hold it.
    const QByteArray expected = QByteArray(kestrel::DbcHeader().data(),
                                           static_cast<qsizetype>(kestrel::DbcHeader().size())) +
                                "BS_:\r\n\r\n"
                                "BU_: NewNode_1 Vector__XXX \r\n\r\n\r\n"
                                "BO_ 0 NewMSG_1: 1 NewNode_1\r\n"
                                " SG_ NewSIG_1 : 0|1@0+ (0,0) [0|0] \"\" Vector__XXX\r\n\r\n"
                                "\r\n";
    auto saved = [doc](const QString& name) {
        const QString path = ScratchDir() + QLatin1Char('/') + name;
        EXPECT_TRUE(doc->OnSaveDocument(path));
        return ReadAll(path);
    };
    EXPECT_EQ(saved(QStringLiteral("new.dbc")), expected);
    // Undone one by one, the database is empty again.
    for (int i = 0; i < 3; ++i) doc->UndoStack()->undo();
    EXPECT_TRUE(doc->m_database.m_arrNodes.empty());
    EXPECT_EQ(doc->m_database.m_bHasNodes, 0);
    EXPECT_TRUE(ChildTexts(Root()).isEmpty());
    for (int i = 0; i < 3; ++i) doc->UndoStack()->redo();
    EXPECT_EQ(saved(QStringLiteral("redone.dbc")), expected);
    // Deleting the node leaves the pseudo-node, which stays.
    ASSERT_TRUE(Run(ID_EDIT_CLEAR, doc->m_database.m_arrNodes[0]->m_nKey));
    EXPECT_EQ(ChildTexts(Root()), QStringList{"Vector__XXX"});
}

TEST_F(EditingTest, EditDialogsWriteThroughOneUndoStep) {
    Open({DataFile("detail.dbc")});
    const QByteArray original = Saved(QStringLiteral("original.dbc"));
    kestrel::CMSGData* zeta = Message("Zeta");
    // The message dialog: a new name and identifier, and a new transmitter
    // name that renames the node.
    SetEditDialogRunner([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("NameEdit"))->setText("Zeta2");
        dialog.findChild<QLineEdit*>(QStringLiteral("IdEdit"))->setText("0x1F0");
        dialog.findChild<QLineEdit*>(QStringLiteral("TransmitterEdit"))->setText("Motor");
        dialog.accept();
        return dialog.result();
    });
    ASSERT_TRUE(Run(ID_EDIT_ELEMENT, zeta->m_nKey));
    EXPECT_EQ(zeta->m_szName, "Zeta2");
    EXPECT_EQ(zeta->m_nId, 0x1F0u);
    EXPECT_EQ(Db().m_arrNodes[0]->m_szName, "Motor");
    EXPECT_EQ(ChildTexts(Root()), (QStringList{"Motor", "Brakes", "Body", "Vector__XXX"}));
    EXPECT_EQ(Tree()->FindItemByKey(zeta->m_nKey).data().toString(), "Zeta2");
    // Pressure is received by the renamed node: its text follows.
    EXPECT_EQ(Signal("Mid", "Pressure")->m_szReceivers, "Motor");
    EXPECT_EQ(Db().FindMessageById(0x1F0), zeta);

    // The signal dialog: a move to bit 16 re-sorts the message.
    kestrel::CSIGData* speed = Signal("Zeta2", "Speed");
    SetEditDialogRunner([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("StartBitEdit"))->setText("16");
        dialog.accept();
        return dialog.result();
    });
    ASSERT_TRUE(Run(ID_EDIT_ELEMENT, speed->m_nKey));
    EXPECT_EQ(speed->m_nStartBit, 16);
    EXPECT_EQ(Doc()->SelectedKey(), speed->m_nKey);
    EXPECT_EQ(zeta->m_vecSignalOrder, (std::vector<int>{1, 0}));
    Shot(Frame(), QStringLiteral("editing"));

    // An identifier another message has is refused in the dialog, which stays open.
    SetEditDialogRunner([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("IdEdit"))->setText("101");
        dialog.accept();
        EXPECT_TRUE(dialog.result() != QDialog::Accepted);
        dialog.reject();
        return dialog.result();
    });
    EXPECT_FALSE(Run(ID_EDIT_ELEMENT, zeta->m_nKey));
    EXPECT_EQ(m_boxes.Texts(), QStringList{"The message Alpha already has the identifier 0x65."});
    EXPECT_EQ(zeta->m_nId, 0x1F0u);

    // Cancel changes nothing.
    SetEditDialogRunner([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("NameEdit"))->setText("Nope");
        dialog.reject();
        return dialog.result();
    });
    EXPECT_FALSE(Run(ID_EDIT_ELEMENT, Db().m_arrNodes[2]->m_nKey));

    EXPECT_EQ(Doc()->UndoStack()->count(), 2);
    Doc()->UndoStack()->undo();
    Doc()->UndoStack()->undo();
    EXPECT_EQ(Saved(), original);
    EXPECT_EQ(Tree()->FindItemByKey(Db().m_arrNodes[0]->m_nKey).data().toString(), "Engine");
}

TEST_F(EditingTest, EditsAreSavedAsAFileWrittenByHand) {
    const QByteArray before =
        "VERSION \"\"\r\n\r\nBU_: A B\r\n\r\n"
        "BO_ 5 M: 8 A\r\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" B\r\n";
    // What the same database looks like with the edits below made by hand.
    const QByteArray after =
        "VERSION \"\"\r\n\r\nBU_: A B\r\n\r\n"
        "BO_ 5 M: 8 A\r\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" B\r\n"
        " SG_ NewSIG_1 : 8|1@0+ (0,0) [0|0] \"\" Vector__XXX\r\n\r\n"
        "BO_ 0 NewMSG_1: 0 B\r\n\r\n"
        "CM_ \"Bus notes\";\r\n"
        "CM_ BO_ 5 \"Message notes\";\r\n";
    Open({WriteFixture(QStringLiteral("before.dbc"), before)});
    ASSERT_TRUE(Run(ID_ADD_SIGNAL, Message("M")->m_nKey));
    ASSERT_TRUE(Run(ID_ADD_MESSAGE, Db().m_arrNodes[1]->m_nKey));
    // The comment boxes store what is typed once the box is left.
    COutputWnd* detail = Detail();
    Doc()->SelectElement(Message("M")->m_nKey);
    QLineEdit* messageComment = detail->MessagePage()->CommentEdit();
    messageComment->setFocus();
    messageComment->selectAll();
    QTest::keyClicks(messageComment, "Message notes");
    Tree()->Tree()->setFocus();
    QPlainTextEdit* projectComment = detail->ProjectPage()->CommentEdit();
    projectComment->setFocus();
    QTest::keyClicks(projectComment, "Bus notes");
    Tree()->Tree()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Db().m_szNetworkComment, "Bus notes");
    EXPECT_EQ(Message("M")->m_szComment, "Message notes");
    EXPECT_EQ(Saved(), SavedFrom(after, QStringLiteral("after-saved.dbc")));
}

TEST_F(EditingTest, ACommentTheFileCannotHoldIsRefusedAndTheBoxKeepsTheTypingAtTheFault) {
    Open({DataFile("detail.dbc")});
    Doc()->SelectElement(Signal("Zeta", "Speed")->m_nKey);
    QPlainTextEdit* box = Detail()->SignalPage()->CommentEdit();
    const struct {
        const char* typed;
        const char* refusal;
    } cases[] = {
        {" \"quoted\"", "A comment cannot hold a double quote."},
        // Not stored as "?mega": the character is named.
        {" \u03A9mega",
         "The character \"\u03A9\" (U+03A9) cannot be stored: a DBC file holds only the "
         "characters of the Windows-1252 code page."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.m_boxes.clear();
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        box->insertPlainText(QString::fromUtf8(c.typed));
        Tree()->Tree()->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(Signal("Zeta", "Speed")->Comment(), "Speed comment");
        EXPECT_EQ(m_boxes.Texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(Doc()->UndoStack()->index(), 0);
        // The typing stays, the caret at the character refused, to be mended.
        const QString typed = QStringLiteral("Speed comment") + QString::fromUtf8(c.typed);
        EXPECT_EQ(box->toPlainText(), typed);
        EXPECT_EQ(box->textCursor().position(), QStringLiteral("Speed comment ").size());
        // Leaving it again asks again; mended, it is stored.
        box->setFocus();
        Tree()->Tree()->setFocus();
        EXPECT_EQ(m_boxes.m_boxes.size(), 2u);
        box->setFocus();
        box->setPlainText(QStringLiteral("Speed comment"));
        Tree()->Tree()->setFocus();
        EXPECT_EQ(m_boxes.m_boxes.size(), 2u);
        EXPECT_EQ(Doc()->UndoStack()->index(), 0);
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        box->insertPlainText(QStringLiteral(" mended"));
        Tree()->Tree()->setFocus();
        EXPECT_EQ(Signal("Zeta", "Speed")->Comment(), "Speed comment mended");
        Doc()->UndoStack()->undo();
        EXPECT_EQ(box->toPlainText(), QStringLiteral("Speed comment"));
    }
}

}  // namespace
}  // namespace kestrel::ui::test
