/*
 * Implements the add and delete edit steps for nodes, messages and signals. The add command builds
 * its new element in its constructor, plus a pseudo-node when the database has none, and holds it
 * in a unique_ptr. Redo moves it into the tree with PutBack and Undo takes it back out with
 * TakeOut, so the same object goes in and out across repeated redo and undo. Each Redo saves the
 * key layout and the per-node message maximum, refits the layout to the new counts and renumbers
 * through the scope; Undo writes the saved values back. Delete hands its work to DeleteElement and
 * UndoChange and keeps the change record between them.
 */
#include "ui/document/StructureEdits.h"

#include <algorithm>

#include "core/model/EditRules.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"

namespace kestrel::ui {

namespace {

using kestrel::CDBCElementBase;
using kestrel::CMSGData;
using kestrel::CNODEData;
using kestrel::CSIGData;

// The kind of element each kind is added to.
int ParentKind(int kind) {
    // Any kind other than these three maps to kKindNone, which the constructor compares with the
    // kind of the element found for parentKey.
    switch (kind) {
        case kestrel::kKindNode:
            return kestrel::kKindBus;
        case kestrel::kKindMessage:
            return kestrel::kKindNode;
        case kestrel::kKindSignal:
            return kestrel::kKindMessage;
        default:
            return kestrel::kKindNone;
    }
}

// Puts element (owned by one of the three holders) at index under parent.
void PutBack(kestrel::CDBCFileOperate& db, CDBCElementBase* parent, size_t index,
             std::unique_ptr<CNODEData>& node, std::unique_ptr<CMSGData>& message,
             std::unique_ptr<CSIGData>& signal) {
    // The first non-empty holder wins, in node, message, signal order. After the move that holder
    // is empty, which marks the element as being in the tree. The casts rely on parent having the
    // kind checked in the constructor.
    if (node) {
        kestrel::InsertNode(db, index, std::move(node));
    } else if (message) {
        kestrel::InsertMessage(*static_cast<CNODEData*>(parent), index, std::move(message));
    } else if (signal) {
        kestrel::InsertSignal(*static_cast<CMSGData*>(parent), index, std::move(signal));
    }
}

// Takes element out from under parent into the holder of its kind; returns
// its index there.
size_t TakeOut(kestrel::CDBCFileOperate& db, CDBCElementBase* parent, CDBCElementBase* element,
               std::unique_ptr<CNODEData>& node, std::unique_ptr<CMSGData>& message,
               std::unique_ptr<CSIGData>& signal) {
    // An index of -1 means the element was not found under parent: no holder is filled and 0 is
    // returned.
    ptrdiff_t index = -1;
    switch (element->GetKind()) {
        case kestrel::kKindNode:
            index = kestrel::IndexOfNode(db, static_cast<CNODEData*>(element));
            if (index >= 0) node = kestrel::TakeNode(db, static_cast<size_t>(index));
            break;
        case kestrel::kKindMessage: {
            auto& owner = *static_cast<CNODEData*>(parent);
            index = kestrel::IndexOfMessage(owner, static_cast<CMSGData*>(element));
            if (index >= 0) message = kestrel::TakeMessage(owner, static_cast<size_t>(index));
            break;
        }
        case kestrel::kKindSignal: {
            auto& owner = *static_cast<CMSGData*>(parent);
            index = kestrel::IndexOfSignal(owner, static_cast<CSIGData*>(element));
            if (index >= 0) signal = kestrel::TakeSignal(owner, static_cast<size_t>(index));
            break;
        }
        default:
            break;
    }
    return index < 0 ? 0 : static_cast<size_t>(index);
}

}  // namespace

// Every kind other than node or message is named "Signal".
QString KindText(int kind) {
    switch (kind) {
        case kestrel::kKindNode:
            return QStringLiteral("Node");
        case kestrel::kKindMessage:
            return QStringLiteral("Message");
        default:
            return QStringLiteral("Signal");
    }
}

// The arg calls fill %1 to %3 in order. With counts of 3 nodes, 40 messages and 70 signals, the
// sentence ends "(3 nodes, 40 messages of one node, 70 signals of one message)."
QString KeyLayoutRefusal(const QString& what, const kestrel::CElementCounts& counts) {
    return what + QStringLiteral(
                      ": the database would have more nodes, messages per node or signals per "
                      "message than its element keys can number (%1 nodes, %2 messages of one "
                      "node, %3 signals of one message).")
                      .arg(counts.m_nNodes)
                      .arg(counts.m_nMaxMessages)
                      .arg(counts.m_nMaxSignals);
}

// ---------------------------------------------------------------- add

CAddElementCommand::CAddElementCommand(CKestrel2Doc* doc, int kind, uint32_t parentKey)
    : CEditCommand(doc, QStringLiteral("Add ") + KindText(kind)), m_nKind(kind) {
    // This is set before the parent checks, so it holds even for a command that ends up a no-op.
    SetStructural();
    kestrel::CDBCFileOperate& db = doc->m_database;
    CDBCElementBase* parent = nullptr;
    if (kind == kestrel::kKindNode) {
        parent = &db.m_bus;  // nodes go under the bus whatever the key
    } else if (parentKey != 0) {
        parent = db.FindByKey(parentKey);
    }
    // A parent of the wrong kind also leaves m_pParent null. Check then returns an empty refusal
    // and Redo is not meant to run.
    if (parent == nullptr || parent->GetKind() != ParentKind(kind)) {
        return;
    }
    m_pParent = parent;
    switch (kind) {
        case kestrel::kKindNode:
            m_pNode = kestrel::NewNode(db);
            m_pElement = m_pNode.get();
            m_nIndex = kestrel::NewNodePosition(db);
            // A pseudo-node is made only when the database has none. Redo inserts it at m_nIndex +
            // 1, right behind the new node.
            if (kestrel::FindPseudoNode(db) == nullptr) {
                m_pPseudoNode = kestrel::NewPseudoNode(db);
                m_pPseudo = m_pPseudoNode.get();
            }
            break;
        case kestrel::kKindMessage: {
            auto* node = static_cast<CNODEData*>(parent);
            m_pMessage = kestrel::NewMessage(db, *node, kestrel::LowestFreeMessageId(db));
            m_pElement = m_pMessage.get();
            // The new message goes last in its node's list.
            m_nIndex = node->m_arrMessages.size();
            break;
        }
        default: {
            auto* message = static_cast<CMSGData*>(parent);
            m_pSignal = kestrel::NewSignal(db, *message);
            // On free bits: two new signals in a row do not overlap.
            m_pSignal->m_nStartBit = kestrel::FirstFreeBit(*message);
            m_pElement = m_pSignal.get();
            // The new signal goes last in its message's list.
            m_nIndex = message->m_arrSignals.size();
            // No signal may run past its message's size.
            m_nDlcBefore = message->m_nDlc;
            // The size only grows. A DLC of 2 with a new signal needing 3 bytes gives 3, while a
            // DLC of 8 stays 8.
            m_nDlcAfter = static_cast<uint16_t>(std::max<int>(
                m_nDlcBefore, kestrel::SignalBytesUsed(m_pSignal->m_nStartBit, m_pSignal->m_nLength,
                                                       m_pSignal->m_nByteOrder)));
            break;
        }
    }
}

CAddElementCommand::~CAddElementCommand() = default;

// Counts the elements as they would be after the add and tries to fit them into a copy of the
// layout. A message add raises the maximum only past the current one: a parent with 5 messages and
// a maximum of 7 stays at 7, while a parent with 7 gives 8.
QString CAddElementCommand::Check() const {
    if (m_pParent == nullptr) {
        return {};
    }
    const kestrel::CDBCFileOperate& db = Document()->m_database;
    kestrel::CElementCounts counts = kestrel::CountElements(db);
    switch (m_nKind) {
        case kestrel::kKindNode:
            counts.m_nNodes += m_pPseudo != nullptr ? 2 : 1;
            break;
        case kestrel::kKindMessage:
            counts.m_nMaxMessages = std::max(
                counts.m_nMaxMessages,
                static_cast<int>(static_cast<CNODEData*>(m_pParent)->m_arrMessages.size()) + 1);
            break;
        default:
            counts.m_nMaxSignals = std::max(
                counts.m_nMaxSignals,
                static_cast<int>(static_cast<CMSGData*>(m_pParent)->m_arrSignals.size()) + 1);
            break;
    }
    // A copy, so Check leaves the database's layout untouched even when FitKeyLayout widens it.
    kestrel::CKeyLayout layout = db.m_keyLayout;
    if (!kestrel::FitKeyLayout(counts, db.m_nMaxMessagesPerNode, layout)) {
        return KeyLayoutRefusal(
            QStringLiteral("The %1 cannot be added").arg(KindText(m_nKind).toLower()), counts);
    }
    return {};
}

void CAddElementCommand::Redo(CEditScope& scope) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    // The values are saved on each Redo rather than in the constructor, so they describe the
    // database just before this step. m_bHasNodes is saved here but not set; Undo writes it back.
    m_layoutBefore = db.m_keyLayout;
    m_nMaxMessagesBefore = db.m_nMaxMessagesPerNode;
    m_bHasNodesBefore = db.m_bHasNodes;
    PutBack(db, m_pParent, m_nIndex, m_pNode, m_pMessage, m_pSignal);
    // Only a Redo that still holds the pseudo-node inserts it. Undo hands the node back to
    // m_pPseudoNode.
    if (m_pPseudoNode) {
        kestrel::InsertNode(db, m_nIndex + 1, std::move(m_pPseudoNode));
    }
    // The DLC is written only when the new signal made it grow.
    if (m_nKind == kestrel::kKindSignal && m_nDlcAfter != m_nDlcBefore) {
        static_cast<CMSGData*>(m_pParent)->m_nDlc = m_nDlcAfter;
    }
    // Redo only raises the per-node message maximum; Undo restores the saved value.
    if (m_nKind == kestrel::kKindMessage) {
        db.m_nMaxMessagesPerNode =
            std::max(db.m_nMaxMessagesPerNode,
                     static_cast<int>(static_cast<CNODEData*>(m_pParent)->m_arrMessages.size()));
    }
    // The real counts after the insert are fitted into a copy of the layout, which Renumber then
    // applies. The fit's result is not checked here.
    kestrel::CKeyLayout layout = db.m_keyLayout;
    kestrel::FitKeyLayout(kestrel::CountElements(db), db.m_nMaxMessagesPerNode, layout);
    scope.Renumber(layout);
    // A signal add leaves IndexesChanged uncalled.
    if (m_nKind != kestrel::kKindSignal) {
        scope.IndexesChanged();
    }
    TellMessage(scope);
    scope.LayoutChanged();
    scope.Select(m_pElement);
}

// A node add names no message here.
void CAddElementCommand::TellMessage(CEditScope& scope) const {
    if (m_nKind == kestrel::kKindMessage) {
        scope.MessageChanged(static_cast<const CMSGData*>(m_pElement));
    } else if (m_nKind == kestrel::kKindSignal) {
        scope.MessageChanged(static_cast<const CMSGData*>(m_pParent));
    }
    // A new node (and the pseudo-node a first one brings) has no messages.
    scope.NoOtherMessage();
}

void CAddElementCommand::Undo(CEditScope& scope) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    // m_nIndex is refreshed with where the element actually stood, so the next Redo puts it back
    // in the same place.
    m_nIndex = TakeOut(db, m_pParent, m_pElement, m_pNode, m_pMessage, m_pSignal);
    std::vector<CDBCElementBase*> removed{m_pElement};
    // The pseudo-node is taken out only if it is still found among the nodes.
    if (m_pPseudo != nullptr) {
        const ptrdiff_t index = kestrel::IndexOfNode(db, m_pPseudo);
        if (index >= 0) m_pPseudoNode = kestrel::TakeNode(db, static_cast<size_t>(index));
        removed.push_back(m_pPseudo);
    }
    if (m_nKind == kestrel::kKindSignal && m_nDlcAfter != m_nDlcBefore) {
        static_cast<CMSGData*>(m_pParent)->m_nDlc = m_nDlcBefore;
    }
    // The counts are restored before Renumber, which brings back the layout from before the add.
    db.m_nMaxMessagesPerNode = m_nMaxMessagesBefore;
    db.m_bHasNodes = m_bHasNodesBefore;
    scope.Renumber(m_layoutBefore, std::move(removed));
    if (m_nKind != kestrel::kKindSignal) {
        scope.IndexesChanged();
    }
    TellMessage(scope);
    scope.LayoutChanged();
    // The bus is never selected, so undoing a node add selects nothing new.
    if (m_pParent->GetKind() != kestrel::kKindBus) {
        scope.Select(m_pParent);
    }
}

// ---------------------------------------------------------------- delete

CDeleteElementCommand::CDeleteElementCommand(CKestrel2Doc* doc, uint32_t key)
    : CEditCommand(doc, QStringLiteral("Delete")) {
    SetStructural();
    // A key of 0, an unknown key, or an element CanDelete refuses leaves m_pElement null. The
    // command is then a no-op whose text stays "Delete".
    CDBCElementBase* element = key != 0 ? doc->m_database.FindByKey(key) : nullptr;
    // The pseudo-node stands for "no transmitter" and stays (the model's rule).
    if (element == nullptr || !kestrel::CanDelete(doc->m_database, *element)) {
        return;
    }
    m_pElement = element;
    setText(QStringLiteral("Delete ") + KindText(element->GetKind()));
}

CDeleteElementCommand::~CDeleteElementCommand() = default;

void CDeleteElementCommand::Redo(CEditScope& scope) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    m_layoutBefore = db.m_keyLayout;
    // DeleteElement returns the record of everything it removed; Undo needs that record to put it
    // all back.
    m_change = kestrel::DeleteElement(db, *m_pElement);
    if (!m_change.Done()) return;  // no longer in the tree
    ShowRecordsChanged(text(), m_change);
    // Renumbered with the unchanged layout and told which element left.
    scope.Renumber(m_layoutBefore, {m_pElement});
    TellMessages(scope);
    scope.LayoutChanged();
}

void CDeleteElementCommand::TellMessages(CEditScope& scope) const {
    // The message deleted or whose signal is; a node's messages, which go
    // and come back with it, and those whose signals it receives or whose
    // transmitter lists name it.
    scope.MessagesChanged(m_change);
    scope.NoOtherMessage();
}

void CDeleteElementCommand::Undo(CEditScope& scope) {
    TellMessages(scope);  // while the change holds its records
    kestrel::UndoChange(Document()->m_database, m_change);
    // The saved layout is applied after UndoChange has put the elements back, so the renumbering
    // covers them.
    scope.Renumber(m_layoutBefore);
    scope.LayoutChanged();
    scope.Select(m_pElement);
}

}  // namespace kestrel::ui
