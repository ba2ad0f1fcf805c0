// Reading speed and memory of the DBC reader, strict and tolerant, on a large
// synthetic database (100 nodes x 100 messages x 16 signals, about 16 MB).
//
// The input is KESTREL_BENCH_DBC when set, else a file written with the
// generator into the temporary folder.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BenchInput.h"
#include "core/document/DocumentCore.h"
#include "core/model/Database.h"

namespace {

const std::string& InputBytes() {
    static const std::string bytes = kestrel::bench::InputBytes();
    return bytes;
}

void BM_Load(benchmark::State& state) {
    const std::string& bytes = InputBytes();
    kestrel::CNullMessageSink sink;
    for (auto _ : state) {
        kestrel::CDBCFileOperate db;
        if (db.Load(bytes, sink) != 1) state.SkipWithError("the file was refused");
        benchmark::DoNotOptimize(db.m_arrNodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The tolerant reader on the same file, which the strict one reads whole.
void BM_LoadTolerant(benchmark::State& state) {
    const std::string& bytes = InputBytes();
    kestrel::CNullMessageSink sink;
    for (auto _ : state) {
        kestrel::CDBCFileOperate db;
        if (db.LoadTolerant(bytes, sink) != 1) state.SkipWithError("the file was not read");
        if (!db.m_vecKeptStatements.empty()) state.SkipWithError("the file needed tolerance");
        benchmark::DoNotOptimize(db.m_arrNodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadTolerant)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole open: read, layout check, element keys.
void BM_Open(benchmark::State& state) {
    const std::string& bytes = InputBytes();
    kestrel::CNullMessageSink sink;
    for (auto _ : state) {
        kestrel::CDBCFileOperate db;
        if (kestrel::OpenDatabaseBytes(bytes, db, sink) != kestrel::EOpenResult::kOpened) {
            state.SkipWithError("the file was refused");
        }
        benchmark::DoNotOptimize(db.m_arrNodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenTolerant(benchmark::State& state) {
    const std::string& bytes = InputBytes();
    kestrel::CNullMessageSink sink;
    kestrel::CReadOptions tolerant;
    tolerant.m_bTolerant = true;
    for (auto _ : state) {
        kestrel::CDBCFileOperate db;
        if (kestrel::OpenDatabaseBytes(bytes, db, sink, nullptr, tolerant) !=
            kestrel::EOpenResult::kOpened) {
            state.SkipWithError("the file was not read");
        }
        benchmark::DoNotOptimize(db.m_arrNodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_OpenTolerant)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Memory the source ranges take after a strict read: the mark each element,
// attribute record and kept statement holds, and the side table (its
// entries, the ranges it keeps whole, the attribute defaults); as bytes and
// as a share of the file's size.
void BM_SourceRangeBytes(benchmark::State& state) {
    const std::string& bytes = InputBytes();
    kestrel::CNullMessageSink sink;
    kestrel::CDBCFileOperate db;
    for (auto _ : state) {
        if (db.Load(bytes, sink) != 1) state.SkipWithError("the file was refused");
    }
    constexpr size_t kMark = sizeof(kestrel::CSourceMark);
    auto attrs = [&](const auto& list) { return list.size() * kMark; };
    size_t total = db.m_sources.Bytes() + db.m_vecKeptStatements.size() * kMark;
    for (auto* list : {&db.m_vecNetworkAttrDefs, &db.m_vecNodeAttrDefs, &db.m_vecMessageAttrDefs,
                       &db.m_vecSignalAttrDefs}) {
        total += attrs(*list);
    }
    total += attrs(db.m_vecNetworkAttrValues);
    for (const auto& node : db.m_arrNodes) {
        total += kMark + attrs(node->m_vecAttrValues);
        for (const auto& message : node->m_arrMessages) {
            total += kMark + attrs(message->m_vecAttrValues);
            for (const auto& signal : message->m_arrSignals) {
                total += kMark + attrs(signal->AttrValues());
            }
        }
    }
    state.counters["range_bytes"] = static_cast<double>(total);
    state.counters["range_percent"] =
        100.0 * static_cast<double>(total) / static_cast<double>(bytes.size());
}
BENCHMARK(BM_SourceRangeBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Every iteration builds and frees a whole database. Keep the freed heap
    // instead of handing it back to the system after each one, so that the
    // figures show the reader and not the cost of faulting the same memory in
    // again; the first, cold read of a process is timed as a whole command.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
