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
};

// Discards every message; for callers that do not care.
class CNullMessageSink final : public IMessageSink {
  public:
    void ShowMessage(const std::string&, long) override {}
};

}  // namespace kestrel
