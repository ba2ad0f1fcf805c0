// The tolerant reader's own statements: extra transmitters, extended
// multiplexing, signal groups, and what it keeps as text.

#include <algorithm>

#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

// Each warning is paired with m_nLine as it stands when Warn is called, so it carries whatever
// line the reader is on at that moment.
void CDbcReader::Warn(std::string text) {
    m_vecWarnings.push_back({m_nLine, std::move(text)});
}

// Returns an empty range when the view does not lie inside m_text. Otherwise the range runs from
// the statement over trailing blanks and tabs, then over one line ending (CRLF, a lone CR, or LF).
// Example: with m_text "A;\t\r\nB" and statement "A;" at offset 0, end moves 2 → 3 → 4 → 5, giving
// {0, 5}.
CSourceRange CDbcReader::RangeOf(std::string_view statement) const {
    const char* const base = m_text.data();
    if (statement.data() < base || statement.data() + statement.size() > base + m_text.size()) {
        return {};
    }
    size_t end = static_cast<size_t>(statement.data() - base) + statement.size();
    while (end < m_text.size() && (m_text[end] == ' ' || m_text[end] == '\t')) ++end;
    if (end < m_text.size() && m_text[end] == '\r') {
        ++end;
        if (end < m_text.size() && m_text[end] == '\n') ++end;
    } else if (end < m_text.size() && m_text[end] == '\n') {
        ++end;
    }
    const size_t offset = static_cast<size_t>(statement.data() - base);
    return {static_cast<uint32_t>(offset), static_cast<uint32_t>(end - offset)};
}

void CDbcReader::Keep(int section, std::string_view text, bool unplaced, std::string_view why) {
    CKeptStatement kept;
    kept.m_nSection = section;
    kept.m_szText.assign(text);
    kept.m_bUnplaced = unplaced;
    // The text must be a view into m_text for the mark to cover anything; a copied string gives
    // the empty range.
    kept.m_source = MarkOf(RangeOf(text));
    m_db.m_vecKeptStatements.push_back(std::move(kept));
    // Only unplaced statements warn; placed ones are stored silently.
    if (unplaced) Warn(std::string(why) + "; kept as text and written back as it is");
}

// Returns the new node's index. The node is appended when the list is empty, when the last node is
// not a pseudo-node, or when that last node was added by the reader. Otherwise it goes before the
// trailing pseudo-node. Example: with [A, B, pseudo], adding C gives [A, B, C, pseudo] and returns
// 2.
int CDbcReader::AddNode(std::string_view name, const std::string& why) {
    auto node = std::make_unique<CNODEData>(&m_db);
    node->m_szName.assign(name);
    node->m_bAddedByReader = true;
    // An empty reason adds the node without a warning; AddReceiverNodes passes one because
    // LinkReceivers has already warned about each name.
    if (!why.empty()) Warn(why + "; node " + std::string(name) + " added");
    auto& nodes = m_db.m_arrNodes;
    if (nodes.empty() || !IsPseudoNodeName(nodes.back()->m_szName) ||
        nodes.back()->m_bAddedByReader) {
        m_db.AppendNode(std::move(node));
        return static_cast<int>(nodes.size()) - 1;
    }
    // Before the pseudo-node that ends the node list, where new nodes go, so
    // that once edited into the list it is written in its place.
    const size_t index = nodes.size() - 1;
    nodes.insert(nodes.begin() + static_cast<ptrdiff_t>(index), std::move(node));
    // The insert shifts the pseudo-node without going through AppendNode, so the name and index
    // lookups must be rebuilt.
    m_db.RebuildIndexes();
    return static_cast<int>(index);
}

// Receivers the node list lacks become nodes at the end, in name order, so that
// where their names first appear (which a save reorders) does not change the
// node order: a saved file reads back the same.
void CDbcReader::AddReceiverNodes() {
    if (m_vecPendingReceivers.empty()) return;
    std::vector<std::string_view> names;
    // A name may have been listed by a node list read after the warning, so only names
    // FindNodeIndex still cannot find are added.
    for (const auto& [name, unused] : m_unknownReceivers) {
        if (m_db.FindNodeIndex(name) < 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (std::string_view name : names) AddNode(name, {});
    for (CSIGData* signal : m_vecPendingReceivers) {
        // LinkReceivers fills m_arrReceivers with push_back, so the old partial list is cleared
        // first to avoid duplicates. The added nodes change the node count, which forces the memo
        // to miss.
        signal->m_arrReceivers.clear();
        LinkReceivers(*signal);
    }
}

int CDbcReader::CurrentFrameBytes() const {
    const CMSGData* message = m_pCurMessage;
    // Example: DLC 64 gives 64, while DLC 4, or no current message, gives 8.
    return message && message->m_nDlc > 8 ? message->m_nDlc : 8;
}

namespace {

// The items of a comma-separated list, without the blanks around them; empty
// items are left out.
std::vector<std::string_view> SplitList(std::string_view list) {
    // Example: " A , ,B" yields ["A", "B"].
    std::vector<std::string_view> items;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) {
            item.remove_prefix(1);
        }
        item = TrimTrailingBlanks(item);
        if (!item.empty()) items.push_back(item);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return items;
}

}  // namespace

// "BO_TX_BU_ <id> : <node>,<node>,... ;"
void CDbcReader::Parse(const CStatement& statement, CTransmittersRef* out) const {
    CTokenCursor tokens(StripFinalSemicolon(RestOf(statement)));
    // Each flag is set only after its part is read, so Place can tell which part is missing.
    // Example: "100 : N1, N2" gives id "100" with hasId and hasColon set and names N1 and N2.
    // "100:" is taken whole as the id, fails the digit test, and leaves hasId false.
    if (!tokens.Take(' ', &out->id) || !IsAllDigits(out->id)) return;
    out->hasId = true;
    tokens.SkipBlanks();
    std::string_view names = tokens.Rest();
    if (names.empty() || names.front() != ':') return;
    out->hasColon = true;
    out->names = SplitList(names.substr(1));
}

CDbcReader::COutcome CDbcReader::Place(const CTransmittersRef& ref) {
    if (!ref.hasId)
        return Malformed("the transmitter list (BO_TX_BU_) names no message identifier");
    COutcome missing;
    // The message is looked up before the colon is checked, so an unknown identifier is reported
    // instead of a missing colon.
    CMSGData* message = MessageNamed(ref.id, "transmitter list", &missing);
    if (!message) return missing;
    if (!ref.hasColon) {
        return Malformed("the transmitter list for message " + std::string(ref.id) +
                         " has no colon before its nodes");
    }
    // A later list for the same message adds its names.
    for (std::string_view name : ref.names) message->m_vecTransmitters.emplace_back(name);
    m_db.m_sources.Add(ESourceKind::kTransmitters, message, MarkOf(m_statementSource));
    return Placed();
}

// "SG_MUL_VAL_ <id> <signal> <multiplexor> <from>-<to>, <from>-<to> ;"
void CDbcReader::Parse(const CStatement& statement, CMuxValuesRef* out) const {
    CTokenCursor tokens(StripFinalSemicolon(RestOf(statement)));
    if (!tokens.Take(' ', &out->id) || !IsAllDigits(out->id)) return;
    out->hasId = true;
    if (!tokens.Take(' ', &out->signal) || !tokens.Take(' ', &out->multiplexor)) return;
    out->named = true;
    tokens.SkipBlanks();
    // Example: "3-5, 7" gives (3,5) and (7,7), since a range without a dash repeats its one
    // number. A range that is not digits stops the loop with badRange set, keeping the ranges read
    // before it.
    for (std::string_view range : SplitList(tokens.Rest())) {
        const size_t dash = range.find('-');
        const std::string_view from = range.substr(0, dash);
        const std::string_view to = dash == std::string_view::npos ? from : range.substr(dash + 1);
        if (!IsAllDigits(from) || !IsAllDigits(to)) {
            out->badRange = range;
            return;
        }
        bool unsignedFrom = false;
        bool unsignedTo = false;
        out->ranges.emplace_back(static_cast<uint64_t>(ParseIntegerWide(from, &unsignedFrom)),
                                 static_cast<uint64_t>(ParseIntegerWide(to, &unsignedTo)));
    }
}

CDbcReader::COutcome CDbcReader::Place(const CMuxValuesRef& ref) {
    if (!ref.hasId) {
        return Malformed("the multiplexor values (SG_MUL_VAL_) name no message identifier");
    }
    COutcome missing;
    CSIGData* signal = SignalNamed(
        ref.id, ref.named, ref.signal, "multiplexor values",
        [&] {
            return "the multiplexor values for message " + std::string(ref.id) +
                   " name no signal and multiplexor";
        },
        &missing);
    if (!signal) return missing;
    // These checks come after the signal lookup, so a statement naming an unknown signal reports
    // that first.
    if (!ref.badRange.empty()) {
        return Malformed("the multiplexor value range \"" + std::string(ref.badRange) +
                         "\" is not two numbers joined by a dash");
    }
    if (ref.ranges.empty()) {
        return Malformed("the multiplexor values for signal " + std::string(ref.signal) +
                         " give no value range");
    }
    CMuxValueRanges entry;
    entry.m_szMultiplexor.assign(TrimTrailingBlanks(ref.multiplexor));
    entry.m_vecRanges.assign(ref.ranges.begin(), ref.ranges.end());
    // Each statement adds its own entry, even when it names a multiplexor an earlier entry already
    // has.
    signal->MutableRare().m_vecMuxValues.push_back(std::move(entry));
    m_db.m_sources.Add(ESourceKind::kMuxValues, signal, MarkOf(m_statementSource));
    return Placed();
}

// "SIG_GROUP_ <id> <group> <repetitions> : <signal> <signal> ... ;"
void CDbcReader::Parse(const CStatement& statement, CSignalGroupRef* out) const {
    CTokenCursor tokens(StripFinalSemicolon(RestOf(statement)));
    if (!tokens.Take(' ', &out->id) || !IsAllDigits(out->id)) return;
    out->hasId = true;
    std::string_view colon;
    // wellFormed needs a name, digit-only repetitions and a colon standing alone; "G 1: S1" fails
    // at the colon. The signals are the blank-separated tokens after the colon.
    if (!tokens.Take(' ', &out->name) || !tokens.Take(' ', &out->repetitions) ||
        !IsAllDigits(out->repetitions) || !tokens.Take(' ', &colon) || colon != ":") {
        return;
    }
    out->wellFormed = true;
    std::string_view signal;
    while (tokens.Take(' ', &signal)) out->signals.push_back(signal);
}

CDbcReader::COutcome CDbcReader::Place(const CSignalGroupRef& ref) {
    // The dialect check comes before any other, so strict reading refuses every signal group.
    if (!m_dialect.tolerantKeywords) {
        return Malformed("signal groups (SIG_GROUP_) are not supported");
    }
    if (!ref.hasId) return Malformed("the signal group (SIG_GROUP_) names no message identifier");
    COutcome missing;
    const CMSGData* message = MessageNamed(ref.id, "signal group", &missing);
    if (!message) return missing;
    if (!ref.wellFormed) {
        return Malformed("the signal group of message " + std::string(ref.id) +
                         " is not written as <name> <repetitions> : <signals>");
    }
    CSignalGroupRecord group;
    // The group keeps the message's numeric identifier; the signal names are stored as written and
    // are not checked against the message.
    group.m_nMessageId = message->m_nId;
    group.m_szName.assign(ref.name);
    group.m_nRepetitions = ParseInteger(ref.repetitions);
    group.m_vecSignals.assign(ref.signals.begin(), ref.signals.end());
    m_db.m_vecSignalGroups.push_back(std::move(group));
    m_db.m_sources.Add(ESourceKind::kSignalGroup, &m_db, MarkOf(m_statementSource));
    return Placed();
}

}  // namespace kestrel
