#pragma once

#include <ostream>

#include "board/track_event.h"

namespace kopa {

// Shows stored events readably in failure messages.
inline void PrintTo(const TrackEvent& e, std::ostream* out) {
    *out << "(" << e.cell << ", " << static_cast<int>(e.kind) << ", " << e.amount << ")";
}

}  // namespace kopa
