// kestrel-dbc: the database core from the command line.
//
//   kestrel-dbc [OPTION...] COMMAND [ARGUMENT...]   options before or after the command
//   kestrel-dbc help [COMMAND]                      the general or a command's help
//   kestrel-dbc --version
//
// The commands are the table below, one line each: the usage lines, the help
// and the shell completion (through --list-commands) follow it.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "KestrelVersion.h"

namespace {

// One row of the command table; run receives the words after the command name, with any --tolerant
// given before the command placed in front, and returns the exit status.
struct SCommand {
    const char* name;
    const char* arguments;  // after the name in the usage line
    const char* summary;    // what it does, in one line
    int (*run)(const std::vector<std::string>& args);
};

// clang-format off
const SCommand kCommands[] = {
    {"check",   "FILE...", "read each file as the program does; print its messages and a summary", kestrel::cli::RunCheck},
    {"dump",    "FILE",    "print the loaded database as JSON (stable key order)", kestrel::cli::RunDump},
    {"convert", "[--keep-layout] IN OUT", "open IN as the program does and save it as OUT (--keep-layout: in IN's own layout)", kestrel::cli::RunConvert},
    {"diff",    "[--json | --git] OLD NEW", "print what changed from OLD to NEW (--json for scripts, --git as git's diff)", kestrel::cli::RunDiff},
};
// clang-format on

constexpr const char* kOptionsHelp =
    "options (before or after the command):\n"
    "  --tolerant     read with the tolerant reader: open what the strict reader\n"
    "                 refuses, print each such case as FILE:LINE: warning: TEXT\n"
    "  -h, --help     print the help (of the command, after one)\n";

constexpr const char* kExitHelp =
    "exit status: 0 when every file loaded (or was written), 1 when a file was\n"
    "refused or could not be written, 2 for a usage or I/O error\n";

// Exact, case-sensitive search of the table; nullptr for an unknown name, which the callers turn
// into exit status 2.
const SCommand* FindCommand(const std::string& name) {
    for (const SCommand& command : kCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

std::string Synopsis(const SCommand& command) {
    return std::string(command.name) + " " + command.arguments;
}

void PrintUsage(std::FILE* out) {
    size_t width = 0;
    // The longest synopsis sets the column width so all summaries start in one column: "convert
    // [--keep-layout] IN OUT" has 30 characters, so the other synopses are padded to 30.
    for (const SCommand& command : kCommands) width = std::max(width, Synopsis(command).size());
    std::fputs(
        "usage: kestrel-dbc [--tolerant] COMMAND ARGUMENT...\n"
        "       kestrel-dbc help [COMMAND] | --help | --version\n"
        "commands:\n",
        out);
    for (const SCommand& command : kCommands) {
        // The * takes the width as an int argument and the - pads on the right.
        std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), Synopsis(command).c_str(),
                     command.summary);
    }
    std::fputs(kOptionsHelp, out);
    std::fputs("  -V, --version  print the version\n", out);
    std::fputs(kExitHelp, out);
}

void PrintCommandHelp(const SCommand& command) {
    std::printf("usage: kestrel-dbc %s [--tolerant] %s\n%s\n", command.name, command.arguments,
                command.summary);
    std::fputs(kOptionsHelp, stdout);
    std::fputs(kExitHelp, stdout);
}

int UnknownCommand(const std::string& name) {
    std::fprintf(stderr, "kestrel-dbc: unknown command '%s' (see kestrel-dbc --help)\n",
                 name.c_str());
    return 2;
}

bool IsHelp(const std::string& argument) {
    return argument == "-h" || argument == "--help";
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0], the program's own name, is left out.
    const std::vector<std::string> words(argv + 1, argv + argc);
    // The options before the command: --tolerant goes on to the command, the
    // others are answered here.
    std::vector<std::string> args;
    bool help = false;
    size_t next = 0;
    // The scan stops at the first word that is not an option and takes it as the command; -V and
    // --list-commands end the program at once, whatever follows them.
    for (; next < words.size(); ++next) {
        const std::string& word = words[next];
        if (word == "--tolerant") {
            args.push_back(word);
        } else if (IsHelp(word)) {
            help = true;
        } else if (word == "-V" || word == "--version") {
            std::printf("kestrel-dbc %s\n", kestrel::kVersion);
            return 0;
        } else if (word == "--list-commands") {  // for the shell completion
            for (const SCommand& command : kCommands) std::printf("%s\n", command.name);
            return 0;
        } else if (word.size() > 1 && word[0] == '-') {
            std::fprintf(stderr, "kestrel-dbc: unknown option '%s' (see kestrel-dbc --help)\n",
                         word.c_str());
            return 2;
        } else {
            break;
        }
    }
    // No command given: a help request prints the usage to standard output with status 0, anything
    // else prints it to standard error with status 2.
    if (next == words.size()) {
        PrintUsage(help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const std::string& name = words[next++];
    // "help" is not in the table; with a command name after it, that command's help is printed and
    // any further words are ignored.
    if (name == "help") {
        if (next == words.size()) {
            PrintUsage(stdout);
            return 0;
        }
        const SCommand* command = FindCommand(words[next]);
        // An unknown name after help is a usage error, status 2.
        if (command == nullptr) return UnknownCommand(words[next]);
        PrintCommandHelp(*command);
        return 0;
    }
    const SCommand* command = FindCommand(name);
    if (command == nullptr) return UnknownCommand(name);
    // The words after the command follow the --tolerant taken from before it, so the command sees
    // the flag whichever side it was given on.
    args.insert(args.end(), words.begin() + static_cast<std::ptrdiff_t>(next), words.end());
    // A -h or --help on either side of the command prints that command's help instead of running
    // it, even where it stands in an argument's place.
    if (help || std::any_of(args.begin(), args.end(), IsHelp)) {
        PrintCommandHelp(*command);
        return 0;
    }
    // The command's return value becomes the process exit status.
    return command->run(args);
}
