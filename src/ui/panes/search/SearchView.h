#pragma once
// CSearchView: the docked "Search View" pane. An editable combo box for the
// text, a toolbar with the search button, and the list of every node,
// message and signal of the active document whose name holds the text. A
// click on a result selects the element in every pane; the results stay with
// the document they were found in.

#include <QAbstractTableModel>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <vector>

#include "core/model/NameSearch.h"
#include "ui/document/DocumentPane.h"

namespace kestrel {
class CDBCElementBase;
}

class QComboBox;
class QTableView;

namespace kestrel::ui {

class CKestrel2Doc;

// The pane's toolbar; its one command runs the search.
class CSearchToolBar : public QToolBar {
    Q_OBJECT
  public:
    explicit CSearchToolBar(QWidget* parent = nullptr);
};

// The result rows: "I", "Name", "Type"; each row carries its element key.
class CSearchResultModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kKeyRole = Qt::UserRole + 1;

    explicit CSearchResultModel(QObject* parent = nullptr);
    void SetHits(std::vector<kestrel::CNameHit> hits);
    void Clear();
    // Empties the list and hands over its rows.
    std::vector<kestrel::CNameHit> TakeHits();
    const std::vector<kestrel::CNameHit>& Hits() const { return m_hits; }
    // Elements were renumbered: each row takes its element's new key, and the
    // rows of elements taken out (mapped to 0) go.
    void MapKeys(const kestrel::CKeyMap& oldToNew);
    // New rows with an even index come in selected, as in every list of the
    // program; the first click selects its row alone.
    bool EvenRowsSelected() const { return m_bEvenRowsSelected; }
    void ClearEvenRowSelection();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The first column may be put into edit mode; what is typed is dropped.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  private:
    std::vector<kestrel::CNameHit> m_hits;
    bool m_bEvenRowsSelected = false;
};

class CSearchView : public QWidget, public IDocumentPane {
    Q_OBJECT
  public:
    enum { ID_SEARCH = 32780 };

    explicit CSearchView(QWidget* parent = nullptr);
    ~CSearchView() override;

    void BindDocument(CKestrel2Doc* doc) override { m_pDocument = doc; }
    CKestrel2Doc* BoundDocument() const override { return m_pDocument; }

    // Runs the search with the combo box's text on the active document.
    void OnSearch();
    // Index of the first result row with that key, or -1.
    int FindRowByKey(uint32_t key) const;
    // The document the results were found in (null when none or closed).
    CKestrel2Doc* ResultDocument() const { return m_pResultDoc; }

    QComboBox* ComboBox() const { return m_pCombo; }
    QTableView* List() const { return m_pList; }
    CSearchResultModel* Results() const { return m_pModel; }
    CSearchToolBar* ToolBar() const { return m_pToolBar; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void OnClick(const QModelIndex& index);
    void OnDoubleClick(const QModelIndex& index);
    void SelectRow(const QModelIndex& index);
    void ForgetResults();

    CKestrel2Doc* m_pDocument = nullptr;
    QPointer<CKestrel2Doc> m_pResultDoc;
    QComboBox* m_pCombo = nullptr;
    CSearchToolBar* m_pToolBar = nullptr;
    QTableView* m_pList = nullptr;
    CSearchResultModel* m_pModel = nullptr;
};

}  // namespace kestrel::ui
