// Comments, attributes, value descriptions, value tables, signal value types
// and environment variables as the reader stores them.

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace kestrel {
namespace {

using test::CRecordedMessage;
using test::kReadError;
using test::Lines;
using test::LoadText;

const char* const kBase[] = {"BU_: A B", "BO_ 100 M: 8 A", " SG_ S : 0|8@1+ (1,0) [0|255] \"\" B",
                             " SG_ T : 8|8@1+ (0.5,0) [0|100] \"\" B"};

// Every base line and every added line ends with "\r\n", the last one included.
std::string WithBase(std::initializer_list<std::string_view> more) {
    std::string text;
    for (const char* line : kBase) text += std::string(line) + "\r\n";
    for (auto line : more) text += std::string(line) + "\r\n";
    return text;
}

// Dereferences the lookup without a check. Callers use it only after a load that kept message 100.
const CMSGData& Message(const CDBCFileOperate& db) {
    return *db.FindMessageById(100);
}
// Looks the signal up by name within message 100 only.
const CSIGData& Signal(const CDBCFileOperate& db, const char* name) {
    return *db.FindSignal(name, &Message(db));
}

// The network comment keeps its embedded "\r\n" breaks verbatim, and node, message and signal
// comments attach to their targets. Reading continues with the BO_ line after the last comment.
TEST(ReaderComments, TargetsAndLineBreaks) {
    auto loaded =
        LoadText(WithBase({"CM_ \"Network\r\nspans\r\nthree lines\";", "CM_ BU_ A \"node A\";",
                           "CM_ BO_ 100 \"old\";", "CM_ BO_ 100 \"message\";",
                           "CM_ SG_ 100 T \"signal T\";", "BO_ 200 After: 8 B"}));
    ASSERT_EQ(loaded->result, 1);
    const auto& db = *loaded->db;
    EXPECT_EQ(db.m_szNetworkComment, "Network\r\nspans\r\nthree lines");
    EXPECT_EQ(db.FindNode("A")->m_szComment, "node A");
    // A later comment is kept after the first.
    EXPECT_EQ(Message(db).m_szComment, "old");
    // The second CM_ BO_ for message 100 is appended to m_vecMoreComments instead of replacing
    // "old".
    EXPECT_EQ(Message(db).m_vecMoreComments, std::vector<std::string>{"message"});
    EXPECT_EQ(Signal(db, "T").Comment(), "signal T");
    EXPECT_NE(db.FindMessageById(200), nullptr);  // reading goes on after the comment

    // 5000 characters check that a comment body is kept whole, with no fixed length limit.
    const std::string body(5000, 'x');
    auto longComment = LoadText(WithBase({"CM_ BO_ 100 \"" + body + "\";"}));
    EXPECT_EQ(Message(*longComment->db).m_szComment, body);
}

// Every bad comment line refuses the file with exactly the listed box texts, in order. An
// environment variable comment and an unknown target kind each raise one extra box before the read
// error.
TEST(ReaderComments, FailuresAlwaysSaySo) {
    // The exact box text, trailing newline included, that the reader shows for a comment on an
    // environment variable.
    const std::string ev =
        "Please Send this dbc to author(kestrel-support@example.org) to get the support\n";
    struct Case {
        const char* line;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"CM_ EV_ Var \"text\";", {ev, kReadError}},
        {"CM_ XX_ 1 \"text\";", {"Comment Setting Error", kReadError}},
        {"CM_ BO_ 999 \"no such message\";", {kReadError}},
        {"CM_ SG_ 100 Nope \"no such signal\";", {kReadError}},
        {"CM_ BU_ Nobody \"no such node\";", {kReadError}},
        {"CM_ BO_ 100 \"a \"quoted\" word\";", {kReadError}},
        {"CM_ BO_ 100 \"blank before the semicolon\" ;", {kReadError}},
        {"CM_", {kReadError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto loaded = LoadText(WithBase({c.line}));
        EXPECT_EQ(loaded->result, 0);
        EXPECT_EQ(loaded->sink.Texts(), c.texts);
        EXPECT_EQ(loaded->sink.messages.back().line, 5);
    }
}

TEST(ReaderComments, LineNumbersCountTheCommentsLines) {
    auto loaded = LoadText(WithBase({"CM_ \"one\ntwo\nthree\";", "CAT_DEF_ x;"}));
    EXPECT_EQ(loaded->result, 0);
    EXPECT_EQ(loaded->sink.messages.back().line, 8);
}

// Covers definitions for every object kind, defaults, and values, including 64-bit integer ranges
// and double precision floats.
TEST(ReaderAttributes, DefinitionsDefaultsAndValues) {
    auto loaded = LoadText(WithBase({
        "BA_DEF_ SG_ \"Speed\" ENUM \"Normal\",\"Fast\";",
        "BA_DEF_ \"DBName\" STRING ;",
        "BA_DEF_ BU_ \"NodeLayer\" INT 0 100;",
        "BA_DEF_ BU_: \"NodeKind\" HEX -5000000000 5000000000;",
        "BA_DEF_ BO_ \"Label\" STRING ;",
        "BA_DEF_ BO_ \"Cycle\" FLOAT 0.1 100000.25;",
        "BA_DEF_DEF_ \"Speed\" \"Fast\";",
        "BA_DEF_DEF_ \"Cycle\" 0.1;",
        "BA_DEF_DEF_ \"NodeKind\" 4294967296;",
        "BA_ \"DBName\" \"Body CAN\";",
        "BA_ \"NodeLayer\" BU_ A 7;",
        "BA_ \"Label\" BO_ 100 \"a label\";",
        "BA_ \"Cycle\" BO_ 100 0.1;",
        "BA_ \"Speed\" SG_ 100 T 1;",
        "BA_ \"Speed\" SG_ 100 T 0;",
    }));
    ASSERT_EQ(loaded->result, 1);
    const auto& db = *loaded->db;

    ASSERT_EQ(db.m_vecSignalAttrDefs.size(), 1u);
    const CAttrRecord& speed = db.m_vecSignalAttrDefs[0];
    EXPECT_EQ(speed.m_nValueType, kAttrEnum);
    EXPECT_EQ(speed.EnumCount(), 2);
    // An enumeration default is stored as its index: "Fast" is entry 1 of "Normal","Fast".
    EXPECT_EQ(speed.m_default.m_int, 1);
    EXPECT_EQ(FormatDefault(speed), "Fast");
    // The enumeration range lists each value followed by a blank.
    EXPECT_EQ(FormatRange(speed), "Normal Fast ");

    ASSERT_EQ(db.m_vecNodeAttrDefs.size(), 2u);  // "BU_" and "BU_:" alike
    EXPECT_EQ(FormatRange(db.m_vecNodeAttrDefs[0]), "Min:0 ~ Max:100");
    // Both bounds lie outside 32-bit range, and the default 4294967296 is 2^32, so all three must
    // be held as 64-bit integers.
    EXPECT_EQ(db.m_vecNodeAttrDefs[1].m_nMin, -5000000000LL);
    EXPECT_EQ(db.m_vecNodeAttrDefs[1].m_nMax, 5000000000LL);
    EXPECT_EQ(db.m_vecNodeAttrDefs[1].m_default.m_int, 4294967296LL);

    // Index 1, because the "Label" definition comes first among the message definitions.
    const CAttrRecord& cycle = db.m_vecMessageAttrDefs[1];
    EXPECT_EQ(cycle.m_dMax, 100000.25);
    EXPECT_EQ(cycle.m_default.m_float, 0.1);  // a double, not the nearest float
    // Float defaults are formatted with six decimals.
    EXPECT_EQ(FormatDefault(cycle), "0.100000");

    ASSERT_EQ(db.m_vecNetworkAttrValues.size(), 1u);
    EXPECT_EQ(db.m_vecNetworkAttrValues[0].m_value.m_text, "Body CAN");
    // The network definition record also holds the network value, as the test expects.
    EXPECT_EQ(db.m_vecNetworkAttrDefs[0].m_value.m_text, "Body CAN");
    EXPECT_EQ(db.FindNode("A")->m_vecAttrValues[0].m_value.m_int, 7);
    ASSERT_EQ(Message(db).m_vecAttrValues.size(), 2u);
    EXPECT_EQ(Message(db).m_vecAttrValues[0].m_value.m_text, "a label");
    EXPECT_EQ(Message(db).m_vecAttrValues[1].m_value.m_float, 0.1);
    const auto& values = Signal(db, "T").AttrValues();  // every value kept, in file order
    ASSERT_EQ(values.size(), 2u);
    // Enumeration values are stored as indexes: 1 formats as "Fast" and 0 as "Normal".
    EXPECT_EQ(FormatValue(values[0]), "Fast");
    EXPECT_EQ(FormatValue(values[1]), "Normal");
}

// A value holds its definition as it was when the value was read: values read
// together share one copy, and a default read between two values leaves the
// first one's as it was.
TEST(ReaderAttributes, ValuesShareTheirDefinitionAsRead) {
    // Trace: the values 1 for S and 2 for T are read while the default is 0, so they share one
    // definition copy. The default then becomes 7, and the value 3 for T gets a new copy showing
    // 7. The database's definition shows 7, while the first copy still shows 0.
    auto loaded = LoadText(WithBase({
        "BA_DEF_ SG_ \"Start\" INT 0 100;",
        "BA_ \"Start\" SG_ 100 S 1;",
        "BA_ \"Start\" SG_ 100 T 2;",
        "BA_DEF_DEF_ \"Start\" 7;",
        "BA_ \"Start\" SG_ 100 T 3;",
    }));
    ASSERT_EQ(loaded->result, 1);
    const auto& db = *loaded->db;
    const CAttrValue& first = Signal(db, "S").AttrValues().at(0);
    const auto& t = Signal(db, "T").AttrValues();
    ASSERT_EQ(t.size(), 2u);
    // SharedDef is compared by identity, so equality means one copy rather than two equal ones.
    EXPECT_EQ(first.SharedDef(), t[0].SharedDef());
    EXPECT_NE(first.SharedDef(), t[1].SharedDef());
    EXPECT_EQ(FormatDefault(first.Def()), "0");
    EXPECT_EQ(FormatDefault(t[1].Def()), "7");
    EXPECT_EQ(FormatDefault(db.m_vecSignalAttrDefs.at(0)), "7");
    EXPECT_EQ(FormatValue(first), "1");
    EXPECT_EQ(FormatValue(t[1]), "3");
    EXPECT_EQ(first.Name(), "Start");
}

// A signal's rarely set fields live in a block made when one is set: a signal
// without them has none, and an empty comment set on it makes none.
TEST(ReaderAttributes, RareSignalFieldsMakeTheirBlockWhenSet) {
    // Only T gets a comment, so only T should own the rare block.
    auto loaded = LoadText(WithBase({"CM_ SG_ 100 T \"of T\";"}));
    ASSERT_EQ(loaded->result, 1);
    CSIGData& s = *loaded->db->FindSignal("S", loaded->db->FindMessageById(100));
    const CSIGData& t = Signal(*loaded->db, "T");
    EXPECT_FALSE(s.HasRare());
    EXPECT_EQ(s.Comment(), "");
    EXPECT_TRUE(s.AttrValues().empty());
    EXPECT_TRUE(t.HasRare());
    EXPECT_EQ(t.Comment(), "of T");
    // An empty comment on S must not create the block.
    s.SetComment("");
    EXPECT_FALSE(s.HasRare());
    // A non-empty value description does create the block.
    s.SetValueDescs(" 0 \"Off\" ");
    EXPECT_TRUE(s.HasRare());
    EXPECT_EQ(s.ValueDescs(), " 0 \"Off\" ");
}

// Each case's lines follow the base. The load must give the listed result and exactly the listed
// box texts. A BA_ line cut after BO_ loads without boxes, while the same cut after BU_ refuses
// the file, and a BA_ for an environment variable loads but raises one box.
TEST(ReaderAttributes, Failures) {
    const std::string defEv =
        "Please Send dbc file to Author kestrel-support@example.org to Get support";
    struct Case {
        std::vector<std::string> lines;
        int result;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {{"BA_DEF_DEF_ \"Undefined\" 1;"}, 0, {kReadError}},
        {{"BA_DEF_ BO_ \"X\" INT 0 1; "}, 0, {kReadError}},  // the semicolon is not last
        {{"BA_DEF_ BO_ \"X\" WORD 0 1;"}, 0, {kReadError}},
        {{"BA_DEF_ EV_ \"X\" INT 0 1;"}, 0, {defEv, kReadError}},
        {{"BA_ \"Undefined\" BO_ 100 1;"}, 0, {kReadError}},
        {{"BA_DEF_ BO_ \"X\" INT 0 1;", "BA_ \"X\" BO_ 999 1;"}, 0, {kReadError}},
        {{"BA_DEF_ SG_ \"X\" INT 0 1;", "BA_ \"X\" SG_ 100 Nope 1;"}, 0, {kReadError}},
        {{"BA_DEF_ BU_ \"X\" INT 0 1;", "BA_ \"X\" BU_ Nobody 1;"}, 0, {kReadError}},
        {{"BA_DEF_ BU_ \"X\" INT 0 1;", "BA_ \"X\" BU_"}, 0, {kReadError}},
        {{"BA_DEF_ BO_ \"X\" INT 0 1;", "BA_ \"X\" BO_"}, 1, {}},
        {{"BA_ \"X\" EV_ Var 1;"},
         1,
         {"Please Send to Author kestrel-support@example.org to Get support1"}},
        {{"BA_ \"Undefined\" 1;"}, 0, {kReadError}},
    };
    for (const Case& c : cases) {
        // Names the case by its last line, the one under test.
        SCOPED_TRACE(c.lines.back());
        std::string text = WithBase({});
        for (const auto& line : c.lines) text += line + "\r\n";
        auto loaded = LoadText(text);
        EXPECT_EQ(loaded->result, c.result);
        EXPECT_EQ(loaded->sink.Texts(), c.texts);
    }
}

// 150 enumeration entries and a 50-character name are kept untruncated. The default "149" resolves
// to the last index.
TEST(ReaderAttributes, LongEnumerationsAndNamesAreKept) {
    std::string values;
    // Builds "0","1",…,"149", separated by commas without blanks.
    for (int i = 0; i < 150; ++i) values += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    const std::string name(50, 'a');
    auto loaded = LoadText(WithBase({"BA_DEF_ BO_ \"" + name + "\" ENUM " + values + ";",
                                     "BA_DEF_DEF_ \"" + name + "\" \"149\";"}));
    ASSERT_EQ(loaded->result, 1);
    const CAttrRecord& def = loaded->db->m_vecMessageAttrDefs[0];
    EXPECT_EQ(def.m_szName, name);
    EXPECT_EQ(def.EnumCount(), 150);
    EXPECT_EQ(def.m_default.m_int, 149);
}

TEST(ReaderValueDescs, SignalsTablesAndEnvironmentVariables) {
    const std::string table50(50, 't');
    auto loaded = LoadText(WithBase({
        "VAL_TABLE_ " + table50 + " 1 \"On\" 0 \"Off\" ;",
        "VAL_ 100 S 0 \"Off\" 1 \"On\" ;",
        "EV_ Var: 0 [0|10] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;",
        "VAL_ Var 2 \"Two\";",
    }));
    ASSERT_EQ(loaded->result, 1);
    const auto& db = *loaded->db;
    // A signal's descriptions keep the text between its name and the semicolon, leading and
    // trailing blanks included.
    EXPECT_EQ(Signal(db, "S").ValueDescs(), " 0 \"Off\" 1 \"On\" ");
    EXPECT_EQ(Signal(db, "S").m_bHasValueDescs, 1);
    ASSERT_EQ(db.m_vecValueTables.size(), 1u);
    EXPECT_EQ(db.m_vecValueTables[0].m_szName, table50);
    // A value table's text starts after the blank that follows its name, yet keeps the blank
    // before the semicolon. The environment variable's text keeps its leading blank and ends at
    // the semicolon.
    EXPECT_EQ(db.m_vecValueTables[0].m_szText, "1 \"On\" 0 \"Off\" ");
    EXPECT_EQ(db.m_vecEnvVars[0].m_szValueDescs, " 2 \"Two\"");
    EXPECT_EQ(db.m_vecEnvVars[0].m_bHasValueDescs, 1);

    // Refused in turn: an unknown environment variable name, an unknown message identifier, and an
    // unknown signal in a known message.
    for (const char* line :
         {"VAL_ NoVar 1 \"x\";", "VAL_ 999 S 1 \"x\";", "VAL_ 100 Nope 1 \"x\";"}) {
        SCOPED_TRACE(line);
        auto failed = LoadText(WithBase({line}));
        EXPECT_EQ(failed->result, 0);
        EXPECT_EQ(failed->sink.Texts(), std::vector<std::string>{kReadError});
    }
}

// Kind 1 makes S a Float and kind 2 makes T a Double. S's maximum of 255 still reads back as a
// double, and T's factor of 0.5 survives the change of kind.
TEST(ReaderValueDescs, SignalValueTypeConvertsTheNumbers) {
    auto loaded = LoadText(WithBase({"SIG_VALTYPE_ 100 S : 1;", "SIG_VALTYPE_ 100 T : 2;"}));
    ASSERT_EQ(loaded->result, 1);
    const CSIGData& s = Signal(*loaded->db, "S");
    EXPECT_EQ(s.m_nNumberKind, ENumberKind::Float);
    EXPECT_EQ(s.m_bHasValueType, 1);
    EXPECT_EQ(s.m_maximum.AsDouble(), 255.0);
    const CSIGData& t = Signal(*loaded->db, "T");
    EXPECT_EQ(t.m_nNumberKind, ENumberKind::Double);
    EXPECT_EQ(t.Factor(), 0.5);

    // Refused: no blank before the colon, an identifier that is not a number, and an unknown
    // identifier.
    for (const char* line :
         {"SIG_VALTYPE_ 100 S: 1;", "SIG_VALTYPE_ 1x0 S : 1;", "SIG_VALTYPE_ 999 S : 1;"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(LoadText(WithBase({line}))->result, 0);
    }
}

// The unit is stored with its double quotes. The access nodes keep everything after the blanks
// that follow the access type, the inner blank and the semicolon included.
TEST(ReaderEnvVars, Fields) {
    auto loaded = LoadText(WithBase(
        {"EV_ Temperature: 1 [-40.5|125.25] \"degrees C\" 20.5 12 DUMMY_NODE_VECTOR8001  A, B;"}));
    ASSERT_EQ(loaded->result, 1);
    const CEnvVarRecord& ev = loaded->db->m_vecEnvVars.at(0);
    EXPECT_EQ(ev.m_szName, "Temperature");
    EXPECT_EQ(ev.m_nType, 1);
    EXPECT_EQ(ev.m_dMin, -40.5);
    EXPECT_EQ(ev.m_dMax, 125.25);
    EXPECT_EQ(ev.m_szUnit, "\"degrees C\"");
    EXPECT_EQ(ev.m_dInitial, 20.5);
    EXPECT_EQ(ev.m_nId, 12);
    EXPECT_EQ(ev.m_szAccessType, "DUMMY_NODE_VECTOR8001");
    EXPECT_EQ(ev.m_szAccessNodes, "A, B;");

    // Cut off before the access nodes: the record is still appended, but the load returns 0 with
    // only the read error box.
    auto cut = LoadText(WithBase({"EV_ Short: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0"}));
    EXPECT_EQ(cut->result, 0);
    EXPECT_EQ(cut->db->m_vecEnvVars.size(), 1u);  // appended all the same
    EXPECT_EQ(cut->sink.Texts(), std::vector<std::string>{kReadError});
}

}  // namespace
}  // namespace kestrel
