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

EditDialogRunner& Runner() {
    static EditDialogRunner runner;
    return runner;
}

int RunDialog(QDialog& dialog) {
    if (Runner()) {
        return Runner()(dialog);
    }
    return dialog.exec();
}

bool EditNode(CKestrel2Doc* doc, QWidget* parent, kestrel::CNODEData& node) {
    CNODEEdit dialog(parent);
    dialog.Load(doc->m_database, node);
    if (RunDialog(dialog) != QDialog::Accepted) {
        return false;
    }
    return doc->PushEdit(std::make_unique<CNodeFieldsCommand>(doc, node.m_nKey, dialog.Fields()));
}

bool EditMessage(CKestrel2Doc* doc, QWidget* parent, kestrel::CMSGData& message) {
    CMSGEdit dialog(parent);
    dialog.Load(doc->m_database, message);
    if (RunDialog(dialog) != QDialog::Accepted) {
        return false;
    }
    std::vector<std::unique_ptr<CEditCommand>> edits;
    edits.push_back(std::make_unique<CMessageFieldsCommand>(doc, message.m_nKey, dialog.Fields()));
    // The text typed as the transmitter renames the node that sends the
    // message, for all its messages.
    if (kestrel::CNODEData* transmitter = message.m_pTransmitter) {
        edits.push_back(
            std::make_unique<CRenameNodeCommand>(doc, transmitter->m_nKey, dialog.Transmitter()));
    }
    return doc->PushEdits(std::move(edits), QStringLiteral("Edit Message"));
}

bool EditSignal(CKestrel2Doc* doc, QWidget* parent, kestrel::CSIGData& signal) {
    CSIGEdit dialog(parent);
    dialog.Load(doc->m_database, signal);
    if (RunDialog(dialog) != QDialog::Accepted) {
        return false;
    }
    return doc->PushEdit(
        std::make_unique<CSignalFieldsCommand>(doc, signal.m_nKey, dialog.Fields()));
}

bool EditElement(CKestrel2Doc* doc, QWidget* parent, kestrel::CDBCElementBase& element) {
    switch (element.GetKind()) {
        case kestrel::kKindNode:
            return EditNode(doc, parent, static_cast<kestrel::CNODEData&>(element));
        case kestrel::kKindMessage:
            return EditMessage(doc, parent, static_cast<kestrel::CMSGData&>(element));
        case kestrel::kKindSignal:
            return EditSignal(doc, parent, static_cast<kestrel::CSIGData&>(element));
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
    kestrel::CDBCElementBase* element =
        doc != nullptr && key != 0 ? doc->m_database.FindByKey(key) : nullptr;
    if (element == nullptr || !ExplorerCommandApplies(id, element->GetKind())) {
        return false;
    }
    switch (id) {
        case ID_ADD_NODE:
            return doc->PushEdit(
                std::make_unique<CAddElementCommand>(doc, kestrel::kKindNode, key));
        case ID_ADD_MESSAGE:
            return doc->PushEdit(
                std::make_unique<CAddElementCommand>(doc, kestrel::kKindMessage, key));
        case ID_ADD_SIGNAL:
            return doc->PushEdit(
                std::make_unique<CAddElementCommand>(doc, kestrel::kKindSignal, key));
        case ID_EDIT_ELEMENT:
            if (!EditElement(doc, parent, *element)) {
                return false;
            }
            // The edited element is shown everywhere, with what it now holds.
            doc->SelectElement(key);
            return true;
        case ID_EDIT_CUT_ITEM:
        case ID_EDIT_COPY_ITEM:
        case ID_EDIT_PASTE_ITEM:
            return RunClipboardCommand(doc, parent, key, id);
        default:
            return doc->PushEdit(std::make_unique<CDeleteElementCommand>(doc, key));
    }
}

bool RunExplorerCommand(CNodeListView* view, int id) {
    return view != nullptr && RunElementCommand(view->BoundDocument(), view, view->CaretKey(), id);
}

void ConnectExplorerCommands(CNodeListView* view) {
    for (const int id :
         {ID_ADD_NODE, ID_ADD_MESSAGE, ID_ADD_SIGNAL, ID_EDIT_ELEMENT, ID_EDIT_CLEAR}) {
        if (QAction* action = view->MenuAction(id)) {
            QObject::connect(action, &QAction::triggered, view,
                             [view, id] { RunExplorerCommand(view, id); });
            view->MarkCommandConnected(id);
        }
    }
}

}  // namespace kestrel::ui
