/*
 * Checks the decoding of code page 932 bytes to QString, both directly and through the cache.
 * Decode keeps each text and returns a reference to the kept copy, while DecodeUncached works it
 * out anew; both must agree on every case.
 */
#include "shell/cp932_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace kopa {
namespace {

TEST(Cp932Codec, DecodesLikeTheWindowsCodePage) {
    struct Case {
        const char* name;
        std::string bytes;
        QString text;
    };
    // A second byte may lie in the ASCII range, as 0x7C does in the title, and belongs to its lead
    // byte. A space cannot be a second byte, so it survives after the replacement character. The
    // split literal keeps "b" from being read as another hex digit.
    const Case cases[] = {
        {"empty", "", QString()},
        {"ASCII", "START 1:99", QStringLiteral("START 1:99")},
        {"the title", "\x83\x8B\x83\x8B\x83\x7C", QStringLiteral("ルルポ")},
        {"half-width katakana", "\xCC\xA7\xB2\xD9", QStringLiteral("ﾌｧｲﾙ")},
        {"0x5C is a backslash", "a\\b", QStringLiteral("a\\b")},
        {"0x7E is a tilde", "~", QStringLiteral("~")},
        {"wave dash row", "\x81\x60", QString(QChar(0xFF5E))},
        {"NEC row", "\x87\x40", QStringLiteral("①")},
        {"truncated lead byte", "\x83", QString(QChar(0xFFFD))},
        {"lead byte cut off after text", "A\x83\x8B\x83", QStringLiteral("Aル\uFFFD")},
        {"lead byte before a space", "\x83 x", QStringLiteral("\uFFFD x")},
        {"bytes that start nothing",
         "a\x80"
         "b\xFF",
         QStringLiteral("a\uFFFDb\uFFFD")},
    };
    Cp932Codec codec;
    for (const Case& c : cases) {
        EXPECT_EQ(codec.DecodeUncached(c.bytes), c.text) << c.name;
        EXPECT_EQ(codec.Decode(c.bytes), c.text) << c.name << " (cached)";
    }
}

TEST(Cp932Codec, KeepsDecodedTextsAndDropsThemWhenFull) {
    Cp932Codec codec;
    const QString& first = codec.Decode("\x83\x8B");
    EXPECT_EQ(codec.CacheSize(), 1u);
    // Compares addresses: a repeated text gives the same stored object.
    EXPECT_EQ(&codec.Decode("\x83\x8B"), &first);  // found, not decoded again
    EXPECT_EQ(codec.CacheSize(), 1u);

    for (std::size_t i = 0; codec.CacheSize() < Cp932Codec::CacheLimit; ++i)
        codec.Decode(std::to_string(i));
    // The cache is full, so one new text empties it and is then stored alone. The reference taken
    // above must not be read after this.
    EXPECT_EQ(codec.Decode("overflow"), QStringLiteral("overflow"));
    EXPECT_EQ(codec.CacheSize(), 1u);
    EXPECT_EQ(codec.Decode("\x83\x8B"), QStringLiteral("ル"));
}

}  // namespace
}  // namespace kopa
