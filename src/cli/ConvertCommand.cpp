#include <cstdio>

#include "Commands.h"
#include "PrintingSink.h"
#include "document/DocumentCore.h"
#include "model/Database.h"

namespace kestrel::cli {

// convert IN OUT: opens IN as the program does (reader, layout check, element
// keys), printing every message, and saves the database to OUT.
int RunConvert(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fputs("usage: kestrel-dbc convert IN OUT\n", stderr);
        return 2;
    }
    const std::string& in = args[0];
    const std::string& out = args[1];
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(in, bytes, &error)) {
        std::fprintf(stderr, "%s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    CDBCFileOperate db;
    CPrintingSink sink(in, stdout);
    if (OpenDatabaseBytes(bytes, db, sink) != EOpenResult::kOpened) {
        std::printf("%s:%ld: refused\n", in.c_str(), db.LastLoadLine());
        return 1;
    }
    if (SaveDatabase(db, out, &error) != ESaveResult::kSaved) {
        std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace kestrel::cli
