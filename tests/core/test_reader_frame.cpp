// The reader's frame: lines, tokens, keywords, the namespace block and the
// messages of a refused file.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/reader/SourceRanges.h"

namespace kestrel {
namespace {

using test::kReadError;
using test::kVersionError;
using test::Lines;
using test::LoadText;

const char* const kSmall[] = {
    "VERSION \"\"",
    "",
    "NS_ :",
    "\tNS_DESC_",
    "\tCM_",
    "",
    "BS_:",
    "",
    "BU_: A B",
    "BO_ 100 M1: 8 A",
    " SG_ S1 : 0|8@1+ (1,0) [0|255] \"\" B",
    "",
    "CM_ BO_ 100 \"first\";",
};

std::string Join(std::string_view eol, bool finalEol) {
    std::string out;
    const size_t n = std::size(kSmall);
    for (size_t i = 0; i < n; ++i) {
        out += kSmall[i];
        if (i + 1 < n || finalEol) out += eol;
    }
    return out;
}

TEST(ReaderFrame, EveryLineEndReadsTheSameDatabase) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string mixed = Join("\n", false);
    mixed.replace(mixed.find("\nBO_"), 1, "\r\n");
    mixed.replace(mixed.find("\n SG_"), 1, "\r");
    const Case cases[] = {
        {"CR LF", Join("\r\n", true)},
        {"LF", Join("\n", true)},
        {"CR", Join("\r", true)},
        {"LF, no final line end", Join("\n", false)},
        {"CR LF, no final line end", Join("\r\n", false)},
        {"mixed", mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = LoadText(c.text);
        ASSERT_EQ(loaded->result, 1);
        EXPECT_TRUE(loaded->sink.messages.empty());
        const auto& db = *loaded->db;
        ASSERT_EQ(db.m_arrNodes.size(), 3u);
        ASSERT_EQ(db.m_arrNodes[0]->m_arrMessages.size(), 1u);
        const CMSGData& message = *db.m_arrNodes[0]->m_arrMessages[0];
        ASSERT_EQ(message.m_arrSignals.size(), 1u);
        EXPECT_EQ(message.m_arrSignals[0]->m_arrReceivers.size(), 1u);
        EXPECT_EQ(message.m_szComment, "first");  // the last line, even without a line end
    }
}

TEST(ReaderFrame, LargeFileIsReadWhole) {
    std::string text = "BU_: A\n";
    int messages = 0;
    while (text.size() < 3 * 1024 * 1024) {
        text += "BO_ " + std::to_string(messages++) + " Message_with_a_long_name: 8 A\n";
    }
    text += "BO_ 999999 Last: 7 A";  // odd length, no final line end
    auto loaded = LoadText(text);
    ASSERT_EQ(loaded->result, 1);
    EXPECT_EQ(loaded->db->m_arrNodes[0]->m_arrMessages.size(), static_cast<size_t>(messages) + 1);
    EXPECT_EQ(loaded->db->m_arrNodes[0]->m_arrMessages.back()->m_nDlc, 7);
}

TEST(ReaderFrame, MessagesOfRefusalsAndSkippedLines) {
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<test::CRecordedMessage> messages;
    };
    const std::string rel = "Not Support TAGs finded4,please contact author for support";
    const Case cases[] = {
        {"unknown keyword",
         Lines({"BS_:", "BU_: A", "CAT_DEF_ 1 x 0;"}),
         0,
         {{kVersionError, 3}, {kReadError, 3}}},
        {"signal group",
         Lines({"BU_: A", "BO_ 1 M: 8 A", "SIG_GROUP_ 1 G 1 : S;"}),
         0,
         {{kReadError, 3}}},
        {"relation keywords once, reading goes on",
         Lines({"BU_: A", "BA_DEF_REL_ BU_SG_REL_ \"x\" INT 0 1;", "BA_DEF_DEF_REL_ \"x\" 0;",
                "BO_ 1 M: 8 A"}),
         1,
         {{rel, 2}}},
        {"keyword followed by a tab is unknown",
         Lines({"BU_:\tA"}),
         0,
         {{kVersionError, 1}, {kReadError, 1}}},
        {"unclosed quote at line start is skipped", Lines({"\"dangling", "BU_: A"}), 1, {}},
        {"closed quote at line start is unknown",
         Lines({"\"closed\" x"}),
         0,
         {{kVersionError, 1}, {kReadError, 1}}},
        {"blank lines anywhere", Lines({"  \t ", "", "BU_: A", "\t", "BO_ 1 M: 8 A"}), 1, {}},
        {"namespace block is skipped",
         Lines({"VERSION \"\"", "NS_ :", "\tCAT_DEF_", "\tWHATEVER x", "BS_:", "BU_: A"}),
         1,
         {}},
        {"namespace block without BS_:", Lines({"NS_ :", "\tCM_", "BU_: A"}), 0, {{kReadError, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = LoadText(c.text);
        EXPECT_EQ(loaded->result, c.result);
        EXPECT_EQ(loaded->sink.messages, c.messages);
    }
}

TEST(ReaderFrame, LongNamespaceBlockIsSkippedToBitTiming) {
    std::string text = "NS_ :\n";
    for (int i = 0; i < 100; ++i) text += "\tNS_DESC_\n";
    text += "BS_:\nBU_: A\n";
    auto loaded = LoadText(text);
    EXPECT_EQ(loaded->result, 1);
    EXPECT_EQ(loaded->db->m_arrNodes.size(), 2u);
}

TEST(ReaderFrame, LoadEmptiesTheDatabaseFirst) {
    CDBCFileOperate db;
    test::CRecordingSink sink;
    ASSERT_EQ(db.Load(Lines({"BU_: A B", "BA_DEF_ \"N\" INT 0 1;", "CM_ \"net\";"}), sink), 1);
    ASSERT_EQ(db.Load(Lines({"BU_: C"}), sink), 1);
    ASSERT_EQ(db.m_arrNodes.size(), 2u);
    EXPECT_EQ(db.m_arrNodes[0]->m_szName, "C");
    EXPECT_TRUE(db.m_vecNetworkAttrDefs.empty());
    EXPECT_TRUE(db.m_szNetworkComment.empty());
    EXPECT_EQ(db.FindNode("A"), nullptr);
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

// Every node, message, signal and kept statement remembers the bytes of the
// statement it came from, its line end included.
TEST(ReaderFrame, RecordsRememberTheirStatements) {
    const std::string text =
        "VERSION \"\"\r\nBS_:\r\nBU_: A B\r\nBO_ 100 M: 8 A\r\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" B  "
        "\n"
        "FOO_ bar;\r\nBO_ 200 N: 8 B\r\nCM_ \"net\";\r\nCM_ SG_ 100 S \"two\r\nlines\";\r\n"
        "BA_DEF_ BO_ \"X\" INT 0 9;\r\nBA_DEF_DEF_ \"X\" 3;\r\nBA_ \"X\" BO_ 100 4;\r\n"
        "VAL_ 100 S 1 \"one\";\r\n";
    for (bool tolerant : {false, true}) {
        SCOPED_TRACE(tolerant ? "tolerant" : "strict");
        CDBCFileOperate db;
        CNullMessageSink sink;
        std::string strict = text;
        strict.erase(strict.find("FOO_"), 11);  // the strict reader refuses it
        const std::string& read = tolerant ? text : strict;
        auto source = [&](CSourceMark mark) {
            const CSourceRange range = db.m_sources.RangeOf(mark, read);
            return read.substr(range.m_nOffset, range.m_nLength);
        };
        ASSERT_EQ(tolerant ? db.LoadTolerant(read, sink) : db.Load(read, sink), 1);
        EXPECT_EQ(source(db.m_arrNodes[0]->m_source), "BU_: A B\r\n");
        EXPECT_EQ(source(db.m_arrNodes[1]->m_source), "BU_: A B\r\n");
        const CMSGData* m = db.FindMessageById(100);
        EXPECT_EQ(source(m->m_source), "BO_ 100 M: 8 A\r\n");
        EXPECT_EQ(source(m->m_arrSignals[0]->m_source), " SG_ S : 0|8@1+ (1,0) [0|0] \"\" B  \n");
        EXPECT_EQ(source(db.m_sources.First(ESourceKind::kComment, &db)), "CM_ \"net\";\r\n");
        EXPECT_EQ(source(db.m_sources.First(ESourceKind::kComment, m->m_arrSignals[0].get())),
                  "CM_ SG_ 100 S \"two\r\nlines\";\r\n");
        const CAttrRecord& def = db.m_vecMessageAttrDefs.at(0);
        EXPECT_EQ(source(def.m_source), "BA_DEF_ BO_ \"X\" INT 0 9;\r\n");
        EXPECT_EQ(source(db.m_sources.DefaultOf(def.m_source)), "BA_DEF_DEF_ \"X\" 3;\r\n");
        EXPECT_EQ(source(m->m_vecAttrValues.at(0).m_source), "BA_ \"X\" BO_ 100 4;\r\n");
        EXPECT_EQ(source(db.m_sources.First(ESourceKind::kValueDescs, m->m_arrSignals[0].get())),
                  "VAL_ 100 S 1 \"one\";\r\n");
        if (tolerant) {
            ASSERT_EQ(db.m_vecKeptStatements.size(), 1u);
            EXPECT_EQ(source(db.m_vecKeptStatements[0].m_source), "FOO_ bar;\r\n");
            EXPECT_EQ(source(db.FindMessageById(200)->m_source), "BO_ 200 N: 8 B\r\n");
        }
    }
}

// A comment placed once the whole file is read (it names a message further
// down) remembers its statement too.
TEST(ReaderFrame, ForwardCommentRemembersItsStatement) {
    const std::string text = "BU_: A\r\nCM_ BO_ 300 \"later\";\r\nBO_ 300 L: 8 A\r\n";
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(db.LoadTolerant(text, sink), 1);
    const CSourceRange range = db.m_sources.RangeOf(
        db.m_sources.First(ESourceKind::kComment, db.FindMessageById(300)), text);
    EXPECT_EQ(text.substr(range.m_nOffset, range.m_nLength), "CM_ BO_ 300 \"later\";\r\n");
}

// The records that are no element of their own remember their statements
// beside the elements, in the order of the records; where a later statement
// replaces an earlier one, the later one's range holds.
TEST(ReaderFrame, OtherRecordsRememberTheirStatements) {
    const std::string text =
        "BU_: A\nVAL_TABLE_ T 1 \"a\";\nBO_ 100 M: 8 A\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" A\n"
        " SG_ X m1 : 8|8@1+ (1,0) [0|0] \"\" A\n"
        "BO_TX_BU_ 100 : A;\nEV_ E: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 A;\n"
        "CM_ BO_ 100 \"\";\nCM_ BO_ 100 \"first\";\nCM_ BO_ 100 \"second\";\n"
        "VAL_ 100 S 1 \"one\";\nVAL_ 100 S 2 \"two\";\n"
        "SIG_GROUP_ 100 G 1 : S;\nSIG_VALTYPE_ 100 S : 1;\nSG_MUL_VAL_ 100 X S 1-1;\n";
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(db.LoadTolerant(text, sink), 1);
    auto sources = [&](ESourceKind kind, const void* owner) {
        std::vector<std::string> texts;
        for (CSourceMark mark : db.m_sources.Marks(kind, owner)) {
            const CSourceRange range = db.m_sources.RangeOf(mark, text);
            texts.push_back(text.substr(range.m_nOffset, range.m_nLength));
        }
        return texts;
    };
    using V = std::vector<std::string>;
    const CMSGData* m = db.FindMessageById(100);
    const CSIGData* s = m->m_arrSignals[0].get();
    const CSIGData* x = m->m_arrSignals[1].get();
    EXPECT_EQ(m->m_szComment, "first");
    EXPECT_EQ(sources(ESourceKind::kComment, m),
              (V{"CM_ BO_ 100 \"first\";\n", "CM_ BO_ 100 \"second\";\n"}));
    EXPECT_EQ(sources(ESourceKind::kValueDescs, s), V{"VAL_ 100 S 2 \"two\";\n"});
    EXPECT_EQ(sources(ESourceKind::kValueType, s), V{"SIG_VALTYPE_ 100 S : 1;\n"});
    EXPECT_EQ(sources(ESourceKind::kMuxValues, x), V{"SG_MUL_VAL_ 100 X S 1-1;\n"});
    EXPECT_EQ(sources(ESourceKind::kTransmitters, m), V{"BO_TX_BU_ 100 : A;\n"});
    EXPECT_EQ(sources(ESourceKind::kValueTable, &db), V{"VAL_TABLE_ T 1 \"a\";\n"});
    EXPECT_EQ(sources(ESourceKind::kEnvVar, &db),
              V{"EV_ E: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 A;\n"});
    EXPECT_EQ(sources(ESourceKind::kSignalGroup, &db), V{"SIG_GROUP_ 100 G 1 : S;\n"});
    EXPECT_TRUE(sources(ESourceKind::kComment, s).empty());
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

// A record keeps where its statement starts and the range is cut again from
// the file: statements that share a line, run over lines or start inside a
// line give back the ranges the reader read them with.
TEST(ReaderFrame, MarksGiveBackTheirRanges) {
    const std::string text =
        "VERSION \"1\" // note\r\nBU_: A\r\nBO_ 100 M: 8 A\r\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" "
        "A\r\n"
        "CM_ \"net\"; CM_ BU_ A \"node\";  \r\nBA_DEF_ BO_ \"X\" INT 0 9;\r\n"
        "BA_ \"X\" BO_ 100\r\n  4;\r\n";
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(db.LoadTolerant(text, sink), 1);
    const CSourceRanges ranges(db.m_sources, text);
    auto source = [&](CSourceMark mark) {
        const CSourceRange range = ranges.Of(mark);
        return text.substr(range.m_nOffset, range.m_nLength);
    };
    ASSERT_EQ(db.m_vecKeptStatements.size(), 1u);
    EXPECT_EQ(source(db.m_vecKeptStatements[0].m_source), "// note\r\n");
    EXPECT_EQ(source(db.m_sources.First(ESourceKind::kComment, &db)), "CM_ \"net\"; ");
    EXPECT_EQ(source(db.m_sources.First(ESourceKind::kComment, db.m_arrNodes[0].get())),
              " CM_ BU_ A \"node\";  \r\n");
    EXPECT_EQ(source(db.FindMessageById(100)->m_vecAttrValues.at(0).m_source),
              "BA_ \"X\" BO_ 100\r\n  4;\r\n");
    EXPECT_TRUE(ranges.Of(CSourceMark()).Empty());
    // Bytes that are not the file's give no range past their end.
    EXPECT_TRUE(db.m_sources.RangeOf(db.m_vecKeptStatements[0].m_source, "BU_:").Empty());
}

// Attribute defaults are found by their definition's mark, whatever the order
// they were set in; the last set holds; kept (Exact) marks too.
TEST(ReaderFrame, SourceTableFindsDefaultsByDefinition) {
    CSourceTable table;
    const CSourceMark a = table.Statement({10, 5});
    const CSourceMark b = table.Statement({30, 5});
    const CSourceMark c = table.Statement({20, 5});
    const CSourceMark kept = table.Exact({40, 3});
    const CSourceMark d1 = table.Statement({100, 4});
    const CSourceMark d2 = table.Statement({110, 4});
    const CSourceMark d3 = table.Statement({120, 4});
    table.SetDefault(kept, d3);
    table.SetDefault(b, d1);
    table.SetDefault(a, d2);
    table.SetDefault(b, d3);
    table.SetDefault(CSourceMark(), d1);
    EXPECT_EQ(table.DefaultOf(a), d2);
    EXPECT_EQ(table.DefaultOf(b), d3);
    EXPECT_EQ(table.DefaultOf(kept), d3);
    EXPECT_TRUE(table.DefaultOf(c).Empty());
    EXPECT_TRUE(table.DefaultOf(CSourceMark()).Empty());

    int owners[2];
    table.Add(ESourceKind::kComment, &owners[1], d2);
    table.Add(ESourceKind::kComment, &owners[0], d1);
    table.Add(ESourceKind::kComment, &owners[1], d3);
    EXPECT_EQ(table.First(ESourceKind::kComment, &owners[1]), d2);
    EXPECT_EQ(table.Marks(ESourceKind::kComment, &owners[1]), (std::vector<CSourceMark>{d2, d3}));
    EXPECT_EQ(table.First(ESourceKind::kComment, &owners[0]), d1);
    EXPECT_TRUE(table.First(ESourceKind::kValueDescs, &owners[0]).Empty());
}

}  // namespace
}  // namespace kestrel
