#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace kopa::test {

// Acts on the next modal window while the code under test sits in its exec()
// loop: `act` runs once a modal window is up and should close it. Whatever
// is still up after the time limit is closed by force, so a test fails
// instead of hanging; Seen() and TimedOut() tell what happened.
class ModalWatch {
  public:
    explicit ModalWatch(std::function<void(QWidget*)> act, int limitMs = 5000)
        : state(std::make_shared<State>()) {
        state->act = std::move(act);
        state->limitMs = limitMs;
        state->clock.start();
        Poll(state);
    }
    ~ModalWatch() { state->disarmed = true; }

    bool Seen() const { return state->seen; }
    bool TimedOut() const { return state->timedOut; }

  private:
    struct State {
        std::function<void(QWidget*)> act;
        int limitMs = 0;
        QElapsedTimer clock;
        bool seen = false;
        bool timedOut = false;
        bool disarmed = false;
        QPointer<QWidget> modal;
    };

    static void Poll(std::shared_ptr<State> state) {
        QTimer::singleShot(10, [state] {
            if (state->disarmed) return;
            QWidget* modal = QApplication::activeModalWidget();
            if (!state->seen && modal != nullptr && modal->isVisible()) {
                state->seen = true;
                state->modal = modal;
                state->act(modal);
            }
            if (state->clock.elapsed() > state->limitMs) {
                if (state->modal) {
                    state->timedOut = true;
                    state->modal->close();
                }
                return;
            }
            if (!state->seen || state->modal) Poll(state);
        });
    }

    std::shared_ptr<State> state;
};

}  // namespace kopa::test
