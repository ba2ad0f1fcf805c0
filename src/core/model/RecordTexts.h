#pragma once
// How the panes show what a tolerant read keeps beside the element tree: a
// message's extra transmitters, a signal's multiplexor value ranges and the
// signal groups that list it.

#include <string>
#include <vector>

#include "core/model/Database.h"
#include "core/model/Element.h"

namespace kestrel {

// The nodes besides its transmitter that a message's "BO_TX_BU_" line names,
// in the line's order (names that name no node are left out).
std::vector<CNODEData*> ExtraTransmitters(const CDBCFileOperate& db, const CMSGData& message);

// Every transmitter of a message, the first one first, joined by ",".
std::string TransmittersText(const CDBCFileOperate& db, const CMSGData& message);

// The value ranges of a signal's multiplexors: "Mux 1-3, 5" (a range of one
// value as that value), one multiplexor after another separated by "; ".
std::string MuxValuesText(const CSIGData& signal);

// The names of the signal groups of the signal's message that list it,
// joined by ", ".
std::string SignalGroupsText(const CSIGData& signal);

// The note on a node that the tolerant reader added (shown until the node is
// edited).
std::string AddedNodeText(const CNODEData& node);

}  // namespace kestrel
