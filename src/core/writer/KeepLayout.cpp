#include "core/writer/KeepLayout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/document/DocumentCore.h"
#include "core/model/Compare.h"
#include "core/text/Numbers.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {

// Where the statements of a text lie, as the layout's statement cutter cuts
// it, and what the span merge must know of the text as a whole.
struct CLayoutIndex {
    // A piece: one statement, or one line that is none (keyword empty).
    struct CPlace {
        uint32_t begin = 0;
        uint32_t end = 0;
        std::string_view keyword;
        uint32_t keyEnd = 0;  // a hash of its key's end (KeyEndHash)
    };
    std::vector<CPlace> pieces;
    // A piece holds an odd number of quotes: the reader may read on past it
    // where the cutter does not.
    bool quoteLeftOpen = false;
    // A message identifier that is not whole decimal digits: the reader may
    // take a part of it ("2147\xda484000", "\xcf" read as 0), so keys made
    // from its text do not tell its statements apart as the reader does.
    bool messageIdOdd = false;
    // A CR without an LF after it: the reader ends a line there, the cutter does not.
    bool loneCarriageReturn = false;
    // Nothing but statements and blank lines, and no control character but
    // tabs and line ends: no text that the tolerant reader may join to a
    // statement before it where the cutter does not.
    bool plain = true;
};

namespace {

// Every word a statement of a DBC file starts with, in the order the writer
// writes their sections; a keyword not in the order list goes last.
constexpr std::array<std::string_view, 34> kSectionOrder = {"VERSION",
                                                            "NS_",
                                                            "BS_",
                                                            "BU_",
                                                            "VAL_TABLE_",
                                                            "BO_",
                                                            "SG_",
                                                            "BO_TX_BU_",
                                                            "EV_",
                                                            "ENVVAR_DATA_",
                                                            "EV_DATA_",
                                                            "SGTYPE_",
                                                            "SGTYPE_VAL_",
                                                            "CM_",
                                                            "BA_DEF_",
                                                            "BA_DEF_SGTYPE_",
                                                            "BA_DEF_REL_",
                                                            "BA_DEF_DEF_",
                                                            "BA_DEF_DEF_REL_",
                                                            "BA_",
                                                            "BA_SGTYPE_",
                                                            "BA_REL_",
                                                            "VAL_",
                                                            "CAT_DEF_",
                                                            "CAT_",
                                                            "FILTER",
                                                            "SIG_TYPE_REF_",
                                                            "SIG_GROUP_",
                                                            "SIG_VALTYPE_",
                                                            "SIGTYPE_VALTYPE_",
                                                            "SG_MUL_VAL_",
                                                            "BU_SG_REL_",
                                                            "BU_EV_REL_",
                                                            "BU_BO_REL_"};

size_t SectionRank(std::string_view keyword) {
    // Every line's first word is looked up: by its first letter, then whole.
    static const auto byFirst = [] {
        std::array<std::vector<uint8_t>, 256> table;
        for (size_t rank = 0; rank < kSectionOrder.size(); ++rank) {
            table[static_cast<unsigned char>(kSectionOrder[rank][0])].push_back(
                static_cast<uint8_t>(rank));
        }
        return table;
    }();
    if (keyword.empty()) return kSectionOrder.size();
    for (const uint8_t rank : byFirst[static_cast<unsigned char>(keyword[0])]) {
        if (kSectionOrder[rank] == keyword) return rank;
    }
    return kSectionOrder.size();
}

// What the statement cutter makes of each byte, looked up (every byte of a
// file passes through here).
enum : uint8_t { kBlankByte = 1, kWordByte = 2, kMarkByte = 4 };
constexpr std::array<uint8_t, 256> kByteKinds = [] {
    std::array<uint8_t, 256> kinds{};
    for (const char c : std::string_view(" \t\r\f\v"))
        kinds[static_cast<unsigned char>(c)] = kBlankByte;
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            kinds[static_cast<size_t>(c)] = kWordByte;
    }
    for (const char c : std::string_view(":|@(),[];"))
        kinds[static_cast<unsigned char>(c)] = kMarkByte;
    return kinds;
}();

bool IsBlank(char c) {
    return kByteKinds[static_cast<unsigned char>(c)] == kBlankByte;
}

bool IsWordChar(char c) {
    return kByteKinds[static_cast<unsigned char>(c)] == kWordByte;
}

bool IsMark(char c) {
    return kByteKinds[static_cast<unsigned char>(c)] == kMarkByte;
}

size_t LineEnd(std::string_view text, size_t start) {
    const size_t newline = text.find('\n', start);
    return newline == std::string_view::npos ? text.size() : newline + 1;
}

// The keyword a line starts with (after blanks), or empty.
std::string_view LineKeyword(std::string_view line) {
    size_t p = 0;
    while (p < line.size() && IsBlank(line[p])) ++p;
    size_t e = p;
    while (e < line.size() && IsWordChar(line[e])) ++e;
    if (e == p) return {};
    if (e < line.size() && !IsBlank(line[e]) && line[e] != ':' && line[e] != '\n' &&
        line[e] != '"') {
        return {};
    }
    const std::string_view word = line.substr(p, e - p);
    const size_t rank = SectionRank(word);
    return rank < kSectionOrder.size() ? kSectionOrder[rank] : std::string_view{};
}

bool IsBlankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return IsBlank(c) || c == '\n'; });
}

// A line the reader takes as the start of something new: a statement, a blank
// line or a // line.
bool StartsStatement(std::string_view line) {
    if (!LineKeyword(line).empty() || IsBlankLine(line)) return true;
    size_t p = 0;
    while (p < line.size() && IsBlank(line[p])) ++p;
    return line.substr(p, 2) == "//";
}

bool IsIndented(std::string_view line) {
    return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

// Where the statement starting at start ends (after its last line end), as the
// reader cuts it: up to the line of its ';' over indented lines that start
// nothing new (over any such line inside quotes); a quote left open makes it
// its first line. The NS_ list runs over the indented lines after it.
size_t StatementEnd(std::string_view text, size_t start, std::string_view keyword) {
    const size_t firstEnd = LineEnd(text, start);
    if (keyword == "NS_") {
        size_t end = firstEnd;
        while (end < text.size()) {
            const size_t next = LineEnd(text, end);
            const std::string_view line = text.substr(end, next - end);
            if (!IsIndented(line) || IsBlankLine(line)) break;
            end = next;
        }
        return end;
    }
    bool quoted = false;
    for (size_t p = start; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            return LineEnd(text, p);
        } else if (c == '\n') {
            const size_t next = p + 1;
            const size_t end = quoted ? firstEnd : next;
            if (next >= text.size()) return end;
            const std::string_view following = text.substr(next, LineEnd(text, next) - next);
            if (StartsStatement(following)) return end;
            if (!quoted && !IsIndented(following)) return end;
        }
    }
    return quoted ? firstEnd : text.size();
}

struct CToken {
    uint32_t begin;
    uint32_t end;
};

// The tokens of a statement: quoted texts, the marks : | @ ( ) , [ ] ; one
// each, and runs of other characters; blanks and line ends lie between them.
// At most limit tokens, and no more once wordLimit of them are no marks.
void Tokenize(std::string_view text, std::vector<CToken>& out, size_t limit = SIZE_MAX,
              size_t wordLimit = SIZE_MAX) {
    out.clear();
    size_t p = 0;
    size_t wordCount = 0;
    while (p < text.size() && out.size() < limit && wordCount < wordLimit) {
        const char c = text[p];
        if (IsBlank(c) || c == '\n') {
            ++p;
            continue;
        }
        const size_t begin = p;
        if (c == '"') {
            const size_t close = text.find('"', p + 1);
            p = close == std::string_view::npos ? text.size() : close + 1;
        } else if (IsMark(c)) {
            ++p;
            --wordCount;
        } else {
            while (p < text.size() && !IsBlank(text[p]) && text[p] != '\n' && text[p] != '"' &&
                   !IsMark(text[p])) {
                ++p;
            }
        }
        ++wordCount;
        out.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(p)});
    }
}

bool IsNumber(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'x' || c == 'X';
    });
}

bool IsObjectWord(std::string_view word) {
    return word == "BU_" || word == "BO_" || word == "SG_" || word == "EV_";
}

bool KnownByWholeText(std::string_view keyword) {
    static const std::array<bool, kSectionOrder.size() + 1> byRank = [] {
        static const std::vector<std::string_view> kFew = {
            "VERSION",       "NS_",         "BS_",
            "BU_",           "BO_",         "SG_",
            "BO_TX_BU_",     "EV_",         "ENVVAR_DATA_",
            "EV_DATA_",      "VAL_TABLE_",  "SGTYPE_",
            "SGTYPE_VAL_",   "BA_DEF_DEF_", "BA_DEF_DEF_REL_",
            "CM_",           "BA_DEF_",     "BA_DEF_SGTYPE_",
            "BA_DEF_REL_",   "BA_",         "BA_REL_",
            "VAL_",          "SIG_GROUP_",  "SIG_VALTYPE_",
            "SIG_TYPE_REF_", "SG_MUL_VAL_"};
        std::array<bool, kSectionOrder.size() + 1> whole{};
        for (size_t rank = 0; rank <= kSectionOrder.size(); ++rank) {
            whole[rank] = rank == kSectionOrder.size() ||
                          std::find(kFew.begin(), kFew.end(), kSectionOrder[rank]) == kFew.end();
        }
        return whole;
    }();
    return byRank[SectionRank(keyword)];
}

// How many words after the keyword name what a statement is about; SIZE_MAX:
// all of them (a statement kept whole is known by its whole text).
size_t KeyWordCount(std::string_view keyword, const std::vector<std::string_view>& words) {
    auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string_view{}; };
    if (keyword == "VERSION" || keyword == "NS_" || keyword == "BS_" || keyword == "BU_") return 0;
    if (keyword == "BO_" || keyword == "SG_" || keyword == "BO_TX_BU_" || keyword == "EV_" ||
        keyword == "ENVVAR_DATA_" || keyword == "EV_DATA_" || keyword == "VAL_TABLE_" ||
        keyword == "SGTYPE_" || keyword == "SGTYPE_VAL_" || keyword == "BA_DEF_DEF_" ||
        keyword == "BA_DEF_DEF_REL_") {
        return 1;
    }
    if (keyword == "CM_") {
        if (word(1) == "SG_") return 3;
        return IsObjectWord(word(1)) ? 2 : 0;
    }
    if (keyword == "BA_DEF_" || keyword == "BA_DEF_SGTYPE_") return IsObjectWord(word(1)) ? 2 : 1;
    if (keyword == "BA_DEF_REL_") return 2;
    if (keyword == "BA_") {
        if (word(2) == "SG_") return 4;
        return IsObjectWord(word(2)) ? 3 : 1;
    }
    if (keyword == "BA_REL_") return word(2) == "BU_SG_REL_" ? 6 : 4;
    if (keyword == "VAL_") return IsNumber(word(1)) ? 2 : 1;
    if (keyword == "SIG_GROUP_" || keyword == "SIG_VALTYPE_" || keyword == "SIG_TYPE_REF_")
        return 2;
    if (keyword == "SG_MUL_VAL_") return 3;
    return SIZE_MAX;
}

// The words keys are made of: a statement's tokens without the marks
// between them, but for a signal's name (the token after "SG_" unless it is
// the colon), which names the signal whatever it is (a signal named ",").
void KeyWords(std::string_view statement, std::string_view keyword,
              const std::vector<CToken>& tokens, std::vector<std::string_view>& words) {
    words.clear();
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view t =
            statement.substr(tokens[i].begin, tokens[i].end - tokens[i].begin);
        if (t.size() != 1 || !IsMark(t[0]) || (i == 1 && keyword == "SG_" && t != ":")) {
            words.push_back(t);
        }
    }
}

// A piece of a text: one statement, or one line that is none (blank, //,
// unknown text), kept where it stands.
struct CPiece {
    uint32_t begin = 0;
    uint32_t end = 0;
    std::string_view keyword;  // empty: no statement
    std::string key;           // the statement's identity in its text
    std::string owner;         // BO_: its identifier; SG_: its message's
};

struct CCut {
    std::string_view text;
    std::vector<CPiece> pieces;
    std::unordered_map<std::string_view, uint32_t> byKey;

    std::string_view Text(const CPiece& piece) const {
        return text.substr(piece.begin, piece.end - piece.begin);
    }
};

// The piece of text starting at p (a line start where the reader starts
// something new): one statement with its key, or one line that is none.
// message is the identifier of the last BO_ before p as written; a BO_
// statement sets it.
CPiece CutOne(std::string_view text, size_t p, std::string& message, std::vector<CToken>& tokens,
              std::vector<std::string_view>& words) {
    const size_t lineEnd = LineEnd(text, p);
    CPiece piece;
    piece.begin = static_cast<uint32_t>(p);
    piece.keyword = LineKeyword(text.substr(p, lineEnd - p));
    if (piece.keyword.empty()) {
        piece.end = static_cast<uint32_t>(lineEnd);
        return piece;
    }
    const size_t end = StatementEnd(text, p, piece.keyword);
    piece.end = static_cast<uint32_t>(end);
    const std::string_view statement = text.substr(p, end - p);
    // The key needs the first words only, but for statements known by
    // their whole text.
    const bool line = piece.keyword == "SG_" || piece.keyword == "BO_";
    Tokenize(statement, tokens, KnownByWholeText(piece.keyword) ? SIZE_MAX : line ? 4 : 16);
    KeyWords(statement, piece.keyword, tokens, words);
    const size_t count = std::min(KeyWordCount(piece.keyword, words), words.size() - 1);
    std::string key(piece.keyword);
    if (piece.keyword == "BO_") {
        message = words.size() > 1 ? std::string(words[1]) : std::string();
        piece.owner = message;
    } else if (piece.keyword == "SG_") {
        piece.owner = message;
        key += ' ';
        key += message;
    }
    for (size_t i = 1; i <= count; ++i) {
        key += ' ';
        key += words[i];
    }
    piece.key = std::move(key);
    return piece;
}

void Cut(std::string_view text, CCut& cut) {
    cut.text = text;
    cut.pieces.reserve(text.size() / 48);
    std::string message;
    std::vector<CToken> tokens;
    std::vector<std::string_view> words;
    for (size_t p = 0; p < text.size();) {
        cut.pieces.push_back(CutOne(text, p, message, tokens, words));
        p = cut.pieces.back().end;
    }
    // The nth statement with one key is told apart by its number.
    cut.byKey.reserve(cut.pieces.size());
    for (uint32_t i = 0; i < cut.pieces.size(); ++i) {
        CPiece& piece = cut.pieces[i];
        if (piece.keyword.empty()) continue;
        if (cut.byKey.emplace(piece.key, i).second) continue;
        const std::string base = piece.key;
        for (uint32_t n = 1;; ++n) {
            piece.key = base + '#' + std::to_string(n);
            if (cut.byKey.emplace(piece.key, i).second) break;
        }
    }
}

constexpr uint32_t kNone = UINT32_MAX;

uint32_t Find(const CCut& cut, std::string_view key) {
    const auto it = cut.byKey.find(key);
    return it == cut.byKey.end() ? kNone : it->second;
}

// The text of a changed statement: the original's text, with each token whose
// writer text changed replaced by the new one. When the tokens do not line up
// one for one, the new writer text between the original's indentation and line end.
// The number text is, when it is one whole.
std::optional<double> NumberOf(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Whether a field of the original says what the writer's text of it as read
// says: the same text, or the same number written otherwise (0.1, 0.100000).
bool SameField(std::string_view original, std::string_view asRead) {
    if (original == asRead) return true;
    const std::optional<double> x = NumberOf(original);
    const std::optional<double> y = NumberOf(asRead);
    return x && y && *x == *y;
}

// The original with names renamed where it has them, for a statement whose
// fields the file orders otherwise than the writer (a receiver list): every
// field the edit changed is a name, each renamed to one name, all of its
// places in the writer's text as read renamed, and the original holding it
// as often. False: the fields cannot be told apart so.
bool AppendRenamed(std::string& out, std::string_view original, const std::vector<CToken>& a,
                   std::string_view before, const std::vector<CToken>& b, std::string_view after,
                   const std::vector<CToken>& c) {
    auto text = [](std::string_view s, const CToken& t) {
        return s.substr(t.begin, t.end - t.begin);
    };
    if (a.size() != b.size() || b.size() != c.size()) return false;
    std::unordered_map<std::string_view, std::string_view> renamed;
    for (size_t i = 0; i < b.size(); ++i) {
        const std::string_view from = text(before, b[i]);
        const std::string_view to = text(after, c[i]);
        if (from == to) continue;
        if (NumberOf(from) || NumberOf(to)) return false;
        const auto [it, fresh] = renamed.emplace(from, to);
        if (!fresh && it->second != to) return false;
    }
    for (const auto& [from, to] : renamed) {
        size_t inBefore = 0;
        size_t asRenamed = 0;
        size_t inOriginal = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            if (text(before, b[i]) != from) continue;
            ++inBefore;
            if (text(after, c[i]) == to) ++asRenamed;
        }
        for (const CToken& t : a) {
            if (text(original, t) == from) ++inOriginal;
        }
        if (inBefore != asRenamed || inOriginal != inBefore) return false;
    }
    size_t at = 0;
    for (const CToken& t : a) {
        out += original.substr(at, t.begin - at);
        const auto it = renamed.find(text(original, t));
        out += it == renamed.end() ? text(original, t) : it->second;
        at = t.end;
    }
    out += original.substr(at);
    return true;
}

void AppendChanged(std::string& out, std::string_view original, std::string_view before,
                   std::string_view after) {
    std::vector<CToken> a;
    std::vector<CToken> b;
    std::vector<CToken> c;
    Tokenize(original, a);
    Tokenize(before, b);
    Tokenize(after, c);
    auto text = [](std::string_view s, const CToken& t) {
        return s.substr(t.begin, t.end - t.begin);
    };
    if (a.empty() || c.empty()) {
        out += after;
        return;
    }
    if (text(before, b[0]).substr(0, 3) == "BU_" && a.size() < b.size() &&
        b.size() - a.size() < c.size()) {
        // Names the writer lists last and the original never had (the
        // pseudo-node the reader adds), the same before and after: left
        // out, so that the list changes only where the edit changed it.
        const size_t extra = b.size() - a.size();
        bool sameTail = true;
        for (size_t i = 1; i <= extra && sameTail; ++i) {
            const std::string_view name = text(before, b[b.size() - i]);
            sameTail = name == text(after, c[c.size() - i]) &&
                       std::none_of(a.begin(), a.end(),
                                    [&](const CToken& t) { return text(original, t) == name; });
        }
        if (sameTail) {
            b.resize(b.size() - extra);
            c.resize(c.size() - extra);
        }
    }
    if (a.size() == b.size()) {
        const size_t n = b.size();
        const size_t m = c.size();
        size_t prefix = 0;
        while (prefix < std::min(n, m) && text(before, b[prefix]) == text(after, c[prefix]))
            ++prefix;
        size_t suffix = 0;
        while (suffix < std::min(n, m) - prefix &&
               text(before, b[n - 1 - suffix]) == text(after, c[m - 1 - suffix])) {
            ++suffix;
        }
        // The fields the edit changes or takes out must be the original's at
        // the same places (a list the file orders otherwise than the writer,
        // receivers say, is written as the writer writes it).
        bool aligned = true;
        for (size_t i = prefix; i < n - suffix && aligned; ++i) {
            aligned = SameField(text(original, a[i]), text(before, b[i]));
        }
        if (!aligned && !AppendRenamed(out, original, a, before, b, after, c)) {
            out += original.substr(0, a.front().begin);
            out += after.substr(c.front().begin, c.back().end - c.front().begin);
            out += original.substr(a.back().end);
        }
        if (!aligned) return;
        if (n == m) {
            // Token for token: the original's blanks, its unchanged fields as
            // written, the changed ones as the writer writes them now.
            size_t at = 0;
            for (size_t i = 0; i < n; ++i) {
                out += original.substr(at, a[i].begin - at);
                out += text(before, b[i]) == text(after, c[i]) ? text(original, a[i])
                                                               : text(after, c[i]);
                at = a[i].end;
            }
            out += original.substr(at);
            return;
        }
        // Tokens added or removed between a common head and tail.
        const size_t headEnd = prefix == 0 ? a[0].begin : a[prefix - 1].end;
        const size_t middleBegin = prefix == 0 ? c[0].begin : c[prefix - 1].end;
        const size_t middleEnd = suffix == 0 ? c[m - 1].end : c[m - suffix].begin;
        const size_t tailBegin = suffix == 0 ? a[n - 1].end : a[n - suffix].begin;
        out += original.substr(0, headEnd);
        out += after.substr(middleBegin, middleEnd - middleBegin);
        out += original.substr(tailBegin);
        return;
    }
    out += original.substr(0, a.front().begin);
    out += after.substr(c.front().begin, c.back().end - c.front().begin);
    out += original.substr(a.back().end);
}

// What a file's layout says of where and how new statements are written.
struct CFileFacts {
    // The last statement of each kind; a message and its signals are one
    // kind: what follows messages follows the last of them.
    std::unordered_map<std::string_view, uint32_t> lastOfKind;
    std::string_view lineEnd = "\r\n";
    std::string_view signalIndent = " ";
    bool messagesApart = false;  // a blank line before a message
};

template <class Piece>
CFileFacts FactsOf(std::string_view original, const std::vector<Piece>& pieces) {
    CFileFacts facts;
    bool signalIndentSeen = false;
    // The last of each kind by its rank (every piece's keyword has one).
    std::array<uint32_t, kSectionOrder.size()> last;
    last.fill(kNone);
    uint32_t lastMessage = kNone;
    for (uint32_t k = 0; k < pieces.size(); ++k) {
        const Piece& piece = pieces[k];
        if (piece.keyword.empty()) continue;
        const size_t rank = SectionRank(piece.keyword);
        if (rank < last.size()) last[rank] = k;
        if (piece.keyword == "SG_" || piece.keyword == "BO_") lastMessage = k;
        if (piece.keyword == "BO_" && k > 0 && pieces[k - 1].keyword.empty() &&
            IsBlankLine(
                original.substr(pieces[k - 1].begin, pieces[k - 1].end - pieces[k - 1].begin))) {
            facts.messagesApart = true;
        }
        if (piece.keyword == "SG_" && !signalIndentSeen) {
            const std::string_view text = original.substr(piece.begin, piece.end - piece.begin);
            facts.signalIndent = text.substr(0, text.find("SG_"));
            signalIndentSeen = true;
        }
    }
    for (size_t rank = 0; rank < last.size(); ++rank) {
        if (last[rank] != kNone) facts.lastOfKind[kSectionOrder[rank]] = last[rank];
    }
    if (lastMessage != kNone) {
        facts.lastOfKind["BO_"] = lastMessage;
        facts.lastOfKind["SG_"] = lastMessage;
    }
    const size_t firstNewline = original.find('\n');
    if (firstNewline != std::string_view::npos &&
        (firstNewline == 0 || original[firstNewline - 1] != '\r')) {
        facts.lineEnd = "\n";
    }
    return facts;
}

// The slot after piece k, past the lines a quote it leaves open runs over
// (a comment with a blank line in it), so nothing lands inside a quote.
template <class Piece>
uint32_t SlotAfter(std::string_view original, const std::vector<Piece>& pieces, uint32_t k) {
    size_t quotes = 0;
    for (;;) {
        const std::string_view text =
            original.substr(pieces[k].begin, pieces[k].end - pieces[k].begin);
        quotes += static_cast<size_t>(std::count(text.begin(), text.end(), '"'));
        if (quotes % 2 == 0 || k + 1 >= pieces.size() || !pieces[k + 1].keyword.empty()) {
            return k + 1;
        }
        ++k;
    }
}

// Where a new statement goes that no message holds: after the last of its
// kind, else after the last of the kinds written before it.
template <class Piece>
uint32_t SlotOfKind(std::string_view keyword, std::string_view original,
                    const std::vector<Piece>& pieces, const CFileFacts& facts) {
    uint32_t slot = 0;
    for (size_t rank = SectionRank(keyword) + 1; rank-- > 0;) {
        if (rank >= kSectionOrder.size()) continue;
        const auto it = facts.lastOfKind.find(kSectionOrder[rank]);
        if (it != facts.lastOfKind.end()) {
            slot = SlotAfter(original, pieces, it->second);
            break;
        }
    }
    // What the writer puts after the messages stays after them (a file with
    // its comments on top): readers that look a message up as they go find
    // it defined.
    const auto messages = facts.lastOfKind.find("BO_");
    if (SectionRank(keyword) > SectionRank("SG_") && messages != facts.lastOfKind.end()) {
        slot = std::max(slot, SlotAfter(original, pieces, messages->second));
    }
    return slot;
}

// A new statement in the file's line end; a signal line with the file's
// indentation; a message after a blank line where the file sets them apart.
void AppendNew(std::string& out, std::string_view text, std::string_view keyword,
               const CFileFacts& facts) {
    // A last line without a line end gets one before a new statement.
    if (!out.empty() && out.back() != '\n') out += facts.lineEnd;
    if (keyword == "BO_" && facts.messagesApart) out += facts.lineEnd;
    if (keyword == "SG_") {
        out += facts.signalIndent;
        text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    }
    for (size_t p = 0; p < text.size();) {
        if (text.compare(p, 2, "\r\n") == 0) {
            out += facts.lineEnd;
            p += 2;
        } else {
            out += text[p++];
        }
    }
}

// A deleted message takes one of the blank lines around it along.
template <class Piece, class IsGone, class Remove>
void TakeBlankLinesAlong(std::string_view original, const std::vector<Piece>& pieces, IsGone isGone,
                         Remove remove) {
    auto blank = [&](uint32_t k) {
        return pieces[k].keyword.empty() &&
               IsBlankLine(original.substr(pieces[k].begin, pieces[k].end - pieces[k].begin));
    };
    for (uint32_t k = 1; k + 1 < pieces.size(); ++k) {
        if (!isGone(k) || pieces[k].keyword != "BO_") continue;
        uint32_t after = k + 1;
        while (after < pieces.size() && isGone(after)) ++after;
        if (after < pieces.size() && blank(after) && blank(k - 1)) remove(after);
    }
}

// ---------------------------------------------------------------- spans
// The merge of only the spans where the two writer texts differ: most of a
// file is the same as read and now, so only the statements in those spans
// are cut and keyed, and the original is cut once, keyed only where a
// statement of a span may lie.

// The start of the line before p (p a line start past 0).
size_t LineBefore(std::string_view text, size_t p) {
    if (p < 2) return 0;
    const size_t newline = text.rfind('\n', p - 2);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

// The last line start at or before at (and not before floor, itself a piece
// start) where the cutter starts a piece: a line that starts a statement, not
// indented, or a signal line that is no line of an NS_ list.
size_t PieceStartBefore(std::string_view text, size_t at, size_t floor) {
    size_t start = at == 0 ? 0 : LineBefore(text, at + 1);
    for (;; start = LineBefore(text, start)) {
        if (start <= floor) return floor;
        const std::string_view line = text.substr(start, LineEnd(text, start) - start);
        if (StartsStatement(line) && (!IsIndented(line) || IsBlankLine(line))) return start;
        if (StartsStatement(line) && LineKeyword(line) == "SG_") {
            size_t above = start;
            do {
                above = LineBefore(text, above);
            } while (above > floor && IsIndented(text.substr(above, 1)));
            if (LineKeyword(text.substr(above, LineEnd(text, above) - above)) != "NS_") {
                return start;
            }
        }
    }
}

// The identifier of the message whose signals follow p: that of the last BO_
// line before it, empty for none; false when that line is indented.
bool MessageBefore(std::string_view text, size_t p, std::string& message) {
    message.clear();
    std::vector<CToken> tokens;
    while (p > 0) {
        p = LineBefore(text, p);
        const std::string_view line = text.substr(p, LineEnd(text, p) - p);
        if (LineKeyword(line) != "BO_") continue;
        if (IsIndented(line)) return false;
        Tokenize(line, tokens, 4);
        size_t word = 0;
        for (const CToken& token : tokens) {
            const std::string_view t = line.substr(token.begin, token.end - token.begin);
            if (t.size() == 1 && IsMark(t[0])) continue;
            if (word++ == 1) {
                message = std::string(t);
                break;
            }
        }
        return true;
    }
    return true;
}

// Where needle first lies in text (npos: nowhere). A needle that starts with
// a line end is searched by what follows it, not line by line.
size_t FindText(std::string_view text, std::string_view needle) {
    const void* found = ::memmem(text.data(), text.size(), needle.data(), needle.size());
    return found == nullptr ? std::string_view::npos
                            : static_cast<size_t>(static_cast<const char*>(found) - text.data());
}

size_t CommonLength(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    constexpr size_t kBlock = 4096;
    while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The statements of both writer texts inside the spans where they differ,
// each with the span it lies in.
struct CSpans {
    std::vector<CPiece> b;
    std::vector<CPiece> c;
    std::vector<uint32_t> bSpan;
    std::vector<uint32_t> cSpan;
};

// Cuts asRead and now where they differ. False when a span starts in the
// head of the file (the version, the namespace block, the bit timing: what
// the cutter cuts by what came before) or a message cannot be told. The
// node list and the value tables after them are cut as any statement.
bool CutSpans(std::string_view asRead, std::string_view now, CSpans& spans) {
    std::vector<CToken> tokens;
    std::vector<std::string_view> words;
    size_t header = 0;
    {
        std::string message;
        for (size_t p = 0; p < asRead.size();) {
            const CPiece piece = CutOne(asRead, p, message, tokens, words);
            if (piece.keyword == "BO_") break;
            if (piece.keyword == "VERSION" || piece.keyword.substr(0, 3) == "NS_" ||
                piece.keyword.substr(0, 3) == "BS_")
                header = piece.end;
            p = piece.end;
        }
    }
    constexpr std::string_view kInherited = "\x01";
    size_t pb = 0;
    size_t pc = 0;
    for (uint32_t span = 0;; ++span) {
        const size_t same = CommonLength(asRead.substr(pb), now.substr(pc));
        if (pb + same == asRead.size() && pc + same == now.size()) return true;
        const size_t start = PieceStartBefore(asRead, pb + same, pb);
        if (start < header) return false;
        // The message the span starts under, the same on both sides; told
        // when a signal line or a comparison needs it.
        std::string inherited(kInherited);
        bool failed = false;
        auto told = [&](const std::string& message) -> const std::string& {
            if (message != kInherited) return message;
            if (inherited == kInherited && !MessageBefore(asRead, start, inherited)) failed = true;
            return inherited;
        };
        struct CSide {
            std::string_view text;
            size_t at;
            std::string message;
            std::vector<CPiece>* pieces;
            std::vector<uint32_t>* spanOf;
            size_t first;
            std::vector<std::string> before;  // the message before each piece
            std::unordered_multimap<std::string_view, uint32_t> byText;
        };
        CSide sides[2] = {{asRead,
                           start,
                           std::string(kInherited),
                           &spans.b,
                           &spans.bSpan,
                           spans.b.size(),
                           {},
                           {}},
                          {now,
                           pc + (start - pb),
                           std::string(kInherited),
                           &spans.c,
                           &spans.cSpan,
                           spans.c.size(),
                           {},
                           {}}};
        // Text the same on both sides from piece i of side x and j of the
        // other, under the same message, over two statements or to both ends.
        auto resumes = [&](const CSide& x, size_t i, const CSide& y, size_t j) {
            // A message line sets the message for what follows it.
            const bool setsMessage = (*x.pieces)[x.first + i].keyword == "BO_";
            if (!setsMessage && x.before[i] != y.before[j] &&
                told(x.before[i]) != told(y.before[j]))
                return false;
            const std::string& mx = told(x.before[i]);
            const size_t atX = (*x.pieces)[x.first + i].begin;
            const size_t atY = (*y.pieces)[y.first + j].begin;
            const size_t common = CommonLength(x.text.substr(atX), y.text.substr(atY));
            if (atX + common == x.text.size() && atY + common == y.text.size()) return true;
            std::string message = mx;
            size_t statements = 0;
            for (size_t p = atX; statements < 2;) {
                if (p >= x.text.size()) return false;
                const CPiece piece = CutOne(x.text, p, message, tokens, words);
                // The cut looks at the line after a statement.
                if (LineEnd(x.text, piece.end) > atX + common) return false;
                if (!piece.keyword.empty()) ++statements;
                p = piece.end;
            }
            return true;
        };
        size_t endAt[2] = {SIZE_MAX, SIZE_MAX};  // the pieces each side keeps
        while (endAt[0] == SIZE_MAX && !failed) {
            bool cut = false;
            for (int s = 0; s < 2 && endAt[0] == SIZE_MAX; ++s) {
                CSide& side = sides[s];
                CSide& other = sides[1 - s];
                if (side.at >= side.text.size()) continue;
                cut = true;
                side.before.push_back(side.message);
                CPiece piece = CutOne(side.text, side.at, side.message, tokens, words);
                if (piece.keyword == "SG_" && piece.owner == kInherited) {
                    side.message = told(side.message);
                    piece = CutOne(side.text, side.at, side.message, tokens, words);
                }
                side.at = piece.end;
                side.pieces->push_back(std::move(piece));
                side.spanOf->push_back(span);
                const size_t i = side.pieces->size() - 1 - side.first;
                const CPiece& last = side.pieces->back();
                if (last.keyword.empty()) continue;
                const std::string_view text = side.text.substr(last.begin, last.end - last.begin);
                const auto range = other.byText.equal_range(text);
                for (auto it = range.first; it != range.second; ++it) {
                    if (resumes(side, i, other, it->second)) {
                        endAt[s] = i;
                        endAt[1 - s] = it->second;
                        break;
                    }
                }
                side.byText.emplace(text, static_cast<uint32_t>(i));
            }
            if (!cut) break;  // both at their ends: the span runs to them
        }
        if (failed) return false;
        if (endAt[0] == SIZE_MAX) return true;
        for (int s = 0; s < 2; ++s) {
            CSide& side = sides[s];
            const size_t keep = side.first + endAt[s];
            (s == 0 ? pb : pc) = (*side.pieces)[keep].begin;
            side.pieces->resize(keep);
            side.spanOf->resize(keep);
        }
    }
}

// A CR without an LF after it: the reader ends a line there, the cutter does not.
bool HasLoneCarriageReturn(std::string_view text) {
    for (size_t p = text.find('\r'); p != std::string_view::npos; p = text.find('\r', p + 1)) {
        if (p + 1 >= text.size() || text[p + 1] != '\n') return true;
    }
    return false;
}

// A piece of the original: where it lies and its keyword (empty: no statement).
using CPlace = CLayoutIndex::CPlace;

// What a statement's key ends with (after its last blank), hashed: pieces
// whose keys may be equal have equal hashes (0: any, a signal line without
// a name, whose key ends with the message before it).
uint32_t KeyEndHash(std::string_view key) {
    const std::string_view keyword = key.substr(0, key.find(' '));
    if (keyword == "SG_" && std::count(key.begin(), key.end(), ' ') < 2) return 0;
    const size_t hash = std::hash<std::string_view>()(key.substr(key.rfind(' ') + 1));
    return static_cast<uint32_t>(hash) | 1u;
}

// Whether the last statement before the pieces' blank lines is "NS_".
bool FollowsNamespace(const std::vector<CPlace>& pieces) {
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (!it->keyword.empty()) return it->keyword == "NS_";
    }
    return false;
}

// Cuts the piece of text starting at p and adds it to the index, with what
// it tells of the file.
size_t AddCutPiece(std::string_view text, size_t p, std::vector<CToken>& tokens,
                   std::vector<std::string_view>& words, CLayoutIndex& index) {
    // What the bytes of the piece hold, in one pass: quotes, control
    // characters, a CR without an LF after it.
    bool quote = false;
    bool control = false;
    bool loneReturn = false;
    auto scan = [&](size_t from, size_t to) {
        unsigned quotes = 0;
        unsigned odd = 0;  // control characters
        unsigned returns = 0;
        unsigned pairs = 0;  // CR LF
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const size_t last = to < text.size() ? to : to - 1;  // a pair needs the byte after
        for (size_t i = from; i < last; ++i) {
            const unsigned c = bytes[i];
            quotes += c == '"';
            odd += (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
            returns += c == '\r';
            pairs += c == '\r' && bytes[i + 1] == '\n';
        }
        if (last < to) {  // the text's last byte
            const unsigned c = bytes[last];
            quotes += c == '"';
            odd += (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
            returns += c == '\r';
        }
        quote ^= (quotes & 1u) != 0;
        control |= odd != 0;
        loneReturn |= returns != pairs;
    };
    const size_t lineEnd = LineEnd(text, p);
    scan(p, lineEnd);
    CPlace place;
    place.begin = static_cast<uint32_t>(p);
    place.keyword = LineKeyword(text.substr(p, lineEnd - p));
    size_t end = lineEnd;
    if (!place.keyword.empty()) {
        // A line whose quotes close, followed by one that starts something
        // new or is not indented, is its statement (as StatementEnd finds).
        bool oneLine = !quote && place.keyword != "NS_";
        if (oneLine && lineEnd < text.size()) {
            const std::string_view following =
                text.substr(lineEnd, LineEnd(text, lineEnd) - lineEnd);
            oneLine = !IsIndented(following) || StartsStatement(following);
        }
        if (!oneLine) {
            end = StatementEnd(text, p, place.keyword);
            if (end > lineEnd) scan(lineEnd, end);
        }
    }
    place.end = static_cast<uint32_t>(end);
    std::string_view owner;
    if (!place.keyword.empty()) {
        // The words CutOne makes the key of; its end as KeyEndHash takes it.
        const std::string_view statement = text.substr(p, place.end - p);
        const bool line = place.keyword == "SG_" || place.keyword == "BO_";
        // No key names more than the 7 words after its keyword: 8 words give
        // the count CutOne's 16 tokens give.
        Tokenize(statement, tokens,
                 KnownByWholeText(place.keyword) ? SIZE_MAX
                 : line                          ? 4
                                                 : 16,
                 KnownByWholeText(place.keyword) ? SIZE_MAX : 8);
        KeyWords(statement, place.keyword, tokens, words);
        const size_t count = std::min(KeyWordCount(place.keyword, words), words.size() - 1);
        if (place.keyword != "SG_" || count > 0) {
            std::string_view end = count == 0 ? place.keyword : words[count];
            const size_t blank = end.rfind(' ');
            if (blank != std::string_view::npos) end.remove_prefix(blank + 1);
            place.keyEnd = static_cast<uint32_t>(std::hash<std::string_view>()(end)) | 1u;
        }
        if (place.keyword == "BO_" && words.size() > 1) owner = words[1];
    }
    if (quote) index.quoteLeftOpen = true;
    if (loneReturn) index.loneCarriageReturn = true;
    if (control ||
        (place.keyword.empty() && !IsBlankLine(text.substr(place.begin, place.end - place.begin))))
        index.plain = false;
    if (place.keyword == "BO_" && !IsAllDigits(owner)) index.messageIdOdd = true;
    if (place.keyword == "CM_" &&
        text.substr(place.begin, place.end - place.begin).find('"') == std::string_view::npos) {
        // A comment without its text: the reader looks for the text on the
        // lines after it, over what the cutter takes as statements.
        index.plain = false;
    }
    if (!place.keyword.empty() && place.keyword.substr(0, 3) != "BS_" &&
        FollowsNamespace(index.pieces)) {
        // A statement inside the namespace block (before its BS_: line): the
        // reader may take the block on over it where the cutter ends it.
        index.plain = false;
    }
    index.pieces.push_back(place);
    return place.end;
}

// An index emptied, its storage kept.
void Clear(CLayoutIndex& index) {
    std::vector<CPlace> pieces = std::move(index.pieces);
    pieces.clear();
    index = CLayoutIndex();
    index.pieces = std::move(pieces);
}

// The index of a whole text.
void IndexText(std::string_view text, CLayoutIndex& index) {
    Clear(index);
    index.pieces.reserve(text.size() / 48);
    std::vector<CToken> tokens;
    std::vector<std::string_view> words;
    for (size_t p = 0; p < text.size();) p = AddCutPiece(text, p, tokens, words, index);
}

std::shared_ptr<CLayoutIndex> NewIndex(std::string_view text) {
    auto index = std::make_shared<CLayoutIndex>();
    IndexText(text, *index);
    return index;
}

// A stretch of a merged text copied from the original.
struct CCopied {
    size_t out;
    size_t original;
    size_t size;
};

// The index of a text merged from the original (whose index is given) and
// the stretches copied from it: a piece of the original copied with the line
// after it (all the cutter looks at) is the same piece there; the rest is cut
// anew. An index that has seen text the span merge leaves alone stays so.
void IndexMerged(std::string_view original, const CLayoutIndex& old, std::string_view out,
                 const std::vector<CCopied>& copied, CLayoutIndex& index) {
    Clear(index);
    index.quoteLeftOpen = old.quoteLeftOpen;
    index.messageIdOdd = old.messageIdOdd;
    index.loneCarriageReturn = old.loneCarriageReturn;
    index.plain = old.plain;
    index.pieces.reserve(old.pieces.size() + 16);
    std::vector<CToken> tokens;
    std::vector<std::string_view> words;
    size_t s = 0;  // the stretch at or after p
    size_t j = 0;  // the piece of the original at or after p's place there
    for (size_t p = 0; p < out.size();) {
        while (s < copied.size() && copied[s].out + copied[s].size <= p) ++s;
        if (s < copied.size() && copied[s].out <= p) {
            const CCopied& stretch = copied[s];
            const size_t at = stretch.original + (p - stretch.out);
            while (j < old.pieces.size() && old.pieces[j].begin < at) ++j;
            if (j < old.pieces.size() && old.pieces[j].begin == at) {
                const CPlace& piece = old.pieces[j];
                const size_t stretchEnd = stretch.original + stretch.size;
                const bool same =
                    piece.end == original.size()
                        ? stretchEnd == original.size() && stretch.out + stretch.size == out.size()
                        : LineEnd(original, piece.end) <= stretchEnd;
                if (same) {
                    CPlace moved = piece;
                    moved.begin = static_cast<uint32_t>(p);
                    moved.end = static_cast<uint32_t>(p + (piece.end - piece.begin));
                    index.pieces.push_back(moved);
                    p = moved.end;
                    continue;
                }
            }
        }
        p = AddCutPiece(out, p, tokens, words, index);
    }
}

// The pieces of the original with each of the keys (a key with more than
// one piece is no counterpart). Only pieces whose keys end as one of the
// keys does are cut again with their keys.
std::unordered_map<std::string, std::vector<uint32_t>> PiecesByKey(
    std::string_view text, const CLayoutIndex& index, const std::unordered_set<std::string>& keys) {
    // The key ends wanted, by keyword (a key end 0 matches every piece).
    struct CWanted {
        bool any = false;
        std::unordered_set<uint32_t> ends;
    };
    std::unordered_map<std::string_view, CWanted> byKeyword;
    for (const std::string& key : keys) {
        const std::string_view k = key;
        CWanted& wanted = byKeyword[k.substr(0, k.find(' '))];
        const uint32_t end = KeyEndHash(k);
        if (end == 0) {
            wanted.any = true;
        } else {
            wanted.ends.insert(end);
        }
    }
    std::unordered_map<std::string, std::vector<uint32_t>> found;
    std::vector<CToken> tokens;
    std::vector<std::string_view> words;
    uint32_t lastMessage = kNone;  // the last BO_ piece
    uint32_t toldMessage = kNone;  // the BO_ piece message was told from
    std::string message;
    for (uint32_t k = 0; k < index.pieces.size(); ++k) {
        const CPlace& piece = index.pieces[k];
        if (piece.keyword.empty()) continue;
        if (piece.keyword == "BO_") lastMessage = k;
        const auto wanted = byKeyword.find(piece.keyword);
        if (wanted == byKeyword.end()) continue;
        const bool maybe = wanted->second.any ||
                           (piece.keyEnd == 0 ? !wanted->second.ends.empty()
                                              : wanted->second.ends.count(piece.keyEnd) != 0);
        if (!maybe) continue;
        if (piece.keyword == "SG_" && toldMessage != lastMessage) {
            message.clear();
            if (lastMessage != kNone)
                (void)CutOne(text, index.pieces[lastMessage].begin, message, tokens, words);
            toldMessage = lastMessage;
        }
        std::string own = message;
        const CPiece cut = CutOne(text, piece.begin, own, tokens, words);
        if (keys.count(cut.key) != 0) found[cut.key].push_back(k);
    }
    return found;
}

// The last signal line of the message whose BO_ is piece k (or k itself).
uint32_t LastOfMessage(const CLayoutIndex& cut, uint32_t k) {
    uint32_t last = k;
    for (uint32_t i = k + 1; i < cut.pieces.size() && cut.pieces[i].keyword != "BO_"; ++i) {
        if (cut.pieces[i].keyword == "SG_") last = i;
    }
    return last;
}

// What a merge of spans wrote in place of the writer's statements: for a
// text (as read or now) and a statement's start in it, the text written.
using CWrittenFor = std::map<uint32_t, std::string>;

// A small text that holds what the statements at the given starts of a
// writer text need to be read: the header, the messages they belong to or
// name (the message line and its signal lines), the attribute definitions;
// each of those statements is written as given (in written) or as the
// writer text has it. False: a statement the check does not know.
bool CheckText(std::string_view writer, const CWrittenFor& starts, const CWrittenFor* written,
               std::string& out) {
    std::vector<CToken> tokens;
    std::vector<std::string_view> words;
    auto wordsOf = [&](std::string_view statement) {
        Tokenize(statement, tokens, 8);
        words.clear();
        for (const CToken& token : tokens) {
            const std::string_view t = statement.substr(token.begin, token.end - token.begin);
            if (t.size() != 1 || !IsMark(t[0])) words.push_back(t);
        }
        words.resize(8);
    };
    // The start of the BO_ line of a message, searched once each.
    std::map<std::string, size_t> messageAt;
    auto findMessage = [&](std::string_view id) {
        const std::string key(id);
        const auto it = messageAt.find(key);
        if (it != messageAt.end()) return it->second;
        const std::string needle = "\nBO_ " + key + " ";
        const size_t found = FindText(writer, needle);
        const size_t at = found == std::string_view::npos ? found : found + 1;
        messageAt.emplace(key, at);
        return at;
    };
    std::map<size_t, bool> messages;                // BO_ line starts
    std::vector<std::pair<size_t, size_t>> others;  // rank, start
    std::vector<size_t> inHeader;                   // node list, value tables
    bool definitions = false;
    const size_t firstMessage = FindText(writer, "\nBO_ ");
    for (const auto& [start, unused] : starts) {
        const size_t end = LineEnd(writer, start);
        const std::string_view keyword = LineKeyword(writer.substr(start, end - start));
        std::string message;
        if (keyword == "BU_" || keyword == "VAL_TABLE_") {
            // Written before the first message, which the check text holds.
            if (firstMessage == std::string_view::npos || start > firstMessage) return false;
            inHeader.push_back(start);
            continue;
        }
        if (keyword == "BO_") {
            messages[start];
            continue;
        }
        if (keyword == "SG_") {
            size_t p = start;
            while (p > 0 && LineKeyword(writer.substr(p, LineEnd(writer, p) - p)) != "BO_")
                p = LineBefore(writer, p);
            if (LineKeyword(writer.substr(p, LineEnd(writer, p) - p)) != "BO_") return false;
            messages[p];
            continue;
        }
        wordsOf(writer.substr(start, StatementEnd(writer, start, keyword) - start));
        std::string_view id;
        if (keyword == "CM_") {
            if (words[1] == "BO_" || words[1] == "SG_") id = words[2];
        } else if (keyword == "BA_") {
            definitions = true;
            if (words[2] == "BO_" || words[2] == "SG_") id = words[3];
        } else if (keyword == "VAL_") {
            if (!IsNumber(words[1])) return false;
            id = words[1];
        } else {
            return false;
        }
        if (!id.empty()) {
            const size_t at = findMessage(id);
            if (at == std::string_view::npos) return false;
            messages[at];
        }
        others.emplace_back(SectionRank(keyword), start);
    }
    auto emit = [&](size_t start, size_t end) {
        const auto it = starts.find(static_cast<uint32_t>(start));
        if (it == starts.end()) {
            out += writer.substr(start, end - start);
        } else if (written != nullptr) {
            out += written->at(static_cast<uint32_t>(start));
        } else {
            out += writer.substr(start, end - start);
        }
        if (!out.empty() && out.back() != '\n') out += '\n';
    };
    out.clear();
    // The header, with the statements of it that were merged as written.
    const size_t headerEnd = firstMessage == std::string_view::npos ? 0 : firstMessage + 1;
    size_t header = 0;
    for (const size_t start : inHeader) {
        out += writer.substr(header, start - header);
        header = StatementEnd(writer, start,
                              LineKeyword(writer.substr(start, LineEnd(writer, start) - start)));
        emit(start, header);
    }
    out += writer.substr(header, headerEnd - std::min(header, headerEnd));
    std::string message;
    for (const auto& [at, unused] : messages) {
        size_t p = at;
        do {
            const CPiece piece = CutOne(writer, p, message, tokens, words);
            if (p != at && piece.keyword != "SG_") break;
            emit(p, piece.end);
            p = piece.end;
        } while (p < writer.size());
    }
    std::sort(others.begin(), others.end());
    bool definitionsDone = !definitions;
    for (const auto& [rank, start] : others) {
        if (!definitionsDone && rank > SectionRank("BA_DEF_")) {
            definitionsDone = true;
            const size_t first = FindText(writer, "\nBA_DEF_");
            for (size_t p = first == std::string_view::npos ? writer.size() : first + 1;
                 p < writer.size();) {
                const size_t end = LineEnd(writer, p);
                const std::string_view keyword = LineKeyword(writer.substr(p, end - p));
                if (keyword.substr(0, 7) != "BA_DEF_") break;
                const size_t statementEnd = StatementEnd(writer, p, keyword);
                out += writer.substr(p, statementEnd - p);
                p = statementEnd;
            }
        }
        emit(start,
             StatementEnd(writer, start,
                          LineKeyword(writer.substr(start, LineEnd(writer, start) - start))));
    }
    return true;
}

// True when the statements a merge of spans wrote in a writer text's place
// read as the writer's, each with what it needs around it.
bool SpansReadAsWritten(std::string_view writer, const CWrittenFor& written, bool tolerant) {
    if (written.empty()) return true;
    std::string merged;
    std::string own;
    if (!CheckText(writer, written, &written, merged) || !CheckText(writer, written, nullptr, own))
        return false;
    CNullMessageSink sink;
    CReadOptions options;
    options.m_bTolerant = tolerant;
    CDBCFileOperate fromMerged;
    CDBCFileOperate fromOwn;
    return OpenDatabaseBytes(own, fromOwn, sink, nullptr, options) == EOpenResult::kOpened &&
           OpenDatabaseBytes(merged, fromMerged, sink, nullptr, options) == EOpenResult::kOpened &&
           CompareDatabases(fromOwn, fromMerged, nullptr);
}

// New statements whose order among their kind is the database's: an
// attribute definition (the order of definitions), an attribute value (the
// order of its element's values). Such a statement goes before the one of
// its kind that follows it in the writer's text where the file has that one
// (for a value: a value of the same element), so that a definition deleted
// and its delete undone after a save comes back in its place.
bool KeepsOrder(std::string_view keyword) {
    return keyword == "BA_DEF_" || keyword == "BA_";
}

// What a value's key names after the attribute's name ("BO_ 100", "SG_ 100
// Speed", empty for the network): the element whose values are ordered.
std::string_view ValueObject(std::string_view key) {
    size_t p = key.find(' ');
    if (p == std::string_view::npos) return {};
    ++p;
    if (p < key.size() && key[p] == '"') {
        const size_t quote = key.find('"', p + 1);
        p = quote == std::string_view::npos ? key.size() : quote + 1;
    } else {
        p = std::min(key.find(' ', p), key.size());
    }
    return p < key.size() ? key.substr(p + 1) : std::string_view{};
}

// Whether a statement of the same kind that follows a new one keeps the new
// one's order: any definition, a value of the same element.
bool OrdersWith(std::string_view keyword, std::string_view newKey, std::string_view nextKey) {
    return keyword != "BA_" || ValueObject(newKey) == ValueObject(nextKey);
}

// The merged text when the spans where asRead and now differ can be merged
// alone: every statement they change or remove has one statement of its key
// in the original. False: the whole texts are to be merged.
bool MergeSpans(std::string_view original, const CLayoutIndex& a, std::string_view asRead,
                std::string_view now, std::string& out, CWrittenFor& nowWritten,
                CWrittenFor& asReadWritten, std::vector<CCopied>& copiedStretches) {
    if (a.quoteLeftOpen || a.messageIdOdd || a.loneCarriageReturn) return false;
    CSpans spans;
    if (!CutSpans(asRead, now, spans)) return false;
    // Counterparts by key, between the spans of the two texts; a key twice
    // on one side is left to the whole merge.
    std::unordered_map<std::string_view, uint32_t> bByKey;
    std::unordered_map<std::string_view, uint32_t> cByKey;
    for (uint32_t j = 0; j < spans.b.size(); ++j) {
        if (spans.b[j].keyword.empty()) continue;
        if (!bByKey.emplace(spans.b[j].key, j).second) return false;
    }
    for (uint32_t i = 0; i < spans.c.size(); ++i) {
        if (spans.c[i].keyword.empty()) continue;
        if (!cByKey.emplace(spans.c[i].key, i).second) return false;
    }
    std::vector<uint32_t> cToB(spans.c.size(), kNone);
    std::vector<uint32_t> bToC(spans.b.size(), kNone);
    for (uint32_t i = 0; i < spans.c.size(); ++i) {
        if (spans.c[i].keyword.empty()) continue;
        const auto it = bByKey.find(spans.c[i].key);
        if (it != bByKey.end()) {
            cToB[i] = it->second;
            bToC[it->second] = i;
        }
    }
    // A statement gone and a new one of the same keyword between the same
    // surviving neighbours (in one span) are one statement changed.
    {
        auto gap = [](uint32_t span, uint32_t anchor, std::string_view keyword) {
            return std::to_string(span) + ' ' + std::to_string(anchor) + ' ' + std::string(keyword);
        };
        std::unordered_map<std::string, std::vector<uint32_t>> gone;
        uint32_t anchor = kNone;
        for (uint32_t j = 0; j < spans.b.size(); ++j) {
            if (j == 0 || spans.bSpan[j] != spans.bSpan[j - 1]) anchor = kNone;
            if (spans.b[j].keyword.empty()) continue;
            if (bToC[j] != kNone) {
                anchor = bToC[j];
                continue;
            }
            gone[gap(spans.bSpan[j], anchor, spans.b[j].keyword)].push_back(j);
        }
        std::unordered_map<std::string, size_t> taken;
        anchor = kNone;
        for (uint32_t i = 0; i < spans.c.size(); ++i) {
            if (i == 0 || spans.cSpan[i] != spans.cSpan[i - 1]) anchor = kNone;
            if (spans.c[i].keyword.empty()) continue;
            if (cToB[i] != kNone) {
                anchor = i;
                continue;
            }
            const std::string key = gap(spans.cSpan[i], anchor, spans.c[i].keyword);
            const auto it = gone.find(key);
            if (it == gone.end()) continue;
            size_t& next = taken[key];
            if (next < it->second.size()) {
                cToB[i] = it->second[next];
                bToC[it->second[next]] = i;
                ++next;
            }
        }
    }
    auto bText = [&](uint32_t j) {
        return asRead.substr(spans.b[j].begin, spans.b[j].end - spans.b[j].begin);
    };
    auto cText = [&](uint32_t i) {
        return now.substr(spans.c[i].begin, spans.c[i].end - spans.c[i].begin);
    };
    // A statement with a quote left open reads on into what follows it.
    auto oddQuotes = [](std::string_view text) {
        return std::count(text.begin(), text.end(), '"') % 2 != 0;
    };
    for (uint32_t j = 0; j < spans.b.size(); ++j) {
        if (oddQuotes(bText(j)) || HasLoneCarriageReturn(bText(j))) return false;
    }
    for (uint32_t i = 0; i < spans.c.size(); ++i) {
        if (oddQuotes(cText(i)) || HasLoneCarriageReturn(cText(i))) return false;
    }
    // The statements changed or gone, and the keys looked up in the original:
    // theirs, and the message of each new signal.
    std::vector<uint32_t> touched;  // pieces of asRead changed or gone
    std::unordered_set<std::string> keys;
    for (uint32_t j = 0; j < spans.b.size(); ++j) {
        if (spans.b[j].keyword.empty()) continue;
        if (bToC[j] != kNone && bText(j) == cText(bToC[j])) continue;
        touched.push_back(j);
        keys.insert(spans.b[j].key);
    }
    for (uint32_t i = 0; i < spans.c.size(); ++i) {
        const CPiece& piece = spans.c[i];
        if (piece.keyword != "SG_" || cToB[i] != kNone) continue;
        keys.insert("BO_ " + piece.owner);
        const auto moved = cByKey.find("BO_ " + piece.owner);
        if (moved != cByKey.end() && cToB[moved->second] != kNone)
            keys.insert(spans.b[cToB[moved->second]].key);
    }
    // A new definition or value goes before the one that follows it now
    // (KeepsOrder); the key as read of that one, by new piece.
    std::unordered_map<uint32_t, std::string> nextInOrder;
    {
        std::unordered_map<uint32_t, uint32_t> spanPieceAt;  // begin in now -> piece
        for (uint32_t i = 0; i < spans.c.size(); ++i) spanPieceAt[spans.c[i].begin] = i;
        std::vector<CToken> tokens;
        std::vector<std::string_view> words;
        std::string message;
        for (uint32_t i = 0; i < spans.c.size(); ++i) {
            const std::string_view keyword = spans.c[i].keyword;
            if (!KeepsOrder(keyword) || cToB[i] != kNone) continue;
            for (size_t p = spans.c[i].end; p < now.size();) {
                const CPiece next = CutOne(now, p, message, tokens, words);
                p = next.end;
                if (next.keyword.empty()) continue;
                if (next.keyword != keyword) break;
                const auto inSpan = spanPieceAt.find(next.begin);
                if (inSpan != spanPieceAt.end() && cToB[inSpan->second] == kNone) continue;
                if (!OrdersWith(keyword, spans.c[i].key, next.key)) break;
                // Unchanged, its key as read is its key now.
                nextInOrder[i] =
                    inSpan == spanPieceAt.end() ? next.key : spans.b[cToB[inSpan->second]].key;
                keys.insert(nextInOrder[i]);
                break;
            }
        }
    }
    const auto byKey = PiecesByKey(original, a, keys);
    auto onlyPiece = [&](const std::string& key) {
        const auto it = byKey.find(key);
        return it == byKey.end() || it->second.size() != 1 ? kNone : it->second.front();
    };
    constexpr uint32_t kGone = kNone - 1;
    std::unordered_map<uint32_t, uint32_t> fate;   // piece of the original -> kGone or now's piece
    std::unordered_map<uint32_t, uint32_t> fromB;  // piece of the original -> asRead's piece
    for (const uint32_t j : touched) {
        const uint32_t k = onlyPiece(spans.b[j].key);
        if (k == kNone || fate.count(k)) return false;
        fate[k] = bToC[j] == kNone ? kGone : bToC[j];
        fromB[k] = j;
        if (bToC[j] == kNone) {
            asReadWritten[spans.b[j].begin] =
                original.substr(a.pieces[k].begin, a.pieces[k].end - a.pieces[k].begin);
        }
    }
    {
        // A deleted message takes one of the blank lines around it along (as
        // TakeBlankLinesAlong, over the pieces gone only).
        std::vector<uint32_t> goneMessages;
        for (const auto& [k, what] : fate) {
            if (what == kGone && a.pieces[k].keyword == "BO_") goneMessages.push_back(k);
        }
        std::sort(goneMessages.begin(), goneMessages.end());
        auto isGone = [&](uint32_t k) {
            const auto it = fate.find(k);
            return it != fate.end() && it->second == kGone;
        };
        auto blank = [&](uint32_t k) {
            return a.pieces[k].keyword.empty() &&
                   IsBlankLine(
                       original.substr(a.pieces[k].begin, a.pieces[k].end - a.pieces[k].begin));
        };
        for (const uint32_t k : goneMessages) {
            if (k < 1 || k + 1 >= a.pieces.size()) continue;
            uint32_t after = k + 1;
            while (after < a.pieces.size() && isGone(after)) ++after;
            if (after < a.pieces.size() && blank(after) && blank(k - 1)) fate[after] = kGone;
        }
    }

    // New statements and where they go.
    const CFileFacts facts = FactsOf(original, a.pieces);
    std::map<uint32_t, std::vector<uint32_t>> inserted;
    std::unordered_map<std::string, uint32_t> newMessageAt;
    for (uint32_t i = 0; i < spans.c.size(); ++i) {
        const CPiece& piece = spans.c[i];
        if (piece.keyword.empty() || cToB[i] != kNone) continue;
        uint32_t slot = 0;
        if (piece.keyword == "SG_" && newMessageAt.count(piece.owner)) {
            slot = newMessageAt[piece.owner];
        } else if (piece.keyword == "SG_") {
            // After the last line of its message in the original.
            uint32_t message = onlyPiece("BO_ " + piece.owner);
            const auto moved = cByKey.find("BO_ " + piece.owner);
            if (moved != cByKey.end() && cToB[moved->second] != kNone) {
                message = onlyPiece(spans.b[cToB[moved->second]].key);
            }
            if (message == kNone || a.pieces[message].keyword != "BO_") return false;
            slot = SlotAfter(original, a.pieces, LastOfMessage(a, message));
        } else {
            slot = SlotOfKind(piece.keyword, original, a.pieces, facts);
            if (piece.keyword == "BO_") newMessageAt[piece.owner] = slot;
            const auto next = nextInOrder.find(i);
            if (next != nextInOrder.end()) {
                const uint32_t k = onlyPiece(next->second);
                const auto f = k == kNone ? fate.end() : fate.find(k);
                if (k != kNone && (f == fate.end() || f->second != kGone)) slot = k;
            }
        }
        inserted[slot].push_back(i);
    }

    // The original with the changes, between them copied as it stands.
    std::map<uint32_t, int> events;  // piece index; slots are after piece k
    for (const auto& [k, what] : fate) events[k];
    for (const auto& [slot, what] : inserted) {
        if (slot > 0) events[slot - 1];
    }
    out.clear();
    out.reserve(original.size() + now.size() / 64);
    copiedStretches.clear();
    auto copy = [&](size_t from, size_t size) {
        if (size == 0) return;
        if (!copiedStretches.empty()) {
            CCopied& last = copiedStretches.back();
            if (last.out + last.size == out.size() && last.original + last.size == from) {
                last.size += size;
                out.append(original.substr(from, size));
                return;
            }
        }
        copiedStretches.push_back({out.size(), from, size});
        out.append(original.substr(from, size));
    };
    auto emitInserted = [&](uint32_t slot) {
        const auto it = inserted.find(slot);
        if (it == inserted.end()) return;
        for (const uint32_t i : it->second) {
            // A last line without a line end gets one before a new statement.
            if (!out.empty() && out.back() != '\n') out += facts.lineEnd;
            std::string text;
            AppendNew(text, cText(i), spans.c[i].keyword, facts);
            out += text;
            nowWritten[spans.c[i].begin] = std::move(text);
        }
    };
    emitInserted(0);
    size_t copied = 0;
    for (const auto& [k, unused] : events) {
        const CPlace& piece = a.pieces[k];
        copy(copied, piece.begin - copied);
        const auto it = fate.find(k);
        const std::string_view text = original.substr(piece.begin, piece.end - piece.begin);
        if (it == fate.end()) {
            copy(piece.begin, piece.end - piece.begin);
        } else if (it->second != kGone) {
            std::string changed;
            AppendChanged(changed, text, bText(fromB[k]), cText(it->second));
            out += changed;
            nowWritten[spans.c[it->second].begin] = std::move(changed);
        }
        copied = piece.end;
        emitInserted(k + 1);
    }
    copy(copied, original.size() - copied);
    return true;
}

}  // namespace

std::string MergeLayout(std::string_view original, std::string_view asRead, std::string_view now) {
    if (asRead == now) return std::string(original);
    CCut a;
    CCut b;
    CCut c;
    Cut(original, a);
    Cut(asRead, b);
    Cut(now, c);

    // The statements of now: their counterpart as read, or kNone when new.
    std::vector<uint32_t> cToB(c.pieces.size(), kNone);
    std::vector<uint32_t> bToC(b.pieces.size(), kNone);
    for (uint32_t i = 0; i < c.pieces.size(); ++i) {
        if (c.pieces[i].keyword.empty()) continue;
        const uint32_t j = Find(b, c.pieces[i].key);
        if (j != kNone) {
            cToB[i] = j;
            bToC[j] = i;
        }
    }
    // A statement gone and a new one of the same keyword between the same
    // surviving neighbours are one statement changed (a rename, a new
    // identifier): pair them in order.
    std::unordered_map<std::string, std::vector<uint32_t>> gone;
    uint32_t anchor = kNone;
    for (uint32_t j = 0; j < b.pieces.size(); ++j) {
        if (b.pieces[j].keyword.empty()) continue;
        if (bToC[j] != kNone) {
            anchor = bToC[j];
            continue;
        }
        gone[std::to_string(anchor) + ' ' + std::string(b.pieces[j].keyword)].push_back(j);
    }
    std::unordered_map<std::string, size_t> taken;
    anchor = kNone;
    for (uint32_t i = 0; i < c.pieces.size(); ++i) {
        if (c.pieces[i].keyword.empty()) continue;
        if (cToB[i] != kNone) {
            anchor = i;
            continue;
        }
        const std::string gap = std::to_string(anchor) + ' ' + std::string(c.pieces[i].keyword);
        const auto it = gone.find(gap);
        if (it == gone.end()) continue;
        size_t& next = taken[gap];
        if (next < it->second.size()) {
            cToB[i] = it->second[next];
            bToC[it->second[next]] = i;
            ++next;
        }
    }

    // What becomes of each piece of the original: kept (kNone), gone
    // (kGone), or written from a statement of now.
    constexpr uint32_t kGone = kNone - 1;
    std::vector<uint32_t> fate(a.pieces.size(), kNone);
    std::vector<bool> placed(c.pieces.size(), false);
    std::vector<uint32_t> originalOf(c.pieces.size(), kNone);  // placed: its piece of the original
    std::unordered_map<std::string, uint32_t> messageEnd;      // message id now -> last piece
    for (uint32_t k = 0; k < a.pieces.size(); ++k) {
        const CPiece& piece = a.pieces[k];
        if (piece.keyword.empty()) continue;
        const uint32_t j = Find(b, piece.key);
        if (j == kNone) continue;  // the writer does not write it: kept as it stands
        const uint32_t i = bToC[j];
        if (i == kNone) {
            fate[k] = kGone;
            continue;
        }
        placed[i] = true;
        originalOf[i] = k;
        if (b.Text(b.pieces[j]) != c.Text(c.pieces[i])) fate[k] = i;
        if (!c.pieces[i].owner.empty()) messageEnd[c.pieces[i].owner] = k;
    }
    TakeBlankLinesAlong(
        original, a.pieces, [&](uint32_t k) { return fate[k] == kGone; },
        [&](uint32_t k) { fate[k] = kGone; });

    const CFileFacts facts = FactsOf(original, a.pieces);
    auto slotAfter = [&](uint32_t k) { return SlotAfter(original, a.pieces, k); };
    // Insertions after piece k (index k + 1; index 0: before the first piece).
    std::vector<std::vector<uint32_t>> inserted(a.pieces.size() + 1);
    std::unordered_map<std::string, uint32_t> newMessageAt;
    for (uint32_t i = 0; i < c.pieces.size(); ++i) {
        const CPiece& piece = c.pieces[i];
        if (piece.keyword.empty() || placed[i]) continue;
        // Unchanged, where the original has no statement for it (a header
        // line the file leaves out): nothing to write.
        if (cToB[i] != kNone && b.Text(b.pieces[cToB[i]]) == c.Text(piece)) continue;
        uint32_t slot = 0;
        if (piece.keyword == "SG_" && messageEnd.count(piece.owner)) {
            slot = slotAfter(messageEnd[piece.owner]);
        } else if (piece.keyword == "SG_" && newMessageAt.count(piece.owner)) {
            slot = newMessageAt[piece.owner];
        } else {
            slot = SlotOfKind(piece.keyword, original, a.pieces, facts);
            if (piece.keyword == "BO_") newMessageAt[piece.owner] = slot;
        }
        if (KeepsOrder(piece.keyword)) {
            // Before the one of its kind that follows it now, where the file
            // has that one.
            for (uint32_t n = i + 1; n < c.pieces.size(); ++n) {
                const CPiece& next = c.pieces[n];
                if (next.keyword.empty()) continue;
                if (next.keyword != piece.keyword) break;
                if (cToB[n] == kNone) continue;  // new too
                if (OrdersWith(piece.keyword, piece.key, next.key) && originalOf[n] != kNone &&
                    fate[originalOf[n]] != kGone)
                    slot = originalOf[n];
                break;
            }
        }
        inserted[slot].push_back(i);
    }

    std::string out;
    out.reserve(original.size() + now.size() / 16);
    auto emitInserted = [&](uint32_t slot) {
        for (const uint32_t i : inserted[slot]) {
            AppendNew(out, c.Text(c.pieces[i]), c.pieces[i].keyword, facts);
        }
    };
    emitInserted(0);
    for (uint32_t k = 0; k < a.pieces.size(); ++k) {
        const CPiece& piece = a.pieces[k];
        if (fate[k] == kNone) {
            out += a.Text(piece);
        } else if (fate[k] != kGone) {
            const uint32_t j = Find(b, piece.key);
            AppendChanged(out, a.Text(piece), b.Text(b.pieces[j]), c.Text(c.pieces[fate[k]]));
        }
        emitInserted(k + 1);
    }
    return out;
}

bool MergeLayoutSpans(std::string_view original, std::string_view asRead, std::string_view now,
                      std::string& out) {
    CLayoutIndex index;
    IndexText(original, index);
    CWrittenFor nowWritten;
    CWrittenFor asReadWritten;
    std::vector<CCopied> copied;
    return MergeSpans(original, index, asRead, now, out, nowWritten, asReadWritten, copied);
}

void CKeptLayout::Reset() {
    // Another file: the buffers of this one's saves go.
    m_strOriginal = std::string();
    m_strAsRead = std::string();
    m_strPending = std::string();
    m_strSpare = std::string();
    m_pIndex.reset();
    m_pPendingIndex.reset();
    m_pSpareIndex.reset();
    m_bHasOriginal = false;
    m_bHasAsRead = false;
    m_bWroteAnew = false;
    m_asReadTrace = CMessageTrace();
    m_pendingTrace = CMessageTrace();
    m_partTrace = CMessageTrace();
    m_strNowPart = std::string();
    m_strAsReadPart = std::string();
    ChangedAll();
    m_bHasTrace = false;
    m_bPendingTrace = false;
    m_bMarksMissed = false;
}

void CKeptLayout::TrackChanges(bool on) {
    m_bTracking = on;
    ChangedAll();
}

void CKeptLayout::Changed(const CMSGData& message) {
    if (!m_bAllChanged) m_changed.insert(&message);
}

void CKeptLayout::ChangedAll() {
    m_bAllChanged = true;
    m_changed.clear();
}

void CKeptLayout::SetOriginal(std::string bytes, bool tolerant) {
    Reset();
    m_strOriginal = std::move(bytes);
    m_bTolerant = tolerant;
    m_bHasOriginal = true;
}

void CKeptLayout::SetOriginal(std::string bytes, bool tolerant, const CDBCFileOperate& asRead) {
    SetOriginal(std::move(bytes), tolerant);
    BuildDbcText(asRead, m_strAsRead, m_asReadTrace);
    m_bHasAsRead = true;
    m_bHasTrace = true;
    m_bAllChanged = false;
    m_pIndex = NewIndex(m_strOriginal);
}

std::string CKeptLayout::BuildText(const CDBCFileOperate& db) {
    m_bWroteAnew = false;
    m_bWroteChangedOnly = false;
    if (m_pPendingIndex && m_pPendingIndex != m_pIndex) m_pSpareIndex = std::move(m_pPendingIndex);
    m_pPendingIndex.reset();
    m_bMarksMissed = false;
    // The writer's text in the buffer of an earlier one.
    std::string& now = m_strPending;
    if (!m_bHasOriginal) {
        now.clear();
        BuildDbcText(db, now);
        return std::move(now);
    }
    if (!m_bHasAsRead) {
        // The database as read, read again from the same bytes the same way.
        CDBCFileOperate scratch;
        CNullMessageSink sink;
        CReadOptions options;
        options.m_bTolerant = m_bTolerant;
        if (OpenDatabaseBytes(m_strOriginal, scratch, sink, nullptr, options) !=
            EOpenResult::kOpened) {
            m_bWroteAnew = true;
            now.clear();
            BuildDbcText(db, now);
            return std::move(now);
        }
        BuildDbcText(scratch, m_strAsRead);
        m_bHasAsRead = true;
    }
    // Only the changed messages' statements of both writer texts are
    // compared when they are known; the whole texts else.
    const bool parts = WriteNow(db);
    m_bWroteChangedOnly = parts;
    const std::string_view asReadText = parts ? m_strAsReadPart : m_strAsRead;
    const std::string_view nowText = parts ? m_strNowPart : now;
    if (!m_pIndex) m_pIndex = NewIndex(m_strOriginal);
    std::string text = std::move(m_strSpare);
    m_strSpare = std::string();
    CWrittenFor nowWritten;
    CWrittenFor asReadWritten;
    std::vector<CCopied> copied;
    // The merged statements are read back one by one in a plain file only:
    // else the reader may join a line the cutter takes as none to the
    // statement before it (a comment whose text starts on the next line,
    // even after a strict read), and the merged text is read back whole.
    const bool byStatement = m_pIndex->plain;
    bool checked = true;
    bool bySpans = false;
    // The spans merged, and the statements merged read back one by one.
    auto spansMerged = [&](std::string_view asReadSpans, std::string_view nowSpans) {
        nowWritten.clear();
        asReadWritten.clear();
        return MergeSpans(m_strOriginal, *m_pIndex, asReadSpans, nowSpans, text, nowWritten,
                          asReadWritten, copied) &&
               (!byStatement || (SpansReadAsWritten(nowSpans, nowWritten, m_bTolerant) &&
                                 SpansReadAsWritten(asReadSpans, asReadWritten, m_bTolerant)));
    };
    if (asReadText == nowText) {
        text = m_strOriginal;
        m_pPendingIndex = m_pIndex;
    } else if (!spansMerged(asReadText, nowText) &&
               // Without the unchanged messages between them, statements of
               // one span may fall in one span (two keys alike in it): the
               // spans of the whole texts.
               !(parts && spansMerged(m_strAsRead, now))) {
        // The whole texts merged, and read back whole.
        text = MergeLayout(m_strOriginal, m_strAsRead, now);
        checked = false;
    } else {
        bySpans = true;
        // The reader may take a file that is not plain otherwise than the
        // statement cutter (NUL bytes, text it joins to the statement before
        // it): its merged spans are read back whole rather than statement by
        // statement.
        checked = byStatement;
    }
    if (!checked && text != m_strOriginal && !ReadsAsWritten(text, now)) {
        // A statement of the original the merge could not tie to what the
        // database holds (text the reader took otherwise than it looks):
        // the file is written anew rather than as a file that reads otherwise.
        text = now;
        m_bWroteAnew = true;
        bySpans = false;
    }
    if (bySpans) {
        auto index = m_pSpareIndex ? std::move(m_pSpareIndex) : std::make_shared<CLayoutIndex>();
        m_pSpareIndex.reset();
        IndexMerged(m_strOriginal, *m_pIndex, text, copied, *index);
        m_pPendingIndex = std::move(index);
    }
    return text;
}

bool CKeptLayout::WriteNow(const CDBCFileOperate& db) {
    std::string& now = m_strPending;
    m_bPendingTrace = false;
    if (m_bTracking && m_bHasTrace && !m_bAllChanged) {
        m_strNowPart.clear();
        m_partTrace.m_pOnly = &m_changed;
        BuildDbcText(db, m_strNowPart, m_partTrace);
        m_partTrace.m_pOnly = nullptr;
        if (JoinNow()) {
            m_bPendingTrace = true;
            if (!m_bVerifyMarks) return true;
            std::string whole;
            BuildDbcText(db, whole);
            if (whole == now) return true;
            m_bMarksMissed = true;
        }
    }
    now.clear();
    if (m_bTracking) {
        BuildDbcText(db, now, m_pendingTrace);
        m_bPendingTrace = true;
    } else {
        BuildDbcText(db, now);
    }
    return false;
}

bool CKeptLayout::JoinNow() {
    const std::vector<CMessageTrace::CRun>& asReadRuns = m_asReadTrace.m_vecRuns;
    const std::string_view asRead = m_strAsRead;
    const std::string_view part = m_strNowPart;
    // Each message's runs as read in order: its first, and after each the next.
    std::unordered_map<const CMSGData*, uint32_t> cursor;
    cursor.reserve(asReadRuns.size() / 4);
    std::vector<uint32_t> next(asReadRuns.size(), kNone);
    for (auto r = static_cast<uint32_t>(asReadRuns.size()); r-- > 0;) {
        const auto [it, first] = cursor.try_emplace(asReadRuns[r].m_pMessage, r);
        if (!first) {
            next[r] = it->second;
            it->second = r;
        }
    }
    std::string& now = m_strPending;
    now.clear();
    now.reserve(asRead.size() + part.size());
    std::vector<CMessageTrace::CRun>& runs = m_pendingTrace.m_vecRuns;
    runs.clear();
    runs.reserve(m_partTrace.m_vecRuns.size());
    size_t at = 0;
    size_t taken = 0;
    for (const CMessageTrace::CRun& run : m_partTrace.m_vecRuns) {
        now.append(part, at, run.m_nBegin - at);
        const size_t begin = now.size();
        if (run.m_bSkipped) {
            const auto it = cursor.find(run.m_pMessage);
            if (it == cursor.end() || it->second == kNone) return false;
            const CMessageTrace::CRun& asReadRun = asReadRuns[it->second];
            it->second = next[it->second];
            now.append(asRead, asReadRun.m_nBegin, asReadRun.m_nEnd - asReadRun.m_nBegin);
            ++taken;
        } else {
            now.append(part, run.m_nBegin, run.m_nEnd - run.m_nBegin);
        }
        runs.push_back(
            {run.m_pMessage, static_cast<uint32_t>(begin), static_cast<uint32_t>(now.size())});
        at = run.m_nEnd;
    }
    now.append(part, at);
    // The text as read without the runs of the messages left out; all of
    // those runs were taken once each.
    m_strAsReadPart.clear();
    size_t from = 0;
    size_t left = 0;
    for (const CMessageTrace::CRun& run : asReadRuns) {
        if (m_changed.count(run.m_pMessage) != 0) continue;
        m_strAsReadPart.append(asRead, from, run.m_nBegin - from);
        from = run.m_nEnd;
        ++left;
    }
    m_strAsReadPart.append(asRead, from);
    return left == taken;
}

bool CKeptLayout::ReadsAsWritten(std::string_view text, std::string_view written) const {
    CNullMessageSink sink;
    CReadOptions options;
    options.m_bTolerant = m_bTolerant;
    CDBCFileOperate fromWritten;
    if (OpenDatabaseBytes(written, fromWritten, sink, nullptr, options) != EOpenResult::kOpened) {
        return true;  // nothing to hold the text against
    }
    CDBCFileOperate fromText;
    return OpenDatabaseBytes(text, fromText, sink, nullptr, options) == EOpenResult::kOpened &&
           CompareDatabases(fromWritten, fromText, nullptr);
}

void CKeptLayout::Saved(std::string written) {
    if (!m_bHasOriginal || !m_bHasAsRead) return;
    // The buffers of the file before and of the writer's text as read serve
    // the next save.
    m_strSpare = std::move(m_strOriginal);
    m_strOriginal = std::move(written);
    std::swap(m_strAsRead, m_strPending);
    m_strPending.clear();
    // What each message holds of the text as read, and nothing changed since.
    std::swap(m_asReadTrace, m_pendingTrace);
    m_bHasTrace = m_bPendingTrace;
    m_bPendingTrace = false;
    m_changed.clear();
    m_bAllChanged = !m_bHasTrace;
    // The index of the text written, if the save made one for it; the one
    // before serves the next.
    if (m_pIndex && m_pIndex != m_pPendingIndex) m_pSpareIndex = std::move(m_pIndex);
    m_pIndex = std::move(m_pPendingIndex);
    if (m_pIndex && !m_pIndex->pieces.empty() &&
        m_pIndex->pieces.back().end != m_strOriginal.size())
        m_pIndex.reset();
    if (m_pIndex && m_pIndex->pieces.empty() && !m_strOriginal.empty()) m_pIndex.reset();
}

bool CKeptLayout::IndexIsCurrent() const {
    if (!m_pIndex) return true;
    CLayoutIndex whole;
    IndexText(m_strOriginal, whole);
    const CLayoutIndex& kept = *m_pIndex;
    auto same = [](const CLayoutIndex::CPlace& a, const CLayoutIndex::CPlace& b) {
        return a.begin == b.begin && a.end == b.end && a.keyword == b.keyword &&
               a.keyEnd == b.keyEnd;
    };
    // What the file holds that the span merge leaves alone, the kept index
    // knows too (it may know more: it is not forgotten when such text goes).
    return std::equal(kept.pieces.begin(), kept.pieces.end(), whole.pieces.begin(),
                      whole.pieces.end(), same) &&
           (kept.quoteLeftOpen || !whole.quoteLeftOpen) &&
           (kept.messageIdOdd || !whole.messageIdOdd) &&
           (kept.loneCarriageReturn || !whole.loneCarriageReturn) && (!kept.plain || whole.plain);
}

}  // namespace kestrel
