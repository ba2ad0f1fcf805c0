/*
 * Creates nodes, messages and signals with default values and free names, moves elements in and
 * out of the database's owning lists, and sizes the key layout for the tree. The New functions
 * build an element detached: they set names and back pointers but do not insert it, so a caller
 * then places it with the matching Insert function, for a node at an index such as
 * NewNodePosition. Insert and Take change only the owning vectors, back pointers, the has-nodes
 * flag and signal overlap marks. They neither rebuild the database's lookup indexes nor renumber
 * keys.
 */
#include "core/model/Editing.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace kestrel {

namespace {

// prefix and the lowest number from 1 on that no name forEachName visits has.
// Of n names, one of the numbers 1 to n + 1 is free: only those are marked.
template <typename ForEachName>
std::string UniqueName(std::string_view prefix, ForEachName forEachName) {
    std::vector<uint64_t> numbers;
    forEachName([&](const std::string& name) {
        // Only names made of prefix followed by 1 to 18 digits, with no leading zero, count; 18
        // digits cannot overflow uint64. The return inside the lambda skips the name.
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 18 ||
            name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] == '0') {
            return;
        }
        uint64_t number = 0;
        for (size_t i = prefix.size(); i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return;
            number = number * 10 + static_cast<uint64_t>(name[i] - '0');
        }
        numbers.push_back(number);
    });
    // Numbers past n + 1 cannot decide the answer and are ignored. For names P1, P2 and P4 with
    // prefix P, taken has 5 entries with 1, 2 and 4 marked, so P3 is returned.
    std::vector<bool> taken(numbers.size() + 2, false);
    for (const uint64_t number : numbers) {
        if (number < taken.size()) taken[number] = true;
    }
    // The scan stays inside taken because n numbers cannot mark all of 1 to n + 1.
    uint64_t free = 1;
    while (taken[free]) ++free;
    return std::string(prefix) + std::to_string(free);
}

}  // namespace

std::unique_ptr<CNODEData> NewNode(CDBCFileOperate& db) {
    auto node = std::make_unique<CNODEData>(&db);
    // The name is kept free among every node name in the database.
    node->m_szName = UniqueName(kNewNodePrefix, [&](auto visit) {
        for (const auto& other : db.m_arrNodes) visit(other->m_szName);
    });
    return node;
}

std::unique_ptr<CNODEData> NewPseudoNode(CDBCFileOperate& db) {
    auto node = std::make_unique<CNODEData>(&db);
    // The fixed pseudo name is used as it is, with no uniqueness check.
    node->m_szName = kPseudoNodeName;
    return node;
}

CNODEData* FindPseudoNode(const CDBCFileOperate& db) {
    // The search runs from the back, so of several pseudo-nodes the last one is found;
    // NewNodePosition keeps it last.
    for (auto it = db.m_arrNodes.rbegin(); it != db.m_arrNodes.rend(); ++it) {
        if (IsPseudoNodeName((*it)->m_szName)) return it->get();
    }
    return nullptr;
}

std::unique_ptr<CMSGData> NewMessage(CDBCFileOperate& db, CNODEData& transmitter, uint64_t id) {
    auto message = std::make_unique<CMSGData>(&db);
    // Message names are kept free across the messages of every node, not only the transmitter's.
    message->m_szName = UniqueName(kNewMessagePrefix, [&](auto visit) {
        for (const auto& node : db.m_arrNodes) {
            for (const auto& other : node->m_arrMessages) visit(other->m_szName);
        }
    });
    // The identifier is stored unchecked; LowestFreeMessageId gives a free one.
    message->m_nId = id;
    message->m_nDlc = 0;
    message->m_pTransmitter = &transmitter;
    return message;
}

std::unique_ptr<CSIGData> NewSignal(CDBCFileOperate& db, CMSGData& message) {
    auto signal = std::make_unique<CSIGData>(&db);
    // Signal names only need to differ within their message, matching SignalRenameRefusal.
    signal->m_szName = UniqueName(kNewSignalPrefix, [&](auto visit) {
        for (const auto& other : message.m_arrSignals) visit(other->m_szName);
    });
    signal->m_nStartBit = 0;
    signal->m_nLength = 1;
    signal->m_nByteOrder = EByteOrder::Motorola;
    signal->m_bSigned = 0;
    signal->m_nNumberKind = ENumberKind::Integer;
    // The unit is kept with its double quotes, here as the empty unit.
    signal->m_szUnit = "\"\"";
    // With no pseudo-node, the signal starts with no receivers.
    if (CNODEData* pseudo = FindPseudoNode(db)) {
        signal->m_arrReceivers.push_back(pseudo);
        signal->m_szReceivers = pseudo->m_szName;
    }
    signal->m_pMessage = &message;
    return signal;
}

uint64_t LowestFreeMessageId(const CDBCFileOperate& db) {
    // The lowest free identifier is at most the number of messages.
    const size_t count = db.CountMessages();
    // count + 1 slots for count identifiers leave at least one false, so find stops inside the
    // vector. For ids 0, 1 and 3, used is true, true, false, true and 2 is returned; an empty
    // database gives 0. Larger identifiers, extended ones included, cannot be the lowest free one
    // and are skipped.
    std::vector<bool> used(count + 1, false);
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            if (message->m_nId <= count) used[message->m_nId] = true;
        }
    }
    const auto it = std::find(used.begin(), used.end(), false);
    return static_cast<uint64_t>(std::distance(used.begin(), it));
}

size_t NewNodePosition(const CDBCFileOperate& db) {
    const auto& nodes = db.m_arrNodes;
    // A trailing pseudo-node stays last, so new nodes go just before it.
    if (!nodes.empty() && IsPseudoNodeName(nodes.back()->m_szName)) return nodes.size() - 1;
    return nodes.size();
}

void InsertNode(CDBCFileOperate& db, size_t index, std::unique_ptr<CNODEData> node) {
    // An index past the end appends.
    index = std::min(index, db.m_arrNodes.size());
    db.m_arrNodes.insert(db.m_arrNodes.begin() + static_cast<ptrdiff_t>(index), std::move(node));
    db.m_bHasNodes = 1;
}

std::unique_ptr<CNODEData> TakeNode(CDBCFileOperate& db, size_t index) {
    if (index >= db.m_arrNodes.size()) return nullptr;
    auto it = db.m_arrNodes.begin() + static_cast<ptrdiff_t>(index);
    std::unique_ptr<CNODEData> node = std::move(*it);
    db.m_arrNodes.erase(it);
    // The node leaves with its messages, and the caller now owns it.
    if (db.m_arrNodes.empty()) db.m_bHasNodes = 0;
    return node;
}

void InsertMessage(CNODEData& node, size_t index, std::unique_ptr<CMSGData> message) {
    index = std::min(index, node.m_arrMessages.size());
    // The message's transmitter becomes the node it is put under, whatever NewMessage set.
    message->m_pTransmitter = &node;
    node.m_arrMessages.insert(node.m_arrMessages.begin() + static_cast<ptrdiff_t>(index),
                              std::move(message));
}

std::unique_ptr<CMSGData> TakeMessage(CNODEData& node, size_t index) {
    if (index >= node.m_arrMessages.size()) return nullptr;
    auto it = node.m_arrMessages.begin() + static_cast<ptrdiff_t>(index);
    std::unique_ptr<CMSGData> message = std::move(*it);
    // The taken message keeps its transmitter pointer.
    node.m_arrMessages.erase(it);
    return message;
}

void InsertSignal(CMSGData& message, size_t index, std::unique_ptr<CSIGData> signal) {
    index = std::min(index, message.m_arrSignals.size());
    signal->m_pMessage = &message;
    message.m_arrSignals.insert(message.m_arrSignals.begin() + static_cast<ptrdiff_t>(index),
                                std::move(signal));
    // The signal list changed, so the signal index is invalidated before RemarkOverlaps sorts the
    // list. After sorting, the signal may not sit at index.
    message.InvalidateSignalIndex();
    RemarkOverlaps(message);
}

std::unique_ptr<CSIGData> TakeSignal(CMSGData& message, size_t index) {
    if (index >= message.m_arrSignals.size()) return nullptr;
    auto it = message.m_arrSignals.begin() + static_cast<ptrdiff_t>(index);
    std::unique_ptr<CSIGData> signal = std::move(*it);
    message.m_arrSignals.erase(it);
    message.InvalidateSignalIndex();
    // The taken signal no longer overlaps anything. The signals left are remarked because an
    // overlap partner may have gone.
    signal->m_bOverlapped = 0;
    RemarkOverlaps(message);
    return signal;
}

namespace {

template <typename List, typename T>
ptrdiff_t IndexIn(const List& list, const T* item) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [item](const auto& owned) { return owned.get() == item; });
    // Items are matched by pointer identity; the result is -1 when the list does not own item.
    return it == list.end() ? -1 : std::distance(list.begin(), it);
}

}  // namespace

ptrdiff_t IndexOfNode(const CDBCFileOperate& db, const CNODEData* node) {
    return IndexIn(db.m_arrNodes, node);
}

ptrdiff_t IndexOfMessage(const CNODEData& node, const CMSGData* message) {
    return IndexIn(node.m_arrMessages, message);
}

ptrdiff_t IndexOfSignal(const CMSGData& message, const CSIGData* signal) {
    return IndexIn(message.m_arrSignals, signal);
}

void RemarkOverlaps(CMSGData& message) {
    // Every mark is cleared first, so a signal that no longer overlaps loses its mark; the list is
    // sorted before MarkOverlaps runs.
    for (auto& signal : message.m_arrSignals) signal->m_bOverlapped = 0;
    message.SortSignals();
    message.MarkOverlaps();
}

std::string ReceiversText(const CSIGData& signal) {
    std::string text;
    for (const CNODEData* node : signal.m_arrReceivers) {
        // Null receivers are skipped, and names are joined with commas and no blanks, as in "A,B".
        if (node == nullptr) continue;
        if (!text.empty()) text += ',';
        text += node->m_szName;
    }
    return text;
}

CElementCounts CountElements(const CDBCFileOperate& db) {
    CElementCounts counts;
    // Three sizes decide the key layout: the node count, the most messages under one node, and the
    // most signals in one message.
    counts.m_nNodes = static_cast<int>(db.m_arrNodes.size());
    for (const auto& node : db.m_arrNodes) {
        counts.m_nMaxMessages =
            std::max(counts.m_nMaxMessages, static_cast<int>(node->m_arrMessages.size()));
        for (const auto& message : node->m_arrMessages) {
            counts.m_nMaxSignals =
                std::max(counts.m_nMaxSignals, static_cast<int>(message->m_arrSignals.size()));
        }
    }
    return counts;
}

namespace {

// The largest number a field of bits bits holds (numbers start at 1).
int64_t FieldCapacity(int bits) {
    // Numbers start at 1, so 3 bits hold 1 to 7 and 0 bits hold none. Fields of 31 bits or more
    // are capped at 2^31 - 1.
    if (bits <= 0) return 0;
    if (bits >= 31) return (int64_t{1} << 31) - 1;
    return (int64_t{1} << bits) - 1;
}

bool Holds(const CKeyLayout& layout, const CElementCounts& counts) {
    // The node and message fields together may not exceed 31 bits.
    if (layout.m_nNodeBits + layout.m_nMessageBits > 31) return false;
    if (counts.m_nNodes > FieldCapacity(layout.m_nNodeBits)) return false;
    if (counts.m_nMaxMessages > FieldCapacity(layout.m_nMessageBits)) return false;
    return counts.m_nMaxSignals <= FieldCapacity(layout.m_nSignalBits);
}

}  // namespace

bool FitKeyLayout(const CElementCounts& counts, int maxMessages, CKeyLayout& layout) {
    // A layout that already holds the counts is kept, so keys need not change.
    if (Holds(layout, counts)) return true;
    // At least one node is asked for, and maxMessages can ask for more message room than the tree
    // needs now.
    const CKeyLayout wider = CDBCFileOperate::ComputeKeyLayout(
        std::max(counts.m_nNodes, 1), std::max(counts.m_nMaxMessages, maxMessages));
    // When even the computed layout cannot hold the counts, false is returned and layout is left
    // as it was.
    if (!Holds(wider, counts)) return false;
    layout = wider;
    return true;
}

}  // namespace kestrel
