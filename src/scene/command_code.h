#pragma once

namespace kopa {

// The codes that keys and hit tests hand to the controller.
enum class CommandCode : int {
    None = 0,
    RaiseLevel = 10,  // the level selector's first arrow raised the level
    LowerLevel = 11,  // its second arrow lowered it
    Records = 14,     // the title screen's records button
    Back = 15,        // the records screen's back button
    Number1 = 21,     // 21 to 26: the numbers 1 to 6
    Number2 = 22,
    Number3 = 23,
    Number4 = 24,
    Number5 = 25,
    Number6 = 26,
    ScrollUp = 27,
    ScrollDown = 28,
    Enter = 29,
    Start = 50,  // START; the level it starts travels beside it in a Command
};

// The code that chooses n (1 to 6).
constexpr CommandCode NumberCode(int n) {
    return static_cast<CommandCode>(static_cast<int>(CommandCode::Number1) + n - 1);
}

constexpr bool IsNumber(CommandCode code) {
    return code >= CommandCode::Number1 && code <= CommandCode::Number6;
}

// The number 1 to 6 that a number code chooses.
constexpr int NumberOf(CommandCode code) {
    return static_cast<int>(code) - static_cast<int>(CommandCode::Number1) + 1;
}

// What a click or key asks of the controller: a code and, for START, the
// level shown in the level selector (0 to 4; others keep the level played
// before).
struct Command {
    // Every code but START stands alone, so a code converts to its command.
    constexpr Command(CommandCode commandCode = CommandCode::None) : code(commandCode) {}
    static constexpr Command Start(int startLevel) {
        Command command(CommandCode::Start);
        command.level = startLevel;
        return command;
    }

    CommandCode code = CommandCode::None;
    int level = 0;

    friend constexpr bool operator==(const Command&, const Command&) = default;
};

}  // namespace kopa
