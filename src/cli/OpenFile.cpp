/*
 * Opens a database with a printing sink and the tolerant and keep-layout options, then reports the
 * outcome: an I/O error goes to standard error, a refusal to the refusal stream with the line
 * where loading stopped. Also strips the --tolerant flag from argument lists.
 */
#include "OpenFile.h"

#include <algorithm>

#include "PrintingSink.h"
#include "core/text/CodePage.h"

namespace kestrel::cli {

EOpenResult OpenAndReport(const std::string& path, CDBCFileOperate& db, std::FILE* messages,
                          std::FILE* refusals, bool tolerant, CKeptLayout* keepLayout) {
    std::string error;
    CPrintingSink sink(path, messages);
    CReadOptions options;
    options.m_bTolerant = tolerant;
    options.m_pKeepLayout = keepLayout;
    const EOpenResult result = OpenDatabase(path, db, sink, &error, options);
    if (result == EOpenResult::kIoError) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    } else if (result == EOpenResult::kRefused) {
        // The note line is written only when a reason was recorded; the refused line always
        // follows it.
        if (!db.LastLoadReason().empty()) {
            std::fprintf(refusals, "%s:%ld: note: %s\n", path.c_str(), db.LastLoadLine(),
                         CodePageToUtf8(db.LastLoadReason()).c_str());
        }
        std::fprintf(refusals, "%s:%ld: refused\n", path.c_str(), db.LastLoadLine());
    }
    return result;
}

bool TakeTolerantFlag(std::vector<std::string>& args) {
    const auto it = std::find(args.begin(), args.end(), "--tolerant");
    if (it == args.end()) return false;
    // Every copy of the flag is removed, so a repeated --tolerant leaves none behind.
    args.erase(std::remove(args.begin(), args.end(), "--tolerant"), args.end());
    return true;
}

}  // namespace kestrel::cli
