#include <algorithm>
#include <cstdio>

#include "Commands.h"
#include "OpenFile.h"
#include "core/writer/KeepLayout.h"

namespace kestrel::cli {

// convert IN OUT: opens IN as the program does (reader, layout check, element
// keys), printing every message, and saves the database to OUT. With
// --keep-layout OUT keeps IN's layout: what the writer writes as read is
// written as IN has it.
int RunConvert(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const bool tolerant = TakeTolerantFlag(args);
    const auto keepFlag = std::find(args.begin(), args.end(), "--keep-layout");
    const bool keepLayout = keepFlag != args.end();
    if (keepLayout) args.erase(std::remove(args.begin(), args.end(), "--keep-layout"), args.end());
    if (args.size() != 2) {
        std::fputs("usage: kestrel-dbc convert [--tolerant] [--keep-layout] IN OUT\n", stderr);
        return 2;
    }
    const std::string& in = args[0];
    const std::string& out = args[1];
    CDBCFileOperate db;
    CKeptLayout layout;
    if (OpenAndReport(in, db, stdout, stdout, tolerant, keepLayout ? &layout : nullptr) !=
        EOpenResult::kOpened) {
        return 1;
    }
    std::string error;
    if (SaveDatabase(db, out, &error, keepLayout ? &layout : nullptr) != ESaveResult::kSaved) {
        std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    if (keepLayout && layout.WroteAnew())
        std::fprintf(stderr, "%s: %s\n", out.c_str(), kLayoutNotKeptText);
    return 0;
}

}  // namespace kestrel::cli
