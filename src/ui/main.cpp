// kestrel: the desktop program. Arguments are DBC files to open; none gives
// one new, empty document.
//
// kestrel --export-diagram IN.dbc OUT.png|.svg|.pdf renders IN's diagram to OUT
// without a window and exits.
//
// KESTREL_SCREENSHOT=<file.png> saves a picture of the screen once the window
// is up (after KESTREL_SCREENSHOT_DELAY milliseconds, default 1500) and quits;
// it serves documentation and visual checks.

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/Kestrel2App.h"
#include "app/MainFrame.h"
#include "diagram/DiagramExport.h"

namespace {

void ScheduleScreenshot(kestrel::ui::CKestrel2App& app) {
    const QString path = qEnvironmentVariable("KESTREL_SCREENSHOT");
    if (path.isEmpty()) {
        return;
    }
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("KESTREL_SCREENSHOT_DELAY", &ok);
    if (!ok || delay < 0) {
        delay = 1500;
    }
    QTimer::singleShot(delay, &app, [&app, path] {
        QPixmap picture;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            picture = screen->grabWindow(0);
        }
        if (picture.isNull() && app.MainFrame() != nullptr) {
            picture = app.MainFrame()->grab();
        }
        if (picture.isNull() || !picture.save(path)) {
            std::fprintf(stderr, "kestrel: cannot save the screenshot to %s\n", qPrintable(path));
        }
        QApplication::closeAllWindows();
        QApplication::quit();
    });
}

}  // namespace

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
    ScheduleScreenshot(app);  // before start-up, which may wait on message boxes
    if (!app.InitInstance(arguments)) {
        return 1;
    }
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
