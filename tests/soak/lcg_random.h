#pragma once

#include <cstdint>

#include "gfx/random_source.h"

namespace kopa::soak {

// A small linear congruential generator with the C library's classic
// constants, so that a soak is the same run again from the same seed.
class LcgRandom : public RandomSource {
  public:
    explicit LcgRandom(std::uint32_t seed) : state(seed) {}

    // 0 to 32767, the high bits of the state.
    int Next() override;
    // 0 to n - 1 for n of 1 to 32768.
    int Below(int n);
    // True once in `n` draws on average.
    bool OneIn(int n) { return Below(n) == 0; }

  private:
    std::uint32_t state;
};

}  // namespace kopa::soak
