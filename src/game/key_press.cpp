/*
 * Turns a toolkit's key code into a command: the first matching name wins, letters come last, and
 * a system key gives None either way.
 */
#include "game/key_press.h"

namespace kopa {

CommandCode KeyPress::Named(KeyTable::NamedKey key, Held held) {
    return SystemKey(held) ? CommandCode::None : KeyTable::ForNamedKey(key);
}

CommandCode KeyPress::Letter(int code, Held held) {
    // The range is checked before the cast, which would turn 321 into 'A'.
    if (SystemKey(held) || code < 'A' || code > 'Z') return CommandCode::None;
    return KeyTable::ForLetter(static_cast<char>(code));
}

CommandCode KeyPress::Of(int code, std::span<const Name> names, Held held) {
    for (const Name& name : names)
        if (name.code == code) return Named(name.key, held);
    return Letter(code, held);
}

}  // namespace kopa
