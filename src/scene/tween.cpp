/*
 * Works from the start and the total elapsed ticks, so truncation does not build up: 0 to 10 over
 * 4 ticks gives 2, 5, 7, 10.
 */
#include "scene/tween.h"

namespace kopa {

void Tween::Begin(int startValue, int endValue, int ticks, int elapsedTicks) {
    // Compute divides by the duration.
    if (ticks <= 0) ticks = 1;
    start = startValue;
    end = endValue;
    duration = ticks;
    elapsed = elapsedTicks;
    Compute();
}

bool Tween::Step(int dt) {
    elapsed += dt;
    Compute();
    return elapsed < duration;
}

}  // namespace kopa
