// Comparison of two databases: what each kind of change prints.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "core/diff/Diff.h"
#include "core/document/DocumentCore.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {
namespace {

using test::LoadText;

// The base file: four nodes, a value table, messages 416 (0x1A0) and 512 (0x200), an environment
// variable, comments, two attribute definitions with defaults, a message attribute value and
// signal value descriptions. Lines end with LF only.
const std::string kBase = R"(VERSION ""

NS_ :

BS_:

BU_: ECU Gateway Dash Spare

VAL_TABLE_ Gears 0 "P" 1 "R" ;

BO_ 416 ENGINE_DATA: 8 ECU
 SG_ Rpm : 0|16@1+ (0.25,0) [0|16383] "rpm" Dash
 SG_ Temp : 16|8@1+ (1,-40) [-40|215] "degC" Dash,Gateway

BO_ 512 BODY: 4 Gateway
 SG_ Door : 0|1@1+ (1,0) [0|1] "" Dash
 SG_ Lamp : 24|1@1+ (1,0) [0|1] "" Dash

EV_ Light: 0 [0|1] "" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;

CM_ "net";
CM_ BU_ ECU "engine ecu";
CM_ BO_ 416 "Engine";
CM_ SG_ 416 Rpm "speed";
BA_DEF_ BO_ "GenMsgCycleTime" INT 0 1000;
BA_DEF_ SG_ "Start" INT 0 10;
BA_DEF_DEF_ "GenMsgCycleTime" 100;
BA_DEF_DEF_ "Start" 0;
BA_ "GenMsgCycleTime" BO_ 416 20;
VAL_ 416 Temp 0 "cold" 1 "warm" ;
)";

// kBase with each (from, to) replaced once, in order.
std::string Edit(const std::vector<std::pair<std::string, std::string>>& edits) {
    // Edits are applied one after another to the first occurrence of each `from`, so a later edit
    // sees the text produced by earlier ones. A `from` that is not found fails the test but leaves
    // the text unchanged, and the remaining edits still run.
    std::string text = kBase;
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// Flattens the entries into printed lines, in the order `DiffDatabases` returns them, so each case
// compares both the text and the order of its lines.
std::vector<std::string> DiffLines(const CDBCFileOperate& oldDb, const CDBCFileOperate& newDb) {
    std::vector<std::string> lines;
    for (const diff::CDiffEntry& entry : diff::DiffDatabases(oldDb, newDb)) {
        diff::AppendEntryLines(entry, lines);
    }
    return lines;
}

TEST(Diff, EachKindOfChangePrintsItsLines) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<std::string> lines;
    };
    // Moving Rpm after Temp prints nothing, so signal order within a message is not a change. A
    // rename is printed with ">" only when every reference follows it. For example, Gateway is
    // also changed as Temp's receiver and as BODY's transmitter. Adding bit 31 to 512 gives
    // 2147484160, which is printed as "0x200x". Because the identifier differs, that case is a
    // whole add and a whole remove, each with its signals. Lamp keeps its fields but moves from
    // BODY to ENGINE_DATA, so it prints as a single move.
    const Case cases[] = {
        {"nothing changed", {}, {}},
        {"signals in another order",
         {{" SG_ Rpm : 0|16@1+ (0.25,0) [0|16383] \"rpm\" Dash\n", ""},
          {"\"degC\" Dash,Gateway\n",
           "\"degC\" Dash,Gateway\n SG_ Rpm : 0|16@1+ (0.25,0) [0|16383] \"rpm\" Dash\n"}},
         {}},
        {"node added", {{"Dash Spare", "Dash Spare Body"}}, {"+ BU_ Body"}},
        {"node removed", {{"Dash Spare", "Dash"}}, {"- BU_ Spare"}},
        // The transmitter and receivers that name it follow the rename.
        {"node renamed",
         {{"ECU Gateway Dash", "ECU Gw Dash"}, {"Dash,Gateway", "Dash,Gw"}, {"4 Gateway", "4 Gw"}},
         {"> BU_ Gateway -> Gw"}},
        {"node comment",
         {{"\"engine ecu\"", "\"motor\""}},
         {"~ BU_ ECU: comment \"engine ecu\" -> \"motor\""}},
        {"message fields",
         {{"BODY: 4 Gateway", "BODY: 8 ECU"},
          {"CM_ \"net\";", "CM_ \"net\";\nCM_ BO_ 512 \"doors\";"}},
         {"~ BO_ 0x200 BODY: size 4 -> 8", "~ BO_ 0x200 BODY: transmitter Gateway -> ECU",
          "~ BO_ 0x200 BODY: comment (none) -> \"doors\""}},
        {"message renamed",
         {{"BO_ 416 ENGINE_DATA:", "BO_ 416 ENGINE:"}},
         {"> BO_ 0x1A0 ENGINE_DATA -> 0x1A0 ENGINE"}},
        {"message added and removed, extended identifier",
         {{"BO_ 512 BODY: 4 Gateway", "BO_ 2147484160 BODY: 4 Gateway"}},
         {"+ BO_ 0x200x BODY: 4 Gateway", "+ SG_ BODY.Door : 0|1@1+ (1,0) [0|1] \"\" Dash",
          "+ SG_ BODY.Lamp : 24|1@1+ (1,0) [0|1] \"\" Dash", "- BO_ 0x200 BODY: 4 Gateway",
          "- SG_ BODY.Door : 0|1@1+ (1,0) [0|1] \"\" Dash",
          "- SG_ BODY.Lamp : 24|1@1+ (1,0) [0|1] \"\" Dash"}},
        {"every field of a signal",
         {{"SG_ Rpm : 0|16@1+ (0.25,0) [0|16383] \"rpm\" Dash",
           "SG_ Rpm M : 32|12@0- (0.5,10) [1|100] \"1/min\" Gateway,Dash"}},
         {"~ SG_ ENGINE_DATA.Rpm: multiplexing (none) -> M",
          "~ SG_ ENGINE_DATA.Rpm: start bit 0 -> 32", "~ SG_ ENGINE_DATA.Rpm: length 16 -> 12",
          "~ SG_ ENGINE_DATA.Rpm: byte order Intel -> Motorola",
          "~ SG_ ENGINE_DATA.Rpm: sign unsigned -> signed",
          "~ SG_ ENGINE_DATA.Rpm: factor 0.25 -> 0.5", "~ SG_ ENGINE_DATA.Rpm: offset 0 -> 10",
          "~ SG_ ENGINE_DATA.Rpm: minimum 0 -> 1", "~ SG_ ENGINE_DATA.Rpm: maximum 16383 -> 100",
          "~ SG_ ENGINE_DATA.Rpm: unit \"rpm\" -> \"1/min\"",
          "~ SG_ ENGINE_DATA.Rpm: receivers Dash -> Gateway,Dash"}},
        {"signal comment, values and attribute",
         {{"\"speed\"", "\"engine speed\""},
          {"VAL_ 416 Temp 0 \"cold\" 1 \"warm\" ;", "VAL_ 416 Temp 0 \"cold\" 1 \"hot\" ;"},
          {"BA_ \"GenMsgCycleTime\" BO_ 416 20;",
           "BA_ \"GenMsgCycleTime\" BO_ 416 20;\nBA_ \"Start\" SG_ 416 Rpm 3;"}},
         {"~ SG_ ENGINE_DATA.Rpm: comment \"speed\" -> \"engine speed\"",
          "~ SG_ ENGINE_DATA.Rpm: BA_ Start (none) -> 3",
          "~ SG_ ENGINE_DATA.Temp: values 0 \"cold\" 1 \"warm\" -> 0 \"cold\" 1 \"hot\""}},
        {"signal added and removed",
         {{" SG_ Door : 0|1@1+ (1,0) [0|1] \"\" Dash\n", ""},
          {"\"rpm\" Dash\n",
           "\"rpm\" Dash\n SG_ OilTemp : 40|8@1+ (1,-40) [-40|215] \"degC\" Dash\n"}},
         {"+ SG_ ENGINE_DATA.OilTemp : 40|8@1+ (1,-40) [-40|215] \"degC\" Dash",
          "- SG_ BODY.Door : 0|1@1+ (1,0) [0|1] \"\" Dash"}},
        {"signal renamed",
         {{"SG_ Rpm :", "SG_ Speed :"}, {"CM_ SG_ 416 Rpm", "CM_ SG_ 416 Speed"}},
         {"> SG_ ENGINE_DATA.Rpm -> ENGINE_DATA.Speed"}},
        {"signal moved to another message",
         {{" SG_ Lamp : 24|1@1+ (1,0) [0|1] \"\" Dash\n", ""},
          {"\"rpm\" Dash\n", "\"rpm\" Dash\n SG_ Lamp : 24|1@1+ (1,0) [0|1] \"\" Dash\n"}},
         {"> SG_ BODY.Lamp -> ENGINE_DATA.Lamp"}},
        {"message attribute value",
         {{"BO_ 416 20;", "BO_ 416 50;"}},
         {"~ BO_ 0x1A0 ENGINE_DATA: BA_ GenMsgCycleTime 20 -> 50"}},
        {"attribute definitions",
         {{"INT 0 1000;", "INT 0 2000;"},
          {"BA_DEF_DEF_ \"GenMsgCycleTime\" 100;", "BA_DEF_DEF_ \"GenMsgCycleTime\" 10;"},
          {"BA_DEF_ SG_ \"Start\" INT 0 10;", "BA_DEF_ BU_ \"Level\" STRING ;"},
          {"BA_DEF_DEF_ \"Start\" 0;", "BA_DEF_DEF_ \"Level\" \"low\";"}},
         {"+ BA_DEF_ BU_ Level STRING ; default \"low\";",
          "~ BA_DEF_ BO_ GenMsgCycleTime: definition INT 0 1000 ; -> INT 0 2000 ;",
          "~ BA_DEF_ BO_ GenMsgCycleTime: default 100 ; -> 10 ;",
          "- BA_DEF_ SG_ Start INT 0 10 ; default 0 ;"}},
        {"value type",
         {{"VAL_ 416 Temp", "SIG_VALTYPE_ 416 Rpm : 2;\nVAL_ 416 Temp"}},
         {"~ SG_ ENGINE_DATA.Rpm: value type (none) -> 2"}},
        {"node attribute value",
         {{"BA_DEF_ SG_ \"Start\" INT 0 10;", "BA_DEF_ BU_ \"Start\" INT 0 10;"},
          {"BA_ \"GenMsgCycleTime\" BO_ 416 20;",
           "BA_ \"GenMsgCycleTime\" BO_ 416 20;\nBA_ \"Start\" BU_ Dash 4;"}},
         {"~ BU_ Dash: BA_ Start (none) -> 4", "+ BA_DEF_ BU_ Start INT 0 10 ; default 0 ;",
          "- BA_DEF_ SG_ Start INT 0 10 ; default 0 ;"}},
        {"network comment",
         {{"CM_ \"net\";", "CM_ \"bus\";"}},
         {"~ network: comment \"net\" -> \"bus\""}},
        {"further comments of the network and of a signal",
         {{"CM_ \"net\";", "CM_ \"net\";\nCM_ \"IMPORT common.dbc\";"},
          {"CM_ SG_ 416 Rpm \"speed\";", "CM_ SG_ 416 Rpm \"speed\";\nCM_ SG_ 416 Rpm \"x\";"}},
         {"~ SG_ ENGINE_DATA.Rpm: comment 2 (none) -> \"x\"",
          "~ network: comment 2 (none) -> \"IMPORT common.dbc\""}},
        {"value tables",
         {{"VAL_TABLE_ Gears 0 \"P\" 1 \"R\" ;",
           "VAL_TABLE_ Gears 0 \"P\" 1 \"R\" 2 \"N\" ;\nVAL_TABLE_ Doors 0 \"shut\" ;"}},
         {"~ VAL_TABLE_ Gears: values 0 \"P\" 1 \"R\" -> 0 \"P\" 1 \"R\" 2 \"N\"",
          "+ VAL_TABLE_ Doors 0 \"shut\""}},
        {"environment variable",
         {{"EV_ Light: 0 [0|1] \"\" 0 1", "EV_ Light: 0 [0|5] \"lx\" 0 1"}},
         {"~ EV_ Light: maximum 1 -> 5", "~ EV_ Light: unit \"\" -> \"lx\""}},
    };
    // The expected lines in "every field of a signal" follow the order: multiplexing, start bit,
    // length, byte order, sign, factor, offset, minimum, maximum, unit, receivers. Moving Start
    // from signals to nodes prints the node value first, then the new definition, then the removed
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both texts are loaded afresh for each case and must both load before their differences
        // are compared.
        const auto oldDb = LoadText(kBase);
        const auto newDb = LoadText(Edit(c.edits));
        ASSERT_EQ(oldDb->result, 1);
        ASSERT_EQ(newDb->result, 1);
        EXPECT_EQ(DiffLines(*oldDb->db, *newDb->db), c.lines);
    }
}

// Records only the tolerant reader keeps: transmitter lists, signal groups and
// statements held as text.
TEST(Diff, TolerantRecordsPrintTheirLines) {
    // These records are read only with the tolerant reader. Each changed field of a transmitter
    // list, a multiplexed value range or a signal group prints its own "~" line. The relation
    // definition is kept as text, so a change prints as the new text added and the old text
    // removed.
    const std::string old =
        kBase + "BO_TX_BU_ 416 : ECU;\nSIG_GROUP_ 416 Grp 1 : Rpm Temp;\n" +
        "BA_DEF_REL_ BU_SG_REL_ \"Rel\" INT 0 1;\nSG_MUL_VAL_ 416 Temp Rpm 0-3;\n";
    const std::string changed =
        kBase + "BO_TX_BU_ 416 : ECU,Gateway;\n" +
        "SIG_GROUP_ 416 Grp 2 : Rpm;\nBA_DEF_REL_ BU_SG_REL_ \"Rel\" INT 0 2;\n" +
        "SG_MUL_VAL_ 416 Temp Rpm 0-3, 5-5;\n";
    CNullMessageSink sink;
    CReadOptions tolerant;
    tolerant.m_bTolerant = true;
    CDBCFileOperate oldDb;
    CDBCFileOperate newDb;
    ASSERT_EQ(OpenDatabaseBytes(old, oldDb, sink, nullptr, tolerant), EOpenResult::kOpened);
    ASSERT_EQ(OpenDatabaseBytes(changed, newDb, sink, nullptr, tolerant), EOpenResult::kOpened);
    // In the expected order, the message's transmitter list and the signal's value ranges come
    // before the group lines, which come before the definition text.
    const std::vector<std::string> expected = {
        "~ BO_ 0x1A0 ENGINE_DATA: BO_TX_BU_ ECU -> ECU,Gateway",
        "~ SG_ ENGINE_DATA.Temp: SG_MUL_VAL_ Rpm 0-3 -> Rpm 0-3, 5-5",
        "~ SIG_GROUP_ 0x1A0 Grp: repetitions 1 -> 2",
        "~ SIG_GROUP_ 0x1A0 Grp: signals Rpm Temp -> Rpm",
        "+ BA_DEF_REL_ BU_SG_REL_ \"Rel\" INT 0 2;",
        "- BA_DEF_REL_ BU_SG_REL_ \"Rel\" INT 0 1;",
    };
    EXPECT_EQ(DiffLines(oldDb, newDb), expected);
}

// A real file shows no difference against itself nor against its own save.
TEST(Diff, CorpusFileIsSameAsItselfAndItsSave) {
    // Skipped when no corpus files are found.
    const auto files = test::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    CNullMessageSink sink;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        const std::string bytes = test::ReadAll(path);
        CReadOptions options;
        CDBCFileOperate first;
        // Strict reading is tried first. If strict reading does not open the file, the tolerant
        // options are kept for the second read and for re-reading the save, so all three reads of
        // a file use the same reader.
        if (OpenDatabaseBytes(bytes, first, sink, nullptr, options) != EOpenResult::kOpened) {
            options.m_bTolerant = true;
            ASSERT_EQ(OpenDatabaseBytes(bytes, first, sink, nullptr, options),
                      EOpenResult::kOpened);
        }
        // Reading the same bytes twice must give databases with no differences between them.
        CDBCFileOperate again;
        ASSERT_EQ(OpenDatabaseBytes(bytes, again, sink, nullptr, options), EOpenResult::kOpened);
        EXPECT_EQ(DiffLines(first, again), std::vector<std::string>());
        std::string written;
        // The save is re-read with the same options and must also show no differences from the
        // first read.
        BuildDbcText(first, written);
        CDBCFileOperate saved;
        ASSERT_EQ(OpenDatabaseBytes(written, saved, sink, nullptr, options), EOpenResult::kOpened);
        EXPECT_EQ(DiffLines(first, saved), std::vector<std::string>());
    }
}

}  // namespace
}  // namespace kestrel
