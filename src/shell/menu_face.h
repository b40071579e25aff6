#pragma once

#include <QString>

namespace kopa {

// The face of the menus, the About box and the message boxes: proportional
// Gothic from the IPA fonts, found through fontconfig when the program runs.
// The game's own picture needs no installed font (its glyphs are built in),
// but without this face the menus' Japanese shows as empty boxes.
class MenuFace {
  public:
    static constexpr const char* Family = "IPAPGothic";

    // Empty when the face is installed; otherwise one line for the console
    // that says what is missing and how to get it. Needs the application
    // object.
    static QString MissingMessage();
    // True when the family (by its English name) is what Qt draws a font of
    // that family with, in whatever language fontconfig names it.
    static bool HasFace(const char* family);
};

}  // namespace kopa
