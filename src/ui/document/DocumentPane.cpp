/*
 * Connects a pane to one document's Qt signals and supplies the empty pane that stands in a dock.
 * Bind first drops any earlier connections, then connects four document signals to lambdas that
 * forward each one to the matching IDocumentPane handler. Release disconnects all of them, and the
 * destructor calls it.
 */
#include "ui/document/DocumentPane.h"

#include "ui/document/Kestrel2Doc.h"

namespace kestrel::ui {

void CDocumentBinding::Bind(CKestrel2Doc* doc, IDocumentPane* pane, QObject* receiver) {
    // Releasing first means that rebinding to another document, or to null, never leaves the pane
    // still hearing the previous document.
    Release();
    if (doc == nullptr || pane == nullptr) {
        return;
    }
    m_connections.push_back(
        QObject::connect(doc, &CKestrel2Doc::PanesSelect, receiver,
                         [doc, pane](uint32_t key, const IDocumentPane* sender) {
                             // The pane that made the selection passes itself as sender, so it is
                             // skipped and does not handle its own selection a second time.
                             if (sender != pane) {
                                 pane->OnSelectionChanged(doc, key);
                             }
                         }));
    m_connections.push_back(QObject::connect(doc, &CKestrel2Doc::DatabaseChanged, receiver,
                                             [doc, pane](EDatabaseChange change, uint32_t key) {
                                                 pane->OnDatabaseChanged(doc, change, key);
                                             }));
    m_connections.push_back(QObject::connect(
        doc, &CKestrel2Doc::KeysChanged, receiver,
        [doc, pane](const kestrel::CKeyMap& oldToNew) { pane->OnKeysChanged(doc, oldToNew); }));
    m_connections.push_back(QObject::connect(doc, &CKestrel2Doc::Loaded, receiver,
                                             [doc, pane] { pane->OnDocumentLoaded(doc); }));
}

void CDocumentBinding::Release() {
    for (const QMetaObject::Connection& connection : m_connections) {
        QObject::disconnect(connection);
    }
    m_connections.clear();
}

CPanePlaceholder::CPanePlaceholder(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMinimumSize(40, 40);
}

}  // namespace kestrel::ui
