// One whole game in the real window: keys in, pixels out.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "board/square_kind.h"
#include "scene/command_code.h"
#include "shell/kopa_view.h"
#include "shell/main_frame.h"
#include "support/test_access.h"
#include "support/tick_watch.h"
#include "support/window_start.h"
#include "window_keys.h"

namespace kopa {
namespace {

// How many squares from the piece a knock-out square lies, within one move;
// 0 when none does.
int KnockOutWithinReach(const Board& board) {
    const Square* square = &board.Current();
    for (int steps = 1; steps <= 6 && square->Next(); ++steps) {
        square = square->Next();
        if (square->Kind() == SquareKind::Void) return 0;
        if (square->Kind() == SquareKind::KnockOut) return steps;
    }
    return 0;
}

QRgb At(const QImage& picture, int x, int y) {
    return picture.pixel(x, y) & 0xFFFFFF;
}

bool AnyWhite(const QImage& picture, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (At(picture, x, y) == 0xFFFFFF) return true;
    return false;
}

TEST(WholeGame, FromStartToItsEndAndBackToTheTitle) {
    CMainFrame frame;
    CKopaView& view = *frame.View();
    GameController& game = view.Controller();
    TestAccess::SetTickMilliseconds(view, 0);
    ASSERT_TRUE(test::ShowAndStart(frame));
    test::TickWatch watch(view);

    test::PressKey(frame.windowHandle(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(watch.RunUntil([&] { return game.Mode() == ControllerMode::Playing; }, 20));
    // Each picture is taken once the tick that draws it has come.
    QImage opening;
    EXPECT_TRUE(watch.RunUntil(
        [&] {
            opening = view.grab().toImage();
            return At(opening, 5, 5) == 0x80FFFFu;
        },
        5));
    EXPECT_EQ(At(opening, 5, 5), 0x80FFFFu);           // light cyan ground
    EXPECT_EQ(At(opening, 458, 55), 0xFFFFFFu);        // white gauge: no choice yet
    EXPECT_FALSE(AnyWhite(opening, 70, 30, 340, 80));  // no message

    // A move onto a knock-out square ends the game at once; without one in
    // reach, one square and then no more choices run out the clock.
    const int steps = KnockOutWithinReach(game.Game().Track());
    const int keys[] = {Qt::Key_D, Qt::Key_F, Qt::Key_G, Qt::Key_H, Qt::Key_J, Qt::Key_K};
    const int choice = steps > 0 ? steps : 1;
    test::PressKey(frame.windowHandle(), keys[choice - 1]);
    const int box = 77 + 5 + 40 * (choice - 1);
    QImage moving;
    EXPECT_TRUE(watch.RunUntil(
        [&] {
            moving = view.grab().toImage();
            return At(moving, 458, 55) == 0xFF0000u;
        },
        5));
    EXPECT_EQ(At(moving, box + 2, 97 + 5 + 2), 0xFFFF00u) << "the chosen box lights yellow";
    EXPECT_EQ(At(moving, 458, 55), 0xFF0000u) << "the gauge turns red";

    ASSERT_TRUE(watch.RunUntil([&] { return game.Mode() == ControllerMode::GameEnded; }, 2000));
    EXPECT_GT(game.Countdown(), 50);
    EXPECT_LE(game.Countdown(), 60);
    EXPECT_EQ(game.Pending(), PendingAction::ReturnToTitle);
    QImage ended;
    EXPECT_TRUE(watch.RunUntil(
        [&] {
            ended = view.grab().toImage();
            return AnyWhite(ended, 70, 30, 340, 80);
        },
        5));
    EXPECT_TRUE(AnyWhite(ended, 70, 30, 340, 80)) << "the ending's message is shown";
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(At(ended, 77 + 5 + 40 * i + 2, 97 + 5 + 2), 0xFFFF00u) << "box " << i + 1;

    // Keys do nothing while the game screen waits.
    test::PressKey(frame.windowHandle(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(game.Mode(), ControllerMode::GameEnded);

    ASSERT_TRUE(watch.RunUntil([&] { return game.Mode() == ControllerMode::Title; }, 100));
    QImage title;
    EXPECT_TRUE(watch.RunUntil(
        [&] {
            title = view.grab().toImage();
            return At(title, 5, 5) == 0x000040u;
        },
        5));
    EXPECT_EQ(At(title, 5, 5), 0x000040u);
    EXPECT_EQ(At(title, 175, 305), 0xFFFFFFu) << "START is idle again";
    EXPECT_EQ(game.Records().Best(0), -1) << "a lost game records nothing";
}

}  // namespace
}  // namespace kopa
