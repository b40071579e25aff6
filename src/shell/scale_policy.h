#pragma once

namespace kopa {

// How the program takes the screen's device pixel ratio. Qt passes the
// ratio through as the screen has it (Xft.dpi, QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS), never rounded, so its own menus and dialogs are
// drawn at the desktop's size; the game's picture is drawn at the quarter
// step nearest to it (QuarterStep), one picture pixel on one screen pixel.
//
// A ratio the user asked for (QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS)
// is taken as asked; one that comes from the screen gives way to a smaller
// step where the window would not fit the screen's work area.
class ScalePolicy {
  public:
    // Sets Qt's rounding policy and notes what the user asked for. Call it
    // before the application object is made.
    static void Apply();
    // True when the user asked for the ratio: the window is drawn at its step
    // even when it does not fit the screen.
    static bool UserAsked();
};

}  // namespace kopa
