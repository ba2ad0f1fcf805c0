// The window-free document steps: opening (read, layout check, element keys),
// saving (only with nodes, through a new file that replaces the old one only
// when complete) and the command line's convert.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

// Writes the bytes exactly as given, in binary mode. Failures here are not reported.
void WriteAll(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder for one test, removed afterwards.
class DocumentFiles : public testing::Test {
  protected:
    // `mkdtemp` fills in the XXXXXX part of `pattern` in place and creates the folder. A failure
    // stops the test before it runs.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrel-doc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    // Owner permissions are restored on the folder first, so that `remove_all` can enter a folder
    // a test locked. The `error_code` overloads keep cleanup from throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    // The folder's file names, sorted, so that tests can check no stray file was left beside the
    // target.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path m_dir;
};

// There is no VERSION, NS_ or BS_ line. The node comment holds the bytes 0xE9 and 0x80, which do
// not form valid UTF-8, to show that bytes beyond ASCII survive a save.
const std::string kSmall = test::Lines({
    "BU_: A",
    "BO_ 1 M: 8 A",
    " SG_ S : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX",
    "CM_ BU_ A \"caf\xe9 \x80\";",
});

// In Msg1, S1 covers bits 0 to 7 and S2 covers bits 7 to 10. In Three, three signals overlap in
// several pairs but give one warning. Clean is laid out edge to edge. Single fills the frame with
// one signal. In Msg4, S1 is Motorola 7|16 and covers bytes 0 and 1, so it overlaps S2 at bits 8
// to 15. Node A's messages are checked before B's.
TEST(Document, LayoutCheckWarnsOncePerOverlappingMessageInNodeAndMessageOrder) {
    const std::string text = test::Lines({
        "BU_: A B",
        "BO_ 1 Msg1: 8 A",
        " SG_ S1 : 0|8@1+ (1,0) [0|0] \"\" B",
        " SG_ S2 : 7|4@1+ (1,0) [0|0] \"\" B",
        "BO_ 2 Clean: 8 A",
        " SG_ S1 : 0|8@1+ (1,0) [0|0] \"\" B",
        " SG_ S2 : 8|8@1+ (1,0) [0|0] \"\" B",
        "BO_ 3 Three: 8 A",
        " SG_ S1 : 0|16@1+ (1,0) [0|0] \"\" B",
        " SG_ S2 : 4|8@1+ (1,0) [0|0] \"\" B",
        " SG_ S3 : 8|8@1+ (1,0) [0|0] \"\" B",
        "BO_ 4 Single: 8 A",
        " SG_ S1 : 0|64@1+ (1,0) [0|0] \"\" B",
        "BO_ 5 Msg4: 8 B",
        " SG_ S1 : 7|16@0+ (1,0) [0|0] \"\" A",
        " SG_ S2 : 8|8@1+ (1,0) [0|0] \"\" A",
    });
    CDBCFileOperate db;
    test::CRecordingSink sink;
    ASSERT_EQ(OpenDatabaseBytes(text, db, sink), EOpenResult::kOpened);
    const std::vector<test::CRecordedMessage> expected = {
        {"Message   Msg1 is Overlaped", 0},
        {"Message   Three is Overlaped", 0},
        {"Message   Msg4 is Overlaped", 0},
    };
    EXPECT_EQ(sink.messages, expected);
    // One group, which the window shows as one box.
    EXPECT_EQ(sink.groups, 1);
    // The three warnings arrive inside one group, and the group is closed by the end of the open.
    EXPECT_EQ(sink.grouped, 3);
    EXPECT_FALSE(sink.grouping);
    // The signals are sorted by start bit and the overlapping ones marked.
    const CMSGData& three = *db.m_arrNodes[0]->m_arrMessages[2];
    // Three's start bits are 0, 4 and 8, so the start-bit order matches the declaration order.
    // Clean's first signal is not marked, while Msg1's second signal is.
    EXPECT_EQ(three.m_vecSignalOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(db.m_arrNodes[0]->m_arrMessages[1]->m_arrSignals[0]->m_bOverlapped, 0);
    EXPECT_EQ(db.m_arrNodes[0]->m_arrMessages[0]->m_arrSignals[1]->m_bOverlapped, 1);
}

TEST(Document, OpeningAssignsKeysAndMarksTheDatabaseAsHavingContent) {
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(OpenDatabaseBytes(kSmall, db, sink), EOpenResult::kOpened);
    EXPECT_EQ(db.m_bHasNodes, 1);
    // Two nodes (A and the pseudo-node), at most one message each.
    EXPECT_EQ(db.m_keyLayout, CDBCFileOperate::ComputeKeyLayout(2, 1));
    // The node A and the pseudo-node hold these keys. The message and its signal have keys that
    // differ by one.
    EXPECT_EQ(db.m_arrNodes[0]->m_nKey, 0x20000000u);
    EXPECT_EQ(db.m_arrNodes[1]->m_nKey, 0x40000000u);
    EXPECT_EQ(db.m_arrNodes[0]->m_arrMessages[0]->m_nKey, 0x30000000u);
    EXPECT_EQ(db.m_arrNodes[0]->m_arrMessages[0]->m_arrSignals[0]->m_nKey, 0x30000001u);
}

// The SIG_GROUP_ line makes the strict open refuse the file. Only the read error is reported, with
// no overlap message for S1 (bits 0 to 7) and S2 (bits 4 to 11). `m_bHasNodes` stays 0, which is
// the state a save turns down.
TEST(Document, RefusedFileShowsNoOverlapAndCannotBeSaved) {
    const std::string text = test::Lines({
        "BU_: A",
        "BO_ 1 M: 8 A",
        " SG_ S1 : 0|8@1+ (1,0) [0|0] \"\" A",
        " SG_ S2 : 4|8@1+ (1,0) [0|0] \"\" A",
        "SIG_GROUP_ 1 G 1 : S1;",
    });
    CDBCFileOperate db;
    test::CRecordingSink sink;
    EXPECT_EQ(OpenDatabaseBytes(text, db, sink), EOpenResult::kRefused);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{test::kReadError});
    EXPECT_EQ(db.m_bHasNodes, 0);
}

// A missing path and a folder both fail as I/O errors. For the missing file, the error text names
// the path.
TEST_F(DocumentFiles, OpenReportsFilesThatCannotBeRead) {
    CDBCFileOperate db;
    CNullMessageSink sink;
    std::string error;
    const fs::path missing = m_dir / "missing.dbc";
    EXPECT_EQ(OpenDatabase(missing.string(), db, sink, &error), EOpenResult::kIoError);
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(OpenDatabase(m_dir.string(), db, sink, &error), EOpenResult::kIoError);
    EXPECT_FALSE(error.empty());

    // The same database object then opens a readable file and holds its two nodes: A and the
    // pseudo-node.
    WriteAll(m_dir / "small.dbc", kSmall);
    EXPECT_EQ(OpenDatabase((m_dir / "small.dbc").string(), db, sink, &error), EOpenResult::kOpened);
    EXPECT_EQ(db.m_arrNodes.size(), 2u);
}

TEST_F(DocumentFiles, SaveWritesTheBuiltTextByteForByteAndTheSameBytesTwice) {
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(OpenDatabaseBytes(kSmall, db, sink), EOpenResult::kOpened);
    const fs::path path = m_dir / "out.dbc";
    std::string error;
    // The file on disk must equal `BuildDbcText` exactly. A second save over it must give the same
    // bytes and leave only out.dbc in the folder.
    ASSERT_EQ(SaveDatabase(db, path.string(), &error), ESaveResult::kSaved) << error;
    const std::string first = ReadAll(path);
    std::string expected;
    BuildDbcText(db, expected);
    EXPECT_EQ(first, expected);
    // Bytes beyond ASCII come back unchanged.
    EXPECT_NE(first.find("CM_ BU_ A \"caf\xe9 \x80\";\r\n"), std::string::npos);
    ASSERT_EQ(SaveDatabase(db, path.string(), &error), ESaveResult::kSaved) << error;
    EXPECT_EQ(ReadAll(path), first);
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.dbc"});
}

// No size limit: a text larger than 1 MiB is written whole.
TEST_F(DocumentFiles, LargeDatabaseIsWrittenWhole) {
    // 300 messages with 64 one-bit signals each make 19,200 signal lines. Their written text must
    // exceed 1 MiB (1,048,576 bytes) and still reach the file in full.
    std::string text = "BU_: A\r\n";
    for (int m = 0; m < 300; ++m) {
        text += "BO_ " + std::to_string(m) + " M" + std::to_string(m) + ": 8 A\r\n";
        for (int s = 0; s < 64; ++s) {
            text += " SG_ S" + std::to_string(s) + " : " + std::to_string(s) +
                    "|1@1+ (0.5,0) [0|0.5] \"unit\" Vector__XXX\r\n";
        }
    }
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(OpenDatabaseBytes(text, db, sink), EOpenResult::kOpened);
    const fs::path path = m_dir / "large.dbc";
    std::string error;
    ASSERT_EQ(SaveDatabase(db, path.string(), &error), ESaveResult::kSaved) << error;
    std::string expected;
    BuildDbcText(db, expected);
    EXPECT_GT(expected.size(), 1u << 20);
    EXPECT_EQ(ReadAll(path), expected);
}

// A database with no nodes saves nothing. An existing file keeps its content, and no new file is
// created.
TEST_F(DocumentFiles, NothingIsWrittenWithoutNodes) {
    const fs::path path = m_dir / "old.dbc";
    WriteAll(path, "old content");
    CDBCFileOperate db;
    std::string error;
    EXPECT_EQ(SaveDatabase(db, path.string(), &error), ESaveResult::kNothingToSave);
    EXPECT_EQ(ReadAll(path), "old content");
    EXPECT_EQ(SaveDatabase(db, (m_dir / "new.dbc").string(), &error), ESaveResult::kNothingToSave);
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.dbc"});

    // After a node is added the same database saves.
    auto node = std::make_unique<CNODEData>(&db);
    // The test sets `m_bHasNodes` itself after appending, and with both done the save goes
    // through.
    node->m_szName = "A";
    db.AppendNode(std::move(node));
    db.m_bHasNodes = 1;
    EXPECT_EQ(SaveDatabase(db, path.string(), &error), ESaveResult::kSaved) << error;
    EXPECT_NE(ReadAll(path).find("BU_: A\r\n"), std::string::npos);
}

TEST_F(DocumentFiles, FailedSaveReportsWhyAndLeavesTheOldFile) {
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(OpenDatabaseBytes(kSmall, db, sink), EOpenResult::kOpened);
    std::string error;

    // A folder that does not exist.
    const fs::path nowhere = m_dir / "no-such-folder" / "out.dbc";
    // When the folder is missing, the error text names the target path.
    EXPECT_EQ(SaveDatabase(db, nowhere.string(), &error), ESaveResult::kWriteFailed);
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;

    // A target that is a folder: the new file is written but cannot replace it.
    fs::create_directory(m_dir / "folder.dbc");
    // The target is a folder: it must still be a folder after the failed save, and nothing else
    // may be left beside it.
    error.clear();
    EXPECT_EQ(SaveDatabase(db, (m_dir / "folder.dbc").string(), &error), ESaveResult::kWriteFailed);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(m_dir / "folder.dbc"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"folder.dbc"});

    // A folder the user may not write to (root may write anywhere).
    if (::geteuid() != 0) {
        // The folder gets read and enter rights but no write right, so no file can be created in
        // it. The old file must keep its content. Write rights are given back afterwards, and
        // `TearDown` does the same.
        const fs::path locked = m_dir / "locked";
        fs::create_directory(locked);
        WriteAll(locked / "old.dbc", "old content");
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        error.clear();
        EXPECT_EQ(SaveDatabase(db, (locked / "old.dbc").string(), &error),
                  ESaveResult::kWriteFailed);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadAll(locked / "old.dbc"), "old content");
        fs::permissions(locked, fs::perms::owner_all);
    }
}

TEST_F(DocumentFiles, SaveKeepsPermissionsAndWritesThroughLinks) {
    CDBCFileOperate db;
    CNullMessageSink sink;
    ASSERT_EQ(OpenDatabaseBytes(kSmall, db, sink), EOpenResult::kOpened);
    const fs::path target = m_dir / "real.dbc";
    WriteAll(target, "old");
    // Owner read and write plus group read. The save goes through a symbolic link to this file.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, m_dir / "link.dbc");
    std::string error;
    ASSERT_EQ(SaveDatabase(db, (m_dir / "link.dbc").string(), &error), ESaveResult::kSaved)
        << error;
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.dbc"));
    // After saving, the link is still a link and the target holds the new text. The pseudo-node
    // Vector__XXX now appears in the node list.
    EXPECT_NE(ReadAll(target).find("BU_: A Vector__XXX \r\n"), std::string::npos);
    // Masking with `perms::all` compares only the permission bits, which must be unchanged.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// `exitCode` stays -1 when the command cannot be started or does not exit normally.
struct CCommandResult {
    int exitCode = -1;
    std::string output;
};

// Only the tool's path is quoted here, so callers quote their own path arguments. Standard error
// is merged into the output, and the output is read in 4096-byte chunks until `fread` returns 0.
CCommandResult RunCli(const std::string& arguments) {
    CCommandResult result;
    const std::string command = std::string("'") + KESTREL_CLI_PATH + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // The exit code comes from the status that `pclose` returns.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Converting a file with overlapping signals succeeds with exit 0 and prints the overlap as "FILE:
// TEXT". The output must equal what `BuildDbcText` gives for the same input opened with
// `OpenDatabase`.
TEST_F(DocumentFiles, ConvertCommand) {
    const fs::path in = m_dir / "in.dbc";
    const fs::path out = m_dir / "out.dbc";
    WriteAll(in, test::Lines({"BU_: A", "BO_ 1 M: 8 A", " SG_ S1 : 0|8@1+ (1,0) [0|0] \"\" A",
                              " SG_ S2 : 4|8@1+ (1,0) [0|0] \"\" A"}));
    CCommandResult run = RunCli("convert '" + in.string() + "' '" + out.string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    // A message without a line is printed as FILE: TEXT.
    EXPECT_EQ(run.output, in.string() + ": Message   M is Overlaped\n");
    CDBCFileOperate db;
    CNullMessageSink sink;
    std::string error;
    ASSERT_EQ(OpenDatabase(in.string(), db, sink, &error), EOpenResult::kOpened);
    std::string expected;
    BuildDbcText(db, expected);
    EXPECT_EQ(ReadAll(out), expected);

    // A refused file: the reader's messages with their line, and exit 1.
    const fs::path bad = m_dir / "bad.dbc";
    WriteAll(bad, test::Lines({"BU_: A", "CAT_DEF_ 1 x 0;"}));
    run = RunCli("convert '" + bad.string() + "' '" + (m_dir / "bad-out.dbc").string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(bad.string() + ":2: " + test::kVersionError + "\n"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(m_dir / "bad-out.dbc"));

    // An output that cannot be written, a missing input, and usage errors.
    EXPECT_EQ(
        RunCli("convert '" + in.string() + "' '" + (m_dir / "x" / "y.dbc").string() + "'").exitCode,
        1);
    EXPECT_EQ(RunCli("convert '" + (m_dir / "missing.dbc").string() + "' '" + out.string() + "'")
                  .exitCode,
              1);
    // Missing arguments give exit 2, while an unwritable output or a missing input gives exit 1.
    EXPECT_EQ(RunCli("convert").exitCode, 2);
    EXPECT_EQ(RunCli("convert '" + in.string() + "'").exitCode, 2);
}

}  // namespace
}  // namespace kestrel
