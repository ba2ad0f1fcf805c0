#pragma once
// COutputWnd: the detail pane at the bottom of the main window. Four pages
// (project, messages, signals, attribute definitions), one shown at a time,
// over the tab strip that switches them. Bound to one document at a time; a
// selection made elsewhere shows the element's page with the element in it.

#include <QWidget>
#include <array>
#include <cstdint>

#include "core/model/AttrEditing.h"
#include "core/model/Database.h"
#include "ui/document/DocumentPane.h"

namespace kestrel::ui {

class CATTRTab;
class CMSGTab;
class CPrjTAB;
class CSheetsWnd;
class CSIGTab;
class CSplitterPage;
struct CEditTarget;

class COutputWnd : public QWidget, public IDocumentPane {
    Q_OBJECT
  public:
    enum EPage { kProjectPage = 0, kMessagePage, kSignalPage, kAttributePage };
    static constexpr int kStripHeight = 22;

    explicit COutputWnd(QWidget* parent = nullptr);
    ~COutputWnd() override;

    // IDocumentPane
    void BindDocument(CKestrel2Doc* doc) override;
    CKestrel2Doc* BoundDocument() const override { return m_pDocument; }
    void OnDocumentLoaded(CKestrel2Doc* doc) override;
    void OnKeysChanged(CKestrel2Doc* doc, const kestrel::CKeyMap& oldToNew) override;
    void OnSelectionChanged(CKestrel2Doc* doc, uint32_t key) override;
    void OnDatabaseChanged(CKestrel2Doc* doc, EDatabaseChange change, uint32_t key) override;

    // Empties all four pages.
    void ClearPages();
    // Fills the pages from doc's database.
    void BindDatabase(CKestrel2Doc* doc);
    // Shows page 0..3 (and makes it the strip's current tab); any other
    // index hides every page.
    void ShowPage(int page);
    int CurrentPage() const;
    // Room for six rows in every list of the pages (the project page's two
    // lists above each other need the most) and the tab strip.
    QSize sizeHint() const override;
    // Selects and shows the signal of key in the signal page.
    bool SelectSignalRow(uint32_t key);
    void AdjustLayout();

    // Runs the definition dialog for object's definition at index (-1: a new
    // one) and makes the edit; true when the database changed.
    bool EditDefinition(kestrel::EAttrObject object, int index);
    // Deletes object's definition at index with every value of it, asking
    // first when values use it; true when the database changed.
    bool DeleteDefinition(kestrel::EAttrObject object, int index);

    CSheetsWnd* Strip() const { return m_pStrip; }
    CPrjTAB* ProjectPage() const { return m_pPrjTab; }
    CMSGTab* MessagePage() const { return m_pMsgTab; }
    CSIGTab* SignalPage() const { return m_pSigTab; }
    CATTRTab* AttributePage() const { return m_pAttrTab; }
    QWidget* Page(int page) const;
    const kestrel::CDBCFileOperate* Database() const { return m_pDatabase; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // A page picked an element: it becomes the selection everywhere.
    void Announce(uint32_t key);
    void OnSignalDoubleClicked(uint32_t key);
    // The pages that take typing.
    std::array<CSplitterPage*, 3> EditPages() const;
    // True when target's element is still there; a box says so when not.
    bool Reach(const CEditTarget& target);
    // The user changed a page's comment box: one edit of the document.
    void OnCommentEdited(const CEditTarget& target, const QString& text);
    // The user typed an attribute value, or asked for its default again.
    void OnAttrValueTyped(const CEditTarget& target, const QString& name, int record,
                          const QString& text);
    void OnAttrReset(const CEditTarget& target, const QString& name);
    // Every attribute list of the pages is read again.
    void RefreshAttributes();

    CKestrel2Doc* m_pDocument = nullptr;
    CDocumentBinding m_binding;
    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    CPrjTAB* m_pPrjTab = nullptr;
    CMSGTab* m_pMsgTab = nullptr;
    CSIGTab* m_pSigTab = nullptr;
    CATTRTab* m_pAttrTab = nullptr;
    CSheetsWnd* m_pStrip = nullptr;
    bool m_bRebuilding = false;
};

}  // namespace kestrel::ui
