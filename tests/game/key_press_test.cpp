// The key rule the windowed front ends share, by the codes their toolkits
// give: named keys and letter keys, with and without the modifiers that
// make a system key of them.
#include "game/key_press.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/numbers.h"

namespace kopa {
namespace {

using NamedKey = KeyTable::NamedKey;

constexpr KeyPress::Held None{false, false};
constexpr KeyPress::Held Alt{true, false};
constexpr KeyPress::Held Control{false, true};
constexpr KeyPress::Held AltGr{true, true};

TEST(KeyPress, NamedKeysAreTheGamesUnlessAltAloneIsHeld) {
    struct Case {
        NamedKey key;
        KeyPress::Held held;
        int code;
    };
    const std::vector<Case> cases = {
        {NamedKey::Enter, None, 29},  {NamedKey::Up, None, 27},      {NamedKey::Down, None, 28},
        {NamedKey::Enter, Alt, 0},    {NamedKey::Up, Alt, 0},        {NamedKey::Down, Alt, 0},
        {NamedKey::Enter, AltGr, 29}, {NamedKey::Down, Control, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::Number(KeyPress::Named(c.key, c.held)), c.code)
            << "named key " << static_cast<int>(c.key) << " alt " << c.held.alt << " control "
            << c.held.control;
}

TEST(KeyPress, LetterKeysAreTheirCapitalsCodeAndNothingElse) {
    struct Case {
        int code;
        KeyPress::Held held;
        int command;
    };
    const std::vector<Case> cases = {
        // The home row chooses the numbers; I, U, M and N scroll.
        {'D', None, 21},
        {'F', None, 22},
        {'G', None, 23},
        {'H', None, 24},
        {'J', None, 25},
        {'K', None, 26},
        {'I', None, 27},
        {'U', None, 27},
        {'M', None, 28},
        {'N', None, 28},
        {'A', None, 0},
        {'E', None, 0},
        {'Z', None, 0},
        // A small letter's code is another key: Windows' numeric keypad 1
        // and 4 (0x61, 0x64), say.
        {'d', None, 0},
        {'a', None, 0},
        // Codes beside the letters, and far beyond them (Qt's Return,
        // 0x01000004; Qt's A grave, 0xc0).
        {'@', None, 0},
        {'[', None, 0},
        {'1', None, 0},
        {0x01000004, None, 0},
        {0xc0, None, 0},
        {0x01000000 + 'D', None, 0},
        {'D', Alt, 0},
        {'K', Alt, 0},
        {'D', AltGr, 21},
        {'D', Control, 21},
        {'N', AltGr, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::Number(KeyPress::Letter(c.code, c.held)), c.command)
            << "code 0x" << std::hex << c.code << " alt " << c.held.alt << " control "
            << c.held.control;
}

// A toolkit's own codes for the named keys come first; any other code is a
// letter key's.
TEST(KeyPress, AToolkitsCodesNameKeysBeforeLetters) {
    constexpr KeyPress::Name Names[] = {{0x0d, NamedKey::Enter}, {'D', NamedKey::Up}};
    EXPECT_EQ(test::Number(KeyPress::Of(0x0d, Names)), 29);
    EXPECT_EQ(test::Number(KeyPress::Of('D', Names)), 27) << "named, not the letter";
    EXPECT_EQ(test::Number(KeyPress::Of('F', Names)), 22);
    EXPECT_EQ(test::Number(KeyPress::Of(0x0d, Names, Alt)), 0);
    EXPECT_EQ(test::Number(KeyPress::Of(0x0e, Names)), 0);
}

}  // namespace
}  // namespace kopa
