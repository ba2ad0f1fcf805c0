#include "ui/platform/PendingEdits.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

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

CPendingQueue::CPendingQueue(QObject* parent) : QObject(parent) {
    connect(&CPendingEdits::Instance(), &CPendingEdits::StoreNow, this, &CPendingQueue::RunAll);
}

void CPendingQueue::Post(std::function<void()> edit) {
    m_edits.push_back(std::move(edit));
    QTimer::singleShot(0, this, &CPendingQueue::RunAll);
}

void CPendingQueue::RunAll() {
    // An edit may post again (a refusal that refills a list): that one waits
    // for the next run.
    const std::vector<std::function<void()>> edits = std::exchange(m_edits, {});
    for (const auto& edit : edits) {
        edit();
    }
}

}  // namespace kestrel::ui
