#pragma once
// Editing in place in an attribute value list: a double-click or F2 on a row
// opens an editor of the attribute's type in the value column (a drop-down
// of the names for an ENUM, a text box otherwise), and the context menu's
// "Reset to Default" takes the element's own value away. Nothing is stored
// here: the editor hands what was typed on (ValueTyped, ResetRequested) once
// the editor has closed, and the page's owner makes the edit.

#include <QObject>
#include <QString>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrel::ui {

class CAttrValueEditor : public QObject {
    Q_OBJECT
  public:
    // The column the value stands in.
    static constexpr int kValueColumn = 3;

    explicit CAttrValueEditor(QTreeWidget* list);

    QTreeWidget* List() const { return m_pList; }
    QAction* ResetAction() const { return m_pReset; }
    // Opens the editor on row's value, as a double-click does.
    void EditRow(QTreeWidgetItem* row);
    // Rows of an attribute type the program cannot edit are read-only.
    static bool IsEditable(const QTreeWidgetItem* row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // name: the attribute; record: the row's kAttrRecordRole; text as typed.
    void ValueTyped(const QString& name, int record, const QString& text);
    void ResetRequested(const QString& name);

  private:
    friend class CAttrValueDelegate;
    void Commit(const QString& name, int record, const QString& text);
    void UpdateActions();
    void ResetCurrent();

    QTreeWidget* m_pList;
    QAction* m_pReset = nullptr;
};

}  // namespace kestrel::ui
