#pragma once
// CPropertiesWnd: the docked "Properties" pane. A toolbar (expand all, sort
// by name, two spare buttons) over a property grid with the rows of the bound
// document's selected signal and of its message (or of a selected message);
// another document brought to the front shows its own selection or nothing. A value committed in a
// row goes through the document's edit step; a refused one is put back.

#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "ui/document/DocumentPane.h"
#include "ui/panes/properties/PropertyGrid.h"

class QAction;

namespace kestrel {
class CMSGData;
class CSIGData;
class CDBCElementBase;
}  // namespace kestrel

namespace kestrel::ui {

class CKestrel2Doc;

// The pane's toolbar; its commands go to the pane only.
class CPropertiesToolBar : public QToolBar {
    Q_OBJECT
  public:
    explicit CPropertiesToolBar(QWidget* parent = nullptr);
};

class CPropertiesWnd : public QWidget, public IDocumentPane {
    Q_OBJECT
  public:
    // Row ids, in display order.
    enum ERow {
        kSigName = 1,
        kStartBit,
        kSigSize,
        kByteOrder,
        kSignedness,
        kExternalType,
        kFactor,
        kOffset,
        kMinimum,
        kMaximum,
        kUnit,
        kMsgName,
        kMsgId,
        kTransmit,
        kMsgSize,
        kFrameFormat,
        kTransmitters,
        kMuxValues,
        kSignalGroups,
    };
    // Toolbar commands.
    enum ECommand {
        ID_EXPAND_ALL = 154,
        ID_SORTPROPERTIES = 151,
        ID_PROPERTIES1 = 152,
        ID_PROPERTIES2 = 153
    };

    explicit CPropertiesWnd(QWidget* parent = nullptr);
    ~CPropertiesWnd() override;

    void BindDocument(CKestrel2Doc* doc) override;
    CKestrel2Doc* BoundDocument() const override { return m_pDocument; }
    void OnSelectionChanged(CKestrel2Doc* doc, uint32_t key) override;
    void OnKeysChanged(CKestrel2Doc* doc, const kestrel::CKeyMap& oldToNew) override;
    void OnDatabaseChanged(CKestrel2Doc* doc, EDatabaseChange change, uint32_t key) override;

    // Fill the signal rows or the message rows (the others stay).
    void ShowSignalRows(const kestrel::CSIGData& signal);
    void ShowMessageRows(const kestrel::CMSGData& message);

    CPropertyGrid* Grid() const { return m_pGrid; }
    CPropertiesToolBar* ToolBar() const { return m_pToolBar; }
    QAction* Command(int id) const;

  private:
    // The element a committed row belongs to, taken when the row is
    // committed: the edit runs a moment later, after the editor has closed,
    // when another element may be shown already.
    struct CTarget {
        QPointer<CKestrel2Doc> m_pDoc;
        uint32_t m_nKey = 0;
        const void* m_pElement = nullptr;
    };
    const kestrel::CDBCElementBase* Resolve(const CTarget& target, int kind) const;
    void OnPropertyChanged(int id, const QString& value);
    // Runs the edits of the rows committed since the last run.
    void StorePendingRows();
    void CommitSignalRow(const CTarget& target, int id, const QString& value);
    void CommitMessageRow(const CTarget& target, int id, const QString& value);
    const kestrel::CSIGData* ShownSignal() const;
    const kestrel::CMSGData* ShownMessage() const;
    // The rows of the shown elements again from the database, keeping the
    // changed marks of this selection.
    void Refresh();
    void FillSignalRows(const kestrel::CSIGData& signal, bool keepOriginal);
    void FillMessageRows(const kestrel::CMSGData& message, bool keepOriginal);
    void SetNumberRowsKind(int kind);
    void SetNumberRowsSigned(bool isSigned);
    void EnableSignalRows(bool enabled);
    // No element behind the rows: empty and greyed.
    void ClearSignalRows();
    void ClearMessageRows();
    void EnableMessageRows(bool enabled);
    // After a structural change: keep a shown element only where it still is.
    void Revalidate();

    CKestrel2Doc* m_pDocument = nullptr;  // bound: the document of the shown rows
    CDocumentBinding m_binding;
    uint32_t m_nSignalKey = 0;
    uint32_t m_nMessageKey = 0;
    const void* m_pSignal = nullptr;  // identity only, never followed
    const void* m_pMessage = nullptr;
    CPropertiesToolBar* m_pToolBar = nullptr;
    CPropertyGrid* m_pGrid = nullptr;
    struct CPendingRow {
        CTarget m_target;
        int m_nId = 0;
        QString m_strValue;
        bool m_bSignalRow = false;
    };
    std::vector<CPendingRow> m_pendingRows;
};

}  // namespace kestrel::ui
