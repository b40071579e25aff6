#include "web/web_random.h"

#include <cstdlib>

namespace kopa {

int WebRandom::Next() {
    if (script.empty()) return std::rand() % (Max + 1);
    const int value = script.front();
    script.pop_front();
    return value;
}

void WebRandom::Script(const int* values, std::size_t count) {
    script.assign(values, values + count);
}

}  // namespace kopa
