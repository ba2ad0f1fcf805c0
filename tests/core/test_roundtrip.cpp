// Reading a file, saving it and reading the result gives the same database, and
// saving that database again gives the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "StatementCompare.h"
#include "TestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/model/Compare.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {
namespace {

// Reads in binary mode, so "\r\n" and bytes beyond ASCII reach the reader unchanged.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records how far a trip got. Each flag becomes true only if every flag above it did. first holds
// the original text's database and second the database read back from the written text.
struct CRoundTrip {
    bool loaded = false;     // the original text loads
    bool reloaded = false;   // the written text loads
    bool same = false;       // and gives the same database
    bool sameBytes = false;  // and writing that one gives the same text
    // Filled by CompareDatabases with a text naming the first field that differs.
    std::string difference;
    std::string written;
    std::unique_ptr<CDBCFileOperate> first = std::make_unique<CDBCFileOperate>();
    std::unique_ptr<CDBCFileOperate> second = std::make_unique<CDBCFileOperate>();
};

// Load, write, reload, compare, then write again. The first stage that fails returns at once,
// leaving the later flags false. The null sink drops every box the reader raises.
std::unique_ptr<CRoundTrip> RoundTrip(std::string_view bytes) {
    auto trip = std::make_unique<CRoundTrip>();
    CNullMessageSink sink;
    trip->loaded = OpenDatabaseBytes(bytes, *trip->first, sink) == EOpenResult::kOpened;
    if (!trip->loaded) return trip;
    BuildDbcText(*trip->first, trip->written);
    trip->reloaded = OpenDatabaseBytes(trip->written, *trip->second, sink) == EOpenResult::kOpened;
    if (!trip->reloaded) return trip;
    trip->same = CompareDatabases(*trip->first, *trip->second, &trip->difference);
    std::string again;
    // Writing the reread database must reproduce the first written text byte for byte, so the
    // writer is stable on its own output.
    BuildDbcText(*trip->second, again);
    trip->sameBytes = again == trip->written;
    return trip;
}

// The load stages are asserted, because comparing makes no sense without both databases. In gtest
// a fatal assertion here returns only from this helper, so a looping caller moves on to its next
// case.
void ExpectRoundTrip(const CRoundTrip& trip) {
    ASSERT_TRUE(trip.loaded);
    ASSERT_TRUE(trip.reloaded) << trip.written;
    EXPECT_TRUE(trip.same) << trip.difference << "\n" << trip.written;
    EXPECT_TRUE(trip.sameBytes);
}

TEST(RoundTrip, FixtureWithEverySectionKeepsEveryField) {
    const auto trip =
        RoundTrip(ReadAll(std::filesystem::path(KESTREL_TEST_DATA_DIR) / "writer/everything.dbc"));
    ExpectRoundTrip(*trip);

    // What the comparison relies on is really there after the round trip.
    const CDBCFileOperate& db = *trip->second;
    // The indexes below follow the fixture's layout. Messages are reached through their
    // transmitting node, and signals by their position in the message.
    ASSERT_EQ(db.m_arrNodes.size(), 4u);
    const CMSGData& engine = *db.m_arrNodes[0]->m_arrMessages[0];
    EXPECT_EQ(engine.m_arrSignals[1]->m_nMuxMode, kMuxMultiplexor);
    EXPECT_EQ(engine.m_arrSignals[3]->m_nMuxMode, kMuxMultiplexed);
    EXPECT_EQ(engine.m_arrSignals[3]->m_nMuxValue, 1);
    EXPECT_EQ(engine.m_arrSignals[4]->Factor(), 1e-7);
    // The smallest 64-bit integer must come back exactly as an integer minimum.
    EXPECT_EQ(engine.m_arrSignals[5]->m_minimum.AsInt(), INT64_MIN);
    const CSIGData& precise = *db.m_arrNodes[2]->m_arrMessages[0]->m_arrSignals[1];
    EXPECT_EQ(precise.m_nNumberKind, ENumberKind::Double);
    // 0.30000000000000004 differs from 0.3 only in the last bits of a double, so the written text
    // must carry full double precision.
    EXPECT_EQ(precise.Minimum(), 0.30000000000000004);
    EXPECT_EQ(db.m_vecValueTables.size(), 2u);
    ASSERT_EQ(db.m_vecEnvVars.size(), 2u);
    EXPECT_EQ(db.m_vecEnvVars[1].m_szAccessNodes, "Engine,Dash;");
    // The embedded line feed and the single byte 0xE9 must both survive the trip.
    EXPECT_EQ(db.m_szNetworkComment, "Network comment with a line break\nand \xe9 non-ASCII bytes");
}

// Small files whose content the writer has to take care to keep.
TEST(RoundTrip, FilesThatNeedCare) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Each text must load, write, reload to an equal database and write again to the same bytes.
    // Several are malformed on purpose: open quotes, cut lines, NaN and infinite scaling, negative
    // identifiers, and definitions repeated or shared between object kinds.
    const Case cases[] = {
        {"two node lists, each ended by its pseudo-node",
         test::Lines({"BU_: A", "BU_: B", "BO_ 1 M: 8 B", "BO_ 2 N: 8 Vector__XXX"})},
        {"no node list at all", test::Lines({"BS_:", "CM_ \"only a comment\";"})},
        {"only the pseudo-node", test::Lines({"BU_: Vector__XXX"})},
        {"signal line with nothing after the keyword",
         test::Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_"})},
        {"signal name that opens a quote",
         test::Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ \"name : 0|8@1+"})},
        {"unit that opens a quote",
         test::Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S : 0|8@1+ (1,0) [0|1] \"km h A"})},
        {"infinite and NaN scaling",
         test::Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S : 0|8@1+ (1e999,1e999) [-1e999|1e999] \"\"",
                      " SG_ N : 8|8@1+ (nan.,nan.) [nan.|-nan.] \"\""})},
        {"environment variable range whose infinite maximum runs into other fields",
         test::Lines(
             {"BU_: A", "EV_ Mode: 0 \"x |1e999) [y|2 z|3]\" \"\" 0 1 DUMMY_NODE_VECTOR0 A;"})},
        {"negative identifiers and switch values",
         test::Lines({"BU_: A", "BO_ -5 M: 8 A", " SG_ S m-3 : 0|8@1+ (1,0) [0|1] \"\" A",
                      "CM_ BO_ -5 \"negative\";", "BA_DEF_ BO_ \"X\" INT -10 10;",
                      "BA_ \"X\" BO_ -5 -7;"})},
        {"message without name and transmitter", test::Lines({"BU_: A B", "BO_ 7"})},
        {"attribute defined twice in one list",
         test::Lines({"BU_: A", "BA_DEF_ BU_ \"X\" INT 0 9;", "BA_DEF_ BU_ \"X\" INT 0 5;",
                      "BA_DEF_DEF_ \"X\" 4;", "BA_ \"X\" BU_ A 3;"})},
        {"same attribute name for nodes and messages",
         test::Lines({"BU_: A", "BA_DEF_ BU_ \"X\" STRING ;", "BA_DEF_ BO_ \"X\" INT 0 99;",
                      "BA_DEF_DEF_ \"X\" \"12\";"})},
        {"same attribute name as integer and floating number",
         test::Lines({"BU_: A", "BA_DEF_ BO_ \"X\" INT 0 9;", "BA_DEF_ SG_ \"X\" FLOAT 0 9;",
                      "BA_DEF_DEF_ \"X\" 0.25;"})},
        {"default given after the values",
         test::Lines(
             {"BU_: A", "BA_DEF_ \"X\" FLOAT 0 1;", "BA_ \"X\" 0.25;", "BA_DEF_DEF_ \"X\" 0.5;"})},
        {"value type that turns integers into doubles",
         test::Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S : 0|32@1- (3,1) [-5|7] \"\" A",
                      "SIG_VALTYPE_ 1 S : 2;"})},
        {"value type line for an integer signal",
         test::Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S : 0|32@1- (3,1) [-5|7] \"\" A",
                      "SIG_VALTYPE_ 1 S : 0;"})},
        {"value type line for a signal read with floating texts",
         test::Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S : 0|8@1+ (0.0,nan0) [0|1] \"\" A",
                      "SIG_VALTYPE_ 1 S : 0;"})},
        {"environment variable written without a colon",
         test::Lines(
             {"BU_: A", "EV_ E 2 [1|2] \"u\" 3 4 DUMMY_NODE_VECTOR0 A;", "VAL_ E 0 \"x\";"})},
        {"receivers with blanks and unknown names",
         test::Lines(
             {"BU_: A B", "BO_ 1 M: 8 A", " SG_ S : 0|8@1+ (1,0) [0|1] \"\" B , Nobody,A"})},
        {"comment with lone carriage returns and line feeds",
         test::Lines({"BU_: A", "CM_ BU_ A \"one\rtwo\nthree\r\n\";"})},
        {"quoted message and environment variable names",
         test::Lines({"BU_: A", "BO_ 1 \"quoted name\" 8 A", "BO_ 2 \"\" 8 A",
                      "EV_ \"quoted name\" 1 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 A;"})},
        {"value table name that opens a quote", test::Lines({"BU_: A", "VAL_TABLE_ \"open;"})},
        {"attribute texts holding a double quote",
         test::Lines({"BU_: A", "BO_ 1 M: 8 A", "BA_DEF_ BO_ a\"b STRING ;",
                      "BA_DEF_ \"N\" STRING ;", "BA_DEF_DEF_ a\"b x\"y;", "BA_ \"N\" x\"y;",
                      "BA_ a\"b BO_ 1 \"in \"quotes\"\";"})},
        {"texts with bytes beyond ASCII", test::Lines({"BU_: M\xfcller",
                                                       "BO_ 1 Gr\xf6\xdf"
                                                       "e: 8 M\xfcller",
                                                       " SG_ S : 0|8@1+ (1,0) [0|1] \"\xb0"
                                                       "C\" M\xfcller",
                                                       "VAL_ 1 S 0 \"\x80\xff\";"})},
    };
    // The name labels any failure, since each case goes through the same helper.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRoundTrip(*RoundTrip(c.text));
    }
}

// The comparison itself: every kind of field it must see is reported.
TEST(RoundTrip, ComparisonNamesTheFirstFieldThatDiffers) {
    // The fixture is loaded twice, and one copy is changed per case.
    const std::string text =
        ReadAll(std::filesystem::path(KESTREL_TEST_DATA_DIR) / "writer/everything.dbc");
    struct Case {
        const char* expected;  // part of the difference text
        std::function<void(CDBCFileOperate&)> change;
    };
    // Picks signal s of message m of node n. The indexes are 0-based, while the difference text
    // counts from 1, so (0, 0, 0) is reported as "signal 1 (Speed)".
    auto signal = [](CDBCFileOperate& db, int n, int m, int s) -> CSIGData& {
        return *db.m_arrNodes[static_cast<size_t>(n)]
                    ->m_arrMessages[static_cast<size_t>(m)]
                    ->m_arrSignals[static_cast<size_t>(s)];
    };
    // Each case changes one field of b, and the difference text must contain the expected words,
    // which name the element by position and name, then the field.
    const Case cases[] = {
        {"signal 1 (Speed): factor",
         [&](CDBCFileOperate& db) { signal(db, 0, 0, 0).m_factor = CSigNumber::FromDouble(0.02); }},
        {"signal 2 (Mode): number of receivers",
         [&](CDBCFileOperate& db) { signal(db, 0, 0, 1).m_arrReceivers.clear(); }},
        {"signal 2 (Mode): receiver node",
         [&](CDBCFileOperate& db) {
             // Swapping in a different node keeps the receiver count at one, so only the
             // receiver's identity differs.
             signal(db, 0, 0, 1).m_arrReceivers[0] = db.m_arrNodes[2].get();
         }},
        {"signal 3 (Rpm): multiplexer value",
         [&](CDBCFileOperate& db) { signal(db, 0, 0, 2).m_nMuxValue = 5; }},
        {"signal 1 (Speed): value type line",
         [&](CDBCFileOperate& db) { signal(db, 0, 0, 0).m_bHasValueType = 0; }},
        {"signal 2 (Mode): value descriptions",
         [&](CDBCFileOperate& db) {
             // MutableRare gives access to the signal's rare block, where the value descriptions
             // live.
             signal(db, 0, 0, 1).MutableRare().m_szValueDescs += " 2 \"x\"";
         }},
        {"signal 1 (Speed) attribute value 1 (GenSigStartValue): value",
         [&](CDBCFileOperate& db) {
             signal(db, 0, 0, 0).MutableRare().m_vecAttrValues[0].m_value.m_float = 1.0;
         }},
        {"message 1 (Extended): transmitter node",
         [&](CDBCFileOperate& db) {
             // Only the transmitter pointer changes, and the message stays listed under node 2.
             db.m_arrNodes[2]->m_arrMessages[0]->m_pTransmitter = db.m_arrNodes[0].get();
         }},
        {"node 1 (Engine): comment",
         [&](CDBCFileOperate& db) { db.m_arrNodes[0]->m_szComment.clear(); }},
        {"node definition 1 (NodeLayer): default",
         [&](CDBCFileOperate& db) { db.m_vecNodeAttrDefs[0].m_default.m_int = 0; }},
        {"message definition 3 (Weight): maximum",
         [&](CDBCFileOperate& db) { db.m_vecMessageAttrDefs[2].m_dMax = 2e-9; }},
        {"network value 1 (BusType): value",
         [&](CDBCFileOperate& db) { db.m_vecNetworkAttrValues[0].m_value.m_text = "CAN"; }},
        {"environment variable 1 (EnvTemp): initial value",
         [&](CDBCFileOperate& db) { db.m_vecEnvVars[0].m_dInitial = 0; }},
        {"environment variable 2 (EnvMode): access nodes",
         [&](CDBCFileOperate& db) { db.m_vecEnvVars[1].m_szAccessNodes = "Engine;"; }},
        {"value table 1 (OnOff): text",
         [&](CDBCFileOperate& db) { db.m_vecValueTables[0].m_szText.clear(); }},
        {"network comment", [&](CDBCFileOperate& db) { db.m_szNetworkComment += "!"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CDBCFileOperate a;
        CDBCFileOperate b;
        CNullMessageSink sink;
        ASSERT_EQ(OpenDatabaseBytes(text, a, sink), EOpenResult::kOpened);
        ASSERT_EQ(OpenDatabaseBytes(text, b, sink), EOpenResult::kOpened);
        std::string difference;
        // The two unchanged loads must compare equal first, so the failure below can only come
        // from the change.
        ASSERT_TRUE(CompareDatabases(a, b, &difference)) << difference;
        c.change(b);
        // The same difference string is reused and must now name the changed field.
        EXPECT_FALSE(CompareDatabases(a, b, &difference));
        EXPECT_NE(difference.find(c.expected), std::string::npos) << difference;
    }
}

// What the strict reader leaves out by design: relation definitions and
// defaults, which it reports once and reads no further.
bool StrictDrops(const test::CStatement& statement) {
    // Statements with these keywords are exempt from the missing statement check.
    return statement.keyword == "BA_DEF_REL_" || statement.keyword == "BA_DEF_DEF_REL_";
}

// Every corpus file that loads must round trip, and each of its statements must appear in the
// saved text with the same meaning. Files the reader refuses are skipped.
TEST(RoundTrip, EveryCorpusFileThatLoads) {
    const std::filesystem::path dir = std::filesystem::path(KESTREL_CORPUS_DIR) / "opendbc";
    // Skips the test instead of failing when the corpus is not present.
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".dbc") files.push_back(entry.path());
    }
    // directory_iterator gives no fixed order, so sorting keeps the order of failures the same
    // between runs.
    std::sort(files.begin(), files.end());
    int tripped = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const std::string original = ReadAll(path);
        const auto trip = RoundTrip(original);
        // A refused file is not a failure here; other tests cover refusals.
        if (!trip->loaded) continue;
        ExpectRoundTrip(*trip);
        // Each statement of the original is in the save with the same meaning.
        const auto missing = test::MissingStatements(original, trip->written, StrictDrops);
        EXPECT_TRUE(missing.empty()) << test::Describe(missing);
        ++tripped;
    }
    // Without this check, a corpus where no file loads would pass with nothing tested.
    EXPECT_GT(tripped, 0);
}

}  // namespace
}  // namespace kestrel
