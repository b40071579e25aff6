/*
 * Builds both fonts through one recipe and measures each.
 */
#include "qpainter/font_set.h"

namespace kopa {

// The fonts must stay declared before the metrics built from them.
FontSet::FontSet()
    : user(MakeFont(DefaultFamily, DefaultPixelSize)),
      title(MakeFont(TitleFamily, TitlePixelSize)),
      userMetrics(user),
      titleMetrics(title) {}

QFont FontSet::MakeFont(const char* family, int pixelSize) {
    QFont font{QString::fromLatin1(family)};
    // A size in pixels, unlike points, ignores the screen's DPI.
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

}  // namespace kopa
