/*
 * Compares two loaded databases one item kind at a time and returns a list of added, removed,
 * changed and renamed entries, which AppendEntryLines turns into text lines. Each kind is matched
 * by a key (name, message identifier or text) in MatchByKey; for nodes and signals, unmatched
 * items at the same relative place with equal fields are then paired as renames by PairRenames,
 * and WalkMerged emits the results in file order. Element properties are flattened into CFields
 * buffers, compared whole and then field by field. Nodes run first and fill m_nodeRenames, through
 * which old messages and signals name their nodes.
 */
#include "core/diff/Diff.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/text/Numbers.h"
#include "core/writer/DbcWriter.h"

namespace kestrel::diff {

namespace {

// The fields of one element as (label, text) pairs in one buffer, so that two
// elements compare with one string comparison and building them allocates
// nothing once the buffer has grown.
class CFields {
  public:
    void Clear() {
        m_text.clear();
        m_ends.clear();
    }
    // m_ends holds two end offsets per field, the label's then the value's: Add("size","8") then
    // Add("unit","") gives text "size8unit" and ends {4,5,9,9}, the second value being the empty
    // span from 9 to 9.
    void Add(std::string_view label, std::string_view value) {
        m_text += label;
        m_ends.push_back(static_cast<uint32_t>(m_text.size()));
        m_text += value;
        m_ends.push_back(static_cast<uint32_t>(m_text.size()));
    }
    size_t Count() const { return m_ends.size() / 2; }
    std::string_view Label(size_t i) const { return Part(2 * i); }
    std::string_view Value(size_t i) const { return Part(2 * i + 1); }
    // The text of the field labelled label; empty when there is none.
    std::string_view Find(std::string_view label) const {
        for (size_t i = 0; i < Count(); ++i) {
            if (Label(i) == label) return Value(i);
        }
        return {};
    }
    // Comparing the offsets as well keeps boundaries apart: label "ab" with value "c" and label
    // "a" with value "bc" share the text "abc" but have ends {2,3} and {1,3}.
    bool operator==(const CFields& other) const {
        return m_text == other.m_text && m_ends == other.m_ends;
    }

  private:
    std::string_view Part(size_t k) const {
        // Even k is a label, odd k a value; each part starts where part k - 1 ended, the first at
        // 0.
        const uint32_t begin = k == 0 ? 0 : m_ends[k - 1];
        return std::string_view(m_text).substr(begin, m_ends[k] - begin);
    }
    std::string m_text;
    std::vector<uint32_t> m_ends;
};

// Old node name -> new node name, for the nodes found renamed; a transmitter or
// receiver of the old database is named as in the new one, so that a rename
// shows once, on the node.
using CRenames = std::unordered_map<std::string, std::string>;

// A null node gives an empty name; an old node found renamed gives its new name, so an old
// element's fields compare equal to the new one's across the rename.
std::string_view NodeName(const CNODEData* node, const CRenames* renames) {
    if (!node) return {};
    if (renames) {
        const auto it = renames->find(node->m_szName);
        if (it != renames->end()) return it->second;
    }
    return node->m_szName;
}

std::string Quoted(std::string_view text) {
    // Empty stays empty instead of becoming a pair of quotes, so a missing comment shows as (none)
    // and an old-only empty one is not reported.
    if (text.empty()) return {};
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

// Text as written, without the blanks around it.
std::string_view Trimmed(std::string_view text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    // Blanks, tabs and line ends are cut at both ends: " 1 x \n" gives "1 x"; text of only such
    // characters gives an empty view.
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// The first comment is "comment"; further ones of the same element, in file
// order, "comment 2", "comment 3", ...
void AddComments(const std::string& first, const std::vector<std::string>& more, CFields& fields) {
    // The first comment is added even when empty, so every element has a "comment" field; two more
    // comments give "comment 2" and "comment 3".
    fields.Add("comment", Quoted(first));
    for (size_t i = 0; i < more.size(); ++i) {
        fields.Add("comment " + std::to_string(i + 2), Quoted(more[i]));
    }
}

void AddAttrValues(const std::vector<CAttrValue>& values, CFields& fields) {
    std::string label;
    for (const CAttrValue& value : values) {
        // Only values with m_bValueSet equal to 1 become fields, labelled "BA_ " plus the
        // attribute name, e.g. "BA_ Foo".
        if (value.m_bValueSet != 1) continue;
        label.assign("BA_ ");
        label += value.Name();
        // The value is the text the writer would save, so two values compare as they would be
        // written.
        fields.Add(label, FormatAttrValue(value).m_value);
    }
}

void NodeFields(const CNODEData& node, CFields& fields) {
    fields.Clear();
    AddComments(node.m_szComment, node.m_vecMoreComments, fields);
    AddAttrValues(node.m_vecAttrValues, fields);
}

void MessageFields(const CMSGData& message, const CRenames* renames, CFields& fields) {
    fields.Clear();
    fields.Add("size", FormatInt(message.m_nDlc));
    // On the old side renames is passed, so a transmitter that was only renamed compares equal.
    fields.Add("transmitter", NodeName(message.m_pTransmitter, renames));
    std::string listed;
    // Listed transmitters are joined in their list order, so a reordering alone counts as a
    // change.
    for (const std::string& name : message.m_vecTransmitters) {
        if (!listed.empty()) listed += ',';
        listed += name;
    }
    fields.Add("BO_TX_BU_", listed);
    AddComments(message.m_szComment, message.m_vecMoreComments, fields);
    AddAttrValues(message.m_vecAttrValues, fields);
}

// One of a signal's four numbers by its value: 1 and 1.0 are the same number.
std::string SignalNumber(const CSigNumber& number, ENumberKind numberKind) {
    // An integer signal keeps its whole-number text with its signedness; any other is compared by
    // its shortest double text, not by the text the file had.
    if (numberKind == ENumberKind::Integer)
        return FormatWideInt(number.AsInt(), number.IsUnsigned());
    return FormatDoubleShortest(number.AsDouble());
}

// "M", "m3", "m3M" or empty, as the signal's line writes it.
std::string Multiplexing(const CSIGData& signal) {
    // A multiplexed signal with m_nMuxValue 3 gives "m3", and "m3M" when it is also a multiplexor.
    if (signal.m_nMuxMode == kMuxMultiplexor) return "M";
    if (!IsMultiplexed(signal.m_nMuxMode)) return {};
    std::string text = "m" + FormatInt(signal.m_nMuxValue);
    if (signal.m_nMuxMode == kMuxMultiplexedMultiplexor) text += 'M';
    return text;
}

// Everything about a signal but its name and its message.
void SignalFields(const CSIGData& signal, const CRenames* renames, CFields& fields) {
    // Fields are added in a fixed order, and ChangedFields lists changes in that order.
    fields.Clear();
    std::string text = Multiplexing(signal);
    fields.Add("multiplexing", text);
    fields.Add("start bit", FormatInt(signal.m_nStartBit));
    fields.Add("length", FormatInt(signal.m_nLength));
    fields.Add("byte order", signal.m_nByteOrder == EByteOrder::Intel ? "Intel" : "Motorola");
    fields.Add("sign", signal.m_bSigned ? "signed" : "unsigned");
    const ENumberKind kind = signal.m_nNumberKind;
    fields.Add("factor", SignalNumber(signal.m_factor, kind));
    fields.Add("offset", SignalNumber(signal.m_offset, kind));
    fields.Add("minimum", SignalNumber(signal.m_minimum, kind));
    fields.Add("maximum", SignalNumber(signal.m_maximum, kind));
    fields.Add("unit", signal.m_szUnit);
    text.clear();
    for (const CNODEData* node : signal.m_arrReceivers) {
        // Null receiver entries are skipped; names are joined with commas in list order, old ones
        // through the node renames.
        if (!node) continue;
        if (!text.empty()) text += ',';
        text += NodeName(node, renames);
    }
    fields.Add("receivers", text);
    // The value type a "SIG_VALTYPE_" line gives, as the writer writes it.
    fields.Add("value type", signal.m_bHasValueType || kind == ENumberKind::Double
                                 ? FormatInt(static_cast<int32_t>(kind))
                                 : "");
    AddComments(signal.Comment(), signal.MoreComments(), fields);
    fields.Add("values",
               signal.m_bHasValueDescs ? Trimmed(signal.ValueDescs()) : std::string_view());
    text.clear();
    // Each multiplexor's ranges follow its name, groups joined by "; ": multiplexor Mux with
    // ranges (1,3) and (5,5) gives "Mux 1-3, 5-5".
    for (const CMuxValueRanges& ranges : signal.MuxValues()) {
        if (!text.empty()) text += "; ";
        text += ranges.m_szMultiplexor;
        for (size_t k = 0; k < ranges.m_vecRanges.size(); ++k) {
            text += k == 0 ? " " : ", ";
            text += std::to_string(ranges.m_vecRanges[k].first);
            text += '-';
            text += std::to_string(ranges.m_vecRanges[k].second);
        }
    }
    fields.Add("SG_MUL_VAL_", text);
    AddAttrValues(signal.AttrValues(), fields);
}

void EnvVarFields(const CEnvVarRecord& envVar, CFields& fields) {
    fields.Clear();
    // Environment variables take no node renames; access nodes are compared as their stored text.
    fields.Add("type", FormatInt(envVar.m_nType));
    fields.Add("minimum", FormatDoubleShortest(envVar.m_dMin));
    fields.Add("maximum", FormatDoubleShortest(envVar.m_dMax));
    fields.Add("unit", envVar.m_szUnit);
    fields.Add("initial value", FormatDoubleShortest(envVar.m_dInitial));
    fields.Add("identifier", FormatInt(envVar.m_nId));
    fields.Add("access type", envVar.m_szAccessType);
    fields.Add("access nodes", envVar.m_szAccessNodes);
    fields.Add("values",
               envVar.m_bHasValueDescs ? Trimmed(envVar.m_szValueDescs) : std::string_view());
}

// A line the writer made, without its line end.
std::string WithoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// A writer line of a record without its name token in front and its line end.
std::string AfterName(std::string written, const std::string& name) {
    std::string line = WithoutLineEnd(std::move(written));
    // Cuts at the first place the name occurs, then skips one closing quote and the blanks after
    // it: for a line such as BA_DEF_ BO_ "Foo" INT 0 100; and name Foo, what is left is INT 0
    // 100;. A line without the name is kept whole.
    const size_t nameEnd = line.find(name);
    if (nameEnd != std::string::npos) {
        size_t from = nameEnd + name.size();
        if (from < line.size() && line[from] == '"') ++from;
        while (from < line.size() && line[from] == ' ') ++from;
        line.erase(0, from);
    }
    return line;
}

void AttrDefFields(const CAttrRecord& definition, CFields& fields) {
    fields.Clear();
    // The definition is field 0 and the default field 1; AttrDefs reads them back by these
    // positions.
    fields.Add("definition", AfterName(FormatAttrDefinition(definition), definition.m_szName));
    fields.Add("default", AfterName(FormatAttrDefault(definition), definition.m_szName));
}

void SignalGroupFields(const CSignalGroupRecord& group, CFields& fields) {
    fields.Clear();
    // Repetitions are field 0 and the blank-joined signal names field 1; SignalGroups reads them
    // back by these positions.
    fields.Add("repetitions", FormatInt(group.m_nRepetitions));
    std::string names;
    for (const std::string& name : group.m_vecSignals) {
        if (!names.empty()) names += ' ';
        names += name;
    }
    fields.Add("signals", names);
}

std::string SignalLabel(std::string_view message, std::string_view signal) {
    std::string label(message);
    label += '.';
    label += signal;
    return label;
}

// The fields of new that differ from old, in new's order, then those only old has.
std::vector<CFieldChange> ChangedFields(const CFields& oldFields, const CFields& newFields) {
    // Each new field is compared with the old field of its label, a missing one counting as empty:
    // old "BA_ Foo" 1 with no such field in new gives the change ("BA_ Foo", "1", "") from the
    // second loop, while an old-only field with an empty value is not reported.
    std::vector<CFieldChange> changes;
    for (size_t i = 0; i < newFields.Count(); ++i) {
        const std::string_view before = oldFields.Find(newFields.Label(i));
        if (before != newFields.Value(i)) {
            changes.push_back({std::string(newFields.Label(i)), std::string(before),
                               std::string(newFields.Value(i))});
        }
    }
    for (size_t i = 0; i < oldFields.Count(); ++i) {
        bool inNew = false;
        for (size_t k = 0; k < newFields.Count() && !inNew; ++k) {
            inNew = newFields.Label(k) == oldFields.Label(i);
        }
        if (!inNew && !oldFields.Value(i).empty()) {
            changes.push_back(
                {std::string(oldFields.Label(i)), std::string(oldFields.Value(i)), {}});
        }
    }
    return changes;
}

// Matching of two lists by key: equal keys pair up in list order (the second
// element of a key in the old list with the second in the new one).
struct CMatch {
    std::vector<int> m_newToOld;  // -1: only in the new list
    std::vector<int> m_oldToNew;  // -1: only in the old list
};

template <class Key, class KeyOf>
CMatch MatchByKey(size_t oldCount, size_t newCount, KeyOf keyOf) {
    // Old indices are grouped by key and each new key takes the next unused one: old keys [A,B,A]
    // and new [A,A,C] pair new 0 with old 0 and new 1 with old 2, leaving C and B unmatched.
    // String view keys point into the databases, which outlive the match.
    CMatch match;
    match.m_newToOld.assign(newCount, -1);
    match.m_oldToNew.assign(oldCount, -1);
    std::unordered_map<Key, std::vector<int>> olds;
    olds.reserve(oldCount);
    for (size_t i = 0; i < oldCount; ++i) olds[keyOf(true, i)].push_back(static_cast<int>(i));
    std::unordered_map<Key, size_t> taken;
    for (size_t j = 0; j < newCount; ++j) {
        const Key key = keyOf(false, j);
        const auto it = olds.find(key);
        if (it == olds.end()) continue;
        size_t& next = taken[key];
        // A new key seen more often than in the old list stays unmatched once its old indices are
        // used up.
        if (next >= it->second.size()) continue;
        const int i = it->second[next++];
        match.m_newToOld[j] = i;
        match.m_oldToNew[static_cast<size_t>(i)] = static_cast<int>(j);
    }
    return match;
}

// Pairs the unmatched elements that stand at the same place (as far after the
// last matched element before them in both lists) when same(i, j) holds, as
// renames. Pairs are entered into the match; returns the new indices paired.
template <class Same>
std::vector<int> PairRenames(CMatch& match, Same same) {
    // lastOld and lastNew are the last matched pair before j; an unmatched new element is tried
    // against the old one at the same distance from it. With old 2 matched to new 2, new 3 is
    // tried against old 3; before any match both are -1, so new j is tried against old j.
    std::vector<int> paired;
    int lastOld = -1;
    int lastNew = -1;
    for (size_t j = 0; j < match.m_newToOld.size(); ++j) {
        const int jj = static_cast<int>(j);
        if (match.m_newToOld[j] >= 0) {
            lastOld = match.m_newToOld[j];
            lastNew = jj;
            continue;
        }
        const int i = lastOld + (jj - lastNew);
        if (i < 0 || static_cast<size_t>(i) >= match.m_oldToNew.size()) continue;
        // An old element already matched is never paired again, and same decides the rest.
        if (match.m_oldToNew[static_cast<size_t>(i)] >= 0 || !same(static_cast<size_t>(i), j)) {
            continue;
        }
        match.m_newToOld[j] = i;
        match.m_oldToNew[static_cast<size_t>(i)] = jj;
        paired.push_back(jj);
    }
    return paired;
}

// Visits both lists merged in file order: each new element after the old
// elements only the old list has that came before its match.
template <class OnOld, class OnNew>
void WalkMerged(const CMatch& match, OnOld onOldOnly, OnNew onNew) {
    // next is the first old index not yet visited. Old [A,B,C] and new [A,C]: at new 0 nothing is
    // due; at new 1, matched to old 2, old 1 is unmatched and comes first, giving A, then B as
    // old-only, then C.
    size_t next = 0;
    const size_t oldCount = match.m_oldToNew.size();
    for (size_t j = 0; j < match.m_newToOld.size(); ++j) {
        const int i = match.m_newToOld[j];
        if (i >= 0) {
            // When matches cross, next is already past i and nothing is visited twice; old
            // elements left after the last match come in the final loop.
            for (; next <= static_cast<size_t>(i) && next < oldCount; ++next) {
                if (match.m_oldToNew[next] < 0) onOldOnly(next);
            }
        }
        onNew(j);
    }
    for (; next < oldCount; ++next) {
        if (match.m_oldToNew[next] < 0) onOldOnly(next);
    }
}

// Messages are gathered node by node in node list order, then each node's own list, and that order
// is the file order WalkMerged follows.
std::vector<const CMSGData*> AllMessages(const CDBCFileOperate& db) {
    std::vector<const CMSGData*> messages;
    messages.reserve(db.CountMessages());
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) messages.push_back(message.get());
    }
    return messages;
}

// Holds both databases, the entries being built and two field buffers reused for each element; Run
// calls the parts in a fixed order.
class CDiffer {
  public:
    CDiffer(const CDBCFileOperate& oldDb, const CDBCFileOperate& newDb)
        : m_old(oldDb), m_new(newDb) {}

    std::vector<CDiffEntry> Run() {
        // Nodes must run before Messages, since it fills m_nodeRenames, which old message and
        // signal fields are built through.
        Nodes();
        ValueTables();
        Messages();
        EnvVars();
        Network();
        AttrDefs();
        SignalGroups();
        Kept();
        return std::move(m_entries);
    }

  private:
    // The returned reference lives in m_entries and stays valid only until the next Add, so
    // callers fill it in before adding another entry.
    CDiffEntry& Add(EChange change, EItem item, const char* keyword, std::string label) {
        CDiffEntry& entry = m_entries.emplace_back();
        entry.m_change = change;
        entry.m_item = item;
        entry.m_szKeyword = keyword;
        entry.m_szLabel = std::move(label);
        return entry;
    }
    void AddChanged(EItem item, const char* keyword, std::string label, const CFields& oldFields,
                    const CFields& newFields) {
        // Equal buffers need no field walk; buffers that differ only by an empty field present on
        // one side still give no changes, and then no entry.
        if (oldFields == newFields) return;
        std::vector<CFieldChange> changes = ChangedFields(oldFields, newFields);
        if (changes.empty()) return;
        Add(EChange::kChanged, item, keyword, std::move(label)).m_vecFields = std::move(changes);
    }

    void Nodes();
    void ValueTables();
    void Messages();
    void MessageEntry(CDiffEntry& entry, const CMSGData& message) const;
    void SignalsOfMatched(const CMSGData& oldMessage, const CMSGData& newMessage,
                          std::vector<int>& oldOnly, std::vector<int>& newOnly, CMatch& match);
    // place: the message of the new database the signal's message became,
    // when the signal was removed from a message both have.
    void AddWholeSignal(EChange change, const CMSGData& message, const CSIGData& signal,
                        const CMSGData* place = nullptr);
    void EnvVars();
    void Network();
    void AttrDefs();
    void SignalGroups();
    void Kept();

    const CDBCFileOperate& m_old;
    const CDBCFileOperate& m_new;
    // Old node name to new name, filled by Nodes and read through NodeName.
    CRenames m_nodeRenames;
    std::vector<CDiffEntry> m_entries;
    // Scratch buffers: each fields function clears its buffer first, so their contents are valid
    // only until the next build.
    CFields m_oldFields;
    CFields m_newFields;
};

void CDiffer::Nodes() {
    const auto& olds = m_old.m_arrNodes;
    const auto& news = m_new.m_arrNodes;
    CMatch match = MatchByKey<std::string_view>(
        olds.size(), news.size(), [&](bool old, size_t i) -> std::string_view {
            return old ? olds[i]->m_szName : news[i]->m_szName;
        });
    CFields oldFields;
    CFields newFields;
    // A node renamed keeps its fields and transmits the same messages.
    const std::vector<int> renamed = PairRenames(match, [&](size_t i, size_t j) {
        NodeFields(*olds[i], oldFields);
        NodeFields(*news[j], newFields);
        const auto& oldMessages = olds[i]->m_arrMessages;
        const auto& newMessages = news[j]->m_arrMessages;
        return oldFields == newFields && oldMessages.size() == newMessages.size() &&
               std::equal(oldMessages.begin(), oldMessages.end(), newMessages.begin(),
                          [](const auto& a, const auto& b) { return a->m_nId == b->m_nId; });
    });
    std::unordered_set<int> renamedSet(renamed.begin(), renamed.end());
    // Each pair found is recorded old name to new name before any entry is made, so the entries
    // can use it.
    for (const int j : renamed) {
        m_nodeRenames[olds[static_cast<size_t>(match.m_newToOld[static_cast<size_t>(j)])]
                          ->m_szName] = news[static_cast<size_t>(j)]->m_szName;
    }
    WalkMerged(
        match,
        [&](size_t i) {
            Add(EChange::kRemoved, EItem::kNode, "BU_", olds[i]->m_szName).m_szNode =
                olds[i]->m_szName;
        },
        [&](size_t j) {
            const CNODEData& node = *news[j];
            const int i = match.m_newToOld[j];
            if (i < 0) {
                Add(EChange::kAdded, EItem::kNode, "BU_", node.m_szName).m_szNode = node.m_szName;
                return;
            }
            const CNODEData& oldNode = *olds[static_cast<size_t>(i)];
            // A renamed node reports only its rename; its fields are equal by the pairing test.
            if (renamedSet.count(static_cast<int>(j))) {
                CDiffEntry& entry = Add(EChange::kRenamed, EItem::kNode, "BU_", oldNode.m_szName);
                entry.m_szNewLabel = node.m_szName;
                entry.m_szNode = node.m_szName;
                return;
            }
            NodeFields(oldNode, oldFields);
            NodeFields(node, newFields);
            const size_t before = m_entries.size();
            AddChanged(EItem::kNode, "BU_", node.m_szName, oldFields, newFields);
            // AddChanged may add nothing; comparing the count tags only an entry it did add.
            if (m_entries.size() > before) m_entries.back().m_szNode = node.m_szName;
        });
}

void CDiffer::ValueTables() {
    const auto& olds = m_old.m_vecValueTables;
    const auto& news = m_new.m_vecValueTables;
    const CMatch match = MatchByKey<std::string_view>(
        olds.size(), news.size(), [&](bool old, size_t i) -> std::string_view {
            return old ? olds[i].m_szName : news[i].m_szName;
        });
    WalkMerged(
        match,
        [&](size_t i) {
            // The text starts with a blank to part it from the name when the line is built.
            Add(EChange::kRemoved, EItem::kValueTable, "VAL_TABLE_", olds[i].m_szName).m_szText =
                " " + std::string(Trimmed(olds[i].m_szText));
        },
        [&](size_t j) {
            const int i = match.m_newToOld[j];
            if (i < 0) {
                Add(EChange::kAdded, EItem::kValueTable, "VAL_TABLE_", news[j].m_szName).m_szText =
                    " " + std::string(Trimmed(news[j].m_szText));
                return;
            }
            // A table is compared as one "values" field holding its whole trimmed text.
            m_oldFields.Clear();
            m_oldFields.Add("values", Trimmed(olds[static_cast<size_t>(i)].m_szText));
            m_newFields.Clear();
            m_newFields.Add("values", Trimmed(news[j].m_szText));
            AddChanged(EItem::kValueTable, "VAL_TABLE_", news[j].m_szName, m_oldFields,
                       m_newFields);
        });
}

void CDiffer::MessageEntry(CDiffEntry& entry, const CMSGData& message) const {
    // A message without a transmitter node gets an empty node name.
    entry.m_szNode = message.m_pTransmitter ? message.m_pTransmitter->m_szName : std::string();
    entry.m_bHasMessage = true;
    entry.m_nMessageId = message.m_nId;
    entry.m_szMessage = message.m_szName;
}

// " M : 0|16@1+ (0.25,0) [0|16383] "rpm" Dash": a signal's line after its
// name, with the numbers as they read.
std::string SignalText(const CSIGData& signal) {
    std::string text = Multiplexing(signal);
    if (!text.empty()) text.insert(0, " ");
    const ENumberKind kind = signal.m_nNumberKind;
    text += " : " + FormatInt(signal.m_nStartBit) + '|' + FormatInt(signal.m_nLength) + '@' +
            FormatInt(static_cast<int>(signal.m_nByteOrder)) + (signal.m_bSigned ? "- (" : "+ (") +
            SignalNumber(signal.m_factor, kind) + ',' + SignalNumber(signal.m_offset, kind) +
            ") [" + SignalNumber(signal.m_minimum, kind) + '|' +
            SignalNumber(signal.m_maximum, kind) + "] " + signal.m_szUnit;
    // The receivers are appended only when there are any.
    const std::string receivers = FormatReceivers(signal);
    if (!receivers.empty()) text += ' ' + receivers;
    return text;
}

// ": 8 ECU" of "BO_ 416 ENGINE_DATA: 8 ECU".
std::string MessageRest(const CMSGData& message) {
    const std::string line = WithoutLineEnd(FormatMessageLine(message));
    // Assumes the line begins with "BO_ ", the decimal identifier, a blank and the name: for "BO_
    // 416 ENGINE_DATA: 8 ECU" that is 4 + 3 + 1 + 11 = 19 characters, leaving ": 8 ECU"; a line no
    // longer than that gives an empty text.
    const size_t nameEnd =
        4 + FormatInt(static_cast<int64_t>(message.m_nId)).size() + 1 + message.m_szName.size();
    return nameEnd < line.size() ? line.substr(nameEnd) : std::string();
}

void CDiffer::AddWholeSignal(EChange change, const CMSGData& message, const CSIGData& signal,
                             const CMSGData* place) {
    // The label uses the signal's own message, while the message fields come from place when
    // given, so a signal removed from a matched message is filed under the new message.
    CDiffEntry& entry =
        Add(change, EItem::kSignal, "SG_", SignalLabel(message.m_szName, signal.m_szName));
    entry.m_szText = SignalText(signal);
    MessageEntry(entry, place ? *place : message);
    entry.m_szSignal = signal.m_szName;
}

void CDiffer::SignalsOfMatched(const CMSGData& oldMessage, const CMSGData& newMessage,
                               std::vector<int>& oldOnly, std::vector<int>& newOnly,
                               CMatch& match) {
    const auto& olds = oldMessage.m_arrSignals;
    const auto& news = newMessage.m_arrSignals;
    // Signals are matched by name within the message pair.
    match = MatchByKey<std::string_view>(olds.size(), news.size(),
                                         [&](bool old, size_t i) -> std::string_view {
                                             return old ? olds[i]->m_szName : news[i]->m_szName;
                                         });
    // Old fields are built through the node renames, so a receiver that was only renamed does not
    // prevent a pairing; the rename is reported in Messages, where the matched names differ.
    PairRenames(match, [&](size_t i, size_t j) {
        SignalFields(*olds[i], &m_nodeRenames, m_oldFields);
        SignalFields(*news[j], nullptr, m_newFields);
        return m_oldFields == m_newFields;
    });
    // The indices still unmatched after renames are kept for the search for signals moved to
    // another message.
    oldOnly.clear();
    newOnly.clear();
    for (size_t i = 0; i < olds.size(); ++i) {
        if (match.m_oldToNew[i] < 0) oldOnly.push_back(static_cast<int>(i));
    }
    for (size_t j = 0; j < news.size(); ++j) {
        if (match.m_newToOld[j] < 0) newOnly.push_back(static_cast<int>(j));
    }
}

void CDiffer::Messages() {
    const std::vector<const CMSGData*> olds = AllMessages(m_old);
    const std::vector<const CMSGData*> news = AllMessages(m_new);
    // Messages are matched by identifier, not name: same identifier under a new name is a rename,
    // a changed identifier is a removal and an addition.
    const CMatch match = MatchByKey<uint64_t>(olds.size(), news.size(), [&](bool old, size_t i) {
        return old ? olds[i]->m_nId : news[i]->m_nId;
    });

    // Signals matched within each pair of messages; the signals left over may
    // have moved to another message: same name, same fields.
    struct CPairSignals {
        CMatch m_match;
        std::vector<int> m_oldOnly;
        std::vector<int> m_newOnly;
    };
    // Indexed by new message; filled only for new messages that have an old match.
    std::vector<CPairSignals> pairs(news.size());
    for (size_t j = 0; j < news.size(); ++j) {
        const int i = match.m_newToOld[j];
        if (i < 0) continue;
        SignalsOfMatched(*olds[static_cast<size_t>(i)], *news[j], pairs[j].m_oldOnly,
                         pairs[j].m_newOnly, pairs[j].m_match);
    }
    // Signals only the old database has, by name: (message index, signal index).
    std::unordered_map<std::string_view, std::vector<std::pair<size_t, size_t>>> leftOld;
    auto addLeft = [&](size_t i, size_t s) {
        leftOld[olds[i]->m_arrSignals[s]->m_szName].push_back({i, s});
    };
    // A message added or removed whole lists its signals as added or removed.
    for (size_t i = 0; i < olds.size(); ++i) {
        const int j = match.m_oldToNew[i];
        if (j < 0) continue;
        for (const int s : pairs[static_cast<size_t>(j)].m_oldOnly) {
            addLeft(i, static_cast<size_t>(s));
        }
    }
    // Moves: new signal (message j, signal s) -> old (message i, signal t).
    std::unordered_map<const CSIGData*, const CSIGData*> movedFrom;  // new -> old
    std::unordered_set<const CSIGData*> movedAway;                   // old ones
    std::unordered_map<const CSIGData*, const CMSGData*> oldMessageOf;
    // The new signal's fields are built once; each old candidate of the same name not yet taken is
    // compared in turn and the first equal one is taken, so no old signal serves two new ones.
    auto findMove = [&](const CSIGData& signal) {
        const auto it = leftOld.find(signal.m_szName);
        if (it == leftOld.end()) return;
        SignalFields(signal, nullptr, m_newFields);
        for (const auto& [i, t] : it->second) {
            const CSIGData* candidate = olds[i]->m_arrSignals[t].get();
            if (movedAway.count(candidate)) continue;
            SignalFields(*candidate, &m_nodeRenames, m_oldFields);
            if (m_oldFields == m_newFields) {
                movedFrom[&signal] = candidate;
                movedAway.insert(candidate);
                oldMessageOf[candidate] = olds[i];
                return;
            }
        }
    };
    // Without leftovers on the old side there is nothing a new signal could have come from.
    if (!leftOld.empty()) {
        for (size_t j = 0; j < news.size(); ++j) {
            if (match.m_newToOld[j] < 0) continue;
            for (const int s : pairs[j].m_newOnly) {
                findMove(*news[j]->m_arrSignals[static_cast<size_t>(s)]);
            }
        }
    }
    // A moved signal shows as one rename from its old message's label to its new one instead of an
    // addition and a removal.
    auto addNewSignal = [&](const CMSGData& message, const CSIGData& signal) {
        const auto moved = movedFrom.find(&signal);
        if (moved == movedFrom.end()) {
            AddWholeSignal(EChange::kAdded, message, signal);
            return;
        }
        CDiffEntry& entry =
            Add(EChange::kRenamed, EItem::kSignal, "SG_",
                SignalLabel(oldMessageOf[moved->second]->m_szName, moved->second->m_szName));
        entry.m_szNewLabel = SignalLabel(message.m_szName, signal.m_szName);
        MessageEntry(entry, message);
        entry.m_szSignal = signal.m_szName;
    };
    // A signal that moved is not reported as removed; its rename comes from the new side.
    auto addOldSignal = [&](const CMSGData& message, const CSIGData& signal,
                            const CMSGData* place) {
        if (!movedAway.count(&signal)) AddWholeSignal(EChange::kRemoved, message, signal, place);
    };

    WalkMerged(
        match,
        [&](size_t i) {
            const CMSGData& message = *olds[i];
            CDiffEntry& entry = Add(EChange::kRemoved, EItem::kMessage, "BO_",
                                    MessageLabel(message.m_nId, message.m_szName));
            entry.m_szText = MessageRest(message);
            MessageEntry(entry, message);
            // The removed message's entry is followed by an entry for each of its signals.
            for (const auto& signal : message.m_arrSignals) addOldSignal(message, *signal, nullptr);
        },
        [&](size_t j) {
            const CMSGData& message = *news[j];
            const int i = match.m_newToOld[j];
            if (i < 0) {
                CDiffEntry& entry = Add(EChange::kAdded, EItem::kMessage, "BO_",
                                        MessageLabel(message.m_nId, message.m_szName));
                entry.m_szText = MessageRest(message);
                MessageEntry(entry, message);
                for (const auto& signal : message.m_arrSignals) addNewSignal(message, *signal);
                return;
            }
            const CMSGData& oldMessage = *olds[static_cast<size_t>(i)];
            // A rename entry comes first; the message's fields are still compared after it.
            if (oldMessage.m_szName != message.m_szName) {
                CDiffEntry& entry = Add(EChange::kRenamed, EItem::kMessage, "BO_",
                                        MessageLabel(oldMessage.m_nId, oldMessage.m_szName));
                entry.m_szNewLabel = MessageLabel(message.m_nId, message.m_szName);
                MessageEntry(entry, message);
            }
            // Old fields go through the node renames, so a renamed transmitter shows only on its
            // node.
            MessageFields(oldMessage, &m_nodeRenames, m_oldFields);
            MessageFields(message, nullptr, m_newFields);
            const size_t before = m_entries.size();
            AddChanged(EItem::kMessage, "BO_", MessageLabel(message.m_nId, message.m_szName),
                       m_oldFields, m_newFields);
            if (m_entries.size() > before) MessageEntry(m_entries.back(), message);

            const CPairSignals& pair = pairs[j];
            // The signals of the pair are walked in file order the same way as the messages.
            WalkMerged(
                pair.m_match,
                [&](size_t t) { addOldSignal(oldMessage, *oldMessage.m_arrSignals[t], &message); },
                [&](size_t s) {
                    const CSIGData& signal = *message.m_arrSignals[s];
                    const int t = pair.m_match.m_newToOld[s];
                    if (t < 0) {
                        addNewSignal(message, signal);
                        return;
                    }
                    const CSIGData& oldSignal = *oldMessage.m_arrSignals[static_cast<size_t>(t)];
                    // Different names on a matched pair mean PairRenames joined them, and their
                    // fields are equal, so only the rename is reported.
                    if (oldSignal.m_szName != signal.m_szName) {
                        CDiffEntry& entry = Add(EChange::kRenamed, EItem::kSignal, "SG_",
                                                SignalLabel(message.m_szName, oldSignal.m_szName));
                        entry.m_szNewLabel = SignalLabel(message.m_szName, signal.m_szName);
                        MessageEntry(entry, message);
                        entry.m_szSignal = signal.m_szName;
                        return;
                    }
                    SignalFields(oldSignal, &m_nodeRenames, m_oldFields);
                    SignalFields(signal, nullptr, m_newFields);
                    const size_t count = m_entries.size();
                    AddChanged(EItem::kSignal, "SG_",
                               SignalLabel(message.m_szName, signal.m_szName), m_oldFields,
                               m_newFields);
                    if (m_entries.size() > count) {
                        MessageEntry(m_entries.back(), message);
                        m_entries.back().m_szSignal = signal.m_szName;
                    }
                });
        });
}

void CDiffer::EnvVars() {
    const auto& olds = m_old.m_vecEnvVars;
    const auto& news = m_new.m_vecEnvVars;
    const CMatch match = MatchByKey<std::string_view>(
        olds.size(), news.size(), [&](bool old, size_t i) -> std::string_view {
            return old ? olds[i].m_szName : news[i].m_szName;
        });
    WalkMerged(
        match, [&](size_t i) { Add(EChange::kRemoved, EItem::kEnvVar, "EV_", olds[i].m_szName); },
        [&](size_t j) {
            const int i = match.m_newToOld[j];
            if (i < 0) {
                Add(EChange::kAdded, EItem::kEnvVar, "EV_", news[j].m_szName);
                return;
            }
            EnvVarFields(olds[static_cast<size_t>(i)], m_oldFields);
            EnvVarFields(news[j], m_newFields);
            AddChanged(EItem::kEnvVar, "EV_", news[j].m_szName, m_oldFields, m_newFields);
        });
}

void CDiffer::Network() {
    // The network is one element, always compared; its keyword is empty, so its lines read "~
    // network: ...".
    m_oldFields.Clear();
    AddComments(m_old.m_szNetworkComment, m_old.m_vecMoreNetworkComments, m_oldFields);
    AddAttrValues(m_old.m_vecNetworkAttrValues, m_oldFields);
    m_newFields.Clear();
    AddComments(m_new.m_szNetworkComment, m_new.m_vecMoreNetworkComments, m_newFields);
    AddAttrValues(m_new.m_vecNetworkAttrValues, m_newFields);
    AddChanged(EItem::kNetwork, "", "network", m_oldFields, m_newFields);
}

void CDiffer::AttrDefs() {
    struct CList {
        const char* m_pszObject;
        const std::vector<CAttrRecord> CDBCFileOperate::*m_pList;
    };
    // The four lists are matched separately, so equal names in two lists never pair; the object
    // prefix goes into the label, e.g. "BO_ Foo", while network definitions carry only their name.
    static const CList kLists[] = {
        {"", &CDBCFileOperate::m_vecNetworkAttrDefs},
        {"BU_ ", &CDBCFileOperate::m_vecNodeAttrDefs},
        {"BO_ ", &CDBCFileOperate::m_vecMessageAttrDefs},
        {"SG_ ", &CDBCFileOperate::m_vecSignalAttrDefs},
    };
    for (const CList& list : kLists) {
        const auto& olds = m_old.*list.m_pList;
        const auto& news = m_new.*list.m_pList;
        const CMatch match = MatchByKey<std::string_view>(
            olds.size(), news.size(), [&](bool old, size_t i) -> std::string_view {
                return old ? olds[i].m_szName : news[i].m_szName;
            });
        // Added and removed definitions both use m_newFields; field 0 is the definition, field 1
        // the default.
        auto whole = [&](EChange change, const CAttrRecord& definition) {
            AttrDefFields(definition, m_newFields);
            Add(change, EItem::kAttrDef, "BA_DEF_", list.m_pszObject + definition.m_szName)
                .m_szText = " " + std::string(m_newFields.Value(0)) + " default " +
                            std::string(m_newFields.Value(1));
        };
        WalkMerged(
            match, [&](size_t i) { whole(EChange::kRemoved, olds[i]); },
            [&](size_t j) {
                const int i = match.m_newToOld[j];
                if (i < 0) {
                    whole(EChange::kAdded, news[j]);
                    return;
                }
                AttrDefFields(olds[static_cast<size_t>(i)], m_oldFields);
                AttrDefFields(news[j], m_newFields);
                AddChanged(EItem::kAttrDef, "BA_DEF_", list.m_pszObject + news[j].m_szName,
                           m_oldFields, m_newFields);
            });
    }
}

void CDiffer::SignalGroups() {
    const auto& olds = m_old.m_vecSignalGroups;
    const auto& news = m_new.m_vecSignalGroups;
    auto label = [](const CSignalGroupRecord& group) {
        return MessageLabel(group.m_nMessageId, group.m_szName);
    };
    // The key is the message label with the group name, so equal group names on two messages stay
    // apart, and a group whose message identifier changes is removed and added.
    const CMatch match = MatchByKey<std::string>(olds.size(), news.size(), [&](bool old, size_t i) {
        return label(old ? olds[i] : news[i]);
    });
    auto whole = [&](EChange change, const CSignalGroupRecord& group) {
        SignalGroupFields(group, m_newFields);
        Add(change, EItem::kSignalGroup, "SIG_GROUP_", label(group)).m_szText =
            " " + std::string(m_newFields.Value(0)) + " : " + std::string(m_newFields.Value(1));
    };
    WalkMerged(
        match, [&](size_t i) { whole(EChange::kRemoved, olds[i]); },
        [&](size_t j) {
            const int i = match.m_newToOld[j];
            if (i < 0) {
                whole(EChange::kAdded, news[j]);
                return;
            }
            SignalGroupFields(olds[static_cast<size_t>(i)], m_oldFields);
            SignalGroupFields(news[j], m_newFields);
            AddChanged(EItem::kSignalGroup, "SIG_GROUP_", label(news[j]), m_oldFields, m_newFields);
        });
}

std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    // Carriage returns are dropped and line feeds become blanks: "X\r\nY" gives "X Y".
    for (const char c : text) {
        if (c == '\r') continue;
        line += c == '\n' ? ' ' : c;
    }
    return line;
}

void CDiffer::Kept() {
    const auto& olds = m_old.m_vecKeptStatements;
    const auto& news = m_new.m_vecKeptStatements;
    // Kept statements are matched by their whole text, so any edit is a removal and an addition,
    // and matched ones give no entry.
    const CMatch match = MatchByKey<std::string_view>(
        olds.size(), news.size(), [&](bool old, size_t i) -> std::string_view {
            return old ? olds[i].m_szText : news[i].m_szText;
        });
    WalkMerged(
        match,
        [&](size_t i) { Add(EChange::kRemoved, EItem::kKept, "", OneLine(olds[i].m_szText)); },
        [&](size_t j) {
            if (match.m_newToOld[j] < 0) {
                Add(EChange::kAdded, EItem::kKept, "", OneLine(news[j].m_szText));
            }
        });
}

}  // namespace

std::string MessageLabel(uint64_t id, std::string_view name) {
    // Forty bytes hold "0x", sixteen hex digits, "x" and the terminator.
    char buffer[40];
    // Bit 31 marks an extended identifier: it is cleared and "x" appended, so 0x80000123 gives
    // "0x123x" and 416 gives "0x1A0".
    const bool extended = (id & 0x80000000u) != 0;
    std::snprintf(buffer, sizeof buffer, "0x%" PRIX64 "%s", id & ~uint64_t{0x80000000u},
                  extended ? "x" : "");
    std::string label = buffer;
    label += ' ';
    label += name;
    return label;
}

std::vector<CDiffEntry> DiffDatabases(const CDBCFileOperate& oldDb, const CDBCFileOperate& newDb) {
    return CDiffer(oldDb, newDb).Run();
}

const char* ChangeMark(EChange change) {
    switch (change) {
        case EChange::kAdded:
            return "+";
        case EChange::kRemoved:
            return "-";
        case EChange::kChanged:
            return "~";
        case EChange::kRenamed:
            return ">";
    }
    // A value outside the enumeration gives "?".
    return "?";
}

const char* ChangeName(EChange change) {
    switch (change) {
        case EChange::kAdded:
            return "added";
        case EChange::kRemoved:
            return "removed";
        case EChange::kChanged:
            return "changed";
        case EChange::kRenamed:
            return "renamed";
    }
    return "";
}

const char* ItemName(EItem item) {
    switch (item) {
        case EItem::kNode:
            return "node";
        case EItem::kValueTable:
            return "value table";
        case EItem::kMessage:
            return "message";
        case EItem::kSignal:
            return "signal";
        case EItem::kEnvVar:
            return "environment variable";
        case EItem::kNetwork:
            return "network";
        case EItem::kAttrDef:
            return "attribute definition";
        case EItem::kSignalGroup:
            return "signal group";
        case EItem::kKept:
            return "kept statement";
    }
    return "";
}

// Changes give one line per field, empty values shown as (none), e.g. "~ SG_ ENGINE.Speed: length
// 8 -> 16"; a rename gives "> BU_ Old -> New", and an addition or removal its text right after the
// label.
void AppendEntryLines(const CDiffEntry& entry, std::vector<std::string>& lines) {
    std::string head = ChangeMark(entry.m_change);
    head += ' ';
    // Network and kept entries have an empty keyword, so none is written and the label follows the
    // mark.
    if (!entry.m_szKeyword.empty()) {
        head += entry.m_szKeyword;
        head += ' ';
    }
    head += entry.m_szLabel;
    switch (entry.m_change) {
        case EChange::kAdded:
        case EChange::kRemoved:
            lines.push_back(head + entry.m_szText);
            return;
        case EChange::kRenamed:
            lines.push_back(head + " -> " + entry.m_szNewLabel);
            return;
        case EChange::kChanged:
            for (const CFieldChange& field : entry.m_vecFields) {
                std::string line = head;
                line += ": ";
                line += field.m_szField;
                line += ' ';
                line += field.m_szOld.empty() ? "(none)" : field.m_szOld;
                line += " -> ";
                line += field.m_szNew.empty() ? "(none)" : field.m_szNew;
                lines.push_back(std::move(line));
            }
            return;
    }
}

}  // namespace kestrel::diff
