// Copy and paste of a 200-signal message (a 64-byte frame, every signal with
// a comment, an attribute value and value descriptions) in the large
// synthetic database (100 nodes x 100 messages x 16 signals, 160,000 signals):
// the clip's text, reading it back and placing it under a node with its
// identifier clash resolved, the settling after it (lookup indexes and element
// keys of the whole database, as the edit step does), and undo.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchInput.h"
#include "ClipSource.h"
#include "core/document/DocumentCore.h"
#include "core/document/ElementClip.h"
#include "core/model/Database.h"
#include "core/model/Editing.h"

namespace {

kestrel::CDBCFileOperate& Target() {
    static const auto db = [] {
        const std::string path = kestrel::bench::InputPath();
        auto loaded = std::make_unique<kestrel::CDBCFileOperate>();
        kestrel::CNullMessageSink sink;
        std::string error;
        kestrel::CReadOptions options;
        options.m_bTolerant = kestrel::bench::TolerantInput();
        if (kestrel::OpenDatabase(path, *loaded, sink, &error, options) !=
            kestrel::EOpenResult::kOpened) {
            std::fprintf(stderr, "cannot open %s %s\n", path.c_str(), error.c_str());
            std::exit(2);
        }
        return loaded;
    }();
    return *db;
}

// A database holding one message of 200 two-bit signals, its identifier one
// the target has.
kestrel::CDBCFileOperate& Source() {
    static const auto db = [] {
        const std::string text = kestrel::bench::WideMessageText();
        auto loaded = std::make_unique<kestrel::CDBCFileOperate>();
        kestrel::CNullMessageSink sink;
        kestrel::CReadOptions options;
        options.m_bTolerant = true;  // a frame longer than 8 bytes
        if (kestrel::OpenDatabaseBytes(text, *loaded, sink, nullptr, options) !=
            kestrel::EOpenResult::kOpened) {
            std::fprintf(stderr, "cannot read the source message\n");
            std::exit(2);
        }
        return loaded;
    }();
    return *db;
}

const kestrel::CMSGData& SourceMessage() {
    return *Source().FindMessageById(256);
}

// What the edit step does after a structure edit: indexes and keys.
void Settle(kestrel::CDBCFileOperate& db) {
    db.RebuildIndexes();
    kestrel::CKeyLayout layout = db.m_keyLayout;
    kestrel::FitKeyLayout(kestrel::CountElements(db), db.m_nMaxMessagesPerNode, layout);
    db.RenumberKeys(layout);
}

void BM_CopyMessage(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state) {
        const kestrel::CElementClip clip = kestrel::CopyElement(Source(), SourceMessage());
        size = clip.m_szText.size();
        benchmark::DoNotOptimize(clip.m_szText.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_CopyMessage)->Unit(benchmark::kMillisecond);

// Copy, paste under the first node and settle; undo runs outside the timing.
void BM_CopyAndPasteMessage(benchmark::State& state) {
    kestrel::CDBCFileOperate& target = Target();
    kestrel::CNODEData* node = target.m_arrNodes.front().get();
    for (auto _ : state) {
        const kestrel::CElementClip clip = kestrel::CopyElement(Source(), SourceMessage());
        auto paste = kestrel::PreparePaste(target, node, clip.m_szText, &clip.m_root);
        if (!paste->Refusal().empty()) {
            state.SkipWithError(paste->Refusal().c_str());
            break;
        }
        paste->Apply();
        Settle(target);
        state.PauseTiming();
        paste->Revert();
        Settle(target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyAndPasteMessage)->Unit(benchmark::kMillisecond);

// Undo of such a paste, with the same settling.
void BM_UndoPaste(benchmark::State& state) {
    kestrel::CDBCFileOperate& target = Target();
    kestrel::CNODEData* node = target.m_arrNodes.front().get();
    const kestrel::CElementClip clip = kestrel::CopyElement(Source(), SourceMessage());
    for (auto _ : state) {
        state.PauseTiming();
        auto paste = kestrel::PreparePaste(target, node, clip.m_szText, &clip.m_root);
        paste->Apply();
        Settle(target);
        state.ResumeTiming();
        paste->Revert();
        Settle(target);
    }
}
BENCHMARK(BM_UndoPaste)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
