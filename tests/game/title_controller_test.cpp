/*
 * Checks how the title screen answers keys and clicks through the controller. An accepted input
 * changes the title at once and sets a pending action with a countdown in ticks; the action is
 * carried out when the ticks have run it out, and until then the title stays the current scene.
 * The tests build a controller whose title is fully drawn, give it an input, tick it, and compare
 * its state or the draw calls recorded at the next render. Because the first picture is already
 * drawn, those calls show just what the input or the action made invalid.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "game/game_controller.h"
#include "scene/command_code.h"
#include "support/numbers.h"
#include "support/recording_surface.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "support/test_access.h"

namespace kopa {
namespace {

// A controller over a progress file in a directory of the test's own.
class TitleControllerTest : public ::testing::Test {
  protected:
    TitleControllerTest() : dir("kopa-title-controller") {}

    // Puts the title into a known state without spending a tick. The raises go straight to the
    // scene's HitTest, not through Click, so the controller starts no countdown and is still in
    // Title mode with nothing pending. Refresh then brings the selector's arrows in line with the
    // level reached. For example, (3, 2) gives a title with levels 0 to 2 passed through and level
    // 2 selected.
    std::unique_ptr<GameController> NewController(int clearedLevels, int raises) {
        auto controller = std::make_unique<GameController>(
            random, (dir / ("brb" + std::to_string(counter++) + ".dat")).string());
        TitleScene& title = TestAccess::TitleOf(*controller);
        title.SetProgress({0, clearedLevels});
        for (int i = 0; i < raises; ++i) title.HitTest(200, 405);  // the raise arrow
        title.Refresh();
        test::RecordingSurface surface;
        controller->Render(surface);  // everything on screen and valid
        return controller;
    }
    static void Ticks(GameController& controller, int n) {
        for (int i = 0; i < n; ++i) controller.Tick();
    }

    // Numbers the progress files, since a test may build several controllers in the same directory
    // and each needs a file of its own.
    static inline int counter = 0;
    test::ScriptedRandom random;
    test::TempDir dir;
};

// One input in both its forms and the state expected right after it, before any tick. An input
// without effect leaves mode Title, action None and countdown 0.
struct KeyCase {
    int clearedLevels;
    int raises;  // steps up the selector before the key
    CommandCode key;
    int x, y;  // the click that the key stands for
    ControllerMode mode;
    PendingAction action;
    int countdown;
    int selectedAfter;
    const char* name;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
    return out << c.name;
}

// WithParamInterface adds just the parameter; the fixture already derives from ::testing::Test,
// which TestWithParam would bring in a second time.
class KeysAsClicks : public TitleControllerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeysAsClicks, KeyLeavesTheSameStateAsItsClick) {
    const KeyCase& c = GetParam();
    auto byKey = NewController(c.clearedLevels, c.raises);
    auto byClick = NewController(c.clearedLevels, c.raises);
    byKey->KeyCommand(c.key);
    byClick->Click(c.x, c.y);

    for (GameController* controller : {byKey.get(), byClick.get()}) {
        const char* how = controller == byKey.get() ? "key" : "click";
        EXPECT_EQ(controller->Mode(), c.mode) << how;
        EXPECT_EQ(controller->Pending(), c.action) << how;
        EXPECT_EQ(controller->Countdown(), c.countdown) << how;
        EXPECT_EQ(controller->Title().Selector().SelectedLevel(), c.selectedAfter) << how;
        // Even an accepted Enter leaves the title on screen while its countdown runs.
        EXPECT_EQ(controller->CurrentScene(), &controller->Title()) << how;
    }
    const TitleScene& a = byKey->Title();
    const TitleScene& b = byClick->Title();
    EXPECT_EQ(a.StartButton().State(), b.StartButton().State());
    // Validity is compared as well as state, so that the key and the click leave the same parts to
    // be drawn again.
    EXPECT_EQ(a.StartButton().Valid(), b.StartButton().Valid());
    EXPECT_EQ(a.Selector().RaiseArrow(), b.Selector().RaiseArrow());
    EXPECT_EQ(a.Selector().LowerArrow(), b.Selector().LowerArrow());
    EXPECT_EQ(a.Selector().Valid(), b.Selector().Valid());
    EXPECT_EQ(byKey->Game().Level(), byClick->Game().Level());
    // The level is handed to the game at the press, not when the countdown ends: with two raises,
    // Enter makes it 2 at once, ten ticks before play. Moving the selector leaves it at 0.
    EXPECT_EQ(byKey->Game().Level(), c.action == PendingAction::StartGame ? c.selectedAfter : 0);
}

// The selector goes from level 0 up to the number of cleared levels: with 2 cleared, two raises
// reach the top and a third does nothing. With none cleared it is hidden, and neither arrow
// reacts. The last argument turns the case names into test names, so they must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Title, KeysAsClicks,
    ::testing::Values(KeyCase{0, 0, CommandCode::Enter, 175, 305, ControllerMode::Switching,
                              PendingAction::StartGame, 10, 0, "EnterAtFirstStart"},
                      KeyCase{3, 2, CommandCode::Enter, 175, 305, ControllerMode::Switching,
                              PendingAction::StartGame, 10, 2, "EnterAtLevelThree"},
                      KeyCase{0, 0, CommandCode::ScrollUp, 200, 405, ControllerMode::Title,
                              PendingAction::None, 0, 0, "UpWhileTheSelectorIsHidden"},
                      KeyCase{2, 0, CommandCode::ScrollUp, 200, 405, ControllerMode::Switching,
                              PendingAction::RefreshTitle, 4, 1, "UpFromTheFirstLevel"},
                      KeyCase{2, 2, CommandCode::ScrollUp, 200, 405, ControllerMode::Title,
                              PendingAction::None, 0, 2, "UpAtTheHighestLevel"},
                      KeyCase{2, 2, CommandCode::ScrollDown, 320, 405, ControllerMode::Switching,
                              PendingAction::RefreshTitle, 4, 1, "DownFromTheHighestLevel"},
                      KeyCase{2, 0, CommandCode::ScrollDown, 320, 405, ControllerMode::Title,
                              PendingAction::None, 0, 0, "DownAtTheFirstLevel"},
                      KeyCase{0, 0, CommandCode::ScrollDown, 320, 405, ControllerMode::Title,
                              PendingAction::None, 0, 0, "DownWhileTheSelectorIsHidden"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The arrow shows 2 while pressed and 1 once refreshed. Level 1 of 3 has levels on both sides, so
// both arrows end at 1.
TEST_F(TitleControllerTest, ArrowKeyMovesTheLevelAndTheRefreshComesFourTicksLater) {
    auto controller = NewController(3, 0);
    TitleScene& title = TestAccess::TitleOf(*controller);
    controller->KeyCommand(CommandCode::ScrollUp);
    ASSERT_EQ(title.Selector().SelectedLevel(), 1);
    EXPECT_EQ(test::Number(title.Selector().RaiseArrow()), 2);

    test::RecordingSurface surface;
    for (int tick = 1; tick <= 3; ++tick) {
        // Until the refresh, keys and clicks have no effect.
        controller->KeyCommand(CommandCode::ScrollUp);
        controller->Click(200, 405);
        controller->KeyCommand(CommandCode::ScrollDown);
        controller->Click(175, 305);
        controller->Tick();
        EXPECT_EQ(controller->Mode(), ControllerMode::Switching) << "tick " << tick;
        EXPECT_EQ(title.Selector().SelectedLevel(), 1);
        EXPECT_EQ(test::Number(title.StartButton().State()), 0);
        EXPECT_EQ(test::Number(title.Selector().RaiseArrow()), 2);
        surface.Clear();
        // Draws what the press made invalid, so that the render after the fourth tick records the
        // refresh alone.
        controller->Render(surface);
    }
    controller->Tick();
    EXPECT_EQ(controller->Mode(), ControllerMode::Title);
    EXPECT_EQ(controller->Pending(), PendingAction::None);
    EXPECT_EQ(test::Number(title.Selector().RaiseArrow()), 1);
    EXPECT_EQ(test::Number(title.Selector().LowerArrow()), 1);

    // The refresh repaints the selector only, not the whole screen.
    surface.Clear();
    controller->Render(surface);
    EXPECT_EQ(surface.calls, test::DrawCalls(title.Selector(), TitleScene::SelectorPosition));

    // Input is open again.
    controller->KeyCommand(CommandCode::ScrollUp);
    EXPECT_EQ(title.Selector().SelectedLevel(), 2);
    EXPECT_EQ(controller->Pending(), PendingAction::RefreshTitle);
}

TEST_F(TitleControllerTest, EnterKeepsStartPressedUntilTheGameBegins) {
    auto controller = NewController(2, 1);
    controller->KeyCommand(CommandCode::Enter);
    EXPECT_EQ(test::Number(controller->Title().StartButton().State()), 1);
    test::RecordingSurface surface;
    controller->Render(surface);
    EXPECT_EQ(surface.calls,
              test::DrawCalls(controller->Title().StartButton(), TitleScene::StartRect.TopLeft()))
        << "START alone drawn again";
    // Nine of the ten ticks change nothing; the tenth, after the loop, switches to the game.
    for (int tick = 1; tick < 10; ++tick) {
        controller->Tick();
        EXPECT_EQ(test::Number(controller->Title().StartButton().State()), 1);
        EXPECT_EQ(controller->CurrentScene(), &controller->Title());
    }
    controller->Tick();
    EXPECT_EQ(controller->Mode(), ControllerMode::Playing);
    EXPECT_EQ(controller->CurrentScene(), &controller->Game());
    EXPECT_EQ(controller->Game().Level(), 1);
}

// The button's state is 0 while hidden, 1 when it can be pressed and 2 while pressed. Both ways,
// there and back, take six ticks.
TEST_F(TitleControllerTest, RecordsVisitPressesTheButtonAndTheReturnMakesItNormal) {
    {
        auto locked = NewController(0, 0);
        locked->Click(500, 465);  // hidden: nothing happens
        EXPECT_EQ(locked->Mode(), ControllerMode::Title);
        EXPECT_EQ(locked->Pending(), PendingAction::None);
        EXPECT_EQ(test::Number(locked->Title().RecordsButton().State()), 0);
    }

    auto controller = NewController(5, 0);
    TitleScene& unlocked = TestAccess::TitleOf(*controller);
    controller->Click(500, 465);
    EXPECT_EQ(controller->Mode(), ControllerMode::Switching);
    EXPECT_EQ(controller->Pending(), PendingAction::ShowRecords);
    EXPECT_EQ(controller->Countdown(), 6);
    EXPECT_EQ(test::Number(unlocked.RecordsButton().State()), 2);
    Ticks(*controller, 6);
    ASSERT_EQ(controller->Mode(), ControllerMode::Records);

    controller->Click(500, 465);  // the records screen's back button
    ASSERT_EQ(controller->Mode(), ControllerMode::LeavingRecords);
    Ticks(*controller, 6);
    ASSERT_EQ(controller->Mode(), ControllerMode::Title);
    ASSERT_EQ(controller->CurrentScene(), &unlocked);
    EXPECT_EQ(test::Number(unlocked.RecordsButton().State()), 1);

    // The whole title screen is painted again (its look: title_after_records).
    test::RecordingSurface surface;
    controller->Render(surface);
    // A copy is invalidated, children included, to get the calls of a full repaint without
    // touching the controller's own title.
    TitleScene whole = unlocked;
    whole.Invalidate();
    whole.InvalidateChildren();
    EXPECT_EQ(surface.calls, test::RenderCalls(whole));
}

}  // namespace
}  // namespace kopa
