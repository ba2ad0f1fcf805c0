// Name search over a large synthetic database (100 nodes x 100 messages x 16
// signals: 160,000 signals), as the search pane runs it.
//
// The input is KESTREL_BENCH_DBC when set, else a file written with the
// generator into the temporary folder.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BenchInput.h"
#include "core/document/DocumentCore.h"
#include "core/model/Database.h"
#include "core/model/NameSearch.h"

namespace {

kestrel::CDBCFileOperate& Database() {
    static kestrel::CDBCFileOperate* db = [] {
        const std::string bytes = kestrel::bench::InputBytes();
        auto* database = new kestrel::CDBCFileOperate;
        kestrel::CNullMessageSink sink;
        if (kestrel::OpenDatabaseBytes(bytes, *database, sink) != kestrel::EOpenResult::kOpened) {
            std::fprintf(stderr, "cannot open %s\n", kestrel::bench::InputPath().c_str());
            std::exit(2);
        }
        return database;
    }();
    return *db;
}

void Search(benchmark::State& state, const char* text) {
    kestrel::CDBCFileOperate& db = Database();
    std::vector<kestrel::CNameHit> hits;
    for (auto _ : state) {
        kestrel::SearchNames(db, text, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}

// The pane's way: a new list for every search.
void SearchFresh(benchmark::State& state, const char* text) {
    kestrel::CDBCFileOperate& db = Database();
    size_t count = 0;
    for (auto _ : state) {
        std::vector<kestrel::CNameHit> hits;
        kestrel::SearchNames(db, text, hits);
        count = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(count);
}

// Every name (the empty text), a common part, and a text found nowhere.
BENCHMARK_CAPTURE(Search, Everything, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, Common, "SIG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, Nothing, "NoSuchName")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchFresh, Everything, "")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
