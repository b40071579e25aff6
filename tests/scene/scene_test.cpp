/*
 * Drives rendering through the valid flag: an invalid component draws and becomes valid, and a
 * valid one stays silent. The two classes below fill plain rectangles that differ in place and
 * colour, so the strings gathered by the recording surface tell what was drawn, where and in which
 * order. The scene's drawing tests first render once to make everything valid, then clear the
 * recorded calls, so that what follows comes from the second render alone.
 */
#include "scene/scene.h"

#include <gtest/gtest.h>

#include "support/numbers.h"
#include "support/recording_surface.h"

namespace kopa {
namespace {

class Box : public Component {
  public:
    explicit Box(Colour c) : colour(c) {}
    void Draw(Surface& s, int x, int y) override { s.FillRect(x, y, x + 10, y + 10, colour); }
    Colour colour;
};

class TwoBoxScene : public Scene {
  public:
    void DrawBackground(Surface& s, int x, int y) override {
        s.FillRect(x, y, x + 100, y + 100, 0x400000);
    }
    // The background fill covers both boxes, so whenever it is drawn again the children have to be
    // drawn again over it.
    void InvalidateChildren() override {
        first.Invalidate();
        second.Invalidate();
    }
    // Calls Render and not Draw, so a child that is still valid skips itself.
    void DrawChildren(Surface& s, int x, int y) override {
        first.Render(s, x + 1, y + 1);
        second.Render(s, x + 20, y + 20);
    }
    Box first{0xFF};
    Box second{0xFF00};
};

TEST(Component, RenderDrawsOnlyWhileInvalid) {
    test::RecordingSurface s;
    Box b(0x123456);
    EXPECT_FALSE(b.Valid());
    b.Render(s, 5, 6);
    b.Render(s, 5, 6);
    ASSERT_EQ(s.calls.size(), 1u);
    EXPECT_EQ(s.calls[0], "fill 5 6 15 16 123456");
    EXPECT_TRUE(b.Valid());
    b.Invalidate();
    b.Render(s, 0, 0);
    EXPECT_EQ(s.calls.size(), 2u);
}

// The call depends on T, so a refused call makes the concept false instead of stopping the build.
// A plain bool parameter would accept 2 by conversion.
template <typename T>
concept TakesANumberAsValidFlag = requires(T& component) {
    component.SetValid(2);
};

TEST(Component, SetValidTakesOnlyAFlag) {
    Box b(0);
    b.SetValid(true);
    EXPECT_TRUE(b.Valid());
    b.SetValid(false);
    EXPECT_FALSE(b.Valid());
    // A number is refused at compile time, not stored.
    static_assert(!TakesANumberAsValidFlag<Box>);
}

TEST(Scene, ValidSceneWithValidChildrenDrawsNothing) {
    test::RecordingSurface s;
    TwoBoxScene scene;
    scene.Render(s, 0, 0);
    s.Clear();
    scene.Render(s, 0, 0);
    EXPECT_TRUE(s.calls.empty());
}

TEST(Scene, InvalidSceneDrawsBackgroundThenEveryChildInOneRender) {
    test::RecordingSurface s;
    TwoBoxScene scene;
    scene.Render(s, 0, 0);
    // The children are still valid here, so their two fills below show that the scene itself
    // invalidated them.
    scene.Invalidate();
    s.Clear();
    scene.Render(s, 0, 0);
    ASSERT_EQ(s.calls.size(), 3u);
    EXPECT_EQ(s.calls[0], "fill 0 0 100 100 400000");
    EXPECT_EQ(s.calls[1], "fill 1 1 11 11 0000FF");
    EXPECT_EQ(s.calls[2], "fill 20 20 30 30 00FF00");
    EXPECT_TRUE(scene.Valid());
}

TEST(Scene, OnlyTheInvalidChildIsDrawnAgain) {
    test::RecordingSurface s;
    TwoBoxScene scene;
    scene.Render(s, 0, 0);
    scene.second.Invalidate();
    s.Clear();
    scene.Render(s, 0, 0);
    ASSERT_EQ(s.calls.size(), 1u);
    EXPECT_EQ(s.calls[0], "fill 20 20 30 30 00FF00");
}

TEST(Scene, BaseHitTestAnswersNothing) {
    TwoBoxScene scene;
    EXPECT_EQ(test::Number(scene.HitTest(5, 5)), 0);
}

}  // namespace
}  // namespace kopa
