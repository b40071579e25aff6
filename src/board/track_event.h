#pragma once

namespace kopa {

// One stored event: the square of grid cell `cell` becomes a square of
// `kind` (a SquareKind) with that amount.
struct TrackEvent {
    int cell;
    int kind;
    int amount;

    friend bool operator==(const TrackEvent&, const TrackEvent&) = default;
};

}  // namespace kopa
