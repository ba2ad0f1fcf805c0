#pragma once
// Tokens of one DBC line: blanks are spaces and tabs; a token runs to a chosen
// separator, or, when it starts with a double quote, to the closing quote.

#include <cstddef>
#include <string_view>

namespace kestrel {

// Where c first occurs in text from position from on, or npos. A plain loop:
// the tokens of a line are a few bytes long, and a library search costs more
// in its call than in the bytes it reads.
inline size_t FindByte(std::string_view text, char c, size_t from = 0) {
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == c) return i;
    }
    return std::string_view::npos;
}

class CTokenCursor {
  public:
    explicit CTokenCursor(std::string_view text) : m_text(text) {}

    void SkipBlanks() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
    }
    // No more tokens: the end of the text, or a line end.
    bool AtEnd() const {
        return m_pos >= m_text.size() || m_text[m_pos] == '\r' || m_text[m_pos] == '\n';
    }
    // Copies one token at the current position and steps over it. Returns the
    // token's length: for a quoted token the length with both quotes, for an
    // unclosed quote 0 (the whole rest is taken), else the bytes up to the
    // separator.
    size_t Next(char separator, std::string_view* token) {
        const char* const begin = m_text.data() + m_pos;
        const char* const end = m_text.data() + m_text.size();
        if (begin < end && *begin == '"') {
            const size_t close = FindByte(m_text, '"', m_pos + 1);
            if (close == std::string_view::npos) {
                *token = std::string_view(begin, static_cast<size_t>(end - begin));
                m_pos = m_text.size();
                return 0;
            }
            const size_t length = close + 1 - m_pos;
            *token = std::string_view(begin, length);
            m_pos = close + 1;
            return length;
        }
        const char* p = begin;  // tokens are short: a plain scan
        while (p < end && *p != separator) ++p;
        const auto length = static_cast<size_t>(p - begin);
        *token = std::string_view(begin, length);
        m_pos += length;
        return length;
    }
    // Skips blanks and takes the next token; false when the line has none.
    bool Take(char separator, std::string_view* token, size_t* length = nullptr) {
        SkipBlanks();
        if (AtEnd()) return false;
        const size_t n = Next(separator, token);
        if (length) *length = n;
        return true;
    }
    void Skip(size_t n) { m_pos = n > m_text.size() - m_pos ? m_text.size() : m_pos + n; }
    std::string_view Rest() const { return m_text.substr(m_pos); }
    size_t Pos() const { return m_pos; }

  private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// The text without one pair of surrounding double quotes (each removed when present).
inline std::string_view StripQuotes(std::string_view text) {
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return text;
}

inline std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The text of a line without its final semicolon and the blanks after it.
inline std::string_view StripFinalSemicolon(std::string_view text) {
    text = TrimTrailingBlanks(text);
    if (!text.empty() && text.back() == ';') text.remove_suffix(1);
    return text;
}

}  // namespace kestrel
