#pragma once
// The edit step: every change to a document's database is one CEditCommand
// pushed on the document's QUndoStack with CKestrel2Doc::PushEdit. The step
// runs the command, keeps the database's bookkeeping right (lookup indexes,
// signal order, overlap marks, diagram layout), tells the panes and the
// diagram what changed, and so marks the document modified; Undo and Redo
// run the same command backwards and forwards.
//
// Writing a command
// -----------------
// 1. Derive from CEditCommand. The constructor takes the document and the
//    text of the Undo/Redo menu item ("Rename Signal") and captures all it
//    needs to go both ways: old and new values, and element keys rather than
//    pointers (keys are the same whenever the command runs, because every
//    command restores them on undo). A command that removes elements keeps
//    them (std::unique_ptr) so that undo puts the same objects back.
// 2. A command that adds, removes, moves or renumbers elements calls
//    SetStructural() in its constructor. The step then tells
//    kStructureAboutToChange before Redo/Undo and kStructureChanged after, so
//    the panes drop and rebuild their pointers into the tree. Such a command
//    says which key layout to number the tree with (scope.Renumber), and
//    restores the layout it found on undo.
// 3. Override Check() to refuse a change: return the text of the box to show
//    (the reader's text for what the reader would refuse). PushEdit shows it
//    and drops the command; nothing changes. Override IsNoOp() to drop a
//    command that would change nothing (for example a value typed again).
// 4. Override Redo(scope) and Undo(scope). Change the core model, then say
//    through scope what was touched; the step does the rest once the command
//    returns:
//      scope.ElementChanged(e)     own fields of e changed (kElementChanged);
//                                  a signal's name, start bit or length, or
//                                  a message's own fields, are laid out anew
//      scope.SignalsMoved(m)       start bit, length, byte order, multiplexing
//                                  or the signal list of m changed: its order
//                                  is sorted again, its overlap marks cleared
//                                  and set again, the diagram laid out again
//      scope.IndexesChanged()      the node or message lists changed
//                                  (RebuildIndexes); the model's renaming,
//                                  renumbering and deleting operations
//                                  (ModelOps.h) keep the indexes right
//                                  themselves
//      scope.LayoutChanged()       anything the diagram places changed
//      scope.Renumber(layout, removed)
//                                  give every element the key of its place
//                                  under layout; removed are the elements
//                                  just taken out (their keys go to 0). Every
//                                  pane hears of all key changes at once.
//      scope.Select(key)           element to select once the panes are told
//      scope.Select(element)       (the selection step, every pane follows);
//                                  a structural change also names it in
//                                  kStructureChanged. An element is resolved
//                                  to its key after renumbering.
//    Undo must leave the database exactly as it was before Redo, keys and
//    element order included; a save after Undo writes the same bytes.
//    A save that keeps the file's layout writes the writer's text again
//    only for the messages a run named: those of ElementChanged (a message,
//    a signal's message), SignalsMoved and MessageChanged. A run that
//    changes a message's statements another way (adds, removes or takes
//    signals from it; renames a node it names; changes attribute values it
//    holds) names it with MessageChanged or MessagesChanged; a run that
//    changes nothing of any message besides those names NoOtherMessage
//    (the node's or the network's own fields, definitions, value tables:
//    records of the whole database, which every save writes again). A
//    structural run that says none of these, and a run that names a node
//    or the bus alone, make the next save write everything again. A change
//    of the database outside a command reaches no save.

#include <QString>
#include <QUndoCommand>
#include <cstdint>
#include <vector>

#include "core/model/Database.h"
#include "core/model/ModelOps.h"
#include "ui/document/DocumentPane.h"

namespace kestrel::ui {

class CKestrel2Doc;

// What one run of a command touched; filled by the command, settled by the step.
class CEditScope {
  public:
    explicit CEditScope(CKestrel2Doc* doc) : m_pDoc(doc) {}

    void ElementChanged(const kestrel::CDBCElementBase* element);
    void SignalsMoved(kestrel::CMSGData* message);
    // The statements of message changed (a removed message too: only its
    // address is kept); every other message this run changed is named too.
    // Null names nothing.
    void MessageChanged(const kestrel::CMSGData* message) {
        if (message == nullptr) return;
        m_namedMessages.push_back(message);
        m_bMessagesNamed = true;
    }
    // The messages the model operation changed (kestrel::MessagesChangedBy):
    // after the operation, and before undoing it.
    void MessagesChanged(const kestrel::CModelChange& change);
    // No message changed besides those named: the rest of the run changed
    // records of the whole database.
    void NoOtherMessage() { m_bMessagesNamed = true; }
    void IndexesChanged() { m_bIndexes = true; }
    void LayoutChanged() { m_bLayout = true; }
    void Renumber(const kestrel::CKeyLayout& layout,
                  std::vector<kestrel::CDBCElementBase*> removed = {});
    void Select(uint32_t key) { m_nSelectKey = key; }
    void Select(const kestrel::CDBCElementBase* element) { m_pSelectElement = element; }

    CKestrel2Doc* Document() const { return m_pDoc; }

  private:
    friend class CEditCommand;
    // Indexes, keys, signal order, overlap marks, layout: in that order.
    void Settle();

    CKestrel2Doc* m_pDoc;
    std::vector<uint32_t> m_changedKeys;
    std::vector<kestrel::CMSGData*> m_movedMessages;
    std::vector<const kestrel::CMSGData*> m_namedMessages;  // only their address is used
    bool m_bMessagesNamed = false;
    // Messages whose signals' labels or list changed, for the layout pass.
    std::vector<const kestrel::CMSGData*> m_labelMessages;
    bool m_bIndexes = false;
    bool m_bLayout = false;
    bool m_bRenumber = false;
    kestrel::CKeyLayout m_renumberLayout;
    std::vector<kestrel::CDBCElementBase*> m_removed;
    uint32_t m_nSelectKey = 0;
    const kestrel::CDBCElementBase* m_pSelectElement = nullptr;
};

class CEditCommand : public QUndoCommand {
  public:
    CEditCommand(CKestrel2Doc* doc, const QString& text);

    // Empty when the change may be made, else the text of the refusal box.
    virtual QString Check() const { return {}; }
    // True when the command would change nothing.
    virtual bool IsNoOp() const { return false; }

    bool IsStructural() const { return m_bStructural; }
    CKestrel2Doc* Document() const { return m_pDoc; }

    void redo() final;
    void undo() final;

  protected:
    virtual void Redo(CEditScope& scope) = 0;
    virtual void Undo(CEditScope& scope) = 0;
    void SetStructural(bool structural = true) { m_bStructural = structural; }
    // The element of key in the document's database when it is of kind, else null.
    kestrel::CDBCElementBase* FindElement(uint32_t key, int kind) const;

  private:
    void Run(bool forward);

    // Tells the document's kept layout what this run changed.
    void TellKeptLayout(const CEditScope& scope) const;

    CKestrel2Doc* m_pDoc;
    bool m_bStructural = false;
};

}  // namespace kestrel::ui
