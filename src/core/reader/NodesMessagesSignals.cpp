/*
 * Reads node lists (BU_), messages (BO_) and signals (SG_) into m_db. HandleMessage sets
 * m_pCurMessage, and each following HandleSignal attaches its signal to that message, so signals
 * must come after their message; a message that fails to read clears it. When the dialect allows
 * unlistedNodes, a transmitter or receiver missing from the node list becomes a node added by the
 * reader. A node list read after such nodes is placed before them, and unknown receivers wait in
 * m_vecPendingReceivers and m_unknownReceivers until AddReceiverNodes runs. LinkReceivers reuses
 * the last resolved receiver text through a memo.
 */
#include <algorithm>
#include <iterator>

#include "core/model/EditRules.h"
#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

namespace {

// "a<sep1>b<sep2>": the text after the opening character up to the first
// separator, and from there up to the closing one (or the end).
void SplitPair(std::string_view token, char open, char middle, char close, std::string_view* first,
               std::string_view* second) {
    // Worked cases: "(0.5,-40)" gives "0.5" and "-40"; "[0|255]" gives "0" and "255"; "(2)" has no
    // middle separator and gives "2" and an empty second text.
    if (!token.empty() && token.front() == open) token.remove_prefix(1);
    const size_t mid = FindByte(token, middle);
    if (mid == std::string_view::npos) {
        *first = token.substr(0, FindByte(token, close));
        *second = {};
        return;
    }
    *first = token.substr(0, mid);
    const std::string_view rest = token.substr(mid + 1);
    *second = rest.substr(0, FindByte(rest, close));
}

}  // namespace

// Empty tokens and pseudo-node names are skipped. A name is dropped with a warning when it was
// already read in this list, or when m_db already holds it as a node the reader did not add. A
// node the reader added under the same name does not count as listed, so the name gets its own
// entry here.
std::vector<std::unique_ptr<CNODEData>> CDbcReader::ReadNodeList(std::string_view rest) {
    std::vector<std::unique_ptr<CNODEData>> nodes;
    CTextMap<int> listed;
    CTokenCursor tokens(rest);
    std::string_view token;
    size_t length = 0;
    while (tokens.Take(' ', &token, &length)) {
        if (length == 0 || IsPseudoNodeName(token)) continue;
        // A name listed again is the same node (a node the reader added for a
        // message before the list is listed here for the first time).
        const int known = m_db.FindNodeIndex(token);
        // The emplace runs first on every token, so a name is recorded as listed even when the
        // second test drops it.
        const bool listedBefore =
            !listed.emplace(token, 0).second ||
            (known >= 0 && !m_db.m_arrNodes[static_cast<size_t>(known)]->m_bAddedByReader);
        if (listedBefore) {
            Warn("node " + std::string(token) +
                 " is listed more than once in the node list (BU_): read as one node");
            continue;
        }
        auto node = std::make_unique<CNODEData>(&m_db);
        node->m_szName.assign(token);
        // Every node from one list carries the mark of the whole BU_ statement.
        node->m_source = MarkOf(m_statementSource);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

CDbcReader::COutcome CDbcReader::HandleNodes(const CStatement& statement) {
    const std::string_view rest = RestOf(statement);
    // A reader-added node at the end means messages came before this list and added nodes, so the
    // list must go in front of them.
    if (!m_db.m_arrNodes.empty() && m_db.m_arrNodes.back()->m_bAddedByReader) {
        return HandleNodesAfterAdded(rest);
    }
    // Listed nodes are appended and then closed by a pseudo-node; AddNode later inserts new nodes
    // before that pseudo-node.
    for (auto& node : ReadNodeList(rest)) m_db.AppendNode(std::move(node));
    auto pseudo = std::make_unique<CNODEData>(&m_db);
    pseudo->m_szName.assign(kPseudoNodeName);
    m_db.AppendNode(std::move(pseudo));
    return Placed();
}

// A node list after nodes the tolerant reader added (for messages before it):
// its nodes go before the added ones and its pseudo-node after them, the order
// a saved file, whose node list comes first, reads back in.
CDbcReader::COutcome CDbcReader::HandleNodesAfterAdded(std::string_view rest) {
    auto& nodes = m_db.m_arrNodes;
    // The insert point steps back over the trailing run of reader-added nodes. Example: with [X,
    // Y], both added, and "BU_: A B", the result is [A, B, X, Y, pseudo].
    size_t at = nodes.size();
    while (at > 0 && nodes[at - 1]->m_bAddedByReader) --at;
    std::vector<std::unique_ptr<CNODEData>> listed = ReadNodeList(rest);
    nodes.insert(nodes.begin() + static_cast<ptrdiff_t>(at),
                 std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
    auto pseudo = std::make_unique<CNODEData>(&m_db);
    pseudo->m_szName.assign(kPseudoNodeName);
    nodes.push_back(std::move(pseudo));
    // The insert into the middle bypasses AppendNode, so the indexes are rebuilt by hand.
    m_db.RebuildIndexes();
    return Placed();
}

CDbcReader::COutcome CDbcReader::HandleMessage(const CStatement& statement) {
    // Signals after a message that could not be read are not its own.
    m_pCurMessage = nullptr;
    auto message = std::make_unique<CMSGData>(&m_db);
    message->m_source = MarkOf(m_statementSource);
    CTokenCursor tokens(RestOf(statement));
    std::string_view token;
    std::string_view transmitter;
    bool hasTransmitter = false;
    // An empty token still uses up one of the four positions, because continue in this for loop
    // advances count.
    for (int count = 1; count <= 4; ++count) {
        size_t length = 0;
        if (!tokens.Take(' ', &token, &length)) break;
        if (length == 0) continue;
        switch (count) {
            case 1:
                message->m_nId = static_cast<uint64_t>(ParseInteger(token));
                break;
            case 2:
                // With looseMarks, "ENGINE : 8" keeps "ENGINE" and skips the lone colon. In every
                // other case the last character, normally the colon of "ENGINE:", is cut off.
                if (m_dialect.looseMarks && token.back() != ':') {
                    // "NAME : size": the colon stands apart.
                    message->m_szName.assign(token);
                    tokens.SkipBlanks();
                    if (tokens.Rest().substr(0, 1) == ":") tokens.Skip(1);
                    break;
                }
                message->m_szName.assign(token.substr(0, token.size() - 1));
                break;
            case 3: {
                // The size is checked against kMaxMessageSize before it is narrowed to uint16_t,
                // so a large or negative value is refused rather than wrapped.
                const int64_t size = ParseAtol(token);
                if (size < 0 || size > kMaxMessageSize) {
                    return Malformed("message " + message->m_szName + " has a size of " +
                                     std::to_string(size) + " bytes, outside 0 to " +
                                     std::to_string(kMaxMessageSize));
                }
                message->m_nDlc = static_cast<uint16_t>(size);
                break;
            }
            case 4:
                transmitter = token;
                hasTransmitter = true;
                break;
        }
    }
    // A line without a transmitter takes the first node.
    int nodeIndex =
        hasTransmitter ? m_db.FindNodeIndex(transmitter) : (m_db.m_arrNodes.empty() ? -1 : 0);
    // A named transmitter is added with a warning. With no transmitter the index is negative only
    // when there are no nodes at all, and then a pseudo-node is added without a warning as node 0.
    if (nodeIndex < 0 && m_dialect.unlistedNodes) {
        if (hasTransmitter) {
            nodeIndex = AddNode(transmitter, "transmitter \"" + std::string(transmitter) +
                                                 "\" of message " + message->m_szName +
                                                 " is not in the node list");
        } else {
            nodeIndex = AddNode(kPseudoNodeName, {});
        }
    }
    if (nodeIndex < 0) {
        if (hasTransmitter) {
            return Unresolved("transmitter \"" + std::string(transmitter) + "\" of message " +
                              message->m_szName + " is not in the node list");
        }
        return Unresolved("message " + message->m_szName +
                          " names no transmitter and no node list (BU_) comes before it");
    }
    CNODEData* node = m_db.m_arrNodes[static_cast<size_t>(nodeIndex)].get();
    message->m_pTransmitter = node;
    CMSGData* raw = message.get();
    // The lookup runs before the append, so sameId is the earlier message with this identifier.
    // After the append, first may be either message, and other is whichever of the two first is
    // not.
    const CMSGData* sameId = m_db.FindMessageById(raw->m_nId);
    m_db.AppendMessage(nodeIndex, std::move(message));
    if (sameId) {
        // The first in node order takes what names the identifier.
        const CMSGData* first = m_db.FindMessageById(raw->m_nId);
        const CMSGData* other = first == raw ? sameId : raw;
        Warn("messages " + first->m_szName + " and " + other->m_szName +
             " have the same identifier " + std::to_string(raw->m_nId) +
             ": comments and attribute values naming it go to " + first->m_szName +
             ", those naming a signal to the message that has it");
    }
    raw->m_arrSignals.reserve(SignalsFollowing());
    // The message becomes current only after every check has passed, so the signals that follow
    // attach here.
    m_pCurMessage = raw;
    return Placed();
}

CDbcReader::COutcome CDbcReader::HandleSignal(const CStatement& statement) {
    auto signal = std::make_unique<CSIGData>(&m_db);
    signal->m_source = MarkOf(m_statementSource);
    CTokenCursor tokens(RestOf(statement));
    std::string_view token;
    // The four texts are gathered first so that one number kind can be chosen for all of them once
    // the line is read.
    std::string_view numberTexts[4];  // factor, offset, minimum, maximum
    int p = 0;
    // Positions run 0 name, 1 multiplexing mark or colon, 2 bit layout, 3 (factor,offset), 4
    // [min|max], 5 unit, 6 receivers. A break inside the switch advances p, and the break at
    // position 6 leaves the loop.
    while (p <= 6) {
        size_t length = 0;
        if (p == 6) {
            // The receivers run to the end of the line; blanks around commas allowed.
            tokens.SkipBlanks();
            if (tokens.AtEnd()) break;
            signal->m_szReceivers.assign(TrimTrailingBlanks(tokens.Rest()));
            LinkReceivers(*signal);
            break;
        }
        if (!tokens.Take(' ', &token, &length)) break;
        switch (p) {
            case 0:
                signal->m_szName.assign(token);
                break;
            case 1: {
                if (token == ":") break;
                // "m0:" or "M:": the colon written onto the multiplexing mark.
                const bool glued = m_dialect.looseMarks && token.size() > 1 && token.back() == ':';
                if (glued) token.remove_suffix(1);
                if (token == "M") {
                    signal->m_nMuxMode = kMuxMultiplexor;
                } else if (m_dialect.looseMarks && token == "m") {
                    signal->m_nMuxMode = kMuxMultiplexor;
                    Warn("signal " + signal->m_szName +
                         " is marked \"m\" without a value: read as the multiplexor (M)");
                } else {
                    // The last mark read holds, as for the mode and value.
                    const bool alsoMultiplexor = m_dialect.looseMarks && token.size() > 2 &&
                                                 token.front() == 'm' && token.back() == 'M';
                    signal->m_nMuxMode =
                        alsoMultiplexor ? kMuxMultiplexedMultiplexor : kMuxMultiplexed;
                    // Example: "m3" gives mode kMuxMultiplexed and value 3.
                    signal->m_nMuxValue = static_cast<int32_t>(ParseInteger(token.substr(1)));
                }
                if (glued) break;
                // Because p is not advanced, the next token is read again as position 1. For "SG_
                // S M : 0|8@1+", "M" sets the mode, then ":" breaks and p moves to 2.
                continue;  // the colon follows at the same position
            }
            case 2: {
                const size_t bar = FindByte(token, '|');
                const size_t at = FindByte(token, '@');
                // Layout "start|length@order sign". Example: "7|16@0-" gives start 7, length 16,
                // byte order 0 and m_bSigned 1, while "0|8@1+" gives start 0, length 8, order 1
                // and m_bSigned 0.
                signal->m_nStartBit = static_cast<int32_t>(ParseInteger(token.substr(0, bar)));
                // Without a bar, the length stays at the value the signal was constructed with.
                int64_t length = signal->m_nLength;
                if (bar != std::string_view::npos) {
                    // When '@' comes before the bar, the length text runs to the end of the token.
                    const std::string_view len = at == std::string_view::npos || at < bar
                                                     ? token.substr(bar + 1)
                                                     : token.substr(bar + 1, at - bar - 1);
                    length = ParseInteger(len);
                }
                // A length the model cannot hold is refused, never cut; the strict
                // reader's own limit (byte 7) comes first.
                const bool holdable = length >= 0 && length <= kMaxSignalLength;
                if (!holdable && (m_dialect.wideFrames || length < 0)) {
                    return Malformed("signal " + signal->m_szName + " has a length of " +
                                         std::to_string(length) + " bits, outside 0 to " +
                                         std::to_string(kMaxSignalLength),
                                     SignalOutOfRangeText(signal->m_szName));
                }
                // A length that cannot be held is stored as 0 here; the frame check below still
                // compares the unclipped length.
                signal->m_nLength = holdable ? static_cast<uint16_t>(length) : 0;
                if (at != std::string_view::npos && at + 1 < token.size()) {
                    signal->m_nByteOrder = static_cast<EByteOrder>(
                        static_cast<uint8_t>(ParseInteger(token.substr(at + 1, 1))));
                }
                signal->m_bSigned = !token.empty() && token.back() == '+' ? 0 : 1;
                // Example: a message with DLC 64 gives 64 bytes of room, while DLC 4 or 8 gives 8.
                // Here an overrun or a zero length only warns.
                if (m_dialect.wideFrames) {
                    // Frames of any length; the signal's room is its own frame's.
                    const int bytes = CurrentFrameBytes();
                    // One that does not fit stays in its message all the same, as
                    // every peer keeps it.
                    if (signal->m_nLength >
                        SignalBitsAvailable(signal->m_nStartBit, signal->m_nByteOrder, bytes)) {
                        Warn("signal " + signal->m_szName + " (start bit " +
                             std::to_string(signal->m_nStartBit) + ", " +
                             std::to_string(signal->m_nLength) +
                             " bits) runs past the end of its frame of " + std::to_string(bytes) +
                             " bytes");
                    } else if (signal->m_nLength == 0) {
                        Warn("signal " + signal->m_szName + " has a length of 0 bits");
                    }
                } else if (length >
                           SignalBitsAvailable(signal->m_nStartBit, signal->m_nByteOrder)) {
                    // The error text tells a start bit outside 0 to 63 apart from a signal that
                    // starts inside the frame but runs past byte 7.
                    const bool outside = signal->m_nStartBit < 0 || signal->m_nStartBit > 63;
                    return Malformed(outside ? "signal " + signal->m_szName + " starts at bit " +
                                                   std::to_string(signal->m_nStartBit) +
                                                   ", outside bytes 0 to 7"
                                             : "signal " + signal->m_szName + " runs past byte 7",
                                     SignalOutOfRangeText(signal->m_szName));
                }
                // Zero length is refused only in the strict dialect; the wide branch above only
                // warned.
                if (signal->m_nLength == 0 && !m_dialect.wideFrames) {
                    return Malformed("signal " + signal->m_szName + " has a length of 0 bits",
                                     SignalSizeZeroText(signal->m_szName));
                }
                break;
            }
            case 3:
                SplitPair(token, '(', ',', ')', &numberTexts[0], &numberTexts[1]);
                break;
            case 4:
                SplitPair(token, '[', '|', ']', &numberTexts[2], &numberTexts[3]);
                break;
            case 5:
                signal->m_szUnit.assign(token);
                break;
        }
        ++p;
    }

    // The numbers are floating when any of the four texts is written so.
    const bool floating =
        std::any_of(std::begin(numberTexts), std::end(numberTexts), LooksFloating);
    CSigNumber* slots[4] = {&signal->m_factor, &signal->m_offset, &signal->m_minimum,
                            &signal->m_maximum};
    if (floating) {
        signal->m_nNumberKind = ENumberKind::Float;
        for (int i = 0; i < 4; ++i) *slots[i] = CSigNumber::FromDouble(ParseAtof(numberTexts[i]));
    } else {
        for (int i = 0; i < 4; ++i)
            *slots[i] = ParseSigNumber(numberTexts[i], ENumberKind::Integer);
    }
    signal->KeepNumberTexts(numberTexts);

    CMSGData* message = m_pCurMessage;
    // At position 6, LinkReceivers may have queued this signal as pending. It is taken off the
    // queue because the signal is destroyed with its unique_ptr when the Malformed below returns,
    // and AddReceiverNodes must not touch it.
    if (!message && !m_vecPendingReceivers.empty() &&
        m_vecPendingReceivers.back() == signal.get()) {
        m_vecPendingReceivers.pop_back();
    }
    if (!message) {
        return Malformed("signal " + signal->m_szName + " comes before any message (BO_)");
    }
    signal->m_pMessage = message;
    message->AppendSignal(std::move(signal));
    return Placed();
}

void CDbcReader::LinkReceivers(CSIGData& signal) {
    // The signals of a message mostly list the receivers the one before listed.
    CReceiversMemo& memo = m_receiversMemo;
    // The memo is reused only when the receiver text matches and the node count is unchanged;
    // added nodes could change how the names resolve.
    if (memo.valid && memo.nodeCount == m_db.m_arrNodes.size() &&
        memo.text == signal.m_szReceivers) {
        signal.m_arrReceivers = memo.nodes;
        return;
    }
    bool unlisted = false;
    m_scratchIndices.clear();
    std::string_view text = signal.m_szReceivers;
    while (!text.empty()) {
        const size_t comma = FindByte(text, ',');
        std::string_view name = text.substr(0, comma);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        name = TrimTrailingBlanks(name);
        if (!name.empty()) {
            const size_t before = m_scratchIndices.size();
            // FindNodeIndices appends the indices it finds for the name. When it appends none and
            // unlistedNodes is off, the name is dropped without a warning.
            m_db.FindNodeIndices(name, m_scratchIndices);
            if (m_dialect.unlistedNodes && m_scratchIndices.size() == before) {
                unlisted = true;
                // Linked once the whole file is read: see AddReceiverNodes.
                if (m_unknownReceivers.emplace(name, 0).second) {
                    Warn("receiver \"" + std::string(name) + "\" of signal " + signal.m_szName +
                         " is not in the node list; node " + std::string(name) + " added");
                }
                if (m_vecPendingReceivers.empty() || m_vecPendingReceivers.back() != &signal) {
                    m_vecPendingReceivers.push_back(&signal);
                }
            }
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Receivers follow the node order, each node once.
    std::sort(m_scratchIndices.begin(), m_scratchIndices.end());
    m_scratchIndices.erase(std::unique(m_scratchIndices.begin(), m_scratchIndices.end()),
                           m_scratchIndices.end());
    signal.m_arrReceivers.reserve(m_scratchIndices.size());
    for (int index : m_scratchIndices) {
        signal.m_arrReceivers.push_back(m_db.m_arrNodes[static_cast<size_t>(index)].get());
    }
    // A list naming a node the list lacks warns and waits for that node: read anew.
    memo.valid = !unlisted;
    // Storing the memo is skipped when a receiver is unknown, so a later signal with the same text
    // goes through the lookup again and is queued as well.
    if (memo.valid) {
        memo.text = signal.m_szReceivers;
        memo.nodes = signal.m_arrReceivers;
        memo.nodeCount = m_db.m_arrNodes.size();
    }
}

}  // namespace kestrel
