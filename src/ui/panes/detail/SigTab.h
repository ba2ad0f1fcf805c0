#pragma once
// CSIGTab: the signal page. A table of every signal of the database (message,
// name, position, scaling, range, unit, receivers), and for the signal picked
// its attribute values, its comment and its value descriptions (a table of
// value -> text pairs). Two vertical
// bars share out the width; a horizontal bar splits the comment from the value
// descriptions.

#include <QAbstractTableModel>
#include <QHash>
#include <QTableView>
#include <vector>

#include "core/model/AttrEditing.h"
#include "core/model/Database.h"
#include "ui/panes/detail/SplitterPage.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

namespace kestrel::ui {

class CAttrValueEditor;
class CValueDescTable;

// The signal table. Filling puts each message's block of signals above the
// blocks of the messages filled before it, each block in signal order.
class CSignalTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kKeyRole = Qt::UserRole + 1;
    static constexpr int kColumnCount = 15;
    explicit CSignalTableModel(QObject* parent = nullptr);

    void SetDatabase(const kestrel::CDBCFileOperate* db);
    void BeginRebuild();
    void EndRebuild(const kestrel::CDBCFileOperate* db);
    // Row of the signal of key, -1 when none.
    int FindSignalRow(uint32_t key) const;
    int RowOf(const kestrel::CSIGData* signal) const;
    const kestrel::CSIGData* SignalAt(int row) const;
    // Row that filling leaves selected (the last one added), -1 when empty.
    int LastAddedRow() const { return m_nLastAdded; }
    void RefreshRow(int row);
    void RefreshAll();
    static int ColumnWidth(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    void Build(const kestrel::CDBCFileOperate* db);
    QString Text(const kestrel::CSIGData* signal, int column) const;

    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    std::vector<const kestrel::CSIGData*> m_rows;
    // First row of each message's block.
    QHash<const kestrel::CMSGData*, int> m_blockStart;
    int m_nLastAdded = -1;
};

class CSIGTab : public CSplitterPage {
    Q_OBJECT
  public:
    explicit CSIGTab(QWidget* parent = nullptr);

    void FillSignalList(const kestrel::CDBCFileOperate* db);
    void ClearTab();
    // Selects and shows the row of key, scrolled into view; false when none.
    bool SelectSignalRow(uint32_t key);
    // Shows the attribute values, comment and value descriptions of key.
    void ShowSignal(uint32_t key);
    const kestrel::CSIGData* ShownSignal() const { return m_pShown; }

    void BeginRebuild();
    void EndRebuild(const kestrel::CDBCFileOperate* db);
    void OnElementChanged(uint32_t key);

    void LayoutColumns(int w, int h);
    void Relayout() override;
    std::vector<CSplitBar> SplitBars() const override;
    const float* Fractions() const { return m_fCol; }

    QTableView* SignalList() const { return m_pList; }
    CSignalTableModel* SignalModel() const { return m_pModel; }
    QTreeWidget* AttributeList() const { return m_pAttrList; }
    CAttrValueEditor* AttributeEditor() const { return m_pAttrEditor; }
    QPlainTextEdit* CommentEdit() const { return m_pComment; }
    const kestrel::CDBCElementBase* ShownElement() const override { return m_pShown; }
    CValueDescTable* ValueDescTable() const { return m_pValueDescs; }

  signals:
    void SignalPicked(uint32_t key);
    // The user changed the value descriptions of the target signal to pairs.
    void ValueDescsEdited(const kestrel::ui::CEditTarget& target,
                          const std::vector<kestrel::CValueDesc>& pairs);

  protected:
    bool DropBar(int bar, int pos) override;

  private:
    void OnCurrentChanged(const QModelIndex& current);
    void ShowSignalData(const kestrel::CSIGData* signal);
    void SelectRowQuietly(int row);

    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    float m_fCol[4] = {0.4f, 0.3f, 0.3f, 0.5f};
    QLabel* m_pListLabel = nullptr;
    QTableView* m_pList = nullptr;
    CSignalTableModel* m_pModel = nullptr;
    QLabel* m_pAttrLabel = nullptr;
    QTreeWidget* m_pAttrList = nullptr;
    CAttrValueEditor* m_pAttrEditor = nullptr;
    QLabel* m_pTextLabel = nullptr;
    QPlainTextEdit* m_pComment = nullptr;
    CValueDescTable* m_pValueDescs = nullptr;
    QRect m_rcList, m_rcAttr, m_rcComment, m_rcValueDescs;
    int m_nRight3 = 0;  // right edge of column 3
    int m_nWidth = 0;
    int m_nHeight = 0;
    const kestrel::CSIGData* m_pShown = nullptr;
    bool m_bSyncing = false;
};

}  // namespace kestrel::ui
