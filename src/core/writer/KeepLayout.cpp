#include "core/writer/KeepLayout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/document/DocumentCore.h"
#include "core/model/Compare.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {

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
    const auto it = std::find(kSectionOrder.begin(), kSectionOrder.end(), keyword);
    return static_cast<size_t>(it - kSectionOrder.begin());
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsMark(char c) {
    return c == ':' || c == '|' || c == '@' || c == '(' || c == ')' || c == ',' || c == '[' ||
           c == ']' || c == ';';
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
void Tokenize(std::string_view text, std::vector<CToken>& out, size_t limit = SIZE_MAX) {
    out.clear();
    size_t p = 0;
    while (p < text.size() && out.size() < limit) {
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
        } else {
            while (p < text.size() && !IsBlank(text[p]) && text[p] != '\n' && text[p] != '"' &&
                   !IsMark(text[p])) {
                ++p;
            }
        }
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
    return std::find(kFew.begin(), kFew.end(), keyword) == kFew.end();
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
    words.clear();
    for (const CToken& token : tokens) {
        const std::string_view t = statement.substr(token.begin, token.end - token.begin);
        if (t.size() != 1 || !IsMark(t[0])) words.push_back(t);
    }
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
    std::unordered_map<std::string, uint32_t> messageEnd;  // message id now -> last piece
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
        if (b.Text(b.pieces[j]) != c.Text(c.pieces[i])) fate[k] = i;
        if (!c.pieces[i].owner.empty()) messageEnd[c.pieces[i].owner] = k;
    }
    // A deleted message takes one of the blank lines around it along.
    for (uint32_t k = 1; k + 1 < a.pieces.size(); ++k) {
        if (fate[k] != kGone || a.pieces[k].keyword != "BO_") continue;
        uint32_t after = k + 1;
        while (after < a.pieces.size() && fate[after] == kGone) ++after;
        if (after < a.pieces.size() && a.pieces[after].keyword.empty() &&
            IsBlankLine(a.Text(a.pieces[after])) && a.pieces[k - 1].keyword.empty() &&
            IsBlankLine(a.Text(a.pieces[k - 1]))) {
            fate[after] = kGone;
        }
    }

    // Where new statements go: after the last statement of their kind.
    std::unordered_map<std::string_view, uint32_t> lastOfKind;
    std::string_view lineEnd = "\r\n";
    std::string_view signalIndent = " ";
    bool signalIndentSeen = false;
    bool messagesApart = false;
    for (uint32_t k = 0; k < a.pieces.size(); ++k) {
        const CPiece& piece = a.pieces[k];
        if (piece.keyword.empty()) continue;
        lastOfKind[piece.keyword] = k;
        // A message and its signals are one kind: what follows messages
        // follows the last of them, with or without signals.
        if (piece.keyword == "SG_" || piece.keyword == "BO_") {
            lastOfKind["BO_"] = k;
            lastOfKind["SG_"] = k;
        }
        if (piece.keyword == "BO_" && k > 0 && a.pieces[k - 1].keyword.empty() &&
            IsBlankLine(a.Text(a.pieces[k - 1]))) {
            messagesApart = true;
        }
        if (piece.keyword == "SG_" && !signalIndentSeen) {
            const std::string_view text = a.Text(piece);
            signalIndent = text.substr(0, text.find("SG_"));
            signalIndentSeen = true;
        }
    }
    const size_t firstNewline = original.find('\n');
    if (firstNewline != std::string_view::npos &&
        (firstNewline == 0 || original[firstNewline - 1] != '\r')) {
        lineEnd = "\n";
    }
    auto formatNew = [&](const CPiece& piece) {
        std::string_view text = c.Text(piece);
        std::string out;
        if (piece.keyword == "SG_") {
            out += signalIndent;
            text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
        }
        for (size_t p = 0; p < text.size();) {
            if (text.compare(p, 2, "\r\n") == 0) {
                out += lineEnd;
                p += 2;
            } else {
                out += text[p++];
            }
        }
        return out;
    };
    // The slot after piece k, past the lines a quote it leaves open runs over
    // (a comment with a blank line in it), so nothing lands inside a quote.
    auto slotAfter = [&](uint32_t k) {
        size_t quotes = 0;
        for (;;) {
            const std::string_view text = a.Text(a.pieces[k]);
            quotes += static_cast<size_t>(std::count(text.begin(), text.end(), '"'));
            if (quotes % 2 == 0 || k + 1 >= a.pieces.size() || !a.pieces[k + 1].keyword.empty()) {
                return k + 1;
            }
            ++k;
        }
    };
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
            // After the last of its kind, else after the last of the kinds
            // written before it.
            for (size_t rank = SectionRank(piece.keyword) + 1; rank-- > 0;) {
                if (rank >= kSectionOrder.size()) continue;
                const auto it = lastOfKind.find(kSectionOrder[rank]);
                if (it != lastOfKind.end()) {
                    slot = slotAfter(it->second);
                    break;
                }
            }
            // What the writer puts after the messages stays after them (a
            // file with its comments on top): readers that look a message up
            // as they go find it defined.
            const auto messages = lastOfKind.find("BO_");
            if (SectionRank(piece.keyword) > SectionRank("SG_") && messages != lastOfKind.end()) {
                slot = std::max(slot, slotAfter(messages->second));
            }
            if (piece.keyword == "BO_") newMessageAt[piece.owner] = slot;
        }
        inserted[slot].push_back(i);
    }

    std::string out;
    out.reserve(original.size() + now.size() / 16);
    auto emitInserted = [&](uint32_t slot) {
        for (const uint32_t i : inserted[slot]) {
            // A last line without a line end gets one before a new statement.
            if (!out.empty() && out.back() != '\n') out += lineEnd;
            if (c.pieces[i].keyword == "BO_" && messagesApart) out += lineEnd;
            out += formatNew(c.pieces[i]);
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

void CKeptLayout::Reset() {
    m_strOriginal.clear();
    m_strAsRead.clear();
    m_strPending.clear();
    m_bHasOriginal = false;
    m_bHasAsRead = false;
    m_bWroteAnew = false;
}

void CKeptLayout::SetOriginal(std::string bytes, bool tolerant) {
    Reset();
    m_strOriginal = std::move(bytes);
    m_bTolerant = tolerant;
    m_bHasOriginal = true;
}

std::string CKeptLayout::BuildText(const CDBCFileOperate& db) {
    m_bWroteAnew = false;
    std::string now;
    BuildDbcText(db, now);
    if (!m_bHasOriginal) return now;
    if (!m_bHasAsRead) {
        // The database as read, read again from the same bytes the same way.
        CDBCFileOperate scratch;
        CNullMessageSink sink;
        CReadOptions options;
        options.m_bTolerant = m_bTolerant;
        if (OpenDatabaseBytes(m_strOriginal, scratch, sink, nullptr, options) !=
            EOpenResult::kOpened) {
            m_bWroteAnew = true;
            return now;
        }
        BuildDbcText(scratch, m_strAsRead);
        m_bHasAsRead = true;
    }
    std::string text = MergeLayout(m_strOriginal, m_strAsRead, now);
    if (text != m_strOriginal && !ReadsAsWritten(text, now)) {
        // A statement of the original the merge could not tie to what the
        // database holds (text the reader took otherwise than it looks):
        // the file is written anew rather than as a file that reads otherwise.
        text = now;
        m_bWroteAnew = true;
    }
    m_strPending = std::move(now);
    return text;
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
    m_strOriginal = std::move(written);
    m_strAsRead = std::move(m_strPending);
    m_strPending.clear();
}

}  // namespace kestrel
