#pragma once
// CMSGSIGStatic: a message drawn as eight bytes by eight bits, byte k in the
// row labelled BYTEk, bit 0 in the rightmost column. A frame longer than 8
// bytes has a row per byte; eight rows show at a time, scrolled with a bar on
// the right. Each signal is a coloured
// shape over the cells of the bits it occupies, with a line through each row
// part, a tick at its start bit and an arrow head at its last bit. Hovering
// names the signal; a double click asks for the signal to be shown.

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>

class QScrollBar;
#include <cstdint>

#include "core/model/Element.h"

namespace kestrel::ui {

class CMSGSIGStatic : public QWidget {
    Q_OBJECT
  public:
    // One row part of a signal: from start x (its first bit in the row) to
    // end x (its last), at the row's middle.
    struct CSpan {
        int m_nRow = 0;
        int m_nStartX = 0;
        int m_nEndX = 0;
        int m_nY = 0;
    };
    struct CShape {
        QPainterPath m_path;  // the cells covered, for drawing and hit tests
        QList<CSpan> m_spans;
        QColor m_colour;
        QString m_strName;
        bool m_bIntel = false;
        uint32_t m_nKey = 0;
    };

    explicit CMSGSIGStatic(QWidget* parent = nullptr);

    // Shows message (null: the empty grid). The pointer is dropped by Clear.
    void ShowMessage(const kestrel::CMSGData* message);
    void Clear() { ShowMessage(nullptr); }
    const kestrel::CMSGData* Message() const { return m_pMessage; }

    // Geometry of the current size and scroll position.
    QRect GridRect() const;
    // Cell of bit (0..7) of byte (0..RowCount() - 1); outside GridRect when
    // the byte's row is scrolled out of view.
    QRect CellRect(int byte, int bit) const;
    // Rows of the grid: the frame's length in bytes, at least 8.
    int RowCount() const;
    // Byte in the top visible row, and a scroll that brings byte into view.
    int FirstRow() const;
    void ScrollToByte(int byte);
    QScrollBar* ScrollBar() const { return m_pScroll; }
    const QList<CShape>& Shapes() const { return m_shapes; }
    QString CurrentTip() const { return m_strTip; }

    static const std::array<QColor, 8>& SignalColours();

  signals:
    void SignalDoubleClicked(uint32_t key);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void PlaceScrollBar();
    void BuildShapes();
    int ShapeAt(const QPointF& pos) const;

    const kestrel::CMSGData* m_pMessage = nullptr;
    QList<CShape> m_shapes;
    QString m_strTip;
    QSize m_builtSize;  // size the shapes were made for
    QScrollBar* m_pScroll = nullptr;
};

}  // namespace kestrel::ui
