// KESTREL_SCREENSHOT's timing: the picture shows the opened file even when
// opening it takes longer than the delay.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QThread>
#include <QWidget>

#include "ui/app/Screenshot.h"

namespace kestrel::ui::test {
namespace {

// A window that counts its paints.
class CPaintCounter : public QWidget {
  public:
    int m_nPaints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++m_nPaints; }
};

TEST(ScreenshotTest, WaitsForTheWindowToPaintWhatAStartUpLongerThanTheDelayOpened) {
    CPaintCounter window;
    int paintsWhenTaken = -1;
    CScreenshot shot(
        10, [&]() -> QWidget* { return &window; }, [&] { paintsWhenTaken = window.m_nPaints; });
    // Start-up: the window is shown, then a long open runs before any event loop.
    window.resize(200, 100);
    window.show();
    QThread::msleep(50);
    window.m_nPaints = 0;  // what start-up painted, if anything, showed no file
    shot.Started();
    QElapsedTimer waited;
    waited.start();
    while (!shot.IsTaken() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(shot.IsTaken());
    EXPECT_GE(paintsWhenTaken, 1);
}

TEST(ScreenshotTest, ABoxThatStartUpWaitsOnIsShotWhenTheDelayRunsOut) {
    QWidget window;
    bool taken = false;
    CScreenshot shot(
        10, [&]() -> QWidget* { return &window; }, [&] { taken = true; });
    // A box's own event loop, before start-up is over.
    QTest::qWait(100);
    EXPECT_TRUE(taken);
}

}  // namespace
}  // namespace kestrel::ui::test
