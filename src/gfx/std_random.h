#pragma once

#include "gfx/random_source.h"

namespace kopa {

// The C library's generator, seeded once at start-up with srand(time(nullptr)).
class StdRandom : public RandomSource {
  public:
    int Next() override;
    static void SeedFromClock();
};

}  // namespace kopa
