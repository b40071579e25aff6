#pragma once

#include <string_view>

#include "scene/command_code.h"

namespace kopa {

// The page's keys, the window's own: the browser's name of a key (the `key`
// of a keyboard event) to a command code.
class WebKeys {
  public:
    // CommandCode::None for a key the game does not use.
    static CommandCode CommandForKey(std::string_view key);
};

}  // namespace kopa
