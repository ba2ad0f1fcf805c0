#pragma once
// The edit-step command that pastes nodes, messages or signals prepared from
// DBC text (core/document/ElementClip.h): one step of the undo stack, which
// undo takes out again whole, so that a save after undo writes the bytes of
// before.

#include <QString>
#include <memory>

#include "core/document/ElementClip.h"
#include "ui/document/EditStep.h"

namespace kestrel::ui {

class CPasteCommand : public CEditCommand {
  public:
    // paste was prepared for doc's database; text names the step ("Paste").
    CPasteCommand(CKestrel2Doc* doc, std::unique_ptr<kestrel::CPreparedPaste> paste,
                  const QString& text);
    ~CPasteCommand() override;
    QString Check() const override;
    bool IsNoOp() const override;

    const kestrel::CPreparedPaste& Paste() const { return *m_pPaste; }

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    // Names the messages the paste changes to the edit step.
    void TellMessages(CEditScope& scope) const;

    std::unique_ptr<kestrel::CPreparedPaste> m_pPaste;
    kestrel::CKeyLayout m_layoutBefore;
    int m_nMaxMessagesBefore = 0;
};

// A signal made outside the tree (drawn on the layout grid and filled in
// with the signal dialog) put into its message, and selected. Refused when
// its place or name is taken.
class CInsertSignalCommand : public CEditCommand {
  public:
    CInsertSignalCommand(CKestrel2Doc* doc, uint32_t messageKey,
                         std::unique_ptr<kestrel::CSIGData> signal);
    ~CInsertSignalCommand() override;
    QString Check() const override;
    bool IsNoOp() const override { return m_pMessage == nullptr; }

  protected:
    void Redo(CEditScope& scope) override;
    void Undo(CEditScope& scope) override;

  private:
    kestrel::CMSGData* m_pMessage = nullptr;
    kestrel::CSIGData* m_pElement = nullptr;
    std::unique_ptr<kestrel::CSIGData> m_pSignal;  // owned while out of the tree
    size_t m_nIndex = 0;
    kestrel::CKeyLayout m_layoutBefore;
};

}  // namespace kestrel::ui
