// The editing commands on the generator's 160,000-signal database, in the
// whole program offscreen: each command with its renumbering, layout pass,
// pane refresh and the repaint that follows. Undo runs untimed between runs,
// so every run starts from the same database (BM_UndoPasteMessage times the
// undo instead).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BenchInput.h"
#include "ClipSource.h"
#include "OffscreenBench.h"
#include "ui/app/Kestrel2App.h"
#include "ui/app/MainFrame.h"
#include "ui/document/AttrEdits.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/StructureEdits.h"
#include "ui/panes/tree/ClipboardCommands.h"
#include "ui/platform/MessageBox.h"

namespace {

using kestrel::ui::CKestrel2App;
using kestrel::ui::CKestrel2Doc;

// The whole program opened on the bench input and shared by every benchmark in this file. Members
// are built in declaration order, so the settings folder exists before the constructor body asks
// it for a path.
struct CProgram {
    CProgram() {
        // Every message box is answered with OK at once, so nothing in the run waits on a dialog.
        kestrel::ui::SetMessageBoxHandler(
            [](const kestrel::ui::CMessageBoxRequest&) { return kestrel::ui::EBoxResult::kOk; });
        kestrel::ui::CAppOptions options;
        // No shell registration or updaters, and the user images file goes into this run's
        // temporary folder, so the run writes its settings there only.
        options.m_bRegisterShell = false;
        options.m_bRunShellUpdaters = false;
        options.m_strUserImagesPath = settings.filePath(QStringLiteral("UserImages.bmp"));
        app = std::make_unique<CKestrel2App>(options);
        // The input path is the only file named on start; a false result or no open document ends
        // the process with status 2 before any benchmark runs.
        if (!app->InitInstance({QString::fromStdString(kestrel::bench::InputPath())}) ||
            app->Documents().empty()) {
            std::fprintf(stderr, "cannot open the input\n");
            std::exit(2);
        }
        // Resizing, then letting queued events run, settles the first layout and paint before any
        // timing starts.
        app->MainFrame()->resize(1400, 900);
        QCoreApplication::processEvents();
        // The app's first document, held without ownership; it stays valid because the app is
        // never destroyed.
        doc = app->Documents().front();
    }
    kestrel::CDBCFileOperate& Db() { return doc->m_database; }
    // Looked up again on each call, so it follows the current node list; with 100 nodes it is
    // index 50. The list must not be empty.
    kestrel::CNODEData& MiddleNode() { return *Db().m_arrNodes[Db().m_arrNodes.size() / 2]; }
    // Runs command (timed, with the events it causes), then undoes it untimed.
    void Time(benchmark::State& state,
              const std::function<std::unique_ptr<kestrel::ui::CEditCommand>()>& make) {
        // The factory runs inside the timed region, so building the command is timed with pushing
        // it. A refused command skips the benchmark and ends the loop.
        for (auto _ : state) {
            if (!doc->PushEdit(make())) {
                state.SkipWithError("the command did not run");
                break;
            }
            // The refreshes and repaints the command queued run here, so they count in the timed
            // step.
            QCoreApplication::processEvents();
            // The untimed undo returns the database to its state before the command, so the next
            // factory call sees the same elements and the runs stay comparable.
            state.PauseTiming();
            doc->UndoStack()->undo();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    QTemporaryDir settings;
    std::unique_ptr<CKestrel2App> app;
    CKestrel2Doc* doc = nullptr;
};

// Built on the first call, before any timed loop, and never deleted.
CProgram& Program() {
    static CProgram* program = new CProgram;
    return *program;
}

using kestrel::ui::CAddElementCommand;
using kestrel::ui::CDeleteElementCommand;

// A new signal under the middle node's last message.
void BM_AddSignal(benchmark::State& state) {
    CProgram& p = Program();
    p.Time(state, [&p] {
        return std::make_unique<CAddElementCommand>(p.doc, kestrel::kKindSignal,
                                                    p.MiddleNode().m_arrMessages.back()->m_nKey);
    });
}
BENCHMARK(BM_AddSignal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The middle node's first signal of its first message is removed.
void BM_DeleteSignal(benchmark::State& state) {
    CProgram& p = Program();
    p.Time(state, [&p] {
        return std::make_unique<CDeleteElementCommand>(
            p.doc, p.MiddleNode().m_arrMessages.front()->m_arrSignals.front()->m_nKey);
    });
}
BENCHMARK(BM_DeleteSignal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each run copies the signal's current fields and appends a suffix to its name; because the undo
// runs before the next call, the suffix never piles up.
void BM_EditSignal(benchmark::State& state) {
    CProgram& p = Program();
    p.Time(state, [&p] {
        const kestrel::CSIGData& signal =
            *p.MiddleNode().m_arrMessages.front()->m_arrSignals.back();
        kestrel::ui::CSignalFields fields = kestrel::ui::CSignalFields::Of(signal);
        fields.m_szName += "_renamed";
        return std::make_unique<kestrel::ui::CSignalFieldsCommand>(p.doc, signal.m_nKey, fields);
    });
}
BENCHMARK(BM_EditSignal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One value record of one signal: the command copies that signal's values
// only, whatever the size of the database.
void BM_EditAttributeValue(benchmark::State& state) {
    CProgram& p = Program();
    p.Time(state, [&p] {
        const kestrel::CSIGData& signal =
            *p.MiddleNode().m_arrMessages.front()->m_arrSignals.back();
        // Stays -1 when no record has that name.
        int record = -1;  // the signal's own value, when it has one
        for (size_t i = 0; i < signal.AttrValues().size(); ++i) {
            // The record < 0 test keeps the first match only: with matching records at 2 and 5,
            // record ends as 2.
            if (record < 0 && signal.AttrValues()[i].Name() == "GenSigStartValue") {
                record = static_cast<int>(i);
            }
        }
        return kestrel::ui::CAttrValueCommand::Set(p.doc, signal.m_nKey, "GenSigStartValue", record,
                                                   "42.5");
    });
}
BENCHMARK(BM_EditAttributeValue)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A signal definition renamed: every signal's value of it (40,000) follows.
void BM_RenameAttributeDefinition(benchmark::State& state) {
    CProgram& p = Program();
    p.Time(state, [&p] {
        // Index 0 is passed with a copy of the first signal definition, so the list must hold at
        // least one.
        const std::vector<kestrel::CAttrRecord>& defs = p.Db().m_vecSignalAttrDefs;
        kestrel::CAttrRecord def = defs.front();
        def.m_szName += "_renamed";
        return std::make_unique<kestrel::ui::CAttrDefinitionCommand>(p.doc, kestrel::kAttrSignal, 0,
                                                                     &def);
    });
}
BENCHMARK(BM_RenameAttributeDefinition)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EditValueDescriptions(benchmark::State& state) {
    CProgram& p = Program();
    p.Time(state, [&p] {
        const kestrel::CSIGData& signal =
            *p.MiddleNode().m_arrMessages.front()->m_arrSignals.back();
        // When the stored text does not parse, the command gets only the added pair.
        std::vector<kestrel::CValueDesc> pairs;
        if (!kestrel::ParseValueDescs(signal.ValueDescs(), pairs)) pairs.clear();
        // The new value is the count of existing pairs: three parsed pairs give value 3, labelled
        // "Added".
        pairs.push_back({static_cast<int64_t>(pairs.size()), false, "Added"});
        return std::make_unique<kestrel::ui::CValueDescsCommand>(p.doc, signal.m_nKey, pairs);
    });
}
BENCHMARK(BM_EditValueDescriptions)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AddMessage(benchmark::State& state) {
    CProgram& p = Program();
    p.Time(state, [&p] {
        return std::make_unique<CAddElementCommand>(p.doc, kestrel::kKindMessage,
                                                    p.MiddleNode().m_nKey);
    });
}
BENCHMARK(BM_AddMessage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DeleteMessage(benchmark::State& state) {
    CProgram& p = Program();
    p.Time(state, [&p] {
        return std::make_unique<CDeleteElementCommand>(
            p.doc, p.MiddleNode().m_arrMessages.front()->m_nKey);
    });
}
BENCHMARK(BM_DeleteMessage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AddNode(benchmark::State& state) {
    CProgram& p = Program();
    p.Time(state, [&p] {
        // The new node goes under the bus key.
        return std::make_unique<CAddElementCommand>(p.doc, kestrel::kKindNode, kestrel::kBusKey);
    });
}
BENCHMARK(BM_AddNode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A node with its 100 messages and 1,600 signals, and every later node renumbered.
void BM_DeleteNode(benchmark::State& state) {
    CProgram& p = Program();
    p.Time(state, [&p] {
        // The first node, so every node after it is renumbered.
        return std::make_unique<CDeleteElementCommand>(p.doc, p.Db().m_arrNodes.front()->m_nKey);
    });
}
BENCHMARK(BM_DeleteNode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Paste of a 200-signal message (its DBC text, as the clipboard holds it)
// under the middle node, whose identifier the database already has.
void BM_PasteMessage(benchmark::State& state) {
    CProgram& p = Program();
    // The clipboard text is built once, outside the timed loop.
    const QString text = QString::fromStdString(kestrel::bench::WideMessageText());
    for (auto _ : state) {
        // The same loop as Time, with PasteText in place of PushEdit: the paste and its events are
        // timed, and the undo runs paused.
        if (!kestrel::ui::PasteText(p.doc, nullptr, p.MiddleNode().m_nKey, text)) {
            state.SkipWithError("the paste did not run");
            break;
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        p.doc->UndoStack()->undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteMessage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The undo of that paste (the paste runs untimed before each).
void BM_UndoPasteMessage(benchmark::State& state) {
    CProgram& p = Program();
    const QString text = QString::fromStdString(kestrel::bench::WideMessageText());
    for (auto _ : state) {
        // Here the paste and its events run paused; only the undo and the events it causes are
        // timed.
        state.PauseTiming();
        if (!kestrel::ui::PasteText(p.doc, nullptr, p.MiddleNode().m_nKey, text)) {
            state.SkipWithError("the paste did not run");
            break;
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
        p.doc->UndoStack()->undo();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_UndoPasteMessage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// The whole run is handed to the shared offscreen runner.
int main(int argc, char** argv) {
    return kestrel::bench::RunOffscreen(argc, argv);
}
