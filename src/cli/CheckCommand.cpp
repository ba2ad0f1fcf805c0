#include <cstdio>

#include "Commands.h"
#include "PrintingSink.h"
#include "document/DocumentCore.h"
#include "model/Database.h"

namespace kestrel::cli {

int RunCheck(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fputs("usage: kestrel-dbc check FILE...\n", stderr);
        return 2;
    }
    int exitCode = 0;
    for (const std::string& path : args) {
        std::string error;
        CDBCFileOperate db;
        CPrintingSink sink(path, stdout);
        const EOpenResult result = OpenDatabase(path, db, sink, &error);
        if (result == EOpenResult::kIoError) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            exitCode = 2;
            continue;
        }
        if (result == EOpenResult::kOpened) {
            std::printf("%s: loaded: %zu nodes, %zu messages, %zu signals\n", path.c_str(),
                        db.m_arrNodes.size(), db.CountMessages(), db.CountSignals());
        } else {
            std::printf("%s:%ld: refused\n", path.c_str(), db.LastLoadLine());
            if (exitCode == 0) exitCode = 1;
        }
    }
    return exitCode;
}

}  // namespace kestrel::cli
