#pragma once
// Prints the messages the core raises as FILE:LINE: TEXT (FILE: TEXT when no
// line applies), one per line, in UTF-8.

#include <cstdio>
#include <string>

#include "model/MessageSink.h"
#include "text/CodePage.h"

namespace kestrel::cli {

class CPrintingSink final : public IMessageSink {
  public:
    CPrintingSink(std::string file, std::FILE* out) : m_file(std::move(file)), m_out(out) {}

    void ShowMessage(const std::string& text, long line) override {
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
            std::fprintf(m_out, "%s:%ld: %s\n", m_file.c_str(), line, flat.c_str());
        } else {
            std::fprintf(m_out, "%s: %s\n", m_file.c_str(), flat.c_str());
        }
        ++m_nCount;
    }
    int Count() const { return m_nCount; }

  private:
    std::string m_file;
    std::FILE* m_out;
    int m_nCount = 0;
};

}  // namespace kestrel::cli
