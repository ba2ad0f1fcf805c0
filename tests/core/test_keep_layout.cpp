// Saves that keep a file's layout: every statement no edit touched is written
// back byte for byte, an edit shows as the lines it changed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/model/Compare.h"
#include "core/model/Editing.h"
#include "core/model/ModelOps.h"
#include "core/writer/DbcWriter.h"
#include "core/writer/KeepLayout.h"

namespace kestrel {
namespace {

// Written by hand, as a team keeps it: LF line ends, a // line, two blanks
// before a receiver, a factor of 0.1, a tab before a signal.
constexpr std::string_view kFixture =
    "VERSION \"\"\n"
    "\n"
    "NS_ :\n"
    "\tCM_\n"
    "\tBA_DEF_\n"
    "\tBA_\n"
    "\tVAL_\n"
    "\n"
    "BS_:\n"
    "\n"
    "BU_: ECU1 ECU2\n"
    "\n"
    "// engine messages\n"
    "BO_ 100 Engine: 8 ECU1\n"
    " SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\"  ECU2\n"
    " SG_ Mode : 16|2@1+ (1,0) [0|3] \"\" ECU2\n"
    "\n"
    "BO_ 200 Brake: 4 ECU2\n"
    "\tSG_ Pressure : 0|8@1+ (0.5,0) [0|127.5] \"bar\" ECU1\n"
    "\n"
    "\n"
    "CM_ BO_ 100 \"Engine data\";\n"
    "CM_ SG_ 100 Speed \"Vehicle speed\";\n"
    "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;\n"
    "BA_DEF_DEF_ \"GenMsgCycleTime\" 100;\n"
    "BA_ \"GenMsgCycleTime\" BO_ 100 20;\n"
    "BA_ \"GenMsgCycleTime\" BO_ 200 50;\n"
    "VAL_ 100 Mode 0 \"Off\" 1 \"On\" 2 \"Auto\" ;\n";

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        e = e == std::string_view::npos ? text.size() : e + 1;
        lines.emplace_back(text.substr(p, e - p));
        p = e;
    }
    return lines;
}

// The lines removed ("-...") and added ("+..."), line ends included, in the
// order a unified diff gives them.
std::vector<std::string> LineDiff(std::string_view before, std::string_view after) {
    const auto a = Lines(before);
    const auto b = Lines(after);
    std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;) {
        for (size_t j = b.size(); j-- > 0;) {
            lcs[i][j] =
                a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        }
    }
    std::vector<std::string> diff;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (i < a.size() && (j == b.size() || lcs[i + 1][j] >= lcs[i][j + 1])) {
            diff.push_back("-" + a[i++]);
        } else {
            diff.push_back("+" + b[j++]);
        }
    }
    return diff;
}

std::string Canonical(std::string_view text) {
    CDBCFileOperate db;
    CNullMessageSink sink;
    CReadOptions options;
    options.m_bTolerant = true;
    EXPECT_EQ(OpenDatabaseBytes(text, db, sink, nullptr, options), EOpenResult::kOpened);
    std::string out;
    BuildDbcText(db, out);
    return out;
}

CMSGData& Message(CDBCFileOperate& db, const std::string& name) {
    for (auto& node : db.m_arrNodes) {
        for (auto& message : node->m_arrMessages) {
            if (message->m_szName == name) return *message;
        }
    }
    throw std::runtime_error("no message " + name);
}

CSIGData& Signal(CDBCFileOperate& db, const std::string& message, const std::string& name) {
    for (auto& signal : Message(db, message).m_arrSignals) {
        if (signal->m_szName == name) return *signal;
    }
    throw std::runtime_error("no signal " + name);
}

void AfterStructureEdit(CDBCFileOperate& db) {
    db.RebuildIndexes();
}

struct CEditCase {
    const char* name;
    std::function<void(CDBCFileOperate&)> edit;
    std::vector<std::string> diff;
};

TEST(KeepLayout, EachEditChangesItsOwnLines) {
    const std::vector<CEditCase> cases = {
        {"signal factor 0.5 -> 0.25",
         [](CDBCFileOperate& db) {
             Signal(db, "Brake", "Pressure").m_factor = CSigNumber::FromDouble(0.25);
         },
         {"-\tSG_ Pressure : 0|8@1+ (0.5,0) [0|127.5] \"bar\" ECU1\n",
          "+\tSG_ Pressure : 0|8@1+ (0.250000,0) [0|127.5] \"bar\" ECU1\n"}},
        {"signal unit: the factor as written (0.1) and the two blanks stay",
         [](CDBCFileOperate& db) { Signal(db, "Engine", "Speed").m_szUnit = "\"m/s\""; },
         {"- SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\"  ECU2\n",
          "+ SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"m/s\"  ECU2\n"}},
        {"message comment",
         [](CDBCFileOperate& db) { Message(db, "Engine").m_szComment = "Engine state"; },
         {"-CM_ BO_ 100 \"Engine data\";\n", "+CM_ BO_ 100 \"Engine state\";\n"}},
        {"rename message: its BO_ line only",
         [](CDBCFileOperate& db) { Message(db, "Brake").m_szName = "Brakes"; },
         {"-BO_ 200 Brake: 4 ECU2\n", "+BO_ 200 Brakes: 4 ECU2\n"}},
        {"rename signal: its SG_ line and the statements naming it",
         [](CDBCFileOperate& db) { (void)RenameSignal(db, Signal(db, "Engine", "Mode"), "Gear"); },
         {"- SG_ Mode : 16|2@1+ (1,0) [0|3] \"\" ECU2\n",
          "+ SG_ Gear : 16|2@1+ (1,0) [0|3] \"\" ECU2\n",
          "-VAL_ 100 Mode 0 \"Off\" 1 \"On\" 2 \"Auto\" ;\n",
          "+VAL_ 100 Gear 0 \"Off\" 1 \"On\" 2 \"Auto\" ;\n"}},
        {"delete message: its lines, comments, attribute values and value descriptions",
         [](CDBCFileOperate& db) {
             auto& node = *db.m_arrNodes[0];
             (void)TakeMessage(node,
                               static_cast<size_t>(IndexOfMessage(node, &Message(db, "Engine"))));
             AfterStructureEdit(db);
         },
         {"-BO_ 100 Engine: 8 ECU1\n", "- SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\"  ECU2\n",
          "- SG_ Mode : 16|2@1+ (1,0) [0|3] \"\" ECU2\n", "-CM_ BO_ 100 \"Engine data\";\n",
          "-CM_ SG_ 100 Speed \"Vehicle speed\";\n", "-BA_ \"GenMsgCycleTime\" BO_ 100 20;\n",
          "-VAL_ 100 Mode 0 \"Off\" 1 \"On\" 2 \"Auto\" ;\n"}},
        {"attribute value",
         [](CDBCFileOperate& db) { Message(db, "Brake").m_vecAttrValues.at(0).m_value.m_int = 60; },
         {"-BA_ \"GenMsgCycleTime\" BO_ 200 50;\n", "+BA_ \"GenMsgCycleTime\" BO_ 200 60;\n"}},
        {"delete signal: its SG_ line and its comment",
         [](CDBCFileOperate& db) {
             auto& message = Message(db, "Engine");
             (void)TakeSignal(message, static_cast<size_t>(
                                           IndexOfSignal(message, &Signal(db, "Engine", "Speed"))));
             AfterStructureEdit(db);
         },
         {"- SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\"  ECU2\n",
          "-CM_ SG_ 100 Speed \"Vehicle speed\";\n"}},
        {"new signal: after its message's last signal",
         [](CDBCFileOperate& db) {
             auto& message = Message(db, "Engine");
             InsertSignal(message, message.m_arrSignals.size(), NewSignal(db, message));
             AfterStructureEdit(db);
         },
         {"+ SG_ NewSIG_1 : 0|1@0+ (0,0) [0|0] \"\" Vector__XXX\n"}},
        {"new message: after the last message",
         [](CDBCFileOperate& db) {
             auto& node = *db.m_arrNodes[0];
             InsertMessage(node, node.m_arrMessages.size(), NewMessage(db, node, 300));
             AfterStructureEdit(db);
         },
         {"+BO_ 300 NewMSG_1: 0 ECU1\n", "+\n"}},
        {"message identifier: the statements naming it",
         [](CDBCFileOperate& db) { (void)ChangeMessageId(db, Message(db, "Engine"), 101); },
         {"-BO_ 100 Engine: 8 ECU1\n", "+BO_ 101 Engine: 8 ECU1\n",
          "-CM_ BO_ 100 \"Engine data\";\n", "-CM_ SG_ 100 Speed \"Vehicle speed\";\n",
          "+CM_ BO_ 101 \"Engine data\";\n", "+CM_ SG_ 101 Speed \"Vehicle speed\";\n",
          "-BA_ \"GenMsgCycleTime\" BO_ 100 20;\n", "+BA_ \"GenMsgCycleTime\" BO_ 101 20;\n",
          "-VAL_ 100 Mode 0 \"Off\" 1 \"On\" 2 \"Auto\" ;\n",
          "+VAL_ 101 Mode 0 \"Off\" 1 \"On\" 2 \"Auto\" ;\n"}},
        {"value descriptions: one more value",
         [](CDBCFileOperate& db) {
             auto& signal = Signal(db, "Engine", "Mode");
             signal.MutableRare().m_szValueDescs = " 0 \"Off\" 1 \"On\" 2 \"Auto\" 3 \"Sport\" ";
         },
         {"-VAL_ 100 Mode 0 \"Off\" 1 \"On\" 2 \"Auto\" ;\n",
          "+VAL_ 100 Mode 0 \"Off\" 1 \"On\" 2 \"Auto\" 3 \"Sport\" ;\n"}},
        {"attribute definition range",
         [](CDBCFileOperate& db) { db.m_vecMessageAttrDefs.at(0).m_nMax = 20000; },
         {"-BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;\n",
          "+BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 20000;\n"}},
        {"rename node: the node list, the messages it sends, the signals it receives",
         [](CDBCFileOperate& db) { (void)RenameNode(db, *db.m_arrNodes.at(1), "ECU3"); },
         {"-BU_: ECU1 ECU2\n", "+BU_: ECU1 ECU3\n",
          "- SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\"  ECU2\n",
          "- SG_ Mode : 16|2@1+ (1,0) [0|3] \"\" ECU2\n",
          "+ SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\"  ECU3\n",
          "+ SG_ Mode : 16|2@1+ (1,0) [0|3] \"\" ECU3\n", "-BO_ 200 Brake: 4 ECU2\n",
          "+BO_ 200 Brake: 4 ECU3\n"}},
        {"node comment: in the section order, the file having no node comment",
         [](CDBCFileOperate& db) { db.m_arrNodes.at(0)->m_szComment = "engine unit"; },
         {"+CM_ BU_ ECU1 \"engine unit\";\n"}},
        {"an edit and its undo: the file as read",
         [](CDBCFileOperate& db) {
             auto& signal = Signal(db, "Engine", "Speed");
             const CSigNumber factor = signal.m_factor;
             signal.m_factor = CSigNumber::FromDouble(2);
             signal.m_factor = factor;
         },
         {}},
    };
    for (const CEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDBCFileOperate db;
        CNullMessageSink sink;
        CReadOptions tolerant;
        tolerant.m_bTolerant = true;  // the // line
        ASSERT_EQ(OpenDatabaseBytes(kFixture, db, sink, nullptr, tolerant), EOpenResult::kOpened);
        CKeptLayout layout;
        layout.SetOriginal(std::string(kFixture), true);
        c.edit(db);
        const std::string saved = layout.BuildText(db);
        EXPECT_EQ(LineDiff(kFixture, saved), c.diff) << saved;
        // The save reads as the database now.
        std::string now;
        BuildDbcText(db, now);
        EXPECT_EQ(Canonical(saved), now);
    }
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

// Every file of the corpus, read as the program reads it (strictly, else
// tolerantly) and saved with its layout kept, gives its own bytes back; so
// does the statement-by-statement path, taken here by a writer text that
// differs from the one as read only in a blank line.
TEST(KeepLayout, CorpusFilesComeBackByteForByte) {
    const auto files = test::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = test::ReadAll(file);
        CDBCFileOperate db;
        CNullMessageSink sink;
        CReadOptions options;
        if (OpenDatabaseBytes(bytes, db, sink, nullptr, options) != EOpenResult::kOpened) {
            options.m_bTolerant = true;
            ASSERT_EQ(OpenDatabaseBytes(bytes, db, sink, nullptr, options), EOpenResult::kOpened);
        }
        CKeptLayout layout;
        layout.SetOriginal(bytes, options.m_bTolerant);
        EXPECT_TRUE(layout.BuildText(db) == bytes);
        std::string asRead;
        BuildDbcText(db, asRead);
        const std::string merged = MergeLayout(bytes, asRead, asRead + "\r\n");
        EXPECT_TRUE(merged == bytes);
    }
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

// The number of lines removed and added between two texts (Myers' greedy
// edit distance over lines; fast while the texts differ little).
size_t LinesOfDiff(std::string_view before, std::string_view after) {
    const auto a = Lines(before);
    const auto b = Lines(after);
    const long n = static_cast<long>(a.size());
    const long m = static_cast<long>(b.size());
    const long max = n + m;
    std::vector<long> v(static_cast<size_t>(2 * max + 2), 0);
    const long offset = max + 1;
    for (long d = 0; d <= max; ++d) {
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && v[k - 1 + offset] < v[k + 1 + offset]))
                         ? v[k + 1 + offset]
                         : v[k - 1 + offset] + 1;
            long y = x - k;
            while (x < n && y < m && a[static_cast<size_t>(x)] == b[static_cast<size_t>(y)]) {
                ++x;
                ++y;
            }
            v[k + offset] = x;
            if (x >= n && y >= m) return static_cast<size_t>(d);
        }
    }
    return static_cast<size_t>(max);
}

// The lines of a writer text in sorted order, each signal line with its
// message line in front: the same for two texts that hold the same statements
// in another order (the tolerant reader lists the nodes it adds in file order).
std::vector<std::string> Statements(std::string_view text) {
    std::vector<std::string> lines;
    std::string message;
    for (std::string& line : Lines(text)) {
        if (line.rfind("BO_ ", 0) == 0) message = line;
        if (line.rfind(" SG_ ", 0) == 0) line = message + line;
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The first message with a signal, or null.
CMSGData* FirstMessageWithSignals(CDBCFileOperate& db) {
    for (auto& node : db.m_arrNodes) {
        for (auto& message : node->m_arrMessages) {
            if (!message->m_arrSignals.empty()) return message.get();
        }
    }
    return nullptr;
}

struct CCorpusEdit {
    const char* name;
    // Edits db; false when the file has nothing this edit applies to.
    std::function<bool(CDBCFileOperate&, CMSGData&)> edit;
    size_t exactLines;  // the lines of diff every file must show; 0: not fixed
    // The edit is a model operation, kept in LastOperation: the messages it
    // changed are MessagesChangedBy it (else the message edited).
    bool operation = false;
};

CModelChange& LastOperation() {
    static CModelChange change;
    return change;
}

// Each kind of edit, on the first message that has signals.
std::vector<CCorpusEdit> CorpusEdits() {
    return {
        {"no edit", [](CDBCFileOperate&, CMSGData&) { return true; }, 0},
        {"signal factor",
         [](CDBCFileOperate&, CMSGData& message) {
             CSIGData& signal = *message.m_arrSignals.front();
             signal.m_factor = signal.m_nNumberKind == ENumberKind::Integer
                                   ? CSigNumber::FromInt(signal.m_factor.AsInt() + 3)
                                   : CSigNumber::FromDouble(signal.m_factor.AsDouble() * 2 + 3);
             return true;
         },
         2},
        {"rename message",
         [](CDBCFileOperate&, CMSGData& message) {
             message.m_szName += "_X";
             return true;
         },
         2},
        {"rename signal",
         [](CDBCFileOperate& db, CMSGData& message) {
             CSIGData& signal = *message.m_arrSignals.front();
             (void)RenameSignal(db, signal, signal.m_szName + "_X");
             return true;
         },
         0},
        {"message identifier",
         [](CDBCFileOperate& db, CMSGData& message) {
             (void)ChangeMessageId(db, message, LowestFreeMessageId(db));
             return true;
         },
         0},
        {"message comment",
         [](CDBCFileOperate&, CMSGData& message) {
             message.m_szComment = "edited";
             return true;
         },
         0},
        {"attribute value",
         [](CDBCFileOperate&, CMSGData& message) {
             for (CAttrValue& value : message.m_vecAttrValues) {
                 if (value.ValueType() == kAttrInt || value.ValueType() == kAttrHex) {
                     value.m_value.m_int += 1;
                     return true;
                 }
             }
             return false;
         },
         2},
        {"value descriptions",
         [](CDBCFileOperate& db, CMSGData&) {
             for (auto& node : db.m_arrNodes) {
                 for (auto& message : node->m_arrMessages) {
                     for (auto& signal : message->m_arrSignals) {
                         if (!signal->m_bHasValueDescs) continue;
                         signal->MutableRare().m_szValueDescs =
                             " 99 \"Added\"" + signal->MutableRare().m_szValueDescs;
                         return true;
                     }
                 }
             }
             return false;
         },
         0},
        {"new signal",
         [](CDBCFileOperate& db, CMSGData& message) {
             InsertSignal(message, message.m_arrSignals.size(), NewSignal(db, message));
             db.RebuildIndexes();
             return true;
         },
         0},
        {"new message",
         [](CDBCFileOperate& db, CMSGData& message) {
             CNODEData& node = *message.m_pTransmitter;
             InsertMessage(node, node.m_arrMessages.size(),
                           NewMessage(db, node, LowestFreeMessageId(db)));
             db.RebuildIndexes();
             return true;
         },
         0},
        {"delete message",
         [](CDBCFileOperate& db, CMSGData& message) {
             (void)DeleteElement(db, message);
             return true;
         },
         0},
        {"rename node",
         [](CDBCFileOperate& db, CMSGData& message) {
             CNODEData& node = *message.m_pTransmitter;
             if (IsPseudoNodeName(node.m_szName)) return false;
             LastOperation() = RenameNode(db, node, node.m_szName + "_X");
             return true;
         },
         0, true},
    };
}
// Every corpus file, each kind of edit: the save that keeps the layout reads
// as the normal save of the same edited database, and changes a few lines
// (the figures are printed).
TEST(KeepLayout, CorpusEditsReadAsTheNormalSave) {
    const auto files = test::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    const std::vector<CCorpusEdit> edits = CorpusEdits();
    // A few files, every edit: canmatrix reads the layout-kept save as the normal one.
    const std::string python = test::PythonWithCanmatrix();
    const auto peerDir = std::filesystem::temp_directory_path() /
                         ("kestrel-keep-layout-" + std::to_string(::getpid()));
    std::filesystem::create_directories(peerDir);
    std::string peerCommand =
        python + " " KESTREL_TEST_DATA_DIR "/../peer/compare_with_canmatrix.py";
    size_t pairs = 0;
    std::vector<size_t> total(edits.size(), 0);
    std::vector<size_t> most(edits.size(), 0);
    std::vector<size_t> applied(edits.size(), 0);
    size_t lines = 0;
    for (const auto& file : files) {
        const std::string bytes = test::ReadAll(file);
        lines += Lines(bytes).size();
        for (size_t e = 0; e < edits.size(); ++e) {
            SCOPED_TRACE(file.string() + ": " + edits[e].name);
            CDBCFileOperate db;
            CNullMessageSink sink;
            CReadOptions options;
            if (OpenDatabaseBytes(bytes, db, sink, nullptr, options) != EOpenResult::kOpened) {
                options.m_bTolerant = true;
                ASSERT_EQ(OpenDatabaseBytes(bytes, db, sink, nullptr, options),
                          EOpenResult::kOpened);
            }
            CMSGData* message = FirstMessageWithSignals(db);
            if (message == nullptr || !edits[e].edit(db, *message)) continue;
            CKeptLayout layout;
            layout.SetOriginal(bytes, options.m_bTolerant);
            const std::string kept = layout.BuildText(db);
            std::string normal;
            BuildDbcText(db, normal);
            EXPECT_EQ(Statements(Canonical(kept)), Statements(Canonical(normal)));
            if (!python.empty() && (&file - files.data()) % 20 == 0) {
                const auto stem = peerDir / std::to_string(pairs++);
                std::ofstream(stem.string() + "-normal.dbc", std::ios::binary) << normal;
                std::ofstream(stem.string() + "-kept.dbc", std::ios::binary) << kept;
                peerCommand +=
                    " '" + stem.string() + "-normal.dbc' '" + stem.string() + "-kept.dbc'";
            }
            const size_t diff = LinesOfDiff(bytes, kept);
            if (edits[e].exactLines != 0 || e == 0) {
                EXPECT_EQ(diff, edits[e].exactLines);
            }
            total[e] += diff;
            most[e] = std::max(most[e], diff);
            ++applied[e];
        }
    }
    if (pairs > 0) {
        const auto report = peerDir / "report.txt";
        const int status = std::system((peerCommand + " >'" + report.string() + "' 2>&1").c_str());
        EXPECT_EQ(status, 0) << test::ReadAll(report);
    }
    std::filesystem::remove_all(peerDir);
    std::printf("corpus: %zu files, %zu lines; %zu pairs compared by canmatrix\n", files.size(),
                lines, pairs);
    for (size_t e = 0; e < edits.size(); ++e) {
        std::printf("  %-20s %3zu files, lines of diff: %5zu in all, %3zu at most\n", edits[e].name,
                    applied[e], total[e], most[e]);
    }
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

// A message identifier the reader takes only partly ("2147" of "2147\xda484000")
// names its signals otherwise in the file than in the writer's text: the merge
// cannot tie the file's signal line to the edited signal, and the save is
// written anew rather than with the signal twice.
TEST(KeepLayout, AMergeThatWouldReadOtherwiseWritesAnew) {
    const std::string original =
        "BU_: A B\n"
        "BO_ 2147\xda"
        "484000 Mux: 8 A\n"
        " SG_ Sel M : 0|8@1+ (1,0) [0|3] \"\" B\n";
    CDBCFileOperate db;
    CNullMessageSink sink;
    CReadOptions options;
    options.m_bTolerant = true;
    ASSERT_EQ(OpenDatabaseBytes(original, db, sink, nullptr, options), EOpenResult::kOpened);
    CKeptLayout layout;
    layout.SetOriginal(original, true);
    EXPECT_EQ(layout.BuildText(db), original);
    CSIGData& signal = *db.m_arrNodes.front()->m_arrMessages.front()->m_arrSignals.front();
    signal.m_factor = CSigNumber::FromInt(3);
    std::string normal;
    BuildDbcText(db, normal);
    const std::string kept = layout.BuildText(db);
    CDBCFileOperate fromKept;
    CDBCFileOperate fromNormal;
    ASSERT_EQ(OpenDatabaseBytes(normal, fromNormal, sink, nullptr, options), EOpenResult::kOpened);
    ASSERT_EQ(OpenDatabaseBytes(kept, fromKept, sink, nullptr, options), EOpenResult::kOpened);
    std::string difference;
    EXPECT_TRUE(CompareDatabases(fromNormal, fromKept, &difference)) << difference << "\n" << kept;
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

// A file read tolerantly, the writer's text of it as read and its layout kept.
struct CKeptTolerantly {
    CDBCFileOperate db;
    CNullMessageSink sink;
    CReadOptions options;
    std::string asRead;
    CKeptLayout layout;
};

void KeepTolerantly(const std::string& original, CKeptTolerantly& kept) {
    kept.options.m_bTolerant = true;
    ASSERT_EQ(OpenDatabaseBytes(original, kept.db, kept.sink, nullptr, kept.options),
              EOpenResult::kOpened);
    BuildDbcText(kept.db, kept.asRead);
    kept.layout.SetOriginal(original, true, kept.db);
}

// Every corpus file, each kind of edit: merging only the spans where the
// writer's texts differ gives the bytes of the whole merge, and is how most
// edits are merged.
TEST(KeepLayout, SpansMergeAsTheWholeTexts) {
    const auto files = test::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    const std::vector<CCorpusEdit> edits = CorpusEdits();
    std::vector<size_t> bySpans(edits.size(), 0);
    std::vector<size_t> applied(edits.size(), 0);
    for (const auto& file : files) {
        const std::string bytes = test::ReadAll(file);
        for (size_t e = 1; e < edits.size(); ++e) {
            SCOPED_TRACE(file.string() + ": " + edits[e].name);
            CDBCFileOperate db;
            CNullMessageSink sink;
            CReadOptions options;
            options.m_bTolerant = true;
            ASSERT_EQ(OpenDatabaseBytes(bytes, db, sink, nullptr, options), EOpenResult::kOpened);
            std::string asRead;
            BuildDbcText(db, asRead);
            CMSGData* message = FirstMessageWithSignals(db);
            if (message == nullptr || !edits[e].edit(db, *message)) continue;
            std::string now;
            BuildDbcText(db, now);
            ++applied[e];
            std::string merged;
            if (!MergeLayoutSpans(bytes, asRead, now, merged)) continue;
            ++bySpans[e];
            EXPECT_TRUE(merged == MergeLayout(bytes, asRead, now)) << merged;
        }
    }
    for (size_t e = 1; e < edits.size(); ++e) {
        std::printf("  %-20s %3zu of %3zu files merged by spans\n", edits[e].name, bySpans[e],
                    applied[e]);
        EXPECT_GT(bySpans[e], 0u) << edits[e].name;
    }
}

// Saves one after the other: each edit kind saved, then a signal's factor
// in the last message changed and saved again. Each save merges as the whole
// texts do, and the statements of each file written are where a whole cut
// of it puts them.
TEST(KeepLayout, SavesOneAfterAnotherMergeAsTheWholeTexts) {
    const auto files = test::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    const std::vector<CCorpusEdit> edits = CorpusEdits();
    for (const auto& file : files) {
        const std::string bytes = test::ReadAll(file);
        for (size_t e = 1; e < edits.size(); ++e) {
            SCOPED_TRACE(file.string() + ": " + edits[e].name);
            CDBCFileOperate db;
            CNullMessageSink sink;
            CReadOptions options;
            options.m_bTolerant = true;
            ASSERT_EQ(OpenDatabaseBytes(bytes, db, sink, nullptr, options), EOpenResult::kOpened);
            CKeptLayout layout;
            layout.SetOriginal(bytes, true, db);
            ASSERT_TRUE(layout.IndexIsCurrent());
            CMSGData* message = FirstMessageWithSignals(db);
            if (message == nullptr || !edits[e].edit(db, *message)) continue;
            std::string first = layout.BuildText(db);
            if (layout.WroteAnew()) continue;
            std::string asRead;
            BuildDbcText(db, asRead);
            const std::string saved = first;
            layout.Saved(std::move(first));
            EXPECT_TRUE(layout.IndexIsCurrent());
            CSIGData* last = nullptr;
            for (const auto& node : db.m_arrNodes) {
                for (const auto& m : node->m_arrMessages) {
                    if (!m->m_arrSignals.empty()) last = m->m_arrSignals.back().get();
                }
            }
            if (last == nullptr) continue;  // the edit deleted the last signal
            last->m_factor = CSigNumber::FromInt(7);
            last->m_nNumberKind = ENumberKind::Integer;
            std::string second = layout.BuildText(db);
            if (layout.WroteAnew()) continue;
            std::string now;
            BuildDbcText(db, now);
            EXPECT_TRUE(second == MergeLayout(saved, asRead, now)) << second;
            layout.Saved(std::move(second));
            EXPECT_TRUE(layout.IndexIsCurrent());
        }
    }
}

// A layout told which messages each edit changed writes the writer's text
// again only for those, and saves the same bytes as one that writes it all
// again: every corpus file, each kind of edit, a save after it and a save
// after a second edit; a change not told is found by the check of the
// whole text and the whole text is used.
TEST(KeepLayout, SavesOfTheChangedMessagesAloneAreTheWholeSaves) {
    const auto files = test::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    const std::vector<CCorpusEdit> edits = CorpusEdits();
    for (const auto& file : files) {
        const std::string bytes = test::ReadAll(file);
        for (size_t e = 0; e < edits.size(); ++e) {
            SCOPED_TRACE(file.string() + ": " + edits[e].name);
            CDBCFileOperate db;
            CNullMessageSink sink;
            CReadOptions options;
            options.m_bTolerant = true;
            ASSERT_EQ(OpenDatabaseBytes(bytes, db, sink, nullptr, options), EOpenResult::kOpened);
            CKeptLayout whole;
            CKeptLayout marked;
            marked.TrackChanges(true);
            marked.VerifyMarks(true);
            whole.SetOriginal(bytes, true, db);
            marked.SetOriginal(bytes, true, db);
            CMSGData* message = FirstMessageWithSignals(db);
            if (message == nullptr) continue;
            // The value description edit changes the first signal that has them.
            CMSGData* changed = nullptr;
            for (const auto& node : db.m_arrNodes) {
                for (const auto& m : node->m_arrMessages) {
                    for (const auto& signal : m->m_arrSignals) {
                        if (signal->m_bHasValueDescs && changed == nullptr) changed = m.get();
                    }
                }
            }
            if (std::string_view(edits[e].name) != "value descriptions") changed = message;
            if (changed == nullptr) continue;
            CNODEData& node = *message->m_pTransmitter;
            const size_t messages = node.m_arrMessages.size();
            marked.Changed(*changed);  // before a delete: the message goes
            if (!edits[e].edit(db, *message)) continue;
            if (edits[e].operation) {
                for (const CMSGData* m : MessagesChangedBy(LastOperation())) marked.Changed(*m);
            }
            if (node.m_arrMessages.size() > messages) marked.Changed(*node.m_arrMessages.back());
            std::string first = marked.BuildText(db);
            EXPECT_FALSE(marked.MarksMissed());
            ASSERT_EQ(first, whole.BuildText(db));
            marked.Saved(first);
            whole.Saved(std::move(first));
            // A second edit, told; then one not told.
            CMSGData* last = nullptr;
            for (const auto& node : db.m_arrNodes) {
                for (const auto& m : node->m_arrMessages) {
                    if (!m->m_arrSignals.empty()) last = m.get();
                }
            }
            if (last == nullptr) continue;
            last->m_arrSignals.back()->m_factor = CSigNumber::FromInt(7);
            last->m_arrSignals.back()->m_nNumberKind = ENumberKind::Integer;
            marked.Changed(*last);
            std::string second = marked.BuildText(db);
            EXPECT_FALSE(marked.MarksMissed());
            ASSERT_EQ(second, whole.BuildText(db));
            marked.Saved(second);
            whole.Saved(std::move(second));
            last->m_arrSignals.back()->m_factor = CSigNumber::FromInt(9);
            EXPECT_EQ(marked.BuildText(db), whole.BuildText(db));
            EXPECT_TRUE(marked.MarksMissed());
        }
    }
}

// A receiver list the file orders otherwise than the writer (which lists
// receivers in node order): a node renamed is renamed where the file has it,
// and each list keeps its order.
TEST(KeepLayout, ANodeRenamedInAListOrderedOtherwiseIsRenamedInPlace) {
    const std::string original =
        "BU_: A B C\n"
        "BO_ 1 M: 8 A\n"
        " SG_ S : 0|8@1+ (1,0) [0|255] \"\" C,B\n"
        " SG_ T : 8|8@1+ (1.0,0.0) [0|255] \"\" B,A,C\n"
        "BO_TX_BU_ 1 : C,B;\n";
    CKeptTolerantly read;
    ASSERT_NO_FATAL_FAILURE(KeepTolerantly(original, read));
    CDBCFileOperate& db = read.db;
    (void)RenameNode(db, *db.m_arrNodes.at(1), "D");
    const std::string kept = read.layout.BuildText(db);
    EXPECT_FALSE(read.layout.WroteAnew());
    const std::vector<std::string> diff = {"-BU_: A B C\n",
                                           "+BU_: A D C\n",
                                           "- SG_ S : 0|8@1+ (1,0) [0|255] \"\" C,B\n",
                                           "- SG_ T : 8|8@1+ (1.0,0.0) [0|255] \"\" B,A,C\n",
                                           "-BO_TX_BU_ 1 : C,B;\n",
                                           "+ SG_ S : 0|8@1+ (1,0) [0|255] \"\" C,D\n",
                                           "+ SG_ T : 8|8@1+ (1.0,0.0) [0|255] \"\" D,A,C\n",
                                           "+BO_TX_BU_ 1 : C,D;\n"};
    EXPECT_EQ(LineDiff(original, kept), diff) << kept;
}

// The order of definitions and of an element's values is the database's: a
// definition deleted with its values and saved, then put back (as its undo
// does) and saved again, comes back in its place, and so do its values (else
// the file would read as another order, and be written anew).
TEST(KeepLayout, ADefinitionPutBackAfterASaveComesBackInItsPlace) {
    const std::string original =
        "BU_: A\n"
        "BO_ 1 M: 8 A\n"
        " SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\n"
        "BA_DEF_ BO_ \"First\" INT 0 100;\n"
        "BA_DEF_ BO_ \"Second\" INT 0 100;\n"
        "BA_ \"First\" BO_ 1 5;\n"
        "BA_ \"Second\" BO_ 1 7;\n";
    CKeptTolerantly read;
    ASSERT_NO_FATAL_FAILURE(KeepTolerantly(original, read));
    CDBCFileOperate& db = read.db;
    CMSGData& message = Message(db, "M");
    const auto definitions = db.m_vecMessageAttrDefs;
    const auto values = message.m_vecAttrValues;
    ASSERT_EQ(definitions.size(), 2u);
    ASSERT_EQ(values.size(), 2u);
    db.m_vecMessageAttrDefs.erase(db.m_vecMessageAttrDefs.begin());
    message.m_vecAttrValues.erase(message.m_vecAttrValues.begin());
    std::string saved = read.layout.BuildText(db);
    EXPECT_EQ(LineDiff(original, saved),
              (std::vector<std::string>{"-BA_DEF_ BO_ \"First\" INT 0 100;\n",
                                        "-BA_ \"First\" BO_ 1 5;\n"}));
    read.layout.Saved(std::move(saved));
    db.m_vecMessageAttrDefs = definitions;
    message.m_vecAttrValues = values;
    // New to the file saved, in the writer's format (with the default the
    // writer writes), each in its place.
    const std::string back = read.layout.BuildText(db);
    EXPECT_FALSE(read.layout.WroteAnew());
    EXPECT_EQ(back,
              "BU_: A\n"
              "BO_ 1 M: 8 A\n"
              " SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\n"
              "BA_DEF_ BO_ \"First\" INT 0 100 ;\n"
              "BA_DEF_ BO_ \"Second\" INT 0 100;\n"
              "BA_DEF_DEF_ \"First\" 0 ;\n"
              "BA_ \"First\" BO_ 1 5;\n"
              "BA_ \"Second\" BO_ 1 7;\n");
}

// A node renamed or deleted changes the statements of the messages it
// transmits and of those whose signals it receives or whose transmitter
// lists name it: told those (MessagesChangedBy), a layout writes the
// writer's text again for them alone and saves what one that writes
// everything saves, every corpus file, through the undo of each.
TEST(KeepLayout, ANodeOperationNamesEveryMessageItChanges) {
    const auto files = test::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    enum EOp { kRenameTransmitter, kRenameReceiver, kDeleteTransmitter, kDeleteReceiver };
    for (const auto& file : files) {
        const std::string bytes = test::ReadAll(file);
        for (const EOp op :
             {kRenameTransmitter, kRenameReceiver, kDeleteTransmitter, kDeleteReceiver}) {
            SCOPED_TRACE(file.string() + ": operation " + std::to_string(op));
            CDBCFileOperate db;
            CNullMessageSink sink;
            CReadOptions options;
            options.m_bTolerant = true;
            ASSERT_EQ(OpenDatabaseBytes(bytes, db, sink, nullptr, options), EOpenResult::kOpened);
            CMSGData* message = FirstMessageWithSignals(db);
            if (message == nullptr) continue;
            CNODEData* node = message->m_pTransmitter;
            if (op == kRenameReceiver || op == kDeleteReceiver) {
                node = nullptr;
                for (const auto& signal : message->m_arrSignals) {
                    for (CNODEData* receiver : signal->m_arrReceivers) {
                        if (node == nullptr && !IsPseudoNodeName(receiver->m_szName)) {
                            node = receiver;
                        }
                    }
                }
            }
            if (node == nullptr || IsPseudoNodeName(node->m_szName)) continue;
            CKeptLayout whole;
            CKeptLayout marked;
            marked.TrackChanges(true);
            marked.VerifyMarks(true);
            whole.SetOriginal(bytes, true, db);
            marked.SetOriginal(bytes, true, db);
            auto save = [&](const char* step) {
                SCOPED_TRACE(step);
                std::string text = marked.BuildText(db);
                EXPECT_FALSE(marked.MarksMissed());
                EXPECT_TRUE(marked.WroteChangedOnly());
                ASSERT_EQ(text, whole.BuildText(db));
                marked.Saved(text);
                whole.Saved(std::move(text));
            };
            CModelChange change = op == kRenameTransmitter || op == kRenameReceiver
                                      ? RenameNode(db, *node, node->m_szName + "_X")
                                      : DeleteElement(db, *node);
            ASSERT_TRUE(change.Done());
            for (const CMSGData* changed : MessagesChangedBy(change)) marked.Changed(*changed);
            save("operation");
            for (const CMSGData* changed : MessagesChangedBy(change)) marked.Changed(*changed);
            UndoChange(db, change);
            save("undo");
        }
    }
}

// Where the original has two statements of one key a span changes, the
// spans alone cannot tell which one the edit meant: the whole texts are
// merged.
TEST(KeepLayout, ASpanWhoseKeyTheOriginalHasTwiceTakesTheWholeMerge) {
    const std::string original =
        "BU_: A B\n"
        "BO_ 100 M: 8 A\n"
        " SG_ S : 0|8@1+ (1,0) [0|255] \"\" B\n"
        "CM_ SG_ 100 S \"first\";\n"
        "CM_ SG_ 100 S \"second\";\n";
    CKeptTolerantly read;
    ASSERT_NO_FATAL_FAILURE(KeepTolerantly(original, read));
    CDBCFileOperate& db = read.db;
    const std::string& asRead = read.asRead;
    CKeptLayout& layout = read.layout;
    Signal(db, "M", "S").m_factor = CSigNumber::FromInt(2);
    Signal(db, "M", "S").MutableRare().m_szComment = "edited";
    std::string now;
    BuildDbcText(db, now);
    std::string merged;
    EXPECT_FALSE(MergeLayoutSpans(original, asRead, now, merged));
    const std::string kept = layout.BuildText(db);
    EXPECT_FALSE(layout.WroteAnew());
    EXPECT_EQ(kept, MergeLayout(original, asRead, now));
    EXPECT_NE(kept.find(" SG_ S : 0|8@1+ (2,0)"), std::string::npos) << kept;
}

// Text the reader takes otherwise than the statement cutter, found by the
// fuzzer: a quote the file leaves open (an EV_ unit running into the next
// line; a new comment after that line would end it elsewhere) and a CR alone
// (the reader ends a line there). The merge of spans leaves such a file to
// the whole merge and its check, and the save reads as the normal one.
void ExpectTheWholeMerge(const std::string& original) {
    CKeptTolerantly read;
    ASSERT_NO_FATAL_FAILURE(KeepTolerantly(original, read));
    CDBCFileOperate& db = read.db;
    CNullMessageSink& sink = read.sink;
    const CReadOptions& options = read.options;
    const std::string& asRead = read.asRead;
    CKeptLayout& layout = read.layout;
    CMSGData* message = FirstMessageWithSignals(db);
    ASSERT_NE(message, nullptr);
    message->m_szComment = "edited";
    message->m_arrSignals.front()->m_factor = CSigNumber::FromInt(3);
    std::string now;
    BuildDbcText(db, now);
    std::string merged;
    EXPECT_FALSE(MergeLayoutSpans(original, asRead, now, merged));
    const std::string kept = layout.BuildText(db);
    CDBCFileOperate fromKept;
    CDBCFileOperate fromNormal;
    ASSERT_EQ(OpenDatabaseBytes(now, fromNormal, sink, nullptr, options), EOpenResult::kOpened);
    ASSERT_EQ(OpenDatabaseBytes(kept, fromKept, sink, nullptr, options), EOpenResult::kOpened);
    std::string difference;
    EXPECT_TRUE(CompareDatabases(fromNormal, fromKept, &difference)) << difference << "\n" << kept;
}

TEST(KeepLayout, TextTheReaderTakesOtherwiseTakesTheWholeMerge) {
    // fuzz/seeds/layout-found-2.dbc
    constexpr char kQuoteLeftOpen[] =
        "BU_: N\r\n"
        "BO_ 5 M: 2 N\r\n"
        " SG_ S : 7|8@0BU_: A\n"
        "VAL_TABLE_ OnOff 1 \"On\" 0 \"OffAL_TABLE_ OnOff 1 \"On\" 0 \"Off\" ;\n"
        "BO_ 1 M:(8 A\n"
        "EV_ Temp: 0 [-|02415.5] \"degC\n"
        "BU_:\" 20 -922DE_VECTOR0 _ "
        "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
        "\0\0\0\0\0\0\0\0\0\0\0\0\0S V: 7|ect";
    // fuzz/seeds/layout-found-3.dbc
    constexpr char kLoneCarriageReturn[] =
        "BU_: \xe5\x94:\x00``\x00\x00"
        "ASIGU_S\" B\x08IUAG: _S\" B4BU_: N\r\nBO_ 5  ENU.: 2 N\r\n SG_ BO1 EOL7|8@0N+ A\x1d"
        "BU_: B\rBO_ 1 X: 8 B\r SG_ S : 0|1@1+ (1), 00[| (1,0) [5|255U\xb7 ] \"\" N\r\n";
    {
        SCOPED_TRACE("quote left open");
        ExpectTheWholeMerge(std::string(kQuoteLeftOpen, sizeof kQuoteLeftOpen - 1));
    }
    {
        SCOPED_TRACE("CR alone");
        ExpectTheWholeMerge(std::string(kLoneCarriageReturn, sizeof kLoneCarriageReturn - 1));
    }
    {
        // fuzz/seeds/layout-found-4.dbc, shortened: a message identifier the
        // reader takes as 0, beside a message 0 with a signal of the same name.
        SCOPED_TRACE("message identifier not in digits");
        ExpectTheWholeMerge(
            "BU_: A\n"
            "BO_ 0 M: 64 A\n"
            " SG_ S m0 : 0|1@0+ (1,0) [0|0] \"\" A\n"
            "BO_ \xcf M: 64 A\n"
            " SG_ S : 0|1@0+ (1,0) [0|0] \"\" A\n");
    }
}

// Found by the fuzzer: after a tolerant read a comment's statement runs on
// over NUL bytes and a line end where the statement cutter ends it, so a new
// comment put after it would be read as part of it. Spans merged after a
// tolerant read are read back whole, and the save reads as the normal one.
TEST(KeepLayout, SpansMergedAfterATolerantReadAreCheckedWhole) {
    // fuzz/seeds/layout-found-5.dbc, shortened
    constexpr char kCommentOverNul[] =
        "BU_: A\n"
        "BO_ 1 M: 8 A\n"
        "CM_ BU_ A \n\0\0\0\"node \xe9\";\n";
    const std::string original(kCommentOverNul, sizeof kCommentOverNul - 1);
    CKeptTolerantly read;
    ASSERT_NO_FATAL_FAILURE(KeepTolerantly(original, read));
    Message(read.db, "M").m_szComment = "edited";
    const std::string kept = read.layout.BuildText(read.db);
    std::string now;
    BuildDbcText(read.db, now);
    CDBCFileOperate fromKept;
    CDBCFileOperate fromNormal;
    ASSERT_EQ(OpenDatabaseBytes(now, fromNormal, read.sink, nullptr, read.options),
              EOpenResult::kOpened);
    ASSERT_EQ(OpenDatabaseBytes(kept, fromKept, read.sink, nullptr, read.options),
              EOpenResult::kOpened);
    std::string difference;
    EXPECT_TRUE(CompareDatabases(fromNormal, fromKept, &difference)) << difference << "\n" << kept;
}

// Text the reader joins to the statement before it where the statement
// cutter ends that statement (a comment whose text starts on the next line):
// a new comment put after that statement would be read as part of it. A file
// with a line that is no statement, no blank line and no part of one as the
// cutter cuts it is read back whole, after either reader, and the save reads
// as the normal one.
TEST(KeepLayout, TextJoinedToTheStatementBeforeItIsCheckedWhole) {
    const struct {
        const char* name;
        std::string original;
        bool tolerant;
    } kCases[] = {
        {"comment text on the next line, strict",
         "BU_: A\nBO_ 1 M: 8 A\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\nCM_ BU_ A\n\"node\";\n",
         false},
        {"comment text on the next line, tolerant",
         "BU_: A\nBO_ 1 M: 8 A\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\nCM_ BU_ A\n\"node\";\n",
         true},
        {"comment text on a line that starts with a keyword, strict",
         "BU_: A\nBO_ 1 M: 8 A\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\nCM_ BU_ A\n"
         "BA_DEF_REL_\"node\";\n",
         false},
        {"comment text on a line that starts with a keyword, tolerant",
         "BU_: A\nBO_ 1 M: 8 A\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\nCM_ BU_ A\n"
         "BA_DEF_REL_\"node\";\n",
         true},
        {"a message inside the namespace block, tolerant",
         "BU_: A\nBO_ 1 M: 8 A\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\n\nNS_ :\nBO_ 2 N: 8 "
         "A\n\nBS_:\n",
         true},
        {"a message inside the namespace block, strict",
         "BU_: A\nBO_ 1 M: 8 A\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" A\n\nNS_ :\nBO_ 2 N: 8 "
         "A\n\nBS_:\n",
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CDBCFileOperate db;
        CNullMessageSink sink;
        CReadOptions options;
        options.m_bTolerant = c.tolerant;
        ASSERT_EQ(OpenDatabaseBytes(c.original, db, sink, nullptr, options), EOpenResult::kOpened);
        CKeptLayout layout;
        layout.SetOriginal(c.original, c.tolerant, db);
        Message(db, "M").m_szComment = "edited";
        const std::string kept = layout.BuildText(db);
        std::string now;
        BuildDbcText(db, now);
        CDBCFileOperate fromKept;
        CDBCFileOperate fromNormal;
        ASSERT_EQ(OpenDatabaseBytes(now, fromNormal, sink, nullptr, options), EOpenResult::kOpened);
        ASSERT_EQ(OpenDatabaseBytes(kept, fromKept, sink, nullptr, options), EOpenResult::kOpened);
        std::string difference;
        EXPECT_TRUE(CompareDatabases(fromNormal, fromKept, &difference)) << difference << "\n"
                                                                         << kept;
    }
}

}  // namespace
}  // namespace kestrel
