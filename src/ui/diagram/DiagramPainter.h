#pragma once
// Draws the bus diagram from the geometry and display states of the core
// layout. The painter comes with its mapping from logical units set; only the
// elements whose boxes meet the logical clip rectangle are drawn, found by
// column and row.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

#include "core/layout/Diagram.h"

class QPainter;

namespace kestrel::ui {

struct CDiagramPaintOptions {
    QColor m_background = Qt::white;  // the window colour
    QColor m_text = Qt::black;        // the window-text colour (message captions)
    // Device pixels per logical unit (for pen widths and for leaving out what
    // is too small to see).
    double m_fScale = 1.0;
    // Lines are as wide in logical units as their device width at m_fScale
    // makes them, so that a picture of the page scaled later (a print
    // preview) scales them with it. Otherwise they keep their device width.
    bool m_bScalableLines = false;
};

QColor ToQColor(kestrel::Rgb rgb);
// The diagram's font: "Courier New" whose character cell is height units high.
QFont DiagramFont(int height);

// Paints every element of db that meets clip (logical units). With no nodes,
// only the bus.
void PaintDiagram(QPainter& painter, const kestrel::CDBCFileOperate& db,
                  const kestrel::CDiagramLayout& layout, const QRect& clip,
                  const CDiagramPaintOptions& options);

// Logical rectangle that holds everything drawn for element (box, label,
// leader, caption); empty when it has no geometry.
QRect ElementExtent(const kestrel::CDiagramLayout& layout, const kestrel::CDBCElementBase& element);
// Thin logical rectangles along each route of signal, arrow heads included.
void AppendRouteRects(const kestrel::CDiagramLayout& layout, const kestrel::CSIGData& signal,
                      std::vector<QRect>& out);

}  // namespace kestrel::ui
