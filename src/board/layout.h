#pragma once

#include "board/event_list.h"

namespace kopa {

// A track's layout as drawn for one game: the path and the events on it.
struct Layout {
    int path = 0;  // index into TrackPaths
    EventList events;
};

}  // namespace kopa
