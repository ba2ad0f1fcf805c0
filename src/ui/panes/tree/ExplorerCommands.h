#pragma once
// The editing commands of the node tree's "Explorer" menu: Add Node, Add
// Message, Add Signal, Edit.... and Delete, each on the tree's caret item and
// each one step of the document's undo stack. Cut, Copy and Paste stay
// disabled.

#include <functional>

class QDialog;

namespace kestrel::ui {

class CNodeListView;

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

}  // namespace kestrel::ui
