#pragma once
// The editing commands of the node tree's "Explorer" menu: Add Node, Add
// Message, Add Signal, Edit.... and Delete, each on the tree's caret item and
// each one step of the document's undo stack. Cut, Copy and Paste are in
// ClipboardCommands.h.

#include <cstdint>
#include <functional>

class QDialog;
class QWidget;

namespace kestrel::ui {

class CKestrel2Doc;
class CNodeListView;

// Whether command id (ENodeListCommand) acts on an element of kind: Add Node
// on the bus, Add Message on a node, Add Signal on a message, Edit.... and
// Delete on a node, message or signal; Cut, Copy and Paste as
// ClipboardCommandApplies says.
bool ExplorerCommandApplies(int id, int kind);

// Runs command id on the element of key in doc's database; dialogs open over
// parent. Nothing runs when the element is not of the command's kind. True
// when the database changed.
bool RunElementCommand(CKestrel2Doc* doc, QWidget* parent, uint32_t key, int id);

// Connects the menu's editing commands of view to RunExplorerCommand.
void ConnectExplorerCommands(CNodeListView* view);

// Runs command id (ENodeListCommand) on view's caret item. A command whose
// caret item is not of the kind it acts on does not run. True when the
// database changed.
bool RunExplorerCommand(CNodeListView* view, int id);

// How the edit dialogs are run: QDialog::exec() unless replaced (tests answer
// the dialog themselves); returns QDialog::Accepted or Rejected. An empty
// function restores exec().
using EditDialogRunner = std::function<int(QDialog&)>;
void SetEditDialogRunner(EditDialogRunner runner);
// Runs an edit dialog as the runner says.
int RunEditDialog(QDialog& dialog);

}  // namespace kestrel::ui
