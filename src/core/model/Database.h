#pragma once
// CDBCFileOperate: one CAN database. Owns the element tree and every record,
// numbers the elements with keys, finds them by name, identifier or key, and
// reads DBC text (the reader lives in core/reader).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model/AttrRecord.h"
#include "core/model/Element.h"
#include "core/model/MessageSink.h"
#include "core/model/TextHash.h"

namespace kestrel {

inline constexpr const char* kDefaultSupportEmail = "kestrel-support@example.org";

// Packing of the 1-based node, message and signal numbers into a 31-bit key.
struct CKeyLayout {
    int m_nNodeBits = 0;
    int m_nMessageBits = 0;
    int m_nSignalBits = 0;
    int m_nTotalBits = 31;
    int m_nNodeShift = 0;
    int m_nMessageShift = 0;
    int m_nSignalShift = 0;
    uint32_t m_nValidMask = 0x7FFFFFFFu;
    uint32_t m_nNodeMask = 0;
    uint32_t m_nMessageMask = 0;
    uint32_t m_nSignalMask = 0;

    bool operator==(const CKeyLayout&) const = default;
};

struct CDecodedKey {
    EElementKind m_nKind = kKindNone;
    int m_nNode = 0;  // 1-based numbers, 0 when absent
    int m_nMessage = 0;
    int m_nSignal = 0;
};

// Old key -> new key of every element a renumbering changed; an element taken
// out of the tree maps to 0.
using CKeyMap = std::unordered_map<uint32_t, uint32_t>;

// Told once per renumbering, with every change at once, so that whatever
// holds keys maps each of them through one lookup (a key told one change at a
// time could be taken for another element's new key).
class IKeyObserver {
  public:
    virtual ~IKeyObserver() = default;
    virtual void OnKeysChanged(const CKeyMap& oldToNew) = 0;
};

// The key a holder of oldKey holds after a renumbering told as oldToNew.
inline uint32_t MapKey(const CKeyMap& oldToNew, uint32_t oldKey) {
    const auto it = oldToNew.find(oldKey);
    return it == oldToNew.end() ? oldKey : it->second;
}

// Told while reading how far the text has been read; the bytes before that
// offset are not looked at again.
class IReadProgress {
  public:
    virtual ~IReadProgress() = default;
    virtual void Consumed(size_t offset) = 0;
};

class CDBCFileOperate {
  public:
    CDBCFileOperate();
    ~CDBCFileOperate();
    CDBCFileOperate(const CDBCFileOperate&) = delete;
    CDBCFileOperate& operator=(const CDBCFileOperate&) = delete;

    // Reading (core/reader). bytes: the whole file. Returns 1 when the whole
    // text was read, 0 when the load failed; messages go to sink in order.
    [[nodiscard]] int Load(std::string_view bytes, IMessageSink& sink,
                           IReadProgress* progress = nullptr);
    // The tolerant read: opens what the strict one refuses where it can be
    // placed, keeps what it cannot place as text, and tells each such case to
    // the sink as a warning (IMessageSink::ShowWarning). Every text opens:
    // returns 1.
    int LoadTolerant(std::string_view bytes, IMessageSink& sink, IReadProgress* progress = nullptr);
    // Line of the file where the last Load stopped (the failing line, or the
    // last line read).
    long LastLoadLine() const { return m_nLoadLine; }
    // Why the last Load failed, in plain words, without the line; empty after
    // a load that succeeded.
    const std::string& LastLoadReason() const { return m_strLoadReason; }

    // Empties the database: nodes with their messages and signals, every record.
    void Clear();

    // Keys.
    static CKeyLayout ComputeKeyLayout(int nodeCount, int maxMessages);
    // Gives every element the key of its place under m_keyLayout, telling
    // nobody (after a load).
    void AssignKeys();
    // Installs newLayout and gives every element the key of its place under
    // it. Every new key is computed before any is told: the key observer hears
    // of all changes once, with removed (elements just taken out of the tree,
    // with everything below them) mapped to 0; their keys become 0.
    void RenumberKeys(const CKeyLayout& newLayout,
                      const std::vector<CDBCElementBase*>& removed = {});
    // Re-packs every key for newLayout (numbers kept), telling the observer once.
    void RekeyAll(const CKeyLayout& newLayout);
    CDecodedKey DecodeKey(uint32_t key) const;
    CDBCElementBase* FindByKey(uint32_t key);
    const CDBCElementBase* FindByKey(uint32_t key) const;
    uint32_t PackKey(int node, int message, int signal, const CKeyLayout& layout) const;

    // Lookups: exact, case-sensitive, first match in list order.
    int FindNodeIndex(std::string_view name) const;
    CNODEData* FindNode(std::string_view name) const;
    // Indices of every node with that name, in list order (usually one).
    void FindNodeIndices(std::string_view name, std::vector<int>& out) const;
    CMSGData* FindMessageById(uint64_t id) const;
    CSIGData* FindSignal(std::string_view name, const CMSGData* message) const;
    // The signal of that name in the first message with identifier id, else in
    // the further messages that share the identifier (node order), or null.
    CSIGData* FindSignalOfId(uint64_t id, std::string_view name) const;
    int FindEnvVar(std::string_view name) const;
    int CountMaxMessages();
    // Signals and messages counted over the whole tree.
    size_t CountMessages() const;
    size_t CountSignals() const;

    // Building the tree; keeps the lookups indexed.
    CNODEData* AppendNode(std::unique_ptr<CNODEData> node);
    // Appends a message to the node at nodeIndex in m_arrNodes.
    void AppendMessage(int nodeIndex, std::unique_ptr<CMSGData> message);
    void AppendMessage(CNODEData* node, std::unique_ptr<CMSGData> message);
    void AppendEnvVar(CEnvVarRecord record);
    // Rebuilds every lookup index; call after an edit that renames, removes or
    // reorders nodes, messages or environment variables.
    void RebuildIndexes();

    std::vector<std::unique_ptr<CNODEData>> m_arrNodes;
    CDBCBusData m_bus;
    CKeyLayout m_keyLayout;
    CKeyLayout m_oldKeyLayout{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int m_bHasNodes = 0;

    std::vector<CAttrRecord> m_vecNetworkAttrDefs;
    std::vector<CAttrRecord> m_vecNodeAttrDefs;
    std::vector<CAttrRecord> m_vecMessageAttrDefs;
    std::vector<CAttrRecord> m_vecSignalAttrDefs;
    std::vector<CAttrValue> m_vecNetworkAttrValues;
    // The "VERSION" text (without its quotes) and what follows "BS_:" (the
    // bit timing, usually nothing), as the file gave them.
    std::string m_szVersion;
    std::string m_szBitTiming;
    std::string m_szNetworkComment;
    COnDemandVector<std::string> m_vecMoreNetworkComments;  // after the first, in file order
    std::vector<CEnvVarRecord> m_vecEnvVars;
    std::vector<CValueTableRecord> m_vecValueTables;
    int m_nMaxMessagesPerNode = 0;
    // Records of a tolerant read: signal groups, and statements kept as text.
    std::vector<CSignalGroupRecord> m_vecSignalGroups;
    std::vector<CKeptStatement> m_vecKeptStatements;
    // Where the records without a range of their own came from in the file.
    CSourceTable m_sources;

    int m_bRelTagsReported = 0;
    std::string m_strSupportEmail = kDefaultSupportEmail;
    IMessageSink* m_pMessageSink = nullptr;  // for DecodeKey's "Error"; may be null
    IKeyObserver* m_pKeyObserver = nullptr;  // may be null

  private:
    void IndexNode(int index);
    void IndexMessage(CMSGData* message, int nodeIndex);
    void NotifyKeys(const CKeyMap& oldToNew);
    // The signals of every message as the last numbering left them (in tree
    // order; each message's run), and its layout: RenumberKeys does not look
    // at the signals of a message that keeps its key and these signals.
    void RecordNumbering();
    bool SignalsAsNumbered(const CMSGData& message) const;
    std::vector<const CSIGData*> m_numberedSignals;
    std::unordered_map<const CMSGData*, std::pair<size_t, size_t>> m_numberedRuns;
    CKeyLayout m_numberedLayout;
    bool m_bNumbered = false;

    using NameIndex = CTextMap<int>;
    // name -> first node index; id -> first message (node order, then message order)
    NameIndex m_nodeIndex;
    struct MessageEntry {
        CMSGData* message;
        int nodeIndex;
    };
    std::unordered_map<uint64_t, MessageEntry> m_messageIndex;
    NameIndex m_envVarIndex;
    bool m_bDuplicateNodeNames = false;
    bool m_bDuplicateMessageIds = false;
    long m_nLoadLine = 0;
    std::string m_strLoadReason;
    friend class CDbcReader;
};

}  // namespace kestrel
