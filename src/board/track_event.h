#pragma once

#include "board/square_kind.h"

namespace kopa {

// One stored event: the square of grid cell `cell` becomes a square of
// `kind` with that amount.
struct TrackEvent {
    int cell;
    SquareKind kind;
    int amount;

    friend bool operator==(const TrackEvent&, const TrackEvent&) = default;
};

}  // namespace kopa
