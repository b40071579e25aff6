#include "web/web_keys.h"

#include "scene/command_code.h"

namespace kopa {

CommandCode WebKeys::CommandForKey(std::string_view key) {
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
            return CommandCode::Number2;
        case 'g':
            return CommandCode::Number3;
        case 'h':
            return CommandCode::Number4;
        case 'j':
            return CommandCode::Number5;
        case 'k':
            return CommandCode::Number6;
        default:
            return CommandCode::None;
    }
}

}  // namespace kopa
