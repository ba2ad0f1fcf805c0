// "Keep File Layout on Save": a View menu setting, kept between runs and off
// by default; with it on, a save changes only the lines an edit touched, and
// undoing the edit gives the file's own bytes back.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <algorithm>
#include <functional>

#include "UiTestSupport.h"
#include "core/document/ElementClip.h"
#include "core/model/AttrEditing.h"
#include "core/model/EditRules.h"
#include "core/model/Editing.h"
#include "core/writer/DbcWriter.h"
#include "core/writer/KeepLayout.h"
#include "ui/app/MainFrame.h"
#include "ui/document/AttrEdits.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/PasteEdits.h"
#include "ui/document/StructureEdits.h"
#include "ui/platform/Commands.h"
#include "ui/platform/Settings.h"

namespace kestrel::ui::test {
namespace {

// A failed open records a test failure and returns empty bytes, so the comparisons that follow
// fail too instead of crashing.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class KeepLayoutTest : public AppTest {
  protected:
    // Looked up by object name on each call, because Stop and Start build a new frame; null when
    // no such action exists.
    QAction* Setting() const {
        return Frame()->findChild<QAction*>(QStringLiteral("KeepLayoutAction"));
    }
    // A copy of good.dbc to save over.
    QString Copy() const {
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        // The owner gets read and write permission so that saves can overwrite the copy even if
        // the source file was read-only.
        const QString path = ScratchDir() + QStringLiteral("/keep.dbc");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(DataFile(QStringLiteral("good.dbc")), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
};

TEST_F(KeepLayoutTest, SettingBesideOpenAnywayKeptBetweenRuns) {
    Start();
    QAction* setting = Setting();
    ASSERT_NE(setting, nullptr);
    // The text includes its mnemonic ampersand, and with no stored setting the action starts
    // unchecked.
    EXPECT_EQ(setting->text(), QStringLiteral("Keep File &Layout on Save"));
    EXPECT_TRUE(setting->isCheckable());
    EXPECT_FALSE(setting->isChecked());
    // The first object holding the action must be a menu, and within that menu the action must
    // follow the open-anyway action directly.
    const auto actions = setting->associatedObjects();
    ASSERT_FALSE(actions.isEmpty());
    auto* menu = qobject_cast<QMenu*>(actions.front());
    ASSERT_NE(menu, nullptr);
    const auto items = menu->actions();
    const auto at = items.indexOf(setting);
    ASSERT_GT(at, 0);
    EXPECT_EQ(items[at - 1]->objectName(), QStringLiteral("OpenAnywayAction"));
    // Checked, stopped and started again: a checked action in the new frame shows that the setting
    // was stored.
    setting->setChecked(true);
    Stop();
    Start();
    ASSERT_NE(Setting(), nullptr);
    EXPECT_TRUE(Setting()->isChecked());
}

TEST_F(KeepLayoutTest, SaveChangesOnlyTheEditedLineAndUndoGivesTheFileBack) {
    // Written before Start so that the application reads the setting at start-up.
    WriteProfileInt(QString::fromLatin1(kKeyKeepLayout), 1);
    Start();
    const QString path = Copy();
    const QByteArray original = ReadBytes(path);
    CKestrel2Doc* doc = m_pApp->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    kestrel::CMSGData* message = doc->m_database.FindMessageById(200);
    ASSERT_NE(message, nullptr);
    // Only the name changes, so with the layout kept the single BO_ line of message 200 is the one
    // expected difference.
    CMessageFields fields = CMessageFields::Of(*message);
    fields.m_szName = "BrakeState";
    ASSERT_TRUE(
        doc->PushEdit(std::make_unique<CMessageFieldsCommand>(doc, message->m_nKey, fields)));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    QByteArray expected = original;
    expected.replace("BO_ 200 BrakeData: 4 Brakes", "BO_ 200 BrakeState: 4 Brakes");
    EXPECT_EQ(ReadBytes(path), expected);

    // Undo after the save, save again: the file as it was.
    doc->UndoStack()->undo();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(ReadBytes(path), original);

    // Save As to another file keeps the layout too.
    const QString other = ScratchDir() + QStringLiteral("/keep-as.dbc");
    // Saving to a new path keeps the layout of the opened file too, since the document still
    // matches it.
    ASSERT_TRUE(doc->OnSaveDocument(other));
    EXPECT_EQ(ReadBytes(other), original);
}

// A file the reader takes otherwise than it looks (a message identifier read
// only partly): the save is written anew, and the status bar says so; a save
// that keeps the layout says nothing.
TEST_F(KeepLayoutTest, ASaveWrittenAnewIsToldInTheStatusBar) {
    // Open-anyway is set as well, so the file below is opened despite how its identifier reads.
    WriteProfileInt(QString::fromLatin1(kKeyKeepLayout), 1);
    WriteProfileInt(QString::fromLatin1(kKeyOpenAnyway), 1);
    Start();
    const QString path = ScratchDir() + QStringLiteral("/partly.dbc");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            "BU_: A B\n"
            "BO_ 2147\xda"
            "484000 Mux: 8 A\n"
            " SG_ Sel M : 0|8@1+ (1,0) [0|3] \"\" B\n");
    }
    CKestrel2Doc* doc = m_pApp->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    // Cleared first, so the check that follows sees only what this save left: a save that keeps
    // the layout leaves the idle text.
    Frame()->SetMessageText(QString());
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(Frame()->MessageText(), IdleMessage());

    // The file's only signal, Sel, under its first node and message.
    kestrel::CSIGData& signal =
        *doc->m_database.m_arrNodes.front()->m_arrMessages.front()->m_arrSignals.front();
    CSignalFields fields = CSignalFields::Of(signal);
    // Editing the message that was read only partly means the save cannot keep the layout: the
    // status bar shows the not-kept text, and the file equals the writer's full text from
    // BuildDbcText.
    fields.m_factor = kestrel::CSigNumber::FromInt(3);
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CSignalFieldsCommand>(doc, signal.m_nKey, fields)));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(Frame()->MessageText(), QString::fromLatin1(kestrel::kLayoutNotKeptText));
    Shot(Frame(), QStringLiteral("keep-layout-written-anew"));
    std::string normal;
    kestrel::BuildDbcText(doc->m_database, normal);
    EXPECT_EQ(ReadBytes(path), QByteArray::fromStdString(normal));
}

// Every kind of edit through the edit step, saved with the layout kept:
// the step tells the layout which messages changed, the save writes the
// writer's text again for those only, and each save (after the edit, its
// undo and its redo) gives the bytes of a layout that writes everything
// again; an undo gives the file back.
TEST_F(KeepLayoutTest, EveryEditKindSavesAsTheWholeTextThroughUndoAndRedo) {
    WriteProfileInt(QString::fromLatin1(kKeyKeepLayout), 1);
    Start();
    const QString path = ScratchDir() + QStringLiteral("/keep-attrs.dbc");
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(DataFile(QStringLiteral("attrs.dbc")), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray original = ReadBytes(path);
    CKestrel2Doc* doc = m_pApp->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    kestrel::CDBCFileOperate& db = doc->m_database;
    doc->m_keptLayout.VerifyMarks(true);
    // A layout told nothing: it writes the whole text again at each save.
    kestrel::CKeptLayout whole;
    whole.SetOriginal(original.toStdString(), false, db);
    // Returns a message's key by identifier, or the key of the named signal inside it; a missing
    // signal records a failure and returns 0.
    auto key = [&](uint64_t id, const char* signal = nullptr) {
        kestrel::CMSGData* message = db.FindMessageById(id);
        EXPECT_NE(message, nullptr);
        if (signal == nullptr) return message->m_nKey;
        for (const auto& s : message->m_arrSignals) {
            if (s->m_szName == signal) return s->m_nKey;
        }
        ADD_FAILURE() << "no signal " << signal;
        return 0u;
    };
    // Reads the signal's current fields, applies the change and builds the command, so each edit
    // starts from the database as it stands when it is made.
    auto signalFields = [&](uint32_t k, const std::function<void(CSignalFields&)>& change) {
        CSignalFields fields = CSignalFields::Of(*static_cast<kestrel::CSIGData*>(db.FindByKey(k)));
        change(fields);
        return std::make_unique<CSignalFieldsCommand>(doc, k, fields);
    };
    auto messageFields = [&](uint32_t k, const std::function<void(CMessageFields&)>& change) {
        CMessageFields fields =
            CMessageFields::Of(*static_cast<kestrel::CMSGData*>(db.FindByKey(k)));
        change(fields);
        return std::make_unique<CMessageFieldsCommand>(doc, k, fields);
    };
    using CMake = std::function<std::unique_ptr<CEditCommand>()>;
    // Each entry makes its command only when its turn comes. Every edit ends undone, so later
    // entries still find messages 100 and 200 and signals under their first names.
    const std::vector<std::pair<const char*, CMake>> edits = {
        {"signal factor",
         [&] {
             return signalFields(key(100, "Speed"), [](CSignalFields& f) {
                 f.m_factor = kestrel::CSigNumber::FromInt(2);
             });
         }},
        {"signal unit",
         [&] {
             return signalFields(key(200, "Level"),
                                 [](CSignalFields& f) { f.m_szUnit = "\"mm\""; });
         }},
        {"rename signal",
         [&] {
             return signalFields(key(100, "Speed"),
                                 [](CSignalFields& f) { f.m_szName = "Velocity"; });
         }},
        {"rename message",
         [&] { return messageFields(key(200), [](CMessageFields& f) { f.m_szName = "Middle"; }); }},
        {"message identifier",
         [&] { return messageFields(key(100), [](CMessageFields& f) { f.m_nId = 300; }); }},
        {"signal comment",
         [&] { return std::make_unique<CCommentCommand>(doc, key(100, "Temp"), "cold"); }},
        {"message attribute value",
         [&] { return CAttrValueCommand::Set(doc, key(200), "GenMsgCycleTime", 0, "250"); }},
        {"signal attribute value",
         [&] { return CAttrValueCommand::Set(doc, key(100, "Temp"), "SigMode", 0, "On"); }},
        {"value descriptions",
         [&] {
             std::vector<kestrel::CValueDesc> pairs(1);
             pairs[0].m_szText = "Empty";
             return std::make_unique<CValueDescsCommand>(doc, key(200, "Level"), pairs);
         }},
        {"attribute definition",
         [&] {
             kestrel::CAttrRecord def = db.m_vecMessageAttrDefs.at(0);
             def.m_nMax = 2000;
             // Index 0 with a record replaces the first definition; the entries below pass -1 with
             // a record to add one and nullptr to delete one.
             return std::make_unique<CAttrDefinitionCommand>(doc, kestrel::kAttrMessage, 0, &def);
         }},
        {"new signal",
         [&] { return std::make_unique<CAddElementCommand>(doc, kestrel::kKindSignal, key(200)); }},
        {"new message",
         [&] {
             return std::make_unique<CAddElementCommand>(doc, kestrel::kKindMessage,
                                                         db.m_arrNodes.at(0)->m_nKey);
         }},
        {"draw signal",
         [&] {
             auto* message = static_cast<kestrel::CMSGData*>(db.FindByKey(key(200)));
             // Builds the signal the way a drawn one is made: the message's new signal, placed at
             // its first free bit and inserted with the insert command.
             auto signal = kestrel::NewSignal(db, *message);
             signal->m_szName = "Drawn";
             signal->m_nStartBit = kestrel::FirstFreeBit(*message);
             return std::make_unique<CInsertSignalCommand>(doc, key(200), std::move(signal));
         }},
        {"delete signal",
         [&] { return std::make_unique<CDeleteElementCommand>(doc, key(100, "Temp")); }},
        {"delete message", [&] { return std::make_unique<CDeleteElementCommand>(doc, key(200)); }},
        {"rename node",
         [&] {
             return std::make_unique<CRenameNodeCommand>(doc, db.m_arrNodes.at(1)->m_nKey, "Brake");
         }},
        {"node comment",
         [&] {
             return std::make_unique<CCommentCommand>(doc, db.m_arrNodes.at(0)->m_nKey, "ecu");
         }},
        {"network comment",
         [&] { return std::make_unique<CCommentCommand>(doc, kestrel::kBusKey, "net"); }},
        {"node attribute value",
         [&] {
             return CAttrValueCommand::Set(doc, db.m_arrNodes.at(0)->m_nKey, "NodeLayer", 0, "5");
         }},
        {"network attribute value",
         [&] { return CAttrValueCommand::Set(doc, kestrel::kBusKey, "BusType", -1, "LIN"); }},
        {"rename definition with signal values",
         [&] {
             kestrel::CAttrRecord def = db.m_vecSignalAttrDefs.at(0);
             def.m_szName = "SignalMode";
             return std::make_unique<CAttrDefinitionCommand>(doc, kestrel::kAttrSignal, 0, &def);
         }},
        {"delete definition with message values",
         [&] {
             return std::make_unique<CAttrDefinitionCommand>(doc, kestrel::kAttrMessage, 0,
                                                             nullptr);
         }},
        {"add definition",
         [&] {
             kestrel::CAttrRecord def = db.m_vecNodeAttrDefs.at(0);
             def.m_szName = "NodeRank";
             return std::make_unique<CAttrDefinitionCommand>(doc, kestrel::kAttrNode, -1, &def);
         }},
        {"value tables",
         [&] {
             std::vector<kestrel::CValueTableRecord> tables = db.m_vecValueTables;
             // Adds a copy of the first value table under a new name, leaving the existing ones as
             // they are.
             tables.push_back(tables.at(0));
             tables.back().m_szName = "Modes";
             return std::make_unique<CValueTablesCommand>(doc, std::move(tables));
         }},
        {"new node",
         [&] {
             return std::make_unique<CAddElementCommand>(doc, kestrel::kKindNode, kestrel::kBusKey);
         }},
        {"delete node",
         [&] { return std::make_unique<CDeleteElementCommand>(doc, db.m_arrNodes.at(1)->m_nKey); }},
        {"paste message",
         [&] {
             // Copies message 100 and pastes it under the second node. The two entries below paste
             // signal Temp into message 200 and paste a node with no parent.
             const kestrel::CElementClip clip = kestrel::CopyElement(db, *db.FindByKey(key(100)));
             return std::make_unique<CPasteCommand>(
                 doc,
                 kestrel::PreparePaste(db, db.m_arrNodes.at(1).get(), clip.m_szText, &clip.m_root),
                 QStringLiteral("Paste"));
         }},
        {"paste signals",
         [&] {
             const kestrel::CElementClip clip =
                 kestrel::CopyElement(db, *db.FindByKey(key(100, "Temp")));
             return std::make_unique<CPasteCommand>(
                 doc,
                 kestrel::PreparePaste(db, db.FindByKey(key(200)), clip.m_szText, &clip.m_root),
                 QStringLiteral("Paste"));
         }},
        {"paste node",
         [&] {
             const kestrel::CElementClip clip = kestrel::CopyElement(db, *db.m_arrNodes.at(0));
             return std::make_unique<CPasteCommand>(
                 doc, kestrel::PreparePaste(db, nullptr, clip.m_szText, &clip.m_root),
                 QStringLiteral("Paste"));
         }},
    };
    // Each save must keep the layout with no missed marks and write only the changed messages, and
    // its bytes must equal whole's full text. whole then takes those bytes as its new original for
    // the next comparison.
    auto save = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(doc->OnSaveDocument(path));
        EXPECT_FALSE(doc->m_keptLayout.MarksMissed());
        EXPECT_TRUE(doc->m_keptLayout.WroteChangedOnly());
        EXPECT_FALSE(doc->m_keptLayout.WroteAnew());
        std::string expected = whole.BuildText(db);
        EXPECT_EQ(ReadBytes(path).toStdString(), expected);
        whole.Saved(std::move(expected));
    };
    // Undone after its save, a deleted message's attribute value comes back
    // after the last one (as a new statement), and so do a deleted node's
    // messages and values, and a deleted definition's default and values
    // (the definition itself in its place, as the order of definitions is
    // the database's): the save before the undo is the file those keep.
    // Every other edit undone gives the file as it was before the edit.
    const std::vector<std::string> notBack = {"delete message", "delete node",
                                              "delete definition with message values"};
    // Saving before any edit gives back the file's own bytes.
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(ReadBytes(path), original);
    for (const auto& [name, make] : edits) {
        SCOPED_TRACE(name);
        const bool back = std::find(notBack.begin(), notBack.end(), name) == notBack.end();
        const QByteArray before = ReadBytes(path);
        ASSERT_TRUE(doc->PushEdit(make()));
        save("edit");
        // Every edit must change the file, or the undo comparison would prove nothing.
        EXPECT_NE(ReadBytes(path), before);
        doc->UndoStack()->undo();
        save("undo");
        if (back) {
            EXPECT_EQ(ReadBytes(path), before) << ReadBytes(path).toStdString();
        }
        // Redo followed by a second undo must again give back the bytes from before the edit.
        doc->UndoStack()->redo();
        save("redo");
        doc->UndoStack()->undo();
        save("undo again");
        if (back) {
            EXPECT_EQ(ReadBytes(path), before);
        }
    }
}

// No setting is written, so the default (off) applies and the save rewrites the file, which then
// starts with the writer's VERSION line followed by a space and CRLF.
TEST_F(KeepLayoutTest, SettingOffWritesAnew) {
    Start();
    const QString path = Copy();
    const QByteArray original = ReadBytes(path);
    CKestrel2Doc* doc = m_pApp->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_NE(ReadBytes(path), original);
    EXPECT_TRUE(ReadBytes(path).startsWith("VERSION \"\" \r\n"));
}

}  // namespace
}  // namespace kestrel::ui::test
