/*
 * Steps a 32-bit state that wraps, and folds its high bits into ranges.
 */
#include "soak/lcg_random.h"

namespace kopa::soak {

int LcgRandom::Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

int LcgRandom::Below(int n) {
    return n <= 1 ? 0 : Next() % n;
}

}  // namespace kopa::soak
