#pragma once
// A docked pane that shows the document in front. The main frame binds every
// pane to the active document when a document window is activated, and binds
// null when a document closes, so no pane keeps a database that is gone.

#include <QWidget>
#include <cstdint>

namespace kestrel::ui {

class CKestrel2Doc;

class IDocumentPane {
  public:
    virtual ~IDocumentPane() = default;
    // Shows doc's database; null shows nothing and drops every pointer into
    // the previous database.
    virtual void BindDocument(CKestrel2Doc* doc) = 0;
    virtual CKestrel2Doc* BoundDocument() const = 0;
    // doc has just been loaded from a file (its elements have their keys).
    virtual void OnDocumentLoaded(CKestrel2Doc* doc) { (void)doc; }
    // An element of doc's database was renumbered; items keyed oldKey follow.
    virtual void OnKeyChanged(CKestrel2Doc* doc, uint32_t oldKey, uint32_t newKey) {
        (void)doc;
        (void)oldKey;
        (void)newKey;
    }
};

// The empty pane that stands in a dock until the pane's own widget exists.
class CPanePlaceholder : public QWidget, public IDocumentPane {
    Q_OBJECT
  public:
    explicit CPanePlaceholder(QWidget* parent = nullptr);
    void BindDocument(CKestrel2Doc* doc) override { m_pDocument = doc; }
    CKestrel2Doc* BoundDocument() const override { return m_pDocument; }

  private:
    CKestrel2Doc* m_pDocument = nullptr;
};

}  // namespace kestrel::ui
