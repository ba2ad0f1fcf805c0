#pragma once
// A small table of value -> text pairs: a signal's value descriptions or a
// value table's entries. A double-click or F2 edits a value or a text; the
// context menu adds a pair (the next free value, no text) and removes the
// current one (also the Delete key). What is typed is checked here (a box
// says why it is refused, nothing changes); an accepted change goes out as
// the whole new list of pairs (PairsEdited), and the owner makes the edit and
// shows the stored pairs again.

#include <QString>
#include <QTableWidget>
#include <vector>

#include "core/model/AttrEditing.h"

class QAction;

namespace kestrel {
class CSIGData;
}

namespace kestrel::ui {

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

    // The edits, as the editors, the menu and the keys make them; false when
    // refused or when nothing changed.
    bool EditCell(int row, int column, const QString& text);
    bool AddPair();
    bool RemovePair(int row);

    QAction* AddAction() const { return m_pAdd; }
    QAction* RemoveAction() const { return m_pRemove; }

  signals:
    void PairsEdited(const std::vector<kestrel::CValueDesc>& pairs);

  private:
    void Refill();
    void OnItemChanged(QTableWidgetItem* item);

    std::vector<kestrel::CValueDesc> m_pairs;
    const kestrel::CSIGData* m_pSignal = nullptr;
    bool m_bEditable = false;
    bool m_bFilling = false;
    QAction* m_pAdd = nullptr;
    QAction* m_pRemove = nullptr;
};

}  // namespace kestrel::ui
