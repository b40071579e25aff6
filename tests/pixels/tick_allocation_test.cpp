// Once the game runs, a play tick takes no memory from the heap: the
// session's ticks (the controller's step and its render on the pixel
// surface, the areas drawn taken out) and every drawing call of the surface
// at every step, shapes reaching far off it among them. This binary replaces
// operator new with one that counts the calls while a test asks it to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "game/game_session.h"
#include "pixels/pixel_surface.h"
#include "scene/command_code.h"
#include "scene/key_table.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
    throw std::bad_alloc();
}

// The heap allocations made while `work` runs.
template <typename Work>
long AllocationsIn(Work&& work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace kopa {
namespace {

TEST(TickAllocations, TheCounterSeesAnAllocation) {
    std::vector<int>* held = nullptr;
    EXPECT_EQ(AllocationsIn([&] { held = new std::vector<int>(100); }), 2);
    delete held;
}

// Level 0 with every draw 0, at 1 and at 1.5: the first move played to its
// end as the game warms up, then every tick of the second move and of the
// clock up to the next choice counted.
class PlayTicks : public ::testing::TestWithParam<int> {};

TEST_P(PlayTicks, AllocateNothingOnceTheGameRuns) {
    test::ScriptedRandom random;
    test::TempDir dir("kopa-tick-allocations");
    GameSession session(random, (dir / "brb.dat").string(), GetParam());
    double now = 1000;
    session.Start(now);
    session.Key(KeyTable::ForNamedKey(KeyTable::NamedKey::Enter), now);
    session.Advance(now += 500);
    ASSERT_EQ(session.Controller().Mode(), ControllerMode::Playing);
    // Ticks, 50 ms apart, until the piece stands and the clock takes a
    // choice; the number of ticks.
    const auto untilChoice = [&] {
        int ticks = 0;
        for (int i = 0; i < 1000; ++i) {
            const GameScene& game = session.Controller().Game();
            if (!game.Track().Moving() && game.Clock().TakesChoice()) break;
            ticks += session.Advance(now += 50).ticks;
        }
        return ticks;
    };
    untilChoice();
    session.Key(NumberCode(5), now);
    untilChoice();
    session.Key(NumberCode(6), now);
    int ticks = 0;
    EXPECT_EQ(AllocationsIn([&] { ticks = untilChoice(); }), 0);
    EXPECT_GT(ticks, 20) << "the move and the clock ran";
    EXPECT_EQ(session.Controller().Mode(), ControllerMode::Playing);
}

INSTANTIATE_TEST_SUITE_P(Quarters, PlayTicks, ::testing::Values(4, 6));

// Every drawing call on a surface that has drawn before, at every step:
// shapes on it, across its edges and far off it, texts and copies.
TEST(SurfaceAllocations, NoDrawingCallAllocates) {
    constexpr Colour Red = Rgb(255, 0, 0);
    constexpr Colour White = Rgb(255, 255, 255);
    const int far = PixelSurface::Reach / 2;
    for (int q = QuarterStep::Least; q <= QuarterStep::Most; ++q) {
        PixelSurface surface(q);
        std::vector<Rect> areas;
        const auto draw = [&] {
            surface.FillRect(10, 10, 200, 80, Red);
            surface.FillRect(-600000000, 5, 600000000, 7, White);
            surface.Triangle({20, 30}, {60, 35}, {25, 90}, White, Red);
            surface.Triangle({-far, 100}, {far, 120}, {30, 140}, White, Red);
            surface.Ellipse(100, 100, 140, 130, White, Red);
            surface.Ellipse(-far, -far, far, far, White, Red);
            surface.Line(5, 300, 400, 340, Red);
            surface.Line(-far, 350, far, 351, Red);
            surface.TextOut(30, 400, "START 123", Red, White);
            surface.DrawText(30, 420, 300, 450, "\x83\x8C\x83\x78\x83\x8B", TextAlign::Centre, Red,
                             White);
            surface.TextWidth("\x8B\x4C\x98\x5E");
            surface.BlockCopy(0, 600, 400, 300, 21, 170);
            surface.TakeVisibleDirtyAreas(areas);
        };
        draw();  // the areas' vector grows once
        EXPECT_EQ(AllocationsIn(draw), 0) << "at " << q << " quarters";
    }
}

}  // namespace
}  // namespace kopa
