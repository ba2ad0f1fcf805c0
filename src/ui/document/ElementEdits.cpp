/*
 * Implements the field edits of signals, messages and nodes, and the comment edit, as edit
 * commands. Each fields command holds a before and an after snapshot. Check runs the core's
 * refusal rules only on the fields that differ and reports the first refusal. Store applies one
 * snapshot: on redo it runs the model's rename or identifier operation and records the change, on
 * undo it reverses that recorded change, then it tells the scope what was touched. The comment
 * command looks up its target string by key on every run, so it follows the element through
 * renumbering.
 */
#include "ui/document/ElementEdits.h"

#include <utility>

#include "core/model/Database.h"
#include "core/model/EditRules.h"
#include "core/model/Editing.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/StatusText.h"
#include "ui/platform/TypedInput.h"

namespace kestrel::ui {

namespace {

// Key 0, an unknown key or an element of another kind gives null, so the static_cast is made only
// on an element of the matching kind.
template <typename T>
T* Find(CKestrel2Doc* doc, uint32_t key, int kind) {
    kestrel::CDBCElementBase* element = key != 0 ? doc->m_database.FindByKey(key) : nullptr;
    return element != nullptr && element->GetKind() == kind ? static_cast<T*>(element) : nullptr;
}

// The first of a command's checks that refuses, as its box shows it. A check
// runs only for a value that changed and while nothing has been refused.
class CFirstRefusal {
  public:
    template <typename Check>
    void If(bool changed, Check check) {
        // A check is not called once a refusal has been recorded; a check that returns empty lets
        // the next one run.
        if (changed && m_strText.empty()) m_strText = check();
    }
    QString Text() const { return FromCore(m_strText); }

  private:
    std::string m_strText;
};

}  // namespace

void ShowRecordsChanged(const QString& step, const kestrel::CModelChange& change) {
    // The status bar is left alone when the change reports no records text.
    const std::string records = change.RecordsText();
    if (!records.empty()) ShowStatusText(step + QStringLiteral(": ") + FromCore(records) + '.');
}

// ---------------------------------------------------------------- signal

CSignalFields CSignalFields::Of(const kestrel::CSIGData& signal) {
    CSignalFields f;
    f.m_szName = signal.m_szName;
    f.m_nStartBit = signal.m_nStartBit;
    f.m_nLength = signal.m_nLength;
    f.m_nByteOrder = signal.m_nByteOrder;
    f.m_bSigned = signal.m_bSigned;
    f.m_nNumberKind = signal.m_nNumberKind;
    f.m_factor = signal.m_factor;
    f.m_offset = signal.m_offset;
    f.m_minimum = signal.m_minimum;
    f.m_maximum = signal.m_maximum;
    f.m_szUnit = signal.m_szUnit;
    // The comment is read through Comment() and written back through SetComment, because on a
    // signal it is kept in its rare storage (see CCommentCommand::Target).
    f.m_szComment = signal.Comment();
    f.m_arrReceivers = signal.m_arrReceivers;
    f.m_szReceivers = signal.m_szReceivers;
    return f;
}

void CSignalFields::ApplyTo(kestrel::CSIGData& signal) const {
    signal.m_szName = m_szName;
    signal.m_nStartBit = m_nStartBit;
    // The length is stored narrowed to the signal's uint16_t field.
    signal.m_nLength = static_cast<uint16_t>(m_nLength);
    signal.m_nByteOrder = m_nByteOrder;
    signal.m_bSigned = m_bSigned;
    signal.m_nNumberKind = m_nNumberKind;
    signal.m_factor = m_factor;
    signal.m_offset = m_offset;
    signal.m_minimum = m_minimum;
    signal.m_maximum = m_maximum;
    signal.m_szUnit = m_szUnit;
    signal.SetComment(m_szComment);
    signal.m_arrReceivers = m_arrReceivers;
    signal.m_szReceivers = m_szReceivers;
}

void CSignalFields::ConvertNumberKind(kestrel::ENumberKind numberKind) {
    // A signal with no message serves as scratch, so the core's own conversion of scaling and
    // range runs on these fields without touching the database.
    kestrel::CSIGData scratch(nullptr);
    scratch.m_nNumberKind = m_nNumberKind;
    scratch.m_factor = m_factor;
    scratch.m_offset = m_offset;
    scratch.m_minimum = m_minimum;
    scratch.m_maximum = m_maximum;
    scratch.ConvertNumberKind(numberKind);
    m_nNumberKind = scratch.m_nNumberKind;
    m_factor = scratch.m_factor;
    m_offset = scratch.m_offset;
    m_minimum = scratch.m_minimum;
    m_maximum = scratch.m_maximum;
}

// Every field that ApplyTo writes is compared, so two snapshots are equal only when applying
// either one leaves the signal the same.
bool CSignalFields::operator==(const CSignalFields& o) const {
    return m_szName == o.m_szName && m_nStartBit == o.m_nStartBit && m_nLength == o.m_nLength &&
           m_nByteOrder == o.m_nByteOrder && m_bSigned == o.m_bSigned &&
           m_nNumberKind == o.m_nNumberKind && m_factor == o.m_factor && m_offset == o.m_offset &&
           m_minimum == o.m_minimum && m_maximum == o.m_maximum && m_szUnit == o.m_szUnit &&
           m_szComment == o.m_szComment && m_arrReceivers == o.m_arrReceivers &&
           m_szReceivers == o.m_szReceivers;
}

QString CSignalFieldsCommand::Check() const {
    const CSignalFields& a = m_after;
    const CSignalFields& b = m_before;
    const kestrel::CSIGData* signal = Target();
    CFirstRefusal refusal;
    // The rename rule needs the live signal, so it is skipped when the target is gone.
    refusal.If(a.m_szName != b.m_szName && signal != nullptr,
               [&] { return kestrel::SignalRenameRefusal(*signal, a.m_szName); });
    // One rule for the place in the frame and the message (TypedInput).
    const bool moved = a.m_nStartBit != b.m_nStartBit || a.m_nLength != b.m_nLength ||
                       a.m_nByteOrder != b.m_nByteOrder;
    // Start bit, length and byte order are checked together against the message's frame; null is
    // passed when the signal or its message is gone.
    refusal.If(moved, [&] {
        return ToCore(SignalMoveRefusal(signal != nullptr ? signal->m_pMessage : nullptr,
                                        a.m_szName, a.m_nStartBit, a.m_nLength, a.m_nByteOrder));
    });
    refusal.If(a.m_szComment != b.m_szComment,
               [&] { return kestrel::CommentRefusal(a.m_szComment); });
    refusal.If(a.m_szUnit != b.m_szUnit,
               [&] { return kestrel::UnitRefusal(UnquotedUnit(a.m_szUnit)); });
    return refusal.Text();
}

void CSignalFieldsCommand::Store(CEditScope& scope, kestrel::CSIGData& signal,
                                 const CSignalFields& fields, const CSignalFields& previous,
                                 bool redo) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    const bool renamed = fields.m_szName != previous.m_szName;
    // The rename goes through the model operation on redo, and its change is kept in m_rename so
    // that undo reverses exactly what it did, before the fields are applied.
    if (renamed && redo) {
        m_rename = kestrel::RenameSignal(db, signal, fields.m_szName);
        ShowRecordsChanged(text(), m_rename);
    } else if (renamed) {
        kestrel::UndoChange(db, m_rename);
    }
    // All snapshot fields are written, the name included, after the rename step has run.
    fields.ApplyTo(signal);
    scope.ElementChanged(&signal);
    scope.LayoutChanged();  // the signal's label in the diagram
    // Only a change of place in the frame reorders the message's signals and remarks its overlaps:
    // a length going from 8 to 12 does this, a new unit does not.
    if (fields.m_nStartBit != previous.m_nStartBit || fields.m_nLength != previous.m_nLength ||
        fields.m_nByteOrder != previous.m_nByteOrder) {
        scope.SignalsMoved(signal.m_pMessage);
    }
}

// ---------------------------------------------------------------- message

CMessageFields CMessageFields::Of(const kestrel::CMSGData& message) {
    CMessageFields f;
    f.m_szName = message.m_szName;
    f.m_nId = message.m_nId;
    f.m_nDlc = message.m_nDlc;
    f.m_szComment = message.m_szComment;
    return f;
}

QString CMessageFieldsCommand::Check() const {
    const CMessageFields& a = m_after;
    const CMessageFields& b = m_before;
    const kestrel::CMSGData* message = Target();
    CFirstRefusal refusal;
    refusal.If(a.m_szName != b.m_szName,
               [&] { return kestrel::NameRefusal("message", a.m_szName); });
    refusal.If(a.m_szComment != b.m_szComment,
               [&] { return kestrel::CommentRefusal(a.m_szComment); });
    // The identifier's form is checked before whether another message already uses it, so a
    // malformed identifier is reported first.
    refusal.If(a.m_nId != b.m_nId, [&] { return kestrel::MessageIdRefusal(a.m_nId); });
    refusal.If(a.m_nDlc != b.m_nDlc && message != nullptr,
               [&] { return kestrel::MessageSizeRefusal(*message, a.m_nDlc); });
    refusal.If(a.m_nId != b.m_nId && message != nullptr, [&] {
        return kestrel::MessageIdTakenRefusal(Document()->m_database, *message, a.m_nId);
    });
    return refusal.Text();
}

void CMessageFieldsCommand::Store(CEditScope& scope, kestrel::CMSGData& message,
                                  const CMessageFields& fields, const CMessageFields& previous,
                                  bool redo) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    const bool renamed = fields.m_szName != previous.m_szName;
    const bool renumbered = fields.m_nId != previous.m_nId;
    // Redo renames first and changes the identifier second; undo goes in the opposite order, so
    // each recorded change is reversed against the state it was made in.
    if (redo) {
        if (renamed) m_rename = kestrel::RenameMessage(db, message, fields.m_szName);
        if (renumbered) {
            m_renumber = kestrel::ChangeMessageId(db, message, fields.m_nId);
            ShowRecordsChanged(text(), m_renumber);
        }
    } else {
        if (renumbered) kestrel::UndoChange(db, m_renumber);
        if (renamed) kestrel::UndoChange(db, m_rename);
    }
    // The name and the identifier are the operations' above.
    message.m_nDlc = fields.m_nDlc;
    message.m_szComment = fields.m_szComment;
    scope.ElementChanged(&message);
    scope.LayoutChanged();
    // A new DLC changes the frame the overlaps are measured in, so overlap marks are recomputed
    // even though no signal moved.
    if (fields.m_nDlc != previous.m_nDlc) {
        scope.SignalsMoved(&message);  // the frame the overlaps are looked for in
    }
}

// ---------------------------------------------------------------- node

CNodeFields CNodeFields::Of(const kestrel::CNODEData& node) {
    return CNodeFields{node.m_szName, node.m_szComment, node.m_bAddedByReader};
}

QString CNodeFieldsCommand::Check() const {
    const kestrel::CNODEData* node = Target();
    CFirstRefusal refusal;
    refusal.If(m_after.m_szComment != m_before.m_szComment,
               [&] { return kestrel::CommentRefusal(m_after.m_szComment); });
    // The rename rule is asked of the database only for a live node whose name actually changes.
    refusal.If(node != nullptr && m_after.m_szName != m_before.m_szName, [&] {
        return kestrel::NodeRenameRefusal(Document()->m_database, *node, m_after.m_szName);
    });
    return refusal.Text();
}

void CNodeFieldsCommand::Store(CEditScope& scope, kestrel::CNODEData& node,
                               const CNodeFields& fields, const CNodeFields& previous, bool redo) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    const bool renamed = fields.m_szName != previous.m_szName;
    // Messages affected by the node rename are named to the scope after the operation on redo and
    // before reversing it on undo, as MessagesChanged requires.
    if (renamed && redo) {
        m_rename = kestrel::RenameNode(db, node, fields.m_szName);
        ShowRecordsChanged(text(), m_rename);
        scope.MessagesChanged(m_rename);
    } else if (renamed) {
        scope.MessagesChanged(m_rename);
        kestrel::UndoChange(db, m_rename);
    }
    // Every other field the run writes belongs to the node itself, a record of the whole database,
    // so no further message needs writing again.
    scope.NoOtherMessage();
    node.m_szComment = fields.m_szComment;  // the name is the operation's above
    // The added-by-reader flag comes from the snapshot, so undo restores the value it had before.
    node.m_bAddedByReader = fields.m_bAddedByReader;
    if (renamed) scope.LayoutChanged();
    // One notice: panes that show a transmitter's or receiver's name follow
    // its node.
    scope.ElementChanged(&node);
}

CRenameNodeCommand::CRenameNodeCommand(CKestrel2Doc* doc, uint32_t nodeKey, std::string newName,
                                       const QString& text)
    : CNodeFieldsCommand(
          doc, nodeKey,
          [&] {
              // The new fields keep the current comment, so only the name differs; the
              // added-by-reader field is left at the struct's default.
              const auto* node = Find<kestrel::CNODEData>(doc, nodeKey, kestrel::kKindNode);
              return CNodeFields{std::move(newName), node != nullptr ? node->m_szComment : ""};
          }(),
          text) {}

// ---------------------------------------------------------------- comment

CCommentCommand::CCommentCommand(CKestrel2Doc* doc, uint32_t key, std::string comment,
                                 const QString& text)
    : CEditCommand(doc, text), m_nKey(key), m_strAfter(std::move(comment)) {
    // The old comment is captured now. m_bFound stays false when the key resolves to nothing that
    // has a comment, which makes the command a no-op.
    if (const std::string* target = Target()) {
        m_bFound = true;
        m_strBefore = *target;
    }
    // For a node, the added-by-reader flag is remembered so that undo can restore it; redo always
    // clears it.
    if (const auto* node = Find<kestrel::CNODEData>(doc, key, kestrel::kKindNode)) {
        m_bAddedBefore = node->m_bAddedByReader;
    }
}

std::string* CCommentCommand::Target() const {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    // Key 0 and the bus key both mean the network comment.
    if (m_nKey == 0 || m_nKey == kestrel::kBusKey) {
        return &db.m_szNetworkComment;
    }
    kestrel::CDBCElementBase* element = db.FindByKey(m_nKey);
    switch (element != nullptr ? element->GetKind() : kestrel::kKindNone) {
        case kestrel::kKindNode:
            return &static_cast<kestrel::CNODEData*>(element)->m_szComment;
        case kestrel::kKindMessage:
            return &static_cast<kestrel::CMSGData*>(element)->m_szComment;
        case kestrel::kKindSignal:
            // A signal's comment lives in its rare storage, reached through MutableRare().
            return &static_cast<kestrel::CSIGData*>(element)->MutableRare().m_szComment;
        default:
            return nullptr;
    }
}

QString CCommentCommand::Check() const {
    return FromCore(kestrel::CommentRefusal(m_strAfter));
}

// The command is dropped when no target was found, or when the comment text is unchanged.
bool CCommentCommand::IsNoOp() const {
    return !m_bFound || m_strBefore == m_strAfter;
}

void CCommentCommand::Redo(CEditScope& scope) {
    Store(scope, m_strAfter, false);
}

void CCommentCommand::Undo(CEditScope& scope) {
    Store(scope, m_strBefore, m_bAddedBefore);
}

void CCommentCommand::Store(CEditScope& scope, const std::string& comment, bool addedByReader) {
    // The target is looked up again on each run, by key, so no pointer is held across renumbering.
    if (std::string* target = Target()) {
        *target = comment;
        if (auto* node = Find<kestrel::CNODEData>(Document(), m_nKey, kestrel::kKindNode)) {
            node->m_bAddedByReader = addedByReader;
        }
        // Key 0 has no element of its own, so the change is reported on the database's bus.
        scope.ElementChanged(m_nKey == 0 ? &Document()->m_database.m_bus
                                         : Document()->m_database.FindByKey(m_nKey));
        scope.NoOtherMessage();  // a message's or signal's comment names its message
    }
}

}  // namespace kestrel::ui
