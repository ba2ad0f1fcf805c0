// Writing speed of the DBC writer on a large synthetic database (100 nodes x
// 100 messages x 16 signals, about 16 MB): building the text alone, and the
// whole save (build, write a new file, rename it over the old one), and the
// text of a save that keeps the file's layout after one edit of each kind.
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
// factor, a signal renamed, a new message, a message deleted). The bytes of
// the input are what the file holds, and the writer's text of the database
// as read is taken when the file is read (as the program does); the first
// save after reading also builds the layout's own state, a later one has it.
enum EEdit { kFactor, kRenameSignal, kNewMessage, kDeleteMessage };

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
            }
            return;
        }
    }
}

CEditedInput& EditedInput(EEdit edit) {
    static std::unique_ptr<CEditedInput> inputs[4];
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
