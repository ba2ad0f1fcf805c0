// The program's command line as a user types it: help, version, refusals of
// unknown options, and the diagram export with its options before or after
// the files. Runs the built program (offscreen: these runs show no window).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "KestrelVersion.h"
#include "UiTestSupport.h"

namespace kestrel::ui::test {
namespace {

struct CRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CRun RunProgram(const QStringList& arguments) {
    QProcess process;
    // A runtime folder of its own, so that Qt has nothing to say about it.
    const QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KESTREL_PROGRAM_PATH), arguments);
    CRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(CommandLine, HelpVersionAndRefusals) {
    const CRun version = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("kestrel %1\n").arg(QLatin1String(kestrel::kVersion)));

    const CRun help = RunProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--export-diagram", "--tolerant", "--version", "[FILE...]"}) {
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option << "\n"
                                                              << help.out.toStdString();
    }

    // Wrong words: exit status 2 and one line on standard error, whether or
    // not the window would have opened.
    struct Case {
        QStringList arguments;
        QString err;
    };
    const QString file = DataFile(QStringLiteral("good.dbc"));
    const Case cases[] = {
        {{QStringLiteral("--frobnicate")},
         QStringLiteral("kestrel: Unknown option 'frobnicate'.\n")},
        {{file, QStringLiteral("--frobnicate")},
         QStringLiteral("kestrel: Unknown option 'frobnicate'.\n")},
        {{QStringLiteral("--export-diagram"), file},
         QStringLiteral("usage: kestrel --export-diagram [--tolerant] IN.dbc "
                        "OUT.png|OUT.svg|OUT.pdf\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CRun run = RunProgram(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// --tolerant before or after the files; without it the strict reader refuses.
TEST(CommandLine, ExportTakesOptionsAnywhere) {
    const QString in = DataFile(QStringLiteral("tolerant.dbc"));
    ASSERT_TRUE(QDir().mkpath(ScratchDir()));
    const QString out = ScratchDir() + QStringLiteral("/command-line-export.svg");
    const QString exportOption = QStringLiteral("--export-diagram");
    const QString tolerant = QStringLiteral("--tolerant");
    struct Case {
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{exportOption, in, out}, 1},
        {{exportOption, tolerant, in, out}, 0},
        {{in, out, tolerant, exportOption}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QFile::remove(out);
        const CRun run = RunProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(QFile::exists(out), c.exitCode == 0);
    }
    QFile::remove(out);
}

}  // namespace
}  // namespace kestrel::ui::test
