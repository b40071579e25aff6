#pragma once

#include <QAbstractNativeEventFilter>
#include <QBasicTimer>
#include <QObject>
#include <QPointer>
#include <functional>

class QWindow;

namespace kopa {

// Waits, after a window is shown, for the window system to tell the frame it
// put around it. The window's own expose, move and resize events wake the
// watch (on Wayland, Qt's title bar is there by the first expose), and on X
// so do the window manager's notices about it (its properties,
// _NET_FRAME_EXTENTS among them, its reparenting and its configuration); the
// check runs once Qt has taken each of them in. Without a window manager no
// notice comes: the watch costs no wake-up while it waits, checks a last time
// after GiveUpMilliseconds and ends.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
  public:
    static constexpr int GiveUpMilliseconds = 3000;

    // `whenFramed` is asked after each notice; true ends the watch.
    FrameWatch(QObject* parent, std::function<bool()> whenFramed);
    ~FrameWatch() override;
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Watches `window` and the notices about it.
    void Start(QWindow* window);
    void Stop();
    bool Watching() const { return giveUp.isActive(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    // Runs the check once the event loop is back, after Qt has handled the
    // notice that is being filtered now.
    void CheckSoon();

    std::function<bool()> check;
    QPointer<QWindow> window;
    quintptr nativeWindow = 0;
    QBasicTimer giveUp;
    bool checkPending = false;
};

}  // namespace kopa
