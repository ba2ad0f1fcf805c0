// The tolerant reader: every construct beyond the strict reader opens, is kept
// and is written back in its section; what names nothing of the file is kept
// as text and warned about; a saved file reads back the same.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "StatementCompare.h"
#include "TestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/model/Compare.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {
namespace {

using test::CWarningSink;

struct CTolerantTrip {
    CWarningSink sink;
    EOpenResult opened = EOpenResult::kIoError;
    bool same = false;
    bool sameBytes = false;
    std::string difference;
    std::string written;
    std::unique_ptr<CDBCFileOperate> first = std::make_unique<CDBCFileOperate>();
    std::unique_ptr<CDBCFileOperate> second = std::make_unique<CDBCFileOperate>();
};

// Opens tolerantly, saves, opens the saved text again and saves it once more.
std::unique_ptr<CTolerantTrip> TolerantTrip(std::string_view bytes) {
    auto trip = std::make_unique<CTolerantTrip>();
    CReadOptions tolerant;
    tolerant.m_bTolerant = true;
    trip->opened = OpenDatabaseBytes(bytes, *trip->first, trip->sink, nullptr, tolerant);
    if (trip->opened != EOpenResult::kOpened) return trip;
    BuildDbcText(*trip->first, trip->written);
    CNullMessageSink quiet;
    if (OpenDatabaseBytes(trip->written, *trip->second, quiet, nullptr, tolerant) !=
        EOpenResult::kOpened) {
        return trip;
    }
    trip->same = CompareDatabases(*trip->first, *trip->second, &trip->difference);
    std::string again;
    BuildDbcText(*trip->second, again);
    trip->sameBytes = again == trip->written;
    return trip;
}

const std::string kBase = test::Lines({
    "VERSION \"\"",
    "NS_ :",
    "\tCM_",
    "BS_:",
    "BU_: A B",
    "BO_ 100 M1: 8 A",
    " SG_ S1 : 0|8@1+ (1,0) [0|255] \"\" B",
    " SG_ S2 : 8|8@1+ (1,0) [0|255] \"\" B",
    "BO_ 300 MX: 8 A",
    " SG_ Mux M : 0|8@1+ (1,0) [0|255] \"\" B",
    " SG_ Sub m1M : 8|8@1+ (1,0) [0|255] \"\" B",
    " SG_ Leaf m2 : 16|8@1+ (1,0) [0|255] \"\" B",
    "EV_ V: 0 [0|10] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;",
});

struct CConstruct {
    const char* name;
    std::string lines;    // appended to kBase
    const char* written;  // a line of the saved file (without CR LF)
    const char* warning;  // part of the expected warning; empty: none
};

TEST(TolerantReader, EveryConstructIsKeptAndWrittenBack) {
    const CConstruct cases[] = {
        {"missing transmitter",
         test::Lines({"BO_ 200 M2: 8 C", " SG_ X : 0|8@1+ (1,0) [0|1] \"\" B"}), "BO_ 200 M2: 8 C",
         "transmitter \"C\" of message M2 is not in the node list"},
        {"missing receiver",
         test::Lines({"BO_ 201 M3: 8 A", " SG_ Y : 0|8@1+ (1,0) [0|1] \"\" B,D"}),
         " SG_ Y : 0|8@1+ (1,0) [0|1] \"\" B,D", "receiver \"D\" of signal Y"},
        {"extra transmitters", test::Lines({"BO_TX_BU_ 100 : A,B;"}), "BO_TX_BU_ 100 : A,B;", ""},
        {"extra transmitters over two lines", "BO_TX_BU_ 100 : A,\r\n  B;\r\n",
         "BO_TX_BU_ 100 : A,B;", ""},
        {"extended multiplexing", test::Lines({"SG_MUL_VAL_ 300 Leaf Sub 2-2, 4-6;"}),
         "SG_MUL_VAL_ 300 Leaf Sub 2-2, 4-6;", ""},
        {"multiplexed multiplexor", "", " SG_ Sub m1M : 8|8@1+ (1,0) [0|255] \"\" B", ""},
        {"signal group", test::Lines({"SIG_GROUP_ 100 G 1 : S1 S2;"}),
         "SIG_GROUP_ 100 G 1 : S1 S2;", ""},
        {"relation definition", test::Lines({"BA_DEF_REL_ BU_SG_REL_ \"R\" INT 0 10;"}),
         "BA_DEF_REL_ BU_SG_REL_ \"R\" INT 0 10;", ""},
        {"relation default", test::Lines({"BA_DEF_DEF_REL_ \"R\" 0;"}), "BA_DEF_DEF_REL_ \"R\" 0;",
         ""},
        {"relation value", test::Lines({"BA_REL_ \"R\" BU_SG_REL_ B SG_ 100 S1 5;"}),
         "BA_REL_ \"R\" BU_SG_REL_ B SG_ 100 S1 5;", ""},
        {"environment comment", test::Lines({"CM_ EV_ V \"level\";"}), "CM_ EV_ V \"level\";", ""},
        {"environment attribute", test::Lines({"BA_DEF_ EV_ \"E\" INT 0 1;", "BA_ \"E\" EV_ V 1;"}),
         "BA_ \"E\" EV_ V 1;", ""},
        {"BOOL attribute",
         test::Lines(
             {"BA_DEF_ BO_ \"Flag\" BOOL;", "BA_DEF_DEF_ \"Flag\" 0;", "BA_ \"Flag\" BO_ 100 1;"}),
         "BA_DEF_ BO_ \"Flag\" BOOL;", ""},
        {"categories", test::Lines({"CAT_DEF_ 1 Cat 0;", "CAT_ BO_ 100 1;", "FILTER 0 1 BO_ 100;"}),
         "CAT_ BO_ 100 1;", ""},
        {"signal types",
         test::Lines({"SGTYPE_ T : 8@1+ (1,0) [0|255] \"\" 0, VT;", "SIG_TYPE_REF_ 100 S1 : T;",
                      "SIGTYPE_VALTYPE_ T : 0;"}),
         "SIG_TYPE_REF_ 100 S1 : T;", ""},
        {"environment data", test::Lines({"EV_DATA_ D : 4;", "ENVVAR_DATA_ V : 4;"}),
         "ENVVAR_DATA_ V : 4;", ""},
        {"CAN FD frame",
         test::Lines({"BO_ 400 FD: 64 A", " SG_ Far : 500|8@1+ (1,0) [0|255] \"\" B"}),
         " SG_ Far : 500|8@1+ (1,0) [0|255] \"\" B", ""},
        {"signal past its frame",
         test::Lines({"BO_ 401 Short: 8 A", " SG_ Over : 60|8@1+ (1,0) [0|1] \"\" B"}),
         " SG_ Over : 60|8@1+ (1,0) [0|1] \"\" B", "runs past the end of its frame of 8 bytes"},
        {"comment naming no message", test::Lines({"CM_ BO_ 999 \"lost\";"}),
         "CM_ BO_ 999 \"lost\";", "no message has the identifier 999"},
        {"comment naming no signal", test::Lines({"CM_ SG_ 100 Nope \"lost\";"}),
         "CM_ SG_ 100 Nope \"lost\";", "message 100 has no signal Nope"},
        {"values naming no message", test::Lines({"VAL_ 999 S1 0 \"a\" ;"}),
         "VAL_ 999 S1 0 \"a\" ;", "no message has the identifier 999"},
        {"unknown keyword", test::Lines({"FOO_ bar;"}), "FOO_ bar;",
         "\"FOO_\", which is not a known keyword"},
        {"comment line", test::Lines({"// made by hand"}), "// made by hand",
         "a comment line (//)"},
        {"unknown lines in a row", test::Lines({"FOO_ a : b", "BAR_ c;"}), "FOO_ a : b",
         "\"BAR_\", which is not a known keyword"},
    };
    for (const CConstruct& c : cases) {
        SCOPED_TRACE(c.name);
        auto trip = TolerantTrip(kBase + c.lines);
        ASSERT_EQ(trip->opened, EOpenResult::kOpened);
        EXPECT_NE(trip->written.find(std::string(c.written) + "\r\n"), std::string::npos)
            << trip->written;
        if (*c.warning) {
            EXPECT_TRUE(trip->sink.Warned(c.warning));
            for (const auto& w : trip->sink.warnings) EXPECT_GT(w.line, 5);
        } else {
            EXPECT_TRUE(trip->sink.warnings.empty()) << trip->sink.warnings.front().text;
        }
        EXPECT_TRUE(trip->sink.messages.empty());
        EXPECT_TRUE(trip->same) << trip->difference;
        EXPECT_TRUE(trip->sameBytes);
    }
}

// A signal that does not fit its frame stays in its message, with a warning.
// The reader takes one colon after "BS_"; a bit timing whose text starts
// with a colon of its own (only the tolerant reader opens such a line) is
// written so that it reads back as the same text.
TEST(TolerantReader, BitTimingStartingWithAColonReadsBackTheSame) {
    CReadOptions options;
    options.m_bTolerant = true;
    CNullMessageSink sink;
    CDBCFileOperate first;
    ASSERT_EQ(OpenDatabaseBytes(test::Lines({"BS_ : : 500 : 12,34", "BU_: A"}), first, sink,
                                nullptr, options),
              EOpenResult::kOpened);
    EXPECT_EQ(first.m_szBitTiming, ": 500 : 12,34");
    std::string written;
    BuildDbcText(first, written);
    EXPECT_NE(written.find("\r\nBS_ : : 500 : 12,34\r\n"), std::string::npos) << written;
    CDBCFileOperate second;
    ASSERT_EQ(OpenDatabaseBytes(written, second, sink, nullptr, options), EOpenResult::kOpened);
    EXPECT_EQ(second.m_szBitTiming, first.m_szBitTiming);
}

// A statement kept as text over several lines whose last line is a keyword
// followed by a tab (no statement start, as the keyword is cut at a blank)
// keeps the tab: written without it, that line would be read as a statement
// of its own.
TEST(TolerantReader, KeptTextWhoseLastLineNeedsItsTabReadsBackTheSame) {
    CReadOptions options;
    options.m_bTolerant = true;
    CNullMessageSink sink;
    CDBCFileOperate first;
    ASSERT_EQ(OpenDatabaseBytes("BU_: A\nENVVAR_DATA_ X\n\tmore\n\tSGTYPE_VAL_\t\nBO_ 1 M: 8 A\n",
                                first, sink, nullptr, options),
              EOpenResult::kOpened);
    ASSERT_EQ(first.m_vecKeptStatements.size(), 1u);
    EXPECT_EQ(first.m_vecKeptStatements[0].m_szText, "ENVVAR_DATA_ X\n\tmore\n\tSGTYPE_VAL_\t");
    std::string written;
    BuildDbcText(first, written);
    CDBCFileOperate second;
    ASSERT_EQ(OpenDatabaseBytes(written, second, sink, nullptr, options), EOpenResult::kOpened);
    std::string difference;
    EXPECT_TRUE(CompareDatabases(first, second, &difference)) << difference << "\n" << written;
}

TEST(TolerantReader, SignalsPastTheFrameStayInTheirMessage) {
    auto trip = TolerantTrip(kBase + test::Lines({
                                         "BO_ 401 Short: 8 A",
                                         " SG_ Over : 60|8@1+ (1,0) [0|1] \"\" B",
                                         " SG_ Empty : 0|0@1+ (1,0) [0|1] \"\" B",
                                         "BO_ 402 Next: 8 A",
                                     }));
    ASSERT_EQ(trip->opened, EOpenResult::kOpened);
    const CMSGData* shortFrame = trip->first->FindMessageById(401);
    ASSERT_NE(trip->first->FindSignal("Over", shortFrame), nullptr);
    ASSERT_NE(trip->first->FindSignal("Empty", shortFrame), nullptr);
    EXPECT_TRUE(trip->sink.Warned("signal Over (start bit 60, 8 bits) runs past the end"));
    EXPECT_TRUE(trip->sink.Warned("signal Empty has a length of 0 bits"));
    EXPECT_TRUE(trip->first->m_vecKeptStatements.empty());
    EXPECT_TRUE(trip->same) << trip->difference;
}

// A signal line of no message is kept before every message, so that it never
// reads back as a signal of the message written before it.
TEST(TolerantReader, SignalOfNoMessageStaysOfNoMessage) {
    auto trip = TolerantTrip(test::Lines({
        "BU_: A",
        " SG_ Lone : 0|8@1+ (1,0) [0|1] \"\" A",
        "BO_ 1 M: 8 A",
        " SG_ S : 0|8@1+ (1,0) [0|1] \"\" A",
    }));
    ASSERT_EQ(trip->opened, EOpenResult::kOpened);
    EXPECT_TRUE(trip->sink.Warned("signal Lone comes before any message"));
    EXPECT_EQ(trip->first->FindMessageById(1)->m_arrSignals.size(), 1u);
    EXPECT_LT(trip->written.find(" SG_ Lone"), trip->written.find("BO_ 1 M"));
    EXPECT_TRUE(trip->same) << trip->difference;
    EXPECT_TRUE(trip->sameBytes);
}

// Statements that name a message defined further down are placed once the
// whole file is read, as they are when a save has put every message first.
TEST(TolerantReader, ForwardReferencesArePlaced) {
    auto trip = TolerantTrip(test::Lines({
        "BU_: A",
        "CM_ BO_ 2 \"later\";",
        "VAL_ 2 S 0 \"off\";",
        "BO_TX_BU_ 2 : A;",
        "CM_ BO_ 3 \"never\";",
        "BO_ 2 M: 8 A",
        " SG_ S : 0|8@1+ (1,0) [0|1] \"\" A",
    }));
    ASSERT_EQ(trip->opened, EOpenResult::kOpened);
    const CMSGData* m = trip->first->FindMessageById(2);
    EXPECT_EQ(m->m_szComment, "later");
    EXPECT_EQ(m->m_vecTransmitters, std::vector<std::string>{"A"});
    EXPECT_EQ(trip->first->FindSignal("S", m)->ValueDescs(), " 0 \"off\"");
    ASSERT_EQ(trip->first->m_vecKeptStatements.size(), 1u);
    EXPECT_EQ(trip->first->m_vecKeptStatements[0].m_szText, "CM_ BO_ 3 \"never\";");
    ASSERT_EQ(trip->sink.warnings.size(), 1u);
    EXPECT_EQ(trip->sink.warnings[0].line, 5);
    EXPECT_TRUE(trip->same) << trip->difference;
    EXPECT_TRUE(trip->sameBytes);
}

// A statement placed once the whole file is read comes after those placed in
// file order: of an element's comments, the first placed in file order is
// its comment and the waiting ones follow in file order; a value that waited
// comes after, so it holds. Placed late, none of them is warned about.
TEST(TolerantReader, WaitingStatementsComeAfterThosePlacedInOrder) {
    auto trip = TolerantTrip(test::Lines({
        "BU_: A",
        "CM_ BO_ 2 \"waited 1\";",
        "VAL_ 2 S 0 \"waited\";",
        "CM_ BO_ 2 \"waited 2\";",
        "BO_ 2 M: 8 A",
        " SG_ S : 0|8@1+ (1,0) [0|1] \"\" A",
        "CM_ BO_ 2 \"in order\";",
        "VAL_ 2 S 1 \"in order\";",
    }));
    ASSERT_EQ(trip->opened, EOpenResult::kOpened);
    const CMSGData* m = trip->first->FindMessageById(2);
    EXPECT_EQ(m->m_szComment, "in order");
    EXPECT_EQ(std::vector<std::string>(m->m_vecMoreComments.begin(), m->m_vecMoreComments.end()),
              (std::vector<std::string>{"waited 1", "waited 2"}));
    EXPECT_EQ(trip->first->FindSignal("S", m)->ValueDescs(), " 0 \"waited\"");
    EXPECT_TRUE(trip->first->m_vecKeptStatements.empty());
    EXPECT_TRUE(trip->sink.warnings.empty());
    EXPECT_TRUE(trip->same) << trip->difference;
}

// A value of an attribute whose definition was kept as text is kept too, and
// is placed once the whole file is read when a definition further down
// defines the attribute after all; only that statement leaves the kept ones,
// and neither gives a warning.
TEST(TolerantReader, KeptAttributeValueTakenByLaterDefinition) {
    auto trip = TolerantTrip(test::Lines({
        "BU_: A",
        "BO_ 100 M: 8 A",
        "BA_DEF_ BO_ \"Flag\" BOOL;",
        "BA_ \"Flag\" BO_ 100 1;",
        "BA_DEF_ BO_ \"Flag\" INT 0 1;",
    }));
    ASSERT_EQ(trip->opened, EOpenResult::kOpened);
    const CMSGData* m = trip->first->FindMessageById(100);
    ASSERT_EQ(m->m_vecAttrValues.size(), 1u);
    EXPECT_EQ(m->m_vecAttrValues[0].Name(), "Flag");
    ASSERT_EQ(trip->first->m_vecKeptStatements.size(), 1u);
    EXPECT_EQ(trip->first->m_vecKeptStatements[0].m_szText, "BA_DEF_ BO_ \"Flag\" BOOL;");
    EXPECT_TRUE(trip->sink.warnings.empty());
    EXPECT_TRUE(trip->same) << trip->difference;
    EXPECT_TRUE(trip->sameBytes);
}

// A value kept quietly for its definition kept as text, whose later definition
// holds but whose element is not there: unplaced and warned of at its line, as
// the read of its save (the definition now written first) finds it.
TEST(TolerantReader, KeptAttributeValueOfNoElementAfterLaterDefinition) {
    auto trip = TolerantTrip(test::Lines({
        "BU_: N",
        "BA_DEF_ SG_ \"Start\" ATLF 0 1;",
        "BA_ \"Start\" SG_ 5 S 1;",
        "BA_DEF_ SG_ \"Start\" FLOAT 0 1;",
    }));
    ASSERT_EQ(trip->opened, EOpenResult::kOpened);
    ASSERT_EQ(trip->first->m_vecKeptStatements.size(), 2u);
    EXPECT_EQ(trip->first->m_vecKeptStatements[1].m_szText, "BA_ \"Start\" SG_ 5 S 1;");
    EXPECT_TRUE(trip->first->m_vecKeptStatements[1].m_bUnplaced);
    ASSERT_EQ(trip->sink.warnings.size(), 1u);
    EXPECT_EQ(trip->sink.warnings[0].line, 3);
    EXPECT_NE(trip->sink.warnings[0].text.find("no message has the identifier 5"),
              std::string::npos);
    EXPECT_TRUE(trip->same) << trip->difference;
}

// Nodes added for messages before the node list keep the order a save reads
// back in: the listed nodes, the added ones, the pseudo-node.
TEST(TolerantReader, NodeListAfterAddedNodes) {
    auto trip = TolerantTrip(test::Lines({
        "BO_ 5 M: 2 N",
        "BU_: A B",
    }));
    ASSERT_EQ(trip->opened, EOpenResult::kOpened);
    std::vector<std::string> names;
    for (const auto& node : trip->first->m_arrNodes) names.push_back(node->m_szName);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "N", "Vector__XXX"}));
    EXPECT_EQ(trip->first->FindMessageById(5)->m_pTransmitter, trip->first->FindNode("N"));
    EXPECT_TRUE(trip->same) << trip->difference;
    EXPECT_TRUE(trip->sameBytes);
}

TEST(TolerantReader, TypedRecords) {
    auto trip = TolerantTrip(kBase + test::Lines({
                                         "BO_ 200 M2: 8 C",
                                         "BO_TX_BU_ 200 : C,A;",
                                         "SG_MUL_VAL_ 300 Leaf Sub 2-2, 4-6;",
                                         "SIG_GROUP_ 100 G 3 : S1 S2;",
                                     }));
    ASSERT_EQ(trip->opened, EOpenResult::kOpened);
    const CDBCFileOperate& db = *trip->first;
    // The added node comes before the pseudo-node that ends the list, marked,
    // and stays out of the written node list.
    const CNODEData* added = db.FindNode("C");
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->m_bAddedByReader);
    EXPECT_FALSE(db.FindNode("A")->m_bAddedByReader);
    EXPECT_EQ(db.FindNodeIndex("C"), 2);
    EXPECT_EQ(db.FindNodeIndex("Vector__XXX"), 3);
    EXPECT_NE(trip->written.find("BU_: A B Vector__XXX \r\n"), std::string::npos);
    const CMSGData* m2 = db.FindMessageById(200);
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->m_pTransmitter, added);
    EXPECT_EQ(m2->m_vecTransmitters, (std::vector<std::string>{"C", "A"}));
    const CMSGData* mx = db.FindMessageById(300);
    const CSIGData* sub = db.FindSignal("Sub", mx);
    EXPECT_EQ(sub->m_nMuxMode, kMuxMultiplexedMultiplexor);
    EXPECT_EQ(sub->m_nMuxValue, 1);
    const CSIGData* leaf = db.FindSignal("Leaf", mx);
    ASSERT_EQ(leaf->MuxValues().size(), 1u);
    EXPECT_EQ(leaf->MuxValues()[0].m_szMultiplexor, "Sub");
    EXPECT_EQ(leaf->MuxValues()[0].m_vecRanges,
              (std::vector<std::pair<uint64_t, uint64_t>>{{2, 2}, {4, 6}}));
    ASSERT_EQ(db.m_vecSignalGroups.size(), 1u);
    EXPECT_EQ(db.m_vecSignalGroups[0].m_nRepetitions, 3);
    EXPECT_EQ(db.m_vecSignalGroups[0].m_vecSignals, (std::vector<std::string>{"S1", "S2"}));
}

// Slips every peer reads are read as meant, without a warning.
TEST(TolerantReader, SlipsAreReadAsMeant) {
    const std::string text = test::Lines({
        "VERSION \"\"",
        "NS_:",
        "\tCM_",
        "BS_:",
        "BU_: A",
        "\tB",
        "BO_ 100 M1: 8 A",
        " SG_ S1 : 0|8@1+ (1,0) [0|255] \"\" B",
        "BO_ 101 Apart : 8 A",
        " SG_ Switch M: 0|2@1+ (1,0) [0|3] \"\" A",
        " SG_ Case m1: 8|8@1+ (1,0) [0|255] \"\" A",
        "CM_ SG_ 100 S1 \"blank before\" ;",
        "CM_ BO_ 100 \"no semicolon\"",
        "BA_DEF_ BO_ \"Cycle\" INT 0 1000",
        "VAL_ 100 S1 0 \"off\"",
        "   1 \"on\" ;",
    });
    auto trip = TolerantTrip(text);
    ASSERT_EQ(trip->opened, EOpenResult::kOpened);
    EXPECT_TRUE(trip->sink.warnings.empty()) << trip->sink.warnings.front().text;
    const CDBCFileOperate& db = *trip->first;
    ASSERT_NE(db.FindNode("B"), nullptr);
    EXPECT_FALSE(db.FindNode("B")->m_bAddedByReader);
    const CMSGData* m1 = db.FindMessageById(100);
    EXPECT_EQ(m1->m_szComment, "no semicolon");
    const CMSGData* apart = db.FindMessageById(101);
    EXPECT_EQ(apart->m_szName, "Apart");
    EXPECT_EQ(apart->m_pTransmitter, db.FindNode("A"));
    EXPECT_EQ(db.FindSignal("Switch", apart)->m_nMuxMode, kMuxMultiplexor);
    EXPECT_EQ(db.FindSignal("Switch", apart)->m_nLength, 2);
    EXPECT_EQ(db.FindSignal("Case", apart)->m_nMuxValue, 1);
    EXPECT_EQ(db.FindSignal("Case", apart)->m_nStartBit, 8);
    const CSIGData* s1 = db.FindSignal("S1", m1);
    EXPECT_EQ(s1->Comment(), "blank before");
    EXPECT_EQ(s1->ValueDescs(), " 0 \"off\"     1 \"on\" ");  // CR LF: two blanks
    ASSERT_EQ(db.m_vecMessageAttrDefs.size(), 1u);
    EXPECT_EQ(db.m_vecMessageAttrDefs[0].m_nMax, 1000);
    EXPECT_TRUE(trip->same) << trip->difference;
    EXPECT_TRUE(trip->sameBytes);
    // The strict reader still refuses the file.
    CDBCFileOperate strict;
    test::CRecordingSink sink;
    EXPECT_EQ(strict.Load(text, sink), 0);
}

// The layout check covers the whole of a long frame: signals that share bits
// beyond byte 7 overlap, those that do not are left alone.
TEST(TolerantReader, OverlapsOverTheWholeFrame) {
    auto trip = TolerantTrip(test::Lines({
        "BU_: A",
        "BO_ 400 FD: 64 A",
        " SG_ Low : 0|8@1+ (1,0) [0|255] \"\" A",
        " SG_ Far1 : 500|8@1+ (1,0) [0|255] \"\" A",
        " SG_ Far2 : 504|8@1+ (1,0) [0|255] \"\" A",
        " SG_ Moto : 263|16@0+ (1,0) [0|255] \"\" A",
        " SG_ Alone : 300|4@1+ (1,0) [0|255] \"\" A",
    }));
    ASSERT_EQ(trip->opened, EOpenResult::kOpened);
    const CMSGData* fd = trip->first->FindMessageById(400);
    auto overlapped = [&](const char* name) {
        return trip->first->FindSignal(name, fd)->m_bOverlapped;
    };
    EXPECT_EQ(overlapped("Far1"), 1);
    EXPECT_EQ(overlapped("Far2"), 1);
    EXPECT_EQ(overlapped("Low"), 0);
    EXPECT_EQ(overlapped("Moto"), 0);
    EXPECT_EQ(overlapped("Alone"), 0);
    ASSERT_EQ(trip->sink.messages.size(), 1u);
    EXPECT_EQ(trip->sink.messages[0].text, "Message   FD is Overlaped");
}

// Every file of the corpus opens tolerantly; the saved file reads back the same
// database, and saving that gives the same bytes.
TEST(TolerantReader, EveryCorpusFileOpensAndRoundTrips) {
    const auto files = test::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << KESTREL_CORPUS_DIR;
    int roundTripped = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const std::string original = test::ReadAll(path);
        auto trip = TolerantTrip(original);
        ASSERT_EQ(trip->opened, EOpenResult::kOpened);
        // Each statement of the original is in the save with the same meaning.
        const auto missing = test::MissingStatements(original, trip->written,
                                                     [](const test::CStatement&) { return false; });
        EXPECT_TRUE(missing.empty()) << test::Describe(missing);
        for (const auto& w : trip->sink.warnings) EXPECT_GT(w.line, 0) << w.text;
        EXPECT_TRUE(trip->same) << trip->difference;
        EXPECT_TRUE(trip->sameBytes);
        if (trip->same && trip->sameBytes) ++roundTripped;
    }
    std::printf("corpus: %zu files opened tolerantly, %d round-tripped\n", files.size(),
                roundTripped);
}

// canmatrix, a DBC library of its own, finds the same messages, signals,
// comments and value descriptions in every corpus file and in its tolerant save.
TEST(TolerantReader, PeerLibraryReadsTheSameFromOriginalAndSaved) {
    const auto files = test::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << KESTREL_CORPUS_DIR;
    const std::string python = test::PythonWithCanmatrix();
    if (python.empty()) GTEST_SKIP() << "python3 with canmatrix (python3-canmatrix) is missing";
    const auto dir =
        std::filesystem::temp_directory_path() / ("kestrel-peer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string command = python + " " KESTREL_TEST_DATA_DIR "/../peer/compare_with_canmatrix.py";
    int index = 0;
    for (const auto& path : files) {
        CDBCFileOperate db;
        CNullMessageSink sink;
        CReadOptions tolerant;
        tolerant.m_bTolerant = true;
        std::string error;
        ASSERT_EQ(OpenDatabase(path.string(), db, sink, &error, tolerant), EOpenResult::kOpened);
        const auto saved = dir / (std::to_string(index++) + ".dbc");
        ASSERT_EQ(SaveDatabase(db, saved.string(), &error), ESaveResult::kSaved) << error;
        command += " '" + path.string() + "' '" + saved.string() + "'";
    }
    const auto report = dir / "report.txt";
    command += " >'" + report.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string lines;
    {
        std::ifstream in(report);
        for (std::string line; std::getline(in, line);) {
            if (line.find(": ") != std::string::npos && line.rfind("error with", 0) != 0 &&
                line.rfind("b'", 0) != 0) {
                lines += line + "\n";
            }
        }
    }
    EXPECT_EQ(status, 0) << lines;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kestrel
