/*
 * Builds the texts the panes show for records kept beside the tree. Extra transmitters are names
 * resolved to nodes through the database, then joined after the message's own transmitter.
 * Multiplexor value ranges are written from the signal's own list. Signal groups are found by
 * scanning the database's group records for the signal's message and name.
 */
#include "core/model/RecordTexts.h"

#include <algorithm>

namespace kestrel {

std::vector<CNODEData*> ExtraTransmitters(const CDBCFileOperate& db, const CMSGData& message) {
    std::vector<CNODEData*> nodes;
    for (const std::string& name : message.m_vecTransmitters) {
        CNODEData* node = db.FindNode(name);
        // Names that find no node are dropped, and so is the message's own transmitter, which
        // TransmittersText puts first. A node named twice is kept once, at its first place.
        if (node == nullptr || node == message.m_pTransmitter) continue;
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
    }
    return nodes;
}

std::string TransmittersText(const CDBCFileOperate& db, const CMSGData& message) {
    // With no transmitter the text starts empty, so the first extra transmitter gets no leading
    // comma.
    std::string text = message.m_pTransmitter != nullptr ? message.m_pTransmitter->m_szName : "";
    for (const CNODEData* node : ExtraTransmitters(db, message)) {
        if (!text.empty()) text += ',';
        text += node->m_szName;
    }
    return text;
}

std::string MuxValuesText(const CSIGData& signal) {
    std::string text;
    for (const CMuxValueRanges& ranges : signal.MuxValues()) {
        if (!text.empty()) text += "; ";
        text += ranges.m_szMultiplexor;
        for (size_t i = 0; i < ranges.m_vecRanges.size(); ++i) {
            const auto& [from, to] = ranges.m_vecRanges[i];
            // For multiplexor Mux with ranges (1,3) and (5,5) this gives "Mux 1-3, 5"; a second
            // multiplexor follows after "; ".
            text += i == 0 ? " " : ", ";
            text += std::to_string(from);
            if (to != from) text += '-' + std::to_string(to);
        }
    }
    return text;
}

std::string SignalGroupsText(const CSIGData& signal) {
    std::string text;
    const CMSGData* message = signal.m_pMessage;
    if (message == nullptr || message->m_pDatabase == nullptr) return text;
    for (const CSignalGroupRecord& group : message->m_pDatabase->m_vecSignalGroups) {
        // A group belongs to the signal's message when its identifier matches, and lists the
        // signal by name.
        if (group.m_nMessageId != message->m_nId) continue;
        const auto& names = group.m_vecSignals;
        if (std::find(names.begin(), names.end(), signal.m_szName) == names.end()) continue;
        if (!text.empty()) text += ", ";
        text += group.m_szName;
    }
    return text;
}

std::string AddedNodeText(const CNODEData& node) {
    return node.m_szName +
           ": added when the file was opened; the file's node list does not name it";
}

}  // namespace kestrel
