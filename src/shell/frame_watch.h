#pragma once

#include <QAbstractNativeEventFilter>
#include <QBasicTimer>
#include <QObject>
#include <QtGui/qwindowdefs.h>
#include <functional>

namespace kopa {

// Waits, after a window is shown, for the window system to tell the frame it
// put around it. On X the window manager's notices about the window (its
// properties, _NET_FRAME_EXTENTS among them, its reparenting and its
// configuration) wake the watch, and the check runs once Qt has taken each of
// them in. Without a window manager no notice comes: the watch costs no
// wake-up while it waits, checks a last time after GiveUpMilliseconds and
// ends.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
  public:
    static constexpr int GiveUpMilliseconds = 3000;

    // `whenFramed` is asked after each notice; true ends the watch.
    FrameWatch(QObject* parent, std::function<bool()> whenFramed);
    ~FrameWatch() override;
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Watches the notices about `window` (its native id).
    void Start(WId window);
    void Stop();
    bool Watching() const { return giveUp.isActive(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    // Runs the check once the event loop is back, after Qt has handled the
    // notice that is being filtered now.
    void CheckSoon();

    std::function<bool()> check;
    WId window = 0;
    QBasicTimer giveUp;
    bool checkPending = false;
};

}  // namespace kopa
