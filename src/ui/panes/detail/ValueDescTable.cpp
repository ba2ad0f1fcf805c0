/*
 * The table keeps a copy of the pairs it shows (m_pairs) and never changes that copy from an edit.
 * Every edit is planned against it and sent out through PairsEdited as a whole new list: a cell
 * editor's change, the menu's add or remove, or a direct call. The owner stores the list and calls
 * ShowPairs again. Refill rebuilds every row from m_pairs with m_bFilling set, so items the
 * program sets are not taken for typing. Cell edits go through PlanCell. OnItemChanged posts its
 * box and signal to the pending queue, while EditCell, AddPair and RemovePair act at once.
 */
#include "ui/panes/detail/ValueDescTable.h"

#include <QAction>
#include <QHeaderView>
#include <limits>

#include "core/model/Element.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/MessageBox.h"
#include "ui/platform/PendingEdits.h"

namespace kestrel::ui {

CValueDescTable::CValueDescTable(QWidget* parent)
    : QTableWidget(parent), m_pQueue(new CPendingQueue(this)) {
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Value"), QStringLiteral("Description")});
    verticalHeader()->hide();
    // Each row is 4 pixels taller than one line of the table's font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, 70);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The context menu lists the actions added to the widget below, Add Value and Remove Value.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    m_pAdd = new QAction(QStringLiteral("Add Value"), this);
    m_pRemove = new QAction(QStringLiteral("Remove Value"), this);
    m_pRemove->setShortcut(Qt::Key_Delete);
    // WidgetShortcut makes Delete remove a row only while the table itself has focus, so Delete
    // inside an open cell editor still deletes text.
    m_pRemove->setShortcutContext(Qt::WidgetShortcut);
    addAction(m_pAdd);
    addAction(m_pRemove);
    connect(m_pAdd, &QAction::triggered, this, [this] { AddPair(); });
    // currentRow() is -1 when there is no current row, and RemovePair refuses it.
    connect(m_pRemove, &QAction::triggered, this, [this] { RemovePair(currentRow()); });
    connect(this, &QTableWidget::itemChanged, this, &CValueDescTable::OnItemChanged);
    // Starts with no pairs, read-only, and both actions disabled.
    ClearPairs();
}

void CValueDescTable::ShowPairs(const std::vector<kestrel::CValueDesc>& pairs,
                                const kestrel::CSIGData* signal) {
    CommitOpenEditor(this);
    m_pairs = pairs;
    m_pSignal = signal;
    // Editable even with a null signal, which is the value-table case.
    m_bEditable = true;
    Refill();
}

// Shows one read-only row: an empty value cell that cannot be selected and the raw text. m_pairs
// stays empty, so PlanCell refuses any change to row 0 and RemovePair refuses row 0.
void CValueDescTable::ShowUnreadable(const QString& rawText) {
    CommitOpenEditor(this);
    m_pairs.clear();
    m_pSignal = nullptr;
    m_bEditable = false;
    // Set so that OnItemChanged ignores the items set here.
    m_bFilling = true;
    setRowCount(1);
    auto* item = new QTableWidgetItem(rawText);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(0, 0, new QTableWidgetItem());
    this->item(0, 0)->setFlags(Qt::ItemIsEnabled);
    setItem(0, 1, item);
    m_bFilling = false;
    m_pAdd->setEnabled(false);
    m_pRemove->setEnabled(false);
}

void CValueDescTable::ClearPairs() {
    CommitOpenEditor(this);
    m_pairs.clear();
    m_pSignal = nullptr;
    m_bEditable = false;
    Refill();
}

void CValueDescTable::Refill() {
    // The current row is kept across the rebuild only if it still exists: row 3 is dropped when
    // only rows 0 to 2 remain.
    const int current = currentRow();
    m_bFilling = true;
    setRowCount(static_cast<int>(m_pairs.size()));
    for (int row = 0; row < static_cast<int>(m_pairs.size()); ++row) {
        const kestrel::CValueDesc& pair = m_pairs[static_cast<size_t>(row)];
        // Cells are editable only while m_bEditable is set. A read-only table still lets rows be
        // selected.
        const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                    (m_bEditable ? Qt::ItemIsEditable : Qt::NoItemFlags);
        auto* value = new QTableWidgetItem(FromCore(kestrel::FormatValueDescValue(pair)));
        value->setFlags(flags);
        auto* text = new QTableWidgetItem(FromCore(pair.m_szText));
        text->setFlags(flags);
        setItem(row, 0, value);
        setItem(row, 1, text);
    }
    if (current >= 0 && current < rowCount()) {
        setCurrentCell(current, 0);
    }
    m_bFilling = false;
    m_pAdd->setEnabled(m_bEditable);
    // Remove Value needs both an editable table and at least one pair.
    m_pRemove->setEnabled(m_bEditable && !m_pairs.empty());
}

// Records the target when an editor really opens. A change made in that editor is then sent for
// the element shown at that moment, even if the selection moves before the editor closes.
bool CValueDescTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTableWidget::edit(index, trigger, event);
    if (opened) {
        m_opened = CurrentTarget();
    }
    return opened;
}

void CValueDescTable::OnItemChanged(QTableWidgetItem* item) {
    // Items set by Refill and ShowUnreadable arrive with m_bFilling set and are not edits.
    if (m_bFilling || item == nullptr) {
        return;
    }
    // Checked against the pairs the editor was opened on (the table shows
    // them until the editor has closed), stored once it has closed.
    std::vector<kestrel::CValueDesc> pairs;
    QString refusal;
    const bool changed = PlanCell(item->row(), item->column(), item->text(), pairs, refusal);
    // When no editor recorded a target, the cell was changed by the program, and the current
    // target is used. Resetting the record ensures it serves only one change.
    const CEditTarget target = m_opened.value_or(CurrentTarget());
    m_opened.reset();
    // Everything is captured by value because the call runs later. On refusal or no change, Refill
    // puts the stored pair back over the text left in the edited item.
    m_pQueue->Post([this, target, changed, pairs, refusal] {
        if (!refusal.isEmpty()) {
            ShowMessageBox(this, refusal, {}, EBoxIcon::kWarning);
        }
        if (changed) {
            emit PairsEdited(target, pairs);
        } else {
            Refill();
        }
    });
}

bool CValueDescTable::PlanCell(int row, int column, const QString& text,
                               std::vector<kestrel::CValueDesc>& pairs, QString& refusal) const {
    // Refused without a message for a read-only table or a row outside m_pairs.
    if (!m_bEditable || row < 0 || static_cast<size_t>(row) >= m_pairs.size()) {
        return false;
    }
    refusal = CodePageRefusal(text);
    if (!refusal.isEmpty()) {
        return false;
    }
    const kestrel::CValueDesc& old = m_pairs[static_cast<size_t>(row)];
    // Only the edited column takes the typed text. The other keeps the old pair's text, so
    // ParseValueDesc always sees both parts. A typed value is trimmed, but a description is taken
    // as it stands.
    const std::string value =
        column == 0 ? ToCore(text.trimmed()) : kestrel::FormatValueDescValue(old);
    const std::string description = column == 1 ? ToCore(text) : old.m_szText;
    kestrel::CValueDesc pair;
    const std::string why =
        kestrel::ParseValueDesc(m_pSignal, m_pairs, row, value, description, pair);
    if (!why.empty()) {
        refusal = FromCore(why);
        return false;
    }
    // An edit that parses to the same pair returns false with an empty refusal, so the callers
    // show no box.
    if (pair == old) {
        return false;
    }
    pairs = m_pairs;
    pairs[static_cast<size_t>(row)] = std::move(pair);
    return true;
}

// The synchronous form of a cell edit: the box and the signal come at once, not through the queue.
bool CValueDescTable::EditCell(int row, int column, const QString& text) {
    std::vector<kestrel::CValueDesc> pairs;
    QString refusal;
    if (!PlanCell(row, column, text, pairs, refusal)) {
        if (!refusal.isEmpty()) {
            ShowMessageBox(this, refusal, {}, EBoxIcon::kWarning);
        }
        return false;
    }
    emit PairsEdited(CurrentTarget(), pairs);
    return true;
}

bool CValueDescTable::AddPair() {
    if (!m_bEditable) {
        return false;
    }
    // The value after the largest one, or 0 for the first pair.
    int64_t next = 0;
    for (const kestrel::CValueDesc& pair : m_pairs) {
        if (!pair.m_bUnsigned && pair.m_nValue >= next &&
            pair.m_nValue < std::numeric_limits<int64_t>::max()) {
            next = pair.m_nValue + 1;
        }
    }
    kestrel::CValueDesc pair;
    const std::string refusal =
        kestrel::ParseValueDesc(m_pSignal, m_pairs, -1, std::to_string(next), std::string(), pair);
    if (!refusal.empty()) {
        ShowMessageBox(this, FromCore(refusal), {}, EBoxIcon::kWarning);
        return false;
    }
    std::vector<kestrel::CValueDesc> pairs = m_pairs;
    pairs.push_back(std::move(pair));
    emit PairsEdited(CurrentTarget(), pairs);
    return true;
}

bool CValueDescTable::RemovePair(int row) {
    // Out-of-range rows, -1 included, and read-only tables are refused silently.
    if (!m_bEditable || row < 0 || static_cast<size_t>(row) >= m_pairs.size()) {
        return false;
    }
    std::vector<kestrel::CValueDesc> pairs = m_pairs;
    pairs.erase(pairs.begin() + row);
    emit PairsEdited(CurrentTarget(), pairs);
    return true;
}

}  // namespace kestrel::ui
