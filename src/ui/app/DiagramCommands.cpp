/*
 * Routes the print and zoom commands to the diagram view in the active child frame, and keeps
 * those actions in step with it. HandleDiagramCommand claims just its five ids and leaves every
 * other id to its caller. UpdateDiagramCommands enables the actions only while a diagram is
 * active, checks the one zoom mode that is on, and shows that mode's hint as the idle text. Both
 * are called after each handled command and on each zoom-mode change.
 */
#include "ui/app/DiagramCommands.h"

#include <QAction>

#include "ui/app/Kestrel2App.h"
#include "ui/app/MainFrame.h"
#include "ui/diagram/Kestrel2View.h"
#include "ui/platform/Commands.h"
#include "ui/platform/PendingEdits.h"

namespace kestrel::ui {

CKestrel2View* ActiveDiagram(const CMainFrame* frame) {
    if (frame == nullptr || frame->ActiveChildFrame() == nullptr) return nullptr;
    return qobject_cast<CKestrel2View*>(frame->ActiveChildFrame()->View());
}

// Returns true for these ids even when no diagram is active, so the command is treated as handled
// and only the command states are refreshed.
bool HandleDiagramCommand(CMainFrame* frame, int id) {
    switch (id) {
        case ID_FILE_PRINT:
        case ID_FILE_PRINT_PREVIEW:
        case ID_ZOOM_IN_MODE:
        case ID_ZOOM_OUT_MODE:
        case ID_ZOOM_FIT:
            break;
        default:
            return false;
    }
    CKestrel2View* view = ActiveDiagram(frame);
    if (view != nullptr) {
        switch (id) {
            case ID_FILE_PRINT:
                // Pending edits are stored before printing or previewing, though not before
                // zooming.
                StorePendingEdits();
                view->OnFilePrint(CKestrel2App::Instance()->Printer());
                break;
            case ID_FILE_PRINT_PREVIEW:
                StorePendingEdits();
                view->OnFilePrintPreview(CKestrel2App::Instance()->Printer());
                break;
            case ID_ZOOM_IN_MODE:
                view->OnZoomInMode();
                break;
            case ID_ZOOM_OUT_MODE:
                view->OnZoomOutMode();
                break;
            // The first switch narrows id to five values, so the default here is ID_ZOOM_FIT.
            default:
                view->OnZoomFit();
                break;
        }
    }
    UpdateDiagramCommands(frame);
    return true;
}

void UpdateDiagramCommands(CMainFrame* frame) {
    if (frame == nullptr) return;
    CKestrel2View* view = ActiveDiagram(frame);
    for (const int id :
         {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_ZOOM_IN_MODE, ID_ZOOM_OUT_MODE, ID_ZOOM_FIT}) {
        if (QAction* action = frame->Action(id)) action->setEnabled(view != nullptr);
    }
    // With no view the mode is 0, which matches neither zoom mode, so both checks clear.
    const int mode = view != nullptr ? view->ZoomMode() : 0;
    // The mode's hint stays in the message pane while the mode is on (a
    // command's prompt shows over it only while the pointer is on the command).
    frame->SetIdleText(view != nullptr ? view->ZoomModeText() : QString());
    for (const auto& [id, on] :
         {std::pair{int(ID_ZOOM_IN_MODE), mode == CZoomView::kZoomInMode},
          std::pair{int(ID_ZOOM_OUT_MODE), mode == CZoomView::kZoomOutMode}}) {
        if (QAction* action = frame->Action(id)) {
            // Made checkable on every update so the action can show the mode's check, whatever
            // state it was created in.
            action->setCheckable(true);
            action->setChecked(on);
        }
    }
}

}  // namespace kestrel::ui
