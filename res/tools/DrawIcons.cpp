// Draws the program's icons with QPainter and writes them as PNG files:
//   kestrel_draw_icons <folder>
// Every icon is drawn on a 16-unit grid and written at 16 and 32 pixels (the
// application and document icons at more sizes), so the same drawing serves
// normal and high-density screens.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using DrawFn = std::function<void(QPainter&)>;

// Shared palette; kOutline is also the pen colour Outline() returns.
const QColor kOutline(70, 70, 80);
const QColor kPaper(255, 255, 255);
const QColor kBlue(40, 100, 190);
const QColor kLightBlue(120, 170, 230);
const QColor kYellow(250, 200, 60);
const QColor kDarkYellow(190, 140, 20);
const QColor kGreen(40, 150, 60);
const QColor kRed(200, 50, 40);

// Widths are in grid units: Write scales by size/16, so the default 0.8 becomes 0.8 pixels at size
// 16 and 1.6 pixels at 32.
QPen Outline(qreal width = 0.8) {
    QPen pen(kOutline, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Draws a page filling r with its top-right corner cut fold units each way, then shades that
// corner as a flap; DrawPrint passes 0.1 for an almost square page.
void Page(QPainter& p, QRectF r, qreal fold = 3.5) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawPath(path);
    // The flap path stays open: filling closes it into a triangle, while the pen strokes only its
    // two inner edges, the diagonal already belonging to the page outline.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(220, 220, 225));
    p.drawPath(corner);
}

// Draws count rules from r.top(), step apart, reading only r's top, left and right, so callers
// pass zero height; odd rules end 1.5 units short, e.g. top 5 and step 2 give rules at y 5, 7 and
// 9, with the one at 7 shorter.
void TextLines(QPainter& p, QRectF r, int count, qreal step) {
    p.setPen(QPen(QColor(150, 160, 180), 0.7));
    for (int i = 0; i < count; ++i) {
        const qreal y = r.top() + i * step;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right() - (i % 2) * 1.5, y));
    }
}

// The handle is drawn first so the lens, painted over it, hides the joint.
void Magnifier(QPainter& p, QPointF centre, qreal radius) {
    p.setPen(QPen(kOutline, 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF handle = centre + QPointF(radius * 0.75, radius * 0.75);
    p.drawLine(handle, handle + QPointF(radius * 0.9, radius * 0.9));
    // Shifting the gradient centre up and left by radius/3 puts the glass highlight in that
    // corner.
    QRadialGradient glass(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    glass.setColorAt(0, QColor(235, 245, 255));
    glass.setColorAt(1, QColor(160, 200, 240));
    p.setPen(Outline(1.0));
    p.setBrush(glass);
    p.drawEllipse(centre, radius, radius);
}

void Bus(QPainter& p, QRectF r) {
    // A small bus diagram: three nodes hanging from a horizontal bus line.
    const qreal busY = r.top() + r.height() * 0.35;
    // Pens scale with r's width so the diagram keeps its proportions: a 12-unit rect gives stems
    // of about 0.55, a bus of 1.0 and node outlines of 0.5.
    p.setPen(QPen(kOutline, r.width() / 22.0));
    for (int i = 0; i < 3; ++i) {
        const qreal x = r.left() + r.width() * (0.2 + 0.3 * i);
        p.drawLine(QPointF(x, busY), QPointF(x, r.top() + r.height() * 0.62));
    }
    p.setPen(QPen(kRed, r.width() / 12.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + r.width() * 0.05, busY),
               QPointF(r.right() - r.width() * 0.05, busY));
    const QColor nodes[3] = {kLightBlue, kYellow, QColor(120, 200, 130)};
    p.setPen(Outline(r.width() / 24.0));
    for (int i = 0; i < 3; ++i) {
        const qreal x = r.left() + r.width() * (0.2 + 0.3 * i);
        const qreal s = r.width() * 0.22;
        p.setBrush(nodes[i]);
        p.drawRect(QRectF(x - s / 2, r.top() + r.height() * 0.6, s, s));
    }
}

void DrawNew(QPainter& p) {
    Page(p, QRectF(3, 1.5, 10, 13));
    p.setPen(QPen(kDarkYellow, 0.8));
    p.setBrush(kYellow);
    QPainterPath star;
    const QPointF c(4.5, 4);
    // Vertices alternate between radius 3.2 (even i) and 1.2 (odd i), 45 degrees apart, so the
    // four tips point along the axes; i = 0 is the tip at (7.7, 4).
    for (int i = 0; i < 8; ++i) {
        const qreal r = i % 2 ? 1.2 : 3.2;
        const qreal a = i * M_PI / 4;
        const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.drawPath(star);
}

// Back panel first, then the front flap, whose top edge runs to x 15, past the back's right side
// at 12.5, so the folder looks opened.
void DrawOpen(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(kDarkYellow);
    QPainterPath back;
    back.moveTo(1.5, 13.5);
    back.lineTo(1.5, 3.5);
    back.lineTo(5.5, 3.5);
    back.lineTo(6.5, 5);
    back.lineTo(12.5, 5);
    back.lineTo(12.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    QLinearGradient front(0, 7, 0, 14);
    front.setColorAt(0, QColor(255, 225, 120));
    front.setColorAt(1, kYellow);
    p.setBrush(front);
    QPainterPath flap;
    flap.moveTo(1.5, 13.5);
    flap.lineTo(4, 7.5);
    flap.lineTo(15, 7.5);
    flap.lineTo(12.5, 13.5);
    flap.closeSubpath();
    p.drawPath(flap);
}

// The rectangles are drawn in order, each over the last: white upper panel, grey lower panel, then
// the dark slot.
void DrawSave(QPainter& p) {
    p.setPen(Outline());
    QLinearGradient body(0, 1, 0, 15);
    body.setColorAt(0, QColor(80, 130, 210));
    body.setColorAt(1, kBlue);
    p.setBrush(body);
    QPainterPath disk;
    disk.moveTo(1.5, 1.5);
    disk.lineTo(12.5, 1.5);
    disk.lineTo(14.5, 3.5);
    disk.lineTo(14.5, 14.5);
    disk.lineTo(1.5, 14.5);
    disk.closeSubpath();
    p.drawPath(disk);
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 1.5, 8, 5));
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(4, 9.5, 8, 5));
    p.setBrush(kOutline);
    p.drawRect(QRectF(9, 2.5, 1.5, 3));
}

// The blades cross at (8, 6.6) and end just inside the hollow red rings.
void DrawCut(QPainter& p) {
    p.setPen(QPen(QColor(120, 125, 135), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 1.5), QPointF(10, 10));
    p.drawLine(QPointF(11, 1.5), QPointF(6, 10));
    p.setPen(QPen(kRed, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(5, 12), 2.3, 2.3);
    p.drawEllipse(QPointF(11, 12), 2.3, 2.3);
}

// The second page, offset by (5, 3), is drawn last so its white fill hides the first where they
// overlap.
void DrawCopy(QPainter& p) {
    Page(p, QRectF(1.5, 1.5, 8, 10), 2.5);
    TextLines(p, QRectF(3, 5, 5, 0), 3, 2);
    Page(p, QRectF(6.5, 4.5, 8, 10), 2.5);
    TextLines(p, QRectF(8, 8, 5, 0), 3, 2);
}

void DrawPaste(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(190, 140, 80));
    p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
    p.setBrush(QColor(170, 170, 175));
    p.drawRoundedRect(QRectF(4, 1, 5, 3), 0.8, 0.8);
    Page(p, QRectF(6.5, 5.5, 8, 9.5), 2.5);
    TextLines(p, QRectF(8, 9, 5, 0), 3, 2);
}

void DrawPrint(QPainter& p) {
    Page(p, QRectF(4, 1, 8, 6), 2);
    p.setPen(Outline());
    QLinearGradient body(0, 6, 0, 13);
    body.setColorAt(0, QColor(225, 225, 230));
    body.setColorAt(1, QColor(160, 165, 175));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.2, 1.2);
    Page(p, QRectF(4, 10.5, 8, 4.5), 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(12.5, 8.5), 0.8, 0.8);
}

// The text rect is 16.5 high rather than 16, so the centred glyph sits a quarter unit lower.
void DrawAbout(QPainter& p) {
    QRadialGradient g(QPointF(6, 5), 9);
    g.setColorAt(0, kLightBlue);
    g.setColorAt(1, kBlue);
    p.setPen(Outline());
    p.setBrush(g);
    p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
    // The pixel size is in grid units and scales like the rest: 11 pixels at size 16, 22 at size
    // 32.
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16.5), Qt::AlignCenter, "?");
}

void DrawZoomIn(QPainter& p) {
    Magnifier(p, QPointF(6.5, 6.5), 4.8);
    p.setPen(QPen(kBlue, 1.5));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

void DrawZoomOut(QPainter& p) {
    Magnifier(p, QPointF(6.5, 6.5), 4.8);
    p.setPen(QPen(kBlue, 1.5));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
}

void DrawZoomFit(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(235, 240, 250));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(QPen(kBlue, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF corners[4] = {{3.5, 4.5}, {12.5, 4.5}, {12.5, 11.5}, {3.5, 11.5}};
    // Each corner gets three strokes towards the frame's centre, their signs chosen by which side
    // of 8 the corner lies on; (12.5, 4.5) gives dx -2.5 and dy 2, so the strokes end at (10,
    // 4.5), (12.5, 6.5) and (10, 6.5).
    for (const QPointF& c : corners) {
        const qreal dx = c.x() < 8 ? 2.5 : -2.5;
        const qreal dy = c.y() < 8 ? 2 : -2;
        p.drawLine(c, c + QPointF(dx, 0));
        p.drawLine(c, c + QPointF(0, dy));
        p.drawLine(c, c + QPointF(dx, dy));
    }
}

// The second window, offset 4 on both axes, is drawn last so it sits in front.
void DrawWindows(QPainter& p) {
    for (int i = 0; i < 2; ++i) {
        const QRectF r(1.5 + i * 4, 1.5 + i * 4, 10, 9);
        p.setPen(Outline());
        p.setBrush(kPaper);
        p.drawRect(r);
        p.setBrush(i ? kBlue : kLightBlue);
        p.drawRect(QRectF(r.left(), r.top(), r.width(), 2.2));
    }
}

// Connectors come first so the boxes cover their ends.
void DrawNodeTree(QPainter& p) {
    p.setPen(QPen(QColor(120, 125, 135), 0.8));
    p.drawLine(QPointF(4, 5), QPointF(4, 12.5));
    p.drawLine(QPointF(4, 8.5), QPointF(8, 8.5));
    p.drawLine(QPointF(4, 12.5), QPointF(8, 12.5));
    p.setPen(Outline());
    p.setBrush(kRed);
    p.drawRect(QRectF(1.5, 1.5, 5, 3.5));
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(8, 6.5, 6.5, 4));
    p.setBrush(kYellow);
    p.drawRect(QRectF(8, 10.5, 6.5, 4));
}

void DrawOutput(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 13, 2.5));
    TextLines(p, QRectF(3.5, 6.5, 9, 0), 4, 2);
}

void DrawProperties(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(QColor(170, 175, 190), 0.7));
    // Rules at y 4.75, 8 and 11.25 make four rows 3.25 high; the line at x 7 splits off a left
    // column.
    for (int i = 1; i < 4; ++i) {
        p.drawLine(QPointF(1.5, 1.5 + i * 3.25), QPointF(14.5, 1.5 + i * 3.25));
    }
    p.drawLine(QPointF(7, 1.5), QPointF(7, 14.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // One green bar per row, 1.2 units below the row's top edge.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(3, 2.7 + i * 3.25, 2.5, 1));
    }
}

void DrawSearch(QPainter& p) {
    Magnifier(p, QPointF(6.5, 6.5), 4.8);
}

void DrawApp(QPainter& p) {
    QLinearGradient back(0, 0, 0, 16);
    back.setColorAt(0, QColor(60, 130, 220));
    back.setColorAt(1, QColor(20, 60, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(2, 2, 12, 12), 1.5, 1.5);
    Bus(p, QRectF(2, 3, 12, 12));
}

void DrawDocument(QPainter& p) {
    Page(p, QRectF(2, 0.5, 12, 15), 4);
    Bus(p, QRectF(3, 4.5, 10, 10));
}

// name is the file stem, draw paints on the 16-unit grid and sizes lists the pixel edges to write.
struct Icon {
    const char* name;
    DrawFn draw;
    std::vector<int> sizes;
};

// Renders one icon into a transparent size-by-size image and saves it as
// <folder>/<name>-<size>.png, e.g. save-32.png; on failure it prints the path and returns false.
bool Write(const QString& folder, const Icon& icon, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Maps the 16-unit grid onto the image: a factor of 2 at size 32, 16 at size 256.
    p.scale(size / 16.0, size / 16.0);
    icon.draw(p);
    p.end();
    const QString path = QString("%1/%2-%3.png").arg(folder, icon.name).arg(size);
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Created before the argument check; QFont and text drawing need a QGuiApplication.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // A non-empty KESTREL_ICON_SHEET names an extra contact-sheet image to write; unset or empty
    // skips it.
    const QString sheetPath = qEnvironmentVariable("KESTREL_ICON_SHEET");
    const std::vector<int> toolSizes{16, 32};
    const std::vector<Icon> icons{
        {"new", DrawNew, toolSizes},
        {"open", DrawOpen, toolSizes},
        {"save", DrawSave, toolSizes},
        {"cut", DrawCut, toolSizes},
        {"copy", DrawCopy, toolSizes},
        {"paste", DrawPaste, toolSizes},
        {"print", DrawPrint, toolSizes},
        {"about", DrawAbout, toolSizes},
        {"zoom-in", DrawZoomIn, toolSizes},
        {"zoom-out", DrawZoomOut, toolSizes},
        {"zoom-fit", DrawZoomFit, toolSizes},
        {"windows", DrawWindows, toolSizes},
        {"node-tree", DrawNodeTree, toolSizes},
        {"output", DrawOutput, toolSizes},
        {"properties", DrawProperties, toolSizes},
        {"search", DrawSearch, toolSizes},
        {"kestrel", DrawApp, {16, 32, 48, 64, 128, 256}},
        {"kestrel-document", DrawDocument, {16, 32, 48, 64, 128}},
    };
    // Written in list order, each icon at all its sizes; the first failed save exits with 1,
    // leaving the files already written in place.
    for (const Icon& icon : icons) {
        for (int size : icon.sizes) {
            if (!Write(folder, icon, size)) {
                return 1;
            }
        }
    }
    if (!sheetPath.isEmpty()) {
        // A contact sheet for looking at the icons: each at 16 and 32 pixels,
        // shown four times enlarged.
        QImage sheet(static_cast<int>(icons.size()) * 200, 140, QImage::Format_RGB32);
        sheet.fill(QColor(236, 239, 243));
        QPainter p(&sheet);
        int x = 0;
        for (const Icon& icon : icons) {
            // Reads back the 16 and 32 pixel files just written; every entry lists both sizes.
            const QImage small(QString("%1/%2-16.png").arg(folder, icon.name));
            const QImage large(QString("%1/%2-32.png").arg(folder, icon.name));
            p.drawImage(QRect(x + 4, 4, 64, 64), small);
            p.drawImage(QRect(x + 72, 4, 128, 128), large);
            x += 200;
        }
        p.end();
        sheet.save(sheetPath);
    }
    return 0;
}
