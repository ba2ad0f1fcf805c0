#pragma once
// A small table of value -> text pairs: a signal's value descriptions or a
// value table's entries. A double-click or F2 edits a value or a text; the
// context menu adds a pair (the next free value, no text) and removes the
// current one (also the Delete key). What is typed is checked here (a box
// says why it is refused, nothing changes); an accepted change goes out as
// the whole new list of pairs (PairsEdited) with the element the table
// showed when the editor opened, and the owner makes the edit and shows the
// stored pairs again.

#include <QString>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/model/AttrEditing.h"
#include "ui/panes/detail/EditTarget.h"

class QAction;

namespace kestrel {
class CSIGData;
}

namespace kestrel::ui {

class CPendingQueue;

class CValueDescTable : public QTableWidget {
    Q_OBJECT
  public:
    explicit CValueDescTable(QWidget* parent = nullptr);

    // Shows pairs. signal bounds the values (null: a value table, any 64-bit
    // whole number). A text that is not a run of pairs (rawText) is shown as
    // it stands, in one read-only row.
    void ShowPairs(const std::vector<kestrel::CValueDesc>& pairs, const kestrel::CSIGData* signal);
    void ShowUnreadable(const QString& rawText);
    void ClearPairs();
    const std::vector<kestrel::CValueDesc>& Pairs() const { return m_pairs; }
    bool IsEditable() const { return m_bEditable; }
    // Names what the table shows (the signal, or the value table); asked
    // when an editor opens and for the menu's edits.
    void SetTargetSource(std::function<CEditTarget()> source) { m_source = std::move(source); }

    // The edits, as the editors, the menu and the keys make them; false when
    // refused or when nothing changed.
    bool EditCell(int row, int column, const QString& text);
    bool AddPair();
    bool RemovePair(int row);

    QAction* AddAction() const { return m_pAdd; }
    QAction* RemoveAction() const { return m_pRemove; }

  signals:
    void PairsEdited(const kestrel::ui::CEditTarget& target,
                     const std::vector<kestrel::CValueDesc>& pairs);

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

  private:
    CEditTarget CurrentTarget() const { return m_source ? m_source() : CEditTarget(); }
    // The pairs after the cell edit, or the refusal; false when nothing changes.
    bool PlanCell(int row, int column, const QString& text, std::vector<kestrel::CValueDesc>& pairs,
                  QString& refusal) const;
    void Refill();
    void OnItemChanged(QTableWidgetItem* item);

    std::vector<kestrel::CValueDesc> m_pairs;
    const kestrel::CSIGData* m_pSignal = nullptr;
    bool m_bEditable = false;
    bool m_bFilling = false;
    QAction* m_pAdd = nullptr;
    QAction* m_pRemove = nullptr;
    std::function<CEditTarget()> m_source;
    // What the table showed when the open editor opened (none: a cell changed
    // without an editor, by the program).
    std::optional<CEditTarget> m_opened;
    CPendingQueue* m_pQueue = nullptr;
};

}  // namespace kestrel::ui
