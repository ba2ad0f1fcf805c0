#pragma once
// A text for the status bar's message pane from anywhere below the
// application (a pane, a command): the main frame installs the handler that
// shows it; without one the text goes nowhere.

#include <QString>
#include <functional>

namespace kestrel::ui {

void ShowStatusText(const QString& text);

using StatusTextHandler = std::function<void(const QString&)>;
// Returns the handler it replaces; an empty handler drops the texts.
StatusTextHandler SetStatusTextHandler(StatusTextHandler handler);

}  // namespace kestrel::ui
