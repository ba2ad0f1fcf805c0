/*
 * Paints a strip of four tab labels and turns clicks on them into page switches for the owning
 * output window. LabelRect, HitTestTab and DrawTabs each recompute the label positions from font
 * metrics: the first label's text starts at x = 58, and each next one starts 14 px after the
 * previous text ends. Painting goes through an off-screen pixmap. A click updates m_nCurTab, calls
 * the owner's ShowPage when an owner is set, and repaints, while SetCurrentTab only repaints.
 */
#include "ui/panes/detail/SheetsWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "ui/panes/detail/OutputWnd.h"

namespace kestrel::ui {

namespace {
constexpr int kFirstLabelLeft = 58;
constexpr int kLabelGap = 14;
}  // namespace

CSheetsWnd::CSheetsWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SheetsWnd"));
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setWeight(QFont::Light);
    // The window-frame colour of the desktop's classic scheme.
    m_clrFrame = QColor(100, 100, 100);
    // DrawTabs fills the whole area white first, so Qt does not need to clear the background
    // before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSheetsWnd::SetCurrentTab(int tab) {
    m_nCurTab = tab;
    update();
}

QRect CSheetsWnd::LabelRect(int tab) const {
    const QFontMetrics metrics(m_font);
    int left = kFirstLabelLeft;
    for (int i = 0; i < 4; ++i) {
        const int width = metrics.horizontalAdvance(m_strNames[static_cast<size_t>(i)]);
        if (i == tab) {
            // Covers the text width only, at the full strip height; a tab index past the fourth
            // gives an empty rect.
            return QRect(left, 0, width, height());
        }
        left += width + kLabelGap;
    }
    return {};
}

int CSheetsWnd::HitTestTab(int x, int y) const {
    if (!rect().contains(x, y)) {
        return -1;
    }
    const QFontMetrics metrics(m_font);
    const int xr = x - 50;
    int a = 8;
    for (int i = 0; i < 4; ++i) {
        const int w = metrics.horizontalAdvance(m_strNames[static_cast<size_t>(i)]);
        // A tab answers from 8 px before its text to 8 px after it: with text at 58 and 40 px
        // wide, that is x in (50, 106]. The bands of neighbouring tabs overlap by 2 px, and there
        // the lower tab wins.
        if (a - 8 < xr && xr <= a + w + 8) {
            return i;
        }
        a += w + kLabelGap;
    }
    return -1;
}

void CSheetsWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int tab = HitTestTab(pos.x(), pos.y());
    if (tab != -1) {
        m_nCurTab = tab;
        if (m_pOwner != nullptr) {
            m_pOwner->ShowPage(tab);
        }
        update();
    }
    QWidget::mousePressEvent(event);
}

void CSheetsWnd::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) {
        return;
    }
    // Sized in device pixels so the strip stays sharp on high-DPI screens; the painter is scoped
    // so it finishes before the pixmap is copied.
    QPixmap buffer(size() * devicePixelRatioF());
    buffer.setDevicePixelRatio(devicePixelRatioF());
    {
        QPainter painter(&buffer);
        DrawTabs(painter);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

void CSheetsWnd::DrawTabs(QPainter& painter) const {
    const int w = width();
    const int h = height();
    painter.fillRect(0, 0, w, h, Qt::white);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, w - 1, 0);
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    QPolygon current;
    QRect currentLabel;
    int left = kFirstLabelLeft;
    for (int i = 0; i < 4; ++i) {
        const QString& name = m_strNames[static_cast<size_t>(i)];
        const int width = metrics.horizontalAdvance(name);
        const int right = left + width;
        QPolygon tab;
        tab << QPoint(left - 12, 0) << QPoint(left - 4, h - 1) << QPoint(right + 4, h - 1)
            << QPoint(right + 12, 0);
        const QRect label(QPoint(left - 4, 0), QPoint(right + 4, h - 1));
        painter.setBrush(m_clrFrame);
        // The current tab gets no outline here; it is painted again after the loop, over its
        // neighbours' overlapping sides.
        painter.setPen(i == m_nCurTab ? Qt::NoPen : QPen(Qt::black));
        painter.drawPolygon(tab);
        painter.setPen(Qt::black);
        painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, name);
        if (i == m_nCurTab) {
            current = tab;
            currentLabel = label;
        }
        left += width + kLabelGap;
    }
    // A current tab outside 0..3 leaves every tab in the frame colour.
    if (m_nCurTab >= 0 && m_nCurTab < 4) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(192, 192, 192));
        painter.drawPolygon(current);
        painter.setPen(Qt::black);
        painter.drawPolyline(current);  // sides and bottom, no top
        painter.drawText(currentLabel, Qt::AlignCenter | Qt::TextSingleLine,
                         m_strNames[static_cast<size_t>(m_nCurTab)]);
    }
}

}  // namespace kestrel::ui
