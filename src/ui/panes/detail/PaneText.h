#pragma once
// The number texts of the lists; model text is shown through FromCore.

#include <QString>
#include <string>
#include <string_view>

#include "core/text/Numbers.h"
#include "ui/platform/CoreText.h"

namespace kestrel::ui {

inline QString PaneInt(int64_t value) {
    return QString::fromStdString(kestrel::FormatInt(value));
}

}  // namespace kestrel::ui
