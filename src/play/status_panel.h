#pragma once

#include <string>

#include "gfx/rect.h"
#include "scene/component.h"

namespace kopa {

// The message box of the play screen: one of six messages, None being the
// empty text and the others stored scrambled, decoded each time one is chosen.
class StatusPanel : public Component {
  public:
    static constexpr Colour FrameColour = 0x00A08080;
    // The panel from its top-left corner: the frame, the black text area 10
    // inside it, and where a message's text starts.
    static constexpr Rect Frame = {0, 0, 300, 70};
    static constexpr Rect TextArea = Frame.Inset(10);
    static constexpr Point TextOrigin = {20, 23};

    enum class Message : int {
        None = 0,
        Resting = 1,     // "お休みです"
        Cleared = 2,     // "あがり！クリア"
        PastGoal = 3,    // "行き過ぎました"
        OutOfTime = 4,   // "時間切れです"
        KnockedOut = 5,  // "退場になりました"
    };

    // Shows that message; a value that is none of them keeps the text. The
    // panel is redrawn in every case.
    void SetMessage(Message message);
    void Draw(Surface& surface, int x, int y) override;

    const std::string& Text() const { return text; }  // Shift-JIS

  private:
    friend struct TestAccess;

    std::string text;
};

}  // namespace kopa
