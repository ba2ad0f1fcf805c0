/*
 * Builds a fixed-size modal About box with an icon, a version line and an OK button, placed by
 * absolute geometry rather than a layout. Every position comes from DialogUnits, so the box scales
 * with the dialog's font; OK is the default button and accepts the dialog.
 */
#include "ui/app/AboutDlg.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "KestrelVersion.h"

namespace kestrel::ui {

namespace {

// Dialog units: a quarter of the average character width across, an eighth of
// the font height down.
QRect DialogUnits(const QFontMetrics& metrics, int x, int y, int width, int height) {
    // Multiplying before dividing truncates only once: with an average width of 6 and a height of
    // 16, (14, 14, 21, 20) gives x 21, y 28, width 31 (126 / 4) and height 40.
    const int cx = metrics.averageCharWidth();
    const int cy = metrics.height();
    return {x * cx / 4, y * cy / 8, width * cx / 4, height * cy / 8};
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Kestrel %1").arg(QLatin1String(kestrel::kVersion)));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    const QFontMetrics metrics(font());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("AboutIcon"));
    const QRect iconRect = DialogUnits(metrics, 14, 14, 21, 20);
    // The icon is square, the shorter side of its rect but at least 32 pixels: with the numbers
    // above, min(31, 40) is 31, so 32 is used.
    const int iconSize = std::max(32, std::min(iconRect.width(), iconRect.height()));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/kestrel-48.png")).pixmap(iconSize, iconSize));
    icon->setGeometry(QRect(iconRect.topLeft(), QSize(iconSize, iconSize)));

    auto* text = new QLabel(
        QStringLiteral("Kestrel, Version %1").arg(QLatin1String(kestrel::kVersion)), this);
    text->setObjectName(QStringLiteral("AboutText"));
    const QRect textRect = DialogUnits(metrics, 42, 14, 114, 8);
    text->setGeometry(textRect.adjusted(0, 0, metrics.averageCharWidth() * 4, 4));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("AboutOk"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    const QRect okRect = DialogUnits(metrics, 55, 84, 50, 14);
    // Only the height can grow, and only when the button's size hint is taller than its rect.
    ok->setGeometry(
        okRect.adjusted(0, 0, 0, std::max(0, ok->sizeHint().height() - okRect.height())));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    const QRect dialogRect = DialogUnits(metrics, 0, 0, 287, 105);
    // At least 287 by 105 dialog units, and grown if needed so OK keeps 20 pixels to its right and
    // 12 below it.
    setFixedSize(dialogRect.size().expandedTo(
        QSize(ok->geometry().right() + 20, ok->geometry().bottom() + 12)));
}

}  // namespace kestrel::ui
