// The test build's own functions: scripted random draws and a look at the
// controller. The page a player opens is built without them.
#include <emscripten/emscripten.h>

#include <cstring>
#include <vector>

#include "game/game_controller.h"
#include "web/web_exports.h"

extern "C" {

// The random source gives out the `count` ints now in the exchange first.
EMSCRIPTEN_KEEPALIVE void kopa_test_script(int count) {
    std::vector<int> values(static_cast<std::size_t>(count));
    std::memcpy(values.data(), kopa_exchange_data(), values.size() * sizeof(int));
    kopa::TheWebGame().Random().Script(values.data(), values.size());
}

EMSCRIPTEN_KEEPALIVE int kopa_test_mode() {
    return static_cast<int>(kopa::TheWebGame().Session().Controller().Mode());
}

EMSCRIPTEN_KEEPALIVE int kopa_test_countdown() {
    return kopa::TheWebGame().Session().Controller().Countdown();
}

// 1 while the piece is on its way.
EMSCRIPTEN_KEEPALIVE int kopa_test_moving() {
    return kopa::TheWebGame().Session().Controller().Game().Track().Moving() ? 1 : 0;
}

// What the title screen shows as cleared, and the records screen's best of
// `level` (-1: none).
EMSCRIPTEN_KEEPALIVE int kopa_test_cleared() {
    return kopa::TheWebGame().Session().Controller().Title().ClearedLevels();
}

// The game pixel the last press went to: x, or y when `which` is 1.
EMSCRIPTEN_KEEPALIVE int kopa_test_press(int which) {
    const kopa::Point at = kopa::TheWebGame().Session().LastPress();
    return which == 1 ? at.y : at.x;
}

EMSCRIPTEN_KEEPALIVE int kopa_test_best(int level) {
    return kopa::TheWebGame().Session().Controller().Records().Best(level);
}

}  // extern "C"
