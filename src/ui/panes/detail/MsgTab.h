#pragma once
// CMSGTab: the message page. Column 1 lists every message of the database,
// column 2 draws the picked message's layout, column 3 lists its attribute
// values and column 4 shows its comment. Three splitter bars share out the
// width.

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <vector>

#include "core/model/Database.h"
#include "ui/panes/detail/SplitterPage.h"

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace kestrel::ui {

class CAttrValueEditor;
class CMSGSIGStatic;

// The message list: one row per message. A node's first message goes to its
// alphabetical place among the rows already there, the node's later messages
// follow it in list order.
class CMessageListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int kKeyRole = Qt::UserRole + 1;
    explicit CMessageListModel(QObject* parent = nullptr);

    void SetDatabase(const kestrel::CDBCFileOperate* db);
    void BeginRebuild();
    void EndRebuild(const kestrel::CDBCFileOperate* db);
    // Row of the message of key, -1 when it has none.
    int FindMessageEntry(uint32_t key) const;
    int RowOf(const kestrel::CMSGData* message) const { return m_rowOf.value(message, -1); }
    const kestrel::CMSGData* MessageAt(int row) const;
    void RefreshRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    void Build(const kestrel::CDBCFileOperate* db);

    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    std::vector<const kestrel::CMSGData*> m_rows;
    QHash<const kestrel::CMSGData*, int> m_rowOf;
};

class CMSGTab : public CSplitterPage {
    Q_OBJECT
  public:
    explicit CMSGTab(QWidget* parent = nullptr);

    void FillMessageList(const kestrel::CDBCFileOperate* db);
    void ClearTab();
    // Puts the list's selection on the message of key and shows it; false
    // when the list has no such message.
    bool SelectMessage(uint32_t key);
    // Shows message's layout, attribute values and comment.
    void ShowMessage(const kestrel::CMSGData* message);
    const kestrel::CMSGData* ShownMessage() const { return m_pShown; }

    // Structure edits: drop pointers, then fill again showing the same message.
    void BeginRebuild();
    void EndRebuild(const kestrel::CDBCFileOperate* db);
    void OnElementChanged(uint32_t key);

    void LayoutColumns(int w, int h);
    void Relayout() override;
    std::vector<CSplitBar> SplitBars() const override;
    const float* Fractions() const { return m_fCol; }

    QListView* MessageList() const { return m_pList; }
    CMessageListModel* MessageModel() const { return m_pModel; }
    CMSGSIGStatic* Grid() const { return m_pGrid; }
    QTreeWidget* AttributeList() const { return m_pAttrList; }
    CAttrValueEditor* AttributeEditor() const { return m_pAttrEditor; }
    QLineEdit* CommentEdit() const { return m_pComment; }
    const kestrel::CDBCElementBase* ShownElement() const override { return m_pShown; }

  signals:
    // The user picked a message in the list (mouse or keyboard).
    void MessagePicked(uint32_t key);
    void SignalDoubleClicked(uint32_t key);

  protected:
    bool DropBar(int bar, int pos) override;

  private:
    void OnCurrentChanged(const QModelIndex& current);

    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    float m_fCol[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    QLabel* m_pListLabel = nullptr;
    QListView* m_pList = nullptr;
    CMessageListModel* m_pModel = nullptr;
    QLabel* m_pGridLabel = nullptr;
    CMSGSIGStatic* m_pGrid = nullptr;
    QLabel* m_pAttrLabel = nullptr;
    QTreeWidget* m_pAttrList = nullptr;
    CAttrValueEditor* m_pAttrEditor = nullptr;
    QLabel* m_pCommentLabel = nullptr;
    QLineEdit* m_pComment = nullptr;
    // Column rectangles (control areas) of the last layout.
    QRect m_rcCol[4];
    int m_nWidth = 0;
    int m_nHeight = 0;
    const kestrel::CMSGData* m_pShown = nullptr;
    bool m_bSyncing = false;
};

}  // namespace kestrel::ui
