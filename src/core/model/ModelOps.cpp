/*
 * Renames a node, message or signal, changes a message identifier or deletes an element, and
 * carries each edit into the records that name the element. Those records are receiver lists,
 * transmitter lists, multiplexor value ranges, environment-variable access nodes, signal groups
 * and kept statements. Every operation snapshots what it is about to overwrite into a
 * CModelChange, through EditList or the Keep helpers, and UndoChange moves those snapshots back.
 * Kept statements and groups are matched by resolving their ids and names against the tree as it
 * stands. That is why each operation edits records before it changes the element's name or id, or
 * before it takes the element out. Operations that change node names, message ids or the node list
 * finish with RebuildIndexes.
 */
#include "core/model/ModelOps.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "core/model/Editing.h"
#include "core/text/Numbers.h"

namespace kestrel {

namespace {

// ---------------------------------------------------------------- record lists

enum class EItemEdit { kKeep, kChange, kRemove };

// Runs decide(item, changed) over every item of list: kChange puts changed
// in the item's place, kRemove takes the item out; edits keeps each such item
// as it was with its index before this pass.
template <typename T, typename Decide>
void EditList(std::vector<T>& list, CListEdits<T>& edits, Decide decide) {
    // Compacts in place: kept and changed items move down to write, and removed ones are skipped.
    // For [a, b, c] with b removed, m_removed gets (1, b) and the list becomes [a, c].
    size_t write = 0;
    for (size_t read = 0; read < list.size(); ++read) {
        // A fresh default-constructed T for each item, so T must be default-constructible.
        T changed;
        switch (decide(static_cast<const T&>(list[read]), changed)) {
            case EItemEdit::kRemove:
                // The index saved is the item's position before this pass, which is what
                // RestoreList needs.
                edits.m_removed.emplace_back(read, std::move(list[read]));
                continue;
            case EItemEdit::kChange:
                edits.m_changed.emplace_back(read, std::move(list[read]));
                list[read] = std::move(changed);
                break;
            case EItemEdit::kKeep:
                break;
        }
        if (write != read) list[write] = std::move(list[read]);
        ++write;
    }
    // Drops the moved-from tail left by the removed items.
    list.resize(write);
}

template <typename T>
void RestoreList(std::vector<T>& list, CListEdits<T>& edits) {
    // Removed items are inserted back in ascending original index, so each one lands where it was
    // once the earlier ones are back. [a, c] with (1, b) gives [a, b, c]. The min keeps a shorter
    // list from being indexed past its end.
    for (auto& [index, item] : edits.m_removed) {
        list.insert(list.begin() + static_cast<ptrdiff_t>(std::min(index, list.size())),
                    std::move(item));
    }
    // Changed items are put back after the reinsertions, because their indices refer to the full
    // list.
    for (auto& [index, item] : edits.m_changed) {
        if (index < list.size()) list[index] = std::move(item);
    }
    // Emptied so that a second restore does nothing.
    edits = {};
}

// ---------------------------------------------------------------- who a record names

// The elements a record names through a message identifier and a signal name
// (either may be absent), found as the reader finds them: the signal of that
// name in the messages with that identifier, else the first such message.
struct CNamed {
    // Set only from a kept statement's node token. Records found through an id leave it null.
    const CNODEData* m_pNode = nullptr;
    const CMSGData* m_pMessage = nullptr;
    const CSIGData* m_pSignal = nullptr;
};

void ResolveMessage(const CDBCFileOperate& db, uint64_t id, std::string_view signal,
                    CNamed& named) {
    // The signal name is tried first. A found signal brings its own message, so among several
    // messages sharing the id, the one holding the signal wins.
    if (!signal.empty()) {
        if (const CSIGData* found = db.FindSignalOfId(id, signal)) {
            named.m_pSignal = found;
            named.m_pMessage = found->m_pMessage;
            return;
        }
    }
    // Reached with no signal name or no such signal. The message may be null, and m_pSignal stays
    // null.
    named.m_pMessage = db.FindMessageById(id);
}

// Whether a deleted element takes named's element with it.
bool GoesWith(const CNamed& named, const CDBCElementBase& deleted) {
    // Deleting a node also takes the records about messages it transmits. Deleting a message also
    // takes the records about its signals, since those carry the message in m_pMessage.
    switch (deleted.GetKind()) {
        case kKindNode:
            return named.m_pNode == &deleted ||
                   (named.m_pMessage != nullptr && named.m_pMessage->m_pTransmitter == &deleted);
        case kKindMessage:
            return named.m_pMessage == &deleted;
        case kKindSignal:
            return named.m_pSignal == &deleted;
        default:
            return false;
    }
}

// ---------------------------------------------------------------- kept statements

// A token of a kept statement: its place in the text.
struct CTokenAt {
    // Offsets into the statement text rather than copies, so a rename can replace the token in
    // place.
    size_t m_nOffset = 0;
    size_t m_nLength = 0;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The tokens of text: runs between blanks, a quoted text as one token; a
// token ends before a ':' or ';' written onto it.
std::vector<CTokenAt> TokensOf(std::string_view text) {
    std::vector<CTokenAt> tokens;
    size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        // An unclosed quote runs to the end of the text.
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else {
            while (i < text.size() && !IsBlank(text[i])) ++i;
        }
        size_t end = i;
        // Only unquoted tokens are cut. The rest of the run after the cut is skipped, so "Speed:x"
        // gives only "Speed". A lone ";" cuts to zero length and is not kept.
        if (text[start] != '"') {
            const size_t cut = text.substr(start, end - start).find_first_of(":;");
            if (cut != std::string_view::npos) end = start + cut;
        }
        if (end > start) tokens.push_back({start, end - start});
    }
    return tokens;
}

bool IsDigits(std::string_view text) {
    // Nineteen digits at most keeps DigitsValue below 2^64: 19 nines is under 1.8e19.
    return text.size() <= 19 && IsAllDigits(text);
}

uint64_t DigitsValue(std::string_view text) {
    uint64_t value = 0;
    // Assumes only digits. Callers check IsDigits first.
    for (const char c : text) value = value * 10 + static_cast<uint64_t>(c - '0');
    return value;
}

// Where a kept statement names a node, a message identifier and a signal:
//   BA_ "<attr>" BU_ <node> ... | BO_ <id> ... | SG_ <id> <signal> ...
//   BA_REL_ "<attr>" BU_SG_REL_ <node> SG_ <id> <signal> ...
//   BA_REL_ "<attr>" BU_BO_REL_ <node> <id> ... | BU_EV_REL_ <node> ...
//   SIG_TYPE_REF_ <id> <signal> : ...
//   CAT_ BU_ <node> ... | BO_ <id> ... | SG_ <id> <signal> ...
struct CKeptRefs {
    std::optional<CTokenAt> m_node, m_id, m_signal;
};

CKeptRefs RefsOf(std::string_view text) {
    CKeptRefs refs;
    const std::vector<CTokenAt> tokens = TokensOf(text);
    auto word = [&](size_t i) {
        return i < tokens.size() ? text.substr(tokens[i].m_nOffset, tokens[i].m_nLength)
                                 : std::string_view();
    };
    // Past the last token it gives nothing, so a short statement leaves the reference empty.
    auto at = [&](size_t i) { return i < tokens.size() ? std::optional(tokens[i]) : std::nullopt; };
    // An object kind at index kind, its names after it.
    auto object = [&](size_t kind) {
        const std::string_view what = word(kind);
        if (what == "BU_") {
            refs.m_node = at(kind + 1);
        } else if (what == "BO_") {
            refs.m_id = at(kind + 1);
        } else if (what == "SG_") {
            refs.m_id = at(kind + 1);
            refs.m_signal = at(kind + 2);
        }
    };
    const std::string_view keyword = word(0);
    // Token 1 is the quoted attribute name and token 2 the object kind. In BA_ "A" BO_ 100 5; the
    // id is "100".
    if (keyword == "BA_") {
        object(2);
    } else if (keyword == "CAT_") {
        object(1);
    } else if (keyword == "SIG_TYPE_REF_") {
        refs.m_id = at(1);
        refs.m_signal = at(2);
    } else if (keyword == "BA_REL_") {
        // The relation kind stands at token 2 and the node at token 3. BU_EV_REL_ records only the
        // node.
        const std::string_view relation = word(2);
        if (relation == "BU_SG_REL_" || relation == "BU_BO_REL_" || relation == "BU_EV_REL_") {
            refs.m_node = at(3);
        }
        if (relation == "BU_SG_REL_" && word(4) == "SG_") {
            refs.m_id = at(5);
            refs.m_signal = at(6);
        } else if (relation == "BU_BO_REL_") {
            refs.m_id = at(4);
        }
    }
    // A non-numeric id drops the signal too, since a signal cannot be found without its message.
    // The node reference stays.
    if (refs.m_id && !IsDigits(text.substr(refs.m_id->m_nOffset, refs.m_id->m_nLength))) {
        refs.m_id.reset();
        refs.m_signal.reset();
    }
    return refs;
}

std::string_view TextAt(std::string_view text, const std::optional<CTokenAt>& token) {
    return token ? text.substr(token->m_nOffset, token->m_nLength) : std::string_view();
}

CNamed NamedBy(const CDBCFileOperate& db, std::string_view text, const CKeptRefs& refs) {
    CNamed named;
    if (refs.m_node) named.m_pNode = db.FindNode(TextAt(text, refs.m_node));
    if (refs.m_id) {
        // When there is no signal token, TextAt gives an empty view and ResolveMessage looks up by
        // id alone.
        ResolveMessage(db, DigitsValue(TextAt(text, refs.m_id)), TextAt(text, refs.m_signal),
                       named);
    }
    return named;
}

// The kept statements that name something of the file: which token names
// what a rename changes (pick), and the text with it replaced.
template <typename Pick>
void RenameInKept(CDBCFileOperate& db, CModelChange& change, Pick pick, std::string_view to) {
    // Statements are resolved against the tree as it stands, so callers run this before applying
    // the new name or id. pick returns a token only when the resolved element is the one being
    // renamed. Unplaced statements are never touched.
    EditList(db.m_vecKeptStatements, change.m_kept,
             [&](const CKeptStatement& kept, CKeptStatement& changed) {
                 if (kept.m_bUnplaced) return EItemEdit::kKeep;
                 const CKeptRefs refs = RefsOf(kept.m_szText);
                 const std::optional<CTokenAt> token = pick(refs, NamedBy(db, kept.m_szText, refs));
                 if (!token) return EItemEdit::kKeep;
                 changed = kept;
                 // The edit goes into a copy, while EditList stores the original text in
                 // change.m_kept for undo. Only the one picked token is replaced.
                 changed.m_szText.replace(token->m_nOffset, token->m_nLength, to);
                 return EItemEdit::kChange;
             });
}

void DropKeptNaming(CDBCFileOperate& db, CModelChange& change, const CDBCElementBase& deleted) {
    // Removes each placed statement whose named element leaves with deleted, judged by GoesWith.
    EditList(db.m_vecKeptStatements, change.m_kept, [&](const CKeptStatement& kept, auto&) {
        if (kept.m_bUnplaced) return EItemEdit::kKeep;
        const CKeptRefs refs = RefsOf(kept.m_szText);
        return GoesWith(NamedBy(db, kept.m_szText, refs), deleted) ? EItemEdit::kRemove
                                                                   : EItemEdit::kKeep;
    });
}

// ---------------------------------------------------------------- signal groups

const CMSGData* MessageOfGroup(const CDBCFileOperate& db, const CSignalGroupRecord& group) {
    CNamed named;
    // The group's first signal chooses among messages sharing the id. An empty group is matched by
    // id alone and may resolve to no message.
    ResolveMessage(db, group.m_nMessageId,
                   group.m_vecSignals.empty() ? std::string_view() : group.m_vecSignals.front(),
                   named);
    return named.m_pMessage;
}

// ---------------------------------------------------------------- access nodes

// The names of an environment variable's access nodes ("ECU1,ECU2;"), each
// as written, and whether the list ends with its semicolon.
std::vector<std::string_view> AccessNames(std::string_view text) {
    std::vector<std::string_view> names;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (IsBlank(text[i]) || text[i] == ',' || text[i] == ';')) ++i;
        const size_t start = i;
        while (i < text.size() && !IsBlank(text[i]) && text[i] != ',' && text[i] != ';') ++i;
        if (i > start) names.push_back(text.substr(start, i - start));
    }
    return names;
}

// access with name replaced by to, or taken out when to is null (a list
// left empty names the pseudo-node, as the writer writes an empty one).
std::optional<std::string> AccessWith(std::string_view access, std::string_view name,
                                      const std::string_view* to) {
    const std::vector<std::string_view> names = AccessNames(access);
    // Nothing is returned when the name is absent, and EditAccessNodes then saves nothing for that
    // variable.
    if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
    if (to != nullptr) {
        std::string text(access);
        // Replacing from the back keeps the offsets of earlier names valid when the new name
        // differs in length. The offsets are taken from the views into access, which the copy
        // shares byte for byte.
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (*it != name) continue;
            text.replace(static_cast<size_t>(it->data() - access.data()), it->size(), *to);
        }
        return text;
    }
    // Removal rebuilds the list joined by commas, dropping the original blanks: "ECU1, ECU2;"
    // without ECU1 becomes "ECU2;".
    std::string text;
    for (std::string_view other : names) {
        if (other == name) continue;
        if (!text.empty()) text += ',';
        text += other;
    }
    if (text.empty()) text = kPseudoNodeName;
    return text + ';';
}

void EditAccessNodes(CDBCFileOperate& db, CModelChange& change, std::string_view name,
                     const std::string_view* to) {
    for (size_t i = 0; i < db.m_vecEnvVars.size(); ++i) {
        std::string& access = db.m_vecEnvVars[i].m_szAccessNodes;
        std::optional<std::string> after = AccessWith(access, name, to);
        if (!after) continue;
        // Saves the variable's index and its old text, moved out before the new text is assigned.
        change.m_accessNodes.emplace_back(i, std::move(access));
        access = std::move(*after);
    }
}

// ---------------------------------------------------------------- tree walks

template <typename Visit>
void ForEachMessage(CDBCFileOperate& db, Visit visit) {
    // Reaches messages only through the nodes in m_arrNodes, in node order.
    for (auto& node : db.m_arrNodes) {
        for (auto& message : node->m_arrMessages) visit(*message);
    }
}

template <typename Visit>
void ForEachSignal(CDBCFileOperate& db, Visit visit) {
    ForEachMessage(db, [&](CMSGData& message) {
        for (auto& signal : message.m_arrSignals) visit(*signal);
    });
}

void KeepTransmitters(CModelChange& change, CMSGData& message) {
    // Each Keep helper must run before its record is changed, because the snapshot is what
    // UndoChange writes back.
    change.m_transmitters.emplace_back(&message, message.m_vecTransmitters);
}

void KeepMuxValues(CModelChange& change, CSIGData& signal) {
    change.m_muxValues.emplace_back(&signal, signal.MuxValues());
}

void KeepReceivers(CModelChange& change, CSIGData& signal) {
    change.m_receivers.push_back({&signal, signal.m_arrReceivers, signal.m_szReceivers});
}

bool Names(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool NamesMultiplexor(const CSIGData& signal, std::string_view name) {
    return std::any_of(signal.MuxValues().begin(), signal.MuxValues().end(),
                       [&](const CMuxValueRanges& r) { return r.m_szMultiplexor == name; });
}

// ---------------------------------------------------------------- delete

void DetachNode(CDBCFileOperate& db, CModelChange& change, CNODEData& node) {
    // Receivers hold node pointers, so the node's entry is erased and the receiver text is rebuilt
    // from what is left.
    ForEachSignal(db, [&](CSIGData& signal) {
        auto& receivers = signal.m_arrReceivers;
        if (std::find(receivers.begin(), receivers.end(), &node) == receivers.end()) return;
        KeepReceivers(change, signal);
        receivers.Erase(&node);
        signal.m_szReceivers = ReceiversText(signal);
    });
    ForEachMessage(db, [&](CMSGData& message) {
        // Messages the node itself transmits are skipped, since they leave the tree with it. Only
        // the extra transmitter names of other messages lose it.
        if (message.m_pTransmitter == &node || !Names(message.m_vecTransmitters, node.m_szName)) {
            return;
        }
        KeepTransmitters(change, message);
        std::erase(message.m_vecTransmitters, node.m_szName);
    });
    EditAccessNodes(db, change, node.m_szName, nullptr);
}

void DetachSignal(CModelChange& change, CSIGData& signal) {
    for (const auto& sibling : signal.m_pMessage->m_arrSignals) {
        // Siblings that use the deleted signal as a multiplexor lose those ranges, after a
        // snapshot of all their ranges.
        if (sibling.get() == &signal || !NamesMultiplexor(*sibling, signal.m_szName)) continue;
        KeepMuxValues(change, *sibling);
        sibling->MutableRare().m_vecMuxValues.EraseIf(
            [&](const CMuxValueRanges& r) { return r.m_szMultiplexor == signal.m_szName; });
    }
}

void EditGroupsForDelete(CDBCFileOperate& db, CModelChange& change,
                         const CDBCElementBase& deleted) {
    EditList(db.m_vecSignalGroups, change.m_groups,
             [&](const CSignalGroupRecord& group, CSignalGroupRecord& changed) {
                 const CMSGData* message = MessageOfGroup(db, group);
                 // For a node or message deletion, a group goes only when its message goes with
                 // the deleted element.
                 if (deleted.GetKind() != kKindSignal) {
                     CNamed named;
                     named.m_pMessage = message;
                     return GoesWith(named, deleted) ? EItemEdit::kRemove : EItemEdit::kKeep;
                 }
                 const auto& signal = static_cast<const CSIGData&>(deleted);
                 // For a signal deletion, groups of that message lose only the name and stay, even
                 // when they become empty.
                 if (message != signal.m_pMessage || !Names(group.m_vecSignals, signal.m_szName)) {
                     return EItemEdit::kKeep;
                 }
                 changed = group;
                 std::erase(changed.m_vecSignals, signal.m_szName);
                 return EItemEdit::kChange;
             });
}

template <typename List>
std::optional<size_t> IndexIn(const List& list, const CDBCElementBase* element) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == element) return i;
    }
    return std::nullopt;
}

// Where element stands under its parent, or nothing for what is not deleted:
// the pseudo-node, an element of another kind or not in the tree.
std::optional<size_t> IndexToDelete(const CDBCFileOperate& db, const CDBCElementBase& element) {
    switch (element.GetKind()) {
        case kKindNode: {
            const auto& node = static_cast<const CNODEData&>(element);
            // The pseudo-node can never be deleted.
            if (IsPseudoNodeName(node.m_szName)) return std::nullopt;
            return IndexIn(db.m_arrNodes, &node);
        }
        case kKindMessage: {
            const auto& message = static_cast<const CMSGData&>(element);
            // A message with no transmitter, or a signal with no message, has no list to be taken
            // from.
            if (message.m_pTransmitter == nullptr) return std::nullopt;
            return IndexIn(message.m_pTransmitter->m_arrMessages, &message);
        }
        case kKindSignal: {
            const auto& signal = static_cast<const CSIGData&>(element);
            if (signal.m_pMessage == nullptr) return std::nullopt;
            return IndexIn(signal.m_pMessage->m_arrSignals, &signal);
        }
        default:
            return std::nullopt;
    }
}

// The parent of an element IndexToDelete finds.
CDBCElementBase* ParentOf(CDBCFileOperate& db, CDBCElementBase& element) {
    switch (element.GetKind()) {
        case kKindNode:
            // Nodes hang under m_bus. The default case can assume a signal, because IndexToDelete
            // yields an index only for the three kinds.
            return &db.m_bus;
        case kKindMessage:
            return static_cast<CMSGData&>(element).m_pTransmitter;
        default:
            return static_cast<CSIGData&>(element).m_pMessage;
    }
}

}  // namespace

// ---------------------------------------------------------------- the report

size_t CModelChange::RecordsChanged() const {
    // Each snapshot counts as one record, even when it covers a whole list. Only groups and kept
    // statements can be removed.
    return m_receivers.size() + m_transmitters.size() + m_muxValues.size() + m_accessNodes.size() +
           m_groups.m_changed.size() + m_kept.m_changed.size();
}

size_t CModelChange::RecordsRemoved() const {
    return m_groups.m_removed.size() + m_kept.m_removed.size();
}

std::vector<const CMSGData*> MessagesChangedBy(const CModelChange& change) {
    std::vector<const CMSGData*> messages;
    std::unordered_set<const CMSGData*> seen;
    // The seen set keeps each message once, in the order first met.
    auto add = [&](const CMSGData* message) {
        if (message != nullptr && seen.insert(message).second) messages.push_back(message);
    };
    const CDBCElementBase* element = change.m_pElement;
    const CNODEData* node = change.m_pNode.get();
    switch (element != nullptr ? element->GetKind() : kKindNone) {
        case kKindNode:
            // A deleted node is held in m_pNode, while a renamed one is only the element. Either
            // way, all of its messages are reported.
            if (node == nullptr) node = static_cast<const CNODEData*>(element);
            break;
        case kKindMessage:
            add(static_cast<const CMSGData*>(element));
            break;
        case kKindSignal:
            // A deleted signal is out of its message; its parent was noted.
            add(change.m_pParent != nullptr && change.m_pParent->GetKind() == kKindMessage
                    ? static_cast<const CMSGData*>(change.m_pParent)
                    : static_cast<const CSIGData*>(element)->m_pMessage);
            break;
        default:
            break;
    }
    if (node != nullptr) {
        for (const auto& message : node->m_arrMessages) add(message.get());
    }
    for (const CModelChange::CReceivers& receivers : change.m_receivers) {
        // Receiver and multiplexor snapshots lead to their message through the signal's
        // m_pMessage.
        add(receivers.m_pSignal->m_pMessage);
    }
    for (const auto& [message, transmitters] : change.m_transmitters) add(message);
    for (const auto& [signal, ranges] : change.m_muxValues) add(signal->m_pMessage);
    return messages;
}

std::string CModelChange::RecordsText() const {
    const size_t changed = RecordsChanged();
    const size_t removed = RecordsRemoved();
    if (changed == 0 && removed == 0) return {};
    std::string text;
    if (changed != 0) {
        // Two changed and one removed gives "2 records naming it changed, 1 removed". None changed
        // and one removed gives "1 record naming it removed".
        text = std::to_string(changed) + (changed == 1 ? " record" : " records") +
               " naming it changed";
    }
    if (removed != 0) {
        text += text.empty()
                    ? std::to_string(removed) +
                          (removed == 1 ? " record naming it" : " records naming it") + " removed"
                    : ", " + std::to_string(removed) + " removed";
    }
    return text;
}

// ---------------------------------------------------------------- operations

CModelChange RenameNode(CDBCFileOperate& db, CNODEData& node, std::string_view newName) {
    CModelChange change;
    // Renaming the pseudo-node returns the change as default-constructed and touches nothing.
    if (IsPseudoNodeName(node.m_szName)) return change;
    change.m_op = EModelOp::kRenameNode;
    change.m_pElement = &node;
    change.m_szNameBefore = node.m_szName;
    change.m_szNameAfter = newName;
    // An unchanged name still fills in the change, but no record is edited and no index is
    // rebuilt.
    if (node.m_szName == newName) return change;
    const std::string from = node.m_szName;
    // Kept statements come first, while FindNode can still find the node by the old name written
    // in them.
    RenameInKept(
        db, change,
        [&](const CKeptRefs& refs, const CNamed& named) {
            return named.m_pNode == &node ? refs.m_node : std::nullopt;
        },
        newName);
    node.m_szName = newName;
    // Receivers hold pointers, so only their text needs rebuilding after the new name is set.
    ForEachSignal(db, [&](CSIGData& signal) {
        const auto& receivers = signal.m_arrReceivers;
        if (std::find(receivers.begin(), receivers.end(), &node) == receivers.end()) return;
        KeepReceivers(change, signal);
        signal.m_szReceivers = ReceiversText(signal);
    });
    ForEachMessage(db, [&](CMSGData& message) {
        // Transmitter lists hold names, so every copy of the old name is replaced by value.
        if (!Names(message.m_vecTransmitters, from)) return;
        KeepTransmitters(change, message);
        std::replace(message.m_vecTransmitters.begin(), message.m_vecTransmitters.end(), from,
                     std::string(newName));
    });
    EditAccessNodes(db, change, from, &newName);
    // Rebuilt because node lookup goes by name.
    db.RebuildIndexes();
    return change;
}

CModelChange RenameMessage(CDBCFileOperate&, CMSGData& message, std::string_view newName) {
    CModelChange change;
    change.m_op = EModelOp::kRenameMessage;
    change.m_pElement = &message;
    change.m_szNameBefore = message.m_szName;
    change.m_szNameAfter = newName;
    // Only the name changes. The records handled here name messages by id, so none are edited and
    // no index is rebuilt.
    message.m_szName = newName;
    return change;
}

CModelChange RenameSignal(CDBCFileOperate& db, CSIGData& signal, std::string_view newName) {
    CModelChange change;
    CMSGData* message = signal.m_pMessage;
    change.m_op = EModelOp::kRenameSignal;
    change.m_pElement = &signal;
    change.m_szNameBefore = signal.m_szName;
    change.m_szNameAfter = newName;
    if (signal.m_szName == newName) return change;
    const std::string from = signal.m_szName;
    // A signal with no message has only its name changed, since its records are found through a
    // message.
    if (message != nullptr) {
        RenameInKept(
            db, change,
            [&](const CKeptRefs& refs, const CNamed& named) {
                return named.m_pSignal == &signal ? refs.m_signal : std::nullopt;
            },
            newName);
        EditList(db.m_vecSignalGroups, change.m_groups,
                 [&](const CSignalGroupRecord& group, CSignalGroupRecord& changed) {
                     // A group matches when it holds the old name and resolves to this message.
                     // MessageOfGroup uses the first signal name, which may be the old one, so
                     // this runs before the rename.
                     if (!Names(group.m_vecSignals, from) || MessageOfGroup(db, group) != message) {
                         return EItemEdit::kKeep;
                     }
                     changed = group;
                     std::replace(changed.m_vecSignals.begin(), changed.m_vecSignals.end(), from,
                                  std::string(newName));
                     return EItemEdit::kChange;
                 });
        // Siblings that use this signal as their multiplexor get the new name in their ranges.
        for (const auto& sibling : message->m_arrSignals) {
            if (!NamesMultiplexor(*sibling, from)) continue;
            KeepMuxValues(change, *sibling);
            for (CMuxValueRanges& ranges : sibling->MutableRare().m_vecMuxValues) {
                if (ranges.m_szMultiplexor == from) ranges.m_szMultiplexor = newName;
            }
        }
    }
    signal.m_szName = newName;
    // The message's index of its signals is invalidated after the rename.
    if (message != nullptr) message->InvalidateSignalIndex();
    return change;
}

CModelChange ChangeMessageId(CDBCFileOperate& db, CMSGData& message, uint64_t newId) {
    CModelChange change;
    change.m_op = EModelOp::kChangeMessageId;
    change.m_pElement = &message;
    change.m_nIdBefore = message.m_nId;
    change.m_nIdAfter = newId;
    if (message.m_nId == newId) return change;
    const std::string idText = std::to_string(newId);
    // Kept statements are resolved while the message still has its old id, and the id token is
    // rewritten as the decimal idText.
    RenameInKept(
        db, change,
        [&](const CKeptRefs& refs, const CNamed& named) {
            return named.m_pMessage == &message ? refs.m_id : std::nullopt;
        },
        idText);
    EditList(db.m_vecSignalGroups, change.m_groups,
             [&](const CSignalGroupRecord& group, CSignalGroupRecord& changed) {
                 // A group must both carry the old id and resolve to this message, since other
                 // messages may share that id.
                 if (group.m_nMessageId != message.m_nId || MessageOfGroup(db, group) != &message) {
                     return EItemEdit::kKeep;
                 }
                 changed = group;
                 changed.m_nMessageId = newId;
                 return EItemEdit::kChange;
             });
    message.m_nId = newId;
    db.RebuildIndexes();
    return change;
}

bool CanDelete(const CDBCFileOperate& db, const CDBCElementBase& element) {
    return IndexToDelete(db, element).has_value();
}

CModelChange DeleteElement(CDBCFileOperate& db, CDBCElementBase& element) {
    CModelChange change;
    const std::optional<size_t> at = IndexToDelete(db, element);
    if (!at) return change;
    const size_t index = *at;
    // The parent is found before the element is taken out. UndoChange reinserts under it at
    // m_nIndex.
    CDBCElementBase* parent = ParentOf(db, element);
    change.m_op = EModelOp::kDelete;
    change.m_pElement = &element;
    change.m_pParent = parent;
    change.m_nIndex = index;
    // Saved so that undo can put back the flag as it stood.
    change.m_bHasNodesBefore = db.m_bHasNodes;
    // Records are judged while the tree still holds the element.
    DropKeptNaming(db, change, element);
    EditGroupsForDelete(db, change, element);
    switch (element.GetKind()) {
        case kKindNode:
            // Records are detached first, and TakeNode then hands ownership to the change, which
            // keeps the node alive for undo.
            DetachNode(db, change, static_cast<CNODEData&>(element));
            change.m_pNode = TakeNode(db, index);
            break;
        case kKindMessage:
            change.m_pMessage = TakeMessage(*static_cast<CNODEData*>(parent), index);
            break;
        default:
            DetachSignal(change, static_cast<CSIGData&>(element));
            change.m_pSignal = TakeSignal(*static_cast<CMSGData*>(parent), index);
            break;
    }
    // Signals are indexed by their message, which TakeSignal keeps right.
    if (element.GetKind() != kKindSignal) db.RebuildIndexes();
    return change;
}

void UndoChange(CDBCFileOperate& db, CModelChange& change) {
    // Computed before the switch, because the delete branch moves m_pSignal out.
    const bool indexed = change.m_op == EModelOp::kRenameNode ||
                         change.m_op == EModelOp::kChangeMessageId ||
                         (change.m_op == EModelOp::kDelete && !change.m_pSignal);
    switch (change.m_op) {
        case EModelOp::kRenameNode:
            static_cast<CNODEData*>(change.m_pElement)->m_szName = change.m_szNameBefore;
            break;
        case EModelOp::kRenameMessage:
            static_cast<CMSGData*>(change.m_pElement)->m_szName = change.m_szNameBefore;
            break;
        case EModelOp::kRenameSignal: {
            auto* signal = static_cast<CSIGData*>(change.m_pElement);
            signal->m_szName = change.m_szNameBefore;
            if (signal->m_pMessage != nullptr) signal->m_pMessage->InvalidateSignalIndex();
            break;
        }
        case EModelOp::kChangeMessageId:
            static_cast<CMSGData*>(change.m_pElement)->m_nId = change.m_nIdBefore;
            break;
        case EModelOp::kDelete:
            if (change.m_pNode) {
                // Reinserts at the saved index, so the parent's list must be as the delete left
                // it.
                InsertNode(db, change.m_nIndex, std::move(change.m_pNode));
            } else if (change.m_pMessage) {
                InsertMessage(*static_cast<CNODEData*>(change.m_pParent), change.m_nIndex,
                              std::move(change.m_pMessage));
            } else if (change.m_pSignal) {
                InsertSignal(*static_cast<CMSGData*>(change.m_pParent), change.m_nIndex,
                             std::move(change.m_pSignal));
            }
            db.m_bHasNodes = change.m_bHasNodesBefore;
            break;
        // With no operation, nothing is touched and the change is left as it is.
        case EModelOp::kNone:
            return;
    }
    // Element first, then the records: the receiver, transmitter and multiplexor snapshots are
    // moved back over the current values.
    for (auto& receivers : change.m_receivers) {
        receivers.m_pSignal->m_arrReceivers = std::move(receivers.m_arrReceivers);
        receivers.m_pSignal->m_szReceivers = std::move(receivers.m_szReceivers);
    }
    for (auto& [message, names] : change.m_transmitters)
        message->m_vecTransmitters = std::move(names);
    for (auto& [signal, ranges] : change.m_muxValues) {
        signal->MutableRare().m_vecMuxValues = std::move(ranges);
    }
    for (auto& [index, access] : change.m_accessNodes) {
        // The index is checked, since the list of variables may have shrunk since the change.
        if (index < db.m_vecEnvVars.size())
            db.m_vecEnvVars[index].m_szAccessNodes = std::move(access);
    }
    // Groups and kept statements are restored by position through RestoreList.
    RestoreList(db.m_vecSignalGroups, change.m_groups);
    RestoreList(db.m_vecKeptStatements, change.m_kept);
    if (indexed) db.RebuildIndexes();
    // Reset after its snapshots have been moved out.
    change = {};
}

}  // namespace kestrel
