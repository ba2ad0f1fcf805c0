#pragma once
// The one way the core talks to the user: a message box with an OK button.
// The window shows real boxes, the command line prints them, tests record them.

#include <string>

namespace kestrel {

class IMessageSink {
  public:
    virtual ~IMessageSink() = default;
    // text: 8-bit text in the model's code page. line: 1-based line of the file
    // where reading stood when the message was raised, 0 when no line applies.
    virtual void ShowMessage(const std::string& text, long line) = 0;
    // A message raised while a file is refused: reason says in plain words what
    // was wrong on that line (for example: transmitter "EON" of message X is
    // not in the node list). Sinks that have no place for it show the text alone.
    virtual void ShowRefusal(const std::string& text, long line, const std::string& reason) {
        (void)reason;
        ShowMessage(text, line);
    }
    // A message about no line of the file, with details the user may open
    // (for the overlap warning: the signals that overlap). Sinks that have no
    // place for details show the text alone.
    virtual void ShowMessageWithDetails(const std::string& text, const std::string& details) {
        (void)details;
        ShowMessage(text, 0);
    }
    // A warning of a tolerant read: something the file holds that could not be
    // read as the format says, and what was done with it (kept as text, a node
    // added). line: 1-based line of the file. Sinks without a place for
    // warnings show them as messages.
    virtual void ShowWarning(const std::string& text, long line) { ShowMessage(text, line); }
    // Messages between these two calls belong together (the overlap warnings of
    // one open); a sink may show them as one. Groups do not nest.
    virtual void BeginGroup() {}
    virtual void EndGroup() {}
};

// Discards every message; for callers that do not care.
class CNullMessageSink final : public IMessageSink {
  public:
    void ShowMessage(const std::string&, long) override {}
};

}  // namespace kestrel
