#pragma once
// Model text (8-bit, the file's code page) shown in the panes, and the number
// texts of the lists.

#include <QString>
#include <string>
#include <string_view>

#include "platform/CoreText.h"
#include "text/Numbers.h"

namespace kestrel::ui {

inline QString PaneText(std::string_view bytes) {
    return FromCore(bytes);
}

inline QString PaneInt(int64_t value) {
    return QString::fromStdString(kestrel::FormatInt(value));
}

}  // namespace kestrel::ui
