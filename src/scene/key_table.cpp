#include "scene/key_table.h"

namespace kopa {

namespace {

struct LetterKey {
    char letter;  // lower case
    CommandCode code;
};

// The home row chooses the numbers from the left; I and U scroll up, M and
// N down, beside the arrows.
constexpr LetterKey LetterKeys[] = {
    {'d', CommandCode::Number1},    {'f', CommandCode::Number2},  {'g', CommandCode::Number3},
    {'h', CommandCode::Number4},    {'j', CommandCode::Number5},  {'k', CommandCode::Number6},
    {'i', CommandCode::ScrollUp},   {'u', CommandCode::ScrollUp}, {'m', CommandCode::ScrollDown},
    {'n', CommandCode::ScrollDown},
};

}  // namespace

CommandCode KeyTable::ForLetter(char letter) {
    const char lower =
        letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    for (const LetterKey& key : LetterKeys)
        if (key.letter == lower) return key.code;
    return CommandCode::None;
}

CommandCode KeyTable::ForNamedKey(NamedKey key) {
    switch (key) {
        case NamedKey::Enter:
            return CommandCode::Enter;
        case NamedKey::Up:
            return CommandCode::ScrollUp;
        case NamedKey::Down:
            return CommandCode::ScrollDown;
    }
    return CommandCode::None;
}

}  // namespace kopa
