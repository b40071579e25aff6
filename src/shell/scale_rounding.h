#pragma once

#include <QByteArray>

namespace kopa {

// The window is drawn one surface pixel to one screen pixel, so its device
// pixel ratio must be a whole number: a screen of 150 % is drawn at 2, one of
// 125 % at 1, never resampled. Qt rounds the screen's own ratio when told
// before the application object exists; a ratio the user asks for with
// QT_SCALE_FACTOR it takes as it stands, so that one is rounded here too.
class ScaleRounding {
  public:
    // Sets Qt's rounding policy and rounds QT_SCALE_FACTOR. Call it before
    // the application object is made.
    static void Apply();
    // A scale factor's text rounded to the nearest whole number, at least
    // 1; text that is no positive number is left as it is, for Qt to judge.
    static QByteArray Rounded(const QByteArray& factor);
};

}  // namespace kopa
