#pragma once
// Editing in place in an attribute value list: a double-click, F2 or the
// context menu's "Edit Value" on a row opens an editor of the attribute's
// type in the value column (a drop-down of the names for an ENUM, a text box
// otherwise), and "Reset to Default" takes the element's own value away.
// Nothing is stored here: the editor hands what was typed on (ValueTyped,
// ResetRequested) once the editor has closed, with the element it was opened
// for, and the page's owner makes the edit.

#include <QObject>
#include <QString>
#include <functional>

#include "ui/panes/detail/EditTarget.h"

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrel::ui {

class CAttrValueDelegate;
class CPendingQueue;

class CAttrValueEditor : public QObject {
    Q_OBJECT
  public:
    // The column the value stands in.
    static constexpr int kValueColumn = 3;

    explicit CAttrValueEditor(QTreeWidget* list);

    QTreeWidget* List() const { return m_pList; }
    QAction* EditAction() const { return m_pEdit; }
    QAction* ResetAction() const { return m_pReset; }
    // Names the element the list shows; asked when an editor opens.
    void SetTargetSource(std::function<CEditTarget()> source) { m_source = std::move(source); }
    // Opens the editor on row's value, as a double-click does.
    void EditRow(QTreeWidgetItem* row);
    // Rows of an attribute type the program cannot edit are read-only.
    static bool IsEditable(const QTreeWidgetItem* row);

  signals:
    // target: the element the editor was opened for; name: the attribute;
    // record: the row's kAttrRecordRole; text as typed.
    void ValueTyped(const kestrel::ui::CEditTarget& target, const QString& name, int record,
                    const QString& text);
    void ResetRequested(const kestrel::ui::CEditTarget& target, const QString& name);

  private:
    friend class CAttrValueDelegate;
    void Opened();
    void Commit(const QString& name, int record, const QString& text);
    void UpdateActions();
    void ResetCurrent();
    CEditTarget CurrentTarget() const { return m_source ? m_source() : CEditTarget(); }

    QTreeWidget* m_pList;
    QAction* m_pEdit = nullptr;
    QAction* m_pReset = nullptr;
    std::function<CEditTarget()> m_source;
    CEditTarget m_opened;  // the element of the editor open now
    CPendingQueue* m_pQueue = nullptr;
};

}  // namespace kestrel::ui
