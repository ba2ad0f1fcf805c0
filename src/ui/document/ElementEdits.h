#pragma once
// Edit-step commands that change the own fields of one element: a signal's
// name, place, sign, number kind, numbers, unit, receivers and comment; a
// message's name, identifier, size and comment; a node's name and comment;
// the comment of any element or of the network. Each one refuses what the
// reader would refuse and what would not read back from the file, and drops
// itself when nothing would change.

#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/model/Element.h"
#include "core/model/ModelOps.h"
#include "ui/document/EditStep.h"

namespace kestrel::ui {

// Tells the status bar what a rename, renumbering or delete did to the records
// naming the element ("Rename Node: 2 records naming it changed."); nothing
// when it changed none.
void ShowRecordsChanged(const QString& step, const kestrel::CModelChange& change);

// A command that writes one set of fields (Fields::Of reads them) into the
// element of a key of kind Kind, and the fields it found there on undo.
template <typename Fields, typename Element, int Kind>
class CFieldsCommand : public CEditCommand {
  public:
    CFieldsCommand(CKestrel2Doc* doc, uint32_t key, Fields after, const QString& text)
        : CEditCommand(doc, text), m_nKey(key), m_after(std::move(after)) {
        if (const Element* element = Target()) {
            m_bFound = true;
            m_before = Fields::Of(*element);
        }
    }
    bool IsNoOp() const override { return !m_bFound || m_before == m_after; }

  protected:
    void Redo(CEditScope& scope) override {
        if (Element* element = Target()) Store(scope, *element, m_after, m_before, true);
    }
    void Undo(CEditScope& scope) override {
        if (Element* element = Target()) Store(scope, *element, m_before, m_after, false);
    }
    // Writes fields into element (which held previous) and says what changed;
    // redo: the step is done (else undone).
    virtual void Store(CEditScope& scope, Element& element, const Fields& fields,
                       const Fields& previous, bool redo) = 0;
    Element* Target() const { return static_cast<Element*>(FindElement(m_nKey, Kind)); }

    uint32_t m_nKey;
    bool m_bFound = false;
    Fields m_before, m_after;
};

// The fields of a signal that its field edit writes.
struct CSignalFields {
    std::string m_szName;
    int32_t m_nStartBit = 0;
    int m_nLength = 1;
    kestrel::EByteOrder m_nByteOrder = kestrel::EByteOrder::Motorola;
    uint8_t m_bSigned = 0;
    kestrel::ENumberKind m_nNumberKind = kestrel::ENumberKind::Integer;
    kestrel::CSigNumber m_factor, m_offset, m_minimum, m_maximum;
    std::string m_szUnit;  // as the model keeps it, with its double quotes
    std::string m_szComment;
    // Receiving nodes in node order; the shown receivers text is written
    // again from their names when they change.
    std::vector<kestrel::CNODEData*> m_arrReceivers;
    std::string m_szReceivers;

    static CSignalFields Of(const kestrel::CSIGData& signal);
    void ApplyTo(kestrel::CSIGData& signal) const;
    // The four numbers held as numberKind, each converted as the model
    // converts a signal's numbers.
    void ConvertNumberKind(kestrel::ENumberKind numberKind);
    bool operator==(const CSignalFields& other) const;
};

class CSignalFieldsCommand
    : public CFieldsCommand<CSignalFields, kestrel::CSIGData, kestrel::kKindSignal> {
  public:
    CSignalFieldsCommand(CKestrel2Doc* doc, uint32_t signalKey, CSignalFields after,
                         const QString& text = QStringLiteral("Edit Signal"))
        : CFieldsCommand(doc, signalKey, std::move(after), text) {}
    QString Check() const override;

  protected:
    void Store(CEditScope& scope, kestrel::CSIGData& element, const CSignalFields& fields,
               const CSignalFields& previous, bool redo) override;

  private:
    kestrel::CModelChange m_rename;
};

// The fields of a message that its field edit writes.
struct CMessageFields {
    std::string m_szName;
    uint64_t m_nId = 0;
    uint16_t m_nDlc = 8;
    std::string m_szComment;

    static CMessageFields Of(const kestrel::CMSGData& message);
    bool operator==(const CMessageFields& other) const = default;
};

class CMessageFieldsCommand
    : public CFieldsCommand<CMessageFields, kestrel::CMSGData, kestrel::kKindMessage> {
  public:
    CMessageFieldsCommand(CKestrel2Doc* doc, uint32_t messageKey, CMessageFields after,
                          const QString& text = QStringLiteral("Edit Message"))
        : CFieldsCommand(doc, messageKey, std::move(after), text) {}
    QString Check() const override;

  protected:
    void Store(CEditScope& scope, kestrel::CMSGData& element, const CMessageFields& fields,
               const CMessageFields& previous, bool redo) override;

  private:
    kestrel::CModelChange m_rename, m_renumber;
};

// The fields of a node that its field edit writes.
struct CNodeFields {
    std::string m_szName;
    std::string m_szComment;
    // The tolerant reader added the node; an edit of its name or comment makes
    // it a node of the file.
    bool m_bAddedByReader = false;

    static CNodeFields Of(const kestrel::CNODEData& node);
    bool operator==(const CNodeFields& other) const = default;
};

// Renames a node and sets its comment; every message it transmits and every
// signal it receives shows the new name. Only the node is announced as
// changed.
class CNodeFieldsCommand
    : public CFieldsCommand<CNodeFields, kestrel::CNODEData, kestrel::kKindNode> {
  public:
    CNodeFieldsCommand(CKestrel2Doc* doc, uint32_t nodeKey, CNodeFields after,
                       const QString& text = QStringLiteral("Edit Node"))
        : CFieldsCommand(doc, nodeKey, std::move(after), text) {
        m_after.m_bAddedByReader = m_before.m_bAddedByReader &&
                                   m_after.m_szName == m_before.m_szName &&
                                   m_after.m_szComment == m_before.m_szComment;
    }
    QString Check() const override;

  protected:
    void Store(CEditScope& scope, kestrel::CNODEData& element, const CNodeFields& fields,
               const CNodeFields& previous, bool redo) override;

  private:
    kestrel::CModelChange m_rename;
};

// Renames a node, keeping its comment.
class CRenameNodeCommand : public CNodeFieldsCommand {
  public:
    CRenameNodeCommand(CKestrel2Doc* doc, uint32_t nodeKey, std::string newName,
                       const QString& text = QStringLiteral("Rename Node"));
};

// The comment of the element of key (a node, message or signal), or with
// kBusKey or 0 the network comment.
class CCommentCommand : public CEditCommand {
  public:
    CCommentCommand(CKestrel2Doc* doc, uint32_t key, std::string comment,
                    const QString& text = QStringLiteral("Edit Comment"));
    QString Check() const override;
    bool IsNoOp() const override;

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    std::string* Target() const;
    void Store(CEditScope& scope, const std::string& comment, bool addedByReader);

    uint32_t m_nKey;
    bool m_bAddedBefore = false;  // a node's mark of the tolerant reader
    bool m_bFound = false;
    std::string m_strBefore, m_strAfter;
};

}  // namespace kestrel::ui
