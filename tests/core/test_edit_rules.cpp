// What an edit may store (the reader's own rule for a signal's place, names,
// units, identifiers) and the name search.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/model/EditRules.h"
#include "core/model/NameSearch.h"

namespace kestrel {
namespace {

using test::Lines;

// Intel order (1) passes while start plus length stays within 64 bits: 56|8 ends on bit 63, but
// 57|8 would need bit 64. Motorola order (0) runs from the start bit down through its byte and on
// into the next bytes. So 7|64 fills all eight bytes, 0|57 takes bit 0 plus seven full bytes
// ending in byte 7, and 0|58 needs a ninth byte. A negative start, or a start of 64 or more, is
// refused, and a zero length gets its own text.
TEST(EditRules, SignalPlacementIsRefusedWithTheReadersText) {
    const std::string outOfRange =
        "S Sig out of range\r\n Please change it and try re-open with Kestrel+";
    const std::string sizeZero =
        "S size is zero\r\n Please change it and try re-open with Kestrel+";
    const struct {
        int32_t start;
        int length;
        int order;
        std::string refusal;
    } cases[] = {
        {0, 64, 1, ""}, {56, 8, 1, ""},         {57, 8, 1, outOfRange}, {7, 64, 0, ""},
        {0, 57, 0, ""}, {0, 58, 0, outOfRange}, {63, 8, 0, ""},         {63, 9, 0, outOfRange},
        {63, 1, 1, ""}, {64, 1, 1, outOfRange}, {-1, 1, 1, outOfRange}, {8, 0, 1, sizeZero},
    };
    for (const auto& c : cases) {
        // The failure message writes each case the way a DBC signal line does, start|length@order.
        EXPECT_EQ(SignalPlacementRefusal("S", c.start, c.length, static_cast<EByteOrder>(c.order)),
                  c.refusal)
            << c.start << "|" << c.length << "@" << c.order;
    }
    // The reader refuses the same signal with the same text.
    auto loaded = test::LoadText(
        Lines({"VERSION \"\"", "BU_: A", "BO_ 1 M: 8 A", " SG_ S : 57|8@1+ (1,0) [0|1] \"\" A"}));
    // Fed the same signal line, the loader returns 0 rather than the 1 of files that open, and its
    // first text is the refusal above, word for word.
    EXPECT_EQ(loaded->result, 0);
    ASSERT_FALSE(loaded->sink.Texts().empty());
    EXPECT_EQ(loaded->sink.Texts().front(), outOfRange);
}

// When a frame size is passed, frames of up to 8 bytes keep the classic rule and text. Longer
// frames are limited by their own last bit, eight times the byte count minus one, with new
// wording. A 64-byte frame takes Intel 504|8 (bits 504..511) but not 505|8. Motorola 455|12 starts
// at the top of byte 56 and ends in byte 57, while 511|64 starts at the top of byte 63 and runs
// out. A 12-byte frame ends at bit 95.
TEST(EditRules, LongFramesTakeSignalsUpToTheirLastBit) {
    const std::string past64 =
        "S runs past the end of the 64-byte frame: its bits must lie between 0 and 511.";
    const std::string outOfRange =
        "S Sig out of range\r\n Please change it and try re-open with Kestrel+";
    const struct {
        int frameBytes;
        int32_t start;
        int length;
        int order;
        std::string refusal;
    } cases[] = {
        // Up to 8 bytes the reader's rule and text, whatever the length says.
        {0, 57, 8, 1, outOfRange},
        {8, 63, 1, 1, ""},
        // A 64-byte frame: up to bit 511 either way.
        {64, 504, 8, 1, ""},
        {64, 505, 8, 1, "The signal " + past64},
        {64, 455, 12, 0, ""},
        {64, 511, 64, 0, "The signal " + past64},
        {64, 512, 1, 1, "The signal " + past64},
        {64, 320, 0, 1, "S size is zero\r\n Please change it and try re-open with Kestrel+"},
        {12, 95, 1, 1, ""},
        {12, 96, 1, 1,
         "The signal S runs past the end of the 12-byte frame: its bits must lie between 0 and "
         "95."},
    };
    for (const auto& c : cases) {
        // Each case is spelled as above, led by the frame's byte count.
        EXPECT_EQ(SignalPlacementRefusal("S", c.start, c.length, static_cast<EByteOrder>(c.order),
                                         c.frameBytes),
                  c.refusal)
            << c.frameBytes << ": " << c.start << "|" << c.length << "@" << c.order;
    }
}

TEST(EditRules, MessageSizesFollowTheFrameFormat) {
    // Message 2 sets VFrameFormat to 2, the third enum entry. Message 1 sets nothing and takes the
    // BA_DEF_DEF_ value.
    auto loaded = test::LoadText(Lines({
        "VERSION \"\"",
        "BU_: A",
        "BO_ 1 Classic: 8 A",
        " SG_ Last : 56|8@1+ (1,0) [0|1] \"\" A",
        "BO_ 2 Fd: 8 A",
        "BO_ 3 Plain: 2 A",
        "BA_DEF_ BO_  \"VFrameFormat\" ENUM  \"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\";",
        "BA_DEF_DEF_  \"VFrameFormat\" \"StandardCAN\";",
        "BA_ \"VFrameFormat\" BO_ 2 2;",
    }));
    ASSERT_EQ(loaded->result, 1);
    CDBCFileOperate& db = *loaded->db;
    CMSGData& classic = *db.FindMessageById(1);
    CMSGData& fd = *db.FindMessageById(2);
    EXPECT_EQ(FrameFormatName(classic), "StandardCAN");  // the default
    EXPECT_EQ(FrameFormatText(classic), "StandardCAN");
    EXPECT_EQ(FrameFormatName(fd), "StandardCAN_FD");
    // FrameFormatText gives a display wording that differs from the enum name.
    EXPECT_EQ(FrameFormatText(fd), "CAN FD");
    // Classic frames top out at 8 bytes, FD frames at 64.
    EXPECT_EQ(MaxMessageSize(classic), 8);
    EXPECT_EQ(MaxMessageSize(fd), 64);
    EXPECT_EQ(MessageSizeRefusal(classic, 8), "");
    // A shrink is refused when a signal would no longer fit. Last covers bits 56..63, all in byte
    // 7, so any size below 8 is refused and the text names that byte.
    EXPECT_EQ(MessageSizeRefusal(classic, 0),
              "The message Classic cannot be 0 bytes long: its signal Last reaches byte 7.");
    EXPECT_EQ(MessageSizeRefusal(classic, 9), "The message size must lie between 0 and 8 bytes.");
    EXPECT_EQ(MessageSizeRefusal(fd, 64), "");
    EXPECT_EQ(MessageSizeRefusal(fd, 65), "The message size must lie between 0 and 64 bytes.");
    // A negative size gets the range text, not a signal text.
    EXPECT_EQ(MessageSizeRefusal(fd, -1), "The message size must lie between 0 and 64 bytes.");
    // A long frame shrinks only as far as its signals allow.
    classic.m_nDlc = 16;
    classic.m_arrSignals[0]->m_nStartBit = 100;
    EXPECT_EQ(MaxMessageSize(classic), 64);
    EXPECT_EQ(FrameBytes(classic), 16);
    EXPECT_EQ(MessageSizeRefusal(classic, 14), "");  // bits 100..107 end in byte 13
    // Thirteen bytes hold bits 0..103 only, so Last, which ends at bit 107, no longer fits.
    EXPECT_EQ(MessageSizeRefusal(classic, 13),
              "The message Classic cannot be 13 bytes long: its signal Last reaches byte 13.");
    // Without the attribute a frame is plain CAN.
    auto plain = test::LoadText(Lines({"VERSION \"\"", "BU_: A", "BO_ 3 Plain: 2 A"}));
    EXPECT_EQ(FrameFormatText(*plain->db->FindMessageById(3)), "CAN");
    // FrameBytes gives 8 here although the DLC is 2, while the 16-byte message above gave 16.
    EXPECT_EQ(FrameBytes(*plain->db->FindMessageById(3)), 8);
}

// Identifiers below 0x20000000 pass, and so do values with bit 31 set on top of such an identifier
// (0x80000000 to 0x9FFFFFFF). A value with bit 29 set, or one wider than 32 bits, is refused.
TEST(EditRules, IdentifiersNamesAndUnits) {
    for (const uint64_t ok : {0ull, 0x7FFull, 0x1FFFFFFFull, 0x80000000ull, 0x9FFFFFFFull}) {
        EXPECT_EQ(MessageIdRefusal(ok), "") << ok;
    }
    for (const uint64_t bad : {0x20000000ull, 0xA0000000ull, 0x100000000ull}) {
        EXPECT_NE(MessageIdRefusal(bad), "") << bad;
    }
    // A unit may be empty but may not hold a blank.
    EXPECT_EQ(UnitRefusal("km/h"), "");
    EXPECT_EQ(UnitRefusal(""), "");
    EXPECT_NE(UnitRefusal("km h"), "");
}

// Each refusal names the first character that breaks the rule and then appends the shared rule
// text: in "Idle:Time,x;y" only the colon is named. Blanks, double quotes and control characters
// get words of their own, a control character as a hex code. A leading digit is reported as a bad
// start, and a non-ASCII byte is quoted as it stands. The what argument supplies the noun in every
// text.
TEST(EditRules, TypedNamesAreDbcIdentifiers) {
    const std::string rule =
        ": a name starts with a letter or \"_\" and holds only letters, digits and \"_\".";
    const struct {
        const char* what;
        std::string name;
        std::string refusal;
    } cases[] = {
        {"signal", "Speed_1", ""},
        {"node", "_private", ""},
        {"message", "Vector__XXX", ""},
        {"signal", "", "A signal name cannot be empty."},
        {"signal", "Idle:Time,x;y", "The signal name \"Idle:Time,x;y\" cannot hold \":\"" + rule},
        {"node", "a,b", "The node name \"a,b\" cannot hold \",\"" + rule},
        {"message", "two words", "The message name \"two words\" cannot hold a blank" + rule},
        {"signal", "quo\"te", "The signal name \"quo\"te\" cannot hold a double quote" + rule},
        {"signal", "tab\tbed",
         "The signal name \"tab\tbed\" cannot hold the control character 0x09" + rule},
        {"signal", "1st", "The signal name \"1st\" cannot start with \"1\"" + rule},
        {"node", "NewNode*", "The node name \"NewNode*\" cannot hold \"*\"" + rule},
        {"signal", "caf\xE9", "The signal name \"caf\xE9\" cannot hold \"\xE9\"" + rule},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameRefusal(c.what, c.name), c.refusal) << c.name;
    }
}

// A rename is checked only against the other signals of the same message, and letter case counts.
TEST(EditRules, ASignalNameAnotherSignalOfItsMessageHasIsRefused) {
    auto loaded = test::LoadText(Lines({
        "VERSION \"\"",
        "BU_: A",
        "BO_ 1 M: 8 A",
        " SG_ Speed : 0|8@1+ (1,0) [0|1] \"\" A",
        " SG_ Gear : 8|8@1+ (1,0) [0|1] \"\" A",
        " SG_ Gear : 16|8@1+ (1,0) [0|1] \"\" A",  // a file may hold two already
        "BO_ 2 N: 8 A",
        " SG_ Torque : 0|8@1+ (1,0) [0|1] \"\" A",
    }));
    ASSERT_EQ(loaded->result, 1);
    const CMSGData& m = *loaded->db->m_arrNodes[0]->m_arrMessages[0];
    const CSIGData& speed = *m.m_arrSignals[0];
    // Speed may not take a name that two other signals of M already hold.
    EXPECT_EQ(SignalRenameRefusal(speed, "Gear"), "The message M already has a signal named Gear.");
    EXPECT_EQ(SignalRenameRefusal(speed, "Speed"), "");   // its own name
    EXPECT_EQ(SignalRenameRefusal(speed, "Torque"), "");  // another message's
    EXPECT_EQ(SignalRenameRefusal(speed, "gear"), "");    // names differ by letter case
    // A malformed name gets exactly the text NameRefusal gives it.
    EXPECT_EQ(SignalRenameRefusal(speed, "Ge ar"), NameRefusal("signal", "Ge ar"));
    // The first Gear is refused its own name, because the second Gear holds it too, so a duplicate
    // loaded from the file is not excused.
    EXPECT_EQ(SignalRenameRefusal(*m.m_arrSignals[1], "Gear"),
              "The message M already has a signal named Gear.");
}

// SignalBytesUsed gives the size a message needs for the signal: its last byte index plus one,
// counted from byte 0. Intel 7|2 takes bits 7 and 8, so it needs 2 bytes. Motorola 7|9 takes all
// of byte 0 and then bit 15. Motorola 16|16 starts at the low bit of byte 2, takes bits 31..24 and
// then seven bits of byte 4, so it needs 5. A zero length needs 0.
TEST(EditRules, SignalsStayWithinTheirMessagesSize) {
    const struct {
        int32_t start;
        int length;
        int order;
        int bytes;
    } places[] = {
        {0, 1, 1, 1},   {7, 1, 1, 1},  {7, 2, 1, 2}, {0, 64, 1, 8}, {56, 8, 1, 8},
        {0, 1, 0, 1},   {7, 8, 0, 1},  {7, 9, 0, 2}, {0, 2, 0, 2},  {16, 16, 0, 5},
        {23, 16, 0, 4}, {7, 64, 0, 8}, {0, 0, 1, 0},
    };
    for (const auto& p : places) {
        EXPECT_EQ(SignalBytesUsed(p.start, p.length, static_cast<EByteOrder>(p.order)), p.bytes)
            << p.start << "|" << p.length << "@" << p.order;
    }
    auto loaded = test::LoadText(Lines({
        "VERSION \"\"",
        "BU_: A",
        "BO_ 1 M: 4 A",
        " SG_ Low : 0|8@1+ (1,0) [0|1] \"\" A",
        " SG_ High : 16|16@1+ (1,0) [0|1] \"\" A",
    }));
    ASSERT_EQ(loaded->result, 1);
    const CMSGData& m = *loaded->db->m_arrNodes[0]->m_arrMessages[0];
    EXPECT_EQ(MessageSizeRefusal(m, 4), "");
    // Growing past the current 4 bytes passes.
    EXPECT_EQ(MessageSizeRefusal(m, 8), "");
    // High covers bits 16..31 and so reaches byte 3, which makes 2 bytes too few.
    EXPECT_EQ(MessageSizeRefusal(m, 2),
              "The message M cannot be 2 bytes long: its signal High "
              "reaches byte 3.");
    // At 0 bytes both signals overflow, and the text names Low, the first one listed.
    EXPECT_EQ(MessageSizeRefusal(m, 0),
              "The message M cannot be 0 bytes long: its signal Low "
              "reaches byte 0.");
    // SignalFitRefusal measures against the current 4 bytes. Low at 24|8 ends on bit 31 in byte 3
    // and passes even though High covers those bits. At 25|8 it would reach bit 32 in byte 4.
    EXPECT_EQ(SignalFitRefusal(m, "Low", 24, 8, EByteOrder::Intel), "");
    EXPECT_EQ(SignalFitRefusal(m, "Low", 25, 8, EByteOrder::Intel),
              "The signal Low would reach byte 4 of the message M, which is 4 bytes long. Make "
              "the message longer first.");
}

// FirstFreeBit returns the lowest bit no signal covers. When every bit of the current size is
// taken, it offers the bit just past the end if the frame can grow a byte, and 0 if it cannot.
TEST(EditRules, ANewSignalGoesOnTheFirstFreeBit) {
    auto loaded = test::LoadText(Lines({
        "VERSION \"\"",
        "BU_: A",
        "BO_ 1 Gap: 8 A",
        " SG_ Low : 0|8@1+ (1,0) [0|1] \"\" A",
        " SG_ High : 16|16@1+ (1,0) [0|1] \"\" A",
        "BO_ 2 Moto: 8 A",
        " SG_ M : 7|9@0+ (1,0) [0|1] \"\" A",
        "BO_ 3 Empty: 0 A",
        "BO_ 4 Short: 2 A",
        " SG_ S : 0|16@1+ (1,0) [0|1] \"\" A",
        "BO_ 5 Full: 8 A",
        " SG_ F : 0|64@1+ (1,0) [0|1] \"\" A",
    }));
    ASSERT_EQ(loaded->result, 1);
    const struct {
        uint64_t id;
        int32_t bit;
    } cases[] = {
        {1, 8},   // between two signals
        {2, 8},   // a Motorola signal covers bits 0..7 and 15
        {3, 0},   // a message of no bytes grows to one
        {4, 16},  // a full message grows by a byte
        {5, 0},   // nothing free up to the longest frame: as before
    };
    for (const auto& c : cases) {
        const CMSGData* m = loaded->db->FindMessageById(c.id);
        ASSERT_NE(m, nullptr) << c.id;
        EXPECT_EQ(FirstFreeBit(*m), c.bit) << m->m_szName;
    }
}

TEST(EditRules, NodeRenames) {
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(OpenDatabaseBytes(Lines({"VERSION \"\"", "BU_: A B", "BO_ 1 M: 8 A"}), db, sink),
              EOpenResult::kOpened);
    const CNODEData& a = *db.m_arrNodes[0];
    // The pseudo-node Vector__XXX is the last entry, after A and B.
    const CNODEData& pseudo = *db.m_arrNodes.back();
    EXPECT_EQ(NodeRenameRefusal(db, a, "C"), "");
    EXPECT_EQ(NodeRenameRefusal(db, a, "A"), "");  // its own name
    EXPECT_EQ(NodeRenameRefusal(db, a, "B"), "A node named B already exists.");
    // The pseudo-node's name is refused even when spelled in upper case.
    EXPECT_EQ(NodeRenameRefusal(db, a, "VECTOR__XXX"),
              "The name VECTOR__XXX stands for no node; choose another name.");
    EXPECT_EQ(NodeRenameRefusal(db, a, ""), "A node name cannot be empty.");
    // The pseudo-node itself cannot be renamed, whatever the new name.
    EXPECT_EQ(NodeRenameRefusal(db, pseudo, "C"),
              "The node Vector__XXX stands for no node and cannot be renamed.");
}

TEST(EditRules, AnIdentifierAnotherMessageHasIsRefused) {
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(OpenDatabaseBytes(
                  Lines({"VERSION \"\"", "BU_: A B", "BO_ 1 M: 8 A", "BO_ 496 N: 8 B"}), db, sink),
              EOpenResult::kOpened);
    const CMSGData& m = *db.m_arrNodes[0]->m_arrMessages[0];
    // The text shows the identifier in lowercase hex, 496 as 0x1f0, with the message that holds
    // it.
    EXPECT_EQ(MessageIdTakenRefusal(db, m, 496), "The message N already has the identifier 0x1f0.");
    EXPECT_EQ(MessageIdTakenRefusal(db, m, 1), "");  // its own
    EXPECT_EQ(MessageIdTakenRefusal(db, m, 2), "");
}

// SearchNames matches the text anywhere within a name, with letter case, and lists hits in tree
// order, a node before its messages.
TEST(NameSearch, FindsPartsOfNamesInTreeOrderWithLetterCase) {
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(OpenDatabaseBytes(
                  Lines({"VERSION \"\"", "BU_: Gate Body", "BO_ 1 GateMsg: 8 Gate",
                         " SG_ gate_sig : 0|8@1+ (1,0) [0|1] \"\" Body",
                         " SG_ Other : 8|8@1+ (1,0) [0|1] \"\" Body", "BO_ 2 BodyMsg: 8 Body"}),
                  db, sink),
              EOpenResult::kOpened);
    auto names = [&](std::string_view text) {
        std::vector<CNameHit> hits;
        SearchNames(db, text, hits);
        std::vector<std::string> out;
        for (const CNameHit& hit : hits) {
            out.push_back(hit.m_strName + "/" + std::to_string(hit.m_nKind));
            // Each hit's key must lead back to an element of the kind the hit reports.
            EXPECT_EQ(db.FindByKey(hit.m_nKey)->GetKind(), hit.m_nKind);
        }
        return out;
    };
    // Kinds print as numbers: 2 for a node, 3 for a message, 4 for a signal.
    EXPECT_EQ(names("Gate"), (std::vector<std::string>{"Gate/2", "GateMsg/3"}));
    EXPECT_EQ(names("gate"), (std::vector<std::string>{"gate_sig/4"}));
    EXPECT_EQ(names("Msg"), (std::vector<std::string>{"GateMsg/3", "BodyMsg/3"}));
    EXPECT_EQ(names("").size(), 7u);  // 3 nodes with the pseudo-node, 2 messages, 2 signals
    EXPECT_TRUE(names("none").empty());
    // With m_bHasNodes cleared the search finds nothing, even for empty text.
    db.m_bHasNodes = 0;
    EXPECT_TRUE(names("").empty());
}

}  // namespace
}  // namespace kestrel
