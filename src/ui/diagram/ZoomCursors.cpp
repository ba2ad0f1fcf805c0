#include "ui/diagram/ZoomCursors.h"

#include <QPainter>
#include <QPixmap>

namespace kestrel::ui {

QCursor ZoomCursor(int resource) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The handle.
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 18), QPointF(28, 28));
    // The lens: white glass, black rim with a white halo for dark backgrounds.
    p.setPen(QPen(Qt::white, 4));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(11, 11), 9, 9);
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QPointF(11, 11), 9, 9);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(6, 11), QPointF(16, 11));
    if (resource == kZoomInCursor) {
        p.drawLine(QPointF(11, 6), QPointF(11, 16));
    }
    p.end();
    // The hot spot is the lens's centre.
    return QCursor(pixmap, 11, 11);
}

}  // namespace kestrel::ui
