#include "ui/platform/PendingEdits.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace kestrel::ui {

CPendingEdits& CPendingEdits::Instance() {
    static CPendingEdits instance;
    return instance;
}

void StorePendingEdits() {
    if (QWidget* focus = QApplication::focusWidget()) {
        const QPointer<QWidget> widget = focus;
        // Losing the focus is what makes a box or an item editor store its text.
        focus->clearFocus();
        if (widget && widget->isVisible() && QApplication::focusWidget() == nullptr) {
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
    emit CPendingEdits::Instance().StoreNow();
}

}  // namespace kestrel::ui
