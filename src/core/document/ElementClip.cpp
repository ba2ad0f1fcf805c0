/*
 * Copies a node, message or signal into DBC text and pastes such text back into a database.
 * CClipBuilder builds a small database holding the copied element, a name-only node for each node
 * it names and the definitions its values use, then writes it as statements without the header or
 * blank lines. EncodeClip and DecodeClip put a first line before that text giving the root's kind,
 * message identifier and name. PreparePaste has a CPastePlanner read the text tolerantly into a
 * database of its own and choose what to paste. The planner moves those elements out of that
 * database, renames and re-identifies them against the target, and maps their transmitters,
 * receivers, groups and attribute values into a CPreparedPaste. The caller then calls
 * SetCopyDefinitions if needed, then Apply, and Revert to take the paste back out.
 */
#include "core/document/ElementClip.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/model/EditRules.h"
#include "core/model/Editing.h"
#include "core/model/SignalPlace.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {

namespace {

// Selectors for the three definition lists, used by DefList, by ForEachValueList and as
// CMissingDef::m_nList.
constexpr int kNodeDefs = 0;
constexpr int kMessageDefs = 1;
constexpr int kSignalDefs = 2;

// Any selector other than kNodeDefs or kMessageDefs picks the signal definitions.
std::vector<CAttrRecord>& DefList(CDBCFileOperate& db, int which) {
    switch (which) {
        case kNodeDefs:
            return db.m_vecNodeAttrDefs;
        case kMessageDefs:
            return db.m_vecMessageAttrDefs;
        default:
            return db.m_vecSignalAttrDefs;
    }
}

// Linear search by name; the first match wins, and null means the list has no such definition.
const CAttrRecord* FindDef(const std::vector<CAttrRecord>& defs, std::string_view name) {
    for (const CAttrRecord& def : defs) {
        if (def.m_szName == name) return &def;
    }
    return nullptr;
}

// ---------------------------------------------------------------- copy

// The small database a clip is written from: the copied element, name-only
// nodes for every node it names, the definitions its values use.
class CClipBuilder {
  public:
    // The clip is marked as holding nodes from the start; CopyElement always gives it at least one
    // node (the element itself or its transmitter) before Text runs.
    explicit CClipBuilder(const CDBCFileOperate& source) : m_source(source) {
        m_clip.m_bHasNodes = 1;
    }

    // A node of the clip named name (created without anything else).
    CNODEData* NodeNamed(const std::string& name) {
        // One node per name: a name met again as a transmitter, a receiver or the copied node
        // returns the same node, so the written clip never repeats a BU_ name. Nodes are owned by
        // m_clip.m_arrNodes; the map keeps raw pointers, which stay valid because the unique_ptr
        // moves but its object does not.
        auto it = m_nodes.find(name);
        if (it != m_nodes.end()) return it->second;
        auto node = std::make_unique<CNODEData>(&m_clip);
        node->m_szName = name;
        CNODEData* raw = node.get();
        m_clip.m_arrNodes.push_back(std::move(node));
        m_nodes.emplace(name, raw);
        return raw;
    }

    // The node may already exist as a bare name (for example as a receiver of an earlier signal),
    // so its comment and values are filled onto whatever NodeNamed returns before its messages are
    // added under it.
    CNODEData* AddNode(const CNODEData& source) {
        CNODEData* node = NodeNamed(source.m_szName);
        node->m_szComment = source.m_szComment;
        node->m_vecAttrValues = source.m_vecAttrValues;
        UseDefinitions(kNodeDefs, source.m_vecAttrValues);
        for (const auto& message : source.m_arrMessages) AddMessage(*message, node, nullptr);
        return node;
    }

    // The message with all its signals, or (only set) with that one signal and
    // none of the message's own comment and values.
    CMSGData* AddMessage(const CMSGData& source, CNODEData* transmitter, const CSIGData* only) {
        // Each transmitter name gets a name-only node so the writer can name it. Signal groups
        // come from the source database by message identifier. With only set, a group keeps just
        // that signal's name and is dropped when none is left: a group G {A, B} copied for signal
        // B becomes G {B}, and one for A alone is skipped.
        auto message = std::make_unique<CMSGData>(&m_clip);
        message->m_nId = source.m_nId;
        message->m_szName = source.m_szName;
        message->m_nDlc = source.m_nDlc;
        message->m_vecTransmitters = source.m_vecTransmitters;
        for (const std::string& name : source.m_vecTransmitters) NodeNamed(name);
        if (only == nullptr) {
            message->m_szComment = source.m_szComment;
            message->m_vecAttrValues = source.m_vecAttrValues;
            UseDefinitions(kMessageDefs, source.m_vecAttrValues);
        }
        for (const auto& signal : source.m_arrSignals) {
            if (only != nullptr && signal.get() != only) continue;
            message->m_arrSignals.push_back(CloneSignal(*signal, message.get()));
        }
        for (const CSignalGroupRecord& group : m_source.m_vecSignalGroups) {
            if (group.m_nMessageId != source.m_nId) continue;
            CSignalGroupRecord copy = group;
            if (only != nullptr) {
                std::erase_if(copy.m_vecSignals,
                              [&](const std::string& name) { return name != only->m_szName; });
                if (copy.m_vecSignals.empty()) continue;
            }
            m_clip.m_vecSignalGroups.push_back(std::move(copy));
        }
        CMSGData* raw = message.get();
        // Appended at the end of the transmitter's messages; the overlap marks are then worked out
        // again for the copy, so its signals carry the marks they have in the clip.
        InsertMessage(*transmitter, transmitter->m_arrMessages.size(), std::move(message));
        RemarkOverlaps(*raw);
        return raw;
    }

    // The partition is stable, so the other nodes keep their order. After the header is cut off,
    // every line holding only spaces, tabs or line ends is dropped, and the other lines are kept
    // with their own line ends; a last line without a line end is kept as it is.
    std::string Text() {
        // The pseudo-node ends the node list, as the reader has it.
        std::stable_partition(m_clip.m_arrNodes.begin(), m_clip.m_arrNodes.end(),
                              [](const auto& node) { return !IsPseudoNodeName(node->m_szName); });
        std::string text;
        BuildDbcText(m_clip, text);
        std::string_view rest(text);
        if (rest.starts_with(DbcHeader())) rest.remove_prefix(DbcHeader().size());
        // Only the statements: the empty lines between sections go.
        std::string out;
        out.reserve(rest.size());
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            end = end == std::string_view::npos ? rest.size() : end + 1;
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end);
            if (line.find_first_not_of(" \t\r\n") != std::string_view::npos) out += line;
        }
        return out;
    }

  private:
    // Every field is copied one by one into a signal owned by the clip. Each receiver is replaced
    // by the clip's node of the same name, and a null receiver stays null. The rare part is only
    // made when the source has one.
    std::unique_ptr<CSIGData> CloneSignal(const CSIGData& source, CMSGData* message) {
        auto signal = std::make_unique<CSIGData>(&m_clip);
        signal->m_pMessage = message;
        signal->m_szName = source.m_szName;
        signal->m_nMuxMode = source.m_nMuxMode;
        signal->m_nMuxValue = source.m_nMuxValue;
        signal->m_nStartBit = source.m_nStartBit;
        signal->m_nLength = source.m_nLength;
        signal->m_nByteOrder = source.m_nByteOrder;
        signal->m_bSigned = source.m_bSigned;
        signal->m_nNumberKind = source.m_nNumberKind;
        signal->m_bHasValueType = source.m_bHasValueType;
        signal->m_factor = source.m_factor;
        signal->m_offset = source.m_offset;
        signal->m_minimum = source.m_minimum;
        signal->m_maximum = source.m_maximum;
        signal->m_szUnit = source.m_szUnit;
        signal->m_szReceivers = source.m_szReceivers;
        for (const CNODEData* receiver : source.m_arrReceivers) {
            signal->m_arrReceivers.push_back(receiver ? NodeNamed(receiver->m_szName) : nullptr);
        }
        if (source.HasRare()) {
            CSignalRare& rare = signal->MutableRare();
            rare.m_szComment = source.Comment();
            rare.m_szValueDescs = source.ValueDescs();
            rare.m_vecAttrValues = source.AttrValues();
            rare.m_vecMuxValues = source.MuxValues();
        }
        signal->m_bHasValueDescs = source.m_bHasValueDescs;
        UseDefinitions(kSignalDefs, source.AttrValues());
        return signal;
    }

    // A definition is added once per list: the clip's own list is checked first. The source's
    // definition of that name is preferred; when the source has none, the definition the value
    // carries (Record) is used. The const_cast only lets DefList be reused, because the source
    // list is read and never changed.
    void UseDefinitions(int which, const std::vector<CAttrValue>& values) {
        std::vector<CAttrRecord>& defs = DefList(m_clip, which);
        for (const CAttrValue& value : values) {
            if (FindDef(defs, value.Name()) != nullptr) continue;
            const CAttrRecord* def =
                FindDef(DefList(const_cast<CDBCFileOperate&>(m_source), which), value.Name());
            defs.push_back(def != nullptr ? *def : value.Record());
        }
    }

    // The database being copied from; it must outlive the builder.
    const CDBCFileOperate& m_source;
    // The clip database that Text writes; it owns every node, message and signal the builder
    // makes.
    CDBCFileOperate m_clip;
    // Node name to the clip's node, the lookup behind NodeNamed.
    std::unordered_map<std::string, CNODEData*> m_nodes;
};

}  // namespace

// A message without a transmitter is placed under the pseudo node's name. A signal without a
// message, or an element of any other kind, gives a clip with no text and the default root. The
// root records the message identifier for a message or signal and 0 for a node, which is what
// DecodeClip and FindRoot later match on.
CElementClip CopyElement(const CDBCFileOperate& db, const CDBCElementBase& element) {
    CElementClip clip;
    CClipBuilder builder(db);
    switch (element.GetKind()) {
        case kKindNode: {
            const auto& node = static_cast<const CNODEData&>(element);
            builder.AddNode(node);
            clip.m_root = {kKindNode, node.m_szName, 0};
            break;
        }
        case kKindMessage: {
            const auto& message = static_cast<const CMSGData&>(element);
            const std::string sender = message.m_pTransmitter ? message.m_pTransmitter->m_szName
                                                              : std::string(kPseudoNodeName);
            builder.AddMessage(message, builder.NodeNamed(sender), nullptr);
            clip.m_root = {kKindMessage, message.m_szName, message.m_nId};
            break;
        }
        case kKindSignal: {
            const auto& signal = static_cast<const CSIGData&>(element);
            const CMSGData* message = signal.m_pMessage;
            if (message == nullptr) return clip;
            const std::string sender = message->m_pTransmitter ? message->m_pTransmitter->m_szName
                                                               : std::string(kPseudoNodeName);
            builder.AddMessage(*message, builder.NodeNamed(sender), &signal);
            clip.m_root = {kKindSignal, signal.m_szName, message->m_nId};
            break;
        }
        default:
            return clip;
    }
    clip.m_szText = builder.Text();
    return clip;
}

namespace {
// The trailing space separates the magic from the kind, which EncodeClip writes right after it.
constexpr std::string_view kClipMagic = "kestrel-element 1 ";
}

// Head line: magic, the kind as a decimal number, the message identifier in decimal, then the name
// up to the line end. For a message with identifier 0x100 the head reads "kestrel-element 1 <kind>
// 256 <name>", and the DBC text follows on the next lines.
std::string EncodeClip(const CElementClip& clip) {
    std::string out(kClipMagic);
    out += std::to_string(static_cast<int>(clip.m_root.m_nKind));
    out += ' ';
    out += std::to_string(clip.m_root.m_nMessageId);
    out += ' ';
    out += clip.m_root.m_szName;
    out += '\n';
    out += clip.m_szText;
    return out;
}

// The head is split at its first two spaces, so everything after the second space is the name,
// spaces included. clip is only written once every check has passed; on false it is left
// unchanged.
bool DecodeClip(std::string_view text, CElementClip& clip) {
    if (!text.starts_with(kClipMagic)) return false;
    text.remove_prefix(kClipMagic.size());
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    const std::string_view head = text.substr(0, end);
    const size_t first = head.find(' ');
    const size_t second = first == std::string_view::npos ? first : head.find(' ', first + 1);
    if (second == std::string_view::npos) return false;
    CClipRoot root;
    int kind = 0;
    for (char c : head.substr(0, first)) {
        // Checking kind before adding each digit stops a long run of digits early, because any
        // value already above kKindSignal is refused.
        if (c < '0' || c > '9' || kind > kKindSignal) return false;
        kind = kind * 10 + (c - '0');
    }
    for (char c : head.substr(first + 1, second - first - 1)) {
        if (c < '0' || c > '9') return false;
        root.m_nMessageId = root.m_nMessageId * 10 + static_cast<uint64_t>(c - '0');
    }
    root.m_szName = std::string(head.substr(second + 1));
    // Checked again after the loop, since the last digit added can still take kind out of range.
    if (kind < kKindNode || kind > kKindSignal) return false;
    root.m_nKind = static_cast<EElementKind>(kind);
    clip.m_root = std::move(root);
    clip.m_szText = std::string(text.substr(end + 1));
    return true;
}

// ---------------------------------------------------------------- paste

CPreparedPaste::CPreparedPaste() = default;
CPreparedPaste::~CPreparedPaste() = default;

// Names in m_missing order; the same name can show up twice when it is missing from two different
// lists.
std::vector<std::string> CPreparedPaste::MissingDefinitionNames() const {
    std::vector<std::string> names;
    for (const CMissingDef& missing : m_missing) names.push_back(missing.m_def.m_szName);
    return names;
}

namespace {

// Visits the element's own value list and then those of all its descendants, passing each list's
// selector: a node visits its messages and, through them, their signals.
template <typename Visit>
void ForEachValueList(CDBCElementBase* element, Visit visit) {
    switch (element->GetKind()) {
        case kKindNode: {
            auto* node = static_cast<CNODEData*>(element);
            visit(kNodeDefs, node->m_vecAttrValues);
            for (auto& message : node->m_arrMessages) ForEachValueList(message.get(), visit);
            break;
        }
        case kKindMessage: {
            auto* message = static_cast<CMSGData*>(element);
            visit(kMessageDefs, message->m_vecAttrValues);
            for (auto& signal : message->m_arrSignals) ForEachValueList(signal.get(), visit);
            break;
        }
        case kKindSignal:
            visit(kSignalDefs, static_cast<CSIGData*>(element)->MutableRare().m_vecAttrValues);
            break;
        default:
            break;
    }
}

}  // namespace

// Takes effect once and never after Apply, which also marks the choice as made. Keeping the
// definitions leaves m_missing for Apply to add. Otherwise every value whose list and name match a
// missing definition is erased from all pasted elements and their children, and m_missing is
// emptied so that Apply adds no definitions and Revert removes none.
void CPreparedPaste::SetCopyDefinitions(bool copy) {
    if (m_bDefinitionsDecided || m_bApplied) return;
    m_bDefinitionsDecided = true;
    if (copy || m_missing.empty()) return;
    for (CDBCElementBase* element : m_elements) {
        ForEachValueList(element, [&](int list, std::vector<CAttrValue>& values) {
            std::erase_if(values, [&](const CAttrValue& value) {
                return std::any_of(m_missing.begin(), m_missing.end(), [&](const auto& missing) {
                    return missing.m_nList == list && missing.m_def.m_szName == value.Name();
                });
            });
        });
    }
    m_missing.clear();
}

// Does nothing when refused, already applied or without a target. Only one of m_nodes, m_messages
// and m_signals is filled, according to the kind, so index counts up from m_nIndex through one
// group of consecutive slots. Definitions are added first so the values the elements carry have a
// definition in place.
void CPreparedPaste::Apply() {
    if (m_bApplied || !m_strRefusal.empty() || m_pTarget == nullptr) return;
    m_bApplied = true;
    m_bDefinitionsDecided = true;
    CDBCFileOperate& db = *m_pTarget;
    // Saved so that Revert can put m_bHasNodes back to what it was before the paste.
    m_bHasNodesBefore = db.m_bHasNodes;
    for (CMissingDef& missing : m_missing) DefList(db, missing.m_nList).push_back(missing.m_def);
    size_t index = m_nIndex;
    for (auto& node : m_nodes) InsertNode(db, index++, std::move(node));
    // After the node loop index equals m_nIndex plus the node count, so the new pseudo node lands
    // right after the pasted nodes; Revert looks for it there.
    if (m_pPseudoNode) InsertNode(db, index, std::move(m_pPseudoNode));
    for (auto& message : m_messages) {
        InsertMessage(*static_cast<CNODEData*>(m_pParent), index++, std::move(message));
    }
    for (auto& signal : m_signals) {
        InsertSignal(*static_cast<CMSGData*>(m_pParent), index++, std::move(signal));
    }
    m_nodes.clear();
    m_messages.clear();
    m_signals.clear();
    // New groups go to the end of the target's list, and each append adds a name at the end of an
    // existing group picked by its index. Revert undoes both by position.
    for (const CSignalGroupRecord& group : m_newGroups) db.m_vecSignalGroups.push_back(group);
    for (const CGroupAppend& append : m_groupAppends) {
        db.m_vecSignalGroups[append.m_nGroup].m_vecSignals.push_back(append.m_szSignal);
    }
}

// Undoes Apply in reverse order and by position, so it relies on the target's group, definition
// and child lists being as Apply left them. Elements are taken from the highest index down so the
// earlier indices do not shift. The pseudo node, sitting after the nodes, is taken first. Because
// the elements go back into the paste's vectors, Apply can run again afterwards.
void CPreparedPaste::Revert() {
    if (!m_bApplied) return;
    m_bApplied = false;
    CDBCFileOperate& db = *m_pTarget;
    for (auto it = m_groupAppends.rbegin(); it != m_groupAppends.rend(); ++it) {
        db.m_vecSignalGroups[it->m_nGroup].m_vecSignals.pop_back();
    }
    // New groups were appended last by Apply, so dropping that many from the end removes exactly
    // them.
    db.m_vecSignalGroups.resize(db.m_vecSignalGroups.size() - m_newGroups.size());
    const size_t count = m_elements.size();
    switch (m_nKind) {
        case kKindNode:
            if (m_pPseudo != nullptr) m_pPseudoNode = TakeNode(db, m_nIndex + count);
            m_nodes.resize(count);
            for (size_t i = count; i-- > 0;) m_nodes[i] = TakeNode(db, m_nIndex + i);
            break;
        case kKindMessage:
            m_messages.resize(count);
            for (size_t i = count; i-- > 0;) {
                m_messages[i] = TakeMessage(*static_cast<CNODEData*>(m_pParent), m_nIndex + i);
            }
            break;
        default:
            m_signals.resize(count);
            for (size_t i = count; i-- > 0;) {
                m_signals[i] = TakeSignal(*static_cast<CMSGData*>(m_pParent), m_nIndex + i);
            }
            break;
    }
    for (auto it = m_missing.rbegin(); it != m_missing.rend(); ++it) {
        DefList(db, it->m_nList).pop_back();
    }
    db.m_bHasNodes = m_bHasNodesBefore;
}

// Reads a clip's text and moves what it holds into a CPreparedPaste.
class CPastePlanner {
  public:
    // moving is an element of the target that does not count as a clash when names and identifiers
    // are checked, so an element being moved can keep its own name and identifier; it may be null.
    CPastePlanner(CDBCFileOperate& target, CPreparedPaste& out, const CDBCElementBase* moving)
        : m_target(target), m_out(out), m_pMoving(moving) {
        m_out.m_pTarget = &target;
    }

    // Text that is empty or only whitespace is refused before anything is read. A null at means
    // the bus. When the clip's root is given and found in the text, only that element is pasted.
    // Otherwise the kind follows from at, and every element of that kind in the text is taken: the
    // bus takes nodes, a node takes messages, and anything else takes signals. Attribute values
    // are resolved only once planning has not refused.
    void Plan(CDBCElementBase* at, std::string_view text, const CClipRoot* root) {
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
            return Refuse("The Clipboard holds no DBC text to paste.");
        }
        Read(text);
        if (at == nullptr) at = &m_target.m_bus;
        // What to paste: the root of a clip, else what the target takes.
        EElementKind kind = root != nullptr ? root->m_nKind : kKindNone;
        // A root that names an element the text does not hold, for example a message identifier
        // that is not in the text, falls back to pasting everything of the kind that at takes.
        if (kind == kKindNone || !FindRoot(*root)) {
            switch (at->GetKind()) {
                case kKindBus:
                    kind = kKindNode;
                    break;
                case kKindNode:
                    kind = kKindMessage;
                    break;
                default:
                    kind = kKindSignal;
                    break;
            }
            FindAll(kind);
        }
        if (m_sourceNodes.empty() && m_sourceMessages.empty() && m_sourceSignals.empty()) {
            switch (kind) {
                case kKindNode:
                    return Refuse("The text holds no node (BU_) to paste on the bus.");
                case kKindMessage:
                    return Refuse("The text holds no message (BO_) to paste under a node.");
                default:
                    return Refuse("The text holds no signal (SG_) to paste into a message.");
            }
        }
        m_out.m_nKind = kind;
        switch (kind) {
            case kKindNode:
                m_out.m_pParent = &m_target.m_bus;
                PlanNodes();
                break;
            case kKindMessage:
                m_out.m_pParent = NodeAt(at);
                if (m_out.m_pParent == nullptr) {
                    return Refuse(
                        "Select a node (or one of its messages) to paste a message under.");
                }
                PlanMessages(static_cast<CNODEData*>(m_out.m_pParent));
                break;
            default:
                m_out.m_pParent = MessageAt(at);
                if (m_out.m_pParent == nullptr) {
                    return Refuse(
                        "Select a message (or one of its signals) to paste a signal into.");
                }
                PlanSignals(static_cast<CMSGData*>(m_out.m_pParent));
                break;
        }
        if (!m_out.m_strRefusal.empty()) return;
        for (CDBCElementBase* element : m_out.m_elements) {
            ForEachValueList(element, [&](int list, std::vector<CAttrValue>& values) {
                ResolveValues(list, values);
            });
        }
    }

  private:
    // Drops everything planned so far, which destroys the elements already moved out of the clip;
    // Apply does nothing once m_strRefusal is set.
    void Refuse(std::string text) {
        m_out.m_strRefusal = std::move(text);
        m_out.m_nodes.clear();
        m_out.m_messages.clear();
        m_out.m_signals.clear();
        m_out.m_elements.clear();
    }

    // A line counts when BO_ or SG_ starts it after any leading spaces or tabs. Reader messages go
    // to a null sink and are not shown; statements the reader kept but could not place are counted
    // in m_nLeftOut.
    void Read(std::string_view text) {
        // "SG_" lines alone go into a message of their own.
        bool hasMessage = false, hasSignal = false;
        for (size_t pos = 0; pos < text.size();) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            const size_t first = line.find_first_not_of(" \t");
            line = first == std::string_view::npos ? std::string_view() : line.substr(first);
            hasMessage = hasMessage || line.starts_with("BO_ ");
            hasSignal = hasSignal || line.starts_with("SG_ ");
            pos = end + 1;
        }
        // Declared outside the if because text views it after the wrapping, and it must live until
        // LoadTolerant has read it.
        std::string joined;
        if (hasSignal && !hasMessage) {
            // Without a BO_ line, the SG_ lines get a made-up message to be read into; m_bWrapped
            // keeps FindAll from offering that message as something to paste.
            joined = "BO_ 0 Clipboard: 64 Vector__XXX\r\n";
            joined += text;
            text = joined;
            m_bWrapped = true;
        }
        CNullMessageSink sink;
        m_clip.LoadTolerant(text, sink);
        for (const CKeptStatement& kept : m_clip.m_vecKeptStatements) {
            if (kept.m_bUnplaced) ++m_out.m_nLeftOut;
        }
    }

    // A node is found by name, a message by identifier, and a signal by its message's identifier
    // and then its own name; only the first match is taken.
    bool FindRoot(const CClipRoot& root) {
        switch (root.m_nKind) {
            case kKindNode:
                for (auto& node : m_clip.m_arrNodes) {
                    if (node->m_szName == root.m_szName) {
                        m_sourceNodes.push_back(node.get());
                        return true;
                    }
                }
                return false;
            case kKindMessage:
                if (CMSGData* message = m_clip.FindMessageById(root.m_nMessageId)) {
                    m_sourceMessages.push_back(message);
                    return true;
                }
                return false;
            case kKindSignal:
                if (CMSGData* message = m_clip.FindMessageById(root.m_nMessageId)) {
                    if (CSIGData* signal = message->FindSignal(root.m_szName)) {
                        m_sourceSignals.push_back(signal);
                        return true;
                    }
                }
                return false;
            default:
                return false;
        }
    }

    // Nodes the reader added itself and the pseudo node are never pasted as nodes. Messages are
    // all messages under all nodes, except when the text was wrapped; the only message then is the
    // made-up one, so the message list stays empty and the paste is refused. Signals are taken
    // from every message, including the made-up one.
    void FindAll(int kind) {
        for (auto& node : m_clip.m_arrNodes) {
            if (kind == kKindNode) {
                if (!node->m_bAddedByReader && !IsPseudoNodeName(node->m_szName)) {
                    m_sourceNodes.push_back(node.get());
                }
                continue;
            }
            for (auto& message : node->m_arrMessages) {
                if (kind == kKindMessage) {
                    if (!m_bWrapped) m_sourceMessages.push_back(message.get());
                    continue;
                }
                for (auto& signal : message->m_arrSignals) m_sourceSignals.push_back(signal.get());
            }
        }
    }

    // The node a message would be pasted under: the node itself, or the transmitter of the
    // selected message or of the selected signal's message. It can be null, which Plan refuses.
    static CNODEData* NodeAt(CDBCElementBase* at) {
        switch (at->GetKind()) {
            case kKindNode:
                return static_cast<CNODEData*>(at);
            case kKindMessage:
                return static_cast<CMSGData*>(at)->m_pTransmitter;
            case kKindSignal: {
                const CMSGData* message = static_cast<CSIGData*>(at)->m_pMessage;
                return message != nullptr ? message->m_pTransmitter : nullptr;
            }
            default:
                return nullptr;
        }
    }

    // The message a signal would be pasted into: the selected message, or the selected signal's
    // own message.
    static CMSGData* MessageAt(CDBCElementBase* at) {
        switch (at->GetKind()) {
            case kKindMessage:
                return static_cast<CMSGData*>(at);
            case kKindSignal:
                return static_cast<CSIGData*>(at)->m_pMessage;
            default:
                return nullptr;
        }
    }

    // ------------------------------------------------ nodes

    void PlanNodes() {
        // Every node name already in the target is taken, and each pasted name is added as it is
        // given, so two pasted nodes never share a name. A renamed node is recorded so that
        // NodeName maps transmitter names onto it.
        std::unordered_set<std::string> names;
        for (const auto& node : m_target.m_arrNodes) names.insert(node->m_szName);
        m_out.m_nIndex = NewNodePosition(m_target);
        for (CNODEData* source : m_sourceNodes) {
            const std::string name = NextFreeName(
                source->m_szName, [&](const std::string& n) { return names.contains(n); });
            names.insert(name);
            if (name != source->m_szName) {
                Renamed("node", source->m_szName, name);
                m_pastedNodeNames.emplace(source->m_szName, name);
            }
            // The index is looked up each time because each TakeNode shifts the clip's later nodes
            // down.
            const ptrdiff_t index = IndexOfNode(m_clip, source);
            std::unique_ptr<CNODEData> node = TakeNode(m_clip, static_cast<size_t>(index));
            node->m_szName = name;
            node->m_bAddedByReader = false;
            Adopt(*node);
            m_pastedNodes.insert(node.get());
            m_out.m_elements.push_back(node.get());
            m_out.m_nodes.push_back(std::move(node));
        }
        // When the target has no pseudo node, one is prepared here; Apply inserts it after the
        // pasted nodes, and FixReceivers maps pseudo and unknown receivers to it.
        if (FindPseudoNode(m_target) == nullptr) {
            m_out.m_pPseudoNode = NewPseudoNode(m_target);
            m_out.m_pPseudo = m_out.m_pPseudoNode.get();
        }
        m_pPseudo = FindPseudoNode(m_target);
        if (m_pPseudo == nullptr) m_pPseudo = m_out.m_pPseudo;
        // Messages are placed only after every node is known, so transmitters and receivers naming
        // other pasted nodes map onto those nodes.
        for (auto& node : m_out.m_nodes) {
            for (auto& message : node->m_arrMessages) {
                PlaceMessage(*message, node.get());
                FixMessageChildren(*message);
            }
        }
    }

    // ------------------------------------------------ messages

    void PlanMessages(CNODEData* parent) {
        // Pasted messages go to the end of parent's messages. Each is taken from the clip node
        // that transmits it, and parent becomes its transmitter.
        m_pPseudo = FindPseudoNode(m_target);
        m_out.m_nIndex = parent->m_arrMessages.size();
        for (CMSGData* source : m_sourceMessages) {
            CNODEData* owner = source->m_pTransmitter;
            const ptrdiff_t index = IndexOfMessage(*owner, source);
            std::unique_ptr<CMSGData> message = TakeMessage(*owner, static_cast<size_t>(index));
            PlaceMessage(*message, parent);
            FixMessageChildren(*message);
            m_out.m_elements.push_back(message.get());
            m_out.m_messages.push_back(std::move(message));
        }
    }

    // Gives message a name and identifier free in the target, its groups,
    // and the target's transmitter names.
    void PlaceMessage(CMSGData& message, CNODEData* transmitter) {
        // The target's message names are gathered once, on the first call, leaving out the element
        // being moved; every name given to a pasted message is added, so two pasted messages never
        // share a name.
        if (!m_bMessageNamesKnown) {
            for (const auto& node : m_target.m_arrNodes) {
                for (const auto& other : node->m_arrMessages) {
                    if (other.get() != m_pMoving) m_messageNames.insert(other->m_szName);
                }
            }
            m_bMessageNamesKnown = true;
        }
        const std::string name = NextFreeName(
            message.m_szName, [&](const std::string& n) { return m_messageNames.contains(n); });
        m_messageNames.insert(name);
        if (name != message.m_szName) Renamed("message", message.m_szName, name);
        const uint64_t oldId = message.m_nId;
        // m_pastedIds keeps a later pasted message from getting an identifier an earlier one was
        // given.
        const uint64_t id = NextFreeId(oldId);
        m_pastedIds.insert(id);
        if (id != oldId) {
            m_out.m_vecRenamed.push_back("The identifier " + HexId(oldId) + " is taken: message " +
                                         name + " pasted with " + HexId(id) + ".");
        }
        // The clip's groups are matched by the old identifier and copied under the new one.
        for (const CSignalGroupRecord& group : m_clip.m_vecSignalGroups) {
            if (group.m_nMessageId != oldId) continue;
            CSignalGroupRecord copy = group;
            copy.m_nMessageId = id;
            m_out.m_newGroups.push_back(std::move(copy));
        }
        // The message's own transmitter is renamed to its new node, and other transmitter names
        // are mapped through NodeName. Unknown names are reported and dropped, and duplicates are
        // removed: with transmitters {ECU1, ECU2} pasted under Gateway into a target without ECU2,
        // the list becomes {Gateway} and "<name>: ECU2" is reported as dropped.
        const std::string oldSender =
            message.m_pTransmitter ? message.m_pTransmitter->m_szName : std::string();
        std::vector<std::string> senders;
        for (const std::string& sender : message.m_vecTransmitters) {
            std::string mapped = sender == oldSender ? transmitter->m_szName : NodeName(sender);
            if (mapped.empty()) {
                m_out.m_vecDropped.push_back(name + ": " + sender);
            } else if (std::find(senders.begin(), senders.end(), mapped) == senders.end()) {
                senders.push_back(std::move(mapped));
            }
        }
        message.m_vecTransmitters = std::move(senders);
        message.m_szName = name;
        message.m_nId = id;
        message.m_pTransmitter = transmitter;
        Adopt(message);
    }

    // Every signal of a placed message is adopted by the target and has its receivers mapped to
    // target nodes.
    void FixMessageChildren(CMSGData& message) {
        message.InvalidateSignalIndex();
        for (auto& signal : message.m_arrSignals) {
            Adopt(*signal);
            FixReceivers(*signal);
        }
    }

    // An identifier counts as taken when a pasted message already has it, or when a target message
    // other than the moving one has it. The extended flag is kept. A standard identifier (no flag
    // and at most 0x7FF) is searched only up to 0x7FF; any other up to kMaxFrameId. The search
    // runs upward from the next number and then wraps to 0: a taken 0x100 gives 0x101 when that is
    // free, and a taken 0x7FF continues at 0x000. The old identifier comes back unchanged when
    // every candidate is taken.
    uint64_t NextFreeId(uint64_t id) const {
        auto taken = [&](uint64_t candidate) {
            const CMSGData* other = m_target.FindMessageById(candidate);
            return m_pastedIds.contains(candidate) || (other != nullptr && other != m_pMoving);
        };
        if (!taken(id)) return id;
        const uint64_t flag = id & kExtendedIdFlag;
        const uint64_t base = id & ~kExtendedIdFlag;
        const uint64_t limit = (flag != 0 || base > 0x7FF) ? kMaxFrameId : 0x7FF;
        for (uint64_t n = base + 1; n <= limit; ++n) {
            if (!taken(n | flag)) return n | flag;
        }
        for (uint64_t n = 0; n < base && n <= limit; ++n) {
            if (!taken(n | flag)) return n | flag;
        }
        return id;
    }

    // Uppercase hex without the extended flag and without padding: 0x1A3 reads "0x1A3" and 0 reads
    // "0x0", since the do-while writes at least one digit.
    static std::string HexId(uint64_t id) {
        static const char digits[] = "0123456789ABCDEF";
        uint64_t value = id & ~kExtendedIdFlag;
        std::string text;
        do {
            text.insert(text.begin(), digits[value % 16]);
            value /= 16;
        } while (value != 0);
        return "0x" + text;
    }

    // ------------------------------------------------ signals

    void PlanSignals(CMSGData* parent) {
        // Pasted signals go to the end of parent's signals. A name is free only when no pasted
        // signal and no signal of parent has it. The first signal whose bits are refused refuses
        // the whole paste, and the signals already taken are destroyed with taken.
        m_pPseudo = FindPseudoNode(m_target);
        m_out.m_nIndex = parent->m_arrSignals.size();
        std::unordered_set<std::string> names;
        std::unordered_map<std::string, std::string> renames;  // old -> new, this paste
        std::vector<std::unique_ptr<CSIGData>> taken;
        for (CSIGData* source : m_sourceSignals) {
            CMSGData* owner = source->m_pMessage;
            const ptrdiff_t index = IndexOfSignal(*owner, source);
            std::unique_ptr<CSIGData> signal = TakeSignal(*owner, static_cast<size_t>(index));
            const std::string name = NextFreeName(signal->m_szName, [&](const std::string& n) {
                return names.contains(n) || parent->FindSignal(n) != nullptr;
            });
            names.insert(name);
            if (name != signal->m_szName) {
                Renamed("signal", signal->m_szName, name);
                renames.emplace(signal->m_szName, name);
            }
            // Its bits must be free in the target's frame and among the
            // signals pasted before it.
            const CSignalPlace place = PlaceOf(*signal);
            // No signal of parent is left out of the check, so a pasted signal may not overlap any
            // signal the message already has.
            std::string refusal = SignalPlaceRefusal(*parent, nullptr, name, place);
            for (size_t i = 0; refusal.empty() && i < taken.size(); ++i) {
                if (PlacesOverlap(place, PlaceOf(*taken[i]), FrameBytes(*parent))) {
                    refusal = "The signal " + name + " would overlap the signal " +
                              taken[i]->m_szName + ", which is pasted with it.";
                }
            }
            if (!refusal.empty()) {
                return Refuse("The signal cannot be pasted into the message " + parent->m_szName +
                              ": " + refusal);
            }
            // For each clip group of the signal's old message that names the signal, the signal
            // joins the parent's group of the same name under its new name.
            for (const CSignalGroupRecord& group : m_clip.m_vecSignalGroups) {
                if (group.m_nMessageId != owner->m_nId ||
                    std::find(group.m_vecSignals.begin(), group.m_vecSignals.end(),
                              signal->m_szName) == group.m_vecSignals.end()) {
                    continue;
                }
                AddToGroup(parent->m_nId, group, name);
            }
            signal->m_szName = name;
            signal->m_pMessage = parent;
            Adopt(*signal);
            FixReceivers(*signal);
            m_out.m_elements.push_back(signal.get());
            taken.push_back(std::move(signal));
        }
        // A multiplexor value range keeps naming a multiplexor the message has.
        for (auto& signal : taken) {
            if (!signal->HasRare()) continue;
            signal->MutableRare().m_vecMuxValues.EraseIf([&](CMuxValueRanges& ranges) {
                if (auto it = renames.find(ranges.m_szMultiplexor); it != renames.end()) {
                    ranges.m_szMultiplexor = it->second;
                }
                return !names.contains(ranges.m_szMultiplexor) &&
                       parent->FindSignal(ranges.m_szMultiplexor) == nullptr;
            });
        }
        m_out.m_signals = std::move(taken);
    }

    // A target group with the same message identifier and name gets an append recorded by index,
    // which Apply pushes and Revert pops. Otherwise a group this paste already created takes the
    // name. Failing both, a copy of the source group is created for the parent message holding
    // only this name.
    void AddToGroup(uint64_t messageId, const CSignalGroupRecord& source, const std::string& name) {
        for (size_t i = 0; i < m_target.m_vecSignalGroups.size(); ++i) {
            const CSignalGroupRecord& group = m_target.m_vecSignalGroups[i];
            if (group.m_nMessageId == messageId && group.m_szName == source.m_szName) {
                m_out.m_groupAppends.push_back({i, name});
                return;
            }
        }
        for (CSignalGroupRecord& group : m_out.m_newGroups) {
            if (group.m_szName == source.m_szName) {
                group.m_vecSignals.push_back(name);
                return;
            }
        }
        CSignalGroupRecord group = source;
        group.m_nMessageId = messageId;
        group.m_vecSignals = {name};
        m_out.m_newGroups.push_back(std::move(group));
    }

    // ------------------------------------------------ shared

    void Renamed(const char* what, const std::string& from, const std::string& to) {
        // Notes for the user are collected in m_vecRenamed, in the order the renames happen.
        m_out.m_vecRenamed.push_back("The " + std::string(what) + " name " + from +
                                     " is taken: pasted as " + to + ".");
    }

    // The name a node of the clip has in the target, empty when the target
    // lacks it.
    std::string NodeName(const std::string& name) const {
        // Lookup order: a pasted node that was renamed, then a pasted node that kept the name,
        // then a node of the target. Only pasted nodes give a mapping, so in a message paste only
        // target nodes count.
        if (auto it = m_pastedNodeNames.find(name); it != m_pastedNodeNames.end()) {
            return it->second;
        }
        for (const CNODEData* node : m_pastedNodes) {
            if (node->m_szName == name) return name;
        }
        return m_target.FindNode(name) != nullptr ? name : std::string();
    }

    // Null receivers are skipped. Pasted nodes are kept, a pseudo-named receiver becomes the
    // target's pseudo node, and any other receiver is looked up by name in the target. One that is
    // missing is reported and replaced by the pseudo node, which stays in the list at most once.
    // Example: {ECU9 (not in the target), Vector__XXX} gives {pseudo}, with "<signal>: ECU9"
    // reported as dropped. When m_pPseudo is null, those receivers are left out.
    void FixReceivers(CSIGData& signal) {
        std::vector<CNODEData*> receivers;
        bool pseudo = false;
        for (CNODEData* receiver : signal.m_arrReceivers) {
            if (receiver == nullptr) continue;
            CNODEData* mapped = nullptr;
            if (m_pastedNodes.contains(receiver)) {
                mapped = receiver;
            } else if (IsPseudoNodeName(receiver->m_szName)) {
                mapped = m_pPseudo;
            } else {
                mapped = m_target.FindNode(receiver->m_szName);
                if (mapped == nullptr) {
                    m_out.m_vecDropped.push_back(signal.m_szName + ": " + receiver->m_szName);
                    mapped = m_pPseudo;
                }
            }
            if (mapped == nullptr) continue;
            if (mapped == m_pPseudo) {
                if (pseudo) continue;
                pseudo = true;
            }
            receivers.push_back(mapped);
        }
        signal.m_arrReceivers = std::move(receivers);
        // The receiver text is rebuilt from the new list so the two agree.
        signal.m_szReceivers = ReceiversText(signal);
    }

    // The element now belongs to the target, and the key and layout index it had in the clip are
    // cleared.
    void Adopt(CDBCElementBase& element) {
        element.m_pDatabase = &m_target;
        element.m_nKey = 0;
        element.m_nLayoutIndex = -1;
    }

    // Values of a definition the target has are read again by the target's
    // definition when the two differ; others need their definition copied.
    void ResolveValues(int list, std::vector<CAttrValue>& values) {
        const std::vector<CAttrRecord>& targetDefs = DefList(m_target, list);
        for (CAttrValue& value : values) {
            const CAttrRecord* def = FindDef(targetDefs, value.Name());
            if (def == nullptr) {
                const bool known = std::any_of(
                    m_out.m_missing.begin(), m_out.m_missing.end(), [&](const auto& missing) {
                        return missing.m_nList == list && missing.m_def.m_szName == value.Name();
                    });
                if (!known) {
                    const CAttrRecord* clipDef = FindDef(DefList(m_clip, list), value.Name());
                    CAttrRecord copy = clipDef != nullptr ? *clipDef : value.Record();
                    m_out.m_missing.push_back({list, std::move(copy)});
                }
                continue;
            }
            if (SameDefinition(*def, value.Def())) continue;
            std::string text = FormatAttrValue(value).m_value;
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
                text = text.substr(1, text.size() - 2);
            }
            CAttrValue record(*def);
            SetAttrValue(record, text);
            value = std::move(record);
        }
    }

    // Compares everything but the name, which the caller has already matched. Enumerations are
    // equal when both are empty or both have lists with equal contents.
    static bool SameDefinition(const CAttrRecord& a, const CAttrRecord& b) {
        const bool enumsEqual =
            (a.EnumCount() == 0 && b.EnumCount() == 0) ||
            (a.m_pEnumValues && b.m_pEnumValues && *a.m_pEnumValues == *b.m_pEnumValues);
        return a.m_nValueType == b.m_nValueType && a.m_szTypeName == b.m_szTypeName &&
               a.m_nMin == b.m_nMin && a.m_nMax == b.m_nMax &&
               a.m_bMinUnsigned == b.m_bMinUnsigned && a.m_bMaxUnsigned == b.m_bMaxUnsigned &&
               a.m_dMin == b.m_dMin && a.m_dMax == b.m_dMax && enumsEqual;
    }

    // The database the paste is planned for; CPreparedPaste::Apply later inserts into it.
    CDBCFileOperate& m_target;
    CPreparedPaste& m_out;
    // The database the clip text is read into; planned elements are moved out of it and the rest
    // is discarded with the planner.
    CDBCFileOperate m_clip;
    bool m_bWrapped = false;
    // Elements found to paste, still owned by m_clip until the Plan methods take them out.
    std::vector<CNODEData*> m_sourceNodes;
    std::vector<CMSGData*> m_sourceMessages;
    std::vector<CSIGData*> m_sourceSignals;
    // Pasted nodes, owned by the paste's m_nodes; FixReceivers and NodeName treat them as present
    // in the target.
    std::unordered_set<const CNODEData*> m_pastedNodes;
    std::unordered_map<std::string, std::string> m_pastedNodeNames;  // clip name -> target name
    std::unordered_set<std::string> m_messageNames;
    bool m_bMessageNamesKnown = false;
    std::unordered_set<uint64_t> m_pastedIds;
    // The target's pseudo node or the one this paste creates; null when the target has none and
    // the paste is not of nodes.
    CNODEData* m_pPseudo = nullptr;
    const CDBCElementBase* m_pMoving;
};

// A paste is always returned; a refusal is given in its m_strRefusal rather than by a null result.
std::unique_ptr<CPreparedPaste> PreparePaste(CDBCFileOperate& target, CDBCElementBase* at,
                                             std::string_view text, const CClipRoot* root,
                                             const CDBCElementBase* moving) {
    auto paste = std::make_unique<CPreparedPaste>();
    CPastePlanner planner(target, *paste, moving);
    planner.Plan(at, text, root);
    return paste;
}

}  // namespace kestrel
