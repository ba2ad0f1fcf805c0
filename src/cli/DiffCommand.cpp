// kestrel-dbc diff: what changed from one database to another, one line a
// difference (or JSON); also git's external diff for DBC files.

#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "JsonWriter.h"
#include "OpenFile.h"
#include "core/diff/Diff.h"
#include "core/model/Database.h"
#include "core/text/CodePage.h"

namespace kestrel::cli {

namespace {

// The second form is the seven-argument call git makes for an external diff.
constexpr const char* kUsage =
    "usage: kestrel-dbc diff [--tolerant] [--json] OLD NEW\n"
    "       kestrel-dbc diff [--tolerant] --git PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX "
    "NEW-MODE\n";

// Removes only the first match, so a repeated flag stays behind and fails the count check: "diff
// --json --json A B" leaves three arguments and exits 2.
bool TakeFlag(std::vector<std::string>& args, const char* flag) {
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it == flag) {
            args.erase(it);
            return true;
        }
    }
    return false;
}

// A field's text for JSON: null when the field is absent.
void JsonField(CJsonWriter& json, const char* key, const std::string& text) {
    json.Key(key);
    // An empty string is written as null too.
    if (text.empty()) {
        json.Null();
    } else {
        json.Text(text);
    }
}

// "same" is true only with no entries; each difference carries change, element, keyword and name,
// plus the keys its kind adds.
void WriteJson(const std::vector<diff::CDiffEntry>& entries, std::string& out) {
    CJsonWriter json(out);
    json.BeginObject();
    json.Key("same");
    json.Bool(entries.empty());
    json.Key("differences");
    json.BeginArray();
    for (const diff::CDiffEntry& entry : entries) {
        json.BeginObject();
        json.Key("change");
        json.Text(diff::ChangeName(entry.m_change));
        json.Key("element");
        json.Text(diff::ItemName(entry.m_item));
        json.Key("keyword");
        json.Text(entry.m_szKeyword);
        json.Key("name");
        json.Text(entry.m_szLabel);
        // Added and removed entries carry the element's text, renamed ones the new name, changed
        // ones an array of per-field old and new values.
        switch (entry.m_change) {
            case diff::EChange::kAdded:
            case diff::EChange::kRemoved:
                json.Key("text");
                json.Text(entry.m_szText);
                break;
            case diff::EChange::kRenamed:
                json.Key("new_name");
                json.Text(entry.m_szNewLabel);
                break;
            case diff::EChange::kChanged:
                json.Key("fields");
                json.BeginArray();
                for (const diff::CFieldChange& field : entry.m_vecFields) {
                    json.BeginObject();
                    json.Key("field");
                    json.Text(field.m_szField);
                    JsonField(json, "old", field.m_szOld);
                    JsonField(json, "new", field.m_szNew);
                    json.EndObject();
                }
                json.EndArray();
                break;
        }
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    out += '\n';
}

// Each entry's lines are converted from the DBC code page to UTF-8, one per output line.
void AppendLines(const std::vector<diff::CDiffEntry>& entries, std::string& out) {
    std::vector<std::string> lines;
    for (const diff::CDiffEntry& entry : entries) {
        lines.clear();
        diff::AppendEntryLines(entry, lines);
        for (const std::string& line : lines) {
            out += CodePageToUtf8(line);
            out += '\n';
        }
    }
}

// Opens one side; git names a side that does not exist /dev/null, which is
// an empty database. Messages and refusals go to standard error.
EOpenResult OpenSide(const std::string& path, CDBCFileOperate& db, bool tolerant, bool git) {
    // Only under --git; otherwise /dev/null is opened like any other path.
    if (git && path == "/dev/null") return EOpenResult::kOpened;
    return OpenAndReport(path, db, stderr, stderr, tolerant);
}

}  // namespace

int RunDiff(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    // Flags are removed wherever they appear, before the remaining arguments are counted.
    const bool tolerant = TakeTolerantFlag(args);
    const bool json = TakeFlag(args, "--json");
    const bool git = TakeFlag(args, "--git");
    // git runs an external diff as: PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE.
    if (git ? args.size() != 7 : args.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // In git's form args[0] is the repository path, and the hex and mode arguments are not read.
    const std::string& oldPath = git ? args[1] : args[0];
    const std::string& newPath = git ? args[4] : args[1];
    CDBCFileOperate oldDb;
    CDBCFileOperate newDb;
    // Old is opened before new, and the first failure returns 2 without opening the other; a
    // refusal is 2, not 1, because 1 means the databases differ.
    for (const auto& [path, db] : {std::pair{&oldPath, &oldDb}, std::pair{&newPath, &newDb}}) {
        const EOpenResult result = OpenSide(*path, *db, tolerant, git);
        if (result == EOpenResult::kIoError) return 2;
        if (result == EOpenResult::kRefused) {
            std::fprintf(stderr, "kestrel-dbc diff: %s was refused; --tolerant opens it\n",
                         path->c_str());
            return 2;
        }
    }
    const std::vector<diff::CDiffEntry> entries = diff::DiffDatabases(oldDb, newDb);
    std::string out;
    if (json) {
        WriteJson(entries, out);
    } else {
        // The header names the repository path on both sides.
        if (git) out += "kestrel-dbc diff a/" + args[0] + " b/" + args[0] + "\n";
        AppendLines(entries, out);
        if (git && entries.empty()) out += "(same database)\n";
    }
    // The output is built whole, then written in one call.
    std::fwrite(out.data(), 1, out.size(), stdout);
    // git takes any status but 0 for an external diff that failed.
    if (git) return 0;
    // Outside git mode, 1 means at least one difference.
    return entries.empty() ? 0 : 1;
}

}  // namespace kestrel::cli
