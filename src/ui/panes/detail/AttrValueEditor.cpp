/*
 * Makes the value column of an attribute list editable in place, with the delegate never writing
 * the model itself. The editor object installs the delegate, turns off Qt's edit triggers and
 * opens editors only through EditRow. When an editor opens, the delegate calls Opened so the
 * target is recorded. When a changed value comes back, it calls Commit, which posts ValueTyped
 * with that recorded target. The Edit and Reset actions are enabled from the current row's roles
 * whenever the current item changes.
 */
#include "ui/panes/detail/AttrValueEditor.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "core/model/AttrRecord.h"
#include "ui/panes/detail/AttrLists.h"
#include "ui/platform/PendingEdits.h"

namespace kestrel::ui {

namespace {

// All of a row's roles are read from column 0, whichever column the index is in, so the
// value-column editor sees the row's type, names and stored input.
QVariant RowData(const QModelIndex& index, int role) {
    return index.siblingAtColumn(0).data(role);
}

}  // namespace

// The editors of the value column, by the row's attribute type.
class CAttrValueDelegate : public QStyledItemDelegate {
  public:
    CAttrValueDelegate(CAttrValueEditor* owner) : QStyledItemDelegate(owner), m_pOwner(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        if (index.column() != CAttrValueEditor::kValueColumn) {
            return nullptr;
        }
        // Recorded before the editor exists, so the target is the element shown when editing
        // began, not when it ends.
        m_pOwner->Opened();
        if (RowData(index, kAttrTypeRole).toInt() == kestrel::kAttrEnum) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("AttrValueCombo"));
            combo->addItems(RowData(index, kAttrEnumRole).toStringList());
            // Picking a name stores it at once.
            connect(combo, &QComboBox::activated, this, [this, combo] {
                // createEditor is const, while emitting the delegate's signals needs a non-const
                // object.
                auto* self = const_cast<CAttrValueDelegate*>(this);
                emit self->commitData(combo);
                // commitData runs setModelData and closeEditor removes the combo, so a pick takes
                // effect without leaving the field.
                emit self->closeEditor(combo);
            });
            return combo;
        }
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("AttrValueEdit"));
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = RowData(index, kAttrInputRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // findText gives -1 when the stored text is none of the names, which leaves nothing
            // picked; setModelData then hands nothing on.
            combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(text);
            // Selected so that typing replaces the old value.
            edit->selectAll();
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() < 0) {
                return;  // a number no name stands for, and none picked
            }
            text = combo->currentText();
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            text = edit->text();
        }
        // The list shows what is stored; it is filled again after the edit.
        if (text != RowData(index, kAttrInputRole).toString()) {
            m_pOwner->Commit(RowData(index, kAttrNameRole).toString(),
                             RowData(index, kAttrRecordRole).toInt(), text);
        }
    }

  private:
    CAttrValueEditor* m_pOwner;
};

CAttrValueEditor::CAttrValueEditor(QTreeWidget* list)
    : QObject(list), m_pList(list), m_pQueue(new CPendingQueue(this)) {
    list->setItemDelegate(new CAttrValueDelegate(this));
    // With Qt's triggers off, every editor opens through EditRow, which checks the row's type
    // first.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_pEdit = new QAction(QStringLiteral("Edit Value"), list);
    m_pEdit->setShortcut(Qt::Key_F2);
    // F2 acts only while the list itself has the focus.
    m_pEdit->setShortcutContext(Qt::WidgetShortcut);
    m_pReset = new QAction(QStringLiteral("Reset to Default"), list);
    list->addAction(m_pEdit);
    list->addAction(m_pReset);
    connect(m_pEdit, &QAction::triggered, this, [this] { EditRow(m_pList->currentItem()); });
    connect(m_pReset, &QAction::triggered, this, &CAttrValueEditor::ResetCurrent);
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { EditRow(item); });
    connect(list, &QTreeWidget::currentItemChanged, this, &CAttrValueEditor::UpdateActions);
    UpdateActions();
}

bool CAttrValueEditor::IsEditable(const QTreeWidgetItem* row) {
    if (row == nullptr) return false;
    const int type = row->data(0, kAttrTypeRole).toInt();
    // Types from kAttrString to kAttrHex, both ends included, are editable; any other type and a
    // null row are not.
    return type >= kestrel::kAttrString && type <= kestrel::kAttrHex;
}

void CAttrValueEditor::EditRow(QTreeWidgetItem* row) {
    if (!IsEditable(row)) {
        return;
    }
    // editItem opens an editor only on items flagged editable, so the flag is added before
    // opening.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    // NoUpdate moves the current cell to the value column without changing the selection.
    m_pList->setCurrentItem(row, kValueColumn, QItemSelectionModel::NoUpdate);
    m_pList->editItem(row, kValueColumn);
}

void CAttrValueEditor::Opened() {
    m_opened = CurrentTarget();
}

void CAttrValueEditor::Commit(const QString& name, int record, const QString& text) {
    // After the editor has closed (the edit fills the list again), to the
    // element the editor was opened for.
    m_pQueue->Post([this, target = m_opened, name, record, text] {
        // target is the copy of m_opened taken when Commit ran, so an editor opened before this
        // call runs cannot redirect the value.
        emit ValueTyped(target, name, record, text);
    });
}

void CAttrValueEditor::UpdateActions() {
    const QTreeWidgetItem* row = m_pList->currentItem();
    m_pEdit->setEnabled(IsEditable(row));
    m_pReset->setEnabled(row != nullptr && row->data(0, kAttrOwnRole).toBool());
}

void CAttrValueEditor::ResetCurrent() {
    const QTreeWidgetItem* row = m_pList->currentItem();
    if (row != nullptr && row->data(0, kAttrOwnRole).toBool()) {
        // Unlike a typed value, a reset goes to the element shown now, asked of the target source
        // when the action fires.
        emit ResetRequested(CurrentTarget(), row->data(0, kAttrNameRole).toString());
    }
}

}  // namespace kestrel::ui
