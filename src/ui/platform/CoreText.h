#pragma once
// The one conversion between the model's 8-bit text (the file's code page)
// and the text widgets show and take.

#include <QString>
#include <string>
#include <string_view>

#include "text/CodePage.h"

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
