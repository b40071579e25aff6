#include "game/game_session.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/screen_progress.h"
#include "gfx/surface.h"

namespace kopa {

namespace {

constexpr Rect VisiblePicture{0, 0, Surface::Width, Surface::VisibleHeight};

// The drawn areas a report can hold before the session needs more room: a
// tick draws a few at most.
constexpr std::size_t DrawnRoom = 16;

}  // namespace

GameSession::GameSession(RandomSource& randomSource, std::string path, int scaleQuarters,
                         PixelOrder order)
    : random(randomSource),
      progressPath(std::move(path)),
      quarters(std::clamp(scaleQuarters, 4, 16)),
      surface(quarters, order) {
    controller.emplace(random, progressPath);
    drawn.reserve(DrawnRoom);
    areasTaken.reserve(DrawnRoom);
    report.path.reserve(progressPath.size());
}

GameSession::Report& GameSession::Begin() {
    drawn.clear();
    report.drawn = {};
    report.whole = false;
    report.ticks = 0;
    report.progress = Progress::Unchanged;
    report.path.clear();
    report.error.clear();
    report.withoutBackup = false;
    report.notice = Notice::None;
    return report;
}

void GameSession::Tell(const ProgressFile::SaveResult& result) {
    lastSave = result;
    report.progress = result.deferred() ? Progress::Deferred
                      : result.ok()     ? Progress::Saved
                                        : Progress::Failed;
    report.path = result.path;
    report.error = result.error;
    report.withoutBackup = result.withoutBackup;
}

const GameSession::Report& GameSession::Flush() {
    Begin();
    if (!controller->UnsavedProgress()) return report;
    Tell(controller->FlushProgress());
    return report;
}

std::string GameSession::NoticeText(Notice notice, std::string_view shownPath,
                                    std::string_view reason) {
    std::string text(shownPath);
    switch (notice) {
        case Notice::None:
            return {};
        case Notice::SaveFailed:
            return text.append(" を保存できませんでした: ").append(reason);
        case Notice::SaveDeferred:
            return text +
                   " を保存できませんでした: ほかのルルポが保存中です。終わりしだい保存します";
        case Notice::SavedWithoutBackup:
            return text +
                   " を控えなしで保存しました: "
                   "控えの名前をほかのユーザーのファイルがふさいでいます";
        case Notice::QuitUnsaved:
            return text +
                   " を保存できませんでした: ほかのルルポの保存が終わらないため、"
                   "最後の進行状況を保存せずに終了します";
    }
    return {};
}

const GameSession::Report& GameSession::SaveBeforeQuit(double now,
                                                       const std::function<double()>& pause) {
    const double until = now + QuitPatienceMilliseconds;
    Flush();
    while (report.progress == Progress::Deferred && now < until) {
        now = pause();
        Flush();
    }
    report.notice = report.progress == Progress::Deferred ? Notice::QuitUnsaved
                    : report.progress == Progress::Failed ? Notice::SaveFailed
                                                          : Notice::None;
    return report;
}

void GameSession::TakeDrawn() {
    surface.TakeVisibleDirtyAreas(areasTaken);
    for (const Rect& area : areasTaken)
        if (!area.Empty()) drawn.push_back(area);
    report.drawn = drawn;
    report.whole = drawn.size() == 1 && drawn[0].left == VisiblePicture.left &&
                   drawn[0].top == VisiblePicture.top && drawn[0].right == VisiblePicture.right &&
                   drawn[0].bottom == VisiblePicture.bottom;
}

void GameSession::TakeWhole() {
    surface.TakeVisibleDirtyAreas();
    drawn.assign(1, VisiblePicture);
    report.drawn = drawn;
    report.whole = true;
}

ProgressFile::LoadResult GameSession::Start(double now) {
    Begin();
    started = true;
    surface.FillRect(0, 0, Surface::Width, Surface::Height, Rgb(0, 0, 0));
    const ProgressFile::LoadResult result = controller->LoadProgress();
    progressPending = false;
    // Neither read nor written: nothing is shown now; the first tick draws
    // the picture, the black with it.
    if (result != ProgressFile::LoadResult::SaveFailed) {
        controller->Render(surface);
        TakeWhole();
    }
    // On the title screen at rest the clock waits for the first input; but
    // a picture that could not be drawn yet waits for the next tick.
    awake = result == ProgressFile::LoadResult::SaveFailed || !controller->AtRest();
    origin = now;
    return result;
}

void GameSession::Render() {
    if (progressPending && controller->AtRest()) {
        progressPending = false;
        controller->LoadProgress();
        // The records screen draws its scores with its background: all anew.
        controller->RenderAnew(surface);
        return;
    }
    controller->Render(surface);
}

bool GameSession::RunOne() {
    const int savesBefore = controller->SaveCount();
    ++report.ticks;
    if (!controller->Tick()) {
        // A save deferred as it begins to wait, or one written without a
        // backup, has something to tell as a failed one has.
        Tell(controller->SaveFailure());
        report.notice = report.progress == Progress::Failed     ? Notice::SaveFailed
                        : report.progress == Progress::Deferred ? Notice::SaveDeferred
                                                                : Notice::SavedWithoutBackup;
        return false;
    }
    if (controller->SaveCount() != savesBefore) report.progress = Progress::Saved;
    Render();
    return true;
}

void GameSession::SleepIfAtRest() {
    // Awake again too when the controller was changed from outside.
    awake = !controller->AtRest();
}

bool GameSession::RunTicks(int count) {
    while (report.ticks < count) {
        if (!RunOne()) return false;
        if (controller->AtRest()) break;
    }
    return true;
}

const GameSession::Report& GameSession::Run(int count) {
    Begin();
    if (!started) return report;
    // A failed save leaves that tick's picture to the next one.
    if (RunTicks(count)) TakeDrawn();
    origin += report.ticks * TickMilliseconds;
    SleepIfAtRest();
    return report;
}

const GameSession::Report& GameSession::Advance(double now) {
    Begin();
    if (!started || !awake) return report;
    const double due = std::floor((now - origin) / TickMilliseconds);
    if (due < 1) return report;
    const int count = due > MaxTicksAtOnce ? MaxTicksAtOnce : static_cast<int>(due);
    const bool ok = RunTicks(count);
    // A failed save leaves the picture, and the ticks still due, to the
    // next call; due ticks beyond the cap are left out for good.
    if (ok) TakeDrawn();
    origin += (ok && due > count ? due : report.ticks) * TickMilliseconds;
    SleepIfAtRest();
    return report;
}

void GameSession::Resume(double now) {
    if (awake) origin = now;
}

std::optional<double> GameSession::NextDue() const {
    if (!started || !awake) return std::nullopt;
    return origin + TickMilliseconds;
}

void GameSession::WakeAt(double now) {
    // Any input wakes a sleeping game for at least one tick, so that a
    // delay it sets counts its ticks from the input.
    if (!started || awake) return;
    awake = true;
    origin = now;
}

const GameSession::Report& GameSession::Key(CommandCode code, double now) {
    Begin();
    if (!started) return report;
    controller->KeyCommand(code);
    WakeAt(now);
    return report;
}

const GameSession::Report& GameSession::Click(int x, int y, double now) {
    Begin();
    if (!started) return report;
    // The logical pixel whose device pixels hold the device pixel (the
    // picture starts at 0, so a press left of it or above stays outside).
    lastPress = {surface.Logical(x), surface.Logical(y)};
    controller->Click(lastPress.x, lastPress.y);
    WakeAt(now);
    return report;
}

void GameSession::Wake(double now) {
    if (!controller->AtRest()) WakeAt(now);
}

int GameSession::QuartersAt(double ratio) const {
    return std::min(QuarterStep::Nearest(ratio), largestQuarters);
}

void GameSession::SetLargestQuarters(int largest) {
    largestQuarters = std::clamp(largest, QuarterStep::Least, QuarterStep::Most);
}

bool GameSession::FollowRatio(double ratio) {
    const int wanted = QuartersAt(ratio);
    if (wanted == quarters) return false;
    Rescale(wanted);
    return true;
}

const GameSession::Report& GameSession::Rescale(int scaleQuarters) {
    Begin();
    scaleQuarters = std::clamp(scaleQuarters, 4, 16);
    if (scaleQuarters == quarters) return report;
    quarters = scaleQuarters;
    surface = PixelSurface(quarters, surface.Order());
    if (started) {
        controller->RenderAnew(surface);
        TakeWhole();
    }
    return report;
}

const GameSession::Report& GameSession::ProgressChanged() {
    Begin();
    progressPending = true;
    if (started && controller->AtRest()) {
        Render();
        TakeDrawn();
    }
    return report;
}

const GameSession::Report& GameSession::Reopen(double now) {
    controller.reset();
    controller.emplace(random, progressPath);
    Start(now);
    return report;
}

std::vector<unsigned char> GameSession::Record() const {
    return ProgressExchange::Read(progressPath);
}

bool GameSession::TakeStored(std::span<const unsigned char> stored) {
    const ProgressExchange::Taken taken =
        ProgressExchange::TakeStored(stored, progressPath, filler);
    if (taken != ProgressExchange::Taken::Replaced && taken != ProgressExchange::Taken::Merged) {
        Begin();
        return false;
    }
    ProgressChanged();
    return true;
}

ProgressExchange::PickPlan GameSession::PlanPick(std::span<const unsigned char> file) const {
    return ProgressExchange::Plan(file, Record(), !controller->AtRest());
}

ProgressCodec::Verdict GameSession::Import(std::span<const unsigned char> file, double now,
                                           std::span<const unsigned char> asked) {
    Begin();
    const ProgressCodec::Verdict verdict = ProgressCodec::Decode(file.data(), file.size()).verdict;
    if (verdict != ProgressCodec::Verdict::Sound) return verdict;
    ProgressExchange::TakePicked(file, asked, progressPath, filler);
    Reopen(now);
    return verdict;
}

bool GameSession::TakeReplaced(std::span<const unsigned char> stored) {
    const std::vector<unsigned char> held = Record();
    if (ProgressCodec::Decode(stored.data(), stored.size()).verdict !=
            ProgressCodec::Verdict::Sound ||
        std::equal(stored.begin(), stored.end(), held.begin(), held.end()) ||
        !ProgressExchange::Replace(progressPath, stored)) {
        Begin();
        return false;
    }
    ProgressChanged();
    return true;
}

std::vector<unsigned char> GameSession::Export() {
    return ProgressExchange::Export(
        Record(), ScreenProgress::Collect(controller->Title(), controller->Records()), random);
}

}  // namespace kopa
