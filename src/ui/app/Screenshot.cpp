#include "ui/app/Screenshot.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <utility>

namespace kestrel::ui {

namespace {

// Longest wait for the window's paint once the picture is due.
constexpr int kPaintWaitMs = 10000;
// Time after the paint for the window system to show it.
constexpr int kSettleMs = 200;

}  // namespace

CScreenshot::CScreenshot(int delay, std::function<QWidget*()> window, std::function<void()> take,
                         QObject* parent)
    : QObject(parent), m_window(std::move(window)), m_take(std::move(take)) {
    QTimer::singleShot(delay, this, &CScreenshot::Due);
}

void CScreenshot::Started() {
    m_bStarted = true;
    if (m_bDue) {
        WaitForPaint();
    }
}

void CScreenshot::Due() {
    m_bDue = true;
    if (!m_bStarted) {
        // Only a box of start-up runs the event loop before start-up is over.
        Take();
        return;
    }
    WaitForPaint();
}

void CScreenshot::WaitForPaint() {
    if (m_bTaken || m_pWatched) {
        return;
    }
    QWidget* window = m_window ? m_window() : nullptr;
    if (window == nullptr) {
        Take();
        return;
    }
    m_pWatched = window;
    // Any part of the window painting counts: the window itself may be all
    // covered by its panes.
    QCoreApplication::instance()->installEventFilter(this);
    window->update();
    QTimer::singleShot(kPaintWaitMs, this, &CScreenshot::Take);
}

bool CScreenshot::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_bPainted && m_pWatched && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == m_pWatched) {
        m_bPainted = true;
        QTimer::singleShot(kSettleMs, this, &CScreenshot::Take);
    }
    return QObject::eventFilter(watched, event);
}

void CScreenshot::Take() {
    if (m_bTaken) {
        return;
    }
    m_bTaken = true;
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_take) {
        m_take();
    }
}

CScreenshot* CScreenshot::FromEnvironment(std::function<QWidget*()> window, QObject* parent) {
    const QString path = qEnvironmentVariable("KESTREL_SCREENSHOT");
    if (path.isEmpty()) {
        return nullptr;
    }
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("KESTREL_SCREENSHOT_DELAY", &ok);
    if (!ok || delay < 0) {
        delay = 1500;
    }
    auto take = [window, path] {
        QPixmap picture;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            picture = screen->grabWindow(0);
        }
        if (picture.isNull()) {
            if (QWidget* frame = window()) {
                picture = frame->grab();
            }
        }
        if (picture.isNull() || !picture.save(path)) {
            std::fprintf(stderr, "kestrel: cannot save the screenshot to %s\n", qPrintable(path));
        }
        QApplication::closeAllWindows();
        // exit() ends every running event loop, also that of a box shown while
        // the file opens, before the main loop has started (quit() would do
        // nothing then); the main loop then quits as soon as it runs.
        QCoreApplication::exit(0);
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    };
    return new CScreenshot(delay, window, take, parent);
}

}  // namespace kestrel::ui
