/*
 * Renders a whole GameScene onto one PixelSurface and compares single pixels with expected
 * colours, first as the scene opens and then after a choice has run for five updates. The surface
 * is kept between the two renders, so the second set of spots sees the later drawing on top of the
 * first. Colours are written blue, green, red from the high byte down, so 0x0000FF is red.
 */
#include <gtest/gtest.h>

#include "pixels/pixel_surface.h"
#include "play/game_scene.h"
#include "scene/command_code.h"
#include "support/scripted_random.h"
#include "support/surface_pixels.h"

namespace kopa {
namespace {

using test::At;

TEST(GameScenePixels, PlayScreenLayout) {
    PixelSurface surface;
    test::ScriptedRandom random;
    GameScene scene(random);
    scene.Render(surface, 0, 0);

    struct Spot {
        int x;
        int y;
        Colour colour;
        const char* what;
    };
    // Holds the surface by reference, so the same lambda serves both renders, and a wrong spot
    // does not stop the ones after it.
    const auto check = [&](std::initializer_list<Spot> spots) {
        for (const Spot& s : spots)
            EXPECT_EQ(At(surface, s.x, s.y), s.colour) << s.what << " at " << s.x << ", " << s.y;
    };
    check({
        {0, 0, 0xFFFF80, "background"},
        {549, 549, 0xFFFF80, "background"},
        {360, 60, 0xFFFF80, "background between panel and gauge"},
        {75, 120, 0xFFFF80, "background left of the pad"},
        {50, 20, 0xA08080, "message frame"},
        {60, 30, 0x000000, "message area"},
        {370, 30, 0xA08080, "gauge frame"},
        {380, 40, 0xFFFFFF, "white bar of the opening"},
        {459, 69, 0xFFFFFF, "white bar of the opening"},
        {77, 97, 0x000000, "pad strip"},
        {83, 103, 0xFFFFFF, "box 1"},
        {316, 136, 0xFFFFFF, "box 6"},
        {50, 150, 0xA08080, "board frame"},
        {489, 489, 0xA08080, "board frame"},
    });
    // The viewport shows the top of the band.
    for (const auto& [x, y] : {std::pair{0, 0}, {100, 100}, {399, 299}, {62, 62}})
        EXPECT_EQ(At(surface, 70 + x, 170 + y), At(surface, x, 600 + y)) << x << ", " << y;

    // A choice lights its box and turns the gauge red; the bar shrinks.
    scene.Command(CommandCode::Number2);
    // The bar is 80 pixels wide from x 380 and empties from the left: 5 of 100 ticks take 80 * 5 /
    // 100 = 4 pixels, so 383 is the last black column and 384 the first red one.
    for (int i = 0; i < 5; ++i) scene.Update();
    scene.Render(surface, 0, 0);
    check({
        {123, 103, 0x00FFFF, "lit box 2"},
        {83, 103, 0xFFFFFF, "box 1"},
        {459, 69, 0x0000FF, "red bar"},
        {383, 40, 0x000000, "5 of 100 ticks: 4 pixels of the bar used up"},
        {384, 40, 0x0000FF, "red bar"},
    });
}

}  // namespace
}  // namespace kopa
