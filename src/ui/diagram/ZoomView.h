#pragma once
// CZoomView: a scroll area that shows a logical canvas at a zoom factor. The
// derived view draws in logical units; the zoom view maps them to the window
// (the canvas times the zoom, scrolled, centred when smaller than the window),
// and offers the zoom-in mode (click or drag a box), the zoom-out mode (click)
// and fitting the whole canvas into the window.

#include <QAbstractScrollArea>
#include <QCursor>
#include <QRect>
#include <QSize>
#include <QTransform>
#include <optional>

namespace kestrel::ui {

class CZoomView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    enum EZoomMode { kNoZoomMode = 0, kZoomInMode = 1, kZoomOutMode = 2 };
    // Widest or highest the scaled canvas may grow: what the scroll bars and
    // the painter's integer coordinates hold.
    static constexpr int kMaxViewSide = 1 << 28;
    // One zoom step.
    static constexpr float kZoomStep = 1.25f;

    explicit CZoomView(QWidget* parent = nullptr);

    // Sets the canvas (at least 1 x 1) and returns to zoom 1.
    void SetLogicalExtent(int width, int height);
    // Sets the canvas (at least 1 x 1) and keeps the zoom (within its bounds),
    // with the logical point centre of the new canvas in the window's middle.
    void ChangeLogicalExtent(int width, int height, const QPointF& centre);
    // Recomputes the page and line scroll amounts and refreshes the scroll bars.
    void RecalcPageLine();
    // Zoom so that the logical rectangle r fills the window, or one step in
    // around it when it is smaller than 10 device pixels both ways.
    void ZoomToBox(const QRect& r);
    // One step out around the logical point p, or around the window's middle.
    void ZoomOutAt(std::optional<QPoint> p = std::nullopt);
    // The whole canvas in the window, aspect ratio kept.
    void FitToWindow();
    // Scrolls so that the logical point p lies in the middle of the window.
    void CentreOnLogical(const QPointF& p);
    QPointF GetLogicalCentre() const;

    // Mapping between logical units and viewport pixels.
    QTransform LogicalToDevice() const;
    QPointF ToDevice(const QPointF& logical) const;
    QPointF ToLogical(const QPointF& device) const;
    QRect ToDeviceRect(const QRect& logical) const;
    QRect ToLogicalRect(const QRect& device) const;
    // Mapping of the canvas onto a printed page of pageSize pixels: as wide as
    // the page and at its bottom, or as high as the page and at its right edge.
    static QTransform PrintMapping(const QSize& canvas, const QSize& page);

    float Zoom() const { return m_fZoom; }
    QSize CanvasSize() const { return m_sizeCanvas; }
    QSize ViewSize() const { return m_sizeView; }
    QSize ViewSize100() const { return m_sizeView100; }
    QSize PageSizeDev() const { return m_sizePageDev; }
    QSize LineSizeDev() const { return m_sizeLineDev; }
    int ZoomMode() const { return m_nZoomMode; }
    bool IsDragging() const { return m_bDragging; }
    QRect ZoomBox() const { return m_rcZoomBox; }

    // Called after every change of the zoom.
    virtual void OnZoomChanged() {}

  signals:
    void ZoomModeChanged(int mode);

  protected:
    // Draws the canvas part clip (logical units) with painter mapped to
    // logical units; scale is the device pixels per logical unit.
    virtual void OnDraw(QPainter& painter, const QRect& clip, double scale) = 0;
    // Draws over the canvas in device pixels (after OnDraw).
    virtual void OnDrawOverlay(QPainter& painter, const QRect& deviceClip) {
        (void)painter;
        (void)deviceClip;
    }
    void SetZoomMode(int mode);
    void SetZoomCursor(const QCursor& cursor);
    void UpdateCursor();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // Sets the zoom within the bounds and the view size from it. Returns
    // false when the zoom stays where it was.
    bool ApplyZoom(double zoom);
    void UpdateScrollBars();
    QPoint Origin() const;
    void UpdateZoomBox();

    int m_nZoomMode = kNoZoomMode;
    bool m_bDragging = false;
    QRect m_rcZoomBox;  // logical: the press point and the current point
    QSize m_sizeCanvas{1, 1};
    QSize m_sizeView{1, 1};
    QSize m_sizeView100{0, 0};
    QSize m_sizePageLog{0, 0};
    QSize m_sizeLineLog{0, 0};
    QSize m_sizePageDev{0, 0};
    QSize m_sizeLineDev{0, 0};
    float m_fZoom = 1.0f;
    QCursor m_hZoomCursor;
    bool m_bCentre = true;
    bool m_bLeftPressed = false;  // a left press in this view waits for its release
};

}  // namespace kestrel::ui
