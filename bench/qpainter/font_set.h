#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include "gfx/surface.h"

namespace kopa {

// The game's two fonts, made once: the user-interface font, proportional
// Gothic at 16 pixels, and the title font, proportional Mincho at 40 pixels.
// Both render without smoothing and with whole-pixel advances, as the game's
// pixel layout expects.
class FontSet {
  public:
    static constexpr const char* DefaultFamily = "IPAPGothic";
    static constexpr const char* TitleFamily = "IPAPMincho";
    static constexpr int DefaultPixelSize = 16;
    static constexpr int TitlePixelSize = 40;

    FontSet();

    const QFont& Font(FontId id) const { return id == FontId::Title ? title : user; }
    const QFontMetrics& Metrics(FontId id) const {
        return id == FontId::Title ? titleMetrics : userMetrics;
    }

    static QFont MakeFont(const char* family, int pixelSize);

  private:
    QFont user;
    QFont title;
    QFontMetrics userMetrics;
    QFontMetrics titleMetrics;
};

}  // namespace kopa
