#pragma once
// Drawing on the message layout grid: a drag across free bits draws a new
// signal there (the signal dialog opens with its start bit, length and byte
// order filled in), a drag of a signal's cells moves it, a drag of its first
// or last cell changes its length. While dragging, the grid shows the bits
// the signal would cover and the status bar its place, or why it cannot take
// it; a place it cannot take changes nothing. Each change is one step of the
// document's undo stack.

#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/model/SignalPlace.h"

class QWidget;

namespace kestrel::ui {

class CKestrel2Doc;
class CMSGSIGStatic;

class CGridDrag : public QObject {
  public:
    enum EMode { kNone, kDraw, kMove, kResizeStart, kResizeEnd };

    // document: the document whose message the grid shows.
    CGridDrag(CMSGSIGStatic* grid, std::function<CKestrel2Doc*()> document);

    // The frame bit under pos (grid coordinates), or -1 outside the cells.
    int BitAt(const QPoint& pos) const;
    EMode Mode() const { return m_mode; }
    // The place the drag would give, and why it cannot be taken (empty when it can).
    const kestrel::CSignalPlace& Place() const { return m_place; }
    const QString& Refusal() const { return m_strRefusal; }
    // The frame bits the place covers, in signal order.
    std::vector<int> PlaceBits() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Press(const QPoint& pos);
    void Drag(const QPoint& pos);
    void Release();
    void Finish();
    void Update(int bit);
    kestrel::EByteOrder DrawByteOrder() const;

    CMSGSIGStatic* m_pGrid;
    std::function<CKestrel2Doc*()> m_document;
    QWidget* m_pOverlay = nullptr;
    EMode m_mode = kNone;
    uint32_t m_nSignalKey = 0;  // the signal moved or resized
    int m_nPressBit = -1;
    kestrel::CSignalPlace m_original;
    kestrel::CSignalPlace m_place;
    QString m_strName;
    QString m_strRefusal;
    bool m_bMoved = false;
};

}  // namespace kestrel::ui
