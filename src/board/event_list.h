#pragma once

#include <array>

#include "board/track_event.h"

namespace kopa {

// The events of one track's layout, in the order they are applied.
struct EventList {
    // Enough for the largest layout the stored sets can make.
    static constexpr int Capacity = 48;

    // Appends while there is room; returns false when the list is full.
    bool Append(const TrackEvent& event) {
        if (count >= Capacity) return false;
        events[count++] = event;
        return true;
    }

    int count = 0;
    std::array<TrackEvent, Capacity> events{};
};

}  // namespace kopa
