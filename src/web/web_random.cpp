/*
 * Takes each draw from a queue of scripted values, then from StdRandom(); a new script replaces
 * what was left.
 */
#include "web/web_random.h"

#include "gfx/std_random.h"

namespace kopa {

int WebRandom::Next() {
    if (script.empty()) return StdRandom().Next();
    const int value = script.front();
    script.pop_front();
    return value;
}

void WebRandom::Script(const int* values, std::size_t count) {
    script.assign(values, values + count);
}

}  // namespace kopa
