/*
 * A property grid widget: a two-column tree of names and values built from the groups of rows held
 * in m_groups, with a label under it showing the current row's name and description. Adding rows
 * or groups, switching the sort order or a font change rebuilds the whole model from m_groups in
 * Rebuild, which then styles each row through RefreshRow; value and enable changes restyle only
 * that row's cells. Both cells of a row carry its id in kRowIdRole, so the delegate, ValueIndex
 * and the description label find the CPropertyRow by id. An edit flows from the delegate's
 * setModelData into CommitValue, which stores the text and emits PropertyChanged. A value
 * differing from the row's m_strOriginal is drawn bold.
 */
#include "ui/panes/properties/PropertyGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "ui/panes/properties/EditEx.h"

namespace kestrel::ui {

namespace {

constexpr int kRowIdRole = Qt::UserRole + 1;             // on both cells of a row; 0 on groups
// SetNumberKind and SetSigned find an open number editor by this tag among the viewport's
// children.
constexpr const char* kRowIdProperty = "propertyRowId";  // on an open CEditEx

// The editor of a bounded whole-number row: the arrows stay within the row's
// bounds, while any number can be typed, so that the owner can refuse one
// outside them with a box that names the bounds (instead of the box dropping
// the digit that went past them).
class CRowSpinBox : public QSpinBox {
  public:
    CRowSpinBox(int min, int max, QWidget* parent) : QSpinBox(parent), m_nMin(min), m_nMax(max) {
        // The spin box itself accepts the whole int range, so a typed value beyond the row's
        // bounds reaches setModelData unchanged; m_nMin and m_nMax bound only the arrows.
        setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    void stepBy(int steps) override {
        // Widened to 64 bits so a value at INT_MAX plus a step cannot overflow before the clamp;
        // with bounds 0..63 and a typed 70, one step down gives 69, clamped to 63.
        const int64_t next = int64_t{value()} + steps;
        setValue(static_cast<int>(std::clamp<int64_t>(next, m_nMin, m_nMax)));
        // Keeps the text selected after a step, so the next typed digit replaces it.
        selectAll();
    }

  protected:
    StepEnabled stepEnabled() const override {
        // Arrows grey out at the bounds; a typed 70 with a maximum of 63 enables only the down
        // arrow.
        StepEnabled enabled = StepNone;
        if (value() < m_nMax) enabled |= StepUpEnabled;
        if (value() > m_nMin) enabled |= StepDownEnabled;
        return enabled;
    }

  private:
    int m_nMin, m_nMax;
};

class CPropertyDelegate : public QStyledItemDelegate {
  public:
    explicit CPropertyDelegate(CPropertyGrid* grid) : QStyledItemDelegate(grid), m_pGrid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        (void)option;
        // Group headers and filler cells have id 0 or no id, so Row returns null and no editor
        // opens; a disabled row gets none either.
        const CPropertyRow* row = m_pGrid->Row(index.data(kRowIdRole).toInt());
        if (row == nullptr || !row->m_bEnabled) {
            return nullptr;
        }
        switch (row->m_editor) {
            case EPropertyEditor::kChoice: {
                auto* combo = new QComboBox(parent);
                combo->addItems(row->m_choices);
                combo->setFrame(false);
                // A choice made commits at once.
                connect(combo, &QComboBox::activated, combo, [this, combo] {
                    // createEditor is const, but emitting the delegate's signals needs a non-const
                    // object.
                    auto* self = const_cast<CPropertyDelegate*>(this);
                    // Commit comes before close so setModelData still reads the combo's current
                    // text.
                    emit self->commitData(combo);
                    emit self->closeEditor(combo);
                });
                return combo;
            }
            case EPropertyEditor::kInteger: {
                // The bounds are read from the row when the editor opens.
                auto* spin = new CRowSpinBox(row->m_nMin, row->m_nMax, parent);
                spin->setFrame(false);
                return spin;
            }
            case EPropertyEditor::kNumber: {
                auto* edit = new CEditEx(parent);
                edit->SetKind(row->m_nNumberKind);
                edit->SetSigned(row->m_bSigned);
                edit->setProperty(kRowIdProperty, row->m_nId);
                return edit;
            }
            case EPropertyEditor::kText:
                break;
        }
        // kText ends up here as a plain frameless line edit.
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const CPropertyRow* row = m_pGrid->Row(index.data(kRowIdRole).toInt());
        if (row == nullptr) {
            return;
        }
        // A non-empty m_strEditValue is the form to edit in; empty means the shown text is edited
        // as is.
        const QString value = row->m_strEditValue.isEmpty() ? row->m_strValue : row->m_strEditValue;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The combo is placed on the shown value; a value not among m_choices gives index -1,
            // an empty selection.
            combo->setCurrentIndex(static_cast<int>(row->m_choices.indexOf(row->m_strValue)));
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // Text that is not a whole number becomes 0.
            spin->setValue(value.toInt());
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(value);
            edit->selectAll();
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        (void)model;
        const int id = index.data(kRowIdRole).toInt();
        const CPropertyRow* row = m_pGrid->Row(id);
        if (row == nullptr) {
            return;
        }
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            text = combo->currentText();
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            text = QString::number(spin->value());
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            text = edit->text();
        }
        // The editor's starting text unchanged is no change (floats edit in
        // a longer form than they show).
        if (!row->m_strEditValue.isEmpty() && text == row->m_strEditValue) {
            return;
        }
        // CommitValue itself drops unknown ids, disabled rows and text equal to the shown value.
        m_pGrid->CommitValue(id, text);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        (void)index;
        // The editor covers exactly the value cell.
        editor->setGeometry(option.rect.adjusted(0, 0, 0, 0));
    }

  private:
    CPropertyGrid* m_pGrid;
};

}  // namespace

CPropertyGrid::CPropertyGrid(QWidget* parent) : QWidget(parent) {
    m_pModel = new QStandardItemModel(this);
    m_pView = new QTreeView(this);
    m_pView->setObjectName(QStringLiteral("PropertyGridView"));
    m_pView->setModel(m_pModel);
    m_pView->setItemDelegate(new CPropertyDelegate(this));
    m_pView->header()->hide();  // no header; the columns are "Property" and "Value"
    m_pView->setRootIsDecorated(true);
    m_pView->setAlternatingRowColors(false);
    m_pView->setUniformRowHeights(true);
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pView->setTextElideMode(Qt::ElideRight);
    m_pView->setAllColumnsShowFocus(true);
    // CurrentChanged opens an editor as soon as the current index moves onto an editable value
    // cell, e.g. by arrow keys.
    m_pView->setEditTriggers(QAbstractItemView::CurrentChanged |
                             QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed);
    // Once items are styled, a selected one must be given its colours too:
    // the style would draw the highlighted text on the plain background.
    m_pView->setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                       "border-bottom: 1px solid #e4e4e4; }"
                       "QTreeView::item:selected { background: palette(highlight); "
                       "color: palette(highlighted-text); }"));

    m_pDescription = new QLabel(this);
    m_pDescription->setObjectName(QStringLiteral("PropertyDescription"));
    m_pDescription->setWordWrap(true);
    m_pDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pDescription->setFrameShape(QFrame::StyledPanel);
    m_pDescription->setMinimumHeight(48);
    m_pDescription->setMargin(4);
    // Rich text lets ShowDescription bold the name; it escapes the texts it inserts.
    m_pDescription->setTextFormat(Qt::RichText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_pView, 1);
    layout->addWidget(m_pDescription);

    connect(m_pView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ShowDescription(current); });
}

CPropertyGrid::~CPropertyGrid() = default;

void CPropertyGrid::AddGroup(const QString& name) {
    // Later AddRow calls append to this group.
    m_groups.push_back({name, {}});
    Rebuild();
}

void CPropertyGrid::AddRow(CPropertyRow row) {
    if (m_groups.empty()) {
        // A row added before any group gets an unnamed group of its own.
        m_groups.push_back({});
    }
    // The original is taken from the starting value, so a new row is never drawn as changed.
    row.m_strOriginal = row.m_strValue;
    m_groups.back().m_rows.push_back(std::move(row));
    Rebuild();
}

CPropertyRow* CPropertyGrid::FindRow(int id) {
    // Linear search; with duplicate ids the first row in group order wins.
    for (CGroup& group : m_groups) {
        for (CPropertyRow& row : group.m_rows) {
            if (row.m_nId == id) {
                return &row;
            }
        }
    }
    return nullptr;
}

const CPropertyRow* CPropertyGrid::FindRow(int id) const {
    // Shares the non-const search and hands the row back as const.
    return const_cast<CPropertyGrid*>(this)->FindRow(id);
}

const CPropertyRow* CPropertyGrid::Row(int id) const {
    // Id 0 marks headers and cells without a row, so it is answered without searching.
    return id != 0 ? FindRow(id) : nullptr;
}

void CPropertyGrid::SetValue(int id, const QString& value, const QString& editValue,
                             bool keepOriginal) {
    if (CPropertyRow* row = FindRow(id)) {
        row->m_strValue = value;
        // keepOriginal keeps the old original, so a value changed in this selection stays bold
        // when the rows are filled again.
        if (!keepOriginal) {
            row->m_strOriginal = value;
        }
        // An edit form equal to the shown value is stored empty, so the delegate treats the row as
        // having no separate edit form.
        row->m_strEditValue = editValue == value ? QString() : editValue;
        RefreshRow(*row);
    }
}

QString CPropertyGrid::Value(int id) const {
    const CPropertyRow* row = FindRow(id);
    return row != nullptr ? row->m_strValue : QString();
}

bool CPropertyGrid::IsChanged(int id) const {
    const CPropertyRow* row = FindRow(id);
    return row != nullptr && row->m_strValue != row->m_strOriginal;
}

void CPropertyGrid::SetEnabled(int id, bool enabled) {
    if (CPropertyRow* row = FindRow(id)) {
        row->m_bEnabled = enabled;
        RefreshRow(*row);
    }
}

bool CPropertyGrid::IsRowEnabled(int id) const {
    const CPropertyRow* row = FindRow(id);
    return row != nullptr && row->m_bEnabled;
}

void CPropertyGrid::SetNumberKind(int id, int kind) {
    if (CPropertyRow* row = FindRow(id)) {
        row->m_nNumberKind = kind;
    }
    // An open editor of the row follows.
    for (CEditEx* edit : m_pView->viewport()->findChildren<CEditEx*>()) {
        if (edit->property(kRowIdProperty).toInt() == id) {
            edit->SetKind(kind);
        }
    }
}

void CPropertyGrid::SetRange(int id, int min, int max) {
    // Only the row is updated; the bounds take effect in the next spin box created for it.
    if (CPropertyRow* row = FindRow(id)) {
        row->m_nMin = min;
        row->m_nMax = max;
    }
}

void CPropertyGrid::SetSigned(int id, bool isSigned) {
    if (CPropertyRow* row = FindRow(id)) {
        row->m_bSigned = isSigned;
    }
    for (CEditEx* edit : m_pView->viewport()->findChildren<CEditEx*>()) {
        if (edit->property(kRowIdProperty).toInt() == id) {
            edit->SetSigned(isSigned);
        }
    }
}

void CPropertyGrid::CommitValue(int id, const QString& value) {
    CPropertyRow* row = FindRow(id);
    // Refused cases return without emitting PropertyChanged.
    if (row == nullptr || !row->m_bEnabled || value == row->m_strValue) {
        return;
    }
    row->m_strValue = value;
    // The edit form is dropped so the next editor starts from the committed text.
    row->m_strEditValue.clear();
    RefreshRow(*row);
    // The row already shows the new text, bold if it differs from the original, before any
    // listener runs.
    emit PropertyChanged(id, value);
}

void CPropertyGrid::ExpandAll() {
    m_pView->expandAll();
}

void CPropertyGrid::SetAlphabetical(bool alphabetical) {
    // Rebuilds only on a real change of mode.
    if (m_bAlphabetical != alphabetical) {
        m_bAlphabetical = alphabetical;
        Rebuild();
    }
}

QStandardItem* CPropertyGrid::ValueItem(int id) const {
    const QModelIndex index = ValueIndex(id);
    return index.isValid() ? m_pModel->itemFromIndex(index) : nullptr;
}

QModelIndex CPropertyGrid::ValueIndex(int id) const {
    // In the flat mode rows are top level, so column 1 holds the id directly; in the grouped mode
    // column 1 holds only fillers without children, so this finds nothing.
    const QModelIndexList found = m_pModel->match(m_pModel->index(0, 1), kRowIdRole, id, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) {
        return found.front();
    }
    // Rows under groups: match searches column 0 recursively; take its sibling.
    const QModelIndexList names = m_pModel->match(m_pModel->index(0, 0), kRowIdRole, id, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
    return names.isEmpty() ? QModelIndex() : names.front().siblingAtColumn(1);
}

void CPropertyGrid::RefreshRow(const CPropertyRow& row) {
    QStandardItem* value = ValueItem(row.m_nId);
    if (value == nullptr) {
        return;
    }
    // The name cell sits in column 0 of the same row, under the header or at the top level.
    QStandardItem* name = value->parent() != nullptr ? value->parent()->child(value->row(), 0)
                                                     : m_pModel->item(value->row(), 0);
    value->setText(row.m_strValue);
    QFont font = this->font();  // the system's font, made again when it changes
    font.setBold(row.m_strValue != row.m_strOriginal);  // changed values are marked
    value->setFont(font);
    // A disabled row loses ItemIsEnabled and ItemIsEditable on its value cell and ItemIsEnabled on
    // its name cell, so both draw greyed.
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    if (row.m_bEnabled) {
        flags |= Qt::ItemIsEnabled | Qt::ItemIsEditable;
    }
    value->setFlags(flags);
    if (name != nullptr) {
        name->setFlags(row.m_bEnabled ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled)
                                      : Qt::ItemIsSelectable);
    }
}

void CPropertyGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new system font reaches the widgets; the rows' own bold fonts follow.
    if (event->type() == QEvent::FontChange) {
        Rebuild();
    }
}

void CPropertyGrid::Rebuild() {
    // clear also drops the columns and header labels, so both are set again.
    m_pModel->clear();
    m_pModel->setColumnCount(2);
    m_pModel->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    auto makeRow = [](const CPropertyRow& row) {
        auto* name = new QStandardItem(row.m_strName);
        name->setData(row.m_nId, kRowIdRole);
        name->setToolTip(row.m_strDescription);
        auto* value = new QStandardItem(row.m_strValue);
        value->setData(row.m_nId, kRowIdRole);
        return QList<QStandardItem*>{name, value};
    };
    // The flat mode ignores groups and shows no headers.
    if (m_bAlphabetical) {
        std::vector<const CPropertyRow*> rows;
        for (const CGroup& group : m_groups) {
            for (const CPropertyRow& row : group.m_rows) {
                rows.push_back(&row);
            }
        }
        // stable_sort keeps group order among names equal when case is ignored.
        std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
            return a->m_strName.compare(b->m_strName, Qt::CaseInsensitive) < 0;
        });
        for (const CPropertyRow* row : rows) {
            m_pModel->appendRow(makeRow(*row));
        }
        m_pView->setRootIsDecorated(false);
    } else {
        for (const CGroup& group : m_groups) {
            auto* header = new QStandardItem(group.m_strName);
            header->setData(0, kRowIdRole);
            QFont font = this->font();
            font.setBold(true);
            header->setFont(font);
            header->setFlags(Qt::ItemIsEnabled);
            header->setBackground(m_pView->palette().window());
            // The filler gives the header row a second column cell.
            auto* filler = new QStandardItem;
            filler->setFlags(Qt::ItemIsEnabled);
            for (const CPropertyRow& row : group.m_rows) {
                header->appendRow(makeRow(row));
            }
            m_pModel->appendRow({header, filler});
            // The header just appended is the last top-level row; it spans both columns.
            m_pView->setFirstColumnSpanned(static_cast<int>(m_pModel->rowCount() - 1), {}, true);
        }
        m_pView->setRootIsDecorated(true);
    }
    for (const CGroup& group : m_groups) {
        for (const CPropertyRow& row : group.m_rows) {
            RefreshRow(row);
        }
    }
    // Expanding after each rebuild reopens any collapsed group after an AddRow, a sort switch or a
    // font change.
    m_pView->expandAll();
    m_pView->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_pView->header()->setStretchLastSection(true);
    FitNameColumn();
}

void CPropertyGrid::FitNameColumn() {
    // Names shown whole where the width allows, values keep at least 40 %.
    int widest = 0;
    for (const CGroup& group : m_groups) {
        for (const CPropertyRow& row : group.m_rows) {
            widest = std::max(widest, m_pView->fontMetrics().horizontalAdvance(row.m_strName));
        }
    }
    // Example: widest name 100, indentation 20 gives 132; a viewport of 200 caps it at 120, and
    // one of 90 caps it at 54, raised to the floor of 60.
    const int wanted = widest + m_pView->indentation() + 12;
    const int width = m_pView->viewport()->width();
    m_pView->setColumnWidth(0, std::max(60, std::min(wanted, width * 3 / 5)));
}

void CPropertyGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The name column is refitted on every resize, since its cap depends on the viewport width.
    FitNameColumn();
}

void CPropertyGrid::ShowDescription(const QModelIndex& current) {
    // An invalid index yields no id, so it takes the branch below too.
    const CPropertyRow* row = Row(current.data(kRowIdRole).toInt());
    if (row == nullptr) {
        // A header shows its own name in bold; no current index clears the label.
        m_pDescription->setText(
            current.isValid()
                ? QStringLiteral("<b>%1</b>")
                      .arg(current.siblingAtColumn(0).data().toString().toHtmlEscaped())
                : QString());
        return;
    }
    m_pDescription->setText(
        QStringLiteral("<b>%1</b><br>%2")
            .arg(row->m_strName.toHtmlEscaped(), row->m_strDescription.toHtmlEscaped()));
}

}  // namespace kestrel::ui
