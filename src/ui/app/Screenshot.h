#pragma once
// KESTREL_SCREENSHOT=<file.png>: a picture of the screen once the window shows
// the opened files, then the program quits. It serves documentation and
// visual checks under xvfb.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace kestrel::ui {

// Takes the picture delay milliseconds after it is made, but never before the
// window has painted what start-up opened: an open that takes longer than the
// delay runs before the event loop, so the picture waits until start-up is
// over (Started) and the window has been painted after it. A box that start-up
// waits on is shot as it stands when the delay runs out.
class CScreenshot : public QObject {
    Q_OBJECT
  public:
    // take makes and stores the picture; window returns the main window
    // (null while there is none).
    CScreenshot(int delay, std::function<QWidget*()> window, std::function<void()> take,
                QObject* parent = nullptr);

    // Start-up is over: every file given is open.
    void Started();
    bool IsTaken() const { return m_bTaken; }

    // The program's screenshot from the environment, or nothing when
    // KESTREL_SCREENSHOT is not set: saves the picture to that file and quits.
    static CScreenshot* FromEnvironment(std::function<QWidget*()> window, QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Due();
    void WaitForPaint();
    void Take();

    std::function<QWidget*()> m_window;
    std::function<void()> m_take;
    QPointer<QWidget> m_pWatched;
    bool m_bStarted = false;
    bool m_bDue = false;
    bool m_bPainted = false;
    bool m_bTaken = false;
};

}  // namespace kestrel::ui
