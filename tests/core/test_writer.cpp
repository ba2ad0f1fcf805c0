// The DBC writer on databases built by hand: the fixed header, the sections and
// their order, number formats, blanks, empty lines and CR LF line ends.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "TestSupport.h"
#include "core/text/Numbers.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {
namespace {

// Builds a database by hand through the same append calls the reader uses. Every object stays
// owned by db, and the raw pointers the helpers return are valid as long as the builder lives.
class CBuilder {
  public:
    CNODEData* Node(const std::string& name) {
        auto node = std::make_unique<CNODEData>(&db);
        node->m_szName = name;
        return db.AppendNode(std::move(node));
    }
    CMSGData* Message(CNODEData* node, uint64_t id, const std::string& name, uint8_t dlc = 8) {
        auto message = std::make_unique<CMSGData>(&db);
        message->m_nId = id;
        message->m_szName = name;
        message->m_nDlc = dlc;
        message->m_pTransmitter = node;
        // The pointer is taken before the move, because the unique_ptr is empty afterwards.
        CMSGData* raw = message.get();
        db.AppendMessage(node, std::move(message));
        return raw;
    }
    CSIGData* Signal(CMSGData* message, const std::string& name) {
        auto signal = std::make_unique<CSIGData>(&db);
        signal->m_szName = name;
        signal->m_pMessage = message;
        // Each call appends a new signal, so calling it again with the same name adds a second
        // signal rather than replacing the first.
        CSIGData* raw = signal.get();
        message->AppendSignal(std::move(signal));
        return raw;
    }
    std::string Text() const {
        std::string out;
        BuildDbcText(db, out);
        return out;
    }
    // The text after the fixed header.
    std::string Body() const { return Text().substr(DbcHeader().size()); }

    // This database owns every node, message and signal the helpers create. Body() assumes its
    // text starts with DbcHeader().
    CDBCFileOperate db;
};

// Sets the number kind to Integer, so the writer prints the four numbers as plain decimal digits.
void SetInts(CSIGData* s, int64_t factor, int64_t offset, int64_t min, int64_t max) {
    s->m_nNumberKind = ENumberKind::Integer;
    s->m_factor = CSigNumber::FromInt(factor);
    s->m_offset = CSigNumber::FromInt(offset);
    s->m_minimum = CSigNumber::FromInt(min);
    s->m_maximum = CSigNumber::FromInt(max);
}

// The kind is passed as an int. In these tests 1 and 2 are used, and a kind of 2 shows up after
// the colon of the SIG_VALTYPE_ line (": 2").
void SetDoubles(CSIGData* s, int kind, double factor, double offset, double min, double max) {
    s->m_nNumberKind = static_cast<ENumberKind>(kind);
    s->m_factor = CSigNumber::FromDouble(factor);
    s->m_offset = CSigNumber::FromDouble(offset);
    s->m_minimum = CSigNumber::FromDouble(min);
    s->m_maximum = CSigNumber::FromDouble(max);
}

// type indexes names[] directly, so it must lie in 0..5. The expected texts in these tests show
// kAttrString through kAttrHex landing on their matching names.
CAttrRecord Definition(const std::string& name, int type) {
    CAttrRecord record;
    record.m_szName = name;
    record.m_nValueType = type;
    const char* names[] = {"", "STRING", "ENUM", "FLOAT", "INT", "HEX"};
    record.m_szTypeName = names[type];
    return record;
}

// 285 = 15 bytes of VERSION line with its empty line, plus 182 keyword characters, plus 21
// keywords × 4 bytes (two tabs and CR LF), plus the final 4 bytes of empty lines.
TEST(Writer, HeaderIsTheFixed285Bytes) {
    const std::string_view header = DbcHeader();
    EXPECT_EQ(header.size(), 285u);
    std::string expected = "VERSION \"\" \r\n\r\n";
    for (const char* keyword : {"NS_ :",       "NS_DESC_",      "CM_",
                                "BA_DEF_",     "BA_",           "VAL_",
                                "CAT_DEF_",    "CAT_",          "FILTER",
                                "BA_DEF_DEF_", "EV_DATA_",      "ENVVAR_DATA_",
                                "SGTYPE_",     "SGTYPE_VAL_",   "BA_DEF_SGTYPE_",
                                "BA_SGTYPE_",  "SIG_TYPE_REF_", "VAL_TABLE_",
                                "SIG_GROUP_",  "SIG_VALTYPE_",  "SIGTYPE_VALTYPE_"}) {
        expected += std::string("\t\t") + keyword + "\r\n";
    }
    expected += "\r\n\r\n";
    EXPECT_EQ(header, expected);

    CBuilder b;
    b.Node("A");
    const std::string text = b.Text();
    EXPECT_EQ(text.substr(0, 285), expected);
    // A single ordinary node is written without a trailing blank. The node list is then followed
    // by two empty lines.
    EXPECT_EQ(text.substr(285), "BS_:\r\n\r\nBU_: A\r\n\r\n\r\n");
}

// The example database written byte for byte (its maximum 655.35 is a double).
TEST(Writer, ExampleDatabaseByteForByte) {
    CBuilder b;
    CNODEData* engine = b.Node("Engine");
    CNODEData* dash = b.Node("Dash");
    b.Node("Vector__XXX");
    // No dlc is given, so the default of 8 appears in the BO_ line.
    CMSGData* message = b.Message(engine, 100, "EngineData");
    message->m_szComment = "Main data";
    CSIGData* speed = b.Signal(message, "Speed");
    speed->m_nStartBit = 0;
    speed->m_nLength = 16;
    speed->m_nByteOrder = EByteOrder::Intel;
    // Kind 1 doubles are written in %f with six decimals, which is why 0.01 appears as 0.010000.
    SetDoubles(speed, 1, 0.01, 0, 0, 655.35);
    // The unit is stored with its quotes and written exactly as stored.
    speed->m_szUnit = "\"km/h\"";
    speed->m_arrReceivers.push_back(dash);
    speed->MutableRare().m_szComment = "Vehicle speed";
    CAttrRecord cycle = Definition("CycleTime", kAttrInt);
    cycle.m_nMin = 0;
    cycle.m_nMax = 65535;
    cycle.m_default.m_int = 100;
    b.db.m_vecMessageAttrDefs.push_back(cycle);
    // The value record is a copy of the definition. Only m_bValueSet marks it as a value that gets
    // a BA_ line.
    CAttrRecord value = cycle;
    value.m_bValueSet = 1;
    value.m_value.m_int = 20;
    message->m_vecAttrValues.push_back(value);

    EXPECT_EQ(b.Body(), test::Lines({
                            "BS_:",
                            "",
                            "BU_: Engine Dash Vector__XXX ",
                            "",
                            "",
                            "BO_ 100 EngineData: 8 Engine",
                            " SG_ Speed : 0|16@1+ (0.010000,0.000000) [0.000000|655.350000] "
                            "\"km/h\" Dash",
                            "",
                            "CM_ BO_ 100 \"Main data\";",
                            "CM_ SG_ 100 Speed \"Vehicle speed\";",
                            "BA_DEF_ BO_ \"CycleTime\" INT 0 65535 ;",
                            "BA_DEF_DEF_ \"CycleTime\" 100 ;",
                            "BA_ \"CycleTime\" BO_ 100 20;",
                        }));
}

// With no nodes, no BU_ line is written at all, only the empty lines. The list A B Vector__XXX
// gets a trailing blank, but a lone Vector__XXX does not.
TEST(Writer, NodeLists) {
    struct Case {
        std::vector<std::string> nodes;
        std::string expected;  // the text between "BS_:" CR LF CR LF and the first section after
    };
    const Case cases[] = {
        {{}, "\r\n\r\n\r\n"},
        {{"Vector__XXX"}, "BU_: Vector__XXX\r\n\r\n\r\n"},
        {{"A", "B", "Vector__XXX"}, "BU_: A B Vector__XXX \r\n\r\n\r\n"},
        // Several lists read from a file: each pseudo-node but the last ends one.
        {{"A", "Vector__XXX", "B", "Vector__XXX"}, "BU_: A \r\nBU_: B Vector__XXX \r\n\r\n\r\n"},
        {{"Vector__XXX", "Vector__XXX"}, "BU_: \r\nBU_: Vector__XXX \r\n\r\n\r\n"},
    };
    for (const Case& c : cases) {
        CBuilder b;
        for (const auto& name : c.nodes) b.Node(name);
        EXPECT_EQ(b.Body(), "BS_:\r\n\r\n" + c.expected) << testing::PrintToString(c.nodes);
    }
}

// Every case appends a fresh signal "S" to the same message. FormatSignalLine formats only that
// signal, so earlier cases do not leak into later ones.
TEST(Writer, SignalLines) {
    CBuilder b;
    CNODEData* a = b.Node("A");
    CNODEData* bee = b.Node("B");
    CMSGData* message = b.Message(a, 1, "M");
    struct Case {
        const char* name;
        std::function<void(CSIGData*)> set;
        std::string expected;
    };
    // The factor is written as "inf." while the offset and limits are written "inf" and "-inf", as
    // the expected line shows.
    const double inf = std::numeric_limits<double>::infinity();
    // A signal with no unit and no receivers ends in two blanks before CR LF. 1e-7 in %f would be
    // 0.000000 and 0.1234567 would be 0.123457, so both fall back to their shortest exact text.
    const Case cases[] = {
        {"integers, Motorola, signed, no receivers",
         [](CSIGData* s) {
             s->m_nStartBit = 7;
             s->m_nLength = 16;
             s->m_nByteOrder = EByteOrder::Motorola;
             s->m_bSigned = 1;
             SetInts(s, 1, 0, 0, 255);
             s->m_szUnit = "\"V\"";
         },
         " SG_ S : 7|16@0- (1,0) [0|255] \"V\" \r\n"},
        {"64-bit integers",
         [](CSIGData* s) {
             SetInts(s, 2, -3, std::numeric_limits<int64_t>::min(),
                     std::numeric_limits<int64_t>::max());
         },
         " SG_ S : 0|1@0+ (2,-3) [-9223372036854775808|9223372036854775807]  \r\n"},
        {"floats in %f", [](CSIGData* s) { SetDoubles(s, 1, 0.5, 10, -40, 6513.5); },
         " SG_ S : 0|1@0+ (0.500000,10.000000) [-40.000000|6513.500000]  \r\n"},
        {"numbers %f would change are written in their shortest form",
         [](CSIGData* s) { SetDoubles(s, 1, 1e-7, 0.1234567, 0.30000000000000004, -2.5e-6); },
         " SG_ S : 0|1@0+ (1e-07,0.1234567) [0.30000000000000004|-2.5e-06]  \r\n"},
        {"doubles of number kind 2", [](CSIGData* s) { SetDoubles(s, 2, 0.001, 0, 0, 65.535); },
         " SG_ S : 0|1@0+ (0.001000,0.000000) [0.000000|65.535000]  \r\n"},
        {"infinities keep one text that reads as floating",
         [=](CSIGData* s) { SetDoubles(s, 1, inf, inf, -inf, inf); },
         " SG_ S : 0|1@0+ (inf.,inf) [-inf|inf]  \r\n"},
        {"multiplexor", [](CSIGData* s) { s->m_nMuxMode = kMuxMultiplexor; },
         " SG_ S M : 0|1@0+ (0,0) [0|0]  \r\n"},
        {"multiplexed signal",
         [](CSIGData* s) {
             s->m_nMuxMode = kMuxMultiplexed;
             s->m_nMuxValue = 3;
         },
         " SG_ S m3 : 0|1@0+ (0,0) [0|0]  \r\n"},
        {"receivers in list order, joined by commas",
         [=](CSIGData* s) {
             s->m_szUnit = "\"km h\"";
             s->m_arrReceivers = {bee, a};
             // The receivers string is set only to show that the writer uses the pointer list, not
             // this text.
             s->m_szReceivers = "ignored";
         },
         " SG_ S : 0|1@0+ (0,0) [0|0] \"km h\" B,A\r\n"},
        {"an empty unit before receivers keeps its place",
         [=](CSIGData* s) { s->m_arrReceivers = {a}; }, " SG_ S : 0|1@0+ (0,0) [0|0] \"\" A\r\n"},
        {"an empty signal line", [](CSIGData* s) { s->m_szName.clear(); }, " SG_\r\n"},
        {"a unit that opens a quote ends the line", [](CSIGData* s) { s->m_szUnit = "\"km h"; },
         " SG_ S : 0|1@0+ (0,0) [0|0] \"km h\r\n"},
    };
    for (const Case& c : cases) {
        CSIGData* signal = b.Signal(message, "S");
        c.set(signal);
        EXPECT_EQ(FormatSignalLine(*signal), c.expected) << c.name;
    }
}

// 0x80000160 is 2147483648 + 352 = 2147484000. That decimal form, with the high bit kept, appears
// in the BO_, CM_, BA_, VAL_ and SIG_VALTYPE_ lines alike.
TEST(Writer, ExtendedIdentifierIsWrittenInDecimalEverywhere) {
    CBuilder b;
    CNODEData* a = b.Node("A");
    CMSGData* message = b.Message(a, 0x80000160u, "Ext", 64);
    message->m_szComment = "c";
    CSIGData* signal = b.Signal(message, "S");
    signal->MutableRare().m_szComment = "d";
    signal->m_bHasValueDescs = 1;
    // The value descriptions are stored with their leading blank and written directly after the
    // signal name.
    signal->MutableRare().m_szValueDescs = " 0 \"x\"";
    signal->m_bHasValueType = 1;
    SetDoubles(signal, 2, 1, 0, 0, 1);
    CAttrRecord def = Definition("X", kAttrInt);
    b.db.m_vecSignalAttrDefs.push_back(def);
    def.m_bValueSet = 1;
    def.m_value.m_int = 5;
    signal->MutableRare().m_vecAttrValues.push_back(def);

    // Per the expected texts, the message comment has no line end of its own, while the signal
    // comment ends in CR LF.
    EXPECT_EQ(FormatMessageLine(*message), "BO_ 2147484000 Ext: 64 A\r\n");
    EXPECT_EQ(FormatMessageComment(*message), "CM_ BO_ 2147484000 \"c\";");
    EXPECT_EQ(FormatSignalComment(*signal, *message), "CM_ SG_ 2147484000 S \"d\";\r\n");
    const std::string text = b.Text();
    for (const char* line :
         {"\r\nBA_ \"X\" SG_ 2147484000 S 5;\r\n", "\r\nVAL_ 2147484000 S 0 \"x\";\r\n",
          "\r\nSIG_VALTYPE_ 2147484000 S : 2;\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

// Comment text is written unescaped. The embedded CR LF, the inner quotes and the byte 0xE9 all
// come back exactly as stored.
TEST(Writer, CommentSection) {
    CBuilder b;
    CNODEData* a = b.Node("A");
    b.Node("B")->m_szComment = "node \"B\"";
    a->m_szComment = "first\r\nsecond";
    CMSGData* plain = b.Message(a, 1, "Plain");
    b.Signal(plain, "NoComment");
    CMSGData* noted = b.Message(a, 2, "Noted");
    b.Signal(noted, "S")->MutableRare().m_szComment = "sig";
    b.db.m_szNetworkComment = "net \xe9";
    EXPECT_EQ(FormatMessageComment(*plain), "");
    EXPECT_EQ(FormatSignalComment(*plain->m_arrSignals[0], *plain), "");
    const std::string text = b.Text();
    // Network, nodes, then per message its comment line (empty when none) and
    // the signal comments.
    EXPECT_NE(text.find("\r\n\r\nCM_ \"net \xe9\";\r\n"
                        "CM_ BU_ A \"first\r\nsecond\";\r\n"
                        "CM_ BU_ B \"node \"B\"\";\r\n"
                        "\r\n"
                        "\r\n"
                        "CM_ SG_ 2 S \"sig\";\r\n"),
              std::string::npos)
        << text;
}

// Each record gives its definition, default and value text. An ENUM default of 1 is written as the
// name "Yes", while the ENUM value 1 stays the digit.
TEST(Writer, AttributeLines) {
    struct Case {
        CAttrRecord record;
        std::string definition;
        std::string defaultLine;
        std::string value;
    };
    std::vector<Case> cases;
    {
        CAttrRecord r = Definition("S", kAttrString);
        r.m_default.m_text = "text";
        r.m_value.m_text = "a b";
        cases.push_back({r, "\"S\" STRING ;\r\n", "\"S\" \"text\";\r\n", "\"a b\""});
    }
    {
        CAttrRecord r = Definition("E", kAttrEnum);
        r.m_pEnumValues =
            std::make_shared<std::vector<std::string>>(std::vector<std::string>{"No", "Yes"});
        r.m_default.m_int = 1;
        r.m_value.m_int = 1;
        cases.push_back({r, "\"E\" ENUM \"No\",\"Yes\";\r\n", "\"E\" \"Yes\";\r\n", "1"});
    }
    {
        // No default given in the file: the record's zero default is written.
        CAttrRecord r = Definition("E0", kAttrEnum);
        // With no enum names, the default index 0 has no name to print and is written as an empty
        // quoted string.
        cases.push_back({r, "\"E0\" ENUM ;\r\n", "\"E0\" \"\";\r\n", "0"});
    }
    {
        // FLOAT limits are doubles, not rounded to single precision.
        CAttrRecord r = Definition("F", kAttrFloat);
        r.m_dMin = 0.1;
        // 1e-9 would print as 0.000000 in %f, so it is written "1e-09". The value 1/3 gets its
        // shortest exact text, not %f.
        r.m_dMax = 1e-9;
        r.m_default.m_float = 0.1;
        r.m_value.m_float = 1.0 / 3.0;
        cases.push_back(
            {r, "\"F\" FLOAT 0.100000 1e-09 ;\r\n", "\"F\" 0.100000 ;\r\n", "0.3333333333333333"});
    }
    {
        CAttrRecord r = Definition("I", kAttrInt);
        // These limits lie outside the 32-bit range and are written in full. The unset default is
        // written as 0.
        r.m_nMin = -5000000000;
        r.m_nMax = 5000000000;
        r.m_value.m_int = -1;
        cases.push_back({r, "\"I\" INT -5000000000 5000000000 ;\r\n", "\"I\" 0 ;\r\n", "-1"});
    }
    {
        CAttrRecord r = Definition("H", kAttrHex);
        r.m_nMin = 0;
        r.m_nMax = 255;
        r.m_default.m_int = 16;
        r.m_value.m_int = 255;
        cases.push_back({r, "\"H\" HEX 0 255 ;\r\n", "\"H\" 16 ;\r\n", "255"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.m_szName);
        EXPECT_EQ(FormatAttrDefinition(c.record), c.definition);
        EXPECT_EQ(FormatAttrDefault(c.record), c.defaultLine);
        const CAttrValueText value = FormatAttrValue(c.record);
        // The name part carries the quotes and a trailing blank, ready for the object part to
        // follow.
        EXPECT_EQ(value.m_name, "\"" + c.record.m_szName + "\" ");
        EXPECT_EQ(value.m_value, c.value);
    }
}

// An ENUM default that names none of the values is written back as read, not
// as the first value.
TEST(Writer, EnumDefaultNamingNoValueIsWrittenAsRead) {
    for (const char* text : {"", "CAN FD", "StandardCAN"}) {
        SCOPED_TRACE(text);
        const std::string line = std::string("BA_DEF_DEF_ \"VFrameFormat\" \"") + text + "\";";
        auto loaded = test::LoadText(test::Lines({
            "BU_: A",
            "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\";",
            line,
        }));
        // ASSERT_EQ returns from the test, so a failed load skips the remaining texts.
        ASSERT_EQ(loaded->result, 1);
        std::string out;
        BuildDbcText(*loaded->db, out);
        EXPECT_NE(out.find(line + "\r\n"), std::string::npos) << out;
        // The empty text is kept too: it is written back and shown as empty, not as "StandardCAN".
        EXPECT_EQ(FormatDefault(loaded->db->m_vecMessageAttrDefs[0]), text);
    }
}

// The writer's own number formatting gives FormatDoubleRoundTrip's text.
TEST(Writer, FloatingNumbersAsFormatDoubleRoundTrip) {
    // The values cover signed zero, a denormal, the largest double, infinities and NaNs of both
    // signs. Together with the 0.1 default seen above, this shows the %f-or-shortest rule comes
    // from FormatDoubleRoundTrip.
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {0.0, -0.0, 1.0, -40.0, 0.1, 655.35, 1e-7, -2.5e-6, 1.0 / 3.0, 123456.7890125,
                     1e22, 1e300, -1e300, 5e-324, std::numeric_limits<double>::max(), inf, -inf,
                     std::nan(""), -std::nan("")}) {
        CAttrRecord r = Definition("F", kAttrFloat);
        r.m_default.m_float = v;
        EXPECT_EQ(FormatAttrDefault(r), "\"F\" " + FormatDoubleRoundTrip(v) + " ;\r\n") << v;
    }
}

// Only records with m_bValueSet get a BA_ line, in this order: network, node, message, signal. The
// network line names no object.
TEST(Writer, ValueLinesForEveryObjectOnlyWhenSet) {
    CBuilder b;
    CNODEData* a = b.Node("A");
    CMSGData* message = b.Message(a, 9, "M");
    CSIGData* signal = b.Signal(message, "S");
    CAttrRecord def = Definition("N", kAttrInt);
    CAttrRecord set = def;
    set.m_bValueSet = 1;
    set.m_value.m_int = 7;
    b.db.m_vecNetworkAttrValues = {def, set};
    a->m_vecAttrValues = {set, def};
    message->m_vecAttrValues = {set};
    signal->MutableRare().m_vecAttrValues = {def, set};
    EXPECT_NE(b.Text().find("\r\nBA_ \"N\" 7;\r\n"
                            "BA_ \"N\" BU_ A 7;\r\n"
                            "BA_ \"N\" BO_ 9 7;\r\n"
                            "BA_ \"N\" SG_ 9 S 7;\r\n"),
              std::string::npos);
}

// The reader gives a default line to the first definition of its name in each
// list, so one line per name is written.
TEST(Writer, OneDefaultLinePerName) {
    CBuilder b;
    b.Node("A");
    CAttrRecord first = Definition("X", kAttrInt);
    first.m_default.m_int = 4;
    CAttrRecord second = Definition("X", kAttrInt);
    b.db.m_vecNodeAttrDefs = {first, second};
    b.db.m_vecMessageAttrDefs = {Definition("X", kAttrInt), Definition("Y", kAttrString)};
    const std::string text = b.Text();
    EXPECT_NE(text.find("BA_DEF_DEF_ \"X\" 4 ;\r\nBA_DEF_DEF_ \"Y\" \"\";\r\n"), std::string::npos);
    EXPECT_EQ(text.find("BA_DEF_DEF_ \"X\" 0 ;"), std::string::npos);
}

// Bare shows the fill-ins for an empty record: type 0, limits and initial value in %f, unit
// "\"\"", id 0, DUMMY_NODE_VECTOR0 and Vector__XXX. 1e-8 would be 0.000000 in %f and is written
// "1e-08".
TEST(Writer, EnvironmentVariableLines) {
    CBuilder b;
    b.Node("A");
    CEnvVarRecord full;
    full.m_szName = "Temp";
    full.m_nType = 1;
    full.m_dMin = -40;
    full.m_dMax = 215.5;
    full.m_szUnit = "\"degC\"";
    full.m_dInitial = 1e-8;
    full.m_nId = 12;
    full.m_szAccessType = "DUMMY_NODE_VECTOR8000";
    full.m_szAccessNodes = "A,B;";
    full.m_bHasValueDescs = 1;
    full.m_szValueDescs = "  0 \"cold\"";
    CEnvVarRecord bare;
    bare.m_szName = "Bare";
    b.db.m_vecEnvVars = {full, bare};
    const std::string text = b.Text();
    EXPECT_NE(text.find("\r\nEV_ Temp: 1 [-40.000000|215.500000] \"degC\" 1e-08 12 "
                        "DUMMY_NODE_VECTOR8000 A,B;\r\n"
                        "EV_ Bare: 0 [0.000000|0.000000] \"\" 0.000000 0 DUMMY_NODE_VECTOR0 "
                        "Vector__XXX;\r\n\r\n"),
              std::string::npos)
        << text;
    // The stored text begins with two blanks and is appended right after the name, giving two
    // blanks after Temp.
    EXPECT_NE(text.find("\r\nVAL_ Temp  0 \"cold\";\r\n"), std::string::npos);
}

// Each marker must be found after the one before. find returns the first occurrence, so the order
// of those first occurrences is what gets checked, and a missing marker stops the test.
TEST(Writer, SectionsInOrder) {
    CBuilder b;
    CNODEData* a = b.Node("A");
    a->m_szComment = "n";
    CMSGData* message = b.Message(a, 1, "M");
    CSIGData* signal = b.Signal(message, "S");
    signal->m_bHasValueDescs = 1;
    signal->m_bHasValueType = 1;
    // Value descriptions with empty text give the bare "VAL_ E;" and "VAL_ 1 S;" lines, and the
    // kind left unset gives ": 0" in SIG_VALTYPE_.
    b.db.m_vecValueTables.push_back({"Table", "0 \"zero\""});
    CEnvVarRecord ev;
    ev.m_szName = "E";
    ev.m_bHasValueDescs = 1;
    b.db.m_vecEnvVars.push_back(ev);
    CAttrRecord def = Definition("D", kAttrInt);
    b.db.m_vecNetworkAttrDefs.push_back(def);
    def.m_bValueSet = 1;
    b.db.m_vecNetworkAttrValues.push_back(def);
    const std::string text = b.Text();
    const char* order[] = {"\r\nBS_:",
                           "\r\nBU_: A",
                           "\r\nVAL_TABLE_ Table 0 \"zero\";",
                           "\r\nBO_ 1 M: 8 A",
                           "\r\nEV_ E: ",
                           "\r\nCM_ BU_ A",
                           "\r\nBA_DEF_ \"D\"",
                           "\r\nBA_DEF_DEF_ \"D\"",
                           "\r\nBA_ \"D\" 0;",
                           "\r\nVAL_ E;",
                           "\r\nVAL_ 1 S;",
                           "\r\nSIG_VALTYPE_ 1 S : 0;\r\n"};
    size_t last = 0;
    for (const char* part : order) {
        const size_t at = text.find(part);
        ASSERT_NE(at, std::string::npos) << part;
        EXPECT_GT(at, last) << part;
        last = at;
    }
    // The value tables stand after the node list's empty lines, with one of their own.
    EXPECT_NE(text.find("A\r\n\r\n\r\nVAL_TABLE_ Table 0 \"zero\";\r\n\r\nBO_ "),
              std::string::npos);
    // Nothing follows the line end of the last line.
    EXPECT_TRUE(text.ends_with("SIG_VALTYPE_ 1 S : 0;\r\n"));
}

}  // namespace
}  // namespace kestrel
