#pragma once

#include "web/web_game.h"

namespace kopa {

// The page's one game, for the test build's own functions.
WebGame& TheWebGame();

}  // namespace kopa

extern "C" unsigned char* kopa_exchange_data();
