/*
 * Runs the node tree's Add, Edit and Delete commands on one element found by its key, each turned
 * into edit commands pushed onto the document's undo stack. RunExplorerCommand takes the view's
 * document and caret key and hands them to RunElementCommand. That function looks the element up
 * and checks with ExplorerCommandApplies that the command fits its kind. It then adds, deletes,
 * opens the edit dialog for the kind, or passes Cut, Copy and Paste to RunClipboardCommand. Every
 * dialog runs through one shared runner, which SetEditDialogRunner can replace so the dialog is
 * answered without exec(). ConnectExplorerCommands wires the view's menu actions and marks each
 * connected, so the view may enable it.
 */
#include "ui/panes/tree/ExplorerCommands.h"

#include <QAction>
#include <QDialog>
#include <memory>
#include <vector>

#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/StructureEdits.h"
#include "ui/panes/tree/ClipboardCommands.h"
#include "ui/panes/tree/EditDialogs.h"
#include "ui/panes/tree/NodeListView.h"

namespace kestrel::ui {

namespace {

// A function-local static, built on first use and empty until SetEditDialogRunner stores a
// function.
EditDialogRunner& Runner() {
    static EditDialogRunner runner;
    return runner;
}

// An empty runner falls back to the dialog's own modal loop; a set one answers the dialog in its
// place and its result is taken as is.
int RunDialog(QDialog& dialog) {
    if (Runner()) {
        return Runner()(dialog);
    }
    return dialog.exec();
}

// Each edit runs its dialog; accepted tells whether it ended with OK, the
// result whether the database changed.
bool EditNode(CKestrel2Doc* doc, QWidget* parent, kestrel::CNODEData& node, bool& accepted) {
    // The dialog lives on the stack, so Fields() is read into the command before the dialog is
    // destroyed at the end of this function.
    CNODEEdit dialog(parent);
    dialog.Load(doc->m_database, node);
    accepted = RunDialog(dialog) == QDialog::Accepted;
    if (!accepted) {
        return false;
    }
    // An OK with nothing changed still pushes the command; whether the database really changed is
    // PushEdit's answer.
    return doc->PushEdit(std::make_unique<CNodeFieldsCommand>(doc, node.m_nKey, dialog.Fields()));
}

bool EditMessage(CKestrel2Doc* doc, QWidget* parent, kestrel::CMSGData& message, bool& accepted) {
    CMSGEdit dialog(parent);
    dialog.Load(doc->m_database, message);
    accepted = RunDialog(dialog) == QDialog::Accepted;
    if (!accepted) {
        return false;
    }
    // The field edit and the transmitter rename are pushed together under "Edit Message", so one
    // Undo reverts both.
    std::vector<std::unique_ptr<CEditCommand>> edits;
    edits.push_back(std::make_unique<CMessageFieldsCommand>(doc, message.m_nKey, dialog.Fields()));
    // The text typed as the transmitter renames the node that sends the
    // message, for all its messages.
    if (kestrel::CNODEData* transmitter = message.m_pTransmitter) {
        // Only a message with a transmitter gets the rename; without one, the typed transmitter
        // text is not used.
        edits.push_back(
            std::make_unique<CRenameNodeCommand>(doc, transmitter->m_nKey, dialog.Transmitter()));
    }
    return doc->PushEdits(std::move(edits), QStringLiteral("Edit Message"));
}

bool EditSignal(CKestrel2Doc* doc, QWidget* parent, kestrel::CSIGData& signal, bool& accepted) {
    CSIGEdit dialog(parent);
    dialog.Load(doc->m_database, signal);
    accepted = RunDialog(dialog) == QDialog::Accepted;
    if (!accepted) {
        return false;
    }
    return doc->PushEdit(
        std::make_unique<CSignalFieldsCommand>(doc, signal.m_nKey, dialog.Fields()));
}

bool EditElement(CKestrel2Doc* doc, QWidget* parent, kestrel::CDBCElementBase& element,
                 bool& accepted) {
    // Cleared first, so an element of any other kind reports neither acceptance nor a change.
    accepted = false;
    switch (element.GetKind()) {
        case kestrel::kKindNode:
            return EditNode(doc, parent, static_cast<kestrel::CNODEData&>(element), accepted);
        case kestrel::kKindMessage:
            return EditMessage(doc, parent, static_cast<kestrel::CMSGData&>(element), accepted);
        case kestrel::kKindSignal:
            return EditSignal(doc, parent, static_cast<kestrel::CSIGData&>(element), accepted);
        default:
            return false;
    }
}

}  // namespace

void SetEditDialogRunner(EditDialogRunner runner) {
    Runner() = std::move(runner);
}

int RunEditDialog(QDialog& dialog) {
    return RunDialog(dialog);
}

// The range check for Edit and Delete takes every kind whose value lies from kKindNode to
// kKindSignal, so it depends on message sitting between them in that numbering.
bool ExplorerCommandApplies(int id, int kind) {
    switch (id) {
        case ID_ADD_NODE:
            return kind == kestrel::kKindBus;
        case ID_ADD_MESSAGE:
            return kind == kestrel::kKindNode;
        case ID_ADD_SIGNAL:
            return kind == kestrel::kKindMessage;
        case ID_EDIT_ELEMENT:
        case ID_EDIT_CLEAR:
            return kind >= kestrel::kKindNode && kind <= kestrel::kKindSignal;
        default:
            return ClipboardCommandApplies(id, kind);
    }
}

bool RunElementCommand(CKestrel2Doc* doc, QWidget* parent, uint32_t key, int id) {
    // A null document or key 0 finds no element, and the command does nothing.
    kestrel::CDBCElementBase* element =
        doc != nullptr && key != 0 ? doc->m_database.FindByKey(key) : nullptr;
    if (element == nullptr || !ExplorerCommandApplies(id, element->GetKind())) {
        return false;
    }
    bool changed = false;
    bool shown = false;  // the element is to be shown with the property grid in front
    switch (id) {
        case ID_ADD_NODE:
        case ID_ADD_MESSAGE:
        case ID_ADD_SIGNAL: {
            const int kind = id == ID_ADD_NODE      ? kestrel::kKindNode
                             : id == ID_ADD_MESSAGE ? kestrel::kKindMessage
                                                    : kestrel::kKindSignal;
            // The edit step selects the new element.
            changed = doc->PushEdit(std::make_unique<CAddElementCommand>(doc, kind, key));
            shown = changed;
            // After a successful add the document's selection is the new element, so the
            // SelectElement below shows the new element rather than the item the command ran on.
            key = doc->SelectedKey();
            break;
        }
        case ID_EDIT_ELEMENT:
            // Also OK on an unchanged dialog shows the element.
            changed = EditElement(doc, parent, *element, shown);
            break;
        case ID_EDIT_CUT_ITEM:
        case ID_EDIT_COPY_ITEM:
        case ID_EDIT_PASTE_ITEM:
            // Returns at once: clipboard commands take no part in the selection step below.
            return RunClipboardCommand(doc, parent, key, id);
        default:
            // Any other id that passed ExplorerCommandApplies, ID_EDIT_CLEAR among them, deletes
            // the element as one undo step and selects nothing here.
            return doc->PushEdit(std::make_unique<CDeleteElementCommand>(doc, key));
    }
    if (shown) {
        // The new or edited element is shown everywhere, with what it now
        // holds, and the property grid comes to the front.
        doc->SelectElement(key, nullptr, ESelectScope::kPicked);
    }
    return changed;
}

bool RunExplorerCommand(CNodeListView* view, int id) {
    // The view is both the source of document and caret key and the parent of any dialog; a null
    // view runs nothing.
    return view != nullptr && RunElementCommand(view->BoundDocument(), view, view->CaretKey(), id);
}

void ConnectExplorerCommands(CNodeListView* view) {
    // Only these five ids are wired here; an id the menu has no action for is skipped and never
    // marked, so it stays disabled.
    for (const int id :
         {ID_ADD_NODE, ID_ADD_MESSAGE, ID_ADD_SIGNAL, ID_EDIT_ELEMENT, ID_EDIT_CLEAR}) {
        if (QAction* action = view->MenuAction(id)) {
            // The view is the connection's context object, so Qt drops the connection when the
            // view is destroyed and the lambda never runs on a dead view.
            QObject::connect(action, &QAction::triggered, view,
                             [view, id] { RunExplorerCommand(view, id); });
            view->MarkCommandConnected(id);
        }
    }
}

}  // namespace kestrel::ui
