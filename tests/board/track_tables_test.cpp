/*
 * Checks the stored paths and event sets that a board's track is made from, first by themselves
 * and then as the layouts Board::ChooseLayout combines from them. ForEveryLayout drives that call
 * with scripted draws, so the layout tests cover all combinations rather than samples. Two
 * numberings are in use: a cell is row * GridColumns + column, while a track position is an index
 * into a path. PathLevel links a path to its level and thereby to its number of rows.
 */
#include "board/track_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/square_kind.h"
#include "board/track_event_print.h"
#include "support/numbers.h"
#include "support/scripted_random.h"

namespace kopa {
namespace {

// The level each stored path belongs to.
constexpr int PathLevel[PathCount] = {0, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};

// Splits each cell number into column and row and accepts a difference of one in exactly one of
// them. The last cell of a row and the first of the next have consecutive numbers but differ in
// both, so they are not neighbours.
bool GridNeighbours(int a, int b) {
    const int dc = a % GridColumns - b % GridColumns;
    const int dr = a / GridColumns - b / GridColumns;
    return (dc == 0 && (dr == 1 || dr == -1)) || (dr == 0 && (dc == 1 || dc == -1));
}

TEST(TrackTables, EveryPathVisitsEachCellOfItsGridOnceStepByStep) {
    for (int p = 0; p < PathCount; ++p) {
        SCOPED_TRACE(p);
        const auto path = TrackPaths[p];
        const int n = GridColumns * TrackRows[PathLevel[p]];
        // Fatal, because the loops below index up to n - 1.
        ASSERT_EQ(static_cast<int>(path.size()), n);
        EXPECT_EQ(path[0], 0);
        // Sorted, the path must read 0, 1, 2 and so on up to n - 1, which rules out both a missing
        // and a repeated cell.
        std::vector<int> sorted(path.begin(), path.end());
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < n; ++k) EXPECT_EQ(sorted[k], k);
        for (int i = 1; i < n; ++i)
            EXPECT_TRUE(GridNeighbours(path[i - 1], path[i])) << "position " << i;
    }
}

TEST(TrackTables, PathsOfALevelDifferOnlyInTheirVariableStretches) {
    struct Case {
        int a, b;
        int first, last;  // track positions where the two may differ
    };
    // The four paths of levels 3 and 4 combine two early stretches with two late ones. In level 3,
    // paths 5 and 6 differ only late (28 to 38), and 5 and 7 only early (2 to 18). Both bounds are
    // inclusive.
    const Case cases[] = {
        {1, 2, 11, 23}, {3, 4, 1, 7},    {5, 6, 28, 38},   {7, 8, 28, 38}, {5, 7, 2, 18},
        {6, 8, 2, 18},  {9, 10, 28, 42}, {11, 12, 28, 42}, {9, 11, 7, 13}, {10, 12, 7, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paths " << c.a << " and " << c.b);
        const auto a = TrackPaths[c.a];
        const auto b = TrackPaths[c.b];
        ASSERT_EQ(a.size(), b.size());
        bool differ = false;
        for (int i = 0; i < static_cast<int>(a.size()); ++i) {
            if (i >= c.first && i <= c.last)
                differ = differ || a[i] != b[i];
            else
                EXPECT_EQ(a[i], b[i]) << "position " << i;
        }
        EXPECT_TRUE(differ);
        // The stretches must begin and end where the paths differ, so that
        // neither is named wider than it is.
        EXPECT_NE(a[c.first], b[c.first]);
        EXPECT_NE(a[c.last], b[c.last]);
    }
}

// Calls `visit` with every layout ChooseLayout can make for the level: each
// draw is scripted with every value 0 to 4, which covers every remainder of
// the moduli 2 to 5 used.
void ForEveryLayout(int level, const std::function<void(const Layout&)>& visit) {
    // Must equal the number of draws ChooseLayout makes at each level, which is asserted after
    // every call. The work grows as a power of 5: 5 * 5 * 5 = 125 layouts at level 0, but 78125 at
    // level 4 with its 7 draws.
    const PerLevel<int> draws = ByLevel({3, 4, 4, 6, 7});
    const int count = draws[level];
    std::vector<int> values(count, 0);
    test::ScriptedRandom random;
    random.fallback = 1000;  // shows as a wrong set number if ever drawn
    Board board(random);
    for (;;) {
        random.Script(values);
        visit(board.ChooseLayout(level));
        ASSERT_EQ(random.Draws(), count);
        // Counts up like an odometer with the lowest digit first: after {4, 0, 0} comes {0, 1, 0}.
        // When every digit was 4, all of them wrap, i reaches count and the loop ends.
        int i = 0;
        while (i < count && ++values[i] == 5) values[i++] = 0;
        if (i == count) break;
    }
}

TEST(TrackTables, EveryLayoutPutsItsEventsInsideTheTrackOnceEach) {
    for (int level = 0; level < LevelCount; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const int n = GridColumns * TrackRows[level];
        std::set<int> pathsSeen;
        // A set, so that a problem met in thousands of layouts is reported once.
        std::set<std::string> problems;
        ForEveryLayout(level, [&](const Layout& layout) {
            pathsSeen.insert(layout.path);
            const auto path = TrackPaths[layout.path];
            if (PathLevel[layout.path] != level) problems.insert("path of another level");
            if (layout.events.count <= 0 || layout.events.count > EventList::Capacity) {
                problems.insert("event count " + std::to_string(layout.events.count));
                // Leaves this layout only; going on would read past the event array if the count
                // exceeds its capacity.
                return;
            }
            std::set<int> cells;
            for (int i = 0; i < layout.events.count; ++i) {
                const int cell = layout.events.events[i].cell;
                const std::string where = "cell " + std::to_string(cell);
                if (cell <= 0 || cell >= n) problems.insert(where + " off the track or the start");
                // The goal stands on the last but one cell of the path, and the final cell lies
                // beyond it, so neither may carry an event.
                if (cell == path[n - 2]) problems.insert(where + " is the goal");
                if (cell == path[n - 1]) problems.insert(where + " is beyond the goal");
                if (!cells.insert(cell).second) problems.insert(where + " twice");
            }
        });
        for (const std::string& p : problems) ADD_FAILURE() << p;
        const PerLevel<int> firstPath = ByLevel({0, 1, 3, 5, 9});
        const PerLevel<int> paths = ByLevel({1, 2, 2, 4, 4});
        // The set is ordered, so its size with its smallest and largest entry fixes the content:
        // at level 3, four paths from 5 to 8 can only be 5, 6, 7 and 8.
        EXPECT_EQ(static_cast<int>(pathsSeen.size()), paths[level]);
        EXPECT_EQ(*pathsSeen.begin(), firstPath[level]);
        EXPECT_EQ(*pathsSeen.rbegin(), firstPath[level] + paths[level] - 1);
    }
}

TEST(TrackTables, EventKindsAndAmountsAreInRange) {
    for (int set = 0; set < EventSetCount; ++set) {
        for (const TrackEvent& e : EventSets[set]) {
            SCOPED_TRACE(testing::Message() << "set " << set << " cell " << e.cell);
            switch (e.kind) {
                case SquareKind::Advance:
                    EXPECT_TRUE(e.amount >= 1 && e.amount <= 7);
                    break;
                case SquareKind::Back:
                    EXPECT_TRUE(e.amount >= 1 && e.amount <= 6);
                    break;
                case SquareKind::Rest:
                    EXPECT_TRUE(e.amount == 1 || e.amount == 2);
                    break;
                case SquareKind::KnockOut:
                    EXPECT_EQ(e.amount, 0);
                    break;
                // Void, Blank, Start and Goal end up here, since a stored event may not have those
                // kinds.
                default:
                    ADD_FAILURE() << "kind " << e.kind;
            }
        }
    }
}

// Every stored set shows up, whole and in order, in some layout; so no set is
// numbered where no draw reaches it.
TEST(TrackTables, EveryStoredSetIsDrawnBySomeLayout) {
    // Kind and amount are single digits, so no two events share a number: cell 12 with Back (5)
    // and amount 3 becomes 1253.
    std::vector<std::vector<int>> lists;  // events flattened as cell * 100 + kind * 10 + amount
    for (int level = 0; level < LevelCount; ++level) {
        ForEveryLayout(level, [&](const Layout& layout) {
            std::vector<int> flat;
            for (int i = 0; i < layout.events.count; ++i) {
                const TrackEvent& e = layout.events.events[i];
                flat.push_back(e.cell * 100 + static_cast<int>(e.kind) * 10 + e.amount);
            }
            lists.push_back(std::move(flat));
        });
    }
    int stored = 0;
    for (int set = 0; set < EventSetCount; ++set) {
        // An empty sequence is found at the start of any list, so searching for it would prove
        // nothing.
        if (EventSets[set].empty()) continue;
        ++stored;
        std::vector<int> flat;
        for (const TrackEvent& e : EventSets[set])
            flat.push_back(e.cell * 100 + static_cast<int>(e.kind) * 10 + e.amount);
        // A layout may hold more events than the set, so the set is looked for as an unbroken run
        // inside the list.
        const bool found = std::any_of(lists.begin(), lists.end(), [&](const std::vector<int>& l) {
            return std::search(l.begin(), l.end(), flat.begin(), flat.end()) != l.end();
        });
        EXPECT_TRUE(found) << "set " << set;
    }
    // Guards the skip above: a set that lost its events would otherwise pass unnoticed.
    EXPECT_EQ(stored, 127);
}

}  // namespace
}  // namespace kopa
