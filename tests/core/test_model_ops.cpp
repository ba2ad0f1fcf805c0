// Renames, identifier changes and deletes as model operations: every record
// naming the element follows (or goes), the save reads back without a
// warning, and undo gives the original bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/model/Database.h"
#include "core/model/Editing.h"
#include "core/model/ModelOps.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {
namespace {

// Every kind of record that names a node, a message or a signal.
const std::string kRecords = test::Lines({
    "VERSION \"\"",
    "BS_:",
    "BU_: ECU1 ECU2 ECU3",
    "BO_ 100 Engine: 8 ECU1",
    " SG_ Mux M : 0|4@1+ (1,0) [0|15] \"\" ECU2",
    " SG_ Speed m1 : 8|16@1+ (1,0) [0|65535] \"km/h\" ECU2,ECU3",
    " SG_ Mode : 24|2@1+ (1,0) [0|3] \"\" ECU3",
    "BO_ 200 Brake: 8 ECU2",
    " SG_ Pressure : 0|8@1+ (1,0) [0|255] \"bar\" ECU1",
    "BO_TX_BU_ 100 : ECU1,ECU3;",
    "BO_TX_BU_ 200 : ECU2,ECU3;",
    "EV_ EnvA: 0 [0|10] \"\" 0 1 DUMMY_NODE_VECTOR0 ECU3,ECU1;",
    "CM_ BU_ ECU3 \"Gateway\";",
    "CM_ BO_ 100 \"Engine data\";",
    "CM_ SG_ 100 Speed \"Vehicle speed\";",
    "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 10000;",
    "BA_DEF_ SG_  \"Flag\" BOOL;",
    "BA_DEF_REL_ BU_SG_REL_  \"RelSig\" INT 0 100;",
    "BA_DEF_REL_ BU_BO_REL_  \"RelMsg\" INT 0 100;",
    "BA_DEF_DEF_  \"GenMsgCycleTime\" 100;",
    "BA_DEF_DEF_REL_ \"RelSig\" 0;",
    "BA_ \"GenMsgCycleTime\" BO_ 100 20;",
    "BA_ \"Flag\" SG_ 100 Speed 1;",
    "BA_REL_ \"RelSig\" BU_SG_REL_ ECU3 SG_ 100 Speed 5;",
    "BA_REL_ \"RelMsg\" BU_BO_REL_ ECU3 100 7;",
    "VAL_ 100 Mode 0 \"Off\" 1 \"On\" ;",
    "SIG_TYPE_REF_ 100 Mode : ModeType;",
    "SIG_GROUP_ 100 Grp 1 : Mux Speed;",
    "SIG_GROUP_ 200 BrakeGrp 1 : Pressure;",
    "SG_MUL_VAL_ 100 Speed Mux 1-1;",
});

// Keeps a database together with the sink that collected its load warnings, so tests can inspect
// both after LoadTolerant has filled the empty database.
struct CRead {
    std::unique_ptr<CDBCFileOperate> db = std::make_unique<CDBCFileOperate>();
    test::CWarningSink sink;
};

std::unique_ptr<CRead> ReadTolerantly(std::string_view text) {
    auto read = std::make_unique<CRead>();
    // EXPECT rather than ASSERT, so a failed load is reported and the read is still returned to
    // the caller.
    EXPECT_EQ(read->db->LoadTolerant(text, read->sink), 1);
    return read;
}

std::string Save(const CDBCFileOperate& db) {
    std::string out;
    // Built into a fresh string, so each call returns the whole text of the model as it stands.
    BuildDbcText(db, out);
    return out;
}

// The lines of after that before lacks ("+...") and of before that after
// lacks ("-..."), as many times as each is missing, sorted.
std::vector<std::string> ChangedLines(std::string_view before, std::string_view after) {
    // Sorting both sides lets set_difference act as a multiset difference: a line present twice
    // before and once after gives one "-" entry, and a removed blank line shows as a bare "-".
    std::vector<std::string_view> a = test::SplitLines(before);
    std::vector<std::string_view> b = test::SplitLines(after);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string_view> gone, added;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gone));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
    std::vector<std::string> lines;
    for (std::string_view line : gone) lines.push_back("-" + std::string(line));
    for (std::string_view line : added) lines.push_back("+" + std::string(line));
    // Sorted so the result can be compared with an expected list that is itself sorted, whatever
    // order a case lists its lines in.
    std::sort(lines.begin(), lines.end());
    return lines;
}

CNODEData& Node(CDBCFileOperate& db, std::string_view name) {
    // Throws instead of returning null, so a case naming a missing element fails inside its lambda
    // rather than dereferencing nothing; Google Test reports the uncaught exception as a test
    // failure.
    if (CNODEData* node = db.FindNode(name)) return *node;
    throw std::runtime_error("no node " + std::string(name));
}

CMSGData& Message(CDBCFileOperate& db, uint64_t id) {
    if (CMSGData* message = db.FindMessageById(id)) return *message;
    throw std::runtime_error("no message " + std::to_string(id));
}

CSIGData& Signal(CDBCFileOperate& db, uint64_t id, std::string_view name) {
    if (CSIGData* signal = db.FindSignalOfId(id, name)) return *signal;
    throw std::runtime_error("no signal " + std::string(name));
}

struct COpCase {
    const char* what;
    // Runs one operation on a freshly read database and returns the change record that UndoChange
    // later reverses.
    std::function<CModelChange(CDBCFileOperate&)> op;
    std::vector<std::string> changed;  // as ChangedLines gives them, in any order
};

TEST(ModelOps, EveryRecordNamingTheElementFollowsAndUndoGivesTheOriginalBytes) {
    // Renaming a node rewrites every receiver list, transmitter list, comment, relation attribute
    // and environment variable naming it. Renaming a message touches only its BO_ line, since
    // every other record names it by identifier. Deleting a node drops it from each list, leaving
    // an empty receiver field where it was the only receiver. Deleting the transmitter takes its
    // message and every record naming that message with it.
    const std::vector<COpCase> cases = {
        {"rename node",
         [](CDBCFileOperate& db) { return RenameNode(db, Node(db, "ECU3"), "Gateway"); },
         {
             "+ SG_ Mode : 24|2@1+ (1,0) [0|3] \"\" Gateway",
             "+ SG_ Speed m1 : 8|16@1+ (1,0) [0|65535] \"km/h\" ECU2,Gateway",
             "+BA_REL_ \"RelMsg\" BU_BO_REL_ Gateway 100 7;",
             "+BA_REL_ \"RelSig\" BU_SG_REL_ Gateway SG_ 100 Speed 5;",
             "+BO_TX_BU_ 100 : ECU1,Gateway;",
             "+BO_TX_BU_ 200 : ECU2,Gateway;",
             "+BU_: ECU1 ECU2 Gateway Vector__XXX ",
             "+CM_ BU_ Gateway \"Gateway\";",
             "+EV_ EnvA: 0 [0.000000|10.000000] \"\" 0.000000 1 DUMMY_NODE_VECTOR0 Gateway,ECU1;",
             "- SG_ Mode : 24|2@1+ (1,0) [0|3] \"\" ECU3",
             "- SG_ Speed m1 : 8|16@1+ (1,0) [0|65535] \"km/h\" ECU2,ECU3",
             "-BA_REL_ \"RelMsg\" BU_BO_REL_ ECU3 100 7;",
             "-BA_REL_ \"RelSig\" BU_SG_REL_ ECU3 SG_ 100 Speed 5;",
             "-BO_TX_BU_ 100 : ECU1,ECU3;",
             "-BO_TX_BU_ 200 : ECU2,ECU3;",
             "-BU_: ECU1 ECU2 ECU3 Vector__XXX ",
             "-CM_ BU_ ECU3 \"Gateway\";",
             "-EV_ EnvA: 0 [0.000000|10.000000] \"\" 0.000000 1 DUMMY_NODE_VECTOR0 ECU3,ECU1;",
         }},
        {"rename message",
         [](CDBCFileOperate& db) { return RenameMessage(db, Message(db, 100), "Motor"); },
         {"+BO_ 100 Motor: 8 ECU1", "-BO_ 100 Engine: 8 ECU1"}},
        {"rename signal",
         [](CDBCFileOperate& db) { return RenameSignal(db, Signal(db, 100, "Speed"), "Velocity"); },
         {
             "+ SG_ Velocity m1 : 8|16@1+ (1,0) [0|65535] \"km/h\" ECU2,ECU3",
             "+BA_ \"Flag\" SG_ 100 Velocity 1;",
             "+BA_REL_ \"RelSig\" BU_SG_REL_ ECU3 SG_ 100 Velocity 5;",
             "+CM_ SG_ 100 Velocity \"Vehicle speed\";",
             "+SG_MUL_VAL_ 100 Velocity Mux 1-1;",
             "+SIG_GROUP_ 100 Grp 1 : Mux Velocity;",
             "- SG_ Speed m1 : 8|16@1+ (1,0) [0|65535] \"km/h\" ECU2,ECU3",
             "-BA_ \"Flag\" SG_ 100 Speed 1;",
             "-BA_REL_ \"RelSig\" BU_SG_REL_ ECU3 SG_ 100 Speed 5;",
             "-CM_ SG_ 100 Speed \"Vehicle speed\";",
             "-SG_MUL_VAL_ 100 Speed Mux 1-1;",
             "-SIG_GROUP_ 100 Grp 1 : Mux Speed;",
         }},
        {"rename the multiplexor",
         [](CDBCFileOperate& db) { return RenameSignal(db, Signal(db, 100, "Mux"), "Switch"); },
         {
             "+ SG_ Switch M : 0|4@1+ (1,0) [0|15] \"\" ECU2",
             "+SG_MUL_VAL_ 100 Speed Switch 1-1;",
             "+SIG_GROUP_ 100 Grp 1 : Switch Speed;",
             "- SG_ Mux M : 0|4@1+ (1,0) [0|15] \"\" ECU2",
             "-SG_MUL_VAL_ 100 Speed Mux 1-1;",
             "-SIG_GROUP_ 100 Grp 1 : Mux Speed;",
         }},
        {"message identifier",
         [](CDBCFileOperate& db) { return ChangeMessageId(db, Message(db, 100), 300); },
         {
             "+BA_ \"Flag\" SG_ 300 Speed 1;",
             "+BA_ \"GenMsgCycleTime\" BO_ 300 20;",
             "+BA_REL_ \"RelMsg\" BU_BO_REL_ ECU3 300 7;",
             "+BA_REL_ \"RelSig\" BU_SG_REL_ ECU3 SG_ 300 Speed 5;",
             "+BO_ 300 Engine: 8 ECU1",
             "+BO_TX_BU_ 300 : ECU1,ECU3;",
             "+CM_ BO_ 300 \"Engine data\";",
             "+CM_ SG_ 300 Speed \"Vehicle speed\";",
             "+SG_MUL_VAL_ 300 Speed Mux 1-1;",
             "+SIG_GROUP_ 300 Grp 1 : Mux Speed;",
             "+SIG_TYPE_REF_ 300 Mode : ModeType;",
             "+VAL_ 300 Mode 0 \"Off\" 1 \"On\" ;",
             "-BA_ \"Flag\" SG_ 100 Speed 1;",
             "-BA_ \"GenMsgCycleTime\" BO_ 100 20;",
             "-BA_REL_ \"RelMsg\" BU_BO_REL_ ECU3 100 7;",
             "-BA_REL_ \"RelSig\" BU_SG_REL_ ECU3 SG_ 100 Speed 5;",
             "-BO_ 100 Engine: 8 ECU1",
             "-BO_TX_BU_ 100 : ECU1,ECU3;",
             "-CM_ BO_ 100 \"Engine data\";",
             "-CM_ SG_ 100 Speed \"Vehicle speed\";",
             "-SG_MUL_VAL_ 100 Speed Mux 1-1;",
             "-SIG_GROUP_ 100 Grp 1 : Mux Speed;",
             "-SIG_TYPE_REF_ 100 Mode : ModeType;",
             "-VAL_ 100 Mode 0 \"Off\" 1 \"On\" ;",
         }},
        {"delete a receiving node",
         [](CDBCFileOperate& db) { return DeleteElement(db, Node(db, "ECU3")); },
         {
             "+ SG_ Mode : 24|2@1+ (1,0) [0|3] \"\" ",
             "+ SG_ Speed m1 : 8|16@1+ (1,0) [0|65535] \"km/h\" ECU2",
             "+BO_TX_BU_ 100 : ECU1;",
             "+BO_TX_BU_ 200 : ECU2;",
             "+BU_: ECU1 ECU2 Vector__XXX ",
             "+EV_ EnvA: 0 [0.000000|10.000000] \"\" 0.000000 1 DUMMY_NODE_VECTOR0 ECU1;",
             "- SG_ Mode : 24|2@1+ (1,0) [0|3] \"\" ECU3",
             "- SG_ Speed m1 : 8|16@1+ (1,0) [0|65535] \"km/h\" ECU2,ECU3",
             "-BA_REL_ \"RelMsg\" BU_BO_REL_ ECU3 100 7;",
             "-BA_REL_ \"RelSig\" BU_SG_REL_ ECU3 SG_ 100 Speed 5;",
             "-BO_TX_BU_ 100 : ECU1,ECU3;",
             "-BO_TX_BU_ 200 : ECU2,ECU3;",
             "-BU_: ECU1 ECU2 ECU3 Vector__XXX ",
             "-CM_ BU_ ECU3 \"Gateway\";",
             "-EV_ EnvA: 0 [0.000000|10.000000] \"\" 0.000000 1 DUMMY_NODE_VECTOR0 ECU3,ECU1;",
         }},
        {"delete a transmitting node",
         [](CDBCFileOperate& db) { return DeleteElement(db, Node(db, "ECU1")); },
         {
             "-",  // the blank line after the message's signals
             "+ SG_ Pressure : 0|8@1+ (1,0) [0|255] \"bar\" ",
             "+BU_: ECU2 ECU3 Vector__XXX ",
             "+EV_ EnvA: 0 [0.000000|10.000000] \"\" 0.000000 1 DUMMY_NODE_VECTOR0 ECU3;",
             "- SG_ Mode : 24|2@1+ (1,0) [0|3] \"\" ECU3",
             "- SG_ Mux M : 0|4@1+ (1,0) [0|15] \"\" ECU2",
             "- SG_ Pressure : 0|8@1+ (1,0) [0|255] \"bar\" ECU1",
             "- SG_ Speed m1 : 8|16@1+ (1,0) [0|65535] \"km/h\" ECU2,ECU3",
             "-BA_ \"Flag\" SG_ 100 Speed 1;",
             "-BA_ \"GenMsgCycleTime\" BO_ 100 20;",
             "-BA_REL_ \"RelMsg\" BU_BO_REL_ ECU3 100 7;",
             "-BA_REL_ \"RelSig\" BU_SG_REL_ ECU3 SG_ 100 Speed 5;",
             "-BO_ 100 Engine: 8 ECU1",
             "-BO_TX_BU_ 100 : ECU1,ECU3;",
             "-BU_: ECU1 ECU2 ECU3 Vector__XXX ",
             "-CM_ BO_ 100 \"Engine data\";",
             "-CM_ SG_ 100 Speed \"Vehicle speed\";",
             "-EV_ EnvA: 0 [0.000000|10.000000] \"\" 0.000000 1 DUMMY_NODE_VECTOR0 ECU3,ECU1;",
             "-SG_MUL_VAL_ 100 Speed Mux 1-1;",
             "-SIG_GROUP_ 100 Grp 1 : Mux Speed;",
             "-SIG_TYPE_REF_ 100 Mode : ModeType;",
             "-VAL_ 100 Mode 0 \"Off\" 1 \"On\" ;",
         }},
        {"delete message",
         [](CDBCFileOperate& db) { return DeleteElement(db, Message(db, 100)); },
         {
             "-",
             "- SG_ Mode : 24|2@1+ (1,0) [0|3] \"\" ECU3",
             "- SG_ Mux M : 0|4@1+ (1,0) [0|15] \"\" ECU2",
             "- SG_ Speed m1 : 8|16@1+ (1,0) [0|65535] \"km/h\" ECU2,ECU3",
             "-BA_ \"Flag\" SG_ 100 Speed 1;",
             "-BA_ \"GenMsgCycleTime\" BO_ 100 20;",
             "-BA_REL_ \"RelMsg\" BU_BO_REL_ ECU3 100 7;",
             "-BA_REL_ \"RelSig\" BU_SG_REL_ ECU3 SG_ 100 Speed 5;",
             "-BO_ 100 Engine: 8 ECU1",
             "-BO_TX_BU_ 100 : ECU1,ECU3;",
             "-CM_ BO_ 100 \"Engine data\";",
             "-CM_ SG_ 100 Speed \"Vehicle speed\";",
             "-SG_MUL_VAL_ 100 Speed Mux 1-1;",
             "-SIG_GROUP_ 100 Grp 1 : Mux Speed;",
             "-SIG_TYPE_REF_ 100 Mode : ModeType;",
             "-VAL_ 100 Mode 0 \"Off\" 1 \"On\" ;",
         }},
        {"delete a signal",
         [](CDBCFileOperate& db) { return DeleteElement(db, Signal(db, 100, "Speed")); },
         {
             "+SIG_GROUP_ 100 Grp 1 : Mux;",
             "- SG_ Speed m1 : 8|16@1+ (1,0) [0|65535] \"km/h\" ECU2,ECU3",
             "-BA_ \"Flag\" SG_ 100 Speed 1;",
             "-BA_REL_ \"RelSig\" BU_SG_REL_ ECU3 SG_ 100 Speed 5;",
             "-CM_ SG_ 100 Speed \"Vehicle speed\";",
             "-SG_MUL_VAL_ 100 Speed Mux 1-1;",
             "-SIG_GROUP_ 100 Grp 1 : Mux Speed;",
         }},
        {"delete the multiplexor",
         [](CDBCFileOperate& db) { return DeleteElement(db, Signal(db, 100, "Mux")); },
         {
             "+SIG_GROUP_ 100 Grp 1 : Speed;",
             "- SG_ Mux M : 0|4@1+ (1,0) [0|15] \"\" ECU2",
             "-SG_MUL_VAL_ 100 Speed Mux 1-1;",
             "-SIG_GROUP_ 100 Grp 1 : Mux Speed;",
         }},
    };
    // The fixture as the writer writes it, which reads back as itself: undo
    // must give these bytes.
    const std::string kFixture = Save(*ReadTolerantly(kRecords)->db);
    {
        // The writer's output must read back byte for byte with no warning, or the comparisons
        // below would mix reading and writing differences.
        auto read = ReadTolerantly(kFixture);
        ASSERT_EQ(Save(*read->db), kFixture);
        // The streamed text is evaluated only when the assertion fails, which is when warnings is
        // non-empty, so front() is never called on an empty vector.
        ASSERT_TRUE(read->sink.warnings.empty()) << read->sink.warnings.front().text;
    }
    for (const COpCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own read of the fixture, so one case's change cannot carry
        // into the next.
        auto read = ReadTolerantly(kFixture);
        CDBCFileOperate& db = *read->db;
        CModelChange change = c.op(db);
        // A refused operation would make the line comparison meaningless, so ASSERT ends the test
        // here.
        ASSERT_TRUE(change.Done());
        const std::string saved = Save(db);
        std::vector<std::string> expected = c.changed;
        // Sorted to match ChangedLines, which returns its lines sorted.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ChangedLines(kFixture, saved), expected);

        // The save reads back as itself, without a warning: no record names
        // what is gone or was renamed.
        auto again = ReadTolerantly(saved);
        // Each warning is reported separately, so a failure shows every record the reader objected
        // to.
        for (const auto& warning : again->sink.warnings) ADD_FAILURE() << warning.text;
        EXPECT_EQ(Save(*again->db), saved);

        // Undo must restore the fixture's exact bytes and leave the change no longer Done.
        UndoChange(db, change);
        EXPECT_EQ(Save(db), kFixture);
        EXPECT_FALSE(change.Done());
        // Redone and undone again, as an undo stack does.
        change = c.op(db);
        EXPECT_EQ(Save(db), saved);
        UndoChange(db, change);
        EXPECT_EQ(Save(db), kFixture);
    }
}

// The report says what changed for a status line, and a refused operation
// changes nothing.
TEST(ModelOps, ReportsWhatChangedAndRefusesThePseudoNode) {
    auto read = ReadTolerantly(kRecords);
    CDBCFileOperate& db = *read->db;
    // The multiplexor's rename alters three lines of the save, and two are counted: its
    // SG_MUL_VAL_ and SIG_GROUP_ records, giving the plural text.
    CModelChange rename = RenameSignal(db, Signal(db, 100, "Mux"), "Switch");
    EXPECT_EQ(rename.RecordsChanged(), 2u);
    EXPECT_EQ(rename.RecordsText(), "2 records naming it changed");
    UndoChange(db, rename);
    // Changed and removed counts share one sentence, with the singular "record" for a count of
    // one.
    CModelChange deleted = DeleteElement(db, Signal(db, 100, "Speed"));
    EXPECT_EQ(deleted.RecordsText(), "1 record naming it changed, 2 removed");
    UndoChange(db, deleted);
    // Every record about message 200 names it by identifier, so its rename changes no other record
    // and the report text is empty.
    EXPECT_EQ(RenameMessage(db, Message(db, 200), "Brakes").RecordsText(), "");

    // A node carrying the pseudo-node's name is appended; both rename and delete must be refused,
    // and the save before and after must match.
    auto pseudo = std::make_unique<CNODEData>(&db);
    pseudo->m_szName = "Vector__XXX";
    CNODEData& node = *db.AppendNode(std::move(pseudo));
    const std::string before = Save(db);
    EXPECT_FALSE(RenameNode(db, node, "Other").Done());
    EXPECT_FALSE(DeleteElement(db, node).Done());
    EXPECT_EQ(Save(db), before);
}

// CanDelete says beforehand what DeleteElement does: the pseudo-node and an
// element out of the tree are refused.
TEST(ModelOps, CanDeleteAnswersAsDeleteElementDoes) {
    auto read = ReadTolerantly(kRecords);
    CDBCFileOperate& db = *read->db;
    CSIGData& speed = Signal(db, 100, "Speed");
    // CanDelete is true for a transmitting node, a message and a signal that are all in the tree.
    EXPECT_TRUE(CanDelete(db, Node(db, "ECU1")));
    EXPECT_TRUE(CanDelete(db, Message(db, 200)));
    EXPECT_TRUE(CanDelete(db, speed));
    CModelChange deleted = DeleteElement(db, speed);
    ASSERT_TRUE(deleted.Done());
    // Once deleted, the signal is out of the tree, so CanDelete says false and a second delete is
    // refused; after the undo the same reference is deletable again.
    EXPECT_FALSE(CanDelete(db, speed));
    EXPECT_FALSE(DeleteElement(db, speed).Done());
    UndoChange(db, deleted);
    EXPECT_TRUE(CanDelete(db, speed));

    auto pseudo = std::make_unique<CNODEData>(&db);
    pseudo->m_szName = "Vector__XXX";
    CNODEData& node = *db.AppendNode(std::move(pseudo));
    EXPECT_FALSE(CanDelete(db, node));
    // The bus is refused as well.
    EXPECT_FALSE(CanDelete(db, db.m_bus));
}

// Two messages sharing an identifier: a record naming a signal belongs to the
// message that has the signal, one naming only the identifier to the first.
TEST(ModelOps, SharedIdentifierRecordsFollowTheirOwnMessage) {
    auto read = ReadTolerantly(test::Lines({
        "BU_: A",
        "BO_ 5 First: 8 A",
        " SG_ One : 0|8@1+ (1,0) [0|255] \"\" A",
        "BO_ 5 Second: 8 A",
        " SG_ Two : 0|8@1+ (1,0) [0|255] \"\" A",
        "SIG_GROUP_ 5 G1 1 : One;",
        "SIG_GROUP_ 5 G2 1 : Two;",
    }));
    CDBCFileOperate& db = *read->db;
    CMSGData& second = *db.m_arrNodes[0]->m_arrMessages[1];
    // G2 lists Two, which only Second has, so it follows Second to identifier 6; G1 lists only One
    // and keeps 5. Undo moves G2 back to 5.
    CModelChange change = ChangeMessageId(db, second, 6);
    ASSERT_EQ(db.m_vecSignalGroups.size(), 2u);
    EXPECT_EQ(db.m_vecSignalGroups[0].m_nMessageId, 5u);
    EXPECT_EQ(db.m_vecSignalGroups[1].m_nMessageId, 6u);
    UndoChange(db, change);
    EXPECT_EQ(db.m_vecSignalGroups[1].m_nMessageId, 5u);
}

// Every corpus file, each operation on its first message and what names it:
// the save reads back with no more warnings than the file gave (and strictly
// when the file's save did), and undo gives the save of the file as read.
TEST(ModelOps, CorpusSavesReadBackAndUndoGivesTheirBytes) {
    // Each operation takes the database and its chosen message; all six run in turn on the same
    // read, each undone before the next starts.
    const std::vector<
        std::pair<const char*, std::function<CModelChange(CDBCFileOperate&, CMSGData&)>>>
        ops = {
            {"rename transmitter",
             [](CDBCFileOperate& db, CMSGData& m) {
                 // Appending "_X" makes the new name differ from the old one.
                 return RenameNode(db, *m.m_pTransmitter, m.m_pTransmitter->m_szName + "_X");
             }},
            {"rename signal",
             [](CDBCFileOperate& db, CMSGData& m) {
                 CSIGData& signal = *m.m_arrSignals.front();
                 return RenameSignal(db, signal, signal.m_szName + "_X");
             }},
            {"message identifier",
             [](CDBCFileOperate& db, CMSGData& m) {
                 return ChangeMessageId(db, m, LowestFreeMessageId(db));
             }},
            {"delete signal",
             [](CDBCFileOperate& db, CMSGData& m) {
                 return DeleteElement(db, *m.m_arrSignals.front());
             }},
            {"delete message",
             [](CDBCFileOperate& db, CMSGData& m) { return DeleteElement(db, m); }},
            {"delete transmitter",
             [](CDBCFileOperate& db, CMSGData& m) { return DeleteElement(db, *m.m_pTransmitter); }},
        };
    size_t files = 0;
    size_t strictFiles = 0;
    for (const auto& path : test::CorpusFiles()) {
        SCOPED_TRACE(path.string());
        auto read = ReadTolerantly(test::ReadAll(path));
        CDBCFileOperate& db = *read->db;
        const std::string original = Save(db);
        // The warning baseline and strictness are measured on the save of the file as read, the
        // same text every undo is compared with.
        const size_t warnings = ReadTolerantly(original)->sink.warnings.size();
        // Only when the strict loader accepts this save with result 1 must each operation's save
        // load strictly too.
        const bool strict = test::LoadText(original)->result == 1;
        // The first message, scanning nodes in order, that has a signal and is not under a
        // pseudo-node name; the signal operations take front(), which needs a signal. Files with
        // no such message are skipped and not counted.
        CMSGData* message = nullptr;
        for (auto& node : db.m_arrNodes) {
            for (auto& m : node->m_arrMessages) {
                if (message == nullptr && !m->m_arrSignals.empty() &&
                    !IsPseudoNodeName(node->m_szName)) {
                    message = m.get();
                }
            }
        }
        if (message == nullptr) continue;
        ++files;
        if (strict) ++strictFiles;
        for (const auto& [what, op] : ops) {
            SCOPED_TRACE(what);
            // message is found once and reused for every operation, which depends on the undo
            // after each one restoring the model.
            CModelChange change = op(db, *message);
            ASSERT_TRUE(change.Done());
            const std::string saved = Save(db);
            auto again = ReadTolerantly(saved);
            // The save may read back with no more warnings than the file's own save gave.
            EXPECT_LE(again->sink.warnings.size(), warnings);
            EXPECT_EQ(Save(*again->db), saved);
            if (strict) {
                EXPECT_EQ(test::LoadText(saved)->result, 1);
            }
            UndoChange(db, change);
            // ASSERT rather than EXPECT: a failed undo ends the test, since every later operation
            // would otherwise start from a changed model.
            ASSERT_EQ(Save(db), original);
        }
    }
    // Prints how many files were exercised, since files without a usable message are skipped
    // without any failure.
    std::printf("corpus: %zu files (%zu strict), %zu operations each\n", files, strictFiles,
                ops.size());
}

}  // namespace
}  // namespace kestrel
