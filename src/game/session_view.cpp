#include "game/session_view.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace kopa {

SessionView::SessionView(RandomSource* random, std::string progressPath, int quarters)
    : session(random ? *random : clockRandom, std::move(progressPath), quarters) {
    // Building the controller already laid out a first track with the
    // generator unseeded; that one is never played.
    StdRandom::SeedFromClock();
}

PicturePlacement SessionView::Placement(const Look& look) const {
    return PicturePlacement(Picture().Quarters(), look.unit, look.originX, look.originY);
}

SessionView::Tell SessionView::Remember(const GameSession::Report& report) {
    if (report.notice == GameSession::Notice::None) return Tell::Nothing;
    // Kept apart from the report: a new step drawn after it starts another.
    told = {report.notice, report.path, report.error};
    return Tell::Aside;
}

std::string SessionView::Words(std::string_view shownPath, std::string_view reason) const {
    return GameSession::NoticeText(told.notice, shownPath, reason);
}

SessionView::Answer& SessionView::Show(Answer& answer, const Look& look) {
    answer.paint =
        repaints.After(session.Last(), Placement(look), look.width, look.height, look.seen);
    // A test's picture is no report of the session's.
    if (instead && answer.rescaled && look.seen) answer.paint = {true, {}};
    answer.beat = session.BeatOn();
    return answer;
}

SessionView::Answer& SessionView::Still(Answer& answer) const {
    answer.beat = session.BeatOn();
    return answer;
}

void SessionView::DrawInstead() {
    instead = std::make_unique<PixelSurface>(session.Quarters());
    drawInstead(*instead);
    instead->TakeVisibleDirtyAreas();
}

void SessionView::Watch() {
    if (watcher) watcher(session.Controller());
}

SessionView::Answer SessionView::Paint(const Look& look) {
    Answer answer;
    if (!started) {
        started = true;
        session.FollowRatio(look.ratio);
        answer.rescaled = true;
        if (drawInstead) {
            DrawInstead();
        } else {
            session.Start();
            // A progress file that can be neither read nor written leaves
            // the first picture to the first beat.
            answer.blank = session.Last().drawn.empty();
        }
    } else {
        // The window went to a screen of another step.
        answer.rescaled = session.FollowRatio(look.ratio);
        if (answer.rescaled && instead) DrawInstead();
    }
    // The paint itself shows what was drawn.
    return Still(answer);
}

SessionView::Answer SessionView::Beat(const Look& look) {
    Answer answer;
    if (!started || instead || quitting) return Still(answer);
    answer.tell = Remember(session.Tick());
    // A move to a screen of another step draws the whole picture anew, and
    // the report says so.
    answer.rescaled = session.FollowRatio(look.ratio);
    Watch();
    return Show(answer, look);
}

SessionView::Answer SessionView::Key(CommandCode code, const Look& look) {
    Answer answer;
    if (!started || instead) return Still(answer);
    answer.tell = Remember(session.Key(code));
    Watch();
    return Show(answer, look);
}

void SessionView::WindowPress(double x, double y) {
    windowX = x;
    windowY = y;
    windowPressKnown = true;
}

void SessionView::OtherPress() {
    windowPressKnown = false;
}

SessionView::Answer SessionView::Press(double x, double y, const Look& look) {
    // The game pixel whose device pixels hold the device pixel pressed:
    // never the nearest, or at ratio 2 a box would take presses one device
    // pixel left of where it is drawn. A toolkit that rounds a press to the
    // nearest unit for its widgets has it unrounded from the window.
    if (windowPressKnown && std::abs(windowX - look.originX - x) <= 0.5 &&
        std::abs(windowY - look.originY - y) <= 0.5) {
        x = windowX - look.originX;
        y = windowY - look.originY;
    }
    windowPressKnown = false;
    Answer answer;
    if (!started || instead) return Still(answer);
    const Point pressed = Placement(look).PressAt(x, y);
    answer.tell = Remember(session.Click(pressed.x, pressed.y));
    Watch();
    return Show(answer, look);
}

SessionView::Answer SessionView::Follow(const Look& look) {
    Answer answer;
    // No new step: nothing was drawn, and the last report is an older call's.
    if (!started || !session.FollowRatio(look.ratio)) return Still(answer);
    answer.rescaled = true;
    if (instead) DrawInstead();
    return Show(answer, look);
}

SessionView::Answer SessionView::Wake() {
    session.Wake();
    Answer answer;
    return Still(answer);
}

SessionView::Answer SessionView::SaveBeforeQuit(const std::function<void()>& pause) {
    Answer answer;
    if (quitting || !started || !session.UnsavedProgress()) return Still(answer);
    quitting = true;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    const GameSession::Report& report = session.SaveBeforeQuit(0, [&pause, begun] {
        pause();
        return std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
    });
    quitting = false;
    if (Remember(report) == Tell::Aside) answer.tell = Tell::Waiting;
    return answer;
}

}  // namespace kopa
