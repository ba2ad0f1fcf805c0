#pragma once
// The one conversion between the model's 8-bit text (the file's code page)
// and the text widgets show and take.

#include <QList>
#include <QString>
#include <string>
#include <string_view>

#include "core/text/CodePage.h"

namespace kestrel::ui {

inline QString FromCore(std::string_view text) {
    return QString::fromStdU16String(kestrel::CodePageToUtf16(text));
}

// Characters the code page cannot hold become '?' (*lossless false).
inline std::string ToCore(const QString& text, bool* lossless = nullptr) {
    return kestrel::Utf16ToCodePage(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<size_t>(text.size())),
        lossless);
}

// The refusal of typed text with a character the file's code page cannot
// hold (it would be stored as '?'), naming the first such character; empty
// when every character can be stored.
inline QString CodePageRefusal(const QString& text) {
    bool lossless = true;
    ToCore(text, &lossless);
    if (lossless) {
        return {};
    }
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        ToCore(one, &lossless);
        if (!lossless) {
            return QStringLiteral(
                       "The character \"%1\" (U+%2) cannot be stored: a DBC file "
                       "holds only the characters of the Windows-1252 code page.")
                .arg(one, QString::number(static_cast<uint>(c), 16)
                              .toUpper()
                              .rightJustified(4, QLatin1Char('0')));
        }
    }
    return {};
}

// A comment box ends its lines with "\n"; the file with "\r\n".
inline QString CommentToBox(std::string_view comment) {
    return FromCore(comment).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

inline std::string CommentFromBox(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return ToCore(lines);
}

}  // namespace kestrel::ui
