#pragma once

#include <span>
#include <vector>

#include "game/game_session.h"
#include "game/picture_placement.h"
#include "gfx/rect.h"

namespace kopa {

// What a front end's view paints anew after a call of the session: the
// areas its report says were drawn, in the view's units, or the whole view.
// While the view cannot be seen (minimised) nothing is painted; what the
// window system holds then is the picture of before it was hidden, so the
// first time it is seen again after something was drawn the whole view is.
class ViewRepaint {
  public:
    struct Areas {
        // The whole view; else the `areas`, each clipped to the view.
        bool whole = false;
        std::span<const Rect> areas;
        bool Empty() const { return !whole && areas.empty(); }
    };

    // After a call that reported `report`, in a view of `width` by `height`
    // units showing the picture as `place` lies in it; `seen` is false
    // while the view cannot be seen. The areas stay valid until the next
    // call.
    Areas After(const GameSession::Report& report, const PicturePlacement& place, int width,
                int height, bool seen);
    // The view can be seen again: true when it is to be painted whole.
    bool SeenAgain();

  private:
    std::vector<Rect> areas;
    bool drawnUnseen = false;
};

}  // namespace kopa
