/*
 * Maps a logical canvas onto a scrolled, zoomed viewport for derived views. The zoom is held in
 * m_fZoom and in m_sizeView, the canvas size scaled by it. The scroll bar values, and the centring
 * of a view smaller than the window, give the origin. LogicalToDevice combines zoom and origin
 * into the one transform that painting, point mapping and invalidation all use. paintEvent calls
 * the virtual OnDraw in logical coordinates, then OnDrawOverlay in device pixels, then draws the
 * dashed zoom box. In zoom-in mode a left drag or click zooms to a box, in zoom-out mode a click
 * zooms out around the point, and a right click cancels the drag or leaves the mode.
 */
#include "ui/diagram/ZoomView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace kestrel::ui {

// Mouse tracking lets derived views see moves without a button. paintEvent fills its whole
// rectangle itself, which the opaque-paint attribute requires.
CZoomView::CZoomView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // A 1 by 1 extent gives the mapping non-zero sizes before a derived view sets its canvas.
    SetLogicalExtent(1, 1);
}

// ---------------------------------------------------------------- extent and zoom

void CZoomView::SetLogicalExtent(int width, int height) {
    // Sizes below 1 are raised to 1, so LogicalToDevice never divides by zero.
    m_sizeCanvas = QSize(std::max(width, 1), std::max(height, 1));
    m_sizeView = m_sizeCanvas;
    m_sizeView100 = m_sizeView;
    m_fZoom = 1.0f;
    // Zero logical page and line sizes make RecalcPageLine fall back to its defaults derived from
    // the view.
    m_sizePageLog = QSize(0, 0);
    m_sizeLineLog = QSize(0, 0);
    RecalcPageLine();
    OnZoomChanged();
}

void CZoomView::ChangeLogicalExtent(int width, int height, const QPointF& centre) {
    const float zoom = m_fZoom;
    m_sizeCanvas = QSize(std::max(width, 1), std::max(height, 1));
    m_sizeView100 = m_sizeCanvas;
    m_fZoom = 0.0f;  // so that the view size follows the new canvas
    // ApplyZoom returns false when the zoom equals m_fZoom, and zero never equals a kept zoom. So
    // the view size is always rebuilt from the new canvas, within ApplyZoom's limits; only a
    // non-finite zoom falls back to 1.
    if (!ApplyZoom(zoom)) {
        m_fZoom = 1.0f;
        m_sizeView = m_sizeCanvas;
    }
    // The scroll ranges are rebuilt before centring, since setValue clamps to the range and the
    // old range could cut off the new position.
    RecalcPageLine();
    CentreOnLogical(centre);
    OnZoomChanged();
}

void CZoomView::RecalcPageLine() {
    m_sizePageDev = QSize(std::abs(m_sizePageLog.width()), std::abs(m_sizePageLog.height()));
    m_sizeLineDev = QSize(std::abs(m_sizeLineLog.width()), std::abs(m_sizeLineLog.height()));
    // Example: a 2000 by 1500 pixel view gets page steps of 200 by 150 and line steps of 20 by 15.
    if (m_sizePageDev.width() == 0) m_sizePageDev.setWidth(m_sizeView.width() / 10);
    if (m_sizePageDev.height() == 0) m_sizePageDev.setHeight(m_sizeView.height() / 10);
    if (m_sizeLineDev.width() == 0) m_sizeLineDev.setWidth(m_sizePageDev.width() / 10);
    if (m_sizeLineDev.height() == 0) m_sizeLineDev.setHeight(m_sizePageDev.height() / 10);
    UpdateScrollBars();
    viewport()->update();
}

bool CZoomView::ApplyZoom(double zoom) {
    const double w100 = std::max(m_sizeView100.width(), 1);
    const double h100 = std::max(m_sizeView100.height(), 1);
    // Not larger than the view can scroll, not smaller than one pixel.
    zoom = std::min(zoom, kMaxViewSide / std::max(w100, h100));
    // Example: a canvas whose shorter side is 1000 units cannot go below zoom 0.001, which makes
    // that side one pixel. The lower bound is applied last, so it wins if the two bounds cross.
    zoom = std::max(zoom, 1.0 / std::min(w100, h100));
    // An unchanged or non-finite zoom returns false and leaves m_sizeView as it was.
    if (!std::isfinite(zoom) || static_cast<float>(zoom) == m_fZoom) return false;
    m_fZoom = static_cast<float>(zoom);
    // Sizes are truncated to whole pixels and kept at least 1.
    m_sizeView = QSize(std::max(1, static_cast<int>(w100 * m_fZoom)),
                       std::max(1, static_cast<int>(h100 * m_fZoom)));
    return true;
}

void CZoomView::ZoomToBox(const QRect& box) {
    // Corners as given (right and bottom are points, not the pixel after).
    const int left = std::min(box.left(), box.right()), right = std::max(box.left(), box.right());
    const int top = std::min(box.top(), box.bottom()), bottom = std::max(box.top(), box.bottom());
    // The centre uses integer division of the corner coordinates.
    const QPointF centre((left + right) / 2, (top + bottom) / 2);
    const QPointF a = ToDevice(QPointF(left, top));
    const QPointF b = ToDevice(QPointF(right, bottom));
    const double deviceSize = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    double zoom = m_fZoom;
    // A box under 10 device pixels counts as a click: the view zooms in one kZoomStep, centred on
    // the box.
    if (deviceSize < 10) {
        zoom = m_fZoom * kZoomStep;
    } else {
        const int cw = viewport()->width(), ch = viewport()->height();
        const int lw = right - left, lh = bottom - top;
        if (cw <= 0 || ch <= 0) return;
        float zx = lw > 0 ? static_cast<float>(cw) / lw : INFINITY;
        float zy = lh > 0 ? static_cast<float>(ch) / lh : INFINITY;
        // Example: an 800 by 600 pixel window and a box of 400 by 100 units give 2 and 6, so zoom
        // 2 fits the whole box. A zero width or height makes that axis infinite, so the other axis
        // decides.
        zoom = std::min(zx, zy);
    }
    // ApplyZoom's result is ignored; the page steps, the centring and the notification follow even
    // when the zoom did not change.
    ApplyZoom(zoom);
    RecalcPageLine();
    CentreOnLogical(centre);
    OnZoomChanged();
}

void CZoomView::ZoomOutAt(std::optional<QPoint> p) {
    // Without a point the current window centre stays in the middle; with one, that point moves to
    // the middle.
    const QPointF at = p ? QPointF(*p) : GetLogicalCentre();
    ApplyZoom(m_fZoom / kZoomStep);
    RecalcPageLine();
    CentreOnLogical(at);
    OnZoomChanged();
}

void CZoomView::FitToWindow() {
    // The size without scroll bars is used, so the fitted view needs none.
    const QSize client = maximumViewportSize();
    const int cw = client.width(), ch = client.height();
    if (cw <= 0 || ch <= 0 || m_sizeCanvas.width() <= 0 || m_sizeCanvas.height() <= 0 ||
        m_sizeView100.width() <= 0) {
        return;
    }
    // Example: a 2000 by 1000 canvas (aspect 2) in an 800 by 600 window (aspect 1.33) becomes 800
    // by 400 pixels, zoom 0.4. The zoom is set directly, not through ApplyZoom, so its limits do
    // not apply.
    const double aspect = static_cast<double>(m_sizeCanvas.width()) / m_sizeCanvas.height();
    const double window = static_cast<double>(cw) / ch;
    QSize view(cw, ch);
    if (aspect > window) {
        view.setHeight(std::max(1, static_cast<int>(cw / aspect)));
    } else if (aspect < window) {
        view.setWidth(std::max(1, static_cast<int>(ch * aspect)));
    }
    m_sizeView = view;
    m_fZoom = static_cast<float>(static_cast<double>(view.width()) / m_sizeView100.width());
    UpdateScrollBars();
    viewport()->update();
    OnZoomChanged();
}

// ---------------------------------------------------------------- mapping

QPoint CZoomView::Origin() const {
    QPoint origin(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // When m_bCentre is set, an axis on which the view is smaller than the window centres the view
    // instead of using the scroll position.
    if (m_bCentre && m_sizeView.width() < viewport()->width()) {
        origin.setX((viewport()->width() - m_sizeView.width()) / 2);
    }
    if (m_bCentre && m_sizeView.height() < viewport()->height()) {
        origin.setY((viewport()->height() - m_sizeView.height()) / 2);
    }
    return origin;
}

QTransform CZoomView::LogicalToDevice() const {
    const QPoint origin = Origin();
    // Each axis scales on its own, because the integer view size can round its two ratios apart.
    const double sx = static_cast<double>(m_sizeView.width()) / m_sizeCanvas.width();
    const double sy = static_cast<double>(m_sizeView.height()) / m_sizeCanvas.height();
    return QTransform(sx, 0, 0, sy, origin.x(), origin.y());
}

QPointF CZoomView::ToDevice(const QPointF& logical) const {
    return LogicalToDevice().map(logical);
}

QPointF CZoomView::ToLogical(const QPointF& device) const {
    return LogicalToDevice().inverted().map(device);
}

// toAlignedRect rounds outward to the smallest integer rectangle that holds the mapped one.
QRect CZoomView::ToDeviceRect(const QRect& logical) const {
    return LogicalToDevice().mapRect(QRectF(logical)).toAlignedRect();
}

QRect CZoomView::ToLogicalRect(const QRect& device) const {
    return LogicalToDevice().inverted().mapRect(QRectF(device)).toAlignedRect();
}

QTransform CZoomView::PrintMapping(const QSize& canvas, const QSize& page) {
    const double hres = page.width(), vres = page.height();
    // Invalid sizes give the identity transform.
    if (canvas.width() <= 0 || canvas.height() <= 0 || hres <= 0 || vres <= 0) return {};
    const float a = static_cast<float>(canvas.width()) / static_cast<float>(canvas.height());
    const float p = static_cast<float>(hres) / static_cast<float>(vres);
    double vw = hres, vh = vres, ox = 0, oy = 0;
    // The canvas fills the page's width or its height, whichever limits first, with its size
    // truncated to whole pixels. Example: a 2000 by 1000 canvas on a 4000 by 6000 page maps to
    // 4000 by 2000 at scale 2, and oy of 4000 puts it at the bottom of the page; a taller canvas
    // goes against the right edge.
    if (a > p) {
        vh = std::trunc(hres / a);
        oy = vres - vh;
    } else if (a < p) {
        vw = std::trunc(vres * a);
        ox = hres - vw;
    }
    return QTransform(vw / canvas.width(), 0, 0, vh / canvas.height(), ox, oy);
}

void CZoomView::CentreOnLogical(const QPointF& p) {
    const QPointF device = ToDevice(p);
    // The device point on the whole scaled canvas, then put in the middle.
    const QPoint origin = Origin();
    const double x = device.x() - origin.x();
    const double y = device.y() - origin.y();
    // Example: a point 1500 pixels into the scaled canvas, in an 800-pixel window, scrolls to
    // 1100. The scroll bar clamps values outside its range, so a point near an edge stays off
    // centre.
    horizontalScrollBar()->setValue(static_cast<int>(x - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(static_cast<int>(y - viewport()->height() / 2.0));
}

QPointF CZoomView::GetLogicalCentre() const {
    return ToLogical(QPointF(viewport()->width() / 2, viewport()->height() / 2));
}

void CZoomView::UpdateScrollBars() {
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The client area without scroll bars, less each bar the view needs.
    const QSize whole = maximumViewportSize();
    QSize client = whole;
    bool needH = m_sizeView.width() > client.width();
    bool needV = m_sizeView.height() > client.height();
    // Two passes settle the bars, because one bar takes space that can make the other necessary.
    // For example, a 1000 by 590 view in an 800 by 600 area needs the horizontal bar, and its
    // height can then call for the vertical one.
    for (int pass = 0; pass < 2; ++pass) {
        client = whole;
        if (needH) client.rheight() -= h->sizeHint().height();
        if (needV) client.rwidth() -= v->sizeHint().width();
        needH = m_sizeView.width() > client.width();
        needV = m_sizeView.height() > client.height();
    }
    // Each range is how far the view overflows the client area, or zero when it fits.
    h->setRange(0, std::max(0, m_sizeView.width() - client.width()));
    v->setRange(0, std::max(0, m_sizeView.height() - client.height()));
    // The page step is capped at the client size, so one page never jumps further than the window
    // shows.
    h->setPageStep(std::max(1, std::min(m_sizePageDev.width(), client.width())));
    v->setPageStep(std::max(1, std::min(m_sizePageDev.height(), client.height())));
    h->setSingleStep(std::max(1, m_sizeLineDev.width()));
    v->setSingleStep(std::max(1, m_sizeLineDev.height()));
}

// ---------------------------------------------------------------- painting and events

void CZoomView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect deviceClip = event->rect();
    // The background is filled first because the viewport is opaque and is not cleared for this
    // method.
    painter.fillRect(deviceClip, palette().color(QPalette::Base));
    const QTransform map = LogicalToDevice();
    const QRect clip =
        map.inverted().mapRect(QRectF(deviceClip)).toAlignedRect().adjusted(-2, -2, 2, 2);
    painter.save();
    painter.setClipRect(deviceClip);
    painter.setTransform(map);
    OnDraw(painter, clip, std::min(map.m11(), map.m22()));
    // Restoring drops the transform and the clip, so OnDrawOverlay and the zoom box draw in device
    // pixels.
    painter.restore();
    OnDrawOverlay(painter, deviceClip);
    if (m_bDragging) {
        // Width 0 makes a cosmetic one-pixel pen at any zoom.
        QPen pen(Qt::black, 0, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(ToDeviceRect(m_rcZoomBox.normalized()));
    }
}

void CZoomView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CZoomView::scrollContentsBy(int dx, int dy) {
    (void)dx;
    (void)dy;
    // The whole viewport is repainted instead of moving pixels, and Origin reads the new scroll
    // values at paint time.
    viewport()->update();
}

void CZoomView::SetZoomMode(int mode) {
    const bool changed = m_nZoomMode != mode;
    m_nZoomMode = mode;
    UpdateCursor();
    // The cursor is refreshed on every call, but ZoomModeChanged is emitted only on a real change.
    if (changed) emit ZoomModeChanged(mode);
}

void CZoomView::SetZoomCursor(const QCursor& cursor) {
    m_hZoomCursor = cursor;
    UpdateCursor();
}

void CZoomView::UpdateCursor() {
    viewport()->setCursor(m_nZoomMode != kNoZoomMode ? m_hZoomCursor : QCursor(Qt::ArrowCursor));
}

void CZoomView::UpdateZoomBox() {
    // The box is padded by 2 pixels and each edge strip is 4 pixels wide, so the dashed line is
    // covered without repainting the inside.
    const QRect r = ToDeviceRect(m_rcZoomBox.normalized()).adjusted(-2, -2, 2, 2);
    // The four edges only.
    viewport()->update(QRect(r.left(), r.top(), r.width(), 4));
    viewport()->update(QRect(r.left(), r.bottom() - 3, r.width(), 4));
    viewport()->update(QRect(r.left(), r.top(), 4, r.height()));
    viewport()->update(QRect(r.right() - 3, r.top(), 4, r.height()));
}

void CZoomView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_bLeftPressed = true;
    // A left press in zoom-in mode starts a box at a single logical point.
    if (event->button() == Qt::LeftButton && m_nZoomMode == kZoomInMode) {
        m_bDragging = true;
        const QPoint p = ToLogical(event->position()).toPoint();
        m_rcZoomBox = QRect(p, p);
        viewport()->setCursor(Qt::CrossCursor);
    } else if (event->button() == Qt::RightButton) {
        // A right press during a drag cancels the box and restores the zoom cursor; otherwise it
        // leaves any zoom mode.
        if (m_bDragging) {
            m_bDragging = false;
            UpdateZoomBox();
            UpdateCursor();
        } else {
            SetZoomMode(kNoZoomMode);
        }
    }
}

void CZoomView::mouseMoveEvent(QMouseEvent* event) {
    if (m_bDragging && m_nZoomMode == kZoomInMode) {
        // The old edges are invalidated before the corner moves and the new ones after, so both
        // get repainted.
        UpdateZoomBox();
        m_rcZoomBox.setBottomRight(ToLogical(event->position()).toPoint());
        UpdateZoomBox();
    }
}

void CZoomView::mouseReleaseEvent(QMouseEvent* event) {
    // The release must follow a left press seen by this class, so a press that a derived view
    // handled itself never finishes a zoom.
    if (event->button() != Qt::LeftButton || !m_bLeftPressed) return;
    m_bLeftPressed = false;
    if (m_nZoomMode == kZoomInMode) {
        if (m_bDragging) {
            m_bDragging = false;
            UpdateCursor();
            UpdateZoomBox();
            ZoomToBox(m_rcZoomBox);
        }
    } else if (m_nZoomMode == kZoomOutMode) {
        // In zoom-out mode the release point becomes the new centre.
        ZoomOutAt(ToLogical(event->position()).toPoint());
    }
}

}  // namespace kestrel::ui
