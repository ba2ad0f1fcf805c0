// The tolerant reader's own statements: extra transmitters, extended
// multiplexing, signal groups, and what it keeps as text.

#include <algorithm>

#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

void CDbcReader::Warn(std::string text) {
    // The strict reader gives no warnings: what it cannot read refuses the file.
    if (m_policy == EPolicy::kRefuse) return;
    m_vecWarnings.push_back({m_nLine, std::move(text)});
}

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
    if (unplaced) {
        m_vecRetries.push_back(
            {m_db.m_vecKeptStatements.size(), m_vecWarnings.size(), m_nStatement, m_current});
    }
    CKeptStatement kept;
    kept.m_nSection = section;
    kept.m_szText.assign(text);
    kept.m_bUnplaced = unplaced;
    kept.m_source = MarkOf(RangeOf(text));
    m_db.m_vecKeptStatements.push_back(std::move(kept));
    if (unplaced) Warn(std::string(why) + "; kept as text and written back as it is");
}

void CDbcReader::KeepUntilDefined(int section) {
    m_vecRetries.push_back({m_db.m_vecKeptStatements.size(), kNoWarning, m_nStatement, m_current});
    Keep(section, m_statement, false);
}

int CDbcReader::AddNode(std::string_view name, const std::string& why) {
    auto node = std::make_unique<CNODEData>(&m_db);
    node->m_szName.assign(name);
    node->m_bAddedByReader = true;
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
    m_db.RebuildIndexes();
    return static_cast<int>(index);
}

// Receivers the node list lacks become nodes at the end, in name order, so that
// where their names first appear (which a save reorders) does not change the
// node order: a saved file reads back the same.
void CDbcReader::AddReceiverNodes() {
    if (m_vecPendingReceivers.empty()) return;
    std::vector<std::string_view> names;
    for (const auto& [name, unused] : m_unknownReceivers) {
        if (m_db.FindNodeIndex(name) < 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (std::string_view name : names) AddNode(name, {});
    for (CSIGData* signal : m_vecPendingReceivers) {
        signal->m_arrReceivers.clear();
        LinkReceivers(*signal);
    }
}

int CDbcReader::CurrentFrameBytes() const {
    const CMSGData* message = m_pCurMessage;
    return message && message->m_nDlc > 8 ? message->m_nDlc : 8;
}

// "BO_TX_BU_ <id> : <node>,<node>,... ;"
int CDbcReader::HandleTransmitterList(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token) || !IsAllDigits(token)) {
        return Refuse("the transmitter list (BO_TX_BU_) names no message identifier");
    }
    CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
    if (!message) return RefuseNoMessage(token, "transmitter list");
    tokens.SkipBlanks();
    std::string_view names = tokens.Rest();
    if (names.empty() || names.front() != ':') {
        return Refuse("the transmitter list for message " + std::string(token) +
                      " has no colon before its nodes");
    }
    names.remove_prefix(1);
    std::vector<std::string> list;
    while (!names.empty()) {
        const size_t comma = names.find(',');
        std::string_view name = names.substr(0, comma);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) {
            name.remove_prefix(1);
        }
        name = TrimTrailingBlanks(name);
        if (!name.empty()) list.emplace_back(name);
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    // A later list for the same message adds its names.
    for (std::string& name : list) message->m_vecTransmitters.push_back(std::move(name));
    m_db.m_sources.Add(ESourceKind::kTransmitters, message, MarkOf(m_statementSource));
    return 1;
}

// "SG_MUL_VAL_ <id> <signal> <multiplexor> <from>-<to>, <from>-<to> ;"
int CDbcReader::HandleMuxValues(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token) || !IsAllDigits(token)) {
        return Refuse("the multiplexor values (SG_MUL_VAL_) name no message identifier");
    }
    CMSGData* message = m_db.FindMessageById(static_cast<uint64_t>(ParseInteger(token)));
    if (!message) return RefuseNoMessage(token, "multiplexor values");
    const std::string_view id = token;
    std::string_view name;
    std::string_view multiplexor;
    if (!tokens.Take(' ', &name) || !tokens.Take(' ', &multiplexor)) {
        return Refuse("the multiplexor values for message " + std::string(id) +
                      " name no signal and multiplexor");
    }
    CSIGData* signal = m_db.FindSignalOfId(message->m_nId, name);
    if (!signal) return RefuseNoSignal(id, name, "multiplexor values");
    CMuxValueRanges entry;
    entry.m_szMultiplexor.assign(TrimTrailingBlanks(multiplexor));
    tokens.SkipBlanks();
    std::string_view ranges = tokens.Rest();
    while (!ranges.empty()) {
        const size_t comma = ranges.find(',');
        std::string_view range = ranges.substr(0, comma);
        while (!range.empty() && (range.front() == ' ' || range.front() == '\t')) {
            range.remove_prefix(1);
        }
        range = TrimTrailingBlanks(range);
        if (!range.empty()) {
            const size_t dash = range.find('-');
            const std::string_view from = range.substr(0, dash);
            const std::string_view to =
                dash == std::string_view::npos ? from : range.substr(dash + 1);
            if (!IsAllDigits(from) || !IsAllDigits(to)) {
                return Refuse("the multiplexor value range \"" + std::string(range) +
                              "\" is not two numbers joined by a dash");
            }
            bool unsignedFrom = false;
            bool unsignedTo = false;
            entry.m_vecRanges.emplace_back(
                static_cast<uint64_t>(ParseIntegerWide(from, &unsignedFrom)),
                static_cast<uint64_t>(ParseIntegerWide(to, &unsignedTo)));
        }
        if (comma == std::string_view::npos) break;
        ranges.remove_prefix(comma + 1);
    }
    if (entry.m_vecRanges.empty()) {
        return Refuse("the multiplexor values for signal " + std::string(name) +
                      " give no value range");
    }
    signal->m_vecMuxValues.push_back(std::move(entry));
    m_db.m_sources.Add(ESourceKind::kMuxValues, signal, MarkOf(m_statementSource));
    return 1;
}

// "SIG_GROUP_ <id> <group> <repetitions> : <signal> <signal> ... ;"
int CDbcReader::HandleSignalGroup(std::string_view rest) {
    CTokenCursor tokens(StripFinalSemicolon(rest));
    std::string_view token;
    if (!tokens.Take(' ', &token) || !IsAllDigits(token)) {
        return Refuse("the signal group (SIG_GROUP_) names no message identifier");
    }
    const uint64_t id = static_cast<uint64_t>(ParseInteger(token));
    if (!m_db.FindMessageById(id)) return RefuseNoMessage(token, "signal group");
    CSignalGroupRecord group;
    group.m_nMessageId = id;
    std::string_view name;
    std::string_view repetitions;
    std::string_view colon;
    if (!tokens.Take(' ', &name) || !tokens.Take(' ', &repetitions) || !IsAllDigits(repetitions) ||
        !tokens.Take(' ', &colon) || colon != ":") {
        return Refuse("the signal group of message " + std::string(token) +
                      " is not written as <name> <repetitions> : <signals>");
    }
    group.m_szName.assign(name);
    group.m_nRepetitions = ParseInteger(repetitions);
    while (tokens.Take(' ', &token)) group.m_vecSignals.emplace_back(token);
    m_db.m_vecSignalGroups.push_back(std::move(group));
    m_db.m_sources.Add(ESourceKind::kSignalGroup, &m_db, MarkOf(m_statementSource));
    return 1;
}

long CDbcReader::KeepComment(size_t lineStart, std::string_view why) {
    std::string_view body;
    const long consumed = ExtractComment(lineStart, &body);
    if (consumed < 0) {
        Refuse(CommentTextFault(lineStart));
        return -1;
    }
    const std::string_view text = m_text.substr(lineStart, static_cast<size_t>(consumed));
    Keep(kKeptComments, text, !why.empty(), why);
    return consumed;
}

}  // namespace kestrel
