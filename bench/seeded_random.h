#pragma once

#include <random>

#include "gfx/random_source.h"

namespace kopa::bench {

// A random source with a fixed seed, so that every run plays the same tracks.
class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(unsigned seed) : engine(seed) {}
    int Next() override { return static_cast<int>(engine() % (RandomSource::Max + 1)); }

  private:
    std::minstd_rand engine;
};

}  // namespace kopa::bench
