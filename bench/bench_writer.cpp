// Writing speed of the DBC writer on a large synthetic database (100 nodes x
// 100 messages x 16 signals, about 16 MB): building the text alone, and the
// whole save (build, write a new file, rename it over the old one), and the
// text of a save that keeps the file's layout after one edit of each kind;
// saves one after the other both ways, after strict and tolerant reads.
//
// The input is KESTREL_BENCH_DBC when set, else a file written with the
// generator into a temporary file at start and removed at exit.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchInput.h"
#include "core/document/DocumentCore.h"
#include "core/model/Database.h"
#include "core/model/Editing.h"
#include "core/model/ModelOps.h"
#include "core/writer/DbcWriter.h"
#include "core/writer/KeepLayout.h"

namespace {

// Files made by this program, removed when it ends.
struct CTempFiles {
    ~CTempFiles() {
        std::error_code ec;
        for (const auto& path : paths) std::filesystem::remove(path, ec);
    }
    std::string Make(const char* stem) {
        std::string pattern = (std::filesystem::temp_directory_path() / stem).string();
        pattern += "-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            std::perror("mkstemp");
            std::exit(2);
        }
        ::close(fd);
        paths.push_back(pattern);
        return pattern;
    }
    std::vector<std::string> paths;
};

CTempFiles& TempFiles() {
    static CTempFiles files;
    return files;
}

const kestrel::CDBCFileOperate& InputDatabase() {
    static const auto db = [] {
        const std::string path = kestrel::bench::InputPath();
        auto loaded = std::make_unique<kestrel::CDBCFileOperate>();
        kestrel::CNullMessageSink sink;
        std::string error;
        if (kestrel::OpenDatabase(path, *loaded, sink, &error) != kestrel::EOpenResult::kOpened) {
            std::fprintf(stderr, "cannot open %s %s\n", path.c_str(), error.c_str());
            std::exit(2);
        }
        return loaded;
    }();
    return *db;
}

void BM_BuildDbcText(benchmark::State& state) {
    const kestrel::CDBCFileOperate& db = InputDatabase();
    size_t size = 0;
    for (auto _ : state) {
        std::string text;
        kestrel::BuildDbcText(db, text);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_BuildDbcText)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveDatabase(benchmark::State& state) {
    const kestrel::CDBCFileOperate& db = InputDatabase();
    const std::string path = TempFiles().Make("kestrel-bench-writer-output");
    std::string error;
    for (auto _ : state) {
        if (kestrel::SaveDatabase(db, path, &error) != kestrel::ESaveResult::kSaved) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_SaveDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The saves that keep the input file's layout after one edit (a signal's
// factor, a signal renamed, a new message, a message deleted; later a node
// renamed, a value table added). The bytes of
// the input are what the file holds, and the writer's text of the database
// as read is taken when the file is read (as the program does); the first
// save after reading also builds the layout's own state, a later one has it.
enum EEdit { kFactor, kRenameSignal, kNewMessage, kDeleteMessage, kRenameNode, kValueTable };

struct CEditedInput {
    std::string bytes;
    kestrel::CDBCFileOperate asRead;
    kestrel::CDBCFileOperate db;
};

void Edit(kestrel::CDBCFileOperate& db, EEdit edit) {
    using namespace kestrel;
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            if (message->m_arrSignals.empty()) continue;
            auto& signal = *message->m_arrSignals.front();
            switch (edit) {
                case kFactor:
                    signal.m_factor =
                        signal.m_nNumberKind == ENumberKind::Integer
                            ? CSigNumber::FromInt(signal.m_factor.AsInt() + 1)
                            : CSigNumber::FromDouble(signal.m_factor.AsDouble() * 2 + 1);
                    break;
                case kRenameSignal: {
                    (void)RenameSignal(db, signal, signal.m_szName + "_X");
                    break;
                }
                case kNewMessage:
                    InsertMessage(*node, node->m_arrMessages.size(),
                                  NewMessage(db, *node, LowestFreeMessageId(db)));
                    db.RebuildIndexes();
                    break;
                case kDeleteMessage: {
                    (void)DeleteElement(db, *message);
                    break;
                }
                case kRenameNode:
                    (void)RenameNode(db, *node, node->m_szName + "_X");
                    break;
                case kValueTable:
                    db.m_vecValueTables.push_back({"Modes", "0 \"Off\" 1 \"On\" "});
                    break;
            }
            return;
        }
    }
}

CEditedInput& EditedInput(EEdit edit) {
    static std::unique_ptr<CEditedInput> inputs[6];
    auto& input = inputs[edit];
    if (!input) {
        input = std::make_unique<CEditedInput>();
        std::string error;
        kestrel::CNullMessageSink sink;
        if (!kestrel::ReadFileBytes(kestrel::bench::InputPath(), input->bytes, &error) ||
            kestrel::OpenDatabaseBytes(input->bytes, input->asRead, sink) !=
                kestrel::EOpenResult::kOpened ||
            kestrel::OpenDatabaseBytes(input->bytes, input->db, sink) !=
                kestrel::EOpenResult::kOpened) {
            std::fprintf(stderr, "cannot open the input %s\n", error.c_str());
            std::exit(2);
        }
        Edit(input->db, edit);
    }
    return *input;
}

void BM_KeepLayoutFirstSave(benchmark::State& state) {
    CEditedInput& input = EditedInput(static_cast<EEdit>(state.range(0)));
    size_t size = 0;
    bool anew = false;
    for (auto _ : state) {
        kestrel::CKeptLayout layout;
        state.PauseTiming();
        layout.SetOriginal(input.bytes, false, input.asRead);
        state.ResumeTiming();
        const std::string text = layout.BuildText(input.db);
        size = text.size();
        anew = layout.WroteAnew();
        benchmark::DoNotOptimize(text.data());
    }
    if (anew) state.SkipWithError("the layout was not kept");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_KeepLayoutFirstSave)
    ->ArgName("edit")
    ->DenseRange(kFactor, kDeleteMessage)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_KeepLayoutLaterSave(benchmark::State& state) {
    CEditedInput& input = EditedInput(static_cast<EEdit>(state.range(0)));
    kestrel::CKeptLayout layout;
    layout.SetOriginal(input.bytes, false, input.asRead);
    (void)layout.BuildText(input.db);
    size_t size = 0;
    for (auto _ : state) {
        const std::string text = layout.BuildText(input.db);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    if (layout.WroteAnew()) state.SkipWithError("the layout was not kept");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_KeepLayoutLaterSave)
    ->ArgName("edit")
    ->DenseRange(kFactor, kDeleteMessage)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Saves one after the other as a user makes them, each after one edit: the
// edit is made and taken back in turn (a factor changed and changed back, a
// signal renamed and the rename undone, a new message added and taken out, a
// message deleted and the delete undone), and each save's text becomes the
// file the next one keeps. Read strictly or tolerantly (the tolerant read
// of the same file).
struct CSavedInput {
    std::string bytes;
    kestrel::CDBCFileOperate asRead;
    kestrel::CDBCFileOperate db;
    bool edited = false;
    kestrel::CModelChange change;
    kestrel::CSigNumber factor;
};

std::unique_ptr<CSavedInput> ReadForSaves(bool tolerant) {
    auto input = std::make_unique<CSavedInput>();
    std::string error;
    kestrel::CNullMessageSink sink;
    kestrel::CReadOptions options;
    options.m_bTolerant = tolerant;
    if (!kestrel::ReadFileBytes(kestrel::bench::InputPath(), input->bytes, &error) ||
        kestrel::OpenDatabaseBytes(input->bytes, input->asRead, sink, nullptr, options) !=
            kestrel::EOpenResult::kOpened ||
        kestrel::OpenDatabaseBytes(input->bytes, input->db, sink, nullptr, options) !=
            kestrel::EOpenResult::kOpened) {
        std::fprintf(stderr, "cannot open the input %s\n", error.c_str());
        std::exit(2);
    }
    return input;
}

// The edit, or its undoing when the database has it; the messages it
// changes are told to marks when given.
void Toggle(CSavedInput& input, EEdit edit, kestrel::CKeptLayout* marks = nullptr) {
    using namespace kestrel;
    CDBCFileOperate& db = input.db;
    CNODEData* node = nullptr;
    CMSGData* message = nullptr;
    for (const auto& n : db.m_arrNodes) {
        for (const auto& m : n->m_arrMessages) {
            if (!m->m_arrSignals.empty() && message == nullptr) {
                node = n.get();
                message = m.get();
            }
        }
    }
    CSIGData& signal = *message->m_arrSignals.front();
    // The messages a model operation changed.
    auto tell = [&](const CModelChange& change) {
        if (marks == nullptr) return;
        for (const CMSGData* m : MessagesChangedBy(change)) marks->Changed(*m);
    };
    const bool undo = input.edited;
    input.edited = !input.edited;
    // A node rename tells the messages it changes below; a value table is
    // none of a message's statements.
    if (marks != nullptr && edit != kRenameNode && edit != kValueTable) marks->Changed(*message);
    switch (edit) {
        case kFactor:
            if (undo) {
                signal.m_factor = input.factor;
            } else {
                input.factor = signal.m_factor;
                signal.m_factor = signal.m_nNumberKind == ENumberKind::Integer
                                      ? CSigNumber::FromInt(signal.m_factor.AsInt() + 1)
                                      : CSigNumber::FromDouble(signal.m_factor.AsDouble() * 2 + 1);
            }
            break;
        case kRenameSignal:
            if (undo) {
                UndoChange(db, input.change);
            } else {
                input.change = RenameSignal(db, signal, signal.m_szName + "_X");
            }
            break;
        case kNewMessage:
            if (undo) {
                if (marks != nullptr) marks->Changed(*node->m_arrMessages.back());
                (void)TakeMessage(*node, node->m_arrMessages.size() - 1);
            } else {
                InsertMessage(*node, node->m_arrMessages.size(),
                              NewMessage(db, *node, LowestFreeMessageId(db)));
                if (marks != nullptr) marks->Changed(*node->m_arrMessages.back());
            }
            db.RebuildIndexes();
            break;
        case kDeleteMessage:
            if (undo) {
                // The message deleted comes back (the one marked above is the
                // first of those left).
                tell(input.change);
                UndoChange(db, input.change);
            } else {
                input.change = DeleteElement(db, *message);
            }
            break;
        case kRenameNode:
            // The messages it transmits and those whose signals it receives.
            if (undo) {
                tell(input.change);
                UndoChange(db, input.change);
            } else {
                input.change = RenameNode(db, *node, node->m_szName + "_X");
                tell(input.change);
            }
            break;
        case kValueTable:
            if (undo) {
                db.m_vecValueTables.pop_back();
            } else {
                db.m_vecValueTables.push_back({"Modes", "0 \"Off\" 1 \"On\" "});
            }
            break;
    }
}

// With marks (arg 1): the layout is told which messages each edit changes.
void KeepLayoutSaveAfterSave(benchmark::State& state, bool tolerant) {
    const auto edit = static_cast<EEdit>(state.range(0));
    const bool marks = state.range(1) != 0;
    const auto input = ReadForSaves(tolerant);
    kestrel::CKeptLayout layout;
    layout.TrackChanges(marks);
    // The database to be edited is as read yet: the layout knows its messages.
    layout.SetOriginal(input->bytes, tolerant, input->db);
    bool anew = false;
    size_t size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Toggle(*input, edit, marks ? &layout : nullptr);
        state.ResumeTiming();
        std::string text = layout.BuildText(input->db);
        anew = anew || layout.WroteAnew();
        size = text.size();
        layout.Saved(std::move(text));
    }
    if (anew) state.SkipWithError("the layout was not kept");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_KeepLayoutSaveAfterSave(benchmark::State& state) {
    KeepLayoutSaveAfterSave(state, false);
}
BENCHMARK(BM_KeepLayoutSaveAfterSave)
    ->ArgNames({"edit", "marks"})
    ->ArgsProduct({{kFactor, kRenameSignal, kNewMessage, kDeleteMessage, kRenameNode, kValueTable},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_KeepLayoutSaveAfterSaveTolerant(benchmark::State& state) {
    KeepLayoutSaveAfterSave(state, true);
}
BENCHMARK(BM_KeepLayoutSaveAfterSaveTolerant)
    ->ArgNames({"edit", "marks"})
    ->ArgsProduct({{kFactor, kRenameSignal, kNewMessage, kDeleteMessage, kRenameNode, kValueTable},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The first save after reading, strictly or tolerantly, the layout told
// which messages the edit changed: the layout is set from the database as
// read, then the edit is made (and taken back after the save, untimed).
void BM_KeepLayoutFirstSaveMarked(benchmark::State& state) {
    const auto edit = static_cast<EEdit>(state.range(0));
    const bool tolerant = state.range(1) != 0;
    const auto input = ReadForSaves(tolerant);
    size_t size = 0;
    bool anew = false;
    for (auto _ : state) {
        kestrel::CKeptLayout layout;
        state.PauseTiming();
        layout.TrackChanges(true);
        layout.SetOriginal(input->bytes, tolerant, input->db);
        Toggle(*input, edit, &layout);
        state.ResumeTiming();
        const std::string text = layout.BuildText(input->db);
        state.PauseTiming();
        size = text.size();
        anew = anew || layout.WroteAnew();
        Toggle(*input, edit);
        state.ResumeTiming();
    }
    if (anew) state.SkipWithError("the layout was not kept");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_KeepLayoutFirstSaveMarked)
    ->ArgNames({"edit", "tolerant"})
    ->ArgsProduct({{kFactor, kRenameSignal, kNewMessage, kDeleteMessage}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The whole save to a file, both ways, saves one after the other each after
// one edit (a factor changed and changed back, a node renamed and the
// rename undone, a value table added and taken out): way 0 writes anew, 1 keeps the layout of the
// file read strictly, 2 of the file read tolerantly; with marks 1 the layout is told which messages
// each edit changes.
void BM_SaveAfterEdit(benchmark::State& state) {
    const int way = static_cast<int>(state.range(0));
    const bool marks = state.range(1) != 0;
    const auto edit = static_cast<EEdit>(state.range(2));
    const auto input = ReadForSaves(way == 2);
    kestrel::CKeptLayout layout;
    layout.TrackChanges(marks);
    if (way != 0) layout.SetOriginal(input->bytes, way == 2, input->db);
    const std::string path = TempFiles().Make("kestrel-bench-writer-output");
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        Toggle(*input, edit, marks ? &layout : nullptr);
        state.ResumeTiming();
        if (kestrel::SaveDatabase(input->db, path, &error, way == 0 ? nullptr : &layout) !=
            kestrel::ESaveResult::kSaved) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    if (layout.WroteAnew()) state.SkipWithError("the layout was not kept");
}
BENCHMARK(BM_SaveAfterEdit)
    ->ArgNames({"way", "marks", "edit"})
    ->Args({0, 0, kFactor})
    ->Args({1, 0, kFactor})
    ->Args({2, 0, kFactor})
    ->Args({1, 1, kFactor})
    ->Args({2, 1, kFactor})
    ->Args({0, 0, kRenameNode})
    ->Args({1, 1, kRenameNode})
    ->Args({2, 1, kRenameNode})
    ->Args({0, 0, kValueTable})
    ->Args({1, 1, kValueTable})
    ->Args({2, 1, kValueTable})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// What reading costs more with the layout kept for such saves: the writer's
// text as read and the file's statements cut.
void BM_KeepLayoutSetOriginal(benchmark::State& state) {
    CEditedInput& input = EditedInput(kFactor);
    for (auto _ : state) {
        kestrel::CKeptLayout layout;
        layout.SetOriginal(input.bytes, false, input.asRead);
        benchmark::DoNotOptimize(&layout);
    }
}
BENCHMARK(BM_KeepLayoutSetOriginal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first save when the database as read is not kept from reading: the
// bytes are read again.
void BM_KeepLayoutFirstSaveReadingAgain(benchmark::State& state) {
    CEditedInput& input = EditedInput(kFactor);
    for (auto _ : state) {
        kestrel::CKeptLayout layout;
        state.PauseTiming();
        layout.SetOriginal(input.bytes, false);
        state.ResumeTiming();
        const std::string text = layout.BuildText(input.db);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_KeepLayoutFirstSaveReadingAgain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
