#pragma once
// The operations that rename, renumber and delete elements. Each one fixes
// every record that names the element, so that no record goes on naming a
// name, an identifier or an element that is gone:
//   - the signals' receivers and their receivers texts (a node),
//   - the messages' extra transmitters ("BO_TX_BU_", a node),
//   - the environment variables' access nodes (a node),
//   - the multiplexor value ranges of a message's signals ("SG_MUL_VAL_", a signal),
//   - the signal groups ("SIG_GROUP_", a message and its signals),
//   - the statements a tolerant read keeps as text that name a node, a message
//     or a signal (values of attributes kept as text, "BA_REL_",
//     "SIG_TYPE_REF_", "CAT_").
// Comments, attribute values and value descriptions live on their element
// and follow it without a fix.
//
// Each operation reports what it changed (CModelChange): the element's own
// field before and after and every record as it was, so that UndoChange puts
// the database back exactly as it was, and a window can say what happened.
// The operations keep the lookup indexes right; keys are the caller's: after a
// delete and after its undo, renumber (CDBCFileOperate::RenumberKeys).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/Database.h"
#include "core/model/Element.h"

namespace kestrel {

enum class EModelOp : int {
    kNone = 0,
    kRenameNode,
    kRenameMessage,
    kRenameSignal,
    kChangeMessageId,
    kDelete,
};

// Items of one record list that an operation changed or took out, each as it
// was, at its index in the list before the operation.
template <typename T>
struct CListEdits {
    std::vector<std::pair<size_t, T>> m_changed;
    std::vector<std::pair<size_t, T>> m_removed;
};

// What one operation changed. Move-only: a delete owns the element while it
// is out of the tree.
struct CModelChange {
    EModelOp m_op = EModelOp::kNone;
    CDBCElementBase* m_pElement = nullptr;
    std::string m_szNameBefore, m_szNameAfter;  // renames
    uint64_t m_nIdBefore = 0, m_nIdAfter = 0;   // an identifier change

    // A delete: where the element stood and the element while out of the tree.
    CDBCElementBase* m_pParent = nullptr;
    size_t m_nIndex = 0;
    std::unique_ptr<CNODEData> m_pNode;
    std::unique_ptr<CMSGData> m_pMessage;
    std::unique_ptr<CSIGData> m_pSignal;
    int m_bHasNodesBefore = 0;

    // Every record the operation changed, as it was before.
    struct CReceivers {
        CSIGData* m_pSignal = nullptr;
        std::vector<CNODEData*> m_arrReceivers;
        std::string m_szReceivers;
    };
    std::vector<CReceivers> m_receivers;
    std::vector<std::pair<CMSGData*, std::vector<std::string>>> m_transmitters;
    std::vector<std::pair<CSIGData*, std::vector<CMuxValueRanges>>> m_muxValues;
    std::vector<std::pair<size_t, std::string>> m_accessNodes;  // environment variable index
    CListEdits<CSignalGroupRecord> m_groups;
    CListEdits<CKeptStatement> m_kept;

    // False when the operation was refused (a pseudo-node, an element that is
    // not in the tree) and changed nothing.
    bool Done() const { return m_op != EModelOp::kNone; }
    // Records besides the element that the operation changed, and that it
    // took out because they named only what was deleted.
    size_t RecordsChanged() const;
    size_t RecordsRemoved() const;
    // In words, for a status line: "3 records naming it changed, 1 removed";
    // empty when no record changed.
    std::string RecordsText() const;
};

// Renames node and every mention of its name. Refused (nothing done) for the
// pseudo-node. The name is not checked: see NodeRenameRefusal (EditRules.h).
[[nodiscard]] CModelChange RenameNode(CDBCFileOperate& db, CNODEData& node,
                                      std::string_view newName);
// Renames message; no record names a message by its name.
[[nodiscard]] CModelChange RenameMessage(CDBCFileOperate& db, CMSGData& message,
                                         std::string_view newName);
// Renames signal and every mention of it in its message's records.
[[nodiscard]] CModelChange RenameSignal(CDBCFileOperate& db, CSIGData& signal,
                                        std::string_view newName);
// Gives message the identifier newId, and every record naming the message
// the new identifier. Where two messages share an identifier, a record is
// the message's when it names one of the message's signals or, naming none
// of another, when the message is the first with the identifier (as the
// reader resolves it).
[[nodiscard]] CModelChange ChangeMessageId(CDBCFileOperate& db, CMSGData& message, uint64_t newId);
// Takes element (a node other than the pseudo-node, a message or a signal)
// out of the tree with everything below it, and out of every record: a node
// out of receivers, transmitter lists and access nodes; records naming only
// what is deleted go (signal groups of a deleted message, multiplexor value
// ranges whose multiplexor is deleted, kept statements naming a deleted
// element); a deleted signal leaves its message's signal groups.
[[nodiscard]] CModelChange DeleteElement(CDBCFileOperate& db, CDBCElementBase& element);
// Whether DeleteElement takes element out (else it refuses and changes nothing).
[[nodiscard]] bool CanDelete(const CDBCFileOperate& db, const CDBCElementBase& element);

// The messages whose statements change changed, as a file holds them: the
// message renamed, renumbered or deleted, or the message of a signal; the
// messages a node transmits (its messages) and those whose signals it
// receives or whose extra transmitter lists name it; the messages of the
// signals whose multiplexor value ranges changed. Records of the whole
// database (signal groups, access nodes, kept statements) belong to no
// message. Asked while change holds its records: after the operation and
// before UndoChange.
std::vector<const CMSGData*> MessagesChangedBy(const CModelChange& change);

// Puts back everything change changed (a deleted element in its place), so
// that the database is as it was before the operation; change is spent.
void UndoChange(CDBCFileOperate& db, CModelChange& change);

}  // namespace kestrel
