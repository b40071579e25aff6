/*
 * Pins the whole-number arithmetic of a tween: the value is start + elapsed * (end - start) /
 * duration, with the division cutting toward zero. Begin sets the range, the duration and the
 * ticks already elapsed; Step then adds ticks and tells whether the tween still runs, and Value
 * reads the current point.
 */
#include "scene/tween.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kopa {
namespace {

// The two lists run in parallel: entry i is what Step and Value give after i + 1 single ticks, so
// they need equal lengths.
struct TweenCase {
    int start, end, duration;
    std::vector<int> values;
    std::vector<bool> running;
};

// A case prints as what it is: "0 to -5 in 3 ticks".
void PrintTo(const TweenCase& c, std::ostream* out) {
    *out << c.start << " to " << c.end << " in " << c.duration << " ticks";
}

class TweenRun : public ::testing::TestWithParam<TweenCase> {};

TEST_P(TweenRun, StepsThroughValues) {
    const TweenCase& c = GetParam();
    Tween t;
    t.Begin(c.start, c.end, c.duration, 0);
    EXPECT_EQ(t.Value(), c.start);
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        EXPECT_EQ(t.Step(1), c.running[i]) << "step " << i;
        EXPECT_EQ(t.Value(), c.values[i]) << "step " << i;
    }
}

// In the first case the steps are -5 / 3 = -1, -10 / 3 = -3 and -15 / 3 = -5; rounding down would
// give -2 and -4 instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenRun,
    ::testing::Values(TweenCase{0, -5, 3, {-1, -3, -5}, {true, true, false}},
                      TweenCase{0,
                                70,
                                10,
                                {7, 14, 21, 28, 35, 42, 49, 56, 63, 70},
                                {true, true, true, true, true, true, true, true, true, false}},
                      // A negative or zero duration runs as one tick.
                      TweenCase{10, 40, -4, {40}, {false}}, TweenCase{10, 40, 0, {40}, {false}}),
    [](const auto& param) {
        const TweenCase& c = param.param;
        // Test names may not hold a minus sign, so -5 is written m5, as in From0Tom5Over3.
        auto n = [](int v) { return v < 0 ? "m" + std::to_string(-v) : std::to_string(v); };
        return "From" + n(c.start) + "To" + n(c.end) + "Over" + n(c.duration);
    });

TEST(Tween, BegunAtItsDurationHoldsTheEnd) {
    Tween t;
    t.Begin(3, 9, 6, 6);
    EXPECT_EQ(t.Value(), 9);
}

TEST(Tween, SteppingPastTheEndGoesOnInTheSameLine) {
    Tween t;
    t.Begin(100, 170, 10, 0);
    t.Step(12);
    // 100 + 840 / 10 = 184, beyond the end value of 170: the value is not clamped.
    EXPECT_EQ(t.Value(), 100 + 12 * 70 / 10);
    EXPECT_FALSE(t.Step(1));
}

TEST(Tween, ProductIsFormedBeforeTheDivision) {
    Tween t;
    t.Begin(0, 70, 3, 0);
    t.Step(1);
    EXPECT_EQ(t.Value(), 23);
    t.Step(1);
    EXPECT_EQ(t.Value(), 46);  // 140 / 3 = 46, while (70 / 3) * 2 would be 44
}

TEST(Tween, NewBuiltTweenIsAtZeroWithDurationOne) {
    Tween t;
    EXPECT_EQ(t.Value(), 0);
    EXPECT_EQ(t.Duration(), 1);
}

}  // namespace
}  // namespace kopa
