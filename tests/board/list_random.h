#pragma once

#include <cstddef>
#include <ostream>
#include <utility>
#include <vector>

#include "board/track_event.h"
#include "gfx/random_source.h"

namespace kopa {

// Shows stored events readably in failure messages.
inline void PrintTo(const TrackEvent& e, std::ostream* out) {
    *out << "(" << e.cell << ", " << static_cast<int>(e.kind) << ", " << e.amount << ")";
}

namespace test {

// A random source that hands out a list of values built at run time, then
// `fallback`, and counts the values drawn.
class ListRandom : public RandomSource {
  public:
    ListRandom() = default;
    explicit ListRandom(std::vector<int> list) : values(std::move(list)) {}
    int Next() override { return drawn < values.size() ? values[drawn++] : fallback; }

    std::vector<int> values;
    std::size_t drawn = 0;
    int fallback = 1000;  // shows as a wrong set number if ever drawn
};

}  // namespace test
}  // namespace kopa
