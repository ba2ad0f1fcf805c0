/*
 * Runs the check subcommand. Each FILE is opened through OpenAndReport with its messages on
 * standard output, and a loaded file gets one line of node, message and signal counts. Every file
 * is tried. An I/O error sets exit code 2 for good, while a refusal sets 1 only if nothing worse
 * came first.
 */
#include <cstdio>

#include "Commands.h"
#include "OpenFile.h"

namespace kestrel::cli {

int RunCheck(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const bool tolerant = TakeTolerantFlag(args);
    if (args.empty()) {
        std::fputs("usage: kestrel-dbc check [--tolerant] FILE...\n", stderr);
        return 2;
    }
    int exitCode = 0;
    for (const std::string& path : args) {
        CDBCFileOperate db;
        switch (OpenAndReport(path, db, stdout, stdout, tolerant)) {
            case EOpenResult::kOpened:
                std::printf("%s: loaded: %zu nodes, %zu messages, %zu signals\n", path.c_str(),
                            db.m_arrNodes.size(), db.CountMessages(), db.CountSignals());
                break;
            case EOpenResult::kRefused:
                if (exitCode == 0) exitCode = 1;
                break;
            case EOpenResult::kIoError:
                exitCode = 2;
                break;
        }
    }
    return exitCode;
}

}  // namespace kestrel::cli
