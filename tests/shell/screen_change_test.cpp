// The window moved between two screens of different device pixel ratios
// (the offscreen platform given two screens, see two_screens.json): at each
// the surface takes the screen's scale, the whole picture drawn anew, the
// view paints its pixels one to one, and the game goes on where it was.
// Skipped unless the platform offers two such screens.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pixels/pixel_surface.h"
#include "scene/command_code.h"
#include "shell/kopa_view.h"
#include "shell/main_frame.h"

namespace kopa {
namespace {

QScreen* ScreenOfRatio(qreal ratio) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio) return screen;
    return nullptr;
}

// The number of device pixels of the view, painted at its screen's ratio,
// that are not the surface's own; -1 when the picture is not at that ratio.
// (The offscreen platform's screen grab holds no device pixels; the real
// window's are compared under Xvfb.)
int Differing(CKopaView& view) {
    const PixelSurface& surface = *view.OffscreenSurface();
    const int n = surface.Quarters() / QuarterStep::Whole;
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int width = std::min(view.width(), Surface::Width) * n;
    const int height = std::min(view.height(), Surface::VisibleHeight) * n;
    if (shot.width() < width || shot.height() < height) return -1;
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < width; ++x)
            differing += (row[x] | 0xFF000000u) !=
                         surface.Pixels()[static_cast<std::size_t>(y) * surface.PixelWidth() + x];
    }
    return differing;
}

TEST(ScreenChange, TheSurfaceFollowsTheScreensRatioAndTheGameGoesOn) {
    QScreen* single = ScreenOfRatio(1);
    QScreen* twice = ScreenOfRatio(2);
    if (single == nullptr || twice == nullptr)
        GTEST_SKIP() << "needs screens of ratio 1 and 2 (offscreen:configfile=two_screens.json)";
    CMainFrame frame;
    frame.move(single->geometry().topLeft() + QPoint(20, 20));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.View()->Started(); }, 5000));
    GameController& game = frame.View()->Controller();
    game.KeyCommand(CommandCode::Enter);
    frame.View()->Wake();
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.Mode() == ControllerMode::Playing; }, 5000));

    struct Move {
        QScreen* to;
        int scale;
    };
    for (const Move& move : {Move{twice, 2}, Move{single, 1}, Move{twice, 2}}) {
        const std::string where = "on " + move.to->name().toStdString();
        frame.move(move.to->geometry().topLeft() + QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame.screen() == move.to; }, 5000)) << where;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return frame.View()->OffscreenSurface()->Quarters() ==
                       QuarterStep::Whole * move.scale;
            },
            5000))
            << where;
        // The game went on: the next ticks still paint the picture one to one.
        QTest::qWait(150);
        EXPECT_EQ(game.Mode(), ControllerMode::Playing) << where;
        EXPECT_EQ(frame.devicePixelRatioF(), move.scale) << where;
        EXPECT_EQ(Differing(*frame.View()), 0) << where;
    }
}

}  // namespace
}  // namespace kopa
