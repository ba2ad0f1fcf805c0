// Nodes, messages and signals as the reader builds them.

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace kestrel {
namespace {

using test::kReadError;
using test::Lines;
using test::LoadText;

std::vector<std::string> NodeNames(const CDBCFileOperate& db) {
    std::vector<std::string> names;
    for (const auto& node : db.m_arrNodes) names.push_back(node->m_szName);
    return names;
}

TEST(ReaderNodes, PseudoNodeEndsEveryNodeList) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"BU_: A B", {"A", "B", "Vector__XXX"}},
        {"BU_:", {"Vector__XXX"}},
        {"BU_: A vector__xxx B", {"A", "B", "Vector__XXX"}},
        {"BU_ A", {"A", "Vector__XXX"}},
        {"BU_: A\tB  C", {"A\tB", "C", "Vector__XXX"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto loaded = LoadText(Lines({c.text}));
        ASSERT_EQ(loaded->result, 1);
        EXPECT_EQ(NodeNames(*loaded->db), c.names);
    }
    auto twoLists = LoadText(Lines({"BU_: A", "BU_: B"}));
    EXPECT_EQ(NodeNames(*twoLists->db),
              (std::vector<std::string>{"A", "Vector__XXX", "B", "Vector__XXX"}));
}

TEST(ReaderMessages, Fields) {
    auto loaded =
        LoadText(Lines({"BU_: A B", "BO_ 2566844672 Ext: 8 Vector__XXX", "BO_ 100 Big: 300 B",
                        "BO_ 101 NoSender: 4", "BO_ -5 Negative: 2 A"}));
    ASSERT_EQ(loaded->result, 1);
    const auto& db = *loaded->db;
    const CMSGData* ext = db.FindMessageById(0x98FEF100u);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->m_szName, "Ext");
    EXPECT_EQ(ext->m_nDlc, 8);
    EXPECT_EQ(ext->m_pTransmitter, db.m_arrNodes[2].get());
    EXPECT_EQ(db.FindMessageById(100)->m_nDlc, 300);  // a size past 8 bits is kept whole
    EXPECT_EQ(db.FindMessageById(101)->m_pTransmitter, db.m_arrNodes[0].get());
    EXPECT_EQ(db.FindMessageById(static_cast<uint64_t>(-5))->m_szName, "Negative");
}

TEST(ReaderMessages, Refusals) {
    const char* cases[] = {
        "BO_ 1 M: 8 Nobody",  // unknown transmitter
        "BO_ 1 M : 8 A",      // the colon taken as the size, "8" as the transmitter
    };
    for (const char* line : cases) {
        SCOPED_TRACE(line);
        auto loaded = LoadText(Lines({"BU_: A", line}));
        EXPECT_EQ(loaded->result, 0);
        EXPECT_EQ(loaded->sink.Texts(), std::vector<std::string>{kReadError});
    }
    auto noNodes = LoadText(Lines({"BO_ 1 M: 8"}));
    EXPECT_EQ(noNodes->result, 0);
}

TEST(ReaderMessages, FirstMatchWinsInNodeOrder) {
    // The same identifier under two nodes: the earlier node's message is found,
    // although the later node's message came first in the file.
    auto loaded =
        LoadText(Lines({"BU_: A B", "BO_ 7 FromB: 8 B", "BO_ 7 FromA: 8 A", "BO_ 7 FromA2: 8 A"}));
    ASSERT_EQ(loaded->result, 1);
    EXPECT_EQ(loaded->db->FindMessageById(7)->m_szName, "FromA");
}

const CSIGData& OnlySignal(const CDBCFileOperate& db) {
    return *db.m_arrNodes[0]->m_arrMessages[0]->m_arrSignals.back();
}

TEST(ReaderSignals, PositionAndMultiplexing) {
    struct Case {
        const char* line;
        int mux, muxValue, start, length, order, isSigned;
    };
    const Case cases[] = {
        {" SG_ S : 7|16@0- (1,0) [0|0] \"\" A", 0, 0, 7, 16, 0, 1},
        {" SG_ S M : 0|4@1+ (1,0) [0|15] \"\" A", 1, 0, 0, 4, 1, 0},
        {" SG_ S m2 : 8|8@1+ (1,0) [0|255] \"\" A", 2, 2, 8, 8, 1, 0},
        {" SG_ S m12M : 8|8@1+ (1,0) [0|255] \"\" A", 2, 12, 8, 8, 1, 0},
        {" SG_ S : 55|16@0+ (1,0) [0|255] \"\" A", 0, 0, 55, 16, 0, 0},  // Motorola, valid
        {" SG_ S : 7|64@0+ (1,0) [0|0] \"\" A", 0, 0, 7, 64, 0, 0},
        {" SG_ S : 56|8@1+ (1,0) [0|0] \"\" A", 0, 0, 56, 8, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto loaded = LoadText(Lines({"BU_: A", "BO_ 1 M: 8 A", c.line}));
        ASSERT_EQ(loaded->result, 1);
        const CSIGData& s = OnlySignal(*loaded->db);
        EXPECT_EQ(s.m_nMuxMode, c.mux);
        EXPECT_EQ(s.m_nMuxValue, c.muxValue);
        EXPECT_EQ(s.m_nStartBit, c.start);
        EXPECT_EQ(s.m_nLength, c.length);
        EXPECT_EQ(static_cast<int>(s.m_nByteOrder), c.order);
        EXPECT_EQ(s.m_bSigned, c.isSigned);
    }
}

TEST(ReaderSignals, RangeAndSizeRefusals) {
    const std::string outOfRange =
        "S Sig out of range\r\n Please change it and try re-open with Kestrel+";
    const std::string zero = "S size is zero\r\n Please change it and try re-open with Kestrel+";
    struct Case {
        const char* position;
        std::string message;
    };
    const Case cases[] = {
        {"57|8@1+", outOfRange},  // Intel past bit 63
        {"56|9@0+", outOfRange},  // Motorola past byte 7
        {"0|2@0+", ""},           // Motorola from bit 0 on to byte 1: valid
        {"3|61@0+", outOfRange},  // 4 + 56 bits available
        {"3|60@0+", ""},         {"64|1@1+", outOfRange},
        {"0|0@1+", zero},        {"0|256@1+", outOfRange},  // the length is kept whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const std::string line = std::string(" SG_ S : ") + c.position + " (1,0) [0|0] \"\" A";
        auto loaded = LoadText(Lines({"BU_: A", "BO_ 1 M: 8 A", line}));
        if (c.message.empty()) {
            EXPECT_EQ(loaded->result, 1);
            EXPECT_TRUE(loaded->sink.messages.empty());
        } else {
            EXPECT_EQ(loaded->result, 0);
            EXPECT_EQ(loaded->sink.messages,
                      (std::vector<test::CRecordedMessage>{{c.message, 3}, {kReadError, 3}}));
        }
    }
}

TEST(ReaderSignals, NumbersKeepTheirValue) {
    struct Case {
        const char* scaling;
        int kind;
        double factor, offset, minimum, maximum;
    };
    const Case cases[] = {
        {"(0.5,10) [0|100]", 1, 0.5, 10, 0, 100},
        {"(2,0.5) [0|100]", 1, 2, 0.5, 0, 100},        // the offset decides too
        {"(1,0) [0|655.35]", 1, 1, 0, 0, 655.35},      // and the range
        {"(1E-007,0) [0|1]", 1, 1e-7, 0, 0, 1},        // an exponent is floating
        {"(0.1,0) [0|6553.5]", 1, 0.1, 0, 0, 6553.5},  // held as double, not float
        {"(1,0) [-9223372036854775807|9223372036854775807]", 0, 1, 0, -9223372036854775807.0,
         9223372036854775807.0},
        {"(1,-40) [-40|215]", 0, 1, -40, -40, 215},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaling);
        const std::string line = std::string(" SG_ S : 0|8@1+ ") + c.scaling + " \"\" A";
        auto loaded = LoadText(Lines({"BU_: A", "BO_ 1 M: 8 A", line}));
        ASSERT_EQ(loaded->result, 1);
        const CSIGData& s = OnlySignal(*loaded->db);
        EXPECT_EQ(static_cast<int>(s.m_nNumberKind), c.kind);
        EXPECT_EQ(s.Factor(), c.factor);
        EXPECT_EQ(s.Offset(), c.offset);
        EXPECT_EQ(s.Minimum(), c.minimum);
        EXPECT_EQ(s.Maximum(), c.maximum);
    }
    auto big = LoadText(
        Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S : 0|64@1+ (1,0) [0|9223372036854775807] \"\" A"}));
    EXPECT_EQ(OnlySignal(*big->db).m_maximum.AsInt(), 9223372036854775807LL);
}

TEST(ReaderSignals, TextsAreHeldWhole) {
    const std::string longName(60, 'n');
    const std::string unit = "\"kilometres per hour\"";
    auto loaded = LoadText(Lines(
        {"BU_: A", "BO_ 1 M: 8 A", " SG_ " + longName + " : 0|8@1+ (1,0) [0|1] " + unit + " A"}));
    ASSERT_EQ(loaded->result, 1);
    EXPECT_EQ(OnlySignal(*loaded->db).m_szName, longName);
    EXPECT_EQ(OnlySignal(*loaded->db).m_szUnit, unit);
}

TEST(ReaderSignals, ReceiversMatchWholeNames) {
    struct Case {
        const char* receivers;
        std::vector<std::string> linked;
    };
    const Case cases[] = {
        {"Node10", {"Node10"}},
        {"Node1", {"Node1"}},
        {"Node10,Node1", {"Node1", "Node10"}},  // node order
        {"Node1, Node10", {"Node1", "Node10"}},
        {"Node1 ,  Node10  ", {"Node1", "Node10"}},
        {"Vector__XXX", {"Vector__XXX"}},
        {"Other", {}},
        {"Node1,Node1", {"Node1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receivers);
        auto loaded =
            LoadText(Lines({"BU_: Node1 Node10", "BO_ 1 M: 8 Node1",
                            std::string(" SG_ S : 0|8@1+ (1,0) [0|1] \"\" ") + c.receivers}));
        ASSERT_EQ(loaded->result, 1);
        std::vector<std::string> linked;
        for (const CNODEData* node : OnlySignal(*loaded->db).m_arrReceivers) {
            linked.push_back(node->m_szName);
        }
        EXPECT_EQ(linked, c.linked);
    }
}

// Signals in a row often list the same receivers; each is linked to the
// nodes known when it is read, also after a node list further down, and a
// name the list lacks is warned of once and linked for every signal naming it.
TEST(ReaderSignals, RepeatedReceiverListsFollowTheNodeList) {
    auto receivers = [](const CDBCFileOperate& db, uint64_t id) {
        std::vector<std::string> lists;
        for (const auto& signal : db.FindMessageById(id)->m_arrSignals) {
            std::string names;
            for (const CNODEData* node : signal->m_arrReceivers) names += node->m_szName + ";";
            lists.push_back(names);
        }
        return lists;
    };
    const std::string text =
        Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S1 : 0|8@1+ (1,0) [0|1] \"\" A,B",
               " SG_ S2 : 8|8@1+ (1,0) [0|1] \"\" A,B", "BU_: B", "BO_ 2 N: 8 A",
               " SG_ S3 : 0|8@1+ (1,0) [0|1] \"\" A,B", " SG_ S4 : 8|8@1+ (1,0) [0|1] \"\" A,X",
               " SG_ S5 : 16|8@1+ (1,0) [0|1] \"\" A,X"});
    auto strict = LoadText(text);
    ASSERT_EQ(strict->result, 1);
    EXPECT_EQ(receivers(*strict->db, 1), (std::vector<std::string>{"A;", "A;"}));
    EXPECT_EQ(receivers(*strict->db, 2), (std::vector<std::string>{"A;B;", "A;", "A;"}));

    CDBCFileOperate tolerant;
    test::CWarningSink sink;
    ASSERT_EQ(tolerant.LoadTolerant(text, sink), 1);
    EXPECT_EQ(receivers(tolerant, 2), (std::vector<std::string>{"A;B;", "A;X;", "A;X;"}));
    EXPECT_EQ(std::count_if(sink.warnings.begin(), sink.warnings.end(),
                            [](const test::CRecordedMessage& m) {
                                return m.text.find("receiver \"X\"") != std::string::npos;
                            }),
              1);
}

TEST(ReaderSignals, ShortLineKeepsDefaultsAndOrphanFails) {
    auto loaded = LoadText(Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S : 3|2@1+"}));
    ASSERT_EQ(loaded->result, 1);
    const CSIGData& s = OnlySignal(*loaded->db);
    EXPECT_EQ(s.m_nNumberKind, ENumberKind::Integer);
    EXPECT_EQ(s.Factor(), 0);
    EXPECT_EQ(s.Maximum(), 0);
    EXPECT_TRUE(s.m_szUnit.empty());
    EXPECT_TRUE(s.m_arrReceivers.empty());
    EXPECT_EQ(s.m_pMessage, loaded->db->m_arrNodes[0]->m_arrMessages[0].get());

    auto orphan = LoadText(Lines({"BU_: A", " SG_ S : 0|8@1+ (1,0) [0|1] \"\" A"}));
    EXPECT_EQ(orphan->result, 0);
    EXPECT_EQ(orphan->sink.Texts(), std::vector<std::string>{kReadError});
}

}  // namespace
}  // namespace kestrel
