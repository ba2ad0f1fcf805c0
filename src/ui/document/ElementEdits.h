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
#include <vector>

#include "document/EditStep.h"
#include "model/Element.h"

namespace kestrel::ui {

// The fields of a signal that its field edit writes.
struct CSignalFields {
    std::string m_szName;
    int32_t m_nStartBit = 0;
    int m_nLength = 1;
    uint8_t m_nByteOrder = 0;
    uint8_t m_bSigned = 0;
    int m_nNumberKind = 0;
    kestrel::CSigNumber m_factor, m_offset, m_minimum, m_maximum;
    std::string m_szUnit;  // as the model keeps it, with its double quotes
    std::string m_szComment;
    // Receiving nodes in node order; the shown receivers text is written
    // again from their names when they change.
    std::vector<kestrel::CNODEData*> m_arrReceivers;
    std::string m_szReceivers;

    static CSignalFields Of(const kestrel::CSIGData& signal);
    void ApplyTo(kestrel::CSIGData& signal) const;
    bool operator==(const CSignalFields& other) const;
};

class CSignalFieldsCommand : public CEditCommand {
  public:
    CSignalFieldsCommand(CKestrel2Doc* doc, uint32_t signalKey, CSignalFields after,
                         const QString& text = QStringLiteral("Edit Signal"));
    QString Check() const override;
    bool IsNoOp() const override;

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    void Store(CEditScope& scope, const CSignalFields& fields, const CSignalFields& previous);

    uint32_t m_nKey;
    bool m_bFound = false;
    CSignalFields m_before, m_after;
};

// The fields of a message that its field edit writes.
struct CMessageFields {
    std::string m_szName;
    uint64_t m_nId = 0;
    uint8_t m_nDlc = 8;
    std::string m_szComment;

    static CMessageFields Of(const kestrel::CMSGData& message);
    void ApplyTo(kestrel::CMSGData& message) const;
    bool operator==(const CMessageFields& other) const = default;
};

class CMessageFieldsCommand : public CEditCommand {
  public:
    CMessageFieldsCommand(CKestrel2Doc* doc, uint32_t messageKey, CMessageFields after,
                          const QString& text = QStringLiteral("Edit Message"));
    QString Check() const override;
    bool IsNoOp() const override;

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    void Store(CEditScope& scope, const CMessageFields& fields);

    uint32_t m_nKey;
    bool m_bFound = false;
    CMessageFields m_before, m_after;
};

// The fields of a node that its field edit writes.
struct CNodeFields {
    std::string m_szName;
    std::string m_szComment;

    static CNodeFields Of(const kestrel::CNODEData& node);
    bool operator==(const CNodeFields& other) const = default;
};

// Renames a node and sets its comment; every message it transmits and every
// signal it receives shows the new name. Only the node is announced as
// changed.
class CNodeFieldsCommand : public CEditCommand {
  public:
    CNodeFieldsCommand(CKestrel2Doc* doc, uint32_t nodeKey, CNodeFields after,
                       const QString& text = QStringLiteral("Edit Node"));
    QString Check() const override;
    bool IsNoOp() const override;

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    void Store(CEditScope& scope, const CNodeFields& fields);

    uint32_t m_nKey;
    bool m_bFound = false;
    CNodeFields m_before, m_after;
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
    void Store(CEditScope& scope, const std::string& comment);

    uint32_t m_nKey;
    bool m_bFound = false;
    std::string m_strBefore, m_strAfter;
};

}  // namespace kestrel::ui
