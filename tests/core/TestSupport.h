#pragma once
// Shared helpers of the core tests: a sink that records messages and a loader
// for DBC text written in the test.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/Database.h"
#include "core/model/MessageSink.h"

namespace kestrel::test {

// The .dbc files below the corpus folder (or its subfolder sub), sorted; none
// when the folder is missing.
inline std::vector<std::filesystem::path> CorpusFiles(std::string_view sub = {}) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(KESTREL_CORPUS_DIR) / sub;
    if (!std::filesystem::is_directory(dir)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().extension() == ".dbc") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The bytes of a file, whole.
inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first interpreter that can import canmatrix, or empty.
inline std::string PythonWithCanmatrix() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe =
            std::string(python) + " -c 'import canmatrix.formats' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return python;
    }
    return {};
}

struct CRecordedMessage {
    std::string text;
    long line;
    bool operator==(const CRecordedMessage&) const = default;
};

class CRecordingSink final : public IMessageSink {
  public:
    void ShowMessage(const std::string& text, long line) override {
        messages.push_back({text, line});
        reasons.emplace_back();
        if (grouping) ++grouped;
    }
    void ShowRefusal(const std::string& text, long line, const std::string& reason) override {
        messages.push_back({text, line});
        reasons.push_back(reason);
    }
    void BeginGroup() override {
        ++groups;
        grouping = true;
    }
    void EndGroup() override { grouping = false; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& m : messages) texts.push_back(m.text);
        return texts;
    }
    std::vector<CRecordedMessage> messages;
    std::vector<std::string> reasons;  // one per message; empty when none was given
    int groups = 0;                    // groups begun
    int grouped = 0;                   // messages shown inside a group
    bool grouping = false;
};

// Records the tolerant reader's warnings apart from the messages (and the
// reasons of refusals).
class CWarningSink final : public IMessageSink {
  public:
    void ShowMessage(const std::string& text, long line) override {
        messages.push_back({text, line});
    }
    void ShowRefusal(const std::string& text, long line, const std::string& reason) override {
        messages.push_back({text, line});
        reasons.push_back(reason);
    }
    void ShowWarning(const std::string& text, long line) override {
        warnings.push_back({text, line});
    }
    bool Warned(std::string_view part) const {
        return std::any_of(warnings.begin(), warnings.end(), [&](const CRecordedMessage& m) {
            return m.text.find(part) != std::string::npos;
        });
    }
    std::vector<CRecordedMessage> messages;
    std::vector<std::string> reasons;
    std::vector<CRecordedMessage> warnings;
};

struct CLoaded {
    std::unique_ptr<CDBCFileOperate> db = std::make_unique<CDBCFileOperate>();
    CRecordingSink sink;
    int result = 0;
};

// Loads text whose lines are joined with "\r\n" unless the text brings its own.
inline std::unique_ptr<CLoaded> LoadText(std::string_view text) {
    auto loaded = std::make_unique<CLoaded>();
    loaded->result = loaded->db->Load(text, loaded->sink);
    return loaded;
}

// Joins lines with CR LF, ending the last one too.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (auto line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// The lines of a text joined with CR LF (as Lines writes them), without their ends.
inline std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 2);
    }
    return lines;
}

inline const std::string kReadError =
    "Read DBC File Error.Please Send to Author kestrel-support@example.org to get support";
inline const std::string kVersionError =
    "Not support dbc version Please Send to Author kestrel-support@example.org to get support";

}  // namespace kestrel::test
