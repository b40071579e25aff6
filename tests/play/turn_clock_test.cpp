/*
 * Checks a clock that counts down beats, keeps a turn state with its counters, and draws the time
 * left as a gauge. Restart sets the beat length and starts it; each TickClock takes one tick off,
 * and a tick that finds none left ends the beat, reloads it and applies the rule of the current
 * state. Penalise and idle beats feed FinalAdjustment. Many tests write private fields through
 * TestAccess to reach a state directly, and they do so after Restart, which would reset most of
 * them.
 */
#include "play/turn_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/numbers.h"
#include "support/recording_surface.h"
#include "support/test_access.h"

namespace kopa {
namespace {

// Ticks the clock n times and returns the results in order.
std::vector<TurnClock::Tick> Tick(TurnClock& clock, int n) {
    std::vector<TurnClock::Tick> results;
    for (int i = 0; i < n; ++i) results.push_back(clock.TickClock());
    return results;
}

TEST(TurnClock, ConstructedStoppedInOpeningWithOneTickBeats) {
    TurnClock clock;
    EXPECT_EQ(clock.Remaining(), 1);
    EXPECT_EQ(clock.Length(), 1);
    EXPECT_EQ(clock.State(), ClockState::Opening);
    EXPECT_FALSE(clock.Running());
    EXPECT_EQ(clock.RestTurns(), 0);
    EXPECT_EQ(clock.ScoreAdjust(), 0);
    EXPECT_EQ(clock.IdleBeats(), 0);
    EXPECT_FALSE(clock.Valid());
    EXPECT_EQ(clock.TickClock(), TurnClock::Stopped);
}

TEST(TurnClock, RestartResetsTheGameButNotTheRestCountOrTheLook) {
    TurnClock clock;
    clock.Restart(10);
    // Each field gets a value that differs from what Restart would write, so a field it forgets to
    // reset shows up, and so does a rest count it should have left at 2.
    TestAccess::State(clock) = ClockState::Resting;
    TestAccess::RestTurns(clock) = 2;
    TestAccess::ScoreAdjust(clock) = -4;
    TestAccess::IdleBeats(clock) = 3;
    TestAccess::Remaining(clock) = 4;
    TestAccess::Running(clock) = 0;
    clock.SetValid(true);

    clock.Restart(100);
    EXPECT_EQ(clock.Remaining(), 100);
    EXPECT_EQ(clock.Length(), 100);
    EXPECT_EQ(clock.State(), ClockState::Opening);
    EXPECT_TRUE(clock.Running());
    EXPECT_EQ(clock.ScoreAdjust(), 0);
    EXPECT_EQ(clock.IdleBeats(), 0);
    EXPECT_EQ(clock.RestTurns(), 2);
    EXPECT_TRUE(clock.Valid());
}

TEST(TurnClock, BeatOfAHundredTicksEndsOnTheHundredAndFirst) {
    TurnClock clock;
    clock.Restart(100);
    for (int beat = 1; beat <= 3; ++beat) {
        // The hundred ticks take Remaining from 100 to 0 and all report that the beat goes on.
        // Only the next tick, finding 0, ends the beat and reloads 100, so a beat of length n
        // lasts n + 1 ticks.
        for (int i = 1; i <= 100; ++i) {
            // Set again before each tick, otherwise the flag dropped by the first tick would hide
            // a later one that failed to drop it.
            clock.SetValid(true);
            ASSERT_EQ(clock.TickClock(), TurnClock::BeatGoesOn) << "beat " << beat << " tick " << i;
            ASSERT_EQ(clock.Remaining(), 100 - i);
            ASSERT_FALSE(clock.Valid()) << "the gauge is repainted on every tick";
        }
        clock.SetValid(true);
        EXPECT_EQ(clock.TickClock(), TurnClock::BeatEnded);
        EXPECT_EQ(clock.Remaining(), 100);
        EXPECT_FALSE(clock.Valid());
        EXPECT_EQ(clock.IdleBeats(), beat);
    }
}

// What a beat end does in each state: the result, the state after it and the
// counters it touches.
struct BeatEndCase {
    ClockState state;
    // The count before the beat end. It matters only in the Resting cases; the other states expect
    // it to stay at 0.
    int restTurns;
    TurnClock::Tick result;
    ClockState stateAfter;
    int restTurnsAfter;
    int idleBeatsAfter;
    // Also the last part of the generated test's name, so it must be unique in the suite and made
    // of letters, digits and underscores.
    const char* name;
};

// Cases print as their names, in failure messages and in the test list.
void PrintTo(const BeatEndCase& c, std::ostream* out) {
    *out << c.name;
}

class BeatEnd : public ::testing::TestWithParam<BeatEndCase> {};

TEST_P(BeatEnd, ByState) {
    const BeatEndCase& c = GetParam();
    TurnClock clock;
    clock.Restart(3);
    TestAccess::State(clock) = c.state;
    TestAccess::RestTurns(clock) = c.restTurns;
    // With no ticks left, the very next TickClock is a beat end. Restart(3) came first because the
    // reload takes its length, and Remaining must read 3 afterwards.
    TestAccess::Remaining(clock) = 0;
    clock.SetValid(true);
    EXPECT_EQ(clock.TickClock(), c.result);
    EXPECT_EQ(clock.State(), c.stateAfter);
    EXPECT_EQ(clock.RestTurns(), c.restTurnsAfter);
    EXPECT_EQ(clock.IdleBeats(), c.idleBeatsAfter);
    EXPECT_EQ(clock.Remaining(), 3);
    EXPECT_FALSE(clock.Valid());
}

// At a beat end in Resting the count drops by one first and is then compared with zero: 3 becomes
// 2 and the rest goes on, 1 becomes 0 and it is over. A count that starts at 0 or below still
// drops, to -1 or -6, and ends the rest at once instead of running on.
INSTANTIATE_TEST_SUITE_P(
    TurnClock, BeatEnd,
    ::testing::Values(BeatEndCase{ClockState::Opening, 0, TurnClock::BeatEnded, ClockState::Opening,
                                  0, 1, "OpeningCountsAnIdleBeat"},
                      BeatEndCase{ClockState::Waiting, 0, TurnClock::BeatEnded, ClockState::Waiting,
                                  0, 0, "Waiting"},
                      BeatEndCase{ClockState::Due, 0, TurnClock::BeatEnded, ClockState::Due, 0, 0,
                                  "DueIsLeftToTheScene"},
                      BeatEndCase{ClockState::Chosen, 0, TurnClock::BeatEnded, ClockState::Chosen,
                                  0, 0, "Chosen"},
                      BeatEndCase{ClockState::Resting, 3, TurnClock::BeatEnded, ClockState::Resting,
                                  2, 0, "RestGoesOn"},
                      BeatEndCase{ClockState::Resting, 1, TurnClock::RestOver, ClockState::Chosen,
                                  0, 0, "RestEnds"},
                      BeatEndCase{ClockState::Resting, 0, TurnClock::RestOver, ClockState::Chosen,
                                  -1, 0, "RestAlreadyUsedUp"},
                      BeatEndCase{ClockState::Resting, -5, TurnClock::RestOver, ClockState::Chosen,
                                  -6, 0, "NegativeRestEnds"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// StartRest stores one more than the turns asked for, because the beat already under way uses up
// one count when it ends. For 2 turns the count runs 3, 2, 1, 0, so two beat ends pass and the
// third reports that the rest is over.
TEST(TurnClock, RestOfNTurnsEndsAtTheBeatEndAfterNFurtherBeats) {
    struct Case {
        int turns;
        std::vector<TurnClock::Tick> beatEnds;
    };
    constexpr TurnClock::Tick Ended = TurnClock::BeatEnded;
    constexpr TurnClock::Tick Over = TurnClock::RestOver;
    for (const Case& c : {Case{2, {Ended, Ended, Over}}, Case{1, {Ended, Over}}, Case{0, {Over}}}) {
        SCOPED_TRACE(c.turns);
        TurnClock clock;
        clock.Restart(4);
        TestAccess::State(clock) = ClockState::Chosen;
        clock.TickClock();  // mid-beat
        clock.StartRest(c.turns);
        EXPECT_EQ(clock.State(), ClockState::Resting);
        EXPECT_EQ(clock.RestTurns(), c.turns + 1);
        EXPECT_EQ(clock.Remaining(), 3) << "StartRest leaves the beat running";

        std::vector<TurnClock::Tick> beatEnds;
        // Stops at the end of the rest, or after 40 ticks if it never comes. The longest case
        // needs 14: 4 ticks to finish the current beat, which has 3 left, then two beats of 5.
        for (int i = 0; i < 40 && (beatEnds.empty() || beatEnds.back() != Over); ++i) {
            const TurnClock::Tick r = clock.TickClock();
            if (r != TurnClock::BeatGoesOn) beatEnds.push_back(r);
        }
        EXPECT_EQ(beatEnds, c.beatEnds);
        EXPECT_EQ(clock.State(), ClockState::Chosen);
    }
}

TEST(TurnClock, StartRestKeepsTheLook) {
    TurnClock clock;
    clock.SetValid(true);
    clock.StartRest(1);
    EXPECT_TRUE(clock.Valid());
}

TEST(TurnClock, StoppedClockChangesNothing) {
    TurnClock clock;
    clock.Restart(10);
    // Leaves 6 of 10 ticks. The 30 ticks that follow would cross several beat ends if the clock
    // were running, so they would also show up in the idle count.
    Tick(clock, 4);
    TestAccess::Running(clock) = 0;
    clock.SetValid(true);
    EXPECT_EQ(Tick(clock, 30), std::vector<TurnClock::Tick>(30, TurnClock::Stopped));
    EXPECT_EQ(clock.Remaining(), 6);
    EXPECT_EQ(clock.IdleBeats(), 0);
    EXPECT_TRUE(clock.Valid()) << "the gauge keeps its last picture";
}

// Opening and Due are the two states in which Penalise costs nothing. In the others 25 calls give
// -25, so the penalty has no cap within that range, and the state itself is never changed by it.
TEST(TurnClock, PenaliseCostsAPointOnlyWhereAChoiceIsRefused) {
    struct Case {
        ClockState state;
        int perCall;
    };
    for (const Case& c :
         {Case{ClockState::Waiting, -1}, Case{ClockState::Opening, 0}, Case{ClockState::Due, 0},
          Case{ClockState::Chosen, -1}, Case{ClockState::Resting, -1}}) {
        SCOPED_TRACE(c.state);
        TurnClock clock;
        clock.Restart(10);
        TestAccess::State(clock) = c.state;
        for (int i = 0; i < 25; ++i) clock.Penalise();
        EXPECT_EQ(clock.ScoreAdjust(), 25 * c.perCall);
        EXPECT_EQ(clock.State(), c.state);
    }
}

// Each idle beat costs 2 points, with at most five counted, on top of the score adjustment. Seven
// idle beats and -3 give -3 - 2 * 5 = -13, while three and 0 give -6.
TEST(TurnClock, FinalAdjustmentCapsIdleBeatsAtFiveAndChangesNothing) {
    struct Case {
        int idleBeats;
        int scoreAdjust;
        int adjustment;
    };
    for (const Case& c : {Case{7, -3, -13}, Case{5, 0, -10}, Case{3, 0, -6}, Case{0, -2, -2}}) {
        SCOPED_TRACE(c.idleBeats);
        TurnClock clock;
        TestAccess::IdleBeats(clock) = c.idleBeats;
        TestAccess::ScoreAdjust(clock) = c.scoreAdjust;
        EXPECT_EQ(clock.FinalAdjustment(), c.adjustment);
        // A query: asked again, the same answer, and the counters as they were.
        EXPECT_EQ(clock.FinalAdjustment(), c.adjustment);
        EXPECT_EQ(clock.IdleBeats(), c.idleBeats);
        EXPECT_EQ(clock.ScoreAdjust(), c.scoreAdjust);
    }
}

TEST(TurnClock, IdleBeatsAndRefusalsMakeTheAdjustment) {
    TurnClock clock;
    clock.Restart(5);
    Tick(clock, 6 * 3);  // three beats of 6 ticks idle in Opening
    TestAccess::State(clock) = ClockState::Chosen;
    clock.Penalise();
    clock.Penalise();
    // These beats end in Chosen, where the idle count stands still. The total is therefore 3 * -2
    // for the idle beats and -2 for the two refusals, which is -8.
    Tick(clock, 6 * 4);  // beats after the first choice are not idle
    EXPECT_EQ(clock.IdleBeats(), 3);
    EXPECT_EQ(clock.FinalAdjustment(), -8);
}

// The gauge: frame, black track, then the bar from the time used up to the
// right end of the track, in the colour of the state.
struct GaugeCase {
    ClockState state;
    int length;
    int remaining;
    // An absolute x on the surface. The gauge is drawn at 370, so its track runs from 380 to 460
    // and the bar's left edge lies between those two.
    int barLeft;
    Colour bar;
};

TEST(TurnClock, GaugeShrinksFromTheLeftInTheColourOfTheState) {
    // The left edge is 380 + (length - remaining) * 80 / length in whole numbers. With 13 of 80
    // left that is 380 + 67 = 447. The product must come before the division: 67 / 80 would
    // truncate to 0. With nothing left the bar is still filled, from 460 to 460.
    for (const GaugeCase& c : {
             GaugeCase{ClockState::Opening, 100, 100, 380, 0xFFFFFF},
             GaugeCase{ClockState::Opening, 100, 0, 460, 0xFFFFFF},
             GaugeCase{ClockState::Due, 100, 50, 420, 0x00FFFF},
             GaugeCase{ClockState::Chosen, 54, 53, 381, 0x0000FF},  // 80 / 54 truncates to 1
             GaugeCase{ClockState::Chosen, 54, 1, 458, 0x0000FF},   // 53 * 80 / 54 = 78
             GaugeCase{ClockState::Resting, 70, 35, 420, 0xFF8080},
             GaugeCase{ClockState::Waiting, 80, 80, 380, 0x000000},
             GaugeCase{ClockState::Waiting, 80, 13, 447, 0x000000},
         }) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.length << " " << c.remaining);
        TurnClock clock;
        TestAccess::State(clock) = c.state;
        TestAccess::Length(clock) = c.length;
        TestAccess::Remaining(clock) = c.remaining;
        test::RecordingSurface surface;
        clock.Render(surface, 370, 30);
        char bar[96];
        std::snprintf(bar, sizeof bar, "fill %d 40 460 70 %06X", c.barLeft, c.bar);
        EXPECT_EQ(surface.calls, (std::vector<std::string>{"fill 370 30 470 80 A08080",
                                                           "fill 380 40 460 70 000000", bar}));
        EXPECT_TRUE(clock.Valid());
    }
}

// Once drawn, the gauge paints only what changed: the strip the bar gave up
// at a tick, nothing when the bar kept its place, and the whole gauge when
// the bar changed colour, grew back at a beat's end, was drawn over or moved.
TEST(TurnClock, GaugePaintsOnlyWhatChangedSinceItsLastDrawing) {
    // Restart(20) and one tick leave 19, so the bar has given up 1 * 80 / 20 = 4 pixels and starts
    // at 10 + 4 = 14.
    const std::vector<std::string> whole = {"fill 0 0 100 50 A08080", "fill 10 10 90 40 000000",
                                            "fill 14 10 90 40 FFFFFF"};
    const std::vector<std::string> wholeChosen = {
        "fill 0 0 100 50 A08080", "fill 10 10 90 40 000000", "fill 14 10 90 40 0000FF"};
    struct Case {
        const char* name;
        // Applied after the first drawing, which is checked against the whole gauge and then
        // cleared, so that the calls list holds only what the second Render paints.
        std::function<void(TurnClock&)> change;
        std::vector<std::string> calls;
    };
    // The second tick moves the bar from 14 to 18, and just that strip is painted black.
    // Invalidate and Cover differ: after Invalidate alone, Render compares with its last picture
    // and finds nothing to paint, while Cover makes it paint everything again. In each case the
    // clock is valid afterwards, even when no call was made.
    const std::vector<Case> cases = {
        {"nothing", [](TurnClock&) {}, {}},
        {"a tick", [](TurnClock& c) { c.TickClock(); }, {"fill 14 10 18 40 000000"}},
        {"a tick of a stopped clock",
         [](TurnClock& c) {
             c.Stop();
             c.TickClock();
         },
         {}},
        {"a new colour",
         [](TurnClock& c) {
             c.TakeChoice();
             c.Invalidate();
         },
         wholeChosen},
        {"drawn over", [](TurnClock& c) { c.Cover(); }, whole},
        {"invalidated only", [](TurnClock& c) { c.Invalidate(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnClock clock;
        clock.Restart(20);
        clock.TickClock();  // the bar starts at 14
        test::RecordingSurface surface;
        clock.Render(surface, 0, 0);
        ASSERT_EQ(surface.calls, whole);
        surface.Clear();
        c.change(clock);
        clock.Render(surface, 0, 0);
        EXPECT_EQ(surface.calls, c.calls);
        EXPECT_TRUE(clock.Valid());
    }

    // A bar that moves less than a pixel a tick paints nothing at that tick.
    TurnClock slow;
    // One tick of 100 gives 1 * 80 / 100, which truncates to 0, so the bar's left edge stays at
    // 10.
    slow.Restart(100);
    test::RecordingSurface surface;
    slow.Render(surface, 0, 0);
    surface.Clear();
    slow.TickClock();
    slow.Render(surface, 0, 0);
    EXPECT_TRUE(surface.calls.empty());

    // At a beat's end the bar grows back whole; drawn at another place, too.
    TurnClock beat;
    beat.Restart(2);
    beat.Render(surface, 0, 0);
    beat.TickClock();
    beat.TickClock();
    // Draws the empty bar at 90 before the beat ends. The growth back to 10 cannot be shown by
    // blackening a strip, so the next Render has to make all three fills.
    beat.Render(surface, 0, 0);
    surface.Clear();
    EXPECT_EQ(beat.TickClock(), TurnClock::BeatEnded);
    beat.Render(surface, 0, 0);
    EXPECT_EQ(surface.calls.size(), 3u);
    surface.Clear();
    beat.Render(surface, 0, 0);
    EXPECT_TRUE(surface.calls.empty());
    beat.Invalidate();
    // The last picture was taken at 0, so moving by 5 pixels makes it useless and all three fills
    // are repeated.
    beat.Render(surface, 5, 0);
    EXPECT_EQ(surface.calls.size(), 3u);
}

}  // namespace
}  // namespace kopa
