#include <cstdio>

#include "Commands.h"
#include "OpenFile.h"

namespace kestrel::cli {

// convert IN OUT: opens IN as the program does (reader, layout check, element
// keys), printing every message, and saves the database to OUT.
int RunConvert(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const bool tolerant = TakeTolerantFlag(args);
    if (args.size() != 2) {
        std::fputs("usage: kestrel-dbc convert [--tolerant] IN OUT\n", stderr);
        return 2;
    }
    const std::string& in = args[0];
    const std::string& out = args[1];
    CDBCFileOperate db;
    if (OpenAndReport(in, db, stdout, stdout, tolerant) != EOpenResult::kOpened) return 1;
    std::string error;
    if (SaveDatabase(db, out, &error) != ESaveResult::kSaved) {
        std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace kestrel::cli
