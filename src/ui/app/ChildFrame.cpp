/*
 * Defines the MDI window that holds one document's diagram view. The window deletes itself when
 * closed. When it is activated, it binds the main frame's panes to its document. On close, it asks
 * to save only when it is the document's last frame and the application is not closing without
 * asking. It then reports its closing to the application once; m_bClosed guards against a second
 * report.
 */
#include "ui/app/ChildFrame.h"

#include <QCloseEvent>
#include <QIcon>

#include "ui/app/DiagramCommands.h"
#include "ui/app/Kestrel2App.h"
#include "ui/app/MainFrame.h"
#include "ui/diagram/Kestrel2View.h"
#include "ui/document/Kestrel2Doc.h"

namespace kestrel::ui {

namespace {

// The document's view: the bus diagram.
QWidget* CreateView(CKestrel2Doc* doc, QWidget* parent) {
    auto* view = new CKestrel2View(doc, parent);
    // Each change of zoom mode refreshes the main frame's diagram commands, so their checks and
    // idle text follow the view.
    QObject::connect(view, &CZoomView::ZoomModeChanged, view,
                     [] { UpdateDiagramCommands(CKestrel2App::MainFrameOf()); });
    return view;
}

}  // namespace

QString ShownTitle(const QWidget* window) {
    // Works on a copy of the title, because replace changes its string in place.
    return QString(window->windowTitle())
        .replace(QStringLiteral("[*]"),
                 window->isWindowModified() ? QStringLiteral("*") : QString());
}

CChildFrame::CChildFrame(CKestrel2Doc* doc, QWidget* parent)
    : QMdiSubWindow(parent), m_pDocument(doc) {
    setAttribute(Qt::WA_DeleteOnClose);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/kestrel-document-16.png"));
    icon.addFile(QStringLiteral(":/icons/kestrel-document-32.png"));
    setWindowIcon(icon);
    setWidget(CreateView(doc, this));
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::OnMDIActivate(bool active) {
    // A window that is losing activation, or has already closed, leaves the panes bound as they
    // are.
    if (!active || m_bClosed || m_pDocument == nullptr) {
        return;
    }
    if (CMainFrame* frame = CKestrel2App::MainFrameOf()) {
        frame->BindPanes(m_pDocument);
    }
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    // The last window of a modified document asks whether to save it.
    CKestrel2App* owner = CKestrel2App::Instance();
    // The save question comes before the base close, so a refusal (SaveModified false) ignores the
    // event and the window stays open.
    if (!m_bClosed && owner != nullptr && !owner->ClosingWithoutQuestion() &&
        owner->FramesOf(m_pDocument).size() == 1 && !owner->SaveModified(m_pDocument)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    // The base handler may leave the event unaccepted. In that case nothing is reported, and a
    // second accepted close does not report again.
    if (!event->isAccepted() || m_bClosed) {
        return;
    }
    m_bClosed = true;
    if (CKestrel2App* app = CKestrel2App::Instance()) {
        app->OnFrameClosed(this);
    }
}

}  // namespace kestrel::ui
