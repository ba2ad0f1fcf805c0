/*
 * Owns the element tree of a database, in which nodes own messages and messages own signals. It
 * also owns the network-wide records and lookup indexes by node name, message ID and
 * environment-variable name, which the Append and Rebuild functions keep up. Each node, message
 * and signal carries a 31-bit key that packs its 1-based positions under a CKeyLayout. AssignKeys
 * sets every key, while RenumberKeys and RekeyAll update keys after edits or a layout change and
 * report old-to-new keys to the key observer. DecodeKey and FindByKey turn a key back into an
 * element, and RecordNumbering remembers each message's signals so RenumberKeys can skip unchanged
 * messages.
 */
#include "core/model/Database.h"

#include <algorithm>
#include <utility>

namespace kestrel {

CDBCFileOperate::CDBCFileOperate() : m_bus(this) {}

CDBCFileOperate::~CDBCFileOperate() {
    Clear();
}

// Besides the tree, this empties the indexes, the numbering record and the duplicate flags, so
// nothing keeps pointing into freed elements. The key layout and the observer pointers are left as
// they are.
void CDBCFileOperate::Clear() {
    // Children before parents: signals, then messages, then the node.
    for (auto& node : m_arrNodes) {
        for (auto& message : node->m_arrMessages) message->m_arrSignals.clear();
        node->m_arrMessages.clear();
    }
    m_arrNodes.clear();
    m_numberedSignals.clear();
    m_numberedRuns.clear();
    m_bNumbered = false;
    m_vecNetworkAttrDefs.clear();
    m_vecNodeAttrDefs.clear();
    m_vecMessageAttrDefs.clear();
    m_vecSignalAttrDefs.clear();
    m_vecNetworkAttrValues.clear();
    m_szNetworkComment.clear();
    m_szVersion.clear();
    m_szBitTiming.clear();
    m_vecMoreNetworkComments.clear();
    m_vecEnvVars.clear();
    m_vecValueTables.clear();
    m_vecSignalGroups.clear();
    m_vecKeptStatements.clear();
    m_sources.Clear();
    m_nodeIndex.clear();
    m_messageIndex.clear();
    m_envVarIndex.clear();
    m_bDuplicateNodeNames = false;
    m_bDuplicateMessageIds = false;
}

namespace {

// Number of bits needed to hold n: 5 gives 3, 12 gives 4, and 0 or a negative number gives 0.
int BitCount(int n) {
    int bits = 0;
    while (n > 0) {
        ++bits;
        n >>= 1;
    }
    return bits;
}

// The shift is done in 64 bits and the result is cut to the low 31 bits. For example, 4 bits at
// shift 24 give 0x0F000000, and a count of zero or less gives an empty mask.
uint32_t MaskOf(int bits, int shift) {
    if (bits <= 0) return 0;
    const uint64_t ones = (uint64_t{1} << bits) - 1;
    return static_cast<uint32_t>((ones << shift) & 0x7FFFFFFFu);
}

}  // namespace

// Node bits sit at the top of 31 bits, then message bits, and the signal field takes the rest.
// With 5 nodes and at most 12 messages, the node field is 3 bits at shift 28 (mask 0x70000000),
// the message field 4 bits at shift 24 (0x0F000000) and the signal field 24 bits (0x00FFFFFF).
CKeyLayout CDBCFileOperate::ComputeKeyLayout(int nodeCount, int maxMessages) {
    CKeyLayout layout;
    layout.m_nNodeBits = BitCount(nodeCount);
    layout.m_nMessageBits = BitCount(maxMessages);
    layout.m_nSignalBits = 31 - layout.m_nNodeBits - layout.m_nMessageBits;
    layout.m_nTotalBits = 31;
    layout.m_nNodeShift = 31 - layout.m_nNodeBits;
    layout.m_nMessageShift = 31 - layout.m_nNodeBits - layout.m_nMessageBits;
    layout.m_nSignalShift = 0;
    layout.m_nValidMask = 0x7FFFFFFFu;
    layout.m_nNodeMask = MaskOf(layout.m_nNodeBits, layout.m_nNodeShift);
    layout.m_nMessageMask = MaskOf(layout.m_nMessageBits, layout.m_nMessageShift);
    layout.m_nSignalMask = MaskOf(layout.m_nSignalBits, 0);
    return layout;
}

// Zero or negative positions add nothing, so PackKey(n, 0, 0) is a node key and a signal key can
// be built by OR-ing onto its message key. Under the layout above, node 2, message 3, signal 4
// gives 0x23000004.
uint32_t CDBCFileOperate::PackKey(int node, int message, int signal,
                                  const CKeyLayout& layout) const {
    auto shifted = [](int value, int shift) -> uint32_t {
        if (value <= 0 || shift < 0 || shift > 31) return 0;
        return static_cast<uint32_t>((static_cast<uint64_t>(value) << shift) & 0x7FFFFFFFu);
    };
    return shifted(node, layout.m_nNodeShift) | shifted(message, layout.m_nMessageShift) |
           shifted(signal, layout.m_nSignalShift);
}

// Every key is set from tree positions under m_keyLayout and the numbering is recorded, so a later
// RenumberKeys under the same layout can skip unchanged messages. No observer is told about these
// keys.
void CDBCFileOperate::AssignKeys() {
    for (size_t i = 0; i < m_arrNodes.size(); ++i) {
        CNODEData& node = *m_arrNodes[i];
        node.m_nKey = PackKey(static_cast<int>(i + 1), 0, 0, m_keyLayout);
        for (size_t j = 0; j < node.m_arrMessages.size(); ++j) {
            CMSGData& message = *node.m_arrMessages[j];
            message.m_nKey =
                PackKey(static_cast<int>(i + 1), static_cast<int>(j + 1), 0, m_keyLayout);
            for (size_t k = 0; k < message.m_arrSignals.size(); ++k) {
                message.m_arrSignals[k]->m_nKey =
                    message.m_nKey | PackKey(0, 0, static_cast<int>(k + 1), m_keyLayout);
            }
        }
    }
    RecordNumbering();
}

void CDBCFileOperate::NotifyKeys(const CKeyMap& oldToNew) {
    // The observer is called only when it is set and at least one key changed.
    if (m_pKeyObserver && !oldToNew.empty()) m_pKeyObserver->OnKeysChanged(oldToNew);
}

namespace {

// Visits every element below the bus: each node, then its messages, each
// followed by its signals.
template <typename Visit>
void ForEachElement(std::vector<std::unique_ptr<CNODEData>>& nodes, Visit visit) {
    // Positions passed to visit are 1-based, with 0 for the levels the element does not have.
    for (size_t i = 0; i < nodes.size(); ++i) {
        CNODEData& node = *nodes[i];
        visit(node, static_cast<int>(i + 1), 0, 0);
        for (size_t j = 0; j < node.m_arrMessages.size(); ++j) {
            CMSGData& message = *node.m_arrMessages[j];
            visit(message, static_cast<int>(i + 1), static_cast<int>(j + 1), 0);
            for (size_t k = 0; k < message.m_arrSignals.size(); ++k) {
                visit(*message.m_arrSignals[k], static_cast<int>(i + 1), static_cast<int>(j + 1),
                      static_cast<int>(k + 1));
            }
        }
    }
}

template <typename Visit>
void ForEachBelow(CDBCElementBase& element, Visit visit) {
    visit(element);
    if (element.GetKind() == kKindNode) {
        for (auto& message : static_cast<CNODEData&>(element).m_arrMessages) {
            ForEachBelow(*message, visit);
        }
    } else if (element.GetKind() == kKindMessage) {
        for (auto& signal : static_cast<CMSGData&>(element).m_arrSignals) visit(*signal);
    }
}

}  // namespace

void CDBCFileOperate::RenumberKeys(const CKeyLayout& newLayout,
                                   const std::vector<CDBCElementBase*>& removed) {
    // Removed elements and everything below them get key 0, and each old nonzero key is mapped to
    // 0. Every element still in the tree then gets the key of its current position, and each
    // change from a nonzero key is recorded as old to new.
    CKeyMap changes;
    std::vector<const CMSGData*> walkAnyway;  // of signals just taken out
    for (CDBCElementBase* root : removed) {
        if (root->GetKind() == kKindSignal) {
            // The message of a removed signal is remembered, so its remaining signals are
            // renumbered even if the skip test below would pass.
            walkAnyway.push_back(static_cast<const CSIGData*>(root)->m_pMessage);
        }
        ForEachBelow(*root, [&](CDBCElementBase& element) {
            if (element.m_nKey != 0) changes[element.m_nKey] = 0;
            element.m_nKey = 0;
        });
    }
    auto renumber = [&](CDBCElementBase& element, uint32_t key) {
        if (key != element.m_nKey) {
            // An element put back by an undo comes with key 0: nothing held it.
            if (element.m_nKey != 0) changes[element.m_nKey] = key;
            element.m_nKey = key;
        }
    };
    // A message that keeps its key and the signals it had at the last
    // numbering under this layout keeps their keys too: its signals are
    // not looked at (an edit changes a few messages of thousands).
    const bool sameLayout = m_bNumbered && m_numberedLayout == newLayout;
    // For example, removing message 1 of node 2 under the layout above moves message 2 from
    // 0x22000000 to 0x21000000, and its first signal from 0x22000001 to 0x21000001.
    for (size_t i = 0; i < m_arrNodes.size(); ++i) {
        CNODEData& node = *m_arrNodes[i];
        const int n = static_cast<int>(i + 1);
        renumber(node, PackKey(n, 0, 0, newLayout));
        for (size_t j = 0; j < node.m_arrMessages.size(); ++j) {
            CMSGData& message = *node.m_arrMessages[j];
            const int m = static_cast<int>(j + 1);
            const uint32_t key = PackKey(n, m, 0, newLayout);
            const bool keyKept = key == message.m_nKey;
            renumber(message, key);
            if (sameLayout && keyKept && SignalsAsNumbered(message) &&
                std::find(walkAnyway.begin(), walkAnyway.end(), &message) == walkAnyway.end()) {
                continue;
            }
            for (size_t k = 0; k < message.m_arrSignals.size(); ++k) {
                renumber(*message.m_arrSignals[k],
                         PackKey(n, m, static_cast<int>(k + 1), newLayout));
            }
        }
    }
    // The previous layout is saved only when the layout actually changes.
    if (!(m_keyLayout == newLayout)) {
        m_oldKeyLayout = m_keyLayout;
        m_keyLayout = newLayout;
    }
    // The numbering is recorded before the observer is called, so the record matches the tree
    // while the observer runs.
    RecordNumbering();
    NotifyKeys(changes);
}

void CDBCFileOperate::RecordNumbering() {
    // All signals go into one flat vector, and each message maps to its (start, count) run in it.
    // Two messages with 3 and 2 signals give runs {0, 3} and {3, 2} over 5 pointers.
    m_numberedSignals.clear();
    m_numberedRuns.clear();
    m_numberedRuns.reserve(CountMessages());
    for (const auto& node : m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            m_numberedRuns[message.get()] = {m_numberedSignals.size(),
                                             message->m_arrSignals.size()};
            for (const auto& signal : message->m_arrSignals) {
                m_numberedSignals.push_back(signal.get());
            }
        }
    }
    m_numberedLayout = m_keyLayout;
    m_bNumbered = true;
}

bool CDBCFileOperate::SignalsAsNumbered(const CMSGData& message) const {
    const auto it = m_numberedRuns.find(&message);
    // A message missing from the record, or holding a different number of signals, has not kept
    // its numbering. Otherwise the signal pointers are compared one by one, in order.
    if (it == m_numberedRuns.end() || it->second.second != message.m_arrSignals.size()) {
        return false;
    }
    const CSIGData* const* numbered = m_numberedSignals.data() + it->second.first;
    for (size_t k = 0; k < message.m_arrSignals.size(); ++k) {
        if (message.m_arrSignals[k].get() != numbered[k]) return false;
    }
    return true;
}

void CDBCFileOperate::RekeyAll(const CKeyLayout& newLayout) {
    CKeyMap changes;
    // DecodeKey reads m_keyLayout, which still holds the old layout here. Each old key is
    // therefore decoded under the layout it was packed with and repacked under newLayout.
    // Replacing m_keyLayout before this walk would decode with the wrong layout.
    ForEachElement(m_arrNodes, [&](CDBCElementBase& element, int, int, int) {
        const uint32_t oldKey = element.m_nKey;
        const CDecodedKey d = DecodeKey(oldKey);
        element.m_nKey = PackKey(d.m_nNode, d.m_nMessage, d.m_nSignal, newLayout);
        if (element.m_nKey != oldKey) changes[oldKey] = element.m_nKey;
    });
    m_oldKeyLayout = m_keyLayout;
    m_keyLayout = newLayout;
    RecordNumbering();
    NotifyKeys(changes);
}

// A bit outside the valid mask, that is bit 31, marks the bus. Otherwise each field is masked and
// shifted down, and the kind is the deepest nonzero field: 0x23000004 under the layout above
// decodes to node 2, message 3, signal 4, kind signal. Key 0 gives kind none and, when a sink is
// set, a message.
CDecodedKey CDBCFileOperate::DecodeKey(uint32_t key) const {
    CDecodedKey d;
    if ((key & ~m_keyLayout.m_nValidMask) != 0) {
        d.m_nKind = kKindBus;
        return d;
    }
    auto field = [&](uint32_t mask, int shift) -> int {
        if (shift < 0 || shift > 31) return 0;
        return static_cast<int>((key & mask) >> shift);
    };
    d.m_nNode = field(m_keyLayout.m_nNodeMask, m_keyLayout.m_nNodeShift);
    d.m_nMessage = field(m_keyLayout.m_nMessageMask, m_keyLayout.m_nMessageShift);
    d.m_nSignal = field(m_keyLayout.m_nSignalMask, m_keyLayout.m_nSignalShift);
    if (d.m_nSignal != 0) {
        d.m_nKind = kKindSignal;
    } else if (d.m_nMessage != 0) {
        d.m_nKind = kKindMessage;
    } else if (d.m_nNode != 0) {
        d.m_nKind = kKindNode;
    } else {
        d.m_nKind = kKindNone;
        if (m_pMessageSink) m_pMessageSink->ShowMessage("Error", 0);
    }
    return d;
}

CDBCElementBase* CDBCFileOperate::FindByKey(uint32_t key) {
    // The database is not const here: the element is not either.
    return const_cast<CDBCElementBase*>(std::as_const(*this).FindByKey(key));
}

// Each decoded position must lie between 1 and the size of its vector; any position out of range
// gives nullptr instead of an element.
const CDBCElementBase* CDBCFileOperate::FindByKey(uint32_t key) const {
    const CDecodedKey d = DecodeKey(key);
    if (d.m_nKind == kKindBus) return &m_bus;
    if (d.m_nKind == kKindNone) return nullptr;
    if (d.m_nNode < 1 || static_cast<size_t>(d.m_nNode) > m_arrNodes.size()) return nullptr;
    const CNODEData* node = m_arrNodes[static_cast<size_t>(d.m_nNode - 1)].get();
    if (d.m_nKind == kKindNode) return node;
    if (d.m_nMessage < 1 || static_cast<size_t>(d.m_nMessage) > node->m_arrMessages.size()) {
        return nullptr;
    }
    const CMSGData* message = node->m_arrMessages[static_cast<size_t>(d.m_nMessage - 1)].get();
    if (d.m_nKind == kKindMessage) return message;
    if (d.m_nSignal < 1 || static_cast<size_t>(d.m_nSignal) > message->m_arrSignals.size()) {
        return nullptr;
    }
    return message->m_arrSignals[static_cast<size_t>(d.m_nSignal - 1)].get();
}

int CDBCFileOperate::FindNodeIndex(std::string_view name) const {
    auto it = m_nodeIndex.find(name);
    return it == m_nodeIndex.end() ? -1 : it->second;
}

// Shares FindNodeIndex's rule: with duplicate names, the first node indexed under the name is
// returned.
CNODEData* CDBCFileOperate::FindNode(std::string_view name) const {
    const int index = FindNodeIndex(name);
    return index < 0 ? nullptr : m_arrNodes[static_cast<size_t>(index)].get();
}

// Appends to out without clearing it. Without duplicate names one index lookup is enough; with
// duplicates, every node whose name matches is appended, in tree order.
void CDBCFileOperate::FindNodeIndices(std::string_view name, std::vector<int>& out) const {
    if (!m_bDuplicateNodeNames) {
        const int index = FindNodeIndex(name);
        if (index >= 0) out.push_back(index);
        return;
    }
    for (size_t i = 0; i < m_arrNodes.size(); ++i) {
        if (m_arrNodes[i]->m_szName == name) out.push_back(static_cast<int>(i));
    }
}

// The index holds the message from the earliest node for each ID, so that is the one returned.
CMSGData* CDBCFileOperate::FindMessageById(uint64_t id) const {
    auto it = m_messageIndex.find(id);
    return it == m_messageIndex.end() ? nullptr : it->second.message;
}

CSIGData* CDBCFileOperate::FindSignal(std::string_view name, const CMSGData* message) const {
    return message ? message->FindSignal(name) : nullptr;
}

// The indexed message is searched first. Only when duplicate IDs exist are the other messages with
// the same ID searched, in node then message order.
CSIGData* CDBCFileOperate::FindSignalOfId(uint64_t id, std::string_view name) const {
    const CMSGData* first = FindMessageById(id);
    if (!first) return nullptr;
    if (CSIGData* signal = first->FindSignal(name)) return signal;
    if (!m_bDuplicateMessageIds) return nullptr;
    for (const auto& node : m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            if (message->m_nId != id || message.get() == first) continue;
            if (CSIGData* signal = message->FindSignal(name)) return signal;
        }
    }
    return nullptr;
}

int CDBCFileOperate::FindEnvVar(std::string_view name) const {
    auto it = m_envVarIndex.find(name);
    return it == m_envVarIndex.end() ? -1 : it->second;
}

// Also stores the result in m_nMaxMessagesPerNode; a database without nodes gives 0.
int CDBCFileOperate::CountMaxMessages() {
    size_t most = 0;
    for (const auto& node : m_arrNodes) most = std::max(most, node->m_arrMessages.size());
    m_nMaxMessagesPerNode = static_cast<int>(most);
    return m_nMaxMessagesPerNode;
}

size_t CDBCFileOperate::CountMessages() const {
    size_t count = 0;
    for (const auto& node : m_arrNodes) count += node->m_arrMessages.size();
    return count;
}

size_t CDBCFileOperate::CountSignals() const {
    size_t count = 0;
    for (const auto& node : m_arrNodes) {
        for (const auto& message : node->m_arrMessages) count += message->m_arrSignals.size();
    }
    return count;
}

// The name map keeps the first index for a name. A second node with the same name only raises the
// flag, which makes FindNodeIndices scan the whole list.
void CDBCFileOperate::IndexNode(int index) {
    const std::string& name = m_arrNodes[static_cast<size_t>(index)]->m_szName;
    if (!m_nodeIndex.emplace(name, index).second) m_bDuplicateNodeNames = true;
}

void CDBCFileOperate::IndexMessage(CMSGData* message, int nodeIndex) {
    auto [it, inserted] = m_messageIndex.emplace(message->m_nId, MessageEntry{message, nodeIndex});
    if (!inserted) m_bDuplicateMessageIds = true;
    // An earlier node wins; within a node the earlier message is already there.
    if (!inserted && nodeIndex < it->second.nodeIndex)
        it->second = MessageEntry{message, nodeIndex};
}

CNODEData* CDBCFileOperate::AppendNode(std::unique_ptr<CNODEData> node) {
    m_arrNodes.push_back(std::move(node));
    IndexNode(static_cast<int>(m_arrNodes.size() - 1));
    return m_arrNodes.back().get();
}

void CDBCFileOperate::AppendMessage(int nodeIndex, std::unique_ptr<CMSGData> message) {
    // The message is indexed before it is moved, because get() on a moved-from unique_ptr would
    // give null.
    IndexMessage(message.get(), nodeIndex);
    m_arrNodes[static_cast<size_t>(nodeIndex)]->m_arrMessages.push_back(std::move(message));
}

void CDBCFileOperate::AppendMessage(CNODEData* node, std::unique_ptr<CMSGData> message) {
    // If the node is not in the list, nothing is appended, and the message is destroyed when the
    // parameter goes out of scope.
    for (size_t i = 0; i < m_arrNodes.size(); ++i) {
        if (m_arrNodes[i].get() == node) {
            AppendMessage(static_cast<int>(i), std::move(message));
            return;
        }
    }
}

void CDBCFileOperate::AppendEnvVar(CEnvVarRecord record) {
    m_vecEnvVars.push_back(std::move(record));
    // emplace keeps the first index when two environment variables share a name.
    m_envVarIndex.emplace(m_vecEnvVars.back().m_szName, static_cast<int>(m_vecEnvVars.size() - 1));
}

void CDBCFileOperate::RebuildIndexes() {
    m_nodeIndex.clear();
    m_messageIndex.clear();
    m_envVarIndex.clear();
    m_bDuplicateNodeNames = false;
    // All nodes are indexed before any message, and messages are indexed in node order, so for a
    // repeated ID the earliest node's message is kept. Each message's own signal index is
    // invalidated as well.
    for (size_t i = 0; i < m_arrNodes.size(); ++i) IndexNode(static_cast<int>(i));
    for (size_t i = 0; i < m_arrNodes.size(); ++i) {
        for (auto& message : m_arrNodes[i]->m_arrMessages) {
            IndexMessage(message.get(), static_cast<int>(i));
            message->InvalidateSignalIndex();
        }
    }
    for (size_t i = 0; i < m_vecEnvVars.size(); ++i) {
        m_envVarIndex.emplace(m_vecEnvVars[i].m_szName, static_cast<int>(i));
    }
}

}  // namespace kestrel
