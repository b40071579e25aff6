#pragma once

#include <span>

#include "scene/command_code.h"
#include "scene/key_table.h"

namespace kopa {

// The part of a key press's meaning that every windowed front end shares:
// its toolkit names the key (one of the game's named keys, or a letter key
// by its code) and says which modifiers were held; the game's command
// follows from that alone.
class KeyPress {
  public:
    // The modifiers held; none when left out (`{}`).
    struct Held {
        bool alt;
        bool control;
    };

    // A named key held with `held`. A key pressed with Alt and without
    // Control is a system key (a menu's mnemonic, say), never a game key;
    // AltGr, which some layouts send as Alt and Control together, and Shift
    // and Control alone change nothing.
    static CommandCode Named(KeyTable::NamedKey key, Held held = {});
    // A letter key by its code, which in Qt and in Windows alike is the
    // capital's ASCII code whatever the case typed; any other code is no key
    // of the game. The same rule for Alt.
    static CommandCode Letter(int code, Held held = {});

    // A toolkit's code for one of the game's named keys.
    struct Name {
        int code;
        KeyTable::NamedKey key;
    };
    // The key of toolkit code `code`: the named key `names` give it, else a
    // letter key.
    static CommandCode Of(int code, std::span<const Name> names, Held held = {});

  private:
    static bool SystemKey(Held held) { return held.alt && !held.control; }
};

}  // namespace kopa
