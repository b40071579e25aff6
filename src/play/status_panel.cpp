#include "play/status_panel.h"

#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {

void StatusPanel::SetMessage(Message message) {
    const int n = static_cast<int>(message);
    if (n == 0)
        text.clear();
    else if (n >= 1 && n <= 5)
        text = DecodeCaption(captions::StatusMessages[n - 1]);
    Invalidate();
}

void StatusPanel::Draw(Surface& surface, int x, int y) {
    surface.FillRect(x, y, x + 300, y + 70, FrameColour);
    surface.FillRect(x + 10, y + 10, x + 290, y + 60, 0x00000000);
    if (!text.empty()) surface.TextOut(x + 20, y + 23, text, 0x00FFFFFF, 0x00000000);
}

}  // namespace kopa
