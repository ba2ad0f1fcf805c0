// A refused file says why: the reader keeps its message texts and gives every
// box of the refusal the reason in plain words, with the line.

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace kestrel {
namespace {

using test::Lines;
using test::LoadText;

// Four lines every case starts from: line 5 is the case's own.
std::string WithBase(std::string_view line) {
    return Lines({"BU_: A B", "BO_ 100 M: 8 A", " SG_ S : 0|8@1+ (1,0) [0|255] \"\" B",
                  "EV_ Var: 0 [0|10] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;", line});
}

// Each case must be refused: the load returns 0, the database keeps the reason and line, and every
// box the sink received carries that same reason and line.
TEST(ReaderReasons, EveryRefusalSaysWhatWasWrongOnWhichLine) {
    struct Case {
        std::string text;
        // The 1-based line the reader is expected to report. It is compared with LastLoadLine and
        // with each box's line.
        long line;
        std::string reason;
    };
    const Case cases[] = {
        // The refusals the corpus shows.
        {Lines({"BU_: NEO", "BO_ 228 STEERING_CONTROL: 5 EON"}), 2,
         "transmitter \"EON\" of message STEERING_CONTROL is not in the node list"},
        {WithBase("BO_ 101 N: 8 A\r\n SG_ CAN_LATCH_FAULTS : 0|64@0+ (1,0) [0|100] \"\" B"), 6,
         "signal CAN_LATCH_FAULTS runs past byte 7"},
        {WithBase("BO_ 101 N: 8 A\r\n SG_ Damping_Gain : 64|8@1+ (1,0) [0|255] \"\" B"), 6,
         "signal Damping_Gain starts at bit 64, outside bytes 0 to 7"},
        {WithBase("BA_DEF_ BO_ \"Flag\" BOOL;"), 5, "attribute type \"BOOL\" is not supported"},
        {WithBase("CM_ EV_ Var \"text\";"), 5,
         "comments on environment variables (CM_ EV_) are not supported"},
        {WithBase("BO_TX_BU_ 100 : A,B;"), 5,
         "the line starts with \"BO_TX_BU_\", which is not a supported keyword"},
        {WithBase("CM_ SG_ 1492 LEAD_CAR \"lead car\";"), 5,
         "no message has the identifier 1492 (comment)"},
        {WithBase("CM_ SG_ 100 RPM \"text\";"), 5, "message 100 has no signal RPM (comment)"},
        {WithBase("CM_ BO_ 100 \"blank before the semicolon\" ;"), 5,
         "a blank stands between the comment's closing double quote and its semicolon"},
        {WithBase("CM_ BO_ 100 \"a \"quoted\" word\";"), 5,
         "the comment's text holds a double quote, which ends it early"},
        {WithBase("CM_ \"Front target\"\r\nCM_ BO_ 100 \"text\";"), 5,
         "no semicolon follows the comment's closing double quote"},
        {WithBase("VAL_ 100 Nope 0 \"Off\";"), 5,
         "message 100 has no signal Nope (value descriptions)"},
        // Other refusals of the reader.
        {Lines({"BO_ 1 M: 8"}), 1,
         "message M names no transmitter and no node list (BU_) comes before it"},
        {Lines({"BU_: A", " SG_ S : 0|8@1+ (1,0) [0|255] \"\" A"}), 2,
         "signal S comes before any message (BO_)"},
        {WithBase(" SG_ Z : 0|0@1+ (1,0) [0|255] \"\" B"), 5, "signal Z has a length of 0 bits"},
        {WithBase("SIG_GROUP_ 100 G 1 : S;"), 5, "signal groups (SIG_GROUP_) are not supported"},
        {WithBase("BA_DEF_ EV_ \"X\" INT 0 1;"), 5,
         "attribute definitions for environment variables (BA_DEF_ EV_) are not supported"},
        {WithBase("BA_DEF_ BO_ \"X\" INT 0 1; "), 5,
         "the attribute definition does not end with a semicolon"},
        {WithBase("BA_DEF_DEF_ \"Nope\" 1;"), 5,
         "default for attribute \"Nope\", which no definition (BA_DEF_) before it defines"},
        {WithBase("BA_ \"Nope\" BO_ 100 1;"), 5,
         "attribute \"Nope\" is not defined for messages (BA_DEF_)"},
        {Lines({"BU_: A B", "BO_ 100 M: 8 A", "BA_DEF_ BU_ \"X\" INT 0 1;", "BA_ \"X\" BU_ C 1;"}),
         4, "node C of the value of attribute \"X\" is not in the node list"},
        {WithBase("VAL_ Nope 0 \"Off\";"), 5,
         "value descriptions for Nope, which is neither a message identifier nor an environment "
         "variable (EV_) defined before it"},
        {WithBase("SIG_VALTYPE_ 7 S : 1;"), 5,
         "no message has the identifier 7 (signal value type)"},
        {WithBase("EV_ Short: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0"), 5,
         "environment variable Short ends before its access nodes (EV_ needs name, type, range, "
         "unit, initial value, identifier, access type and access nodes)"},
        {Lines({"NS_ :", "  CM_", "BU_: A"}), 3,
         "the namespace block (NS_) has no BS_: line after it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        auto loaded = LoadText(c.text);
        // A result of 0 marks a refused file. ASSERT stops this case from checking reasons on a
        // file that loaded.
        ASSERT_EQ(loaded->result, 0);
        // The reason and line are read back from the database itself, not only from the boxes.
        EXPECT_EQ(loaded->db->LastLoadReason(), c.reason);
        EXPECT_EQ(loaded->db->LastLoadLine(), c.line);
        // Every box of the refusal carries the reason; the texts stay the reader's.
        ASSERT_FALSE(loaded->sink.messages.empty());
        // The last box always shows the reader's general read error text, whatever the reason.
        EXPECT_EQ(loaded->sink.messages.back().text, test::kReadError);
        // sink.reasons runs parallel to sink.messages, entry i belonging to box i. Boxes raised
        // before the final error, such as the environment variable warnings, must carry the
        // refusal's reason too.
        for (size_t i = 0; i < loaded->sink.messages.size(); ++i) {
            EXPECT_EQ(loaded->sink.reasons[i], c.reason) << loaded->sink.messages[i].text;
            EXPECT_EQ(loaded->sink.messages[i].line, c.line);
        }
    }
}

// A file that loads but still raises boxes gives each of them an empty reason and leaves no reason
// on the database.
TEST(ReaderReasons, MessagesThatRefuseNothingCarryNoReason) {
    auto loaded = LoadText(
        WithBase("BA_DEF_REL_ BU_SG_REL_ \"X\" INT 0 1;\r\nBA_ \"Y\" EV_ Var 1;\r\nBU_: C"));
    ASSERT_EQ(loaded->result, 1);
    EXPECT_EQ(loaded->sink.messages.size(), 2u);
    // The sink still records one reason per box, an empty string for each box that refused
    // nothing.
    EXPECT_EQ(loaded->sink.reasons, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(loaded->db->LastLoadReason().empty());

    // A database reused for another file forgets the earlier reason.
    CDBCFileOperate db;
    // One sink serves both loads. Only the database's reason is checked after the second load.
    test::CRecordingSink sink;
    // Refused: the message has no transmitter, and no BU_ line comes before it.
    ASSERT_EQ(db.Load(Lines({"BO_ 1 M: 8"}), sink), 0);
    EXPECT_FALSE(db.LastLoadReason().empty());
    ASSERT_EQ(db.Load(Lines({"BU_: A"}), sink), 1);
    // The second load succeeded on the same object, so the reason from the first load must be
    // gone.
    EXPECT_TRUE(db.LastLoadReason().empty());
}

}  // namespace
}  // namespace kestrel
