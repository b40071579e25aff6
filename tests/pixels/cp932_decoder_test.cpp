// The core's code page 932 decoder against the system's own converter,
// glibc's iconv "CP932", which reads the code page as Windows does.

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "game_texts.h"
#include "pixels/cp932_decoder.h"

namespace kopa {
namespace {

// iconv's reading, with the shell's rule for what does not decode: a byte
// that starts no character, or a lead byte cut off at the end, is U+FFFD,
// and reading goes on after it.
std::u32string ByIconv(const std::string& bytes) {
    const iconv_t converter = iconv_open("UTF-32LE", "CP932");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    std::u32string out(bytes.size(), U'\0');
    std::string copy = bytes;
    char* in = copy.data();
    std::size_t inLeft = copy.size();
    char* at = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size() * sizeof(char32_t);
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &at, &outLeft) != static_cast<std::size_t>(-1)) break;
        *reinterpret_cast<char32_t*>(at) = Cp932Decoder::Replacement;
        at += sizeof(char32_t);
        outLeft -= sizeof(char32_t);
        ++in;
        --inLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    out.resize(out.size() - outLeft / sizeof(char32_t));
    return out;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        static const char digits[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

TEST(Cp932Decoder, ReadsEveryTextTheGameDrawsAsIconvDoes) {
    std::vector<std::string> texts = GameTexts::DefaultFont();
    for (const std::string& title : GameTexts::TitleFont()) texts.push_back(title);
    int characters = 0;
    for (const std::string& text : texts) {
        const std::u32string decoded = Cp932Decoder::Decode(text);
        EXPECT_EQ(decoded, ByIconv(text)) << Hex(text);
        EXPECT_EQ(decoded.find(Cp932Decoder::Replacement), std::u32string::npos) << Hex(text);
        characters += static_cast<int>(decoded.size());
    }
    EXPECT_GT(characters, 150);  // the texts are really there
}

// Broken sequences around the game's own characters: a lead byte before a
// byte that cannot follow it, or at the end; single bytes the code page
// reads differently from Shift-JIS.
TEST(Cp932Decoder, BrokenSequencesAreReadAsIconvReadsThem) {
    const std::string cases[] = {
        "\x82",                  // a lead byte alone
        "1\x82",                 // cut off at the end
        "\x82\x31",              // before a digit
        "\x82\x7F\x82\xC2",      // before DEL, then つ
        "\x81\x20S",             // before a space
        "\x82\xC2\x82",          // つ, then a lead cut off
        "\x80\xA0\xFD\xFE\xFF",  // bytes that start no character
        "\\~",                   // a backslash and a tilde, not yen and overline
        "",
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(Cp932Decoder::Decode(bytes), ByIconv(bytes)) << Hex(bytes);
}

TEST(Cp932Decoder, ReadsEverySingleByteAsIconvDoes) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Cp932Decoder::Decode(one), ByIconv(one)) << Hex(one);
    }
}

}  // namespace
}  // namespace kopa
