#pragma once
// Structure edits of the element tree: new nodes, messages and signals with
// the fields an added element starts with, putting elements into the tree and
// taking them out whole (so that an undo puts the same objects back), and the
// key layout that holds the counts. Renaming, renumbering and deleting, which
// fix the records naming an element, are in ModelOps.h.
//
// None of these touches keys or lookup indexes: after a structure edit the
// caller renumbers (CDBCFileOperate::RenumberKeys with FitKeyLayout) and
// rebuilds the indexes (RebuildIndexes).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Database.h"
#include "core/model/Element.h"

namespace kestrel {

// A new element is named by its kind's prefix and the lowest number from 1 on
// that gives a name no other element of its scope has (nodes: every node;
// messages: every message; signals: the signals of its message), so that
// the saved file names it with a DBC identifier that finds it alone.
inline constexpr std::string_view kNewNodePrefix = "NewNode_";
inline constexpr std::string_view kNewMessagePrefix = "NewMSG_";
inline constexpr std::string_view kNewSignalPrefix = "NewSIG_";

// A node without messages, comment or attribute values.
[[nodiscard]] std::unique_ptr<CNODEData> NewNode(CDBCFileOperate& db);
// The pseudo-node that stands for no transmitter and no receiver, as a read
// file ends its node list with it.
[[nodiscard]] std::unique_ptr<CNODEData> NewPseudoNode(CDBCFileOperate& db);
// The pseudo-node of db (the last node of that name), null when it has none.
CNODEData* FindPseudoNode(const CDBCFileOperate& db);
// A message of transmitter with identifier id, size 0 and no signals.
[[nodiscard]] std::unique_ptr<CMSGData> NewMessage(CDBCFileOperate& db, CNODEData& transmitter,
                                                   uint64_t id);
// A signal of message: start bit 0, length 1, Motorola, unsigned, whole
// numbers all 0, the empty unit "", received by the pseudo-node when db has
// one, no comment.
[[nodiscard]] std::unique_ptr<CSIGData> NewSignal(CDBCFileOperate& db, CMSGData& message);

// The lowest identifier that no message of db has, so that what the file
// attaches to an identifier (comments, attributes, value descriptions) finds
// the new message alone.
uint64_t LowestFreeMessageId(const CDBCFileOperate& db);

// Where a new node goes in the node list: in front of the pseudo-node when it
// stands last, else at the end.
size_t NewNodePosition(const CDBCFileOperate& db);

// Puts element at index of its list (with everything below it); Take* takes
// it out again and hands it back whole. A signal put in or taken out leaves
// its message's start-bit order and overlap marks right.
void InsertNode(CDBCFileOperate& db, size_t index, std::unique_ptr<CNODEData> node);
[[nodiscard]] std::unique_ptr<CNODEData> TakeNode(CDBCFileOperate& db, size_t index);
void InsertMessage(CNODEData& node, size_t index, std::unique_ptr<CMSGData> message);
[[nodiscard]] std::unique_ptr<CMSGData> TakeMessage(CNODEData& node, size_t index);
void InsertSignal(CMSGData& message, size_t index, std::unique_ptr<CSIGData> signal);
[[nodiscard]] std::unique_ptr<CSIGData> TakeSignal(CMSGData& message, size_t index);

// Position of element in its list (node list, node's messages, message's
// signals), or -1 when it is not there.
ptrdiff_t IndexOfNode(const CDBCFileOperate& db, const CNODEData* node);
ptrdiff_t IndexOfMessage(const CNODEData& node, const CMSGData* message);
ptrdiff_t IndexOfSignal(const CMSGData& message, const CSIGData* signal);

// Clears the overlap marks of message's signals, sorts them by start bit and
// marks the overlapping ones again.
void RemarkOverlaps(CMSGData& message);

// The receivers text a signal shows: its receiving nodes' names joined by ",".
std::string ReceiversText(const CSIGData& signal);

// The largest number of messages of one node and of signals of one message.
struct CElementCounts {
    int m_nNodes = 0;
    int m_nMaxMessages = 0;
    int m_nMaxSignals = 0;
};
CElementCounts CountElements(const CDBCFileOperate& db);

// The key layout for a tree of counts: layout as it stands while every count
// fits its field (the fields only grow), else one computed for the counts (and
// at least maxMessages message numbers). False when no layout of 31 bits holds
// the counts; layout is then unchanged.
bool FitKeyLayout(const CElementCounts& counts, int maxMessages, CKeyLayout& layout);

}  // namespace kestrel
