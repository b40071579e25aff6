#pragma once

#include <cstddef>
#include <deque>

#include "gfx/random_source.h"

namespace kopa {

// The page's random source: the C library's rand(), seeded from the clock as
// on the desktop. The test build of the page may hand it a list of values to
// give out first; the page a player opens never does.
class WebRandom : public RandomSource {
  public:
    int Next() override;
    // Values to give out before rand() again, in order.
    void Script(const int* values, std::size_t count);
    std::size_t Scripted() const { return script.size(); }

  private:
    std::deque<int> script;
};

}  // namespace kopa
