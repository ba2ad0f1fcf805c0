#pragma once
// The diagram's commands in the main frame: Print, Print Preview and the three
// zoom buttons act on the diagram of the active document window.

namespace kestrel::ui {

class CMainFrame;
class CKestrel2View;

// The diagram of frame's active document window, or null.
CKestrel2View* ActiveDiagram(const CMainFrame* frame);
// Runs command id on the active diagram; false when id is not a diagram command.
bool HandleDiagramCommand(CMainFrame* frame, int id);
// Enables the diagram commands while a document window is active and shows
// the zoom-mode buttons pressed while their mode is on.
void UpdateDiagramCommands(CMainFrame* frame);

}  // namespace kestrel::ui
