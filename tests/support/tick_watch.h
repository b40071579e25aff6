#pragma once

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QTimer>
#include <functional>

#include "shell/kopa_view.h"
#include "support/test_access.h"

namespace kopa {

inline void TestAccess::SetTickMilliseconds(CKopaView& view, int milliseconds) {
    view.tickMilliseconds = milliseconds;
    if (view.clock.isActive()) view.clock.start(milliseconds, Qt::PreciseTimer, &view);
}

namespace test {

// Watches a view's clock ticks and paints as they arrive, and runs the
// event loop for a counted number of ticks. Tests that play whole games set
// the view's tick length to 0 and wait in ticks, never on the wall clock:
// the game runs at full speed and every tick is still seen, one at a time.
class TickWatch : public QObject {
  public:
    explicit TickWatch(CKopaView& watched) : view(watched) { view.installEventFilter(this); }
    ~TickWatch() override { view.removeEventFilter(this); }
    TickWatch(const TickWatch&) = delete;
    TickWatch& operator=(const TickWatch&) = delete;

    // Called at each tick, before the game takes its step.
    std::function<void()> beforeTick;
    // Called at each tick, after the view has handled it.
    std::function<void()> afterTick;
    // Called at each paint, before the view paints, with its area.
    std::function<void(const QRect&)> beforePaint;
    int ticks = 0;
    int paints = 0;
    bool paintedSinceTick = false;
    bool partialSinceTick = false;
    QRect lastPaint;

    // Runs the event loop until `done` holds, looked at now and after every
    // tick, for at most `limit` more ticks. False when the limit comes
    // first, or when the clock stops at rest first (nothing would tick
    // again before an input).
    bool RunUntil(const std::function<bool()>& done, int limit) {
        if (done()) return true;
        if (!view.Ticking()) return false;
        const int until = ticks + limit;
        bool held = false;
        QEventLoop loop;
        stepDone = [&] {
            if (done()) {
                held = true;
                loop.quit();
            } else if (ticks >= until || !view.Ticking()) {
                loop.quit();
            }
        };
        // Only a clock that stopped coming ends it on the wall clock.
        QTimer::singleShot(5000 + 2 * limit * GameSession::TickMilliseconds, &loop,
                           &QEventLoop::quit);
        loop.exec();
        stepDone = nullptr;
        return held;
    }
    // Exactly `count` more ticks; false when the clock stops before.
    bool Run(int count) {
        const int until = ticks + count;
        return RunUntil([&] { return ticks >= until; }, count);
    }
    // Until the clock stops at rest, for at most `limit` ticks.
    bool RunUntilAsleep(int limit = 40) {
        return RunUntil([this] { return !view.Ticking(); }, limit);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &view) return false;
        if (event->type() == QEvent::Timer) {
            if (beforeTick) beforeTick();
            ++ticks;
            paintedSinceTick = false;
            partialSinceTick = false;
            static_cast<QObject&>(view).event(event);
            if (afterTick) afterTick();
            if (stepDone) stepDone();
            return true;
        }
        if (event->type() == QEvent::Paint) {
            ++paints;
            paintedSinceTick = true;
            lastPaint = static_cast<QPaintEvent*>(event)->rect();
            if (lastPaint != view.rect()) partialSinceTick = true;
            if (beforePaint) beforePaint(lastPaint);
        }
        return false;
    }

  private:
    CKopaView& view;
    std::function<void()> stepDone;
};

}  // namespace test
}  // namespace kopa
