// The bus diagram on a large synthetic database (100 nodes x 100 messages x 16
// signals; with KESTREL_BENCH_TOLERANT=1 and the --fd file, 64-byte frames): the layout pass,
// painting a window at zoom 1 at the top, the middle and the bottom of the canvas and at fit, a
// zoom step, a click that selects a message or a node, and one tick of the route animation.
// Offscreen; the input is KESTREL_BENCH_DBC when set, else a file written with the generator.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchInput.h"
#include "OffscreenBench.h"
#include "core/document/DocumentCore.h"
#include "ui/diagram/Kestrel2View.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/platform/MessageBox.h"

namespace {

using kestrel::ui::CKestrel2Doc;
using kestrel::ui::CKestrel2View;

using kestrel::bench::InputPath;

struct CFixture {
    CFixture() {
        kestrel::ui::SetMessageBoxHandler(
            [](const kestrel::ui::CMessageBoxRequest&) { return kestrel::ui::EBoxResult::kOk; });
        doc = std::make_unique<CKestrel2Doc>();
        if (kestrel::bench::TolerantInput()) {
            kestrel::CNullMessageSink sink;
            kestrel::CReadOptions options;
            options.m_bTolerant = true;
            if (kestrel::OpenDatabase(InputPath(), doc->m_database, sink, nullptr, options) !=
                kestrel::EOpenResult::kOpened) {
                std::fprintf(stderr, "cannot open the input\n");
                std::exit(2);
            }
            doc->SetPathName(QString::fromStdString(InputPath()));
            doc->RunLayoutPass();
        } else if (!doc->OnOpenDocument(QString::fromStdString(InputPath()))) {
            std::fprintf(stderr, "cannot open the input\n");
            std::exit(2);
        }
        view = std::make_unique<CKestrel2View>(doc.get());
        view->resize(1280, 800);
        view->show();
        QCoreApplication::processEvents();
    }
    void Paint() { view->viewport()->repaint(); }
    void Flush() { QCoreApplication::processEvents(); }
    std::unique_ptr<CKestrel2Doc> doc;
    std::unique_ptr<CKestrel2View> view;
};

// Left to the end of the process: its window must not be destroyed after the
// application object is gone (a static would be, and crash at exit).
CFixture& Fixture() {
    static CFixture* fixture = new CFixture;
    return *fixture;
}

// Read, check, keys, then the layout pass: what opening costs without a window.
void BM_OpenWithLayout(benchmark::State& state) {
    const std::string path = InputPath();
    kestrel::CNullMessageSink sink;
    kestrel::CReadOptions options;
    options.m_bTolerant = kestrel::bench::TolerantInput();
    for (auto _ : state) {
        kestrel::CDBCFileOperate db;
        if (kestrel::OpenDatabase(path, db, sink, nullptr, options) !=
            kestrel::EOpenResult::kOpened) {
            state.SkipWithError("the input did not open");
            break;
        }
        kestrel::CDiagramLayout layout;
        layout.RunLayoutPass(db);
        benchmark::DoNotOptimize(layout.m_signals.data());
    }
}
BENCHMARK(BM_OpenWithLayout)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_LayoutPass(benchmark::State& state) {
    CFixture& f = Fixture();
    for (auto _ : state) {
        f.doc->m_diagram.RunLayoutPass(f.doc->m_database);
    }
    state.counters["signals"] = static_cast<double>(f.doc->m_diagram.m_signals.size());
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMillisecond);

// One repaint of the window at zoom 1; range(0): 0 top, 1 middle, 2 bottom.
void BM_PaintZoom1(benchmark::State& state) {
    CFixture& f = Fixture();
    f.view->SetLogicalExtent(f.view->CanvasSize().width(), f.view->CanvasSize().height());
    QScrollBar* v = f.view->verticalScrollBar();
    QScrollBar* h = f.view->horizontalScrollBar();
    const int where = static_cast<int>(state.range(0));
    v->setValue(where == 0 ? 0 : where == 1 ? v->maximum() / 2 : v->maximum());
    h->setValue(where == 1 ? h->maximum() / 2 : 0);
    f.Flush();
    for (auto _ : state) f.Paint();
}
BENCHMARK(BM_PaintZoom1)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Scrolling by one line and repainting what scrolled in.
void BM_ScrollStep(benchmark::State& state) {
    CFixture& f = Fixture();
    f.view->SetLogicalExtent(f.view->CanvasSize().width(), f.view->CanvasSize().height());
    QScrollBar* v = f.view->verticalScrollBar();
    v->setValue(v->maximum() / 2);
    f.Flush();
    int step = 1;
    for (auto _ : state) {
        v->setValue(v->value() + step * v->singleStep());
        step = -step;
        f.Paint();
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_FitAndPaint(benchmark::State& state) {
    CFixture& f = Fixture();
    for (auto _ : state) {
        f.view->OnZoomFit();
        f.Paint();
    }
}
BENCHMARK(BM_FitAndPaint)->Unit(benchmark::kMillisecond);

// One step in and one step out around the middle, each repainted.
void BM_ZoomStepPair(benchmark::State& state) {
    CFixture& f = Fixture();
    f.view->SetLogicalExtent(f.view->CanvasSize().width(), f.view->CanvasSize().height());
    f.view->CentreOnLogical(
        QPointF(f.view->CanvasSize().width() / 2, f.view->CanvasSize().height() / 2));
    for (auto _ : state) {
        const QPoint c = f.view->GetLogicalCentre().toPoint();
        f.view->ZoomToBox(QRect(c, c));
        f.Paint();
        f.view->ZoomOutAt(c);
        f.Paint();
    }
}
BENCHMARK(BM_ZoomStepPair)->Unit(benchmark::kMillisecond);

// A click's selection step and the repaint of what it changed; range(0): 0 a
// message, 1 a node (every signal it receives changes).
void BM_SelectAndRepaint(benchmark::State& state) {
    CFixture& f = Fixture();
    f.view->SetLogicalExtent(f.view->CanvasSize().width(), f.view->CanvasSize().height());
    auto& nodes = f.doc->m_database.m_arrNodes;
    kestrel::CDBCElementBase* targets[2];
    if (state.range(0) == 0) {
        targets[0] = nodes[0]->m_arrMessages[0].get();
        targets[1] = nodes[0]->m_arrMessages[1].get();
    } else {
        targets[0] = nodes[1].get();
        targets[1] = nodes[2].get();
    }
    const auto* box = f.doc->m_diagram.Geometry(*nodes[0]->m_arrMessages[0]);
    f.view->CentreOnLogical(QPointF(box->m_rcBox.left, box->m_rcBox.top));
    f.Flush();
    int i = 0;
    for (auto _ : state) {
        f.view->SelectElement(targets[i++ % 2]);
        f.Flush();
    }
}
BENCHMARK(BM_SelectAndRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One tick of the animation of a signal with its routes in the window, with
// the repaint of the dots it moved.
void BM_AnimationTick(benchmark::State& state) {
    CFixture& f = Fixture();
    f.view->SetLogicalExtent(f.view->CanvasSize().width(), f.view->CanvasSize().height());
    kestrel::CSIGData* signal = nullptr;
    for (auto& message : f.doc->m_database.m_arrNodes[0]->m_arrMessages) {
        for (auto& s : message->m_arrSignals) {
            if (!s->m_arrReceivers.empty()) {
                signal = s.get();
                break;
            }
        }
        if (signal != nullptr) break;
    }
    if (signal == nullptr) {
        state.SkipWithError("no signal with receivers");
        return;
    }
    const kestrel::CLRect box = f.doc->m_diagram.SignalBox(*signal);
    f.view->CentreOnLogical(QPointF(box.left, box.bottom + 200));
    f.Flush();
    for (auto _ : state) {
        if (!f.view->IsAnimating()) {
            state.PauseTiming();
            f.view->SelectElement(signal);
            f.view->OnAnimationTick();
            f.Flush();
            state.ResumeTiming();
        }
        f.view->OnAnimationTick();
        f.Flush();
    }
}
BENCHMARK(BM_AnimationTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kestrel::bench::RunOffscreen(argc, argv);
}
