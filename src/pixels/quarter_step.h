#pragma once

namespace kopa {

// The scales the game is drawn at are whole numbers of quarters: 4 quarters
// is 1, 5 is 1.25, 6 is 1.5 and so on up to 16, which is 4. Every front end
// carries its scale in quarters; this class holds the rules that turn a
// screen's device pixel ratio into a step, and logical pixels into device
// pixels and back at a step.
//
// At q quarters (s = q / 4) logical pixel x covers the device columns
// [floor(s x), floor(s (x + 1))), and the same for rows: at a whole s that is
// an s by s block, at 1.5 the columns alternate one and two device pixels
// wide.
class QuarterStep {
  public:
    static constexpr int Whole = 4;  // the quarters of scale 1
    static constexpr int Least = 4;  // scale 1: nothing is drawn smaller
    static constexpr int Most = 16;  // scale 4

    // The step nearest to `ratio`, a tie going to the lower one (1.125 is
    // 1, 2.625 is 2.5), within Least and Most; a ratio that is no positive
    // number is 1.
    static int Nearest(double ratio);
    // The largest step that is no larger than `ratio` (at least Least).
    static int AtMost(double ratio);
    // The first device pixel of logical pixel `logical` at `quarters`, and so
    // the device edge of a logical edge: floor(quarters * logical / 4).
    static int DeviceEdge(int logical, int quarters);
    // The logical pixel whose device pixels hold device pixel `device`.
    static int LogicalAt(int device, int quarters);
    // The scale `quarters` stands for, as a number.
    static double Ratio(int quarters) { return quarters / 4.0; }
};

}  // namespace kopa
