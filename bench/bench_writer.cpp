// Writing speed of the DBC writer on a large synthetic database (100 nodes x
// 100 messages x 16 signals, about 16 MB): building the text alone, and the
// whole save (build, write a new file, rename it over the old one).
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
#include "core/writer/DbcWriter.h"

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

}  // namespace

BENCHMARK_MAIN();
