#pragma once

#include <string>

#include "scene/component.h"

namespace kopa {

// The message box of the play screen: one of six messages, 0 being the empty
// text and 1 to 5 stored scrambled, decoded each time one is chosen.
class StatusPanel : public Component {
  public:
    static constexpr Colour FrameColour = 0x00A08080;

    // 0 empties the text, 1 to 5 show that message; any other value keeps the
    // text. The panel is redrawn in every case.
    void SetMessage(int n);
    void Draw(Surface& surface, int x, int y) override;

    std::string text;  // Shift-JIS
};

}  // namespace kopa
