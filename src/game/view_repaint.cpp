/*
 * Turns a session's report of drawn picture areas into the parts of the view to repaint, and
 * remembers in drawnUnseen what was drawn while hidden until SeenAgain asks.
 */
#include "game/view_repaint.h"

#include <algorithm>

namespace kopa {

ViewRepaint::Areas ViewRepaint::After(const GameSession::Report& report,
                                      const PicturePlacement& place, int width, int height,
                                      bool seen) {
    areas.clear();
    if (report.drawn.empty()) return {};
    // This comes before the size check, so a hidden view of no size still notes that something was
    // drawn.
    if (!seen) {
        drawnUnseen = true;
        return {};
    }
    if (width <= 0 || height <= 0) return {};
    if (report.whole) return {true, {}};
    for (const Rect& area : report.drawn) {
        const Rect units = place.ViewArea(area);
        const Rect clipped{std::max(units.left, 0), std::max(units.top, 0),
                           std::min(units.right, width), std::min(units.bottom, height)};
        if (!clipped.Empty()) areas.push_back(clipped);
    }
    return {false, areas};
}

bool ViewRepaint::SeenAgain() {
    const bool whole = drawnUnseen;
    drawnUnseen = false;
    return whole;
}

}  // namespace kopa
