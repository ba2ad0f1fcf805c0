#pragma once
// Edit-step commands that add and delete nodes, messages and signals. Each
// renumbers the keys of the whole tree in one pass (the key fields grow when a
// count no longer fits; a count that no 31-bit key can hold is refused), and
// undo puts back the same elements, the key layout and the largest message
// count the diagram was sized for, so that a save after undo writes the same
// bytes as before.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/Editing.h"
#include "core/model/ModelOps.h"
#include "ui/document/EditStep.h"

namespace kestrel::ui {

// "Node", "Message" or "Signal", as undo texts and boxes name an element kind.
QString KindText(int kind);

// Why an edit that would give the database counts more elements than its
// element keys can number is refused; what names the edit ("The node cannot be
// added", "Nothing was pasted").
QString KeyLayoutRefusal(const QString& what, const kestrel::CElementCounts& counts);

// Add Node (under the bus: in front of the pseudo-node when it stands last;
// the first node of a new database brings the pseudo-node after it, as a read
// file has it), Add Message (to a node, with the lowest identifier not yet
// used) and Add Signal (to a message, which grows to hold it when it is too
// short). parentKey names the bus, the node or the message; the new element
// is selected.
class CAddElementCommand : public CEditCommand {
  public:
    CAddElementCommand(CKestrel2Doc* doc, int kind, uint32_t parentKey);
    ~CAddElementCommand() override;
    QString Check() const override;
    bool IsNoOp() const override { return m_pParent == nullptr; }

    // The element added (in the tree after Redo, kept by the command after Undo).
    kestrel::CDBCElementBase* Element() const { return m_pElement; }

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    // Names the message added or whose signal is added to the edit step.
    void TellMessage(CEditScope& scope) const;
    int m_nKind;
    kestrel::CDBCElementBase* m_pParent = nullptr;
    kestrel::CDBCElementBase* m_pElement = nullptr;
    // Owned while out of the tree (before Redo and after Undo).
    std::unique_ptr<kestrel::CNODEData> m_pNode;
    std::unique_ptr<kestrel::CMSGData> m_pMessage;
    std::unique_ptr<kestrel::CSIGData> m_pSignal;
    size_t m_nIndex = 0;
    kestrel::CKeyLayout m_layoutBefore;
    int m_nMaxMessagesBefore = 0;
    int m_bHasNodesBefore = 0;
    // The pseudo-node a first node brings (owned while out of the tree).
    kestrel::CNODEData* m_pPseudo = nullptr;
    std::unique_ptr<kestrel::CNODEData> m_pPseudoNode;
    // The size of the message a new signal goes to, before and after.
    uint16_t m_nDlcBefore = 0;
    uint16_t m_nDlcAfter = 0;
};

// Delete: a node (not the pseudo-node) with its messages and signals, a
// message with its signals, or a signal, and out of every record naming it
// (kestrel::DeleteElement). What was selected elsewhere in the tree stays
// selected.
class CDeleteElementCommand : public CEditCommand {
  public:
    CDeleteElementCommand(CKestrel2Doc* doc, uint32_t key);
    ~CDeleteElementCommand() override;
    bool IsNoOp() const override { return m_pElement == nullptr; }

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    // Names the messages the delete changes to the edit step.
    void TellMessages(CEditScope& scope) const;

    kestrel::CDBCElementBase* m_pElement = nullptr;
    kestrel::CModelChange m_change;  // the delete, with the element while it is out
    kestrel::CKeyLayout m_layoutBefore;
};

}  // namespace kestrel::ui
