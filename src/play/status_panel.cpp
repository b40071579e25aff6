/*
 * Holds the chosen message as decoded text, so that Draw only fills the two rectangles and prints
 * it.
 */
#include "play/status_panel.h"

#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {

void StatusPanel::SetMessage(Message message) {
    const int n = static_cast<int>(message);
    // None only clears the text; messages 1 to 5 use table entries 0 to 4, hence n - 1.
    if (n == 0)
        text.clear();
    else if (n >= 1 && n <= 5)
        text = DecodeCaption(captions::StatusMessages[n - 1]);
    Invalidate();
}

void StatusPanel::Draw(Surface& surface, int x, int y) {
    const Rect frame = Frame.Moved(x, y);
    const Rect area = TextArea.Moved(x, y);
    FillRect(surface, frame, FrameColour);
    FillRect(surface, area, 0x00000000);
    if (!text.empty())
        surface.TextOut(x + TextOrigin.x, y + TextOrigin.y, text, 0x00FFFFFF, 0x00000000);
}

}  // namespace kopa
