#include "web/web_keys.h"

#include "scene/command_code.h"

namespace kopa {

int WebKeys::CommandForKey(std::string_view key) {
    if (key == "Enter") return CommandCode::Enter;
    if (key == "ArrowUp") return CommandCode::ScrollUp;
    if (key == "ArrowDown") return CommandCode::ScrollDown;
    if (key.size() != 1) return CommandCode::None;
    // Letters count alike with Shift or Caps Lock, as in the window.
    switch (key[0] | 0x20) {
        case 'i':
        case 'u':
            return CommandCode::ScrollUp;
        case 'm':
        case 'n':
            return CommandCode::ScrollDown;
        case 'd':
            return CommandCode::Number1;
        case 'f':
            return CommandCode::Number1 + 1;
        case 'g':
            return CommandCode::Number1 + 2;
        case 'h':
            return CommandCode::Number1 + 3;
        case 'j':
            return CommandCode::Number1 + 4;
        case 'k':
            return CommandCode::Number6;
        default:
            return CommandCode::None;
    }
}

}  // namespace kopa
