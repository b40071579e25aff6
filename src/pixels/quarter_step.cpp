#include "pixels/quarter_step.h"

#include <algorithm>
#include <cmath>

namespace kopa {

namespace {

// Floor division, for negative numerators too.
int FloorDiv(long long numerator, long long denominator) {
    long long quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return static_cast<int>(quotient);
}

// A ratio measured by a toolkit carries rounding errors of its own (a dpi
// of 134.4 divided by 96 is not quite 1.4): a hair's breadth counts as on
// the mark.
constexpr double Slack = 1e-6;

}  // namespace

int QuarterStep::Nearest(double ratio) {
    if (!(ratio > 0) || !std::isfinite(ratio)) return Least;
    // Halfway between two steps is the lower one: the ceiling of 4r - 1/2.
    const double quarters = std::ceil(ratio * 4 - 0.5 - Slack);
    return static_cast<int>(std::clamp(quarters, double{Least}, double{Most}));
}

int QuarterStep::AtMost(double ratio) {
    if (!(ratio > 0) || !std::isfinite(ratio)) return Least;
    const double quarters = std::floor(ratio * 4 + Slack);
    return static_cast<int>(std::clamp(quarters, double{Least}, double{Most}));
}

int QuarterStep::DeviceEdge(int logical, int quarters) {
    return FloorDiv(static_cast<long long>(logical) * quarters, Whole);
}

int QuarterStep::LogicalAt(int device, int quarters) {
    // The largest x with floor(q x / 4) <= u, that is with q x < 4 (u + 1).
    return FloorDiv(4LL * device + 3, quarters);
}

}  // namespace kopa
