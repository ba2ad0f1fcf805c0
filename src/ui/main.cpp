// kestrel: the desktop program. The command line (kestrel --help):
//
//   kestrel [--tolerant] [FILE...]      the window, with each FILE open; no
//                                       FILE gives one new, empty document
//   kestrel --export-diagram [--tolerant] IN.dbc OUT.png|.svg|.pdf
//                                       IN's diagram written to OUT without a
//                                       window
//   kestrel --help | --version
//
// Options go before or after the files; "--" ends them. An unknown option is
// refused in one line on standard error with exit status 2, before any window
// or display is asked for. Qt's own options (-style, -platform, ...) are
// accepted and left to QApplication.
//
// KESTREL_SCREENSHOT=<file.png> saves a picture of the screen once the window
// shows the opened files (at the earliest KESTREL_SCREENSHOT_DELAY milliseconds
// after the start, default 1500) and quits; it serves documentation and visual
// checks.

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "KestrelVersion.h"
#include "ui/app/Kestrel2App.h"
#include "ui/app/MainFrame.h"
#include "ui/app/Screenshot.h"
#include "ui/diagram/DiagramExport.h"

namespace {

// Qt's own options of a widget program (QGuiApplication, QApplication and the
// X11 platform): QApplication takes them out of the arguments. The parser
// knows them, hidden, so that they are no unknown options.
const char* const kQtOptionsWithValue[] = {"platform",      "platformpluginpath",
                                           "platformtheme", "plugin",
                                           "qmljsdebugger", "qwindowgeometry",
                                           "qwindowicon",   "qwindowtitle",
                                           "session",       "display",
                                           "geometry",      "style",
                                           "stylesheet",    "name",
                                           "title",         "visual",
                                           "ncols"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "cmap"};

void AddHiddenOption(QCommandLineParser& parser, const char* name, bool withValue) {
    QCommandLineOption option(QString::fromLatin1(name));
    if (withValue) {
        option.setValueName(QStringLiteral("value"));
    }
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

}  // namespace

int main(int argc, char** argv) {
    QCommandLineParser parser;
    // Qt's options are words after a single dash (-style fusion).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("View and edit CAN databases in DBC files."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption tolerant(
        QStringLiteral("tolerant"),
        QStringLiteral("Read the files with the tolerant reader, which opens what the strict "
                       "reader refuses and lists what it kept or added (as View Always Open "
                       "Anyway does, for this run)."));
    const QCommandLineOption exportDiagram(
        QStringLiteral("export-diagram"),
        QStringLiteral("Write the diagram of IN to OUT without a window and exit; the "
                       "format follows OUT's extension: .png, .svg or .pdf."));
    parser.addOption(tolerant);
    parser.addOption(exportDiagram);
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("DBC files to open; none gives a new, empty document. With "
                       "--export-diagram: IN OUT."),
        QStringLiteral("[FILE...]"));
    for (const char* name : kQtOptionsWithValue) {
        AddHiddenOption(parser, name, true);
    }
    for (const char* name : kQtFlags) {
        AddHiddenOption(parser, name, false);
    }

    // Parsed before QApplication exists, so that a refusal needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "kestrel: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        QCoreApplication coreApp(argc, argv);  // no display, no platform plugin
        QCoreApplication::setApplicationVersion(QString::fromLatin1(kestrel::kVersion));
        parser.process(arguments);  // prints the help or the version, and exits
    }
    // --help-all lists Qt's options of a widget program too.
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if ((helpAll || parser.isSet(exportDiagram)) &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");  // no display needed
    }
    QApplication qtApp(argc, argv);
    if (helpAll) {
        parser.process(arguments);
    }

    if (parser.isSet(exportDiagram)) {
        QStringList exportArguments = parser.positionalArguments();
        if (parser.isSet(tolerant)) {
            exportArguments.prepend(QStringLiteral("--tolerant"));
        }
        return kestrel::ui::RunExportCommand(exportArguments);
    }

    kestrel::ui::CAppOptions options;
    options.m_bOpenTolerant = parser.isSet(tolerant);
    kestrel::ui::CKestrel2App app(options);
    // The files only: "--" keeps one that starts with a dash a file.
    const QStringList files = QStringList{QStringLiteral("--")} + parser.positionalArguments();
    // Made before start-up, which may wait on message boxes.
    kestrel::ui::CScreenshot* screenshot = kestrel::ui::CScreenshot::FromEnvironment(
        [&app]() -> QWidget* { return app.MainFrame(); }, &qtApp);
    if (!app.InitInstance(files)) {
        return 1;
    }
    if (screenshot != nullptr) {
        screenshot->Started();
    }
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
