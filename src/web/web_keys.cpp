#include "web/web_keys.h"

#include "scene/command_code.h"
#include "scene/key_table.h"

namespace kopa {

CommandCode WebKeys::CommandForKey(std::string_view key) {
    using NamedKey = KeyTable::NamedKey;
    if (key == "Enter") return KeyTable::ForNamedKey(NamedKey::Enter);
    if (key == "ArrowUp") return KeyTable::ForNamedKey(NamedKey::Up);
    if (key == "ArrowDown") return KeyTable::ForNamedKey(NamedKey::Down);
    // A printed key is its character: a letter counts alike with Shift or
    // Caps Lock, as in the window.
    if (key.size() == 1) return KeyTable::ForLetter(key[0]);
    return CommandCode::None;
}

}  // namespace kopa
