// The steps a screen's ratio comes to, and where logical pixels lie in
// device pixels at a step, against tables worked out by hand.
#include "pixels/quarter_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kopa {
namespace {

TEST(QuarterStep, ARatioComesToTheNearestQuarterATieToTheLowerOne) {
    struct Case {
        double ratio;
        int nearest;
        int atMost;
    };
    const Case cases[] = {
        {1.0, 4, 4},
        {1.1, 4, 4},
        {1.125, 4, 4},
        {1.126, 5, 4},
        {1.25, 5, 5},
        {1.375, 5, 5},
        {1.4, 6, 5},
        {1.5, 6, 6},
        {1.75, 7, 7},
        {110 / 96.0, 5, 4},
        {144 / 96.0, 6, 6},
        {192 / 96.0, 8, 8},
        {2.5, 10, 10},
        {2.625, 10, 10},
        {2.75, 11, 11},
        {3.0, 12, 12},
        {4.0, 16, 16},
        {4.2, 16, 16},
        {9.0, 16, 16},
        {0.5, 4, 4},
        {0.9, 4, 4},
        {0.0, 4, 4},
        {-2.0, 4, 4},
        // A measured ratio a hair off its step is on it.
        {1.4999999999, 6, 6},
        {1.1250000001, 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuarterStep::Nearest(c.ratio), c.nearest) << c.ratio;
        EXPECT_EQ(QuarterStep::AtMost(c.ratio), c.atMost) << c.ratio;
    }
    for (const double odd :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(QuarterStep::Nearest(odd), 4);
        EXPECT_EQ(QuarterStep::AtMost(odd), 4);
    }
}

// Each row: the device column where logical pixels 0, 1, 2 ... begin.
TEST(QuarterStep, LogicalPixelsCoverTheirDeviceColumnsAndClicksFindThem) {
    struct Case {
        int quarters;
        std::vector<int> edges;
    };
    const Case cases[] = {
        {4, {0, 1, 2, 3, 4, 5}},
        {5, {0, 1, 2, 3, 5, 6, 7, 8, 10}},
        {6, {0, 1, 3, 4, 6, 7, 9}},
        {7, {0, 1, 3, 5, 7, 8, 10, 12, 14}},
        {8, {0, 2, 4, 6}},
        {10, {0, 2, 5, 7, 10, 12}},
        {16, {0, 4, 8}},
    };
    for (const Case& c : cases) {
        for (int x = 0; x < static_cast<int>(c.edges.size()); ++x) {
            EXPECT_EQ(QuarterStep::DeviceEdge(x, c.quarters), c.edges[x])
                << "logical " << x << " at " << c.quarters;
            if (x + 1 == static_cast<int>(c.edges.size())) break;
            for (int u = c.edges[x]; u < c.edges[x + 1]; ++u)
                EXPECT_EQ(QuarterStep::LogicalAt(u, c.quarters), x)
                    << "device " << u << " at " << c.quarters;
        }
    }
    // Left of the picture is left of logical 0, never on it.
    EXPECT_EQ(QuarterStep::LogicalAt(-1, 6), -1);
    EXPECT_EQ(QuarterStep::LogicalAt(-2, 6), -1);
    EXPECT_EQ(QuarterStep::LogicalAt(-3, 6), -2);
    EXPECT_EQ(QuarterStep::DeviceEdge(-1, 6), -2);
    // The picture's far edges: 550 logical pixels at 1.25, 1.5, 1.75, 2.5.
    EXPECT_EQ(QuarterStep::DeviceEdge(550, 5), 687);
    EXPECT_EQ(QuarterStep::DeviceEdge(550, 6), 825);
    EXPECT_EQ(QuarterStep::DeviceEdge(550, 7), 962);
    EXPECT_EQ(QuarterStep::DeviceEdge(550, 10), 1375);
    EXPECT_EQ(QuarterStep::LogicalAt(824, 6), 549);
    EXPECT_EQ(QuarterStep::LogicalAt(825, 6), 550);
}

}  // namespace
}  // namespace kopa
