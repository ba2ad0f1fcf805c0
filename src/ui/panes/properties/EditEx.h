#pragma once
// CEditEx: the validating in-place editor of the property grid's number rows.
// It filters what is typed by the row's number kind: integers (with a sign
// when the value may be negative), single and double floats, and hexadecimal
// frame identifiers. Keys that do not type a character (arrows, Delete,
// Home, End, Tab) work as in any line edit; typed characters that the kind
// does not take are dropped without a sound. Digits are never dropped for
// range: a value out of range is refused, with its limits, when stored.

#include <QLineEdit>
#include <cstdint>

namespace kestrel::ui {

enum ENumberEditKind : int {
    kEditInteger = 0,  // whole number, decimal, or a fraction
    kEditSingle = 1,   // floating, typed as digits, one point and a leading minus
    kEditDouble = 2,   // the same
    kEditHexId = 3,    // frame identifier: decimal, or hexadecimal after "0x"
};

class CEditEx : public QLineEdit {
    Q_OBJECT
  public:
    explicit CEditEx(QWidget* parent = nullptr);

    void SetKind(int kind) { m_nKind = kind; }
    int Kind() const { return m_nKind; }
    // The sign flag of the row. Integer rows take a minus whatever it says:
    // an unsigned signal's offset, minimum and maximum are often negative.
    void SetSigned(bool isSigned) { m_bSigned = isSigned; }
    bool IsSigned() const { return m_bSigned; }

    // Types one character by the rules of the kind, as a key press would.
    // Returns true when the character changed the text.
    bool TypeCharacter(QChar c);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool TypeInteger(QChar c);
    bool TypeFloat(QChar c);
    bool TypeHexId(QChar c);
    // The text with c replacing the selection (or inserted at the caret).
    QString WithInserted(QChar c, int* caretAfter) const;
    void SetTextAndCaret(const QString& text, int caret);

    int m_nKind = kEditInteger;
    bool m_bSigned = false;
};

}  // namespace kestrel::ui
