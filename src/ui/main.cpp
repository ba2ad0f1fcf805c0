// kestrel: the desktop program. Arguments are DBC files to open; none gives
// one new, empty document.
//
// kestrel --export-diagram IN.dbc OUT.png|.svg|.pdf renders IN's diagram to OUT
// without a window and exits.
//
// KESTREL_SCREENSHOT=<file.png> saves a picture of the screen once the window
// shows the opened files (at the earliest KESTREL_SCREENSHOT_DELAY milliseconds
// after the start, default 1500) and quits; it serves documentation and visual
// checks.

#include <QApplication>
#include <cstring>

#include "ui/app/Kestrel2App.h"
#include "ui/app/MainFrame.h"
#include "ui/app/Screenshot.h"
#include "ui/diagram/DiagramExport.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--export-diagram") == 0) {
        // No display needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QGuiApplication guiApp(argc, argv);
        QStringList arguments = QGuiApplication::arguments();
        arguments.erase(arguments.begin(), arguments.begin() + 2);
        return kestrel::ui::RunExportCommand(arguments);
    }
    QApplication qtApp(argc, argv);
    kestrel::ui::CKestrel2App app;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    // Made before start-up, which may wait on message boxes.
    kestrel::ui::CScreenshot* screenshot = kestrel::ui::CScreenshot::FromEnvironment(
        [&app]() -> QWidget* { return app.MainFrame(); }, &qtApp);
    if (!app.InitInstance(arguments)) {
        return 1;
    }
    if (screenshot != nullptr) {
        screenshot->Started();
    }
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
