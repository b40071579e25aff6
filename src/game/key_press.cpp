#include "game/key_press.h"

namespace kopa {

CommandCode KeyPress::Named(KeyTable::NamedKey key, Held held) {
    return SystemKey(held) ? CommandCode::None : KeyTable::ForNamedKey(key);
}

CommandCode KeyPress::Letter(int code, Held held) {
    if (SystemKey(held) || code < 'A' || code > 'Z') return CommandCode::None;
    return KeyTable::ForLetter(static_cast<char>(code));
}

}  // namespace kopa
