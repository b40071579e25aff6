#include "shell/kopa_view.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <tuple>
#include <vector>

#include "pixels/pixel_surface.h"
#include "scene/command_code.h"
#include "shell/main_frame.h"
#include "support/numbers.h"
#include "support/test_access.h"
#include "support/tick_watch.h"
#include "support/window_start.h"
#include "window_keys.h"

namespace kopa {
namespace {

using test::PressKey;
using test::TickWatch;

// The main window shown and painted once, so the game runs.
class RunningWindow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(test::ShowAndStart(frame)); }
    CKopaView& View() { return *frame.View(); }
    GameController& Game() { return View().Controller(); }
    QWindow* Window() { return frame.windowHandle(); }

    CMainFrame frame;
};

TEST(KeyTable, MapsEveryGameKeyAndNothingElse) {
    const std::vector<std::pair<int, int>> table = {
        {Qt::Key_Return, 29}, {Qt::Key_Enter, 29}, {Qt::Key_Up, 27},    {Qt::Key_I, 27},
        {Qt::Key_U, 27},      {Qt::Key_Down, 28},  {Qt::Key_M, 28},     {Qt::Key_N, 28},
        {Qt::Key_D, 21},      {Qt::Key_F, 22},     {Qt::Key_G, 23},     {Qt::Key_H, 24},
        {Qt::Key_J, 25},      {Qt::Key_K, 26},     {Qt::Key_A, 0},      {Qt::Key_E, 0},
        {Qt::Key_L, 0},       {Qt::Key_S, 0},      {Qt::Key_Z, 0},      {Qt::Key_Left, 0},
        {Qt::Key_Right, 0},   {Qt::Key_Space, 0},  {Qt::Key_Escape, 0}, {Qt::Key_Tab, 0},
        {Qt::Key_1, 0},       {Qt::Key_6, 0},      {Qt::Key_Shift, 0},  {Qt::Key_Control, 0},
        {Qt::Key_F1, 0},      {Qt::Key_PageUp, 0}, {Qt::Key_Home, 0},   {Qt::Key_unknown, 0},
    };
    for (const auto& [key, code] : table)
        EXPECT_EQ(test::Number(CKopaView::CommandForKey(key)), code) << "key 0x" << std::hex << key;
}

TEST(KeyTable, AltWithoutControlMakesNoGameKey) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const std::vector<Case> cases = {
        {Qt::Key_Return, alt, 0},
        {Qt::Key_Up, alt, 0},
        {Qt::Key_D, alt, 0},
        {Qt::Key_K, alt | Qt::ShiftModifier, 0},
        {Qt::Key_Enter, alt | Qt::KeypadModifier, 0},
        {Qt::Key_D, alt | Qt::MetaModifier, 0},
        // AltGr arrives as Alt and Control together on some layouts.
        {Qt::Key_D, alt | Qt::ControlModifier, 21},
        {Qt::Key_Return, alt | Qt::ControlModifier, 29},
        {Qt::Key_D, Qt::ControlModifier, 21},
        {Qt::Key_D, Qt::ShiftModifier, 21},
        {Qt::Key_Up, Qt::KeypadModifier, 27},
        {Qt::Key_N, Qt::NoModifier, 28},
        {Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::Number(CKopaView::CommandForKey(c.key, c.modifiers)), c.code)
            << "key 0x" << std::hex << c.key << " modifiers 0x" << c.modifiers.toInt();
}

TEST(MainWindow, CaptionIsKopaUntilTheFirstPaint) {
    CMainFrame frame;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kopa"));
    EXPECT_FALSE(frame.View()->Started());
    frame.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.View()->Started(); }, 2000));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ルルポ"));
}

// With the clock as fast as the event loop goes, a tick before the first
// paint would come at once: a short wait shows that none does.
TEST(MainWindow, NothingTicksBeforeTheFirstPaint) {
    CMainFrame frame;
    CKopaView& view = *frame.View();
    GameController& game = view.Controller();
    TestAccess::SetTickMilliseconds(view, 0);
    TickWatch watch(view);
    game.KeyCommand(CommandCode::Enter);  // START: a screen change 10 ticks ahead
    ASSERT_EQ(game.Mode(), ControllerMode::Switching);
    const int countdown = game.Countdown();
    ASSERT_GT(countdown, 2);
    view.Wake();
    QTest::qWait(100);
    EXPECT_EQ(game.Countdown(), countdown);
    EXPECT_EQ(watch.ticks, 0);

    frame.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Started(); }, 2000));
    EXPECT_TRUE(watch.RunUntil([&] { return game.Countdown() < countdown; }, 1));
}

// A working directory that is gone: brb.dat can be neither read nor written.
TEST(MainWindow, RunsOnWhenTheProgressCannotBeKept) {
    const QString home = QDir::currentPath();
    {
        QTemporaryDir gone;
        ASSERT_TRUE(QDir::setCurrent(gone.path()));
    }
    CMainFrame frame;
    frame.show();
    const bool started = QTest::qWaitFor([&] { return frame.View()->Started(); }, 2000);
    GameController& game = frame.View()->Controller();
    game.KeyCommand(CommandCode::Enter);
    const int countdown = game.Countdown();
    const bool ticking = QTest::qWaitFor([&] { return game.Countdown() < countdown; }, 2000);
    const QImage picture = frame.View()->grab().toImage();
    ASSERT_TRUE(QDir::setCurrent(home));
    EXPECT_TRUE(started);
    EXPECT_TRUE(ticking);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ルルポ"));
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, qRgb(0, 0, 64) & 0xFFFFFF);
}

TEST_F(RunningWindow, KeysReachTheGameAsTheirCommandCodes) {
    QSignalSpy sent(&View(), &CKopaView::KeyCommandSent);
    struct Press {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool autoRepeat;
        int code;
    };
    const std::vector<Press> presses = {
        {Qt::Key_F, Qt::NoModifier, "f", false, 22},
        {Qt::Key_F, Qt::ShiftModifier, "F", false, 22},
        {Qt::Key_F, Qt::NoModifier, "f", true, 22},
        {Qt::Key_F, Qt::NoModifier, "f", true, 22},
        {Qt::Key_D, Qt::ControlModifier, "\x04", false, 21},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "", false, 26},
        {Qt::Key_N, Qt::NoModifier, "n", false, 28},
        {Qt::Key_U, Qt::ShiftModifier, "U", false, 27},
        {Qt::Key_Up, Qt::NoModifier, "", true, 27},
        {Qt::Key_Down, Qt::NoModifier, "", false, 28},
        {Qt::Key_A, Qt::NoModifier, "a", false, 0},
        {Qt::Key_Shift, Qt::ShiftModifier, "", false, 0},
        {Qt::Key_Tab, Qt::NoModifier, "\t", false, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", false, 29},
    };
    for (const Press& press : presses)
        PressKey(Window(), press.key, press.modifiers, QString::fromLatin1(press.text),
                 press.autoRepeat);
    ASSERT_EQ(sent.size(), static_cast<int>(presses.size()));
    for (size_t i = 0; i < presses.size(); ++i)
        EXPECT_EQ(sent.at(static_cast<int>(i)).at(0).toInt(), presses[i].code) << "press " << i;
    // The keypad Enter was START on the title screen.
    EXPECT_EQ(Game().Mode(), ControllerMode::Switching);
    EXPECT_EQ(Game().Pending(), PendingAction::StartGame);
}

// Alt combinations go past the game: the title stays, the level stays, and
// in play no number is chosen. Alt+F still opens its menu.
TEST_F(RunningWindow, AltCombinationsAreNoGameKeys) {
    TestAccess::TitleOf(Game()).SetProgress({0, LevelSelector::TopLevel});  // every level unlocked
    const LevelSelector& levels = Game().Title().Selector();
    TestAccess::SetTickMilliseconds(View(), 0);
    TickWatch watch(View());
    QSignalSpy sent(&View(), &CKopaView::KeyCommandSent);
    PressKey(Window(), Qt::Key_Return, Qt::AltModifier, QStringLiteral("\r"));
    PressKey(Window(), Qt::Key_Up, Qt::AltModifier);
    PressKey(Window(), Qt::Key_D, Qt::AltModifier, QStringLiteral("d"));
    EXPECT_TRUE(watch.RunUntilAsleep());
    EXPECT_EQ(Game().Mode(), ControllerMode::Title);
    EXPECT_EQ(levels.SelectedLevel(), 0);
    ASSERT_EQ(sent.size(), 3);
    for (int i = 0; i < sent.size(); ++i) EXPECT_EQ(sent.at(i).at(0).toInt(), 0) << "press " << i;
    PressKey(Window(), Qt::Key_Up);
    EXPECT_EQ(levels.SelectedLevel(), 1) << "Up alone raises the level";
    ASSERT_TRUE(watch.RunUntil([this] { return Game().Mode() == ControllerMode::Title; }, 20));

    PressKey(Window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(watch.RunUntil([this] { return Game().Mode() == ControllerMode::Playing; }, 20));
    const Square* before = &Game().Game().Track().Current();
    PressKey(Window(), Qt::Key_D, Qt::AltModifier, QStringLiteral("d"));
    PressKey(Window(), Qt::Key_K, Qt::AltModifier, QStringLiteral("k"));
    EXPECT_TRUE(watch.Run(3));
    EXPECT_EQ(&Game().Game().Track().Current(), before) << "the piece moved";
    EXPECT_EQ(Game().Mode(), ControllerMode::Playing);
}

TEST_F(RunningWindow, ReturnStartsTheGame) {
    TestAccess::SetTickMilliseconds(View(), 0);
    TickWatch watch(View());
    PressKey(Window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Game().Mode(), ControllerMode::Switching);
    EXPECT_TRUE(watch.RunUntil([this] { return Game().Mode() == ControllerMode::Playing; }, 20));
    EXPECT_EQ(Game().CurrentScene(), &Game().Game());
}

TEST_F(RunningWindow, OnlyLeftPressesInsideStartClick) {
    // START is the open rectangle (170, 300)-(370, 350).
    QTest::mouseClick(&View(), Qt::RightButton, {}, QPoint(270, 325));
    QTest::mouseClick(&View(), Qt::MiddleButton, {}, QPoint(270, 325));
    QTest::mouseClick(&View(), Qt::LeftButton, {}, QPoint(170, 325));
    QTest::mouseClick(&View(), Qt::LeftButton, {}, QPoint(270, 350));
    EXPECT_EQ(Game().Mode(), ControllerMode::Title);
    QTest::mouseClick(&View(), Qt::LeftButton, {}, QPoint(171, 301));
    EXPECT_EQ(Game().Mode(), ControllerMode::Switching);
    EXPECT_EQ(Game().Pending(), PendingAction::StartGame);
}

TEST_F(RunningWindow, PaintsLeaveTheGameAlone) {
    PressKey(Window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    const int countdown = Game().Countdown();
    ASSERT_EQ(Game().Mode(), ControllerMode::Switching);
    for (int i = 0; i < 5; ++i) View().repaint();
    (void)View().grab();
    EXPECT_EQ(Game().Countdown(), countdown);
    EXPECT_EQ(Game().Mode(), ControllerMode::Switching);
}

TEST_F(RunningWindow, ViewFillsTheWindowBelowTheMenuBar) {
    EXPECT_EQ(View().geometry().top(), frame.menuBar()->geometry().bottom() + 1);
    EXPECT_EQ(View().width(), frame.width());
    EXPECT_EQ(View().height(), frame.height() - frame.menuBar()->height());
    EXPECT_TRUE(View().hasFocus());
}

// Share of the picture's pixels that have exactly the colour.
double Share(const QImage& image, QRgb colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    long count = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
    return static_cast<double>(count) / (rgb.width() * rgb.height());
}

TEST_F(RunningWindow, PaintsTheTitleThenThePlayScreen) {
    const QRgb titleBlue = qRgb(0, 0, 64);
    const QRgb playCyan = qRgb(128, 255, 255);
    const QImage title = View().grab().toImage();
    EXPECT_EQ(title.size(), View().size());
    EXPECT_GT(Share(title, titleBlue), 0.3);
    EXPECT_LT(Share(title, playCyan), 0.01);

    TestAccess::SetTickMilliseconds(View(), 0);
    TickWatch watch(View());
    PressKey(Window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(watch.RunUntil([this] { return Game().Mode() == ControllerMode::Playing; }, 20));
    // The play screen is drawn at the next tick.
    QImage play;
    EXPECT_TRUE(watch.RunUntil(
        [&] {
            play = View().grab().toImage();
            return Share(play, playCyan) > 0.3;
        },
        1));
    EXPECT_GT(Share(play, playCyan), 0.3);
    EXPECT_LT(Share(play, titleBlue), 0.01);
}

// The clock runs as fast as the event loop goes, so a tick that came at
// rest would come at once: a short wait shows that none does.
TEST_F(RunningWindow, TitleAtRestSleepsUntilAKey) {
    TestAccess::SetTickMilliseconds(View(), 0);
    TickWatch watch(View());
    ASSERT_TRUE(watch.RunUntilAsleep());
    const int asleep = watch.ticks;
    const int paintsAsleep = watch.paints;
    QTest::qWait(200);
    EXPECT_EQ(watch.ticks, asleep) << "a tick at rest";
    EXPECT_EQ(watch.paints, paintsAsleep);
    EXPECT_FALSE(View().Ticking());

    // A paint the window system asks for (an uncovered window) copies the
    // picture out and wakes nothing.
    View().repaint();
    EXPECT_EQ(watch.paints, paintsAsleep + 1);
    QTest::qWait(100);
    EXPECT_EQ(watch.ticks, asleep);
    EXPECT_FALSE(View().Ticking());
    const int painted = watch.paints;

    // A key wakes it: the arrow press is shown at the next tick, and once
    // the refresh has run the game sleeps again.
    TestAccess::TitleOf(Game()).SetProgress(ProgressRecord{0, 2});
    PressKey(Window(), Qt::Key_Up);
    EXPECT_TRUE(View().Ticking());
    ASSERT_TRUE(watch.Run(1));
    EXPECT_GT(watch.paints, painted);
    ASSERT_TRUE(watch.RunUntilAsleep());
    EXPECT_EQ(Game().Mode(), ControllerMode::Title);
    const int ticks = watch.ticks;
    QTest::qWait(100);
    EXPECT_EQ(watch.ticks, ticks);

    // A key the game does not use wakes it for one tick only.
    PressKey(Window(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(View().Ticking());
    EXPECT_TRUE(watch.RunUntilAsleep());
    EXPECT_EQ(watch.ticks, ticks + 1);
}

// Every screen change comes its number of ticks after the input that
// scheduled it, as when the clock never stopped: the first tick after a key
// or click at rest is the first of the delay.
TEST_F(RunningWindow, DelaysCountTheirTicksFromTheInputThatSetThem) {
    TestAccess::TitleOf(Game()).SetProgress(ProgressRecord{0, 5});  // records button shown
    TestAccess::SetTickMilliseconds(View(), 0);
    TickWatch watch(View());
    ASSERT_TRUE(watch.RunUntilAsleep());
    int changedAt = 0;  // the tick in which the mode last changed
    ControllerMode seen = Game().Mode();
    watch.afterTick = [&] {
        if (Game().Mode() != seen) {
            seen = Game().Mode();
            changedAt = watch.ticks;
        }
    };
    struct Step {
        const char* name;
        std::function<void()> input;
        ControllerMode waiting;
        ControllerMode reached;
        int ticks;
        bool asleep;  // the clock stops once it is reached
    };
    const std::vector<Step> steps = {
        {"level arrow", [&] { PressKey(Window(), Qt::Key_Up); }, ControllerMode::Switching,
         ControllerMode::Title, 4, true},
        {"records", [&] { QTest::mouseClick(&View(), Qt::LeftButton, {}, QPoint(500, 465)); },
         ControllerMode::Switching, ControllerMode::Records, 6, true},
        {"back", [&] { QTest::mouseClick(&View(), Qt::LeftButton, {}, QPoint(500, 465)); },
         ControllerMode::LeavingRecords, ControllerMode::Title, 6, true},
        {"START", [&] { PressKey(Window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); },
         ControllerMode::Switching, ControllerMode::Playing, 10, false},
    };
    for (const Step& step : steps) {
        ASSERT_FALSE(View().Ticking()) << step.name;
        const int from = watch.ticks;
        step.input();
        seen = Game().Mode();
        EXPECT_EQ(seen, step.waiting) << step.name;
        ASSERT_TRUE(watch.RunUntil([&] { return Game().Mode() == step.reached; }, 3 * step.ticks))
            << step.name;
        EXPECT_EQ(changedAt - from, step.ticks) << step.name;
        if (step.asleep) {
            EXPECT_TRUE(watch.RunUntilAsleep()) << step.name;
            EXPECT_EQ(watch.ticks, changedAt) << step.name << ": no tick after it";
        }
    }

    // In play the clock never stops. A choice and then none lets the turn
    // clock end the game; the title returns 60 ticks after the tick of the
    // ending, and the game sleeps there.
    PressKey(Window(), Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    ASSERT_TRUE(watch.RunUntil([&] { return Game().Mode() == ControllerMode::GameEnded; }, 2000));
    EXPECT_TRUE(View().Ticking());
    const int ended = changedAt;
    ASSERT_TRUE(watch.RunUntil([&] { return Game().Mode() == ControllerMode::Title; }, 100));
    EXPECT_EQ(changedAt - ended, 60);
    EXPECT_TRUE(watch.RunUntilAsleep());
    EXPECT_EQ(watch.ticks, changedAt);
}

// Minimised, the game keeps ticking but paints nothing; shown again, one
// paint of the whole view shows the picture as it is then.
TEST_F(RunningWindow, HiddenPlayTicksOnUnpaintedAndShowsWholeAgain) {
    TestAccess::SetTickMilliseconds(View(), 0);
    TickWatch watch(View());
    PressKey(Window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(watch.RunUntil([this] { return Game().Mode() == ControllerMode::Playing; }, 20));
    ASSERT_TRUE(watch.Run(2));
    frame.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([this] { return frame.isMinimized(); }, 2000));
    const int paints = watch.paints;
    const int ticks = watch.ticks;
    ASSERT_TRUE(watch.Run(30));  // the turn clock's gauge moves meanwhile
    EXPECT_EQ(watch.paints, paints);
    EXPECT_EQ(watch.ticks, ticks + 30);

    // Shown again with the game's own tick length, the window system's
    // exposure comes before the next tick, as it does for a player.
    TestAccess::SetTickMilliseconds(View(), GameSession::TickMilliseconds);
    QRect firstPaint;
    watch.beforePaint = [&](const QRect& area) {
        if (firstPaint.isNull()) firstPaint = area;
    };
    frame.showNormal();
    ASSERT_TRUE(watch.RunUntil([&] { return !firstPaint.isNull(); }, 40));
    EXPECT_EQ(firstPaint, View().rect());
    EXPECT_FALSE(frame.isMinimized());
}

// What the window shows, read back from its backing store (the offscreen
// platform's screen grab reads it without painting anything), is at every
// moment the top-left part of the surface: exactly what a full repaint would
// show, though most paints copy only a part of the view.
// The surface's device pixels as an image, copied.
QImage SurfaceImage(const PixelSurface& surface) {
    return QImage(reinterpret_cast<const uchar*>(surface.Pixels()), surface.PixelWidth(),
                  surface.PixelHeight(), surface.PixelWidth() * 4, QImage::Format_RGB32)
        .copy();
}

TEST_F(RunningWindow, PartialPaintsShowWhatAFullRepaintWould) {
    const PixelSurface* surface = View().OffscreenSurface();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->Quarters(), QuarterStep::Whole);
    const QRect shownArea(View().mapTo(&frame, QPoint(0, 0)),
                          View().size().boundedTo(QSize(Surface::Width, Surface::VisibleHeight)));

    TestAccess::SetTickMilliseconds(View(), 0);
    TickWatch watch(View());
    int compared = 0;
    int afterPartialPaints = 0;
    int differing = 0;
    QImage firstDifference;
    // At a tick the surface still holds what the last tick rendered; when a
    // paint has come since, the window must show it. At rest no tick comes,
    // so the picture the game sleeps on is compared when it falls asleep.
    auto compare = [&] {
        if (!watch.paintedSinceTick) return;
        const QImage shown = frame.screen()
                                 ->grabWindow(frame.winId())
                                 .toImage()
                                 .copy(shownArea)
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage full = SurfaceImage(*surface)
                                .copy(QRect(QPoint(0, 0), shownArea.size()))
                                .convertToFormat(QImage::Format_RGB32);
        ++compared;
        if (watch.partialSinceTick) ++afterPartialPaints;
        if (shown != full) {
            if (differing == 0) firstDifference = shown;
            ++differing;
        }
    };
    watch.beforeTick = compare;
    // A phase runs until `done` holds, then `more` ticks.
    auto phase = [&](const char* name, int partialPaints, auto&& act, auto&& done, int more = 0) {
        const int comparedBefore = compared;
        const int partialBefore = afterPartialPaints;
        act();
        EXPECT_TRUE(watch.RunUntil(done, 500)) << name;
        if (more > 0) {
            EXPECT_TRUE(watch.Run(more)) << name;
        }
        if (!View().Ticking()) {
            compare();
            watch.paintedSinceTick = false;
        }
        EXPECT_GT(compared, comparedBefore) << name;
        EXPECT_GE(afterPartialPaints - partialBefore, partialPaints) << name;
    };

    // Title: progress shows the records button and unlocks levels; an arrow
    // press lights the arrow, and the refresh a few ticks later puts it out.
    phase(
        "title", 2,
        [&] {
            TestAccess::TitleOf(Game()).SetProgress(ProgressRecord{0, 5});
            PressKey(Window(), Qt::Key_Up);
        },
        [&] { return Game().Mode() == ControllerMode::Title && !View().Ticking(); });
    ASSERT_EQ(Game().Title().Selector().SelectedLevel(), 1);

    // Records, then back to the title: the screens change whole, and only
    // the button that was clicked is painted alone.
    phase(
        "records", 1, [&] { QTest::mouseClick(&View(), Qt::LeftButton, {}, QPoint(500, 465)); },
        [&] { return Game().Mode() == ControllerMode::Records && !View().Ticking(); });
    phase(
        "back", 1, [&] { QTest::mouseClick(&View(), Qt::LeftButton, {}, QPoint(500, 465)); },
        [&] { return Game().Mode() == ControllerMode::Title && !View().Ticking(); });

    // Play: the gauge runs, then the piece moves two squares and the
    // viewport follows it.
    phase(
        "play", 5,
        [&] { PressKey(Window(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); },
        [&] { return Game().Mode() == ControllerMode::Playing; }, 10);
    const Square* start = &Game().Game().Track().Current();
    phase(
        "move", 5, [&] { PressKey(Window(), Qt::Key_F, Qt::NoModifier, QStringLiteral("f")); },
        [&] {
            const Board& track = Game().Game().Track();
            return &track.Current() != start && !track.Moving();
        },
        5);

    watch.beforeTick = nullptr;
    EXPECT_EQ(differing, 0) << "of " << compared << " pictures";
    if (differing > 0) firstDifference.save(QStringLiteral("first-difference.png"));
}

}  // namespace
}  // namespace kopa
