// The session as a window shows it, driven as a window's adapter drives it:
// the start at the first paint, the step following the screen's ratio, what
// to paint, the press on the device pixel the window had, the words of a
// save kept over a new step, the wait before quitting, a test's picture.
#include "game/session_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_controller.h"
#include "gfx/surface.h"
#include "pixels/quarter_step.h"
#include "scene/command_code.h"
#include "scene/key_table.h"
#include "support/lock_holder.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

const std::string FailedWords = "P を保存できませんでした: R";

SessionView::Look At(double ratio, bool seen = true) {
    return {ratio, ratio, 0, 0, 400, 400, seen};
}

// Level 0 played to its clear with every draw 0 (5, 6, 5, 6), a beat at a
// time at the looks `looks` gives by turns; returns the answer of the beat
// that told of the save, or of the last one.
SessionView::Answer ClearLevel0(SessionView& view, const std::vector<SessionView::Look>& looks) {
    std::size_t beats = 0;
    const auto beat = [&] { return view.Beat(looks[beats++ % looks.size()]); };
    view.Key(KeyTable::ForNamedKey(KeyTable::NamedKey::Enter), looks[0]);
    for (int i = 0; i < 10; ++i) beat();
    for (int n : {5, 6, 5, 6}) {
        for (int i = 0; i < 500; ++i) {
            const GameScene& game = view.Controller().Game();
            if (!game.Track().Moving() && game.Clock().TakesChoice()) break;
            beat();
        }
        view.Key(NumberCode(n), looks[0]);
    }
    SessionView::Answer told;
    for (int i = 0; i < 3000 && told.tell == SessionView::Tell::Nothing; ++i) told = beat();
    return told;
}

TEST(SessionView, StartsAtTheFirstPaintOnTheScreensStepAndFollowsItsRatio) {
    test::ScriptedRandom random;
    test::TempDir dir("kopa-session-view");
    SessionView view(&random, (dir / "brb.dat").string(), QuarterStep::Whole);
    int watched = 0;
    view.SetWatch([&watched](const GameController&) { ++watched; });
    EXPECT_FALSE(view.Beat(At(1.5)).beat) << "nothing beats before the first paint";

    const SessionView::Answer first = view.Paint(At(1.5));
    EXPECT_TRUE(first.rescaled) << "the first pixels";
    EXPECT_FALSE(first.blank);
    EXPECT_EQ(view.Quarters(), 6);
    EXPECT_EQ(view.Picture().PixelWidth(), QuarterStep::DeviceEdge(Surface::Width, 6));
    EXPECT_FALSE(first.beat) << "the title at rest waits for an input";
    EXPECT_FALSE(view.Paint(At(1.5)).rescaled);

    EXPECT_TRUE(view.Key(KeyTable::ForNamedKey(KeyTable::NamedKey::Enter), At(1.5)).beat);
    const SessionView::Answer moved = view.Beat(At(2));
    EXPECT_TRUE(moved.rescaled);
    EXPECT_TRUE(moved.paint.whole);
    EXPECT_EQ(view.Quarters(), 8);
    EXPECT_FALSE(view.Beat(At(2)).rescaled);
    EXPECT_EQ(watched, 3) << "after each beat and key of the game, not the paints";

    // Drawn while minimised: nothing painted, and the whole view once seen.
    SessionView::Answer unseen;
    for (int i = 0; i < 20 && view.Controller().Mode() != ControllerMode::Playing; ++i)
        unseen = view.Beat(At(2, false));
    EXPECT_TRUE(unseen.paint.Empty());
    EXPECT_TRUE(view.SeenAgain());
    EXPECT_FALSE(view.SeenAgain()) << "once";

    // A new largest step takes effect at once; the same one does nothing.
    view.SetLargestQuarters(5);
    const SessionView::Answer smaller = view.Follow(At(2));
    EXPECT_TRUE(smaller.rescaled);
    EXPECT_TRUE(smaller.paint.whole);
    EXPECT_EQ(view.Quarters(), 5);
    EXPECT_TRUE(view.Follow(At(2)).paint.Empty()) << "no new step, nothing to paint";
}

// A progress file in a folder that is gone: the first paint has nothing to
// show, every save fails, and the words of the failed save survive the new
// step drawn at the same beat.
TEST(SessionView, TellsAFailedSaveEvenAtTheBeatOfANewStep) {
    test::ScriptedRandom random;
    test::TempDir dir("kopa-session-view-fail");
    const std::string path = (dir / "gone" / "brb.dat").string();
    SessionView view(&random, path, QuarterStep::Whole);
    const SessionView::Answer first = view.Paint(At(1));
    EXPECT_TRUE(first.blank);
    EXPECT_TRUE(first.beat) << "the first beat draws the first picture";
    EXPECT_TRUE(view.Beat(At(1)).paint.whole);

    const SessionView::Answer told = ClearLevel0(view, {At(1), At(2)});
    ASSERT_EQ(told.tell, SessionView::Tell::Aside);
    EXPECT_TRUE(told.rescaled);
    EXPECT_EQ(view.TellPath(), path);
    EXPECT_TRUE(view.TellError());
    EXPECT_EQ(view.Words("P", "R"), FailedWords);
}

struct ViewPressCase {
    std::string what;
    bool windowPress;
    double windowX, windowY;
    bool otherPressBetween;
    double originY;
    Point logical;
};

void PrintTo(const ViewPressCase& c, std::ostream* out) {
    *out << c.what;
}

class ViewPressTest : public ::testing::TestWithParam<ViewPressCase> {};

// At ratio 2 the widget's press at (11, 5) is rounded from the window's
// (10.7, 5.2) units, device pixel 21, which is logical pixel 10.
TEST_P(ViewPressTest, TakesTheWindowsUnroundedPressWhenItIsTheSame) {
    const ViewPressCase& c = GetParam();
    test::ScriptedRandom random;
    test::TempDir dir("kopa-session-view-press");
    SessionView view(&random, (dir / "brb.dat").string(), QuarterStep::Whole);
    const SessionView::Look look{2, 2, 0, c.originY, 400, 400, true};
    view.Paint(look);
    if (c.windowPress) view.WindowPress(c.windowX, c.windowY);
    if (c.otherPressBetween) view.OtherPress();
    view.Press(11, 5, look);
    EXPECT_EQ(view.Session().LastPress().x, c.logical.x);
    EXPECT_EQ(view.Session().LastPress().y, c.logical.y);
    view.Press(11, 5, look);
    EXPECT_EQ(view.Session().LastPress().x, 11) << "a window press is taken once";
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ViewPressTest,
    ::testing::Values(ViewPressCase{"the same press", true, 10.7, 5.2, false, 0, {10, 5}},
                      ViewPressCase{"below a menu bar", true, 10.7, 25.2, false, 20, {10, 5}},
                      ViewPressCase{"no window press", false, 0, 0, false, 0, {11, 5}},
                      ViewPressCase{"another press between", true, 10.7, 5.2, true, 0, {11, 5}},
                      ViewPressCase{"a press elsewhere", true, 40.7, 5.2, false, 0, {11, 5}}));

struct ViewQuitCase {
    std::string what;
    bool folderGone;
    SessionView::Tell tell;
    std::string words;
};

void PrintTo(const ViewQuitCase& c, std::ostream* out) {
    *out << c.what;
}

class ViewQuitTest : public ::testing::TestWithParam<ViewQuitCase> {};

// Another copy holds the lock when level 0 is cleared, so the save waits;
// the quit waits for it, and lets it go at its second pause.
TEST_P(ViewQuitTest, WaitsForTheDeferredSaveAndTellsOnlyWhatWentWrong) {
    const ViewQuitCase& c = GetParam();
    test::ScriptedRandom random;
    auto dir = std::make_unique<test::TempDir>("kopa-session-view-quit");
    const std::string path = (*dir / "brb.dat").string();
    SessionView view(&random, path, QuarterStep::Whole);
    view.Paint(At(1));
    auto other =
        std::make_unique<test::LockHolder>([&] { return test::TakeCopysLock(path.c_str()); });
    ASSERT_TRUE(other->Held());
    ASSERT_EQ(ClearLevel0(view, {At(1)}).tell, SessionView::Tell::Aside) << "the deferral";
    ASSERT_TRUE(view.Session().UnsavedProgress());

    int pauses = 0;
    const SessionView::Answer quit = view.SaveBeforeQuit([&] {
        EXPECT_TRUE(view.SavingBeforeQuit());
        EXPECT_EQ(view.SaveBeforeQuit([] {}).tell, SessionView::Tell::Nothing)
            << "a second close while the first waits";
        EXPECT_TRUE(view.Beat(At(1)).paint.Empty()) << "no game while it waits";
        if (++pauses == 2) {
            other.reset();
            if (c.folderGone) dir.reset();
        }
    });
    EXPECT_EQ(pauses, 2);
    EXPECT_FALSE(view.SavingBeforeQuit());
    EXPECT_EQ(quit.tell, c.tell);
    if (c.tell != SessionView::Tell::Nothing) {
        EXPECT_EQ(view.Words("P", "R"), c.words);
    }
    EXPECT_FALSE(view.Session().UnsavedProgress()) << "nothing waits any more";
}

INSTANTIATE_TEST_SUITE_P(
    Quits, ViewQuitTest,
    ::testing::Values(ViewQuitCase{"saved", false, SessionView::Tell::Nothing, ""},
                      ViewQuitCase{"failed", true, SessionView::Tell::Waiting, FailedWords}));

// A test's picture in place of the game: never started, never beating,
// drawn anew at a new step.
TEST(SessionView, ShowsATestsPictureInsteadOfTheGame) {
    test::ScriptedRandom random;
    test::TempDir dir("kopa-session-view-picture");
    SessionView view(&random, (dir / "brb.dat").string(), QuarterStep::Whole);
    int drawn = 0;
    view.ShowInstead([&drawn](Surface& surface) {
        ++drawn;
        surface.FillRect(0, 0, Surface::Width, Surface::Height, Rgb(255, 0, 0));
    });
    const SessionView::Answer first = view.Paint(At(1));
    EXPECT_TRUE(first.rescaled);
    EXPECT_FALSE(first.beat);
    EXPECT_EQ(view.Picture().Pixels()[0], 0xFFFF0000u);
    EXPECT_FALSE(view.Session().Started());
    EXPECT_FALSE(view.Key(KeyTable::ForNamedKey(KeyTable::NamedKey::Enter), At(1)).beat);
    EXPECT_TRUE(view.Beat(At(1)).paint.Empty());

    const SessionView::Answer moved = view.Follow(At(2));
    EXPECT_TRUE(moved.rescaled);
    EXPECT_TRUE(moved.paint.whole);
    EXPECT_EQ(view.Picture().Quarters(), 8);
    EXPECT_EQ(view.Picture().Pixels()[0], 0xFFFF0000u);
    EXPECT_EQ(drawn, 2);
}

}  // namespace
}  // namespace kopa
