/*
 * Takes rand modulo 32768, so larger C library values fold into range.
 */
#include "gfx/std_random.h"

#include <cstdlib>
#include <ctime>

namespace kopa {

int StdRandom::Next() {
    return std::rand() % (Max + 1);
}

void StdRandom::SeedFromClock() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

}  // namespace kopa
