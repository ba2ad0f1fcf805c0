/*
 * Implements the undoable attribute edits: own and network attribute values, attribute definitions
 * together with the values they carry, a signal's value descriptions, and the value tables. Each
 * command works out the records before and after the edit when it is created. Redo and Undo copy
 * one of these states back into the database through Store and tell the edit scope what changed.
 * Elements are kept by key rather than by pointer and are looked up again on each Store. A missing
 * element or an unparsable input shows up through IsNoOp and Check before the step is applied.
 */
#include "ui/document/AttrEdits.h"

#include <functional>
#include <utility>

#include "core/model/Database.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/platform/CoreText.h"

namespace kestrel::ui {

namespace {

// Definitions or values.
template <typename Record>
bool SameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
    // Two lists match only when they have the same length and each pair at the same position has
    // the same content, so the same records in a different order count as a change.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].SameContent(b[i])) return false;
    }
    return true;
}

// Any kind other than node or message, including an unexpected one, is taken as a signal's
// attribute object.
kestrel::EAttrObject ObjectOf(const kestrel::CDBCElementBase& element) {
    switch (element.GetKind()) {
        case kestrel::kKindNode:
            return kestrel::kAttrNode;
        case kestrel::kKindMessage:
            return kestrel::kAttrMessage;
        default:
            return kestrel::kAttrSignal;
    }
}

// The message whose statements hold element's attribute values: the
// message itself, a signal's message; null for a node.
const kestrel::CMSGData* MessageOf(const kestrel::CDBCElementBase* element) {
    // A null element is switched on as kKindNone, so it falls through to the null result, as a
    // node does.
    switch (element != nullptr ? element->GetKind() : kestrel::kKindNone) {
        case kestrel::kKindMessage:
            return static_cast<const kestrel::CMSGData*>(element);
        case kestrel::kKindSignal:
            return static_cast<const kestrel::CSIGData*>(element)->m_pMessage;
        default:
            return nullptr;
    }
}

// Key 0 stands for the network, which has no element, so it gives null. Null also comes back when
// no element has the key, or when OwnAttrValues itself returns null.
std::vector<kestrel::CAttrValue>* ValuesOf(CKestrel2Doc* doc, uint32_t key) {
    kestrel::CDBCElementBase* element = key != 0 ? doc->m_database.FindByKey(key) : nullptr;
    return element != nullptr ? kestrel::OwnAttrValues(*element) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- values

CAttrValueCommand::CAttrValueCommand(CKestrel2Doc* doc, uint32_t key, const QString& text)
    : CEditCommand(doc, text), m_nKey(key) {}

// m_bFound is set even when the change alters nothing. In that case the before and after states
// compare equal, and IsNoOp then reports a no-op.
void CAttrValueCommand::PlanNetworkChange(kestrel::CDBCFileOperate& db,
                                          const std::function<void()>& change) {
    // Both lists are captured because the network definitions also hold network values, so a
    // change may touch either one.
    auto& defs = db.m_vecNetworkAttrDefs;
    m_bFound = true;
    m_defsBefore = defs;
    m_before = db.m_vecNetworkAttrValues;
    change();
    m_defsAfter = defs;
    m_after = db.m_vecNetworkAttrValues;
    // Planned on the database itself; put back until Redo.
    defs = m_defsBefore;
    db.m_vecNetworkAttrValues = m_before;
}

std::unique_ptr<CAttrValueCommand> CAttrValueCommand::Set(CKestrel2Doc* doc, uint32_t key,
                                                          const std::string& name, int recordIndex,
                                                          const std::string& text) {
    std::unique_ptr<CAttrValueCommand> command(
        new CAttrValueCommand(doc, key, QStringLiteral("Edit Attribute Value")));
    kestrel::CDBCFileOperate& db = doc->m_database;
    // Only the first definition with a matching name is used. If no definition has that name,
    // m_bFound stays false and the command is a no-op.
    if (command->IsNetwork()) {
        auto& defs = db.m_vecNetworkAttrDefs;
        for (size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].m_szName != name) continue;
            kestrel::CAttrSlot slot;
            // A refused input still goes through PlanNetworkChange, so m_bFound becomes true while
            // the lambda changes nothing. IsNoOp then returns false, which lets Check report the
            // refusal. The lambda captures i and slot by reference, which is fine because it runs
            // before this loop iteration ends.
            command->m_strRefusal = kestrel::ParseAttrInput(defs[i], text, slot);
            command->PlanNetworkChange(db, [&] {
                if (command->m_strRefusal.empty()) kestrel::SetNetworkValue(db, i, slot);
            });
            break;
        }
        return command;
    }
    kestrel::CDBCElementBase* element = db.FindByKey(key);
    std::vector<kestrel::CAttrValue>* values =
        element != nullptr ? kestrel::OwnAttrValues(*element) : nullptr;
    if (values == nullptr) return command;
    // The definition is first looked up by the element's object kind. When it is not found there,
    // the row's own record supplies it (see below).
    const kestrel::CAttrRecord* def = kestrel::FindAttrDefinition(db, ObjectOf(*element), name);
    // This guards against a list row that is out of date. For example, with recordIndex 2 and only
    // two values, or with a value at that index under another name, the command returns unfound
    // and is a no-op.
    if (recordIndex >= 0 && (static_cast<size_t>(recordIndex) >= values->size() ||
                             (*values)[static_cast<size_t>(recordIndex)].Name() != name)) {
        return command;  // the row no longer shows that value
    }
    if (def == nullptr && recordIndex >= 0) {
        def = &(*values)[static_cast<size_t>(recordIndex)].Def();
    }
    // With recordIndex -1 there is no record to borrow a definition from, so an unknown name ends
    // the command here.
    if (def == nullptr) return command;
    command->m_bFound = true;
    // Both copies start from the current values and only m_after is edited. A refused input
    // therefore leaves the two equal, but the refusal text still keeps the command from being a
    // no-op.
    command->m_before = *values;
    command->m_after = *values;
    kestrel::CAttrSlot slot;
    command->m_strRefusal = kestrel::ParseAttrInput(*def, text, slot);
    if (command->m_strRefusal.empty()) {
        // Passing recordIndex -1 asks SetOwnValue for a new own value, not a change to the value
        // at an index.
        kestrel::SetOwnValue(command->m_after, *def, recordIndex, slot);
    }
    return command;
}

std::unique_ptr<CAttrValueCommand> CAttrValueCommand::Reset(CKestrel2Doc* doc, uint32_t key,
                                                            const std::string& name) {
    std::unique_ptr<CAttrValueCommand> command(
        new CAttrValueCommand(doc, key, QStringLiteral("Reset to Default")));
    kestrel::CDBCFileOperate& db = doc->m_database;
    if (command->IsNetwork()) {
        auto& defs = db.m_vecNetworkAttrDefs;
        for (size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].m_szName != name) continue;
            command->PlanNetworkChange(db, [&] { kestrel::ResetNetworkValue(db, i); });
            break;
        }
        return command;
    }
    // The network case has already returned, so a null result here means only that the element or
    // its own values were not found. The command then stays unfound.
    if (std::vector<kestrel::CAttrValue>* values = ValuesOf(doc, key)) {
        command->m_bFound = true;
        command->m_before = *values;
        command->m_after = *values;
        // The reset is applied only to the copy. The database changes when Redo stores m_after.
        kestrel::ResetOwnValue(command->m_after, name);
    }
    return command;
}

QString CAttrValueCommand::Check() const {
    return FromCore(m_strRefusal);
}

bool CAttrValueCommand::IsNoOp() const {
    // The order of these checks matters. An unfound target is always a no-op. A refusal never is,
    // so it can reach Check. Otherwise the values are compared, and the definitions are compared
    // as well for the network, since its planned change may alter either list.
    if (!m_bFound) return true;
    if (!m_strRefusal.empty()) return false;
    return SameRecords(m_before, m_after) &&
           (!IsNetwork() || SameRecords(m_defsBefore, m_defsAfter));
}

void CAttrValueCommand::Redo(CEditScope& scope) {
    Store(scope, true);
}

void CAttrValueCommand::Undo(CEditScope& scope) {
    Store(scope, false);
}

void CAttrValueCommand::Store(CEditScope& scope, bool forward) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    const auto& values = forward ? m_after : m_before;
    // For the network, both lists are replaced as a whole and the change is reported as a change
    // of the bus.
    if (IsNetwork()) {
        db.m_vecNetworkAttrDefs = forward ? m_defsAfter : m_defsBefore;
        db.m_vecNetworkAttrValues = values;
        scope.ElementChanged(&db.m_bus);
        scope.NoOtherMessage();
        return;
    }
    // The element is looked up again by key. If it no longer exists or has no own values, the step
    // writes nothing and sends no notice.
    kestrel::CDBCElementBase* element = db.FindByKey(m_nKey);
    if (std::vector<kestrel::CAttrValue>* own =
            element != nullptr ? kestrel::OwnAttrValues(*element) : nullptr) {
        *own = values;
        scope.ElementChanged(element);  // a message's or signal's names its message
        scope.NoOtherMessage();
    }
}

// ---------------------------------------------------------------- definitions

CAttrDefinitionCommand::CAttrDefinitionCommand(CKestrel2Doc* doc, kestrel::EAttrObject object,
                                               int index, const kestrel::CAttrRecord* def)
    : CEditCommand(doc, def == nullptr ? QStringLiteral("Delete Attribute Definition")
                        : index < 0    ? QStringLiteral("Add Attribute Definition")
                                       : QStringLiteral("Edit Attribute Definition")),
      m_object(object) {
    kestrel::CDBCFileOperate& db = doc->m_database;
    kestrel::CAttrDefPlan plan;
    // A refusal leaves every snapshot and holder empty. IsNoOp stays false because of the refusal,
    // so Check can report it.
    m_strRefusal = kestrel::PlanAttrDefinitionEdit(db, object, index, def, plan);
    if (!m_strRefusal.empty()) return;
    m_defsBefore = kestrel::AttrDefinitions(db, object);
    m_defsAfter = std::move(plan.m_vecDefinitions);
    m_holders.reserve(plan.m_vecHolders.size());
    // Each planned holder keeps its current values as the before state and the planned values as
    // the after state. A null element stands for the network's value records and is stored with
    // key 0.
    for (kestrel::CAttrValueHolder& planned : plan.m_vecHolders) {
        Holder holder;
        if (planned.m_pElement != nullptr) {
            holder.m_nKey = planned.m_pElement->m_nKey;
            holder.m_before = *kestrel::OwnAttrValues(*planned.m_pElement);
        } else {
            holder.m_before = db.m_vecNetworkAttrValues;
        }
        holder.m_after = std::move(planned.m_vecValues);
        m_holders.push_back(std::move(holder));
    }
}

QString CAttrDefinitionCommand::Check() const {
    return FromCore(m_strRefusal);
}

bool CAttrDefinitionCommand::IsNoOp() const {
    // The command is a no-op only when nothing was refused, no element's values change and the
    // definition list comes out the same.
    return m_strRefusal.empty() && m_holders.empty() && SameRecords(m_defsBefore, m_defsAfter);
}

void CAttrDefinitionCommand::Redo(CEditScope& scope) {
    Store(scope, true);
}

void CAttrDefinitionCommand::Undo(CEditScope& scope) {
    Store(scope, false);
}

void CAttrDefinitionCommand::Store(CEditScope& scope, bool forward) {
    kestrel::CDBCFileOperate& db = Document()->m_database;
    // AttrDefinitions returns the object's list by reference, so this assignment replaces the
    // definitions in the database.
    kestrel::AttrDefinitions(db, m_object) = forward ? m_defsAfter : m_defsBefore;
    for (const Holder& holder : m_holders) {
        const auto& values = forward ? holder.m_after : holder.m_before;
        if (holder.m_nKey == 0) {
            db.m_vecNetworkAttrValues = values;
        } else if (std::vector<kestrel::CAttrValue>* own = ValuesOf(Document(), holder.m_nKey)) {
            *own = values;
            // The message of the changed element is reported: the message itself or a signal's
            // message. For a node, MessageOf gives null.
            scope.MessageChanged(MessageOf(db.FindByKey(holder.m_nKey)));
        }
    }
    scope.NoOtherMessage();
    // One notice, however many elements held values: lists read again.
    scope.ElementChanged(&db.m_bus);
}

// ---------------------------------------------------------------- value descriptions

CValueDescsCommand::CValueDescsCommand(CKestrel2Doc* doc, uint32_t signalKey,
                                       const std::vector<kestrel::CValueDesc>& pairs,
                                       const QString& text)
    : CEditCommand(doc, text), m_nKey(signalKey) {
    // If the key names no signal, m_bFound stays false and the command is a no-op.
    if (const auto* signal =
            static_cast<const kestrel::CSIGData*>(FindElement(signalKey, kestrel::kKindSignal))) {
        m_bFound = true;
        m_strBefore = signal->ValueDescs();
        m_bHasBefore = signal->m_bHasValueDescs;
        // An empty pairs list gives a flag of 0 and leaves m_strAfter as an empty string, so
        // storing it clears the descriptions.
        m_bHasAfter = pairs.empty() ? 0 : 1;
        if (m_bHasAfter) m_strAfter = kestrel::FormatValueDescs(pairs, true);
    }
}

bool CValueDescsCommand::IsNoOp() const {
    // The edit counts only when the text or the has-descriptions flag differs from its value
    // before.
    return !m_bFound || (m_strBefore == m_strAfter && m_bHasBefore == m_bHasAfter);
}

void CValueDescsCommand::Redo(CEditScope& scope) {
    Store(scope, m_strAfter, m_bHasAfter);
}

void CValueDescsCommand::Undo(CEditScope& scope) {
    Store(scope, m_strBefore, m_bHasBefore);
}

void CValueDescsCommand::Store(CEditScope& scope, const std::string& text, int has) {
    // The signal is looked up again on each Store. A missing signal is skipped without any notice.
    if (auto* signal = static_cast<kestrel::CSIGData*>(FindElement(m_nKey, kestrel::kKindSignal))) {
        signal->SetValueDescs(text);
        signal->m_bHasValueDescs = has;
        scope.ElementChanged(signal);
    }
}

// ---------------------------------------------------------------- value tables

CValueTablesCommand::CValueTablesCommand(CKestrel2Doc* doc,
                                         std::vector<kestrel::CValueTableRecord> tables,
                                         const QString& text)
    : CEditCommand(doc, text),
      m_before(doc->m_database.m_vecValueTables),
      m_after(std::move(tables)) {}

// The whole list of value tables is swapped in both directions and reported as a change of the
// bus, since no single element owns the tables.
void CValueTablesCommand::Redo(CEditScope& scope) {
    Document()->m_database.m_vecValueTables = m_after;
    scope.ElementChanged(&Document()->m_database.m_bus);
    scope.NoOtherMessage();
}

void CValueTablesCommand::Undo(CEditScope& scope) {
    Document()->m_database.m_vecValueTables = m_before;
    scope.ElementChanged(&Document()->m_database.m_bus);
    scope.NoOtherMessage();
}

}  // namespace kestrel::ui
