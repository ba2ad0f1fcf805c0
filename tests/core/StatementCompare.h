#pragma once
// A check of a save against the file it came from, statement by statement:
// both texts are cut into statements by a cutter of their own (not the
// reader's), each statement is reduced to its meaning (keyword, element,
// values: blanks, number notation and receiver order aside), and every
// statement of the original must have one of the same meaning in the save,
// as many times as the original has it.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrel::test {

struct CStatement {
    std::string keyword;
    std::string text;  // as written, lines joined
    long line = 0;
};

inline bool IsDbcKeyword(std::string_view word) {
    static const std::set<std::string_view> kKeywords = {"VERSION",
                                                         "NS_",
                                                         "NS_:",
                                                         "BS_",
                                                         "BS_:",
                                                         "BU_",
                                                         "BU_:",
                                                         "BO_",
                                                         "SG_",
                                                         "CM_",
                                                         "BA_DEF_",
                                                         "BA_DEF_DEF_",
                                                         "BA_",
                                                         "VAL_",
                                                         "VAL_TABLE_",
                                                         "EV_",
                                                         "SIG_VALTYPE_",
                                                         "SIG_GROUP_",
                                                         "BO_TX_BU_",
                                                         "SG_MUL_VAL_",
                                                         "BA_DEF_REL_",
                                                         "BA_DEF_DEF_REL_",
                                                         "BA_REL_",
                                                         "BA_DEF_SGTYPE_",
                                                         "BA_SGTYPE_",
                                                         "EV_DATA_",
                                                         "ENVVAR_DATA_",
                                                         "SGTYPE_",
                                                         "SGTYPE_VAL_",
                                                         "CAT_DEF_",
                                                         "CAT_",
                                                         "FILTER",
                                                         "SIG_TYPE_REF_",
                                                         "BU_SG_REL_",
                                                         "BU_EV_REL_",
                                                         "BU_BO_REL_",
                                                         "SIGTYPE_VALTYPE_"};
    return kKeywords.count(word) > 0;
}

// Statements that run to a semicolon (possibly over several lines).
inline bool EndsWithSemicolon(std::string_view keyword) {
    return !(keyword == "VERSION" || keyword == "NS_" || keyword == "BS_" || keyword == "BU_" ||
             keyword == "BO_" || keyword == "SG_" || keyword == "//");
}

inline std::vector<CStatement> CutStatements(std::string_view text) {
    std::vector<CStatement> out;
    bool quoted = false;
    bool ended = true;
    long lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        ++lineNumber;
        const size_t first = line.find_first_not_of(" \t");
        const std::string_view word =
            first == std::string_view::npos
                ? std::string_view()
                : line.substr(first, line.find_first_of(" \t", first) - first);
        const bool indented = first != 0;
        bool append = false;
        if (!out.empty()) {
            const std::string& kw = out.back().keyword;
            if (quoted) {
                append = true;
            } else if (kw == "NS_" && (indented || word.empty())) {
                append = true;
            } else if (word.empty()) {
                continue;
            } else if (kw == "BU_" && indented && !IsDbcKeyword(word)) {
                append = true;
            } else if (EndsWithSemicolon(kw) && !ended && !IsDbcKeyword(word) &&
                       word.substr(0, 2) != "//") {
                append = true;
            }
        } else if (word.empty()) {
            continue;
        }
        if (append) {
            out.back().text += ' ';
            out.back().text += line;
        } else {
            std::string keyword(word);
            if (keyword.substr(0, 2) == "//") keyword = "//";
            if (keyword == "BU_:") keyword = "BU_";
            if (keyword == "BS_:") keyword = "BS_";
            if (keyword == "NS_:") keyword = "NS_";
            out.push_back({keyword, std::string(line), lineNumber});
            ended = !EndsWithSemicolon(keyword);
        }
        if (out.back().keyword == "//") continue;
        for (char c : append ? line : std::string_view(out.back().text)) {
            if (c == '"') quoted = !quoted;
            if (c == ';' && !quoted) ended = true;
        }
    }
    return out;
}

// A number token in one notation: whole numbers as their digits, other finite
// numbers in the shortest form; what a double cannot hold stays as written.
inline std::string CanonicalToken(std::string_view token) {
    std::string_view digits = token;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (!digits.empty() &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const size_t nonZero = digits.find_first_not_of('0');
        if (nonZero == std::string_view::npos) return "0";
        return (negative ? "-" : "") + std::string(digits.substr(nonZero));
    }
    if (digits.empty() ||
        !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.')) {
        return std::string(token);
    }
    const std::string copy(token);
    char* stop = nullptr;
    const double value = std::strtod(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size() || !std::isfinite(value)) return copy;
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The tokens of a statement: quoted texts whole, separators apart, numbers in
// one notation, semicolons left out.
inline std::vector<std::string> StatementTokens(std::string_view text) {
    std::vector<std::string> tokens;
    size_t i = 0;
    const std::string_view separators = ":;,()[]|@";
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '"') {
            const size_t close = text.find('"', i + 1);
            const size_t end = close == std::string_view::npos ? text.size() : close + 1;
            tokens.emplace_back(text.substr(i, end - i));
            i = end;
        } else if (separators.find(c) != std::string_view::npos) {
            if (c != ';') tokens.emplace_back(1, c);
            ++i;
        } else {
            size_t end = i;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t' &&
                   text[end] != '\r' && text[end] != '\n' && text[end] != '"' &&
                   separators.find(text[end]) == std::string_view::npos) {
                ++end;
            }
            tokens.push_back(CanonicalToken(text.substr(i, end - i)));
            i = end;
        }
    }
    return tokens;
}

inline bool IsPseudoNode(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "vector__xxx";
}

// The meaning of a statement as one text.
inline std::string StatementMeaning(const CStatement& statement) {
    std::vector<std::string> tokens = StatementTokens(statement.text);
    if (!tokens.empty()) tokens[0] = statement.keyword;
    if (statement.keyword == "BU_") {
        // The node names, as a set, without the pseudo-node.
        std::set<std::string> names;
        for (size_t i = 1; i < tokens.size(); ++i) {
            if (tokens[i] != ":" && !IsPseudoNode(tokens[i])) names.insert(tokens[i]);
        }
        tokens.assign(1, "BU_");
        tokens.insert(tokens.end(), names.begin(), names.end());
    } else if (statement.keyword == "SG_") {
        // A multiplexing mark "m" without a value is the multiplexor, as the
        // tolerant reader reads it (with a warning).
        if (tokens.size() > 3 && tokens[2] == "m" && tokens[3] == ":") tokens[2] = "M";
        // Receivers follow the unit (the quoted token after the range), as a set.
        const auto close = std::find(tokens.begin(), tokens.end(), "]");
        if (close != tokens.end() && close + 1 != tokens.end()) {
            std::set<std::string> receivers;
            for (auto it = close + 2; it != tokens.end(); ++it) {
                if (*it != ",") receivers.insert(*it);
            }
            tokens.erase(close + 2, tokens.end());
            tokens.insert(tokens.end(), receivers.begin(), receivers.end());
        }
    }
    std::string meaning;
    for (const std::string& token : tokens) {
        meaning += token;
        meaning += '\x1f';
    }
    return meaning;
}

// The statements of original that saved lacks (each as often as it lacks it);
// skip(keyword, text) leaves out statements the check does not cover.
template <typename Skip>
std::vector<CStatement> MissingStatements(std::string_view original, std::string_view saved,
                                          Skip skip) {
    std::unordered_map<std::string, int> have;
    for (const CStatement& s : CutStatements(saved)) ++have[StatementMeaning(s)];
    std::vector<CStatement> missing;
    for (const CStatement& s : CutStatements(original)) {
        // An empty comment says nothing; the writer leaves it out.
        const bool emptyComment = s.keyword == "CM_" && s.text.find("\"\"") != std::string::npos &&
                                  std::count(s.text.begin(), s.text.end(), '"') == 2;
        if (s.keyword == "NS_" || emptyComment || skip(s)) continue;
        int& count = have[StatementMeaning(s)];
        if (count > 0) {
            --count;
        } else {
            missing.push_back(s);
        }
    }
    return missing;
}

// The missing statements, one line each with the line of the original.
inline std::string Describe(const std::vector<CStatement>& missing) {
    std::string out;
    for (const CStatement& s : missing) {
        out += std::to_string(s.line) + ": " + s.text.substr(0, 160) + "\n";
    }
    return out;
}

}  // namespace kestrel::test
