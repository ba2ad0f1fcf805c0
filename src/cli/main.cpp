// kestrel-dbc: the database core from the command line.

#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: kestrel-dbc check FILE...     read each file, print its messages and a summary\n"
        "       kestrel-dbc dump FILE         print the loaded database as JSON\n"
        "       kestrel-dbc convert IN OUT    open IN and save it as OUT\n"
        "       kestrel-dbc diff OLD NEW      print what changed (--json; --git as git's diff)\n"
        "  --tolerant  (with any command) read with the tolerant reader: open what the strict\n"
        "              reader refuses, print each such case as FILE:LINE: warning: TEXT\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "check") return kestrel::cli::RunCheck(args);
    if (command == "dump") return kestrel::cli::RunDump(args);
    if (command == "convert") return kestrel::cli::RunConvert(args);
    if (command == "diff") return kestrel::cli::RunDiff(args);
    if (command == "-h" || command == "--help" || command == "help") {
        PrintUsage(stdout);
        return 0;
    }
    std::fprintf(stderr, "kestrel-dbc: unknown command '%s'\n", command.c_str());
    PrintUsage(stderr);
    return 2;
}
