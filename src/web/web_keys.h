#pragma once

#include <string_view>

namespace kopa {

// The page's keys, the window's own: the browser's name of a key (the `key`
// of a keyboard event) to a command code.
class WebKeys {
  public:
    // A command code, or CommandCode::None for a key the game does not use.
    static int CommandForKey(std::string_view key);
};

}  // namespace kopa
