#pragma once
// CComparePane: what changed from a DBC file (the old side) to a document
// (the new side), as a tree grouped by node, message and signal, each row
// coloured by its kind of change, with the old and new value of each changed
// field side by side. Check boxes hide kinds. The pane follows the document's
// edits; a double-click on an element the document has selects it through the
// document's selection step.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "core/diff/Diff.h"
#include "core/model/Database.h"

class QCheckBox;
class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrel::ui {

class CKestrel2Doc;

class CComparePane : public QWidget {
    Q_OBJECT
  public:
    // The columns of the tree.
    enum EColumn { kColumnElement = 0, kColumnOld, kColumnNew, kColumnCount };
    // Item data: the key of the element a row stands for in the document, 0
    // when the document does not have it.
    static constexpr int kKeyRole = Qt::UserRole + 1;
    // Item data: the kind of change of the row (diff::EChange), absent on
    // rows that only group.
    static constexpr int kChangeRole = Qt::UserRole + 2;

    explicit CComparePane(CKestrel2Doc* doc, QWidget* parent = nullptr);
    ~CComparePane() override;

    // Reads the file at path as the old side and compares. againstSaved: the
    // file is the document's own, read again when the document is saved.
    // False (after a box) when the file cannot be read.
    bool CompareWith(const QString& path, bool againstSaved);
    // Compares again now (edits arrive through the document; this is the step
    // they start after a short pause).
    void Refresh();

    CKestrel2Doc* Document() const { return m_pDocument; }
    const QString& OtherPath() const { return m_strOtherPath; }
    bool AgainstSaved() const { return m_bAgainstSaved; }
    const std::vector<kestrel::diff::CDiffEntry>& Entries() const { return m_entries; }
    QTreeWidget* Tree() const { return m_pTree; }
    QCheckBox* KindFilter(kestrel::diff::EChange change) const {
        return m_filters[static_cast<size_t>(change)];
    }
    QLabel* Summary() const { return m_pSummary; }
    // The caption of the dock that holds the pane.
    QString Caption() const;

  signals:
    void CaptionChanged(const QString& caption);
    // A double-click is about to select an element of the document: whoever
    // holds the document's windows brings one to the front first, so that the
    // panes show this document.
    void AboutToSelect(kestrel::ui::CKestrel2Doc* doc);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool LoadOther();
    void Rebuild();
    void OnDoubleClick(QTreeWidgetItem* item);

    QPointer<CKestrel2Doc> m_pDocument;
    QString m_strOtherPath;
    bool m_bAgainstSaved = false;
    std::unique_ptr<kestrel::CDBCFileOperate> m_pOther;
    std::vector<kestrel::diff::CDiffEntry> m_entries;
    QLabel* m_pSummary = nullptr;
    std::array<QCheckBox*, 4> m_filters{};
    QTreeWidget* m_pTree = nullptr;
    QTimer* m_pRefreshTimer = nullptr;
};

}  // namespace kestrel::ui
