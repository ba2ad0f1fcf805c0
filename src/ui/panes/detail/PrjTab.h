#pragma once
// CPrjTAB: the project page. The network attribute definitions with their
// defaults and values on the left, above the attribute values of the node
// picked last; the network comment on the right, above the value tables
// (names, and the pairs of the one picked). A splitter bar between the two
// sides and one between the two rows.

#include "core/model/Database.h"
#include "ui/panes/detail/SplitterPage.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTreeWidget;

namespace kestrel::ui {

class CPendingQueue;
class CAttrDefinitionActions;
class CAttrValueEditor;
class CValueDescTable;

class CPrjTAB : public CSplitterPage {
    Q_OBJECT
  public:
    explicit CPrjTAB(QWidget* parent = nullptr);

    // Appends one row per record.
    void FillProjectAttributes(const std::vector<kestrel::CAttrRecord>& records);
    // Shows the attribute values of the node of key in db (0: none) under
    // the network's.
    void ShowNode(const kestrel::CDBCFileOperate* db, uint32_t key);
    uint32_t ShownNodeKey() const { return m_nNodeKey; }
    // Shows the value tables; the one picked before stays picked.
    void ShowValueTables(const std::vector<kestrel::CValueTableRecord>& tables);
    QListWidget* ValueTableList() const { return m_pTableNames; }
    CValueDescTable* ValueTableValues() const { return m_pTableValues; }
    // The value-table edits, as the list's editor and menu make them; each
    // checks the name and goes out as ValueTablesEdited. False when refused.
    bool AddValueTable();
    bool RenameValueTable(int index, const QString& name);
    bool DeleteValueTable(int index);
    QAction* RenameTableAction() const { return m_pRenameTable; }
    // The text over the node list while no node is picked.
    QLabel* NodeHint() const { return m_pNodeHint; }
    // The node's key after a renumbering.
    void FollowKeys(const kestrel::CKeyMap& oldToNew) {
        m_nNodeKey = kestrel::MapKey(oldToNew, m_nNodeKey);
    }
    void ClearTab();
    void SetComment(const QString& text);

    void Layout(int w, int h);
    void Relayout() override;
    std::vector<CSplitBar> SplitBars() const override;
    float ListShare() const { return m_fList; }

    QTreeWidget* AttributeList() const { return m_pList; }
    CAttrValueEditor* AttributeEditor() const { return m_pEditor; }
    // Add, Edit and Delete of the network's definitions.
    CAttrDefinitionActions* DefinitionActions() const { return m_pDefActions; }
    QTreeWidget* NodeAttributeList() const { return m_pNodeList; }
    CAttrValueEditor* NodeAttributeEditor() const { return m_pNodeEditor; }
    QPlainTextEdit* CommentEdit() const { return m_pComment; }
    // The network comment, while a database is shown.
    uint32_t CommentKey() const override { return m_bShowing ? kestrel::kBusKey : 0; }
    void SetShowing(bool showing);

  signals:
    // The user changed the value tables of target's document: all of them,
    // as they are to be.
    void ValueTablesEdited(const kestrel::ui::CEditTarget& target,
                           const std::vector<kestrel::CValueTableRecord>& tables);

  protected:
    bool DropBar(int bar, int pos) override;

  private:
    QLabel* m_pListLabel = nullptr;
    QLabel* m_pCommentLabel = nullptr;
    QTreeWidget* m_pList = nullptr;
    CAttrValueEditor* m_pEditor = nullptr;
    CAttrDefinitionActions* m_pDefActions = nullptr;
    QLabel* m_pNodeLabel = nullptr;
    QTreeWidget* m_pNodeList = nullptr;
    CAttrValueEditor* m_pNodeEditor = nullptr;
    uint32_t m_nNodeKey = 0;
    QLabel* m_pTablesLabel = nullptr;
    QListWidget* m_pTableNames = nullptr;
    CValueDescTable* m_pTableValues = nullptr;
    std::vector<kestrel::CValueTableRecord> m_tables;
    bool m_bFillingTables = false;
    QAction* m_pRenameTable = nullptr;
    QLabel* m_pNodeHint = nullptr;
    CPendingQueue* m_pQueue = nullptr;
    void ShowTablePairs();
    // The network of the shown document, with the value table of row (its
    // index and name now), as an edit's target.
    CEditTarget TableTarget(int row) const;
    // The value tables of target's document when it still has the table
    // target names at its index (any table when it names none); null, with
    // a box, when not.
    const std::vector<kestrel::CValueTableRecord>* TablesOf(const CEditTarget& target) const;
    bool RenameTable(const CEditTarget& target, const QString& name);
    QPlainTextEdit* m_pComment = nullptr;
    bool m_bShowing = false;
    float m_fList = 0.5f;  // the list's share of the width
    float m_fTop = 0.5f;   // the top row's share of the height
    int m_nSplit = 0;      // where the top row ends
    int m_nListRight = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

}  // namespace kestrel::ui
