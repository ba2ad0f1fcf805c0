/*
 * Draws a message's layout grid: eight columns with bit 0 on the right and one row per byte, eight
 * rows in view and a scroll bar when the frame has more. For each signal, BuildShapes caches a
 * filled outline of the cells the model gives it and a line through its bits in signal order,
 * ending in an arrow. The cache depends on the widget size, the first row shown and the message,
 * and is rebuilt when any of them changes. Hit tests on the cached outlines drive the tooltip and
 * the double-click that emits a signal's key.
 */
#include "ui/panes/detail/MsgSigStatic.h"

#include <QCoreApplication>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <vector>

#include "ui/panes/detail/PaneText.h"

namespace kestrel::ui {

const std::array<QColor, 8>& CMSGSIGStatic::SignalColours() {
    // Signals take these in turn by their index in the message, so the ninth signal repeats the
    // first colour.
    static const std::array<QColor, 8> colours{
        QColor(128, 255, 255), QColor(129, 254, 204), QColor(223, 254, 129), QColor(253, 222, 130),
        QColor(129, 194, 254), QColor(156, 154, 228), QColor(235, 170, 247), QColor(193, 222, 223)};
    return colours;
}

CMSGSIGStatic::CMSGSIGStatic(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MsgSigStatic"));
    // Tracking lets the tooltip follow the pointer without a button held.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pScroll = new QScrollBar(Qt::Vertical, this);
    m_pScroll->setObjectName(QStringLiteral("MsgSigScroll"));
    // The scroll value is the first byte shown: one row per step, a page of eight rows.
    m_pScroll->setSingleStep(1);
    m_pScroll->setPageStep(8);
    m_pScroll->hide();
    connect(m_pScroll, &QScrollBar::valueChanged, this, [this] {
        // Shapes hold pixel positions that depend on the first row shown, so each scroll rebuilds
        // them.
        BuildShapes();
        update();
    });
}

int CMSGSIGStatic::RowCount() const {
    // At least eight rows, also with no message or a DLC under 8.
    return m_pMessage != nullptr && m_pMessage->m_nDlc > 8 ? m_pMessage->m_nDlc : 8;
}

int CMSGSIGStatic::FirstRow() const {
    // With eight rows or fewer, the scroll value is ignored.
    return RowCount() > 8 ? m_pScroll->value() : 0;
}

void CMSGSIGStatic::ScrollToByte(int byte) {
    const int first = FirstRow();
    // Scrolls only when byte is out of view: a byte above becomes the top row, a byte below
    // becomes the bottom one. With rows 0..7 shown, byte 10 sets the value to 3, showing rows
    // 3..10.
    if (byte < first) {
        m_pScroll->setValue(byte);
    } else if (byte >= first + 8) {
        m_pScroll->setValue(byte - 7);
    }
}

void CMSGSIGStatic::PlaceScrollBar() {
    const int rows = RowCount();
    // Blocked so that a value clamped by the new range does not rebuild shapes here; both callers
    // rebuild afterwards.
    const QSignalBlocker blocker(m_pScroll);
    m_pScroll->setRange(0, rows - 8);
    const int w = m_pScroll->sizeHint().width();
    // Along the right edge, below the 15-pixel strip of BIT captions.
    m_pScroll->setGeometry(width() - w, 15, w, std::max(0, height() - 15));
    m_pScroll->setVisible(rows > 8);
}

// For the left margin, 64 rows give "BYTE63", 6 characters, so 30 pixels; up to 10 rows, "BYTE9"
// fits in 25.
QRect CMSGSIGStatic::GridRect() const {
    // Room on the left for the longest row caption at 5 pixels a character.
    const int left = RowCount() > 10
                         ? 5 * static_cast<int>(QStringLiteral("BYTE%1").arg(RowCount() - 1).size())
                         : 25;
    // The 15 pixels above the cells hold the BIT captions.
    const int top = 15;
    // The outline is drawn on the grid's right and bottom edges themselves, so
    // those must lie on the control's (or, with a scroll bar, the room left of
    // it) last column and row at most.
    const int room = width() - (RowCount() > 8 ? m_pScroll->sizeHint().width() : 0);
    const int right = left + std::max(0, (room - 1 - left) / 8) * 8;
    // Width and height are rounded down to multiples of 8 so every cell has the same whole size: a
    // 210 × 200 widget without a scroll bar gives a grid from (25, 15) to (209, 199), with cells
    // 23 pixels square.
    const int bottom = top + std::max(0, (height() - 1 - top) / 8) * 8;
    return QRect(left, top, right - left, bottom - top);
}

QRect CMSGSIGStatic::CellRect(int byte, int bit) const {
    const QRect grid = GridRect();
    const int w = grid.width();
    const int h = grid.height();
    const int right = grid.left() + w;
    // Rows are placed relative to FirstRow, so a byte scrolled out of view gets a rectangle
    // outside the grid.
    const int top = grid.top() + (byte - FirstRow()) * h / 8;
    // Bit 0 is the rightmost column: with w = 184, bit 0 spans right - 23 to right - 1.
    return QRect(QPoint(right - (bit + 1) * w / 8, top),
                 QPoint(right - bit * w / 8 - 1, top + h / 8 - 1));
}

void CMSGSIGStatic::ShowMessage(const kestrel::CMSGData* message) {
    m_pMessage = message;
    {
        const QSignalBlocker blocker(m_pScroll);
        // Back to the top row for the new message; blocked because PlaceScrollBar and BuildShapes
        // below already do what valueChanged would.
        m_pScroll->setValue(0);
    }
    PlaceScrollBar();
    BuildShapes();
    if (message == nullptr) {
        // The tip of the last message is forgotten when nothing is shown any more.
        m_strTip.clear();
    }
    update();
}

void CMSGSIGStatic::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceScrollBar();
    BuildShapes();
}

void CMSGSIGStatic::wheelEvent(QWheelEvent* event) {
    if (RowCount() > 8) {
        // With more than eight rows, the wheel moves the scroll bar; otherwise it goes to the
        // default handler.
        QCoreApplication::sendEvent(m_pScroll, event);
        return;
    }
    QWidget::wheelEvent(event);
}

void CMSGSIGStatic::BuildShapes() {
    m_shapes.clear();
    // Remembered so that paintEvent can tell that the size has changed since the shapes were
    // built.
    m_builtSize = size();
    if (m_pMessage == nullptr) {
        return;
    }
    const QRect grid = GridRect();
    const int w = grid.width();
    const int h = grid.height();
    const int right = grid.left() + w;
    const int rows = RowCount();
    const int first = FirstRow();
    const auto& colours = SignalColours();
    std::vector<uint64_t> words;
    int index = 0;
    for (const auto& signal : m_pMessage->m_arrSignals) {
        CShape shape;
        shape.m_colour = colours[static_cast<size_t>(index++ % 8)];
        shape.m_strName = FromCore(signal->m_szName);
        shape.m_bIntel = signal->m_nByteOrder == kestrel::EByteOrder::Intel;
        shape.m_nKey = signal->m_nKey;
        // Walk the bits in signal order: Intel upward through the frame,
        // Motorola down within a byte and on at bit 7 of the next one.
        int pos = signal->m_nStartBit;
        int runRow = -1, runFirst = 0, runLast = 0;
        // Turns the current run of cells in one row into a span: a line through the row's middle,
        // from the edge where the run starts to the edge where it ends.
        auto closeRun = [&] {
            if (runRow < 0) {
                return;
            }
            const int top = grid.top() + (runRow - first) * h / 8;
            const int bottom = top + h / 8;
            const int firstLeft = right - (runFirst + 1) * w / 8;
            const int firstRight = right - runFirst * w / 8;
            const int lastLeft = right - (runLast + 1) * w / 8;
            const int lastRight = right - runLast * w / 8;
            CSpan span;
            span.m_nRow = runRow;
            span.m_nY = top + (bottom - top) / 2;
            if (shape.m_bIntel) {  // towards bit 7: leftward
                span.m_nStartX = firstRight;
                span.m_nEndX = lastLeft;
            } else {  // towards bit 0: rightward
                span.m_nStartX = firstLeft;
                span.m_nEndX = lastRight;
            }
            shape.m_spans << span;
            runRow = -1;
        };
        for (int i = 0; i < signal->m_nLength; ++i) {
            // A walk past the frame's last byte, or a Motorola start below bit 0, ends the line.
            if (pos >= 8 * rows || (pos < 0 && !shape.m_bIntel)) {
                break;
            }
            if (pos < 0) {  // Intel bits before the frame are not drawn
                ++pos;
                continue;
            }
            const int row = pos / 8;
            // Each new row starts a run: Intel start 4, length 8 gives a run over bits 4..7 of
            // byte 0 and one over bits 0..3 of byte 1, so two spans.
            if (row != runRow) {
                closeRun();
                runRow = row;
                runFirst = pos % 8;
            }
            runLast = pos % 8;
            if (shape.m_bIntel) {
                ++pos;
            } else {
                // After bit 0 of byte n comes bit 7 of byte n + 1: position 8 goes to 23.
                pos = (pos % 8 == 0) ? pos + 15 : pos - 1;
            }
        }
        closeRun();
        // The cells are the frame bits the model gives the signal, the same
        // ones the layout check and the diagram use.
        signal->FrameBitsWide(rows, words);
        auto covered = [&](int byte, int bit) {
            const int k = byte * 8 + bit;
            // Frame bit k is bit k % 64 of words[k / 64].
            return ((words[static_cast<size_t>(k / 64)] >> (k % 64)) & 1u) != 0;
        };
        for (int byte = 0; byte < rows; ++byte) {
            const int top = grid.top() + (byte - first) * h / 8;
            const int bottom = top + h / 8;
            for (int bit = 0; bit < 8;) {
                if (!covered(byte, bit)) {
                    ++bit;
                    continue;
                }
                const int low = bit;
                // Adjacent covered bits of one byte make one rectangle; simplified() below merges
                // all the rectangles into one outline.
                while (bit < 8 && covered(byte, bit)) {
                    ++bit;
                }
                // Bits low..bit-1: columns from right - bit * W/8 to right - low * W/8.
                const int l = right - bit * w / 8;
                const int r = right - low * w / 8;
                shape.m_path.addRect(QRectF(l, top, r - l, bottom - top));
            }
        }
        shape.m_path = shape.m_path.simplified();
        m_shapes << shape;
    }
}

void CMSGSIGStatic::paintEvent(QPaintEvent*) {
    if (m_builtSize != size()) {
        // Shapes built at another size are rebuilt before drawing.
        BuildShapes();
    }
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, palette().window());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(client.adjusted(0, 0, -1, -1));

    const QRect grid = GridRect();
    const int w = grid.width();
    const int h = grid.height();
    const int right = grid.left() + w;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(grid);

    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    // Caption height follows the row height, at most 15 and at least 1 pixel.
    font.setPixelSize(std::max(1, std::min(h / 8, 15)));
    // Characters 5 pixels wide on average, so that "BYTE7" fits left of the cells.
    if (const int advance = QFontMetrics(font).horizontalAdvance(QLatin1Char('0')); advance > 5) {
        // The stretch is a percentage: an advance of 8 gives 62, bringing '0' close to 5 pixels
        // wide.
        font.setStretch(std::max(1, 500 / advance));
    }
    painter.setFont(font);
    const QFontMetrics metrics(font);
    painter.setPen(Qt::black);
    const int first = FirstRow();
    for (int k = 0; k < 8; ++k) {
        const int rowTop = grid.top() + k * h / 8;
        // Each BYTE caption is centred in its row; the eight captions name the rows shown, from
        // FirstRow on.
        const int y = rowTop + (h / 8 - metrics.height()) / 2;
        painter.drawText(QPoint(client.left(), y + metrics.ascent()),
                         QStringLiteral("BYTE%1").arg(first + k));
    }
    for (int c = 0; c < 8; ++c) {
        // Each BIT caption starts in the middle of its column, with bit 0 on the right.
        const int x = right - c * w / 8 - w / 16;
        painter.drawText(QPoint(x, client.top() + metrics.ascent()),
                         QStringLiteral("BIT%1").arg(c));
    }
    painter.setPen(QColor(127, 127, 127));
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < 8; ++k) {
        painter.drawRect(QRect(grid.left(), grid.top() + k * h / 8, w, h / 8));
    }
    for (int c = 0; c < 8; ++c) {
        const int x = right - c * w / 8;
        painter.drawLine(x, grid.top(), x, grid.top() + h);
    }

    // A quarter of a row's height: the half-length of the start tick and the size of the arrow
    // head.
    const int q = h / 8 / 4;
    const int r = h / 8 / 4;
    if (RowCount() > 8) {
        // Rows scrolled out of view stay out of the grid.
        painter.setClipRect(grid.adjusted(0, 0, 1, 1));
    }
    for (const CShape& shape : m_shapes) {
        // A shape without spans is skipped whole, its cells included.
        if (shape.m_spans.isEmpty()) {
            continue;
        }
        painter.setPen(Qt::black);
        painter.setBrush(shape.m_colour);
        painter.drawPath(shape.m_path);
        for (const CSpan& span : shape.m_spans) {
            painter.drawLine(span.m_nStartX, span.m_nY, span.m_nEndX, span.m_nY);
        }
        // Tick just inside the start bit, arrow head at the last bit.
        const CSpan& first = shape.m_spans.front();
        // The tick sits 2 pixels into the start cell: left of the start edge for Intel, whose line
        // runs leftward, and right of it for Motorola.
        const int tickX = shape.m_bIntel ? first.m_nStartX - 2 : first.m_nStartX + 2;
        painter.drawLine(tickX, first.m_nY - q, tickX, first.m_nY + q);
        const CSpan& last = shape.m_spans.back();
        // The head's two strokes point back along the line: to the right for Intel, to the left
        // for Motorola.
        const int back = shape.m_bIntel ? r : -r;
        painter.drawLine(last.m_nEndX, last.m_nY, last.m_nEndX + back, last.m_nY + r);
        painter.drawLine(last.m_nEndX, last.m_nY, last.m_nEndX + back, last.m_nY - r);
    }
}

int CMSGSIGStatic::ShapeAt(const QPointF& pos) const {
    // Shapes of scrolled-out rows lie outside the grid and must not answer there.
    if (RowCount() > 8 && !GridRect().contains(pos.toPoint())) {
        return -1;  // a row scrolled out of view
    }
    // The later signal wins where shapes overlap, as it is drawn on top.
    for (int i = static_cast<int>(m_shapes.size()) - 1; i >= 0; --i) {
        if (m_shapes[i].m_path.contains(pos)) {
            return i;
        }
    }
    return -1;
}

void CMSGSIGStatic::mouseMoveEvent(QMouseEvent* event) {
    const int shape = ShapeAt(event->position());
    // m_strTip records whether a tip is up, so the tip is hidden only once the pointer leaves all
    // shapes.
    if (shape >= 0 && !m_shapes[shape].m_strName.isEmpty()) {
        m_strTip = m_shapes[shape].m_strName;
        QToolTip::showText(event->globalPosition().toPoint(), m_strTip, this);
    } else if (!m_strTip.isEmpty()) {
        m_strTip.clear();
        QToolTip::hideText();
    }
    QWidget::mouseMoveEvent(event);
}

void CMSGSIGStatic::leaveEvent(QEvent* event) {
    // Forgets the tip, so that moving back in over empty cells does not hide it again.
    m_strTip.clear();
    QWidget::leaveEvent(event);
}

void CMSGSIGStatic::mouseDoubleClickEvent(QMouseEvent* event) {
    const int shape = ShapeAt(event->position());
    if (shape >= 0) {
        // The key of the topmost signal under the pointer; nothing is emitted over empty cells.
        emit SignalDoubleClicked(m_shapes[shape].m_nKey);
    }
    if (!m_strTip.isEmpty()) {
        m_strTip.clear();
        QToolTip::hideText();
    }
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace kestrel::ui
