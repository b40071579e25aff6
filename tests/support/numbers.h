#pragma once

#include <ostream>
#include <type_traits>

#include "scene/command_code.h"

namespace kopa::test {

// The number that a code or state stands for, as the game's tables write it,
// so that a table of cases can be written in those numbers.
template <typename E>
requires std::is_enum_v<E>
constexpr int Number(E value) {
    return static_cast<int>(value);
}

// The code or state that a table's number stands for.
template <typename E>
requires std::is_enum_v<E>
constexpr E As(int number) {
    return static_cast<E>(number);
}

// The command that a table's number stands for: 50 + level is START at
// that level, any other number its code.
constexpr Command CommandOf(int number) {
    return number >= 50 ? Command::Start(number - 50) : Command(static_cast<CommandCode>(number));
}

// A command as one number: the code's own, and 50 + level for START.
constexpr int Number(const Command& command) {
    return command.code == CommandCode::Start ? 50 + command.level : static_cast<int>(command.code);
}

}  // namespace kopa::test

namespace kopa {

// The game's codes and states print as their numbers in test messages.
template <typename E>
requires std::is_enum_v<E> std::ostream& operator<<(std::ostream& out, E value) {
    return out << static_cast<int>(value);
}

}  // namespace kopa
