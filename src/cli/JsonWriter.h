/*
 * Builds JSON by appending to a caller-owned string as each call arrives, keeping only the nesting
 * depth and two flags. Every value call first goes through Separate, which writes the comma, line
 * break and indent that go before an element, or nothing right after a key. Open and Close move
 * the depth and reset the first-element flag. Callers must pair each Begin with its End and give
 * each Key one value.
 */
#pragma once
// A JSON text written as it goes, with a stable layout: one member or element
// a line, indented by two blanks a level.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/text/CodePage.h"
#include "core/text/Numbers.h"

namespace kestrel::cli {

class CJsonWriter {
  public:
    // Output is appended, so text already in out stays in front, and out must outlive the writer.
    explicit CJsonWriter(std::string& out) : m_out(out) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view key) {
        Separate();
        AppendQuoted(key);
        m_out += ": ";
        // The next value's Separate sees this flag and writes nothing, so the value stays on the
        // key's line.
        m_afterKey = true;
    }
    // Model text: decoded from the code page.
    void Text(std::string_view bytes) {
        Separate();
        AppendQuoted(CodePageToUtf8(bytes));
    }
    void Int(int64_t value) {
        Separate();
        m_out += FormatInt(value);
    }
    // A whole number of -2^63 .. 2^64 - 1 (see ParseIntegerWide), digit for digit.
    void WideInt(int64_t bits, bool isUnsigned) {
        Separate();
        AppendWideInt(m_out, bits, isUnsigned);
    }
    void UInt(uint64_t value) {
        Separate();
        m_out += std::to_string(value);
    }
    void Double(double value) {
        Separate();
        // NaN and the infinities have no JSON form and are written as null.
        m_out += std::isfinite(value) ? FormatDoubleShortest(value) : "null";
    }
    void Null() {
        Separate();
        m_out += "null";
    }
    void Bool(bool value) {
        Separate();
        m_out += value ? "true" : "false";
    }

  private:
    void Open(char c) {
        Separate();
        m_out += c;
        m_first = true;
        ++m_depth;
    }
    // Depth drops before Newline, so the closing bracket lines up with the line that opened it;
    // when nothing was written inside, m_first is still true and the result is {} or []. Clearing
    // m_first afterwards gives the next sibling its comma.
    void Close(char c) {
        --m_depth;
        if (!m_first) Newline();
        m_out += c;
        m_first = false;
    }
    void Separate() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        // A top-level value has no container, so it gets neither comma nor line break.
        if (m_depth == 0) return;
        if (!m_first) m_out += ',';
        m_first = false;
        Newline();
    }
    void Newline() {
        m_out += '\n';
        m_out.append(static_cast<size_t>(m_depth) * 2, ' ');
    }
    void AppendQuoted(std::string_view utf8) {
        m_out += '"';
        for (char c : utf8) {
            const auto u = static_cast<unsigned char>(c);
            switch (c) {
                case '"':
                    m_out += "\\\"";
                    break;
                case '\\':
                    m_out += "\\\\";
                    break;
                case '\n':
                    m_out += "\\n";
                    break;
                case '\r':
                    m_out += "\\r";
                    break;
                case '\t':
                    m_out += "\\t";
                    break;
                default:
                    if (u < 0x20) {
                        char buffer[8];
                        std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
                        m_out += buffer;
                    } else {
                        m_out += c;
                    }
            }
        }
        m_out += '"';
    }

    std::string& m_out;
    int m_depth = 0;
    bool m_first = true;
    bool m_afterKey = false;
};

}  // namespace kestrel::cli
