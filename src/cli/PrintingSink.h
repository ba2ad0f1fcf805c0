#pragma once
// Prints the messages the core raises as FILE:LINE: TEXT (FILE: TEXT when no
// line applies), one per line, in UTF-8.

#include <cstdio>
#include <string>

#include "core/model/MessageSink.h"
#include "core/text/CodePage.h"

namespace kestrel::cli {

class CPrintingSink final : public IMessageSink {
  public:
    CPrintingSink(std::string file, std::FILE* out) : m_file(std::move(file)), m_out(out) {}

    void ShowMessage(const std::string& text, long line) override { Print(text, line, ""); }
    void ShowWarning(const std::string& text, long line) override {
        Print(text, line, "warning: ");
    }
    int Count() const { return m_nCount; }

  private:
    void Print(const std::string& text, long line, const char* kind) {
        // A message is printed on one line: a line break inside it, with the
        // blanks around it, becomes one blank.
        std::string flat;
        bool pendingBreak = false;
        for (char c : CodePageToUtf8(text)) {
            if (c == '\r' || c == '\n') {
                pendingBreak = true;
                while (!flat.empty() && flat.back() == ' ') flat.pop_back();
                continue;
            }
            if (pendingBreak) {
                if (c == ' ') continue;
                flat += ' ';
                pendingBreak = false;
            }
            flat += c;
        }
        if (line > 0) {
            std::fprintf(m_out, "%s:%ld: %s%s\n", m_file.c_str(), line, kind, flat.c_str());
        } else {
            std::fprintf(m_out, "%s: %s%s\n", m_file.c_str(), kind, flat.c_str());
        }
        ++m_nCount;
    }

    std::string m_file;
    std::FILE* m_out;
    int m_nCount = 0;
};

}  // namespace kestrel::cli
