// Element keys, lookups, signal order and overlap marks.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TestSupport.h"
#include "core/model/Database.h"
#include "core/model/InlineVector.h"

namespace kestrel {
namespace {

// The receivers' vector against std::vector through growing past its inside
// room, shrinking back into it, erasing, copying and moving.
TEST(InlineVector, ActsAsAVector) {
    // Only the addresses of these four ints are used, as distinct pointer values to store; their
    // contents are never read.
    int items[4] = {};
    CInlineVector<int*> list;
    std::vector<int*> expected;
    // Each check compares both ways: operator== against the std::vector directly, and the
    // std::vector the list converts to, so a fault in either path fails.
    auto same = [&] { return list == expected && std::vector<int*>(list) == expected; };
    EXPECT_TRUE(same());
    // The fourth push repeats &items[1], so the list holds a duplicate before Erase is tried.
    for (int* item : {&items[0], &items[1], &items[2], &items[1]}) {
        list.push_back(item);
        expected.push_back(item);
        EXPECT_TRUE(same());
    }
    // Erase by value is checked against std::erase, which drops every equal element, so
    // {&items[0], &items[1], &items[2], &items[1]} becomes {&items[0], &items[2]}.
    list.Erase(&items[1]);
    std::erase(expected, &items[1]);
    EXPECT_TRUE(same());
    // Erasing the first position leaves {&items[2]}, the contents the copy taken next must keep.
    list.erase(list.begin());
    expected.erase(expected.begin());
    EXPECT_TRUE(same());
    // Taken before list is reassigned, so the later check on copy shows that reassigning list
    // leaves it unchanged.
    CInlineVector<int*> copy = list;
    list = {&items[3]};
    expected = {&items[3]};
    EXPECT_TRUE(same());
    EXPECT_EQ(copy, std::vector<int*>{&items[2]});
    // The test requires the moved-from list to be empty, not merely valid.
    CInlineVector<int*> moved = std::move(list);
    EXPECT_EQ(moved, expected);
    EXPECT_TRUE(list.empty());
    // Assigning a three-element std::vector, then copy-assigning over a copy that held one
    // element, checks that both assignments replace the old contents.
    moved = std::vector<int*>{&items[0], &items[1], &items[2]};
    copy = moved;
    EXPECT_EQ(copy, (std::vector<int*>{&items[0], &items[1], &items[2]}));
    copy.clear();
    EXPECT_TRUE(copy.empty());
}

TEST(KeyLayout, TwoNodesOneMessage) {
    // Two nodes get two bits and one message one bit, so the signal field takes the remaining 28
    // of the low 31 bits: node shift 28 + 1 = 29, node mask 3 << 29 = 0x60000000, message mask 1
    // << 28, signal mask (1 << 28) - 1. Bit 31 lies in no field.
    const CKeyLayout layout = CDBCFileOperate::ComputeKeyLayout(2, 1);
    EXPECT_EQ(layout.m_nNodeBits, 2);
    EXPECT_EQ(layout.m_nMessageBits, 1);
    EXPECT_EQ(layout.m_nSignalBits, 28);
    EXPECT_EQ(layout.m_nNodeShift, 29);
    EXPECT_EQ(layout.m_nMessageShift, 28);
    EXPECT_EQ(layout.m_nNodeMask, 0x60000000u);
    EXPECT_EQ(layout.m_nMessageMask, 0x10000000u);
    EXPECT_EQ(layout.m_nSignalMask, 0x0FFFFFFFu);
}

TEST(Keys, AssignDecodeFind) {
    auto loaded = test::LoadText(test::Lines(
        {"BU_: A", "BO_ 1 M: 8 A", " SG_ S1 : 0|1@1+ (1,0) [0|1] \"\" A",
         " SG_ S2 : 1|1@1+ (1,0) [0|1] \"\" A", " SG_ S3 : 2|1@1+ (1,0) [0|1] \"\" A"}));
    CDBCFileOperate& db = *loaded->db;
    // Two nodes (A and the pseudo-node), at most one message per node.
    db.m_keyLayout = CDBCFileOperate::ComputeKeyLayout(2, db.CountMaxMessages());
    // The layout is set first because AssignKeys packs each element's key by the layout stored in
    // m_keyLayout.
    db.AssignKeys();
    CMSGData& message = *db.m_arrNodes[0]->m_arrMessages[0];
    // Node fields count from 1, so node 0 gets 1 << 29 = 0x20000000 and node 1 gets 2 << 29 =
    // 0x40000000; zero in the lower fields marks the node's own key.
    EXPECT_EQ(db.m_arrNodes[0]->m_nKey, 0x20000000u);
    EXPECT_EQ(db.m_arrNodes[1]->m_nKey, 0x40000000u);
    // The message key is the node field 0x20000000 ORed with message field 1 << 28 = 0x10000000.
    EXPECT_EQ(message.m_nKey, 0x30000000u);
    // The signal at index 2 has 3 in the signal field: signal numbers also start at 1, leaving 0
    // for the message itself.
    EXPECT_EQ(message.m_arrSignals[2]->m_nKey, 0x30000003u);

    EXPECT_EQ(db.FindByKey(0x30000003u), message.m_arrSignals[2].get());
    EXPECT_EQ(db.FindByKey(0x30000000u), &message);
    EXPECT_EQ(db.FindByKey(0x40000000u), db.m_arrNodes[1].get());
    // Keys with bit 31 set, which no field of this layout covers, resolve to the bus whatever
    // their lower bits hold.
    EXPECT_EQ(db.FindByKey(0x80000000u), &db.m_bus);
    EXPECT_EQ(db.FindByKey(0xC0000001u), &db.m_bus);
    // A signal number past the message's three signals yields nullptr rather than the message.
    EXPECT_EQ(db.FindByKey(0x30000009u), nullptr);  // no ninth signal

    test::CRecordingSink sink;
    // The sink is attached before DecodeKey so the text for key 0, whose fields are all zero, is
    // captured: exactly one "Error".
    db.m_pMessageSink = &sink;
    EXPECT_EQ(db.DecodeKey(0).m_nKind, kKindNone);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error"});
}

TEST(Keys, EmptyDatabaseLayout) {
    // With no nodes or messages both fields are zero bits wide, so the node shift is 31 and all
    // low 31 bits belong to the signal field.
    const CKeyLayout layout = CDBCFileOperate::ComputeKeyLayout(0, 0);
    EXPECT_EQ(layout.m_nNodeBits, 0);
    EXPECT_EQ(layout.m_nNodeShift, 31);
    EXPECT_EQ(layout.m_nSignalMask, 0x7FFFFFFFu);
}

TEST(Keys, RekeyAllTellsEveryChange) {
    // Keeps the number of notifications and the last map; the pairs are sorted so the comparison
    // does not depend on the map's iteration order.
    struct Recorder : IKeyObserver {
        std::vector<std::pair<uint32_t, uint32_t>> changes;
        int calls = 0;
        void OnKeysChanged(const CKeyMap& map) override {
            ++calls;
            changes.assign(map.begin(), map.end());
            std::sort(changes.begin(), changes.end());
        }
    } recorder;
    auto loaded = test::LoadText(
        test::Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S : 0|1@1+ (1,0) [0|1] \"\" A"}));
    CDBCFileOperate& db = *loaded->db;
    db.m_keyLayout = CDBCFileOperate::ComputeKeyLayout(2, 1);
    db.AssignKeys();
    // Attached after the first AssignKeys, so only what RekeyAll reports is recorded.
    db.m_pKeyObserver = &recorder;
    const CKeyLayout wider = CDBCFileOperate::ComputeKeyLayout(4, 3);
    // Four nodes get three bits and three messages two, leaving 26 signal bits: the old message
    // key 0x30000000 becomes 0x10000000 | 0x04000000 = 0x14000000, its signal adds 1, and node 1
    // becomes 2 << 28 = 0x20000000.
    db.RekeyAll(wider);
    // Node 1 = 1 << 28, message 1 = 1 << 26 in the wider layout.
    EXPECT_EQ(recorder.changes,
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x20000000u, 0x10000000u},
                                                          {0x30000000u, 0x14000000u},
                                                          {0x30000001u, 0x14000001u},
                                                          {0x40000000u, 0x20000000u}}));
    // All four old-to-new pairs arrive in a single notification.
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(db.m_keyLayout, wider);
    EXPECT_EQ(db.FindByKey(0x14000001u)->GetKind(), kKindSignal);
}

// Builds a message from (start bit, length, byte order, mux mode, mux value) rows.
struct SignalRow {
    // By the case names below, order 1 is Intel and 0 Motorola, mux 1 marks the multiplexor and 2
    // a multiplexed signal; mux and muxValue default to 0 for plain signals.
    int start, length, order, mux = 0, muxValue = 0;
};

// Names each signal S plus its index at append time, so rows become S0, S1 and so on in row order;
// the length is narrowed to uint8_t.
std::unique_ptr<CMSGData> MakeMessage(CDBCFileOperate& db, const std::vector<SignalRow>& rows) {
    auto message = std::make_unique<CMSGData>(&db);
    for (const SignalRow& row : rows) {
        auto signal = std::make_unique<CSIGData>(&db);
        signal->m_szName = "S" + std::to_string(message->m_arrSignals.size());
        signal->m_nStartBit = row.start;
        signal->m_nLength = static_cast<uint8_t>(row.length);
        signal->m_nByteOrder = static_cast<EByteOrder>(row.order);
        signal->m_nMuxMode = static_cast<EMuxMode>(row.mux);
        signal->m_nMuxValue = row.muxValue;
        message->AppendSignal(std::move(signal));
    }
    return message;
}

TEST(SignalOrder, SortsByStartBitKeepingFileOrderOnTies) {
    CDBCFileOperate db;
    // Starts are 8, 0, 8: index 1, at bit 0, sorts first, and the tie at bit 8 keeps index 0
    // before index 2.
    auto message = MakeMessage(db, {{8, 1, 1}, {0, 1, 1}, {8, 1, 1}});
    message->SortSignals();
    EXPECT_EQ(message->m_vecSignalOrder, (std::vector<int>{1, 0, 2}));

    // An appended signal goes before the first one that does not start lower.
    auto extra = std::make_unique<CSIGData>(&db);
    extra->m_nStartBit = 4;
    message->AppendSignal(std::move(extra));
    // The new index 3 starts at bit 4, before index 0 at bit 8, so {1, 0, 2} becomes {1, 3, 0, 2}.
    message->UpdateSignalOrder(false, 3);
    EXPECT_EQ(message->m_vecSignalOrder, (std::vector<int>{1, 3, 0, 2}));
    // Removing index 0 drops it and lowers the indices above it.
    message->m_arrSignals.erase(message->m_arrSignals.begin());
    // From {1, 3, 0, 2}, dropping 0 gives {1, 3, 2}, and lowering each index above 0 by one gives
    // {0, 2, 1}.
    message->UpdateSignalOrder(true, 0);
    EXPECT_EQ(message->m_vecSignalOrder, (std::vector<int>{0, 2, 1}));

    auto empty = MakeMessage(db, {});
    empty->SortSignals();
    EXPECT_TRUE(empty->m_vecSignalOrder.empty());
    EXPECT_FALSE(empty->MarkOverlaps());
}

TEST(SignalOrder, OverlapsShareAFrameBit) {
    struct Case {
        const char* name;
        std::vector<SignalRow> rows;
        std::vector<int> marked;
    };
    // Each marked list holds one flag per row. Intel 0 length 8 covers bits 0 to 7 and start 7
    // length 4 covers 7 to 10, so both share bit 7; the multiplexed pair at 4 to 11 with values 1
    // and 2 stays apart, and the multiplexor at 0 to 3 meets neither.
    const Case cases[] = {
        {"Intel 0..7 and 7..10", {{0, 8, 1}, {7, 4, 1}}, {1, 1}},
        {"Intel 0..7 and 8..", {{0, 8, 1}, {8, 8, 1}}, {0, 0}},
        {"every pair, not only neighbours", {{0, 16, 1}, {4, 2, 1}, {8, 4, 1}}, {1, 1, 1}},
        {"Motorola 7 length 16 covers bytes 0 and 1", {{7, 16, 0}, {8, 4, 1}}, {1, 1}},
        {"Motorola 7 length 8 and Intel 8 do not meet", {{7, 8, 0}, {8, 8, 1}}, {0, 0}},
        {"Motorola 3 length 8 runs on into byte 1", {{3, 8, 0}, {12, 4, 1}}, {1, 1}},
        {"Motorola 3 length 8 and Intel 4", {{3, 8, 0}, {4, 4, 1}}, {0, 0}},
        {"different switch values", {{0, 4, 1, 1}, {4, 8, 1, 2, 1}, {4, 8, 1, 2, 2}}, {0, 0, 0}},
        {"same switch value", {{4, 8, 1, 2, 1}, {8, 8, 1, 2, 1}}, {1, 1}},
        {"plain against multiplexed", {{4, 8, 1}, {8, 8, 1, 2, 1}}, {1, 1}},
        {"multiplexor against multiplexed", {{0, 8, 1, 1}, {4, 8, 1, 2, 3}}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDBCFileOperate db;
        auto message = MakeMessage(db, c.rows);
        message->SortSignals();
        const bool expected = std::find(c.marked.begin(), c.marked.end(), 1) != c.marked.end();
        EXPECT_EQ(message->MarkOverlaps(), expected);
        std::vector<int> marked;
        for (const auto& signal : message->m_arrSignals) marked.push_back(signal->m_bOverlapped);
        EXPECT_EQ(marked, c.marked);
    }
}

TEST(SignalOrder, OverlapMarksAgreeWithEveryPairCompared) {
    // A fixed seed keeps the 300 rounds reproducible, and SCOPED_TRACE names the failing round.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<SignalRow> rows;
        // Each round draws 1 to 40 signals with start 0 to 63, length 1 to 12, either byte order,
        // mux mode 0 to 2 and mux value 0 to 3.
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            rows.push_back({static_cast<int>(random() % 64), 1 + static_cast<int>(random() % 12),
                            static_cast<int>(random() % 2), static_cast<int>(random() % 3),
                            static_cast<int>(random() % 4)});
        }
        CDBCFileOperate db;
        auto message = MakeMessage(db, rows);
        // A brute-force reference: every pair is compared, only two multiplexed signals with
        // different values are exempt, and any other pair whose FrameBits masks share a bit marks
        // both. MarkOverlaps runs here without SortSignals first.
        std::vector<int> expected(rows.size(), 0);
        for (size_t a = 0; a < rows.size(); ++a) {
            for (size_t b = a + 1; b < rows.size(); ++b) {
                const CSIGData& x = *message->m_arrSignals[a];
                const CSIGData& y = *message->m_arrSignals[b];
                const bool apart = x.m_nMuxMode == kMuxMultiplexed &&
                                   y.m_nMuxMode == kMuxMultiplexed &&
                                   x.m_nMuxValue != y.m_nMuxValue;
                if (!apart && (x.FrameBits() & y.FrameBits()) != 0) expected[a] = expected[b] = 1;
            }
        }
        const bool any = std::find(expected.begin(), expected.end(), 1) != expected.end();
        EXPECT_EQ(message->MarkOverlaps(), any);
        std::vector<int> marked;
        for (const auto& signal : message->m_arrSignals) marked.push_back(signal->m_bOverlapped);
        EXPECT_EQ(marked, expected);
    }
}

// Moving signal 1 to bit 8 ends the overlap and the second call returns false, yet both flags stay
// set: the return tells what this call found, not what the flags hold.
TEST(SignalOrder, MarksStayAfterTheOverlapIsGone) {
    CDBCFileOperate db;
    auto message = MakeMessage(db, {{0, 8, 1}, {7, 4, 1}});
    ASSERT_TRUE(message->MarkOverlaps());
    message->m_arrSignals[1]->m_nStartBit = 8;
    EXPECT_FALSE(message->MarkOverlaps());
    EXPECT_EQ(message->m_arrSignals[0]->m_bOverlapped, 1);
    EXPECT_EQ(message->m_arrSignals[1]->m_bOverlapped, 1);
}

TEST(Lookups, FirstMatchAndIndexesFollowEdits) {
    // Two nodes of one name (a file reads a name listed twice as one node).
    auto loaded = test::LoadText(test::Lines({"BU_: A", "BO_ 1 M: 8 A"}));
    CDBCFileOperate& db = *loaded->db;
    db.m_arrNodes.insert(db.m_arrNodes.begin() + 1, std::make_unique<CNODEData>(&db));
    db.m_arrNodes[1]->m_szName = "A";
    db.RebuildIndexes();
    // With two nodes named A the first, index 0, is found, and the lookup is case-sensitive, so
    // "a" finds nothing.
    EXPECT_EQ(db.FindNodeIndex("A"), 0);
    EXPECT_EQ(db.FindNodeIndex("a"), -1);
    // Many signals with a repeated name: the first is found through the index.
    CMSGData& message = *db.FindMessageById(1);
    // One hundred signals, with indexes 30 and 35 both named Twice, so the name lookup meets a
    // duplicate and the lower index wins.
    for (int i = 0; i < 100; ++i) {
        auto signal = std::make_unique<CSIGData>(&db);
        signal->m_szName = i == 30 ? "Twice" : (i == 35 ? "Twice" : "S" + std::to_string(i));
        message.AppendSignal(std::move(signal));
    }
    EXPECT_EQ(db.FindSignal("Twice", &message), message.m_arrSignals[30].get());
    // The name is changed directly on the field, and InvalidateSignalIndex is called before the
    // next lookup, which then finds index 35.
    message.m_arrSignals[30]->m_szName = "Renamed";
    message.InvalidateSignalIndex();
    EXPECT_EQ(db.FindSignal("Twice", &message), message.m_arrSignals[35].get());

    // After node 0 becomes Z and the indexes are rebuilt, the name A resolves to node 1.
    db.m_arrNodes[0]->m_szName = "Z";
    db.RebuildIndexes();
    EXPECT_EQ(db.FindNodeIndex("A"), 1);
    EXPECT_EQ(db.FindNode("Z"), db.m_arrNodes[0].get());
}

TEST(AttrRecords, TextForms) {
    CAttrRecord def;
    def.m_nValueType = kAttrEnum;
    def.m_pEnumValues =
        std::make_shared<std::vector<std::string>>(std::vector<std::string>{"Off", "On"});
    // An enum default given by name is stored as its position: "On" is 1 in the Off/On list.
    SetAttrDefault(def, "On");
    EXPECT_EQ(def.m_default.m_int, 1);
    // A default that names no value is kept as written, not taken for a value.
    SetAttrDefault(def, "Nothing");
    EXPECT_EQ(def.m_default.m_int, kEnumTextOnly);
    EXPECT_EQ(FormatDefault(def), "Nothing");
    SetAttrDefault(def, "On");
    EXPECT_EQ(def.m_default.m_int, 1);
    EXPECT_EQ(FormatDefault(def), "On");
    // The value "0" is taken as a position: it sets m_bValueSet and formats as the enum text
    // "Off".
    SetAttrValue(def, "0");
    EXPECT_EQ(def.m_bValueSet, 1);
    EXPECT_EQ(FormatValue(def), "Off");

    CAttrRecord text;
    text.m_nValueType = kAttrString;
    const std::string longText(45, 'x');
    SetAttrValue(text, longText);
    EXPECT_EQ(FormatValue(text), longText);  // held whole
    EXPECT_EQ(FormatRange(text), "");

    CAttrRecord unknown;
    // A record whose value type was never set takes no value: m_bValueSet stays 0 and it formats
    // empty.
    SetAttrValue(unknown, "1");
    EXPECT_EQ(unknown.m_bValueSet, 0);
    EXPECT_EQ(FormatValue(unknown), "");

    CAttrRecord number;
    number.m_nValueType = kAttrFloat;
    number.m_dMin = 0.5;
    number.m_dMax = 2;
    // Floats format with six decimals, and the default 0.1 is kept and formatted even though it
    // lies below m_dMin.
    SetAttrDefault(number, "0.1");
    EXPECT_EQ(FormatDefault(number), "0.100000");
    EXPECT_EQ(FormatRange(number), "Min:0.500000 ~ Max:2.000000");
    EXPECT_EQ(ClassifyValueType("string"), kAttrUnknown);
}

}  // namespace
}  // namespace kestrel
