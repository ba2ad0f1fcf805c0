#include "OpenFile.h"

#include "PrintingSink.h"
#include "text/CodePage.h"

namespace kestrel::cli {

EOpenResult OpenAndReport(const std::string& path, CDBCFileOperate& db, std::FILE* messages,
                          std::FILE* refusals) {
    std::string error;
    CPrintingSink sink(path, messages);
    const EOpenResult result = OpenDatabase(path, db, sink, &error);
    if (result == EOpenResult::kIoError) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    } else if (result == EOpenResult::kRefused) {
        if (!db.LastLoadReason().empty()) {
            std::fprintf(refusals, "%s:%ld: note: %s\n", path.c_str(), db.LastLoadLine(),
                         CodePageToUtf8(db.LastLoadReason()).c_str());
        }
        std::fprintf(refusals, "%s:%ld: refused\n", path.c_str(), db.LastLoadLine());
    }
    return result;
}

}  // namespace kestrel::cli
