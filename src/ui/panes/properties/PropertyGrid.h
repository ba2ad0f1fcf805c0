#pragma once
// CPropertyGrid: a small property grid. Rows of name and value in collapsible
// groups (or in one list by name), a description area under them, and
// in-place editors by row: free text, a fixed choice, a bounded whole number,
// or a CEditEx that filters what is typed. Committing a changed value marks the
// row (bold) and emits PropertyChanged; the owner decides whether it stays.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QLabel;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace kestrel::ui {

enum class EPropertyEditor {
    kText,     // free text
    kChoice,   // one of the choices, nothing typed
    kNumber,   // CEditEx of the row's number kind and sign
    kInteger,  // whole number; the arrows keep to the row's bounds
};

struct CPropertyRow {
    int m_nId = 0;
    QString m_strName;
    QString m_strDescription;
    EPropertyEditor m_editor = EPropertyEditor::kText;
    QStringList m_choices;
    int m_nMin = 0, m_nMax = 0;  // kInteger
    int m_nNumberKind = 0;       // kNumber: ENumberEditKind
    bool m_bSigned = false;      // kNumber

    QString m_strValue;      // shown
    QString m_strEditValue;  // put in the editor; empty: the shown value
    QString m_strOriginal;   // value last set from outside; differs: marked changed
    bool m_bEnabled = true;
};

class CPropertyGrid : public QWidget {
    Q_OBJECT
  public:
    explicit CPropertyGrid(QWidget* parent = nullptr);
    ~CPropertyGrid() override;

    // Building: groups in order, rows in order within their group.
    void AddGroup(const QString& name);
    void AddRow(CPropertyRow row);  // to the last group

    // Sets a row's value from outside. editValue is what the editor starts
    // with, when it differs from the shown text. The row is marked changed
    // while its value differs from the original, which this value becomes
    // unless keepOriginal.
    void SetValue(int id, const QString& value, const QString& editValue = {},
                  bool keepOriginal = false);
    QString Value(int id) const;
    bool IsChanged(int id) const;
    void SetEnabled(int id, bool enabled);
    bool IsRowEnabled(int id) const;
    void SetNumberKind(int id, int kind);
    void SetSigned(int id, bool isSigned);
    // Bounds of a kInteger row's editor from its next edit on.
    void SetRange(int id, int min, int max);
    const CPropertyRow* Row(int id) const;

    void ExpandAll();
    void SetAlphabetical(bool alphabetical);
    bool IsAlphabetical() const { return m_bAlphabetical; }

    // Commits value for row id as the editor does: when it differs from the
    // shown value the row takes it, is marked, and PropertyChanged is emitted.
    void CommitValue(int id, const QString& value);

    QTreeView* View() const { return m_pView; }
    QLabel* DescriptionArea() const { return m_pDescription; }
    // The view's index of the value cell of row id (invalid when absent).
    QModelIndex ValueIndex(int id) const;

  signals:
    void PropertyChanged(int id, const QString& value);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct CGroup {
        QString m_strName;
        std::vector<CPropertyRow> m_rows;
    };
    CPropertyRow* FindRow(int id);
    const CPropertyRow* FindRow(int id) const;
    void Rebuild();
    void RefreshRow(const CPropertyRow& row);
    QStandardItem* ValueItem(int id) const;
    void ShowDescription(const QModelIndex& current);
    void FitNameColumn();

    std::vector<CGroup> m_groups;
    QStandardItemModel* m_pModel = nullptr;
    QTreeView* m_pView = nullptr;
    QLabel* m_pDescription = nullptr;
    bool m_bAlphabetical = false;
};

}  // namespace kestrel::ui
