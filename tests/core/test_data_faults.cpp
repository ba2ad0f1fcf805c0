// Reads and saves that must neither lose nor change what a file holds: each
// case is a small file that showed a loss, read by both readers where both
// open it, and its save.

#include <gtest/gtest.h>

#include <algorithm>

#include "StatementCompare.h"
#include "TestSupport.h"
#include "core/model/AttrEditing.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {
namespace {

using test::CWarningSink;

// One read of a text: the database it filled, the sink that collected its warnings and refusal
// reasons, the load result, and the text written back from it when the load succeeded.
struct CRead {
    std::unique_ptr<CDBCFileOperate> db = std::make_unique<CDBCFileOperate>();
    CWarningSink sink;
    int result = 0;
    std::string saved;
};

// Loads into a fresh database with either the strict or the tolerant reader. A save is built only
// when the result is 1, so after a refusal `saved` stays empty and every `Holds` check on it
// fails.
std::unique_ptr<CRead> Read(std::string_view text, bool tolerant) {
    auto read = std::make_unique<CRead>();
    read->result =
        tolerant ? read->db->LoadTolerant(text, read->sink) : read->db->Load(text, read->sink);
    if (read->result == 1) BuildDbcText(*read->db, read->saved);
    return read;
}

// Matches the line only when it is followed directly by CRLF, so a line that continues past the
// expected text does not count. The match may still start in the middle of a longer line.
bool Holds(const std::string& saved, std::string_view line) {
    return saved.find(std::string(line) + "\r\n") != std::string::npos;
}

// The four header lines that come before the messages in most cases: version, symbol list, bit
// timing and the node list with A and B.
const std::string kHead = test::Lines({"VERSION \"\"", "NS_ :", "BS_:", "BU_: A B"});

// Lengths and sizes past 8 bits are kept whole; what the model cannot hold is
// refused, never cut.
TEST(DataFaults, LongSignalsAndFramesKeepTheirLength) {
    // The message is 1785 bytes, or 14280 bits. Text covers bits 24 to 1623 and fits. Big starts
    // at bit 1000 and has 13824 bits, so it ends at bit 14823, past the end. The tolerant reader
    // warns about that but still writes the line unchanged.
    const std::string j1939 = kHead + test::Lines({"BO_ 2364540158 TP: 1785 A",
                                                   " SG_ Text : 24|1600@1+ (1,0) [0|0] \"\" B",
                                                   " SG_ Big : 1000|13824@1+ (1,0) [0|0] \"\" B"});
    auto tolerant = Read(j1939, true);
    ASSERT_EQ(tolerant->result, 1);
    EXPECT_TRUE(Holds(tolerant->saved, "BO_ 2364540158 TP: 1785 A"));
    EXPECT_TRUE(Holds(tolerant->saved, " SG_ Text : 24|1600@1+ (1,0) [0|0] \"\" B"));
    EXPECT_TRUE(Holds(tolerant->saved, " SG_ Big : 1000|13824@1+ (1,0) [0|0] \"\" B"));
    EXPECT_TRUE(tolerant->sink.Warned("signal Big (start bit 1000, 13824 bits) runs past the end"));

    // Each signal line is placed in an 8-byte message M, which is 64 bits. Strict cases expect a
    // refusal whose first reason is `reason`. Tolerant cases expect `reason` as a warning and the
    // line written back exactly.
    struct CCase {
        const char* name;
        const char* lines;
        bool tolerant;
        const char* reason;  // strict: the refusal; tolerant: the warning
    } cases[] = {
        {"strict, past byte 7", " SG_ Text : 24|1600@1+ (1,0) [0|0] \"\" B", false,
         "signal Text runs past byte 7"},
        {"strict, longer than any", " SG_ Text : 0|70000@1+ (1,0) [0|0] \"\" B", false,
         "signal Text runs past byte 7"},
        {"strict, negative", " SG_ Text : 0|-1@1+ (1,0) [0|0] \"\" B", false,
         "signal Text has a length of -1 bits, outside 0 to 65535"},
        {"tolerant, longer than any", " SG_ Text : 0|70000@1+ (1,0) [0|0] \"\" B", true,
         "signal Text has a length of 70000 bits, outside 0 to 65535"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With 70000 bits the strict reader reports "past byte 7", not the length range, because
        // only the first reason is compared. The tolerant reader instead warns that the length is
        // outside 0 to 65535.
        auto read = Read(kHead + test::Lines({"BO_ 100 M: 8 A", c.lines}), c.tolerant);
        if (c.tolerant) {
            ASSERT_EQ(read->result, 1);
            EXPECT_TRUE(read->sink.Warned(c.reason));
            EXPECT_TRUE(Holds(read->saved, c.lines)) << read->saved;
        } else {
            EXPECT_EQ(read->result, 0);
            // Ensures the list is not empty before `front()` is read, so an empty list fails here.
            ASSERT_FALSE(read->sink.reasons.empty());
            EXPECT_EQ(read->sink.reasons.front(), c.reason);
        }
    }
    // The message size 70000 is above 65535, so the strict read is refused. The reason is read
    // back through `LastLoadReason()` rather than through the sink.
    auto huge = Read(kHead + test::Lines({"BO_ 100 M: 70000 A"}), false);
    EXPECT_EQ(huge->result, 0);
    EXPECT_EQ(huge->db->LastLoadReason(),
              "message M has a size of 70000 bytes, outside 0 to 65535");
}

// A number the model cannot hold exactly is written back as the file gave it,
// until it is changed.
TEST(DataFaults, NumbersPastTheModelAreWrittenAsRead) {
    // Each number here lies outside what a double or a 64-bit integer holds exactly. 4.4E+481 and
    // 1E+400 exceed the double range. 99999999999999999999 exceeds the 64-bit integer range.
    // 18446744073709551615 is the largest 64-bit unsigned value, and a double cannot hold it
    // exactly.
    const std::string text =
        kHead +
        test::Lines({"BO_ 100 M: 8 A",
                     " SG_ Huge : 0|8@1+ (1,0) [0|4.446241647709404462001681407E+481] \"\" B",
                     " SG_ Wide : 8|8@1+ (1,-99999999999999999999) [0|99999999999999999999] \"\" B",
                     " SG_ Max : 16|8@1+ (1.0,0.0) [0.0|18446744073709551615] \"\" B",
                     "BA_DEF_ SG_ \"Gain\" FLOAT -1E+400 1E+400;", "BA_DEF_DEF_ \"Gain\" 2E+999;",
                     "BA_ \"Gain\" SG_ 100 Huge -3E+999;",
                     "EV_ Far: 0 [-1E+400|1E+400] \"\" 2E+999 7 DUMMY_NODE_VECTOR0 Vector__XXX;"});
    // The expected lines. On Huge and Max, the numbers the model can hold are reformatted with six
    // decimals, while the out-of-range one keeps its text. Wide comes back exactly as read.
    // BA_DEF_ and BA_DEF_DEF_ gain a blank before ';', but BA_ and EV_ do not.
    const char* saved[] = {
        " SG_ Huge : 0|8@1+ (1.000000,0.000000) [0.000000|4.446241647709404462001681407E+481] \"\" "
        "B",
        " SG_ Wide : 8|8@1+ (1,-99999999999999999999) [0|99999999999999999999] \"\" B",
        " SG_ Max : 16|8@1+ (1.000000,0.000000) [0.000000|18446744073709551615] \"\" B",
        "BA_DEF_ SG_ \"Gain\" FLOAT -1E+400 1E+400 ;",
        "BA_DEF_DEF_ \"Gain\" 2E+999 ;",
        "BA_ \"Gain\" SG_ 100 Huge -3E+999;",
        "EV_ Far: 0 [-1E+400|1E+400] \"\" 2E+999 7 DUMMY_NODE_VECTOR0 Vector__XXX;",
    };
    for (bool tolerant : {false, true}) {
        SCOPED_TRACE(tolerant ? "tolerant" : "strict");
        auto read = Read(text, tolerant);
        ASSERT_EQ(read->result, 1);
        for (const char* line : saved) EXPECT_TRUE(Holds(read->saved, line)) << line;
        // A number that had overflowed to infinity would be printed as "inf", so that text must be
        // absent everywhere.
        EXPECT_EQ(read->saved.find("inf"), std::string::npos);
        // Changed, the number is written as the model holds it.
        CSIGData* huge = read->db->FindSignal("Huge", read->db->FindMessageById(100));
        // Setting a new maximum through `CSigNumber::FromDouble` replaces the kept text. The next
        // save therefore prints 5.000000 in the writer's own format, and the minimum is printed as
        // 0.000000.
        huge->m_maximum = CSigNumber::FromDouble(5);
        // This second save goes into its own string. The first save, `read->saved`, stays as
        // checked above.
        std::string saved;
        BuildDbcText(*read->db, saved);
        EXPECT_TRUE(
            Holds(saved, " SG_ Huge : 0|8@1+ (1.000000,0.000000) [0.000000|5.000000] \"\" B"));
    }
}

// Every comment of an element is kept, in order: the first is the one panes
// show, the others are written after it.
TEST(DataFaults, EveryCommentOfAnElementIsKept) {
    // The comments are interleaved across elements: two for the network, two for node A, two for
    // message M and three for signal S. The first IMPORT line becomes the network comment, "first
    // M" the message comment and "first S" the signal comment.
    const std::string comments = test::Lines({
        "CM_ \"IMPORT _honda_common.dbc\";",
        "CM_ \"IMPORT _gearbox_common.dbc\";",
        "CM_ BU_ A \"first A\";",
        "CM_ BU_ A \"second A\";",
        "CM_ BO_ 100 \"first M\";",
        "CM_ SG_ 100 S \"first S\";",
        "CM_ BO_ 100 \"second M\";",
        "CM_ SG_ 100 S \"second S\";",
        "CM_ SG_ 100 S \"third S\";",
    });
    const std::string text =
        kHead + test::Lines({"BO_ 100 M: 8 A", " SG_ S : 0|8@1+ (1,0) [0|0] \"\" B"}) + comments;
    for (bool tolerant : {false, true}) {
        SCOPED_TRACE(tolerant ? "tolerant" : "strict");
        auto read = Read(text, tolerant);
        ASSERT_EQ(read->result, 1);
        const CMSGData* message = read->db->FindMessageById(100);
        EXPECT_EQ(read->db->m_szNetworkComment, "IMPORT _honda_common.dbc");
        EXPECT_EQ(message->m_szComment, "first M");
        EXPECT_EQ(message->m_arrSignals[0]->Comment(), "first S");
        // Each line is written, and an element's comments keep their order.
        size_t after[3] = {0, 0, 0};  // network, node, signal
        // Each comment line must appear in the save at or after the last line found for its group.
        // The group index is 1 when the line contains BU_, 2 when it contains SG_, and 0
        // otherwise. Message comments contain neither, so they share group 0 with the network
        // comments. For example, "first M" must come after both IMPORT lines, and "second M" after
        // "first M".
        for (std::string_view line : test::SplitLines(comments)) {
            const size_t at = read->saved.find(std::string(line) + "\r\n");
            ASSERT_NE(at, std::string::npos) << line;
            size_t& previous = after[line.find("BU_") != std::string_view::npos   ? 1
                                     : line.find("SG_") != std::string_view::npos ? 2
                                                                                  : 0];
            EXPECT_GE(at, previous) << line;
            previous = at;
        }
        // The data has five comments that are not their element's first: one each for the network,
        // the node and the message, and two for the signal. Tolerant reads expect five warnings;
        // strict reads expect none.
        EXPECT_EQ(read->sink.warnings.size(), tolerant ? 5u : 0u);
        if (tolerant) {
            EXPECT_TRUE(read->sink.Warned("signal S has more than one comment"));
            EXPECT_EQ(read->sink.warnings.front().line, 8);
        }
    }
}

// Two messages with one identifier: what names the identifier goes to the
// first, what names a signal to the message that has it, and a save keeps all.
TEST(DataFaults, MessagesSharingAnIdentifierKeepTheirStatements) {
    // M1 is sent by A and M2 by B, and both use identifier 100. The CM_ BO_ statement names only
    // the identifier and is expected on M1. The statements that name S2 are expected on M2.
    const std::string text = kHead + test::Lines({
                                         "BO_ 100 M1: 8 A",
                                         " SG_ S1 : 0|8@1+ (1,0) [0|0] \"\" B",
                                         "BO_ 100 M2: 8 B",
                                         " SG_ S2 : 0|8@1+ (1,0) [0|0] \"\" A",
                                         "CM_ BO_ 100 \"of M1\";",
                                         "CM_ SG_ 100 S2 \"of S2\";",
                                         "BA_DEF_ SG_ \"Y\" INT 0 9;",
                                         "BA_ \"Y\" SG_ 100 S2 4;",
                                         "VAL_ 100 S2 1 \"one\" ;",
                                     });
    for (bool tolerant : {false, true}) {
        SCOPED_TRACE(tolerant ? "tolerant" : "strict");
        auto read = Read(text, tolerant);
        ASSERT_EQ(read->result, 1);
        // Messages are reached through their transmitting node, so M2's signal is under node B
        // (index 1) and M1 is under node A (index 0).
        const CSIGData& s2 = *read->db->m_arrNodes[1]->m_arrMessages[0]->m_arrSignals[0];
        EXPECT_EQ(read->db->m_arrNodes[0]->m_arrMessages[0]->m_szComment, "of M1");
        EXPECT_EQ(s2.Comment(), "of S2");
        EXPECT_EQ(s2.AttrValues().size(), 1u);
        EXPECT_TRUE(s2.m_bHasValueDescs);
        for (const char* line : {"CM_ BO_ 100 \"of M1\";", "CM_ SG_ 100 S2 \"of S2\";",
                                 "BA_ \"Y\" SG_ 100 S2 4;", "VAL_ 100 S2 1 \"one\" ;"}) {
            EXPECT_TRUE(Holds(read->saved, line)) << line;
        }
        EXPECT_EQ(read->sink.warnings.size(), tolerant ? 1u : 0u);
        if (tolerant) {
            EXPECT_TRUE(read->sink.Warned("messages M1 and M2 have the same identifier 100"));
        }
    }
}

// A node listed twice is one node, and a receiver is written once.
TEST(DataFaults, NodeListedTwiceIsOneNode) {
    // The first BU_ line lists _4WD twice, and the second BU_ line lists A again. The signal names
    // _4WD and Vector__XXX as receivers.
    const std::string text =
        test::Lines({"VERSION \"\"", "NS_ :", "BS_:", "BU_: _4WD A _4WD", "BU_: A",
                     "BO_ 100 M: 8 A", " SG_ S : 0|8@1+ (1,0) [0|0] \"\" _4WD,Vector__XXX"});
    for (bool tolerant : {false, true}) {
        SCOPED_TRACE(tolerant ? "tolerant" : "strict");
        auto read = Read(text, tolerant);
        ASSERT_EQ(read->result, 1);
        EXPECT_EQ(read->db->m_arrNodes.size(), 4u);  // _4WD, A and two pseudo-nodes
        // The written node list holds each name once and ends with a blank before the line end.
        EXPECT_NE(read->saved.find("BU_: _4WD A \r\n"), std::string::npos) << read->saved;
        EXPECT_TRUE(Holds(read->saved, " SG_ S : 0|8@1+ (1,0) [0|0] \"\" _4WD,Vector__XXX"));
        // Tolerant reads expect two warnings, one of them for _4WD. Strict reads expect none, yet
        // they accept the file.
        EXPECT_EQ(read->sink.warnings.size(), tolerant ? 2u : 0u);
        EXPECT_EQ(read->sink.Warned("node _4WD is listed more than once"), tolerant);
    }
}

// Integer ranges in float notation are the whole numbers they denote, written
// back as read.
TEST(DataFaults, IntegerRangesInFloatNotation) {
    // For each case, the expected minimum and maximum as the 64-bit value held, whether each is
    // flagged as unsigned, and whether the tolerant reader should warn that a bound was clamped.
    struct CCase {
        const char* definition;
        int64_t min;
        bool minUnsigned;
        int64_t max;
        bool maxUnsigned;
        bool clamped;
    } cases[] = {
        {"BA_DEF_ BO_ \"T\" INT 0 1e+09;", 0, false, 1000000000, false, false},
        {"BA_DEF_ BO_ \"T\" INT -9.22337203685478E+018 1.84467440737096E+019;", INT64_MIN, false,
         -1, true, true},
        {"BA_DEF_ BO_ \"T\" HEX 0 4.2E3;", 0, false, 4200, false, false},
        {"BA_DEF_ BO_ \"T\" INT -5 10;", -5, false, 10, false, false},
    };
    for (const CCase& c : cases) {
        for (bool tolerant : {false, true}) {
            SCOPED_TRACE(std::string(c.definition) + (tolerant ? " tolerant" : " strict"));
            // Both readers must accept the file. They must also accept the default of 7 and the
            // message value of 900, including when 900 lies outside the defined range, as it does
            // for -5 to 10.
            auto read =
                Read(kHead + test::Lines({"BO_ 100 M: 8 A", c.definition, "BA_DEF_DEF_ \"T\" 7;",
                                          "BA_ \"T\" BO_ 100 900;"}),
                     tolerant);
            ASSERT_EQ(read->result, 1);
            // `at(0)` throws if no message definition was kept, which fails the case.
            const CAttrRecord& def = read->db->m_vecMessageAttrDefs.at(0);
            // Worked case 2: -9.22337203685478E+018 is about 4192 below INT64_MIN, so it is held
            // as INT64_MIN. 1.84467440737096E+019 is above 18446744073709551615, so it is held as
            // that value. As int64 bits that value is -1, with the unsigned flag set.
            EXPECT_EQ(def.m_nMin, c.min);
            EXPECT_EQ(def.m_bMinUnsigned, c.minUnsigned);
            EXPECT_EQ(def.m_nMax, c.max);
            EXPECT_EQ(def.m_bMaxUnsigned, c.maxUnsigned);
            std::string written(c.definition);
            // The definition must be written in its original notation, such as "1e+09" or "4.2E3",
            // with only a blank added before ';'. For example, "INT -5 10;" becomes "INT -5 10 ;".
            written.insert(written.size() - 1, " ");  // the writer's blank before ';'
            EXPECT_TRUE(Holds(read->saved, written)) << read->saved;
            // Only the clamped case, and only when read tolerantly, expects the range warning.
            EXPECT_EQ(read->sink.Warned("lies outside the 64-bit range"), c.clamped && tolerant);
        }
    }
}

// The version text and the bit timing line are written back as read; a "//"
// note after the version is kept by the tolerant reader.
TEST(DataFaults, VersionAndBitTimingAreKept) {
    // The written version line always ends with a blank. Extra blanks in the bit timing line are
    // dropped, so "BS_:  250:1,2  " becomes "BS_: 250:1,2". A version that is not one quoted text
    // keeps its spelling, except that a bare 3.1 gains quotes and an unclosed quote keeps one
    // trailing blank.
    struct CCase {
        const char* version;
        const char* bitTiming;
        const char* writtenVersion;
        const char* writtenBitTiming;
    } cases[] = {
        {"VERSION \"1.0\"", "BS_: 500 : 12,34", "VERSION \"1.0\" ", "BS_: 500 : 12,34"},
        {"VERSION \"\"", "BS_:", "VERSION \"\" ", "BS_:"},
        {"VERSION \"2.0\" // Another comment.", "BS_:  250:1,2  ", "VERSION \"2.0\" ",
         "BS_: 250:1,2"},
        // Not one quoted text: written as read (found by the fuzzer).
        {"VERSION x\"\"", "BS_:", "VERSION x\"\" ", "BS_:"},
        {"VERSION \"open  ", "BS_:", "VERSION \"open ", "BS_:"},
        {"VERSION 3.1", "BS_:", "VERSION \"3.1\" ", "BS_:"},
    };
    for (const CCase& c : cases) {
        for (bool tolerant : {false, true}) {
            SCOPED_TRACE(std::string(c.version) + (tolerant ? " tolerant" : " strict"));
            auto read = Read(test::Lines({c.version, "NS_ :", c.bitTiming, "BU_: A"}), tolerant);
            ASSERT_EQ(read->result, 1);
            // `rfind` from position 0 succeeds only when the save begins with the version line.
            EXPECT_EQ(read->saved.rfind(std::string(c.writtenVersion) + "\r\n", 0), 0u)
                << read->saved;
            EXPECT_TRUE(Holds(read->saved, c.writtenBitTiming)) << read->saved;
            // Only the third case carries a "//" note. That note is expected in the save, together
            // with a warning, only from the tolerant reader.
            const bool note = std::string_view(c.version).find("//") != std::string_view::npos;
            EXPECT_EQ(Holds(read->saved, "// Another comment."), note && tolerant);
            EXPECT_EQ(read->sink.Warned("a comment line (//)"), note && tolerant);
        }
    }
}

// A definition name is one definition's in the whole database; a pair a file
// already has is read, edited and written back as it is.
TEST(DataFaults, DefinitionNamesAcrossObjectTypes) {
    // One name, Delay, is defined for both messages and signals, with a single default. The strict
    // reader accepts this, writes both definitions back, and gives the signal definition the
    // default 7.
    auto read =
        Read(kHead + test::Lines({"BO_ 100 M: 8 A", "BA_DEF_ BO_ \"Delay\" INT 0 9;",
                                  "BA_DEF_ SG_ \"Delay\" INT 0 9;", "BA_DEF_DEF_ \"Delay\" 7;"}),
             false);
    ASSERT_EQ(read->result, 1);
    for (const char* line : {"BA_DEF_ BO_ \"Delay\" INT 0 9 ;", "BA_DEF_ SG_ \"Delay\" INT 0 9 ;",
                             "BA_DEF_DEF_ \"Delay\" 7 ;"}) {
        EXPECT_TRUE(Holds(read->saved, line)) << line;
    }
    EXPECT_EQ(read->db->m_vecSignalAttrDefs[0].m_default.m_int, 7);
    // Editing the existing signal definition, first its maximum and then its name, is expected to
    // return an empty text. Creating a node definition named Delay, with index -1, is refused
    // because messages already use that name.
    CAttrDefInput input = AttrDefInputOf(read->db->m_vecSignalAttrDefs[0]);
    input.m_szMax = "20";
    CAttrRecord def;
    EXPECT_EQ(BuildAttrDefinition(*read->db, kAttrSignal, 0, input, def), "");
    input.m_szName = "Other";
    EXPECT_EQ(BuildAttrDefinition(*read->db, kAttrSignal, 0, input, def), "");
    input.m_szName = "Delay";
    EXPECT_EQ(BuildAttrDefinition(*read->db, kAttrNode, -1, input, def),
              "An attribute named Delay is already defined for messages.");
}

// The statement check finds what a save lost or changed, and only that.
TEST(DataFaults, StatementCheckFindsWhatASaveChanged) {
    // The original has a symbol list entry, a 1600-bit signal, an out-of-range maximum and two
    // network comments. A save is compared against it statement by statement.
    const std::string original = test::Lines({
        "VERSION \"1.0\"",
        "NS_ :",
        "\tCM_",
        "BS_:",
        "BU_: A B",
        "BO_ 100 M: 8 A",
        " SG_ S : 24|1600@1+ (1,0) [0|4.4E+481] \"\" B,A",
        "CM_ \"one\";",
        "CM_ \"two\";",
    });
    // Case 1 changes only notation: spacing, six-digit numbers, receiver order and the dropped
    // symbol list, so nothing counts as missing. Case 2 has four changes but three missing
    // statements. The length and the "inf" maximum sit on the same SG_ statement, so that line
    // counts once, plus the dropped comment and the emptied version.
    struct CCase {
        const char* name;
        std::string saved;
        size_t missing;
    } cases[] = {
        {"same meaning, other notation",
         test::Lines({"VERSION \"1.0\" ", "BS_:", "BU_: A B", "BO_ 100 M : 8 A",
                      " SG_ S : 24|1600@1+ (1.000000,0) [0.0|4.4E+481] \"\" A,B", "CM_ \"one\";",
                      "CM_ \"two\" ;"}),
         0},
        {"wrapped length, inf, one comment, no version",
         test::Lines({"VERSION \"\"", "BS_:", "BU_: A B", "BO_ 100 M: 8 A",
                      " SG_ S : 24|64@1+ (1,0) [0|inf] \"\" A,B", "CM_ \"two\";"}),
         3},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto missing = test::MissingStatements(original, c.saved,
                                                     [](const test::CStatement&) { return false; });
        EXPECT_EQ(missing.size(), c.missing) << test::Describe(missing);
    }
}

}  // namespace
}  // namespace kestrel
