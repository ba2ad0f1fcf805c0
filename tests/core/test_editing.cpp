// Structure edits of the element tree and the key upkeep behind them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "TestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/model/Database.h"
#include "core/model/Editing.h"

namespace kestrel {
namespace {

// Keeps a copy of each key map handed to the observer, in call order.
struct CKeyRecorder : IKeyObserver {
    std::vector<CKeyMap> calls;
    void OnKeysChanged(const CKeyMap& map) override { calls.push_back(map); }
};

// A database of nodes x messages x signals, numbered as an open numbers it.
std::unique_ptr<CDBCFileOperate> Synthetic(int nodes, int messages, int signals) {
    auto db = std::make_unique<CDBCFileOperate>();
    for (int i = 0; i < nodes; ++i) {
        auto node = NewNode(*db);
        node->m_szName = "N" + std::to_string(i);
        InsertNode(*db, db->m_arrNodes.size(), std::move(node));
        CNODEData& owner = *db->m_arrNodes.back();
        for (int j = 0; j < messages; ++j) {
            // Named here: NewMessage looks through every message for a free name.
            auto added = std::make_unique<CMSGData>(db.get());
            added->m_szName = "M" + std::to_string(i * messages + j);
            // Identifiers count up across the whole tree, so no two messages share one.
            added->m_nId = static_cast<uint64_t>(i * messages + j);
            InsertMessage(owner, owner.m_arrMessages.size(), std::move(added));
            CMSGData& message = *owner.m_arrMessages.back();
            for (int k = 0; k < signals; ++k) {
                // Signals go straight into the list without InsertSignal, and they get their keys
                // from the single numbering at the end.
                message.m_arrSignals.push_back(NewSignal(*db, message));
            }
        }
    }
    AssignElementKeys(*db);
    return db;
}

// Every element found by its own key, no key twice.
void ExpectKeysDistinct(CDBCFileOperate& db) {
    std::unordered_set<uint32_t> seen;
    // A failing ASSERT in this void lambda returns only from that call, so the walk goes on to the
    // next element.
    auto check = [&](CDBCElementBase& element) {
        // Key 0 marks an element without a key, so every element in the tree needs a nonzero one.
        ASSERT_NE(element.m_nKey, 0u);
        ASSERT_TRUE(seen.insert(element.m_nKey).second) << std::hex << element.m_nKey;
        ASSERT_EQ(db.FindByKey(element.m_nKey), &element) << std::hex << element.m_nKey;
    };
    for (auto& node : db.m_arrNodes) {
        check(*node);
        for (auto& message : node->m_arrMessages) {
            check(*message);
            for (auto& signal : message->m_arrSignals) check(*signal);
        }
    }
}

// Fits a copy of the layout to the tree's counts. The database keeps its old layout until
// RenumberKeys is given this copy.
CKeyLayout FitFor(const CDBCFileOperate& db) {
    CKeyLayout layout = db.m_keyLayout;
    EXPECT_TRUE(FitKeyLayout(CountElements(db), db.m_nMaxMessagesPerNode, layout));
    return layout;
}

TEST(EditingKeys, LayoutGrowsOnlyWhenACountNoLongerFits) {
    struct Case {
        const char* what;
        int nodes, messages, signals;  // the tree before the add
        int addKind;                   // what is added: to node 0 / its message 0
        int nodeBits, messageBits;     // the layout afterwards
        uint32_t newKey;               // the added element's key
    };
    // Keys hold 31 bits, with the node field at the top and the signal field at the bottom.
    // Indices start at 1, so a field of b bits holds up to 2^b−1 entries. One node takes one bit,
    // shifted to 30. Three nodes fill 2 bits, so a fourth needs 3 bits, shifted to 28, and its key
    // is 4<<28. With 2 node bits at 29, a 3-bit message field sits at 26, so node 1, message 4
    // gets (1<<29)|(4<<26).
    const Case cases[] = {
        // Node field of one bit at bit 30.
        {"first node", 0, 0, 0, kKindNode, 1, 0, 0x40000000u},
        // 3 nodes fill 2 bits: the fourth needs 3 (node shift 28).
        {"fourth node", 3, 0, 0, kKindNode, 3, 0, 4u << 28},
        {"third node", 2, 0, 0, kKindNode, 2, 0, 3u << 29},
        // 3 messages fill 2 bits: the fourth needs 3 (node bits 2, shift 26).
        {"fourth message", 2, 3, 0, kKindMessage, 2, 3, (1u << 29) | (4u << 26)},
        {"second signal", 1, 1, 1, kKindSignal, 1, 1, (1u << 30) | (1u << 29) | 2u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = Synthetic(c.nodes, c.messages, c.signals);
        CDBCElementBase* added = nullptr;
        if (c.addKind == kKindNode) {
            auto node = NewNode(*db);
            added = node.get();
            InsertNode(*db, NewNodePosition(*db), std::move(node));
        } else if (c.addKind == kKindMessage) {
            CNODEData& node = *db->m_arrNodes[0];
            auto message = NewMessage(*db, node, LowestFreeMessageId(*db));
            added = message.get();
            InsertMessage(node, node.m_arrMessages.size(), std::move(message));
        } else {
            CMSGData& message = *db->m_arrNodes[0]->m_arrMessages[0];
            auto signal = NewSignal(*db, message);
            added = signal.get();
            InsertSignal(message, message.m_arrSignals.size(), std::move(signal));
        }
        // The added element gets its key only here, from the fitted layout.
        db->RenumberKeys(FitFor(*db));
        EXPECT_EQ(db->m_keyLayout.m_nNodeBits, c.nodeBits);
        EXPECT_EQ(db->m_keyLayout.m_nMessageBits, c.messageBits);
        EXPECT_EQ(added->m_nKey, c.newKey) << std::hex << added->m_nKey;
        ExpectKeysDistinct(*db);
    }
}

// In big trees, the front node is deleted after the layout grows. Every other element moves down
// one node, and the node that takes the front place receives the freed key.
TEST(EditingKeys, LargeTreesKeepEveryKeyDistinctThroughAddsAndDeletes) {
    struct Case {
        int nodes, messages, signals;
    };
    // The generator's 100 x 100 x 16 and one node sending 9,000 messages.
    for (const Case& c : {Case{100, 100, 16}, Case{1, 9000, 2}}) {
        SCOPED_TRACE(c.nodes);
        auto db = Synthetic(c.nodes, c.messages, c.signals);
        CKeyRecorder recorder;
        db->m_pKeyObserver = &recorder;
        // A message for the first node beyond what its field holds.
        CNODEData& first = *db->m_arrNodes[0];
        // With 100 messages, indices up to 127 fit in 7 bits. Adding thirty more makes 130, which
        // needs an eighth bit, so the layout must grow.
        for (int i = 0; i < 30; ++i) {
            InsertMessage(first, 0, NewMessage(*db, first, LowestFreeMessageId(*db)));
        }
        db->RenumberKeys(FitFor(*db));
        ExpectKeysDistinct(*db);
        // Delete the first node: every later element moves down one node.
        auto taken = TakeNode(*db, 0);
        // The new first node's key is read before renumbering changes it. With a single node the
        // list is now empty and 0 is kept.
        const uint32_t secondKey = db->m_arrNodes.empty() ? 0 : db->m_arrNodes[0]->m_nKey;
        const uint32_t takenKey = taken->m_nKey;
        // Clearing the record means only the call from the deleting renumber is counted.
        recorder.calls.clear();
        // Passing the taken node as removed drops its key from the map and zeroes it.
        db->RenumberKeys(db->m_keyLayout, {taken.get()});
        ASSERT_EQ(recorder.calls.size(), 1u);
        const CKeyMap& map = recorder.calls.front();
        // A removed key maps to 0.
        EXPECT_EQ(MapKey(map, takenKey), 0u);
        EXPECT_EQ(taken->m_nKey, 0u);
        if (!db->m_arrNodes.empty()) {
            EXPECT_EQ(MapKey(map, secondKey), db->m_arrNodes[0]->m_nKey);
            EXPECT_EQ(db->m_arrNodes[0]->m_nKey, takenKey);  // the freed key, reused
        }
        ExpectKeysDistinct(*db);
        // The recorder ends with this pass, so the database must stop pointing at it.
        db->m_pKeyObserver = nullptr;
    }
}

// Renumbering under the same layout looks only at the signals of messages
// that changed since the last numbering: after each edit every element still
// has the key of its place, and the observer maps every old key to it.
TEST(EditingKeys, RenumberingGivesEveryElementTheKeyOfItsPlaceAfterEachEdit) {
    auto db = Synthetic(3, 4, 5);
    CKeyRecorder recorder;
    db->m_pKeyObserver = &recorder;
    // Gives message j of node i, both indices counted from 0.
    auto message = [&](size_t i, size_t j) -> CMSGData& {
        return *db->m_arrNodes[i]->m_arrMessages[j];
    };
    std::vector<std::unique_ptr<CSIGData>> takenSignals;
    std::vector<std::unique_ptr<CMSGData>> takenMessages;
    const struct {
        const char* edit;
        // Each edit returns the elements it took out of the tree, so RenumberKeys can drop them.
        std::function<std::vector<CDBCElementBase*>()> run;
    } edits[] = {
        {"a signal inserted in the middle",
         [&]() -> std::vector<CDBCElementBase*> {
             InsertSignal(message(0, 1), 2, NewSignal(*db, message(0, 1)));
             return {};
         }},
        {"two signals swapped",
         [&]() -> std::vector<CDBCElementBase*> {
             // The swap keeps the message's size but changes which signal sits at which index.
             std::swap(message(1, 0).m_arrSignals[1], message(1, 0).m_arrSignals[3]);
             return {};
         }},
        {"a signal of each of two messages of one size exchanged",
         [&]() -> std::vector<CDBCElementBase*> {
             std::swap(message(1, 1).m_arrSignals[0], message(1, 2).m_arrSignals[0]);
             // The back-pointers are swapped as well, so each moved signal points at the message
             // it now sits in.
             std::swap(message(1, 1).m_arrSignals[0]->m_pMessage,
                       message(1, 2).m_arrSignals[0]->m_pMessage);
             return {};
         }},
        {"a message taken out of the middle",
         [&]() -> std::vector<CDBCElementBase*> {
             auto& list = db->m_arrNodes[2]->m_arrMessages;
             // The pointer is moved out before its slot is erased, so the message lives on in
             // takenMessages.
             takenMessages.push_back(std::move(list[1]));
             list.erase(list.begin() + 1);
             return {takenMessages.back().get()};
         }},
        {"a message put back where it was",
         [&]() -> std::vector<CDBCElementBase*> {
             auto& list = db->m_arrNodes[2]->m_arrMessages;
             list.insert(list.begin() + 1, std::move(takenMessages.back()));
             takenMessages.pop_back();
             return {};
         }},
        {"a signal taken out",
         [&]() -> std::vector<CDBCElementBase*> {
             auto& list = message(0, 3).m_arrSignals;
             takenSignals.push_back(std::move(list[0]));
             list.erase(list.begin());
             return {takenSignals.back().get()};
         }},
        {"nothing", [&]() -> std::vector<CDBCElementBase*> { return {}; }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.edit);
        std::vector<std::pair<CDBCElementBase*, uint32_t>> before;
        // Visits every element with 1-based node, message and signal indices, using 0 for a level
        // the element is not in; these are the arguments PackKey takes.
        auto each = [&](const std::function<void(CDBCElementBase&, int, int, int)>& visit) {
            for (size_t i = 0; i < db->m_arrNodes.size(); ++i) {
                CNODEData& node = *db->m_arrNodes[i];
                visit(node, int(i + 1), 0, 0);
                for (size_t j = 0; j < node.m_arrMessages.size(); ++j) {
                    visit(*node.m_arrMessages[j], int(i + 1), int(j + 1), 0);
                    for (size_t k = 0; k < node.m_arrMessages[j]->m_arrSignals.size(); ++k) {
                        visit(*node.m_arrMessages[j]->m_arrSignals[k], int(i + 1), int(j + 1),
                              int(k + 1));
                    }
                }
            }
        };
        const std::vector<CDBCElementBase*> removed = edit.run();
        // The snapshot is taken after the edit but before renumbering, so it holds the keys the
        // elements carried into it.
        each([&](CDBCElementBase& e, int, int, int) { before.emplace_back(&e, e.m_nKey); });
        recorder.calls.clear();
        db->RenumberKeys(db->m_keyLayout, removed);
        each([&](CDBCElementBase& e, int i, int j, int k) {
            EXPECT_EQ(e.m_nKey, db->PackKey(i, j, k, db->m_keyLayout)) << i << " " << j << " " << k;
        });
        // If the observer was not called, the checks use an empty map and expect MapKey to give
        // each key back unchanged.
        const CKeyMap map = recorder.calls.empty() ? CKeyMap() : recorder.calls.front();
        for (const auto& [element, key] : before) {
            // A key of 0 has no old place to map from.
            if (key != 0) {
                EXPECT_EQ(MapKey(map, key), element->m_nKey);
            }
        }
        for (CDBCElementBase* gone : removed) {
            EXPECT_EQ(gone->m_nKey, 0u);
        }
        ExpectKeysDistinct(*db);
    }
    db->m_pKeyObserver = nullptr;
}

// Because indices start at 1, 4096 nodes need 13 bits, and so do 4096 messages. 256 signals need 9
// bits, for 35 in all, more than the 31 a key holds.
TEST(EditingKeys, CountsNoKeyCanHoldAreRefused) {
    CElementCounts counts;
    counts.m_nNodes = 1 << 12;
    counts.m_nMaxMessages = 1 << 12;
    counts.m_nMaxSignals = 1 << 8;  // 13 + 13 + 9 bits > 31
    CKeyLayout layout = CDBCFileOperate::ComputeKeyLayout(2, 2);
    const CKeyLayout before = layout;
    EXPECT_FALSE(FitKeyLayout(counts, 0, layout));
    // A refused fit leaves the layout as it was.
    EXPECT_EQ(layout, before);
    // One fewer of each drops every field by a bit, so the layout now fits exactly.
    counts.m_nNodes = (1 << 12) - 1;
    counts.m_nMaxMessages = (1 << 12) - 1;
    counts.m_nMaxSignals = 127;  // 12 + 12 + 7 bits
    EXPECT_TRUE(FitKeyLayout(counts, 0, layout));
    EXPECT_EQ(layout.m_nNodeBits, 12);
    EXPECT_EQ(layout.m_nSignalBits, 7);
}

TEST(Editing, NewElementsAndTheirPlaces) {
    auto loaded = test::LoadText(test::Lines({
        "BU_: A Vector__XXX",
        "BO_ 0 M0: 8 A",
        "BO_ 1 M1: 8 A",
        "BO_ 3 M3: 8 Vector__XXX",
    }));
    CDBCFileOperate& db = *loaded->db;
    ASSERT_EQ(loaded->result, 1);
    // Identifiers 0, 1 and 3 are taken, so 2 is the lowest gap.
    EXPECT_EQ(LowestFreeMessageId(db), 2u);
    EXPECT_EQ(NewNodePosition(db), 1u);  // in front of the pseudo-node

    // A new message starts with zero length and the lowest free NewMSG_ name.
    auto message = NewMessage(db, *db.m_arrNodes[0], 2);
    EXPECT_EQ(message->m_szName, "NewMSG_1");
    EXPECT_EQ(message->m_nDlc, 0);
    auto signal = NewSignal(db, *message);
    EXPECT_EQ(signal->m_szName, "NewSIG_1");
    EXPECT_EQ(signal->m_nLength, 1);
    EXPECT_EQ(signal->m_nStartBit, 0);
    // The unit is stored with its quotes, as two double-quote characters.
    EXPECT_EQ(signal->m_szUnit, "\"\"");
    // Received by the pseudo-node, which the writer names.
    EXPECT_EQ(signal->m_arrReceivers, std::vector<CNODEData*>{db.m_arrNodes.back().get()});
    EXPECT_EQ(signal->m_szReceivers, "Vector__XXX");
    EXPECT_EQ(FindPseudoNode(db), db.m_arrNodes.back().get());
    CDBCFileOperate empty;
    // A database without nodes has no pseudo-node to find.
    EXPECT_EQ(FindPseudoNode(empty), nullptr);

    struct IdCase {
        std::vector<uint64_t> ids;
        uint64_t lowest;
    };
    // No messages gives 0, and a lone 5 still leaves 0 free. Identifiers 0..2 give 3, and with 0
    // taken the identifier 0x80000000 does not occupy 1.
    for (const IdCase& c :
         {IdCase{{}, 0}, IdCase{{5}, 0}, IdCase{{0, 1, 2}, 3}, IdCase{{0x80000000u, 0}, 1}}) {
        CDBCFileOperate other;
        InsertNode(other, 0, NewNode(other));
        for (uint64_t id : c.ids) {
            InsertMessage(*other.m_arrNodes[0], 0, NewMessage(other, *other.m_arrNodes[0], id));
        }
        EXPECT_EQ(LowestFreeMessageId(other), c.lowest);
    }
}

// The name picked is the lowest NewSIG_n not already present as written. NewSIG_01, NewSIG_1x and
// NewSIG_ are different strings and leave NewSIG_1 free. In NewMSG_2, 1 and 2 are taken, so 3 is
// picked, and the twenty-digit suffix does not get in the way.
TEST(Editing, NewElementsGetTheLowestNameTheirScopeDoesNotHave) {
    auto loaded = test::LoadText(test::Lines({
        "BU_: A NewNode_1 NewNode_3",
        "BO_ 1 NewMSG_1: 8 A",
        " SG_ NewSIG_2 : 0|1@1+ (1,0) [0|1] \"\" A",
        " SG_ NewSIG_01 : 1|1@1+ (1,0) [0|1] \"\" A",
        " SG_ NewSIG_1x : 2|1@1+ (1,0) [0|1] \"\" A",
        " SG_ NewSIG_ : 3|1@1+ (1,0) [0|1] \"\" A",
        "BO_ 2 NewMSG_2: 8 NewNode_1",
        " SG_ NewSIG_1 : 0|1@1+ (1,0) [0|1] \"\" A",
        " SG_ NewSIG_2 : 1|1@1+ (1,0) [0|1] \"\" A",
        " SG_ NewSIG_99999999999999999999 : 2|1@1+ (1,0) [0|1] \"\" A",
        "BO_ 3 Empty: 8 A",
    }));
    ASSERT_EQ(loaded->result, 1);
    CDBCFileOperate& db = *loaded->db;
    EXPECT_EQ(NewNode(db)->m_szName, "NewNode_2");
    // NewMSG_2 belongs to NewNode_1, yet the name for A's new message skips it too.
    EXPECT_EQ(NewMessage(db, *db.m_arrNodes[0], 9)->m_szName, "NewMSG_3");  // over every node
    CNODEData& a = *db.m_arrNodes[0];
    CNODEData& n1 = *db.m_arrNodes[1];
    EXPECT_EQ(NewSignal(db, *a.m_arrMessages[0])->m_szName, "NewSIG_1");
    EXPECT_EQ(NewSignal(db, *n1.m_arrMessages[0])->m_szName, "NewSIG_3");
    EXPECT_EQ(NewSignal(db, *a.m_arrMessages[1])->m_szName, "NewSIG_1");  // only its message
    CDBCFileOperate empty;
    EXPECT_EQ(NewNode(empty)->m_szName, "NewNode_1");
}

// m_vecSignalOrder lists signal indices by start bit, so Low (index 1, bit 0) comes before High
// (index 0, bit 8).
TEST(Editing, SignalsInAndOutKeepOrderAndOverlapMarks) {
    auto loaded = test::LoadText(test::Lines({
        "BU_: A",
        "BO_ 1 M: 8 A",
        " SG_ High : 8|8@1+ (1,0) [0|255] \"\" A",
        " SG_ Low : 0|8@1+ (1,0) [0|255] \"\" A",
    }));
    CDBCFileOperate& db = *loaded->db;
    CMSGData& message = *db.m_arrNodes[0]->m_arrMessages[0];
    RemarkOverlaps(message);  // as the open step does
    ASSERT_EQ(message.m_vecSignalOrder, (std::vector<int>{1, 0}));

    // A new signal at bit 0 overlaps Low.
    InsertSignal(message, 2, NewSignal(db, message));
    // The new signal, index 2, is also at bit 0 and lands after Low, which came first in the list.
    EXPECT_EQ(message.m_vecSignalOrder, (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(message.m_arrSignals[1]->m_bOverlapped);
    EXPECT_TRUE(message.m_arrSignals[2]->m_bOverlapped);
    EXPECT_EQ(message.FindSignal("NewSIG_1"), message.m_arrSignals[2].get());

    auto taken = TakeSignal(message, 2);
    // Once the new signal is out, Low overlaps nothing and its mark is cleared, and the name
    // lookup forgets the new signal.
    EXPECT_FALSE(message.m_arrSignals[1]->m_bOverlapped);
    EXPECT_EQ(message.FindSignal("NewSIG_1"), nullptr);
    // Taking the remaining two signals from the front empties the order list.
    EXPECT_NE(TakeSignal(message, 0), nullptr);
    EXPECT_NE(TakeSignal(message, 0), nullptr);
    EXPECT_TRUE(message.m_vecSignalOrder.empty());
}

}  // namespace
}  // namespace kestrel
