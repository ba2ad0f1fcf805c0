#pragma once
// A docked pane that shows the document in front. The main frame binds every
// pane to the active document when a document window is activated, and binds
// null when a document closes, so no pane keeps a database that is gone. A
// bound pane hears of its document's changes through the document's Qt
// signals (CDocumentBinding), never through the main frame.

#include <QMetaObject>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "core/model/Database.h"

namespace kestrel::ui {

class CKestrel2Doc;

// The element of key in a database a pane shows read-only (null for none).
inline const kestrel::CDBCElementBase* FindElement(const kestrel::CDBCFileOperate& db,
                                                   uint32_t key) {
    return db.FindByKey(key);
}

// What an edit did to a database, as the panes and the diagram are told.
enum class EDatabaseChange {
    // The own fields of the element of key changed (texts, numbers, flags);
    // every key stays as it was. For the bus (kBusKey): the network's fields
    // or records of the whole database (attribute definitions, network
    // attribute values, value tables), so attribute lists are read again.
    kElementChanged,
    // Elements are about to be added, removed or renumbered: drop every
    // pointer into the element tree (models begin their reset), or read
    // nothing through it until kStructureChanged (the node tree compares its
    // items with the database then, by address alone).
    kStructureAboutToChange,
    // They were: rebuild from the database (models end their reset, the node
    // tree removes and inserts the rows that changed). key is the element to
    // show afterwards, 0 for none.
    kStructureChanged,
};

class IDocumentPane {
  public:
    virtual ~IDocumentPane() = default;
    // Shows doc's database; null shows nothing and drops every pointer into
    // the previous database.
    virtual void BindDocument(CKestrel2Doc* doc) = 0;
    virtual CKestrel2Doc* BoundDocument() const = 0;
    // doc has just been loaded from a file (its elements have their keys).
    virtual void OnDocumentLoaded(CKestrel2Doc* doc) { (void)doc; }
    // Elements of doc's database were renumbered: every key the pane holds
    // becomes kestrel::MapKey(oldToNew, key) (0 for an element taken out).
    virtual void OnKeysChanged(CKestrel2Doc* doc, const kestrel::CKeyMap& oldToNew) {
        (void)doc;
        (void)oldToNew;
    }
    // The element of key in doc's database was selected (through the
    // document's selection step, CKestrel2Doc::SelectElement); 0 selects
    // nothing. The pane that made the selection is not told.
    virtual void OnSelectionChanged(CKestrel2Doc* doc, uint32_t key) {
        (void)doc;
        (void)key;
    }
    // doc's database was changed by an edit (CKestrel2Doc::NotifyChanged).
    virtual void OnDatabaseChanged(CKestrel2Doc* doc, EDatabaseChange change, uint32_t key) {
        (void)doc;
        (void)change;
        (void)key;
    }
};

// The connections of a pane to the notices of the document it shows: the
// selection step (except the pane's own selections), edits, renumbering and a
// load reach the pane's IDocumentPane handlers. Bind drops the connections to
// the previous document; they go with the binding too.
class CDocumentBinding {
  public:
    CDocumentBinding() = default;
    CDocumentBinding(const CDocumentBinding&) = delete;
    CDocumentBinding& operator=(const CDocumentBinding&) = delete;
    ~CDocumentBinding() { Release(); }

    // pane follows doc (null: nothing); receiver is the pane's own object, so
    // that the connections end with the pane.
    void Bind(CKestrel2Doc* doc, IDocumentPane* pane, QObject* receiver);
    void Release();

  private:
    std::vector<QMetaObject::Connection> m_connections;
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
