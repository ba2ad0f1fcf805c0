/*
 * Forwards a status text to the handler kept in a function-local static; with no handler installed
 * the text is dropped.
 */
#include "ui/platform/StatusText.h"

#include <utility>

namespace kestrel::ui {

namespace {

StatusTextHandler& Handler() {
    static StatusTextHandler handler;
    return handler;
}

}  // namespace

void ShowStatusText(const QString& text) {
    if (Handler()) Handler()(text);
}

StatusTextHandler SetStatusTextHandler(StatusTextHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

}  // namespace kestrel::ui
