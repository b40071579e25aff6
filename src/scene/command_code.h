#pragma once

namespace kopa {

// The codes that keys and hit tests hand to the controller.
struct CommandCode {
    enum : int {
        None = 0,
        RaiseLevel = 10,  // the level selector's first arrow raised the level
        LowerLevel = 11,  // its second arrow lowered it
        Records = 14,     // the title screen's records button
        Back = 15,        // the records screen's back button
        Number1 = 21,     // 21 to 26: the numbers 1 to 6
        Number6 = 26,
        ScrollUp = 27,
        ScrollDown = 28,
        Enter = 29,
        StartBase = 50,  // 50 + level: START
    };
};

}  // namespace kopa
