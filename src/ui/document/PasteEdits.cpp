/*
 * Undoable structural edits for pasting a prepared set of elements and for inserting one drawn
 * signal. CPasteCommand wraps a CPreparedPaste. Check refuses when the paste carries a refusal or
 * when the element counts after it would not fit the key layout. Redo applies the paste, raises
 * the per-node message maximum, refits and renumbers keys, and tells the edit scope what changed.
 * Undo reverts the paste, restores the saved maximum and layout, and renumbers with the pasted
 * elements taken out. CInsertSignalCommand owns its new signal until Redo moves it to the end of
 * its message, and Undo takes it back.
 */
#include "ui/document/PasteEdits.h"

#include <algorithm>

#include "core/model/EditRules.h"
#include "core/model/Editing.h"
#include "core/model/SignalPlace.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/StructureEdits.h"
#include "ui/platform/CoreText.h"

namespace kestrel::ui {

namespace {

using kestrel::CMSGData;
using kestrel::CNODEData;

// The counts the database has once paste is in.
kestrel::CElementCounts CountsAfter(const kestrel::CDBCFileOperate& db,
                                    const kestrel::CPreparedPaste& paste) {
    // Starts from the present counts and raises only what the paste adds. For example, pasting 3
    // signals into a message that has 5 makes m_nMaxSignals at least 8.
    kestrel::CElementCounts counts = kestrel::CountElements(db);
    const int pasted = static_cast<int>(paste.Elements().size());
    switch (paste.Kind()) {
        case kestrel::kKindNode:
            // A node paste counts one more node when the database has no pseudo node yet; Undo
            // also takes out a pseudo node the paste added.
            counts.m_nNodes += pasted + (kestrel::FindPseudoNode(db) == nullptr ? 1 : 0);
            for (const auto* element : paste.Elements()) {
                const auto* node = static_cast<const CNODEData*>(element);
                counts.m_nMaxMessages =
                    std::max(counts.m_nMaxMessages, static_cast<int>(node->m_arrMessages.size()));
                for (const auto& message : node->m_arrMessages) {
                    counts.m_nMaxSignals = std::max(counts.m_nMaxSignals,
                                                    static_cast<int>(message->m_arrSignals.size()));
                }
            }
            break;
        case kestrel::kKindMessage:
            // Pasted messages go into the parent node, so that node's message count grows by the
            // number pasted.
            counts.m_nMaxMessages = std::max(
                counts.m_nMaxMessages,
                static_cast<int>(static_cast<CNODEData*>(paste.Parent())->m_arrMessages.size()) +
                    pasted);
            for (const auto* element : paste.Elements()) {
                counts.m_nMaxSignals = std::max(
                    counts.m_nMaxSignals,
                    static_cast<int>(static_cast<const CMSGData*>(element)->m_arrSignals.size()));
            }
            break;
        // A signal paste: its parent is the message the signals join.
        default:
            counts.m_nMaxSignals = std::max(
                counts.m_nMaxSignals,
                static_cast<int>(static_cast<CMSGData*>(paste.Parent())->m_arrSignals.size()) +
                    pasted);
            break;
    }
    return counts;
}

}  // namespace

CPasteCommand::CPasteCommand(CKestrel2Doc* doc, std::unique_ptr<kestrel::CPreparedPaste> paste,
                             const QString& text)
    : CEditCommand(doc, text + QLatin1Char(' ') + KindText(paste->Kind())),
      m_pPaste(std::move(paste)) {
    SetStructural();
}

CPasteCommand::~CPasteCommand() = default;

bool CPasteCommand::IsNoOp() const {
    // A paste that carries a refusal is not a no-op, so PushEdit still calls Check, which shows
    // the refusal. Only an empty paste without a refusal is dropped.
    return m_pPaste->Refusal().empty() && m_pPaste->Elements().empty();
}

QString CPasteCommand::Check() const {
    if (!m_pPaste->Refusal().empty()) {
        return FromCore(m_pPaste->Refusal());
    }
    const kestrel::CDBCFileOperate& db = Document()->m_database;
    const kestrel::CElementCounts counts = CountsAfter(db, *m_pPaste);
    // The fit runs on a copy, so the check leaves the database's layout as it is.
    kestrel::CKeyLayout layout = db.m_keyLayout;
    if (!kestrel::FitKeyLayout(counts, db.m_nMaxMessagesPerNode, layout)) {
        return KeyLayoutRefusal(QStringLiteral("Nothing was pasted"), counts);
    }
    return {};
}

void CPasteCommand::Redo(CEditScope& scope) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    // The layout and the maximum are saved before Apply so that Undo can put them back.
    m_layoutBefore = db.m_keyLayout;
    m_nMaxMessagesBefore = db.m_nMaxMessagesPerNode;
    m_pPaste->Apply();
    // The maximum only grows, because pasted nodes may transmit more messages than any node did
    // before.
    db.m_nMaxMessagesPerNode = std::max(m_nMaxMessagesBefore, db.CountMaxMessages());
    kestrel::CKeyLayout layout = db.m_keyLayout;
    // The result is not checked here; Check ran the same fit on the predicted counts before the
    // command was first pushed.
    kestrel::FitKeyLayout(kestrel::CountElements(db), db.m_nMaxMessagesPerNode, layout);
    scope.Renumber(layout);
    scope.IndexesChanged();
    if (m_pPaste->Kind() == kestrel::kKindSignal) {
        scope.SignalsMoved(static_cast<CMSGData*>(m_pPaste->Parent()));
    }
    TellMessages(scope);
    scope.LayoutChanged();
    if (!m_pPaste->Elements().empty()) {
        scope.Select(m_pPaste->Elements().front());
    }
}

void CPasteCommand::TellMessages(CEditScope& scope) const {
    // The pasted messages (a node's with it) come and go, or the message
    // the signals go into changes; besides them the paste brings nodes,
    // definitions and signal groups: records of the whole database.
    switch (m_pPaste->Kind()) {
        case kestrel::kKindNode:
            for (const kestrel::CDBCElementBase* element : m_pPaste->Elements()) {
                for (const auto& message : static_cast<const CNODEData*>(element)->m_arrMessages) {
                    scope.MessageChanged(message.get());
                }
            }
            break;
        case kestrel::kKindMessage:
            for (const kestrel::CDBCElementBase* element : m_pPaste->Elements()) {
                scope.MessageChanged(static_cast<const CMSGData*>(element));
            }
            break;
        default:
            scope.MessageChanged(static_cast<const CMSGData*>(m_pPaste->Parent()));
            break;
    }
    scope.NoOtherMessage();
}

void CPasteCommand::Undo(CEditScope& scope) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    m_pPaste->Revert();
    db.m_nMaxMessagesPerNode = m_nMaxMessagesBefore;
    std::vector<kestrel::CDBCElementBase*> removed = m_pPaste->Elements();
    // The pseudo node the paste added is taken out along with the pasted elements.
    if (kestrel::CNODEData* pseudo = m_pPaste->AddedPseudoNode()) removed.push_back(pseudo);
    // The elements taken out are named to the renumbering together with the layout from before the
    // paste.
    scope.Renumber(m_layoutBefore, std::move(removed));
    scope.IndexesChanged();
    if (m_pPaste->Kind() == kestrel::kKindSignal) {
        scope.SignalsMoved(static_cast<CMSGData*>(m_pPaste->Parent()));
    }
    TellMessages(scope);
    scope.LayoutChanged();
    // After undo the selection moves to the parent, unless that parent is the bus, which is the
    // parent of a node paste.
    if (m_pPaste->Parent()->GetKind() != kestrel::kKindBus) {
        scope.Select(m_pPaste->Parent());
    }
}

// ---------------------------------------------------------------- insert

CInsertSignalCommand::CInsertSignalCommand(CKestrel2Doc* doc, uint32_t messageKey,
                                           std::unique_ptr<kestrel::CSIGData> signal)
    : CEditCommand(doc, QStringLiteral("Draw Signal")), m_pSignal(std::move(signal)) {
    SetStructural();
    m_pMessage = static_cast<CMSGData*>(FindElement(messageKey, kestrel::kKindMessage));
    m_pElement = m_pSignal.get();
    if (m_pMessage != nullptr) {
        m_pSignal->m_pMessage = m_pMessage;
        // The signal will be appended: its index is the message's signal count at construction,
        // and Undo takes it from the same index.
        m_nIndex = m_pMessage->m_arrSignals.size();
    }
}

CInsertSignalCommand::~CInsertSignalCommand() = default;

QString CInsertSignalCommand::Check() const {
    if (m_pMessage == nullptr) return {};
    // The name rule is checked first; the place in the message is checked only when the name
    // passes.
    std::string refusal = kestrel::SignalRenameRefusal(*m_pElement, m_pElement->m_szName);
    if (refusal.empty()) {
        refusal = kestrel::SignalPlaceRefusal(*m_pMessage, nullptr, m_pElement->m_szName,
                                              kestrel::PlaceOf(*m_pElement));
    }
    if (!refusal.empty()) return FromCore(refusal);
    const kestrel::CDBCFileOperate& db = Document()->m_database;
    kestrel::CElementCounts counts = kestrel::CountElements(db);
    // The message gains one signal. For example, a message with 12 signals makes m_nMaxSignals at
    // least 13.
    counts.m_nMaxSignals =
        std::max(counts.m_nMaxSignals, static_cast<int>(m_pMessage->m_arrSignals.size()) + 1);
    kestrel::CKeyLayout layout = db.m_keyLayout;
    if (!kestrel::FitKeyLayout(counts, db.m_nMaxMessagesPerNode, layout)) {
        return QStringLiteral(
                   "The signal cannot be added: its message would have more signals than its "
                   "element keys can number (%1).")
            .arg(counts.m_nMaxSignals);
    }
    return {};
}

void CInsertSignalCommand::Redo(CEditScope& scope) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    m_layoutBefore = db.m_keyLayout;
    // Ownership moves into the message; m_pElement still points at the signal for Undo and for the
    // selection.
    kestrel::InsertSignal(*m_pMessage, m_nIndex, std::move(m_pSignal));
    kestrel::CKeyLayout layout = db.m_keyLayout;
    kestrel::FitKeyLayout(kestrel::CountElements(db), db.m_nMaxMessagesPerNode, layout);
    scope.Renumber(layout);
    scope.SignalsMoved(m_pMessage);
    scope.MessageChanged(m_pMessage);
    scope.LayoutChanged();
    scope.Select(m_pElement);
}

void CInsertSignalCommand::Undo(CEditScope& scope) {
    // Ownership comes back from the same index, so a later Redo can insert the signal again.
    m_pSignal = kestrel::TakeSignal(*m_pMessage, m_nIndex);
    // The drawn signal is named as the element taken out while the keys go back to the earlier
    // layout.
    scope.Renumber(m_layoutBefore, {m_pElement});
    scope.SignalsMoved(m_pMessage);
    scope.MessageChanged(m_pMessage);
    scope.LayoutChanged();
    scope.Select(m_pMessage);
}

}  // namespace kestrel::ui
