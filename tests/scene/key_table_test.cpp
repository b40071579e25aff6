#include "scene/key_table.h"

#include <gtest/gtest.h>

#include <string>

#include "support/numbers.h"

namespace kopa {
namespace {

// Every letter of the alphabet, in both cases, against the game's keys as
// the player's guide lists them: D F G H J K choose 1 to 6, I and U scroll
// up, M and N down, and no other letter does anything.
TEST(KeyTable, LettersInEitherCase) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    // The command number of each letter above, in order.
    const int codes[26] = {0,  0, 0, 21, 0, 22, 23, 24, 27, 25, 26, 0, 28,
                           28, 0, 0, 0,  0, 0,  0,  27, 0,  0,  0,  0, 0};
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        const char lower = alphabet[i];
        const char upper = static_cast<char>(lower - 'a' + 'A');
        EXPECT_EQ(test::Number(KeyTable::ForLetter(lower)), codes[i]) << lower;
        EXPECT_EQ(test::Number(KeyTable::ForLetter(upper)), codes[i]) << upper;
    }
}

TEST(KeyTable, NoOtherCharacterIsAGameKey) {
    for (const char c : std::string("0123456789 \t\r\n!@#$%^&*()-_=+[]{};:'\",.<>/?\\|`~\x7f"))
        EXPECT_EQ(test::Number(KeyTable::ForLetter(c)), 0) << "character " << static_cast<int>(c);
    for (int c = 0x80; c <= 0xFF; ++c)
        EXPECT_EQ(test::Number(KeyTable::ForLetter(static_cast<char>(c))), 0) << "byte " << c;
}

TEST(KeyTable, NamedKeys) {
    using NamedKey = KeyTable::NamedKey;
    EXPECT_EQ(test::Number(KeyTable::ForNamedKey(NamedKey::Enter)), 29);
    EXPECT_EQ(test::Number(KeyTable::ForNamedKey(NamedKey::Up)), 27);
    EXPECT_EQ(test::Number(KeyTable::ForNamedKey(NamedKey::Down)), 28);
}

}  // namespace
}  // namespace kopa
