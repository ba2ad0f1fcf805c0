// Comparison of two large databases (the benchmark input, 160,000 signals by
// default) that differ in 1,000 places: a signal's factor changed at even
// steps through the file. The reading of both files is left out; the whole
// command (`kestrel-dbc diff OLD NEW`) is timed as a process beside
// `kestrel-dbc check OLD NEW`.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchInput.h"
#include "core/diff/Diff.h"
#include "core/document/DocumentCore.h"
#include "core/model/Database.h"

namespace {

std::unique_ptr<kestrel::CDBCFileOperate> Open() {
    const std::string path = kestrel::bench::InputPath();
    auto db = std::make_unique<kestrel::CDBCFileOperate>();
    kestrel::CNullMessageSink sink;
    std::string error;
    kestrel::CReadOptions options;
    options.m_bTolerant = kestrel::bench::TolerantInput();
    if (kestrel::OpenDatabase(path, *db, sink, &error, options) != kestrel::EOpenResult::kOpened) {
        std::fprintf(stderr, "cannot open %s %s\n", path.c_str(), error.c_str());
        std::exit(2);
    }
    return db;
}

void BM_DiffThousandChanges(benchmark::State& state) {
    static const auto oldDb = Open();
    static const auto newDb = [] {
        auto db = Open();
        std::vector<kestrel::CSIGData*> signals;
        for (const auto& node : db->m_arrNodes) {
            for (const auto& message : node->m_arrMessages) {
                for (const auto& signal : message->m_arrSignals) signals.push_back(signal.get());
            }
        }
        const size_t step = signals.size() / 1000;
        for (size_t i = 0; step > 0 && i < 1000; ++i) {
            kestrel::CSIGData* signal = signals[i * step];
            signal->m_factor = signal->m_nNumberKind == kestrel::ENumberKind::Integer
                                   ? kestrel::CSigNumber::FromInt(7)
                                   : kestrel::CSigNumber::FromDouble(7.5);
        }
        return db;
    }();
    size_t entries = 0;
    for (auto _ : state) {
        const auto diff = kestrel::diff::DiffDatabases(*oldDb, *newDb);
        entries = diff.size();
        benchmark::DoNotOptimize(diff.data());
    }
    state.counters["differences"] = static_cast<double>(entries);
    state.counters["signals"] = static_cast<double>(oldDb->CountSignals());
}
BENCHMARK(BM_DiffThousandChanges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
