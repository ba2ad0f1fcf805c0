// The node tree and the detail pane on a large synthetic database (100 nodes
// x 100 messages x 16 signals), offscreen: filling both panes for a document,
// a selection shown in them, and paging through the signal table.
//
// The input is KESTREL_BENCH_DBC when set, else a file written with the
// generator into the temporary folder.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchInput.h"
#include "OffscreenBench.h"
#include "core/document/DocumentCore.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/detail/OutputWnd.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/tree/NodeListView.h"

namespace {

using kestrel::ui::CKestrel2Doc;
using kestrel::ui::CNodeListView;
using kestrel::ui::COutputWnd;

using kestrel::bench::InputPath;

// One document and the two panes, shown at a usual size.
struct CPanes {
    CKestrel2Doc doc;
    CNodeListView tree;
    COutputWnd detail;
    CPanes() {
        kestrel::CNullMessageSink sink;
        std::string error;
        if (kestrel::OpenDatabase(InputPath(), doc.m_database, sink, &error) !=
            kestrel::EOpenResult::kOpened) {
            std::fprintf(stderr, "cannot open the input: %s\n", error.c_str());
            std::exit(2);
        }
        tree.resize(260, 700);
        detail.resize(1400, 300);
        tree.show();
        detail.show();
        QCoreApplication::processEvents();
    }
    void Bind(CKestrel2Doc* d) {
        tree.BindDocument(d);
        detail.BindDocument(d);
    }
    void Paint() {
        tree.repaint();
        detail.repaint();
    }
};

CPanes& Panes() {
    static CPanes* panes = new CPanes;
    return *panes;
}

// Filling both panes for a document coming to the front, and their first paint.
void BM_FillPanes(benchmark::State& state) {
    CPanes& p = Panes();
    for (auto _ : state) {
        p.Bind(&p.doc);
        p.Paint();
        state.PauseTiming();
        p.Bind(nullptr);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["signals"] = static_cast<double>(p.doc.m_database.CountSignals());
}
BENCHMARK(BM_FillPanes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A selection as the panes see it through the document: display states, the
// tree highlight, the element's page with its content (the grid for a
// message), and the repaint.
void Select(benchmark::State& state, bool message) {
    CPanes& p = Panes();
    p.Bind(&p.doc);
    const auto& nodes = p.doc.m_database.m_arrNodes;
    const kestrel::CMSGData* first = nodes.front()->m_arrMessages.front().get();
    const kestrel::CMSGData* last = nodes[nodes.size() - 2]->m_arrMessages.back().get();
    const uint32_t keys[2] = {message ? first->m_nKey : first->m_arrSignals.front()->m_nKey,
                              message ? last->m_nKey : last->m_arrSignals.back()->m_nKey};
    int i = 0;
    for (auto _ : state) {
        const uint32_t key = keys[i++ % 2];
        // The document's selection step tells every pane bound to it.
        p.doc.SelectElement(key);
        p.Paint();
    }
}
void BM_SelectSignal(benchmark::State& state) {
    Select(state, false);
}
void BM_SelectMessage(benchmark::State& state) {
    Select(state, true);
}
BENCHMARK(BM_SelectSignal)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectMessage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One page down in the signal table and its repaint.
void BM_ScrollSignalTable(benchmark::State& state) {
    CPanes& p = Panes();
    p.Bind(&p.doc);
    p.detail.ShowPage(COutputWnd::kSignalPage);
    QTableView* table = p.detail.SignalPage()->SignalList();
    QScrollBar* bar = table->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        table->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollSignalTable)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    return kestrel::bench::RunOffscreen(argc, argv);
}
