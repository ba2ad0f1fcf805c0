/*
 * Shows the document's diagram in the zoomable scroll area. OnDraw hands the visible logical
 * rectangle to PaintDiagram, and OnDrawOverlay then draws the route animation's dots on top in
 * device pixels. A left click outside zoom mode selects through the document. The document's
 * SelectionChanged, DatabaseChanged and LayoutChanged signals come back here to repaint the
 * changed elements, drop state that points into the database, or resize the canvas. A selected
 * signal starts a timer that moves a position along its routes by kAnimationStep units per tick.
 * m_bFollowBus keeps the window on the bus corner until the user scrolls, zooms, clicks or presses
 * a key.
 */
#include "ui/diagram/Kestrel2View.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTimerEvent>
#include <QToolTip>

#include "core/model/RecordTexts.h"
#include "ui/diagram/DiagramPainter.h"
#include "ui/diagram/ZoomCursors.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/tree/ClipboardCommands.h"
#include "ui/panes/tree/ExplorerCommands.h"
#include "ui/panes/tree/NodeListView.h"
#include "ui/platform/Commands.h"
#include "ui/platform/CoreText.h"

namespace kestrel::ui {

using kestrel::CDBCElementBase;
using kestrel::CSIGData;

namespace {

// Above this many changed rectangles one repaint of the window is cheaper.
constexpr size_t kMaxDirtyRects = 256;

}  // namespace

// m_pDocument is a QPointer, so it becomes null if the document is destroyed, and the view's null
// checks then return early.
CKestrel2View::CKestrel2View(CKestrel2Doc* doc, QWidget* parent)
    : CZoomView(parent), m_pDocument(doc) {
    setObjectName(QStringLiteral("DocumentView"));
    setFocusPolicy(Qt::StrongFocus);
    SetZoomCursor(ZoomCursor(kZoomOutCursor));

    // The menu is parented to the view, so Qt deletes it with the view. Every action starts
    // disabled; contextMenuEvent enables the ones that apply just before each popup.
    m_pContextMenu = new QMenu(QStringLiteral("Edit"), this);
    // The editing commands of the node tree, on the element the right click hit.
    const struct {
        int id;
        const char* text;
    } elementItems[] = {
        {ID_ADD_NODE, "Add Node"},     {ID_ADD_MESSAGE, "Add Message"},
        {ID_ADD_SIGNAL, "Add Signal"}, {ID_EDIT_ELEMENT, "Edit...."},
        {ID_EDIT_CLEAR, "&Delete"},
    };
    for (const auto& item : elementItems) {
        QAction* action = m_pContextMenu->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        action->setEnabled(false);
        const int id = item.id;
        // The lambda reads m_nMenuKey when the action fires, not when it is connected, so the
        // command acts on the element that contextMenuEvent last recorded (0 for none).
        connect(action, &QAction::triggered, this,
                [this, id] { RunElementCommand(m_pDocument, this, m_nMenuKey, id); });
        // Both tables insert every command id here, so the lookups in contextMenuEvent always find
        // an action.
        m_contextActions.insert(item.id, action);
    }
    m_pContextMenu->addSeparator();
    const struct {
        int id;
        const char* text;
        QKeySequence::StandardKey key;
    } items[] = {
        {ID_EDIT_CUT, "Cu&t\tCtrl+X", QKeySequence::Cut},
        {ID_EDIT_COPY, "&Copy\tCtrl+C", QKeySequence::Copy},
        {ID_EDIT_PASTE, "&Paste\tCtrl+V", QKeySequence::Paste},
    };
    for (const auto& item : items) {
        QAction* action = m_pContextMenu->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        action->setEnabled(false);
        const int id = item.id;
        connect(action, &QAction::triggered, this,
                [this, id] { RunClipboardCommand(m_pDocument, this, m_nMenuKey, id); });
        m_contextActions.insert(item.id, action);
    }

    // Without a document the view paints nothing, and its handlers return early.
    if (doc != nullptr) {
        connect(doc, &CKestrel2Doc::SelectionChanged, this, &CKestrel2View::OnSelectionChanged);
        connect(doc, &CKestrel2Doc::DatabaseChanged, this, &CKestrel2View::OnDatabaseChanged);
        connect(doc, &CKestrel2Doc::LayoutChanged, this, &CKestrel2View::OnLayoutChanged);
    }
    // A drag of a scroll bar is the user's own position.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        // actionTriggered fires for user drags and clicks on the bar, not for setValue calls, so
        // ShowBus and CentreOnLogical scrolling by code does not end the following.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_bFollowBus = false; });
    }
    // Run at construction so the extent and scroll position are set before the first paint.
    OnInitialUpdate();
}

CKestrel2View::~CKestrel2View() = default;

// ---------------------------------------------------------------- extent

void CKestrel2View::OnInitialUpdate() {
    if (!m_pDocument) return;
    kestrel::CDiagramLayout& layout = m_pDocument->m_diagram;
    // Recomputed on every call, so a database that gains its first node leaves bus-only mode here.
    m_bBusOnly = m_pDocument->m_database.m_bHasNodes == 0;
    if (m_bBusOnly) {
        const QSize client = viewport()->size();
        // Without nodes the layout places the bus to fit the viewport before the canvas size is
        // read from the metrics.
        layout.PlaceBusInClient(client.width(), client.height());
    }
    // SetLogicalExtent resets the zoom to 1, so each call (a resize in bus-only mode, or a layout
    // change without nodes) drops any zoom.
    SetLogicalExtent(layout.m_metrics.m_nCanvasWidth, layout.m_metrics.m_nCanvasHeight);
    ShowBus();
}

void CKestrel2View::ShowBus() {
    // Horizontal minimum and vertical maximum bring the bottom-left corner of the canvas into the
    // window. Bus-only mode skips this because its bus already runs across the window.
    if (m_bFollowBus && !m_bBusOnly) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
}

void CKestrel2View::OnLayoutChanged() {
    if (!m_pDocument) return;
    const kestrel::CDiagramMetrics& metrics = m_pDocument->m_diagram.m_metrics;
    const QSize canvas(metrics.m_nCanvasWidth, metrics.m_nCanvasHeight);
    // The first test catches a move out of bus-only mode, and the second a move to no nodes; both
    // rebuild the extent at zoom 1. If the canvas size is unchanged, zoom and scroll stay as they
    // are and the view only repaints.
    if (m_bBusOnly || m_pDocument->m_database.m_bHasNodes == 0) {
        OnInitialUpdate();
    } else if (CanvasSize() != canvas) {
        // An edit that changes the canvas keeps the zoom, and what was in the
        // middle of the window stays there: the diagram is laid out from its
        // bottom left corner (the bus lies a fixed distance above the bottom
        // edge), so a taller canvas moves everything down by the difference.
        const QPointF centre =
            GetLogicalCentre() + QPointF(0, canvas.height() - CanvasSize().height());
        // Example: the canvas grows from 1000 to 1200 units high while the window centre is at
        // logical (300, 400); the new centre is (300, 600), which shows the same content. ShowBus
        // then overrides this centre while the view still follows the bus.
        ChangeLogicalExtent(canvas.width(), canvas.height(), centre);
        ShowBus();
    }
    // The repaint runs in every case, because the layout can change without the canvas size
    // changing.
    viewport()->update();
}

void CKestrel2View::resizeEvent(QResizeEvent* event) {
    // The base call updates the scroll bar ranges for the new size first, so ShowBus sets the
    // extremes of the right ranges.
    CZoomView::resizeEvent(event);
    if (m_bBusOnly) OnInitialUpdate();  // the bus runs across the window
    ShowBus();
}

void CKestrel2View::wheelEvent(QWheelEvent* event) {
    // Scrolling or zooming with the wheel ends the following of the bus.
    m_bFollowBus = false;
    CZoomView::wheelEvent(event);
}

void CKestrel2View::keyPressEvent(QKeyEvent* event) {
    m_bFollowBus = false;
    CZoomView::keyPressEvent(event);
}

// ---------------------------------------------------------------- painting

void CKestrel2View::OnDraw(QPainter& painter, const QRect& clip, double scale) {
    if (!m_pDocument) return;
    // m_bScalableLines stays false on screen, so pens keep their device width at any zoom; only
    // PaintPage sets it.
    CDiagramPaintOptions options;
    options.m_background = palette().color(QPalette::Base);
    options.m_text = palette().color(QPalette::Text);
    // scale is the smaller axis scale of the view's mapping, in device pixels per logical unit.
    options.m_fScale = scale;
    PaintDiagram(painter, m_pDocument->m_database, m_pDocument->m_diagram, clip, options);
}

void CKestrel2View::OnDrawOverlay(QPainter& painter, const QRect& deviceClip) {
    // Nothing is drawn before the first tick (position 0) or when the database has no nodes. The
    // painter works in device coordinates here, so each point of the trail is mapped by hand.
    if (!m_pDocument || m_pAnimSignal == nullptr || m_nAnimPos <= 0 ||
        m_pDocument->m_database.m_bHasNodes == 0) {
        return;
    }
    // The trail of dots so far, 3 units apart, on each route.
    const QTransform map = LogicalToDevice();
    // The area grows by 3 pixels each way, so dots just outside the clip whose circle reaches into
    // it are still drawn.
    const QRectF area = QRectF(deviceClip).adjusted(-3, -3, 3, 3);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const kestrel::CRoute& route : m_animRoutes) {
        // Each route is walked as five segments. The first four are skipped when the box around
        // their end points misses the area; the fifth is drawn without that test.
        for (int k = 1; k <= 5; ++k) {
            // Segment k covers the distances [len[k-1], len[k]); the last runs on.
            const int from = std::max(route.m_nLen[k - 1], kAnimationStep);
            // The end is capped at the current position, so only the trail travelled so far
            // appears. len[k]-1 stops a segment's last dot from being drawn again at the next
            // segment's start.
            const int to = k == 5 ? m_nAnimPos : std::min(route.m_nLen[k] - 1, m_nAnimPos);
            if (k < 5) {
                const QPointF a = map.map(QPointF(route.m_pt[k - 1].x, route.m_pt[k - 1].y));
                const QPointF b = map.map(QPointF(route.m_pt[k].x, route.m_pt[k].y));
                if (!QRectF(a, b).normalized().adjusted(-3, -3, 3, 3).intersects(area)) continue;
            }
            // Rounds from up to a multiple of the step, so on every repaint the dots sit at the
            // same distances (3, 6, 9, ...); for example, from 10 gives (10 + 2) / 3 * 3 = 12.
            const int first = (from + kAnimationStep - 1) / kAnimationStep * kAnimationStep;
            for (int d = first; d <= to; d += kAnimationStep) {
                const kestrel::CLPoint p = kestrel::CDiagramLayout::PointOnRoute(route, d);
                const QPoint at = map.map(QPointF(p.x, p.y)).toPoint();
                if (!area.contains(at)) continue;
                // Each dot is one pixel in kRgbDot colour, then a 4 by 4 pixel circle with a black
                // pen and a white fill around it.
                painter.setPen(ToQColor(kestrel::kRgbDot));
                painter.drawPoint(at);
                painter.setPen(Qt::black);
                painter.setBrush(Qt::white);
                painter.drawEllipse(QRect(at.x() - 2, at.y() - 2, 4, 4));
            }
        }
    }
}

// ---------------------------------------------------------------- selection

CDBCElementBase* CKestrel2View::HitTest(const QPoint& p) const {
    if (!m_pDocument) return nullptr;
    // The layout checks the logical coordinates against the database's elements and returns null
    // when nothing is hit.
    return m_pDocument->m_diagram.HitTest(m_pDocument->m_database, p.x(), p.y());
}

void CKestrel2View::SelectElement(CDBCElementBase* e) {
    if (!m_pDocument || e == nullptr) return;
    // Stopping first clears the old trail while m_pAnimSignal still names its signal.
    StopAnimation();
    // The flag is true only around the document's selection step, so if OnSelectionChanged runs
    // during this call it neither stops the animation nor scrolls to the element.
    m_bOwnSelection = true;
    m_pDocument->SelectElement(e->m_nKey, nullptr, ESelectScope::kEverywhere);
    m_bOwnSelection = false;
    // The animation starts only when, after the step, the layout shows the signal as selected.
    if (e->GetKind() == kestrel::kKindSignal &&
        m_pDocument->m_diagram.StateOf(*e) == kestrel::kStateSelected) {
        m_pAnimSignal = static_cast<const CSIGData*>(e);
        m_pDocument->m_diagram.BuildRoutes(*m_pAnimSignal, m_animRoutes);
        // The longest route sets where the run ends, so shorter routes have their full trail drawn
        // before the run stops.
        m_nAnimLimit = m_pDocument->m_diagram.GetLongestRoute(*m_pAnimSignal);
        m_nAnimPos = 0;
        // QBasicTimer sends ticks to timerEvent every kAnimationPeriod milliseconds; calling start
        // on a running timer restarts it.
        m_animTimer.start(kAnimationPeriod, this);
    }
}

void CKestrel2View::OnSelectionChanged(uint32_t key) {
    if (!m_pDocument) return;
    // A selection made in another pane ends the trail and scrolls the new element into view.
    if (!m_bOwnSelection) {
        StopAnimation();
        // Chosen in another pane: the highlight is brought into the window.
        if (key != 0) RevealElement(m_pDocument->m_database.FindByKey(key));
    }
    // Both paths repaint only the elements that the layout reports as changed in display state.
    InvalidateElements(m_pDocument->m_diagram.Changed());
}

void CKestrel2View::RevealElement(const CDBCElementBase* e) {
    const kestrel::CDiagramLayout& layout = m_pDocument->m_diagram;
    // A node shows its own box; a signal and a message both show the message's box. Null and other
    // kinds return without scrolling.
    const kestrel::CMSGData* message = nullptr;
    kestrel::CLRect box{};
    switch (e != nullptr ? e->GetKind() : kestrel::kKindNone) {
        case kestrel::kKindNode:
            if (const auto* g = layout.Geometry(*static_cast<const kestrel::CNODEData*>(e))) {
                box = g->m_rcBox;
            }
            break;
        case kestrel::kKindSignal:
            message = static_cast<const CSIGData*>(e)->m_pMessage;
            break;
        case kestrel::kKindMessage:
            message = static_cast<const kestrel::CMSGData*>(e);
            break;
        default:
            return;
    }
    if (message != nullptr) {
        if (const auto* g = layout.Geometry(*message)) box = g->m_rcBox;
    }
    // An element without geometry leaves box zeroed, and this test treats that as empty.
    if (box.right <= box.left || box.bottom <= box.top) return;
    const QRect target(QPoint(box.left, box.top), QPoint(box.right, box.bottom));
    // Only the box's centre has to be visible. Otherwise the window centres on the box and stops
    // following the bus.
    if (ToLogicalRect(viewport()->rect()).contains(target.center())) return;
    m_bFollowBus = false;
    CentreOnLogical(QPointF(target.center()));
}

void CKestrel2View::OnDatabaseChanged(EDatabaseChange change, uint32_t key) {
    (void)key;
    if (change == EDatabaseChange::kStructureAboutToChange) {
        // Nothing may point into the tree while it changes.
        m_animTimer.stop();
        // The state is reset directly, not through StopAnimation, whose InvalidateDots would read
        // the signal. With the position at 0, the full repaint below wipes any dots.
        m_pAnimSignal = nullptr;
        m_animRoutes.clear();
        m_nAnimPos = 0;
        // With the tip cleared, a ToolTip event shows nothing until the next mouse move computes a
        // new tip.
        m_strTip.clear();
    }
    viewport()->update();
}

void CKestrel2View::InvalidateLogical(const std::vector<QRect>& rects) {
    // Past kMaxDirtyRects, one full update replaces many small ones.
    if (rects.size() > kMaxDirtyRects) {
        viewport()->update();
        return;
    }
    const QRect window = viewport()->rect();
    for (const QRect& r : rects) {
        // Each logical rectangle is mapped outward to device pixels, padded by 2 pixels and
        // clipped to the window; rectangles wholly off screen are skipped.
        const QRect device = ToDeviceRect(r).adjusted(-2, -2, 2, 2) & window;
        if (!device.isEmpty()) viewport()->update(device);
    }
}

void CKestrel2View::InvalidateElements(const std::vector<CDBCElementBase*>& elements) {
    if (!m_pDocument) return;
    const kestrel::CDiagramLayout& layout = m_pDocument->m_diagram;
    std::vector<QRect> rects;
    for (const CDBCElementBase* e : elements) {
        // Gathering stops once the list passes the limit, since InvalidateLogical will then
        // repaint the whole window anyway. A signal can still push its route rectangles past the
        // limit.
        if (rects.size() > kMaxDirtyRects) break;
        rects.push_back(ElementExtent(layout, *e));
        if (e->GetKind() == kestrel::kKindSignal) {
            // A signal's routes run beyond its own extent, so their thin rectangles are added too.
            AppendRouteRects(layout, static_cast<const CSIGData&>(*e), rects);
        }
    }
    InvalidateLogical(rects);
}

// ---------------------------------------------------------------- animation

void CKestrel2View::StopAnimation() {
    // Dots exist only once the position is past 0. InvalidateDots must run before m_pAnimSignal is
    // cleared, because it reads the signal's routes.
    if (m_pAnimSignal != nullptr && m_nAnimPos > 0) InvalidateDots();
    m_animTimer.stop();
    m_pAnimSignal = nullptr;
    m_animRoutes.clear();
    m_nAnimPos = 0;
}

void CKestrel2View::InvalidateDots() {
    // The trail lies along the routes.
    if (!m_pDocument || m_pAnimSignal == nullptr) return;
    std::vector<QRect> rects;
    AppendRouteRects(m_pDocument->m_diagram, *m_pAnimSignal, rects);
    for (const QRect& r : rects) {
        // The 4-pixel padding covers the circle drawn around each dot, which reaches past the
        // route's thin rectangle.
        const QRect device = ToDeviceRect(r).adjusted(-4, -4, 4, 4) & viewport()->rect();
        if (!device.isEmpty()) viewport()->update(device);
    }
}

void CKestrel2View::timerEvent(QTimerEvent* event) {
    // Only m_animTimer's ticks are handled here; other timers go to the base class.
    if (event->timerId() == m_animTimer.timerId()) {
        OnAnimationTick();
        return;
    }
    CZoomView::timerEvent(event);
}

void CKestrel2View::OnAnimationTick() {
    // A tick after the animation state was reset finds no signal and stops the timer.
    if (!m_pDocument || m_pAnimSignal == nullptr) {
        m_animTimer.stop();
        return;
    }
    m_nAnimPos += kAnimationStep;
    // Example: with a longest route of 100 units, the ticks reach 3, 6, ..., 99, and the 34th
    // tick, at 102, ends the run after about 0.7 seconds.
    if (m_nAnimPos >= m_nAnimLimit) {
        InvalidateDots();  // the repaint wipes the dots
        // With the position at 0 the coming repaint draws no trail, so the areas InvalidateDots
        // marked come back without dots.
        m_nAnimPos = 0;
        m_animTimer.stop();
        return;
    }
    // Without nodes the position still advances to its limit, but nothing is drawn, as in
    // OnDrawOverlay.
    if (m_pDocument->m_database.m_bHasNodes == 0) return;
    // Only the new dots are drawn.
    const QTransform map = LogicalToDevice();
    const QRect window = viewport()->rect();
    for (const kestrel::CRoute& route : m_animRoutes) {
        const kestrel::CLPoint p = kestrel::CDiagramLayout::PointOnRoute(route, m_nAnimPos);
        const QPoint at = map.map(QPointF(p.x, p.y)).toPoint();
        // A 7 by 7 pixel square around each route's new point is repainted. The overlay redraws
        // every dot of the trail that falls inside it, so older dots under the square survive the
        // repaint of the diagram.
        const QRect dot = QRect(at.x() - 3, at.y() - 3, 7, 7) & window;
        if (!dot.isEmpty()) viewport()->update(dot);
    }
}

// ---------------------------------------------------------------- mouse

void CKestrel2View::mousePressEvent(QMouseEvent* event) {
    m_bFollowBus = false;
    // In a zoom mode, and for other buttons, the base class handles the press (zoom box, or right
    // click leaving zoom mode).
    if (ZoomMode() != kNoZoomMode || event->button() != Qt::LeftButton) {
        CZoomView::mousePressEvent(event);
        return;
    }
    // Kept in logical units so that the release can hit-test it directly.
    m_ptPress = ToLogical(event->position()).toPoint();
    m_bPressed = true;
}

void CKestrel2View::mouseReleaseEvent(QMouseEvent* event) {
    if (ZoomMode() != kNoZoomMode || event->button() != Qt::LeftButton) {
        CZoomView::mouseReleaseEvent(event);
        return;
    }
    if (!m_bPressed) return;  // the press was elsewhere
    m_bPressed = false;
    // The element under the press point, not the release point.
    if (CDBCElementBase* e = HitTest(m_ptPress)) SelectElement(e);
}

void CKestrel2View::mouseMoveEvent(QMouseEvent* event) {
    // The viewport tracks the mouse, so this runs on every move, with or without a button, and
    // works out the tip for whatever is under the pointer.
    if (m_pDocument) {
        const QPoint p = ToLogical(event->position()).toPoint();
        const CDBCElementBase* hit =
            m_pDocument->m_diagram.HitTest(m_pDocument->m_database, p.x(), p.y());
        QString tip;
        if (hit != nullptr && hit->GetKind() == kestrel::kKindSignal) {
            tip =
                FromCore(kestrel::CDiagramLayout::FormatLabel(*static_cast<const CSIGData*>(hit)));
        } else if (hit != nullptr && hit->GetKind() == kestrel::kKindNode &&
                   static_cast<const kestrel::CNODEData*>(hit)->m_bAddedByReader) {
            // A node the file's node list does not name.
            tip = FromCore(kestrel::AddedNodeText(*static_cast<const kestrel::CNODEData*>(hit)));
        }
        // A tip that goes away while one was set is hidden at once.
        if (tip.isEmpty() && !m_strTip.isEmpty()) QToolTip::hideText();
        // A new non-empty tip replaces the shown one only while a tooltip is visible; otherwise it
        // waits for the next ToolTip event in viewportEvent.
        if (tip != m_strTip && !tip.isEmpty() && QToolTip::isVisible()) {
            QToolTip::showText(event->globalPosition().toPoint(), tip, viewport());
        }
        m_strTip = tip;
    }
    // The base class still gets the move, for dragging the zoom box.
    CZoomView::mouseMoveEvent(event);
}

bool CKestrel2View::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Both branches return true, so the base class never handles the ToolTip event itself.
        if (!m_strTip.isEmpty()) {
            QToolTip::showText(help->globalPos(), m_strTip, viewport());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return CZoomView::viewportEvent(event);
}

void CKestrel2View::contextMenuEvent(QContextMenuEvent* event) {
    // A right click selects what it hits, as a left click does; the menu's
    // commands act on it. From the keyboard they act on the selection.
    const CDBCElementBase* element = nullptr;
    if (m_pDocument) {
        if (event->reason() == QContextMenuEvent::Mouse) {
            // SelectElement also starts a signal's animation, just as a left click does. A miss
            // leaves the selection as it is and opens the menu with no element.
            CDBCElementBase* hit = HitTest(ToLogical(QPointF(event->pos())).toPoint());
            if (hit != nullptr) SelectElement(hit);
            element = hit;
        } else if (const uint32_t key = m_pDocument->SelectedKey(); key != 0) {
            element = m_pDocument->m_database.FindByKey(key);
        }
    }
    // The action lambdas read this key when a command runs, so it must be set before the popup; 0
    // names no element.
    m_nMenuKey = element != nullptr ? element->m_nKey : 0;
    const int kind = element != nullptr ? element->GetKind() : kestrel::kKindNone;
    for (const int id :
         {ID_ADD_NODE, ID_ADD_MESSAGE, ID_ADD_SIGNAL, ID_EDIT_ELEMENT, ID_EDIT_CLEAR}) {
        // Each element command is enabled by whether it applies to the element's kind, or to
        // kKindNone when there is no element.
        m_contextActions.value(id)->setEnabled(ExplorerCommandApplies(id, kind));
    }
    // Paste on the empty canvas goes on the bus.
    for (const int id : {ID_EDIT_CUT, ID_EDIT_COPY}) {
        m_contextActions.value(id)->setEnabled(ClipboardCommandApplies(id, kind));
    }
    // Paste depends only on the clipboard, not on the element.
    m_contextActions.value(ID_EDIT_PASTE)
        ->setEnabled(m_pDocument != nullptr && ClipboardHasContent());
    // popup returns at once; the chosen action runs its connected command later.
    m_pContextMenu->popup(event->globalPos());
}

// ---------------------------------------------------------------- commands

QString CKestrel2View::ZoomModeText() const {
    switch (ZoomMode()) {
        case kZoomInMode:
            return QStringLiteral("Click to zoom in on point or drag a zoom box.");
        case kZoomOutMode:
            return QStringLiteral("Click to zoom out on point.");
        default:
            return {};
    }
}

void CKestrel2View::OnZoomInMode() {
    SetZoomCursor(ZoomCursor(kZoomInCursor));
    // Choosing the active mode again turns it off. The cursor is set before the mode, so
    // UpdateCursor shows the matching magnifier.
    SetZoomMode(ZoomMode() == kZoomInMode ? kNoZoomMode : kZoomInMode);
}

void CKestrel2View::OnZoomOutMode() {
    SetZoomCursor(ZoomCursor(kZoomOutCursor));
    SetZoomMode(ZoomMode() == kZoomOutMode ? kNoZoomMode : kZoomOutMode);
}

void CKestrel2View::OnZoomFit() {
    // Any zoom mode is left before fitting.
    SetZoomMode(kNoZoomMode);
    FitToWindow();
}

void CKestrel2View::PrintTo(QPrinter* printer) {
    if (!m_pDocument || printer == nullptr) return;
    QPainter painter;
    // If the painter cannot begin on the printer, nothing is printed; the painter ends the page
    // when it goes out of scope.
    if (!painter.begin(printer)) return;
    // The page is the printable area in device pixels at the printer's resolution.
    PaintPage(painter, printer->pageLayout().paintRectPixels(printer->resolution()).size());
}

void CKestrel2View::PaintPage(QPainter& painter, const QSize& page) {
    if (!m_pDocument) return;
    const QSize canvas = CanvasSize();
    const QTransform map = PrintMapping(canvas, page);
    // A mapping that scales an axis to zero or less leaves the page blank.
    if (map.m11() <= 0 || map.m22() <= 0) return;
    painter.setTransform(map);
    CDiagramPaintOptions options;
    // The smaller axis scale becomes the options' pixels per logical unit, which sets pen widths.
    options.m_fScale = std::min(map.m11(), map.m22());
    // The preview shows the page scaled down; its lines must thin with it.
    options.m_bScalableLines = true;
    // The clip is the whole canvas, so every element is drawn whatever the window's scroll
    // position and zoom.
    PaintDiagram(painter, m_pDocument->m_database, m_pDocument->m_diagram,
                 QRect(QPoint(0, 0), canvas), options);
}

void CKestrel2View::OnFilePrint(QPrinter* printer) {
    if (printer == nullptr) return;
    QPrintDialog dialog(printer, this);
    if (dialog.exec() == QDialog::Accepted) PrintTo(printer);
}

void CKestrel2View::OnFilePrintPreview(QPrinter* printer) {
    if (printer == nullptr) return;
    QPrintPreviewDialog dialog(printer, this);
    // The preview dialog asks for the page through paintRequested each time it needs it, and
    // PrintTo paints onto the dialog's printer.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintTo(printer); });
    dialog.exec();
}

}  // namespace kestrel::ui
