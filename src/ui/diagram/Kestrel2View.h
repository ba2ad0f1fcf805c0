#pragma once
// CKestrel2View: the document's bus diagram. Paints the database from its
// layout, selects what is clicked through the document's selection step,
// animates the routes of a clicked signal, shows signal labels as tooltips,
// offers the Edit context menu, zooms (through CZoomView) and prints.

#include <QBasicTimer>
#include <QHash>
#include <QPointer>
#include <vector>

#include "core/layout/Diagram.h"
#include "ui/diagram/ZoomView.h"
#include "ui/document/Kestrel2Doc.h"

class QAction;
class QMenu;
class QPrinter;

namespace kestrel::ui {

class CKestrel2View : public CZoomView {
    Q_OBJECT
  public:
    // Period of the route animation, milliseconds, and its step, logical units.
    static constexpr int kAnimationPeriod = 20;
    static constexpr int kAnimationStep = 3;

    explicit CKestrel2View(CKestrel2Doc* doc, QWidget* parent = nullptr);
    ~CKestrel2View() override;

    CKestrel2Doc* GetDocument() const { return m_pDocument; }
    // Gives the zoom base the canvas of the document's last layout pass (or,
    // without nodes, a bus across the window) and returns to zoom 1.
    void OnInitialUpdate();

    // Commands of the toolbar and the File menu.
    void OnZoomInMode();
    void OnZoomOutMode();
    void OnZoomFit();
    // The status bar's text for the zoom mode: the mode's hint while it is on,
    // empty without a mode.
    QString ZoomModeText() const;
    // Print and Print Preview on printer (the application's, which Print
    // Setup configures).
    void OnFilePrint(QPrinter* printer);
    void OnFilePrintPreview(QPrinter* printer);
    // Prints the whole canvas on one page of printer.
    void PrintTo(QPrinter* printer);
    // Paints the whole canvas as PrintTo does onto a page of size page
    // (device pixels) that painter draws on.
    void PaintPage(QPainter& painter, const QSize& page);

    // The element under the logical point p, or null.
    kestrel::CDBCElementBase* HitTest(const QPoint& p) const;
    // Selects e through the document and starts the route animation for a signal.
    void SelectElement(kestrel::CDBCElementBase* e);

    // The Edit context menu: the node tree's editing commands on the element
    // under the pointer, then Cut, Copy and Paste on it; actions by
    // command number.
    QMenu* ContextMenu() const { return m_pContextMenu; }
    QAction* ContextAction(int id) const { return m_contextActions.value(id, nullptr); }

    // Animation and tooltip state, for the status of the view.
    bool IsAnimating() const { return m_animTimer.isActive(); }
    int AnimPos() const { return m_nAnimPos; }
    int AnimLimit() const { return m_nAnimLimit; }
    const QString& TipText() const { return m_strTip; }
    // One tick of the route animation (the timer's work).
    void OnAnimationTick();

  protected:
    void OnDraw(QPainter& painter, const QRect& clip, double scale) override;
    void OnDrawOverlay(QPainter& painter, const QRect& deviceClip) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    void OnSelectionChanged(uint32_t key);
    void OnDatabaseChanged(EDatabaseChange change, uint32_t key);
    void OnLayoutChanged();
    void StopAnimation();
    // Repaints the parts of the view that show the changed elements.
    void InvalidateElements(const std::vector<kestrel::CDBCElementBase*>& elements);
    void InvalidateLogical(const std::vector<QRect>& rects);
    void InvalidateDots();
    // Until the user scrolls, zooms or clicks, the window shows the bottom
    // left of the canvas, where the bus and the first nodes are (the top of a
    // canvas sized for the busiest node is mostly empty).
    void ShowBus();
    // Scrolls e's box (a signal's message) into the middle of the window
    // unless it is already in view.
    void RevealElement(const kestrel::CDBCElementBase* e);

    QPointer<CKestrel2Doc> m_pDocument;
    QPoint m_ptPress;  // logical point of the last left press outside zoom mode
    bool m_bPressed = false;
    int m_nAnimPos = 0;
    int m_nAnimLimit = 0;
    QBasicTimer m_animTimer;
    const kestrel::CSIGData* m_pAnimSignal = nullptr;
    std::vector<kestrel::CRoute> m_animRoutes;
    bool m_bOwnSelection = false;  // the selection step under way came from a click here
    QString m_strTip;
    QMenu* m_pContextMenu = nullptr;
    QHash<int, QAction*> m_contextActions;
    bool m_bBusOnly = false;  // the database has no nodes: the bus follows the window
    bool m_bFollowBus = true;
    uint32_t m_nMenuKey = 0;  // the element the context menu's commands act on
};

}  // namespace kestrel::ui
