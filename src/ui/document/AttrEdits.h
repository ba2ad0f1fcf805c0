#pragma once
// Edit-step commands for attributes and value descriptions: an element's own
// attribute value (set or reset to the default), the network value, the
// definitions of an object type (add, change, delete, with every value they
// carry or take along), a signal's value descriptions and the value tables.
// Each is one undo step; undo puts back the records it replaced, as they were.
//
// A change to one element's values is told as that element's change; a
// change to definitions, network values or value tables as a change of the
// bus (kBusKey), after which attribute lists shown anywhere are read again.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/AttrEditing.h"
#include "ui/document/EditStep.h"

namespace kestrel::ui {

class CAttrValueCommand : public CEditCommand {
  public:
    // Gives the element of key (kBusKey or 0: the network) the value text of
    // its attribute name. recordIndex is the element's own value a list row
    // shows (-1: the element has none yet and gets one); for the network it
    // is ignored. Refused (Check) when the definition does not take text.
    static std::unique_ptr<CAttrValueCommand> Set(CKestrel2Doc* doc, uint32_t key,
                                                  const std::string& name, int recordIndex,
                                                  const std::string& text);
    // Takes every own value of name from the element (the network: its value),
    // so that the default applies again.
    static std::unique_ptr<CAttrValueCommand> Reset(CKestrel2Doc* doc, uint32_t key,
                                                    const std::string& name);

    QString Check() const override;
    bool IsNoOp() const override;

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    CAttrValueCommand(CKestrel2Doc* doc, uint32_t key, const QString& text);
    bool IsNetwork() const { return m_nKey == 0 || m_nKey == kestrel::kBusKey; }
    // Runs change on the network's records to learn their state after it,
    // keeps both states and puts the records back as they were.
    void PlanNetworkChange(kestrel::CDBCFileOperate& db, const std::function<void()>& change);
    void Store(CEditScope& scope, bool forward);

    uint32_t m_nKey;
    bool m_bFound = false;
    std::string m_strRefusal;
    // The element's own values, or the network's value records.
    std::vector<kestrel::CAttrValue> m_before, m_after;
    // The network's definitions (they hold the network values too).
    std::vector<kestrel::CAttrRecord> m_defsBefore, m_defsAfter;
};

// Adds a definition to object's list (index -1), changes the one at index
// (def given) or deletes it (def null) with every value of it.
class CAttrDefinitionCommand : public CEditCommand {
  public:
    CAttrDefinitionCommand(CKestrel2Doc* doc, kestrel::EAttrObject object, int index,
                           const kestrel::CAttrRecord* def);

    QString Check() const override;
    bool IsNoOp() const override;

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    struct Holder {
        uint32_t m_nKey = 0;  // 0: the network value records
        std::vector<kestrel::CAttrValue> m_before, m_after;
    };
    void Store(CEditScope& scope, bool forward);

    kestrel::EAttrObject m_object;
    std::string m_strRefusal;
    std::vector<kestrel::CAttrRecord> m_defsBefore, m_defsAfter;
    std::vector<Holder> m_holders;
};

// Sets the value descriptions of the signal of key to pairs, in their order
// (none: the signal has no value descriptions).
class CValueDescsCommand : public CEditCommand {
  public:
    CValueDescsCommand(CKestrel2Doc* doc, uint32_t signalKey,
                       const std::vector<kestrel::CValueDesc>& pairs,
                       const QString& text = QStringLiteral("Edit Value Descriptions"));
    bool IsNoOp() const override;

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    void Store(CEditScope& scope, const std::string& text, int has);

    uint32_t m_nKey;
    bool m_bFound = false;
    std::string m_strBefore, m_strAfter;
    int m_bHasBefore = 0, m_bHasAfter = 0;
};

// Replaces the database's value tables with tables (names checked by the
// caller with ValueTableNameRefusal).
class CValueTablesCommand : public CEditCommand {
  public:
    CValueTablesCommand(CKestrel2Doc* doc, std::vector<kestrel::CValueTableRecord> tables,
                        const QString& text = QStringLiteral("Edit Value Table"));
    bool IsNoOp() const override { return m_before == m_after; }

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    std::vector<kestrel::CValueTableRecord> m_before, m_after;
};

}  // namespace kestrel::ui
