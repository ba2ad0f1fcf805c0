/*
 * Draws a laid-out DBC diagram with QPainter: the bus, the nodes with their trunks, message frames
 * with their byte grid, signal boxes with labels and, on top, the routes of marked signals.
 * PaintDiagram draws the bus, then stops unless the layout belongs to this database. Otherwise it
 * asks the layout for the nodes in the clip's horizontal range and, per node, the messages in its
 * vertical range, testing each element's extent against the clip before drawing it. CPaintContext
 * bundles the painter with the options, making pens that follow the scale and skipping text too
 * small to read. ElementExtent and AppendRouteRects return the rectangles that an element or a
 * signal's routes cover.
 */
#include "ui/diagram/DiagramPainter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <vector>

#include "core/text/CodePage.h"
#include "ui/platform/CoreText.h"

namespace kestrel::ui {

using kestrel::CDBCElementBase;
using kestrel::CDBCFileOperate;
using kestrel::CDiagramLayout;
using kestrel::CLPoint;
using kestrel::CLRect;
using kestrel::CMSGData;
using kestrel::CNODEData;
using kestrel::CSIGData;

namespace {

// Text smaller than this many device pixels is left out: it cannot be read.
constexpr double kSmallestText = 4.0;
// Boxes lower than this many device pixels show no inner detail.
constexpr double kSmallestDetail = 3.0;
// A character as drawn is at most this wide (labels and captions).
constexpr int kCharReach = 9;
// The shade of the bytes a frame's last row lacks.
constexpr kestrel::Rgb kRgbMissingBytes = kestrel::MakeRgb(232, 232, 232);

// CLRect's right and bottom are exclusive, QRect's corner form is inclusive, hence the -1: left
// 10, right 20 gives width 10.
QRect ToQRect(const CLRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}
// The float box keeps the exclusive width directly for drawing outlines.
QRectF BoxF(const CLRect& r) {
    return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
QPoint ToQPoint(const CLPoint& p) {
    return {p.x, p.y};
}

// Fonts, pens and the text helpers of one paint.
class CPaintContext {
  public:
    // The 15-unit font and its metrics are built once per paint, since Text15 is called for every
    // message and signal.
    CPaintContext(QPainter& painter, const CDiagramPaintOptions& options)
        : m_painter(painter),
          m_options(options),
          m_font15(DiagramFont(15)),
          m_metrics15(m_font15) {}

    // The width is scaled to device pixels and clamped to 1..1000. For scalable lines, a
    // non-cosmetic pen gets that width divided back by the scale so the painter's transform
    // restores it: width 2 at scale 0.25 gives 0.5, clamped to 1, so pen width 4. Otherwise a
    // cosmetic pen keeps the device width whatever the transform; the scale > 0 test avoids
    // division by zero.
    QPen Pen(kestrel::Rgb rgb, int width) const {
        QPen pen(ToQColor(rgb));
        const double device = std::clamp(width * m_options.m_fScale, 1.0, 1000.0);
        if (m_options.m_bScalableLines && m_options.m_fScale > 0) {
            pen.setCosmetic(false);
            pen.setWidthF(device / m_options.m_fScale);
        } else {
            pen.setCosmetic(true);
            pen.setWidthF(device);
        }
        return pen;
    }
    // E.g. 15-unit text at scale 0.25 is 3.75 device pixels, below the limit, so it is skipped.
    bool Readable(int height) const { return height * m_options.m_fScale >= kSmallestText; }

    // Text with its cell's top-left at (x, top); avgWidth > 0 stretches or
    // squeezes it to that average character width.
    void Text(int x, int top, const QString& text, const QFont& font, int avgWidth,
              const QColor& colour) {
        // Save and restore keep the translation and stretch from leaking into later drawing.
        const QFontMetricsF metrics(font);
        m_painter.save();
        m_painter.setFont(font);
        m_painter.setPen(colour);
        // Moving to top plus ascent places the baseline so the character cell starts at top.
        m_painter.translate(x, top + metrics.ascent());
        if (avgWidth > 0) {
            const double natural = metrics.averageCharWidth();
            // The horizontal stretch is the wanted width over the font's natural width, e.g. 6
            // over 8 gives 0.75.
            if (natural > 0) m_painter.scale(avgWidth / natural, 1.0);
        }
        m_painter.drawText(QPointF(0, 0), text);
        m_painter.restore();
    }
    // Unlike Text, this leaves the font and pen set on the painter, so callers must set their pen
    // again before drawing lines.
    void Text15(int x, int top, const QString& text, const QColor& colour) {
        m_painter.setFont(m_font15);
        m_painter.setPen(colour);
        m_painter.drawText(QPointF(x, top + m_metrics15.ascent()), text);
    }
    int AverageWidth15() const { return static_cast<int>(m_metrics15.averageCharWidth()); }

    QPainter& m_painter;
    const CDiagramPaintOptions& m_options;
    QFont m_font15;
    QFontMetricsF m_metrics15;
};

void DrawBus(CPaintContext& c, const CDBCFileOperate& db, const CDiagramLayout& layout) {
    QPainter& p = c.m_painter;
    const kestrel::CBusGeometry& bus = layout.m_bus;
    // Caps are drawn with the same outline and white fill as the bus box.
    p.setPen(c.Pen(layout.OutlineColour(db.m_bus), 1));
    p.setBrush(Qt::white);  // the bus and its caps are filled
    p.drawRect(BoxF(bus.m_rcBox));
    p.drawRect(BoxF(bus.m_rcLeftCap));
    p.drawRect(BoxF(bus.m_rcRightCap));
    const int h = bus.m_rcBox.bottom - bus.m_rcBox.top;
    // The caption is half the bus height, so it is dropped when that half cannot be read.
    if (!c.Readable(h / 2)) return;
    // The average character width is a fortieth of the bus width, at least 1, and the caption is
    // centred by its character count: an 800-wide bus gives avg 20, and 10 characters start 100
    // left of the centre.
    const int avg = std::max(1, (bus.m_rcBox.right - bus.m_rcBox.left) / 40);
    const QString caption = QString::fromStdString(db.m_bus.m_strCaption);
    const int x = bus.m_rcBox.left + (bus.m_rcBox.right - bus.m_rcBox.left) / 2 -
                  static_cast<int>(caption.size()) * avg / 2;
    // Centres the half-height text cell on the bus middle: top + h/2 - h/4.
    const int y = bus.m_rcBox.top + h / 2 - (h / 2) / 2;
    c.Text(x, y, caption, DiagramFont(h / 2), avg, ToQColor(layout.OutlineColour(db.m_bus)));
}

void DrawNode(CPaintContext& c, const CDiagramLayout& layout, const CNODEData& node,
              const kestrel::CNodeGeometry& g, bool filled) {
    QPainter& p = c.m_painter;
    const kestrel::Rgb outline = layout.OutlineColour(node);
    p.setPen(c.Pen(outline, 1));
    // PaintDiagram decides the fill by the node's position relative to the first sending node.
    p.setBrush(filled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    p.drawRect(BoxF(g.m_rcBox));
    p.drawLine(ToQPoint(g.m_line1[0]), ToQPoint(g.m_line1[1]));
    p.drawLine(ToQPoint(g.m_line2[0]), ToQPoint(g.m_line2[1]));
    // The trunk is always black, whatever the node's outline colour.
    p.setPen(c.Pen(kestrel::kRgbBlack, 1));
    QPolygon trunk;
    for (const CLPoint& pt : g.m_ptTrunk) trunk << ToQPoint(pt);
    p.drawPolygon(trunk);
    // The name uses a static 25-unit font built once, squeezed to 6 units per character, and is
    // vertically centred on the node's centre.
    if (c.Readable(25)) {
        static const QFont font = DiagramFont(25);
        c.Text(g.m_rcBox.left + 6, g.m_ptCentre.y - 25 / 2, FromCore(node.m_szName), font, 6,
               ToQColor(outline));
    }
}

void DrawMessage(CPaintContext& c, const CDiagramLayout& layout, const CMSGData& message,
                 const kestrel::CMessageGeometry& g) {
    QPainter& p = c.m_painter;
    const CLRect& box = g.m_rcBox;
    const double scale = c.m_options.m_fScale;
    // Only multi-row frames whose DLC is not a multiple of 8 have a short last row, e.g. DLC 12
    // shades from separator 4 to the right edge. The fill comes before the outline so the outline
    // stays on top.
    if (g.m_nRows > 1 && message.m_nDlc % 8 != 0) {
        // The last row of a frame of 12, 20, ... bytes: the bytes it lacks are shaded.
        const int x = g.SeparatorX(message.m_nDlc % 8);
        const int top = g.RowTop(g.m_nRows - 1);
        p.fillRect(QRect(x, top, box.right - x, kestrel::kFrameRowHeight),
                   ToQColor(kRgbMissingBytes));
    }
    p.setPen(c.Pen(layout.OutlineColour(message), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(BoxF(box));
    // The circle on the trunk.
    const CLPoint at = g.ConnectPoint();
    // The 30-unit circle must reach 3 device pixels, i.e. scale 0.1 or more, before the circle and
    // byte grid are drawn.
    const bool detail = 30 * scale >= kSmallestDetail;
    if (detail) {
        p.setPen(c.Pen(kestrel::kRgbBlack, 1));
        p.setBrush(ToQColor(kestrel::kRgbCircle));
        // Outer and inner circles share the centre (x-40, y), 30 and 22 units across, left of the
        // connect point.
        p.drawEllipse(QRectF(at.x - 55, at.y - 15, 30, 30));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(at.x - 51, at.y - 11, 22, 22));
        p.setBrush(Qt::NoBrush);
        const QPoint tick[3] = {{at.x - 25, at.y}, {at.x - 27, at.y + 3}, {at.x - 29, at.y}};
        p.drawPolyline(tick, 3);
        p.setPen(c.Pen(kestrel::kRgbSeparator, 1));
        // Seven separators split the frame into eight byte columns; row lines follow for every row
        // after the first.
        for (int k = 1; k < 8; ++k) {
            const int x = g.SeparatorX(k);
            p.drawLine(x, box.top, x, box.bottom);
        }
        for (int r = 1; r < g.m_nRows; ++r) {
            const int y = g.RowTop(r);
            p.drawLine(box.left, y, box.right, y);
        }
    }
    if (c.Readable(15)) {
        c.Text15(at.x - 49, at.y - 9, QStringLiteral("10"), c.m_options.m_text);
        // The caption sits below the frame, indented one average character.
        c.Text15(box.left + c.AverageWidth15(), box.bottom - 15 / 2 + 10,
                 FromCore(CDiagramLayout::FormatCaption(message)), c.m_options.m_text);
    }
}

// Covers the signal's boxes, a label area of kCharReach units per character, and the leader's
// column; an empty rect when the signal has no geometry, and empty rects leave the union
// unchanged.
QRect SignalExtent(const CDiagramLayout& layout, const CSIGData& signal) {
    const kestrel::CSignalGeometry* g = layout.Geometry(signal);
    if (g == nullptr) return {};
    QRect r;
    for (int b = 0; b < layout.BoxCount(signal); ++b) r |= ToQRect(layout.SignalBox(signal, b));
    const int width = CDiagramLayout::LabelLength(signal) * kCharReach;
    r |= QRect(g->m_nLabelX - 1, g->m_nLabelY - 9, width + 2, 19);
    r |= QRect(g->m_nLeft, g->m_nLabelY - 1, g->m_nLabelX - g->m_nLeft + 2, r.bottom());
    return r;
}

// The geometry is dereferenced unchecked; PaintDiagram only calls this after SignalExtent
// intersects the clip, and a missing geometry yields an empty rect that intersects nothing.
void DrawSignal(CPaintContext& c, const CDiagramLayout& layout, const CSIGData& signal) {
    QPainter& p = c.m_painter;
    const kestrel::CSignalGeometry& g = *layout.Geometry(signal);
    const kestrel::Rgb outline = layout.OutlineColour(signal);
    p.setPen(c.Pen(outline, 1));
    p.setBrush(Qt::NoBrush);
    const int count = layout.BoxCount(signal);
    for (int b = 0; b < count; ++b) p.drawRect(BoxF(layout.SignalBox(signal, b)));
    const CLRect box = layout.SignalBox(signal);
    // The leader goes down from the box top at m_nLeft+1 to the label's y, then right to the
    // label's x.
    const QPoint leader[3] = {
        {g.m_nLeft + 1, box.top}, {g.m_nLeft + 1, g.m_nLabelY}, {g.m_nLabelX, g.m_nLabelY}};
    p.drawPolyline(leader, 3);
    if (c.Readable(15)) {
        c.Text15(g.m_nLabelX, g.m_nLabelY - 15 / 2, FromCore(CDiagramLayout::FormatLabel(signal)),
                 ToQColor(outline));
    }
}

// Each point counts as 1x1, and 11 units on every side cover the 10-unit arrowhead strokes.
QRect RouteExtent(const kestrel::CRoute& route) {
    QRect r;
    for (const CLPoint& pt : route.m_pt) r |= QRect(pt.x, pt.y, 1, 1);
    return r.adjusted(-11, -11, 11, 11);
}

// PaintDiagram passes one vector for all signals, and BuildRoutes fills it for each signal.
void DrawRoutes(CPaintContext& c, const CDiagramLayout& layout, const CSIGData& signal,
                const QRect& clip, std::vector<kestrel::CRoute>& routes) {
    layout.BuildRoutes(signal, routes);
    const CNODEData* highlight = layout.HighlightNode(signal);
    QPainter& p = c.m_painter;
    p.setPen(c.Pen(layout.RouteColour(signal), 1));
    p.setBrush(Qt::NoBrush);
    for (const kestrel::CRoute& route : routes) {
        // A route is drawn only if the layout shows it for the highlighted node and its extent
        // meets the clip.
        if (!layout.RouteShown(signal, route, highlight) || !RouteExtent(route).intersects(clip)) {
            continue;
        }
        QPoint line[6];
        // Every route has six points; the arrowhead is two 10-unit strokes going up-left and
        // up-right from the last one.
        for (int k = 0; k < 6; ++k) line[k] = ToQPoint(route.m_pt[k]);
        p.drawPolyline(line, 6);
        const QPoint end = line[5];
        p.drawLine(end, end + QPoint(-10, -10));
        p.drawLine(end, end + QPoint(10, -10));
    }
}

}  // namespace

// Forces full opacity; the colour comes from rgb's low 24 bits.
QColor ToQColor(kestrel::Rgb rgb) {
    return QColor::fromRgb(static_cast<QRgb>(0xff000000u | rgb));
}

// The height names the whole character cell, so the pixel size is the height over the
// cell-to-pixel ratio measured once at 200 px, rounded and at least 1: with a ratio of 1.13,
// height 15 gives 15/1.13 + 0.5 = 13.77, so 13.
QFont DiagramFont(int height) {
    // The character cell (ascent and descent) is height units high, as the
    // font's height is meant; Courier New and its stand-in Liberation Mono
    // share the ratio of cell to em.
    static const double ratio = [] {
        QFont probe(QStringLiteral("Courier New"));
        probe.setPixelSize(200);
        const QFontMetricsF metrics(probe);
        const double cell = metrics.ascent() + metrics.descent();
        // Falls back to a ratio of 1.0 if the metrics report no cell.
        return cell > 0 ? cell / 200.0 : 1.0;
    }();
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setWeight(QFont::Normal);
    font.setPixelSize(std::max(1, static_cast<int>(height / ratio + 0.5)));
    // Kerning is off so every character keeps the same advance, matching the per-character width
    // estimates.
    font.setKerning(false);
    return font;
}

void PaintDiagram(QPainter& painter, const CDBCFileOperate& db, const CDiagramLayout& layout,
                  const QRect& clip, const CDiagramPaintOptions& options) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Only the clip is cleared, not the whole canvas.
    painter.fillRect(clip, options.m_background);
    CPaintContext c(painter, options);
    DrawBus(c, db, layout);
    // The layout must have been built for this very database with one geometry per node; otherwise
    // only the bus is drawn.
    const bool laidOut = layout.m_pDatabase == &db && layout.m_nodes.size() == db.m_arrNodes.size();
    if (db.m_bHasNodes == 0 || !laidOut) {
        painter.restore();
        return;
    }
    // Nodes drawn before the first message keep the white fill of the bus;
    // everything after it is hollow.
    size_t firstSender = db.m_arrNodes.size();
    for (size_t i = 0; i < db.m_arrNodes.size(); ++i) {
        if (!db.m_arrNodes[i]->m_arrMessages.empty()) {
            firstSender = i;
            break;
        }
    }
    // Signals need 28 units to reach 3 device pixels; below that, boxes and labels are skipped for
    // every message.
    const bool signalDetail = 28 * options.m_fScale >= kSmallestDetail;
    std::vector<int> nodes;
    // QRect's right edge is inclusive, so +1 gives the exclusive end of the range.
    layout.NodesInRange(clip.left(), clip.right() + 1, nodes);
    for (const int i : nodes) {
        const CNODEData& node = *db.m_arrNodes[static_cast<size_t>(i)];
        const kestrel::CNodeGeometry& ng = layout.m_nodes[static_cast<size_t>(i)];
        const QRect nodeRect = QRect(QPoint(ng.m_rcBox.left, ng.m_ptTrunk[3].y),
                                     QPoint(ng.m_nReachRight, ng.m_rcBox.bottom));
        if (nodeRect.intersects(clip)) {
            DrawNode(c, layout, node, ng, static_cast<size_t>(i) <= firstSender);
        }
        int first = 0, last = -1;
        // first = 0 and last = -1 make the loop empty if the layout finds no message in range.
        layout.MessagesInRange(ng, clip.top(), clip.bottom() + 1, first, last);
        for (int j = first; j <= last; ++j) {
            const CMSGData& message = *node.m_arrMessages[static_cast<size_t>(j)];
            const kestrel::CMessageGeometry& mg =
                layout.m_messages[static_cast<size_t>(ng.m_nFirstMessage + j)];
            const CLRect& box = mg.m_rcBox;
            // The 60 units left, 16 above and 30 below take in the circle and the caption outside
            // the frame box.
            const QRect messageRect(QPoint(box.left - 60, box.top - 16),
                                    QPoint(ng.m_nReachRight, box.bottom + 30));
            if (messageRect.intersects(clip)) DrawMessage(c, layout, message, mg);
            if (!signalDetail) continue;
            for (const auto& signal : message.m_arrSignals) {
                if (SignalExtent(layout, *signal).intersects(clip)) {
                    DrawSignal(c, layout, *signal);
                }
            }
        }
    }
    // Routes of the highlighted signals, over everything else.
    std::vector<kestrel::CRoute> routes;
    for (const CDBCElementBase* element : layout.MarkedElements()) {
        if (element->GetKind() != kestrel::kKindSignal) continue;
        const auto& signal = static_cast<const CSIGData&>(*element);
        const int state = layout.StateOf(signal);
        // Only signals whose state lies between kStateOfMessage and kStateReceived get routes.
        if (state >= kestrel::kStateOfMessage && state <= kestrel::kStateReceived) {
            DrawRoutes(c, layout, signal, clip, routes);
        }
    }
    // Matches the save at the start; the early return restores too.
    painter.restore();
}

// Each route adds its five segments, normalised and padded by 2, plus a 25 by 14 rectangle around
// the arrowhead at the last point.
void AppendRouteRects(const CDiagramLayout& layout, const CSIGData& signal,
                      std::vector<QRect>& out) {
    std::vector<kestrel::CRoute> routes;
    layout.BuildRoutes(signal, routes);
    for (const kestrel::CRoute& route : routes) {
        for (int k = 1; k < 6; ++k) {
            const QRect segment = QRect(ToQPoint(route.m_pt[k - 1]), ToQPoint(route.m_pt[k]))
                                      .normalized()
                                      .adjusted(-2, -2, 2, 2);
            out.push_back(segment);
        }
        out.push_back(QRect(route.m_pt[5].x - 12, route.m_pt[5].y - 12, 25, 14));
    }
}

// Unknown kinds and elements without geometry give an empty rectangle.
QRect ElementExtent(const CDiagramLayout& layout, const CDBCElementBase& element) {
    switch (element.GetKind()) {
        case kestrel::kKindBus:
            return ToQRect(layout.m_bus.m_rcBox)
                .united(ToQRect(layout.m_bus.m_rcLeftCap))
                .united(ToQRect(layout.m_bus.m_rcRightCap));
        case kestrel::kKindNode: {
            const kestrel::CNodeGeometry* g =
                layout.Geometry(static_cast<const CNODEData&>(element));
            if (g == nullptr) return {};
            const auto& node = static_cast<const CNODEData&>(element);
            const int nameRight =
                g->m_rcBox.left + 6 + 6 * static_cast<int>(node.m_szName.size()) + 6;
            return QRect(QPoint(g->m_rcBox.left - 1, g->m_ptTrunk[3].y - 1),
                         QPoint(std::max(g->m_line2[0].x, nameRight) + 1, g->m_rcBox.bottom + 1));
        }
        case kestrel::kKindMessage: {
            const auto& message = static_cast<const CMSGData&>(element);
            const kestrel::CMessageGeometry* g = layout.Geometry(message);
            if (g == nullptr) return {};
            // The caption is estimated at kCharReach units per character plus two characters of
            // margin.
            const int captionRight =
                g->m_rcBox.left +
                kCharReach * static_cast<int>(CDiagramLayout::FormatCaption(message).size() + 2);
            return QRect(
                QPoint(g->m_rcBox.left - 61, g->m_rcBox.top - 16),
                QPoint(std::max(g->m_rcBox.right, captionRight) + 2, g->m_rcBox.bottom + 30));
        }
        case kestrel::kKindSignal: {
            const auto& signal = static_cast<const CSIGData&>(element);
            // Two extra units on each side go beyond the area SignalExtent tests while drawing.
            return SignalExtent(layout, signal).adjusted(-2, -2, 2, 2);
        }
        default:
            return {};
    }
}

}  // namespace kestrel::ui
