// kestrel-dbc check and dump as a user runs them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "KestrelVersion.h"

namespace {

// Result of one run: the exit status, or -1 when popen failed or the child did not exit normally,
// and everything the child printed.
struct CRun {
    int exitCode;
    std::string out;
};

// Runs the program through the shell with the arguments appended unquoted, so the shell splits
// them at spaces and no path passed here may contain one. The "2>&1" merges standard error into
// the captured text, so warnings and results land in one string in the order the program wrote
// them.
CRun RunCli(const std::string& arguments) {
    const std::string command = std::string(KESTREL_CLI_PATH) + " " + arguments + " 2>&1";
    CRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    // WIFEXITED is false when a signal killed the child. The -1 keeps that case apart from any
    // real exit status, 0 to 255.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Adjacent string literals join at compile time. The trailing slash lets tests append bare names,
// for example kData + "overlap.dbc".
const std::string kData = KESTREL_TEST_DATA_DIR "/cli/";

// Table-driven run of check. Exit status 0 means a file loaded with warnings only, 1 means the
// reader refused a file, and 2 means a file could not be opened or the command line was wrong.
// With two files the test expects the higher status: overlap plus refused gives 1, and overlap
// plus the FIFO gives 2.
TEST(Cli, CheckPrintsMessagesSummariesAndExitCodes) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::string out;
    };
    const std::string overlap = kData + "overlap.dbc";
    const std::string refused = kData + "refused.dbc";
    const std::string kFolder = KESTREL_TEST_DATA_DIR "/cli";
    // Naming the folder after the process id keeps concurrent runs of this test from sharing the
    // FIFO.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("kestrel-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const std::string fifo = (scratch / "pipe.dbc").string();
    // mkfifo fails if pipe.dbc already exists, for example when a run with the same pid stopped
    // before remove_all. The ASSERT then ends the test. Nothing ever writes to this FIFO, so a
    // reader that opened it would wait, and the case below expects an immediate refusal instead.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Case cases[] = {
        {overlap, 0,
         overlap + ": Message   M is Overlaped\n" + overlap +
             ": loaded: 3 nodes, 1 messages, 2 signals\n"},
        {refused, 1,
         refused + ":3: Wide Sig out of range Please change it and try re-open with Kestrel+\n" +
             refused +
             ":3: Read DBC File Error.Please Send to Author kestrel-support@example.org to get "
             "support\n" +
             refused + ":3: note: signal Wide runs past byte 7\n" + refused + ":3: refused\n"},
        {overlap + " " + refused, 1, ""},
        {kData + "missing.dbc", 2,
         kData + "missing.dbc: Cannot open " + kData + "missing.dbc: No such file or directory\n"},
        // Only regular files are read: a folder, a FIFO or a device is refused at once.
        {kFolder, 2,
         kFolder + ": Cannot open " + kFolder + ": it is a folder, not a regular file\n"},
        {fifo, 2, fifo + ": Cannot open " + fifo + ": not a regular file\n"},
        {"/dev/zero", 2, "/dev/zero: Cannot open /dev/zero: not a regular file\n"},
        {overlap + " " + fifo, 2, ""},
        {"", 2, ""},
    };
    // An empty expected output means only the exit status is compared. The multi-file cases use
    // this, and so does the run with no file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CRun run = RunCli("check " + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (!c.out.empty()) {
            EXPECT_EQ(run.out, c.out);
        }
    }
    // An unknown command and an empty command line are both usage errors.
    EXPECT_EQ(RunCli("frobnicate").exitCode, 2);
    EXPECT_EQ(RunCli("").exitCode, 2);
    // Reached only if no ASSERT stopped the test earlier.
    std::filesystem::remove_all(scratch);
}

// --tolerant opens what the strict reader refuses and prints its warnings.
TEST(Cli, TolerantOpensAndPrintsWarnings) {
    const std::string file = kData + "tolerant.dbc";
    // The same file fails the strict reader with status 1, which shows that the warnings below
    // come from --tolerant alone.
    EXPECT_EQ(RunCli("check " + file).exitCode, 1);
    const CRun check = RunCli("check --tolerant " + file);
    EXPECT_EQ(check.exitCode, 0);
    // Warnings carry the source line number and come before the summary. The summary counts 3
    // nodes, which includes the node the reader added.
    EXPECT_EQ(check.out, file +
                             ":2: warning: transmitter \"EON\" of message M is not in the node "
                             "list; node EON added\n" +
                             file +
                             ":4: warning: no message has the identifier 7 (comment); kept as "
                             "text and written back as it is\n" +
                             file + ": loaded: 3 nodes, 1 messages, 1 signals\n");
    // This is the file refused in the first test because a signal runs past byte 7.
    EXPECT_EQ(RunCli("check --tolerant " + kData + "refused.dbc").exitCode, 0);

    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("kestrel-tolerant-" + std::to_string(::getpid()));
    // A round trip: the tolerant reader loads the file and convert writes it out. The dump of the
    // written file must still show the warning, the node marked as added by the reader, and the
    // comment text kept word for word.
    EXPECT_EQ(RunCli("convert --tolerant " + file + " " + out.string()).exitCode, 0);
    const CRun dump = RunCli("dump --tolerant " + out.string());
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_NE(dump.out.find("warning: no message has the identifier 7"), std::string::npos);
    EXPECT_NE(dump.out.find("\"added_by_reader\": true"), std::string::npos);
    // The C++ literal \\\" stands for the two characters \" that appear inside the dumped JSON
    // string.
    EXPECT_NE(dump.out.find("\"text\": \"CM_ BO_ 7 \\\"nobody\\\";\""), std::string::npos)
        << dump.out;
    std::filesystem::remove(out);
}

// Options before or after the command; help for the whole and for each command.
TEST(Cli, OptionsHelpAndVersion) {
    const std::string file = kData + "tolerant.dbc";
    // The run with the option after the file is the reference. The other two placements must print
    // exactly the same bytes.
    const CRun after = RunCli("check " + file + " --tolerant");
    EXPECT_EQ(after.exitCode, 0);
    for (const std::string& arguments : {"--tolerant check " + file, "check --tolerant " + file}) {
        SCOPED_TRACE(arguments);
        const CRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, after.out);
    }

    const CRun version = RunCli("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("kestrel-dbc ") + kestrel::kVersion + "\n");

    // Every command the program lists has its help, the same three ways.
    const CRun list = RunCli("--list-commands");
    // The list prints one command per line. Prefixing "\n" lets the first name match the same
    // "\nname\n" pattern as the rest.
    ASSERT_EQ(list.exitCode, 0);
    for (const char* name : {"check", "dump", "convert"}) {
        EXPECT_NE(("\n" + list.out).find("\n" + std::string(name) + "\n"), std::string::npos)
            << list.out;
    }
    const CRun help = RunCli("--help");
    EXPECT_EQ(help.exitCode, 0);
    size_t start = 0;
    // Walks the list line by line. A last line without a newline would not be visited.
    for (size_t end; (end = list.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string command = list.out.substr(start, end - start);
        SCOPED_TRACE(command);
        // The general help shows each command after two spaces and followed by a space, which
        // keeps names that are prefixes of others from matching.
        EXPECT_NE(help.out.find("\n  " + command + " "), std::string::npos) << help.out;
        const CRun commandHelp = RunCli("help " + command);
        EXPECT_EQ(commandHelp.exitCode, 0);
        // An rfind at position 0 is a prefix test: it returns 0 only when the usage line starts
        // the text.
        EXPECT_EQ(commandHelp.out.rfind("usage: kestrel-dbc " + command + " [--tolerant] ", 0), 0u)
            << commandHelp.out;
        EXPECT_EQ(RunCli(command + " --help").out, commandHelp.out);
        EXPECT_EQ(RunCli("--help " + command).out, commandHelp.out);
    }

    // Refusals: one line and exit status 2.
    for (const char* arguments : {"help frobnicate", "frobnicate", "--frobnicate check x"}) {
        SCOPED_TRACE(arguments);
        const CRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    }
}

TEST(Cli, DumpIsStableJson) {
    const CRun first = RunCli("dump " + kData + "overlap.dbc");
    ASSERT_EQ(first.exitCode, 0) << first.out;
    // The overlap warning goes to standard error, the JSON to standard output.
    const size_t json = first.out.find("{\n");
    ASSERT_NE(json, std::string::npos);
    const std::string body = first.out.substr(json);
    EXPECT_EQ(body, RunCli("dump " + kData + "overlap.dbc").out.substr(json));
    const char* keysInOrder[] = {
        "\"nodes\"",   "\"name\": \"A\"",           "\"messages\"",    "\"id\": 1",
        "\"signals\"", "\"name\": \"S\"",           "\"receivers\"",   "\"definitions\"",
        "\"network\"", "\"environment_variables\"", "\"value_tables\""};
    size_t at = 0;
    // Each search starts where the previous key was found, so the test passes only if the keys
    // appear in this order.
    for (const char* key : keysInOrder) {
        const size_t found = body.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
    EXPECT_EQ(RunCli("dump " + kData + "refused.dbc").exitCode, 1);
    EXPECT_EQ(RunCli("dump").exitCode, 2);

    // Whole numbers keep every digit, from -2^63 to 2^64 - 1.
    const CRun wide = RunCli("dump " + kData + "wide.dbc");
    ASSERT_EQ(wide.exitCode, 0) << wide.out;
    for (const char* part :
         {"\"minimum\": -9223372036854775808", "\"maximum\": 18446744073709551615",
          "\"value\": 9223372036854775808"}) {
        EXPECT_NE(wide.out.find(part), std::string::npos) << part << "\n" << wide.out;
    }
}

TEST(Cli, DiffPrintsLinesJsonAndExitCodes) {
    const std::string oldFile = kData + "diff-old.dbc";
    const std::string newFile = kData + "diff-new.dbc";
    struct Case {
        std::string arguments;
        int exitCode;
        std::string out;  // empty: not compared
    };
    // A lone "\n" is a marker meaning the output must be empty, since an empty string means not
    // compared. A leading "-" marks a removed element, "+" an added one, and "~" a field shown as
    // old -> new.
    const Case cases[] = {
        {oldFile + " " + oldFile, 0, "\n"},
        {oldFile + " " + newFile, 1,
         "- BU_ Gateway\n"
         "~ BO_ 0x1A0 ENGINE_DATA: size 8 -> 6\n"
         "~ BO_ 0x1A0 ENGINE_DATA: comment \"Engine\" -> \"Engine data\"\n"
         "~ SG_ ENGINE_DATA.Rpm: factor 0.25 -> 0.125\n"
         "+ SG_ ENGINE_DATA.OilTemp : 40|8@1+ (1,-40) [-40|215] \"degC\" Dash\n"
         "+ BO_ 0x200x BODY: 4 ECU\n"
         "+ SG_ BODY.Door : 0|1@1+ (1,0) [0|1] \"\" Dash\n"
         "- BO_ 0x200 BODY: 4 Gateway\n"
         "- SG_ BODY.Door : 0|1@1+ (1,0) [0|1] \"\" Dash\n"},
        {"--json " + oldFile + " " + oldFile, 0,
         "{\n  \"same\": true,\n  \"differences\": []\n}\n"},
        {"--tolerant " + newFile + " " + oldFile, 1, ""},
        {oldFile + " " + kData + "refused.dbc", 2, ""},
        {oldFile + " " + kData + "missing.dbc", 2, ""},
        {oldFile, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CRun run = RunCli("diff " + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.out == "\n") {
            EXPECT_EQ(run.out, "");
        } else if (!c.out.empty()) {
            EXPECT_EQ(run.out, c.out);
        }
    }
    // JSON names each field's old and new value, null for an absent one.
    const CRun json = RunCli("diff --json " + oldFile + " " + newFile);
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_NE(json.out.find("\"same\": false"), std::string::npos);
    // The exact indentation pins where the field entry sits inside its change object.
    EXPECT_NE(json.out.find("{\n          \"field\": \"size\",\n          \"old\": \"8\",\n"
                            "          \"new\": \"6\"\n        }"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"change\": \"added\",\n      \"element\": \"signal\",\n"
                            "      \"keyword\": \"SG_\",\n      \"name\": \"ENGINE_DATA.OilTemp\""),
              std::string::npos);
}

// The README's lines make git diff and git log -p --ext-diff print the comparison.
TEST(Cli, DiffIsGitsDiffForDbcFiles) {
    const std::filesystem::path repo =
        std::filesystem::temp_directory_path() / ("kestrel-git-" + std::to_string(::getpid()));
    // Clears a folder left by an earlier run with the same pid, so git init starts empty.
    std::filesystem::remove_all(repo);
    std::filesystem::create_directories(repo);
    // Each popen starts a new shell, so every command must first cd into the repository.
    // GIT_CONFIG_NOSYSTEM and a HOME inside the repository keep system and user settings out. The
    // -c options give commits an identity.
    const std::string git = "cd '" + repo.string() + "' && GIT_CONFIG_NOSYSTEM=1 HOME='" +
                            repo.string() + "' git -c user.name=t -c user.email=t@example.org ";
    // The same capture as RunCli, but for any shell command rather than the program.
    auto run = [](const std::string& command) {
        CRun result{-1, {}};
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (!pipe) return result;
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            result.out.append(buffer.data(), n);
        }
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    };
    ASSERT_EQ(run(git + "init -q .").exitCode, 0);
    // Git runs this command for every path whose diff attribute is kestrel.
    ASSERT_EQ(
        run(git + "config diff.kestrel.command '" + std::string(KESTREL_CLI_PATH) + " diff --git'")
            .exitCode,
        0);
    {
        // As a .gitattributes line, kept out of the history for this test.
        std::ofstream attributes(repo / ".git" / "info" / "attributes");
        attributes << "*.dbc diff=kestrel\n";
    }
    std::filesystem::copy_file(kData + "diff-old.dbc", repo / "car.dbc");
    ASSERT_EQ(run(git + "add . && " + git + "commit -q -m first").exitCode, 0);
    std::filesystem::copy_file(kData + "diff-new.dbc", repo / "car.dbc",
                               std::filesystem::copy_options::overwrite_existing);
    // git diff uses external drivers by default. The program prints its own header line naming
    // both sides.
    const CRun worktree = run(git + "diff");
    EXPECT_EQ(worktree.exitCode, 0) << worktree.out;
    EXPECT_NE(worktree.out.find("kestrel-dbc diff a/car.dbc b/car.dbc\n- BU_ Gateway\n"
                                "~ BO_ 0x1A0 ENGINE_DATA: size 8 -> 6\n"),
              std::string::npos)
        << worktree.out;
    ASSERT_EQ(run(git + "commit -q -a -m second").exitCode, 0);
    // log -p uses external drivers only with --ext-diff.
    const CRun log = run(git + "log -p --ext-diff --format=%s");
    EXPECT_EQ(log.exitCode, 0) << log.out;
    // The new file is compared with an empty database.
    EXPECT_NE(log.out.find("first\n\nkestrel-dbc diff a/car.dbc b/car.dbc\n+ BU_ ECU\n"),
              std::string::npos)
        << log.out;
    EXPECT_NE(log.out.find("~ SG_ ENGINE_DATA.Rpm: factor 0.25 -> 0.125\n"), std::string::npos);
    // No "@@" means git printed no textual hunk for car.dbc.
    EXPECT_EQ(log.out.find("@@"), std::string::npos);
    std::filesystem::remove_all(repo);
}

}  // namespace
