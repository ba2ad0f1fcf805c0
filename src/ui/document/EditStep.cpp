/*
 * Runs one edit command in either direction and settles what it touched. redo and undo both go
 * through Run. Run brackets a structural command with the about-to-change and changed notices, and
 * lets the command fill a fresh CEditScope. It then has Settle rebuild indexes, renumber keys,
 * remark overlaps and run the layout pass. After that it tells the kept layout which messages to
 * write again, notifies the panes, and selects last. The scope lives for one run only, so nothing
 * it gathered carries over into the next undo or redo.
 */
#include "ui/document/EditStep.h"

#include <algorithm>

#include "core/document/DocumentCore.h"
#include "core/model/Database.h"
#include "core/model/Editing.h"
#include "core/model/Element.h"
#include "core/writer/KeepLayout.h"
#include "ui/document/Kestrel2Doc.h"

namespace kestrel::ui {

namespace {

// A linear search keeps the list free of duplicates, so a key or message named several times in
// one run is notified or laid out only once.
template <typename T>
void AddOnce(std::vector<T>& list, T item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) {
        list.push_back(item);
    }
}

}  // namespace

void CEditScope::Renumber(const kestrel::CKeyLayout& layout,
                          std::vector<kestrel::CDBCElementBase*> removed) {
    // When Renumber is called several times in one run, the last layout wins but the removed
    // elements of every call are gathered.
    m_bRenumber = true;
    m_renumberLayout = layout;
    m_removed.insert(m_removed.end(), removed.begin(), removed.end());
}

void CEditScope::ElementChanged(const kestrel::CDBCElementBase* element) {
    if (element == nullptr) {
        return;
    }
    AddOnce(m_changedKeys, element->m_nKey);
    // A signal's label belongs to its message's layout, so that message is laid out again; a
    // signal without a message adds only its own key.
    if (element->GetKind() == kestrel::kKindSignal) {
        const auto* signal = static_cast<const kestrel::CSIGData*>(element);
        if (signal->m_pMessage != nullptr) {
            AddOnce<const kestrel::CMSGData*>(m_labelMessages, signal->m_pMessage);
        }
    } else if (element->GetKind() == kestrel::kKindMessage) {
        AddOnce(m_labelMessages, static_cast<const kestrel::CMSGData*>(element));
    }
}

void CEditScope::MessagesChanged(const kestrel::CModelChange& change) {
    for (const kestrel::CMSGData* message : kestrel::MessagesChangedBy(change)) {
        MessageChanged(message);
    }
}

void CEditScope::SignalsMoved(kestrel::CMSGData* message) {
    if (message != nullptr) {
        AddOnce(m_movedMessages, message);
        AddOnce(m_changedKeys, message->m_nKey);
        AddOnce<const kestrel::CMSGData*>(m_labelMessages, message);
        m_bLayout = true;
    }
}

void CEditScope::Settle() {
    kestrel::CDBCFileOperate& db = m_pDoc->m_database;
    if (m_bIndexes) {
        db.RebuildIndexes();  // also drops every message's signal-name index
    }
    if (m_bRenumber) {
        db.RenumberKeys(m_renumberLayout, m_removed);
    }
    for (kestrel::CMSGData* message : m_movedMessages) {
        kestrel::RemarkOverlaps(*message);
    }
    // The element is resolved to a key only now, after renumbering, so it gets the key it ends up
    // with; it also overrides any key passed to Select(key).
    if (m_pSelectElement != nullptr) {
        m_nSelectKey = m_pSelectElement->m_nKey;
    }
    if (m_bLayout) {
        // Once per command, before the panes and the diagram are told.
        m_pDoc->RunLayoutPass(m_labelMessages);
    }
}

CEditCommand::CEditCommand(CKestrel2Doc* doc, const QString& text) : m_pDoc(doc) {
    setText(text);
}

kestrel::CDBCElementBase* CEditCommand::FindElement(uint32_t key, int kind) const {
    kestrel::CDBCElementBase* element = key != 0 ? m_pDoc->m_database.FindByKey(key) : nullptr;
    return element != nullptr && element->GetKind() == kind ? element : nullptr;
}

void CEditCommand::redo() {
    Run(true);
}

void CEditCommand::undo() {
    Run(false);
}

void CEditCommand::TellKeptLayout(const CEditScope& scope) const {
    // Every edit of the document runs here: the save that keeps the file's
    // layout writes again the messages an edit changed, and everything
    // after an edit that did not say which messages it changed.
    kestrel::CKeptLayout& layout = m_pDoc->m_keptLayout;
    // When no messages were named, a structural run or a run that reported no changed keys cannot
    // say which messages it touched, so every message is marked.
    if (!scope.m_bMessagesNamed && (m_bStructural || scope.m_changedKeys.empty())) {
        layout.ChangedAll();
        return;
    }
    for (const kestrel::CMSGData* message : scope.m_namedMessages) layout.Changed(*message);
    // Each changed key is mapped to its message. A key that resolves to nothing, a signal without
    // a message, or a node or bus in a run that named no messages marks everything and stops.
    for (const uint32_t key : scope.m_changedKeys) {
        const kestrel::CDBCElementBase* element = m_pDoc->m_database.FindByKey(key);
        const int kind = element != nullptr ? element->GetKind() : kestrel::kKindNone;
        if (kind == kestrel::kKindSignal) {
            const kestrel::CMSGData* message =
                static_cast<const kestrel::CSIGData*>(element)->m_pMessage;
            if (message != nullptr) {
                layout.Changed(*message);
                continue;
            }
        } else if (kind == kestrel::kKindMessage) {
            layout.Changed(*static_cast<const kestrel::CMSGData*>(element));
            continue;
        } else if (scope.m_bMessagesNamed &&
                   (kind == kestrel::kKindNode || kind == kestrel::kKindBus)) {
            continue;  // the run named the messages it changed
        }
        layout.ChangedAll();
        return;
    }
    for (const kestrel::CMSGData* message : scope.m_movedMessages) layout.Changed(*message);
}

void CEditCommand::Run(bool forward) {
    // Sent before the command touches the tree, so the panes drop their pointers while those are
    // still valid.
    if (m_bStructural) {
        m_pDoc->NotifyChanged(EDatabaseChange::kStructureAboutToChange, 0);
    }
    CEditScope scope(m_pDoc);
    if (forward) {
        Redo(scope);
    } else {
        Undo(scope);
    }
    // Settle runs before the kept layout and the panes are told, so they see the rebuilt indexes,
    // the final keys and the new layout.
    scope.Settle();
    TellKeptLayout(scope);
    if (m_bStructural) {
        m_pDoc->NotifyChanged(EDatabaseChange::kStructureChanged, scope.m_nSelectKey);
    } else {
        // A non-structural run sends one kElementChanged per distinct changed key; a run that
        // changed no keys sends nothing.
        for (const uint32_t key : scope.m_changedKeys) {
            m_pDoc->NotifyChanged(EDatabaseChange::kElementChanged, key);
        }
    }
    // Selection comes after every pane has been told, and is skipped when nothing was chosen (key
    // 0).
    if (scope.m_nSelectKey != 0) {
        m_pDoc->SelectElement(scope.m_nSelectKey);
    }
}

}  // namespace kestrel::ui
