/*
 * Resolves a recorded edit target back to a live element, supplies the text shown when it cannot,
 * and makes an open item editor store its value and close.
 */
#include "ui/panes/detail/EditTarget.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

namespace kestrel::ui {

kestrel::CDBCElementBase* CEditTarget::Resolve() const {
    if (m_pDoc.isNull() || m_nKey == 0) {
        return nullptr;
    }
    kestrel::CDBCElementBase* element = m_pDoc->m_database.FindByKey(m_nKey);
    // The key alone is not enough: the element found must be the very object recorded, so a key
    // now held by another element gives null.
    return element != nullptr && element == m_pElement ? element : nullptr;
}

QString TargetGoneText() {
    return QStringLiteral(
        "The value was not stored: the element it was typed for is no longer there.");
}

void CommitOpenEditor(QAbstractItemView* view) {
    const QModelIndex current = view->currentIndex();
    QWidget* editor = current.isValid() ? view->indexWidget(current) : nullptr;
    QAbstractItemDelegate* delegate =
        current.isValid() ? view->itemDelegateForIndex(current) : nullptr;
    if (editor == nullptr || delegate == nullptr) {
        return;
    }
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

}  // namespace kestrel::ui
