/*
 * Filters typed characters by the editor's number kind before they reach the text. keyPressEvent
 * passes editing keys and Ctrl or Alt chords on to QLineEdit, and sends each single printable
 * character to TypeCharacter. TypeCharacter picks the routine for the kind. Each routine builds
 * the new text, usually with WithInserted so that a selection is replaced, then either drops it or
 * writes it back with SetTextAndCaret. No range is checked here.
 */
#include "ui/panes/properties/EditEx.h"

#include <QKeyEvent>
#include <algorithm>

namespace kestrel::ui {

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(QChar c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

CEditEx::CEditEx(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("EditEx"));
    setFrame(false);
}

void CEditEx::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Shift is allowed, so capital hexadecimal letters and symbols count as typed characters.
    const bool typesCharacter = text.size() == 1 && text.at(0).isPrint() &&
                                !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typesCharacter) {
        // Editing and moving keys, Backspace, Enter, shortcuts: as usual. A
        // paste is checked when the value is stored.
        QLineEdit::keyPressEvent(event);
        return;
    }
    TypeCharacter(text.at(0));
    // Accepted even when the routine dropped the character, so the key never goes on to the
    // parent.
    event->accept();
}

bool CEditEx::TypeCharacter(QChar c) {
    switch (m_nKind) {
        case kEditInteger:
            return TypeInteger(c);
        case kEditSingle:
        case kEditDouble:
            return TypeFloat(c);
        case kEditHexId:
            return TypeHexId(c);
        // A kind not listed drops every character.
        default:
            return false;
    }
}

// For example, text "1234" with "23" selected from position 1 and c = '9' gives "194" with the
// caret at 2.
QString CEditEx::WithInserted(QChar c, int* caretAfter) const {
    QString t = text();
    int at = cursorPosition();
    if (hasSelectedText()) {
        at = selectionStart();
        t.remove(at, static_cast<int>(selectedText().size()));
    }
    t.insert(at, c);
    *caretAfter = at + 1;
    return t;
}

void CEditEx::SetTextAndCaret(const QString& t, int caret) {
    setText(t);
    // The caret is held within 0 and the text's length.
    setCursorPosition(std::clamp(caret, 0, static_cast<int>(t.size())));
}

bool CEditEx::TypeInteger(QChar c) {
    int caret = 0;
    if (IsDigit(c)) {
        // Digits past the range are taken too: the value is refused with
        // its limits when stored, never cut to another number here.
        const QString candidate = WithInserted(c, &caret);
        SetTextAndCaret(candidate, caret);
        return true;
    }
    if (c == u'.') {
        // A fraction typed into a whole-number row: the row takes it, and the
        // signal's numbers become fractional when it is stored.
        if (text().contains(u'.')) {
            return false;
        }
        const QString candidate = WithInserted(c, &caret);
        SetTextAndCaret(candidate, caret);
        return true;
    }
    // A minus is refused when the text already starts with one. Otherwise it is inserted at the
    // caret and the text is rebuilt. A minus typed in front makes the number negative; typed
    // anywhere else it vanishes and the caret goes to the end.
    if (c == u'-') {
        if (text().startsWith(u'-')) {
            return false;
        }
        QString t = WithInserted(c, &caret);
        // Only a leading minus stays; zeros after it (or leading) go.
        const bool negative = t.startsWith(u'-');
        QString digits = t;
        digits.remove(u'-');
        int zeros = 0;
        while (zeros < digits.size() && digits.at(zeros) == u'0') {
            ++zeros;
        }
        digits.remove(0, zeros);
        t = negative ? QStringLiteral("-") + digits : digits;
        if (t.isEmpty()) {
            t = QStringLiteral("0");
        }
        SetTextAndCaret(t, negative ? 1 : static_cast<int>(t.size()));
        return true;
    }
    return false;
}

bool CEditEx::TypeFloat(QChar c) {
    QString t = text();
    if (IsDigit(c)) {
        int caret = 0;
        const QString candidate = WithInserted(c, &caret);
        SetTextAndCaret(candidate, caret);
        return true;
    }
    // The minus always becomes the first character, whatever the caret. A leading plus is turned
    // into it, and a selection that starts at 0 is replaced. For example, "12" with "1" selected
    // gives "-2". A second minus is refused.
    if (c == u'-') {
        if (t.isEmpty()) {
            t = QStringLiteral("-");
        } else if (t.startsWith(u'+')) {
            t[0] = u'-';
        } else if (t.startsWith(u'-')) {
            return false;
        } else {
            if (hasSelectedText() && selectionStart() == 0) {
                t.remove(0, static_cast<int>(selectedText().size()));
            }
            t.prepend(u'-');
        }
        SetTextAndCaret(t, 1);
        return true;
    }
    // A plus only removes a leading minus, together with a longer selection that starts at 0. For
    // example, "-12" with "-1" selected gives "2". With no minus the plus is dropped.
    if (c == u'+') {
        if (!t.startsWith(u'-')) {
            return false;
        }
        int removed = 1;
        if (hasSelectedText() && selectionStart() == 0) {
            removed = std::max(removed, static_cast<int>(selectedText().size()));
        }
        t.remove(0, removed);
        SetTextAndCaret(t, 0);
        return true;
    }
    // The single point moves to the caret. For example, "1.23" with the caret after "1.2"
    // (position 3) gives "12.3" with the caret at 3. A point before a leading minus is refused.
    if (c == u'.') {
        const int caret = cursorPosition();
        if (t.isEmpty()) {
            SetTextAndCaret(QStringLiteral("."), 1);
            return true;
        }
        if (caret == 0 && t.startsWith(u'-')) {
            return false;
        }
        int at = caret;
        // Counts the points before the caret, so the insert position holds once they are removed.
        for (int i = 0; i < caret && i < t.size(); ++i) {
            if (t.at(i) == u'.') {
                --at;
            }
        }
        t.remove(u'.');
        t.insert(at, u'.');
        SetTextAndCaret(t, at + 1);
        return true;
    }
    return false;
}

bool CEditEx::TypeHexId(QChar c) {
    // Only hexadecimal digits and x are looked at further.
    if (!IsHexDigit(c) && c != u'x' && c != u'X') {
        return false;
    }
    int caret = 0;
    const QString candidate = WithInserted(c, &caret);
    // The whole new text is checked, not just c. "0" plus 'x' gives "0x", which is taken. "1x",
    // "12a" and a second x after "0x" are all refused.
    const bool hex = candidate.size() >= 2 && candidate.at(0) == u'0' &&
                     (candidate.at(1) == u'x' || candidate.at(1) == u'X');
    for (int i = 0; i < candidate.size(); ++i) {
        const QChar ch = candidate.at(i);
        if (hex && i == 1) {
            continue;
        }
        if (hex ? !IsHexDigit(ch) : !IsDigit(ch)) {
            return false;  // letters only after "0x", "x" only second after a 0
        }
    }
    // A number past the identifier range is refused with the range when stored.
    SetTextAndCaret(candidate, caret);
    return true;
}

}  // namespace kestrel::ui
