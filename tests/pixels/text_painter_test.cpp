// The pixel surface's texts at every quarter step: glyphs as FreeType
// renders the fonts themselves at s times their size, placed on the logical
// pen and baseline; the background cell on exactly its blocks; DrawText's
// alignment and clip; widths that do not depend on the scale.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "game_texts.h"
#include "pixels/pixel_surface.h"

namespace kopa {
namespace {

constexpr std::uint32_t Untouched = 0xFF000000u;  // a fresh surface is black
constexpr Colour Ink = Rgb(0xFF, 0xFF, 0xFF);
constexpr Colour Back = Rgb(0x00, 0x00, 0xFF);
constexpr std::uint32_t InkWord = 0xFFFFFFFFu;
constexpr std::uint32_t BackWord = 0xFF0000FFu;
// Every step, in quarters: 1, 1.25, 1.5 ... 4.
constexpr int Scales[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The fonts' lines as the desktop measured them (ascent, descent).
struct Line {
    int ascent;
    int descent;
};
constexpr Line GothicLine{14, 3};
constexpr Line MinchoLine{35, 9};

std::uint32_t At(const PixelSurface& s, int x, int y) {
    return s.Pixels()[static_cast<std::size_t>(y) * s.PixelWidth() + x];
}

// One glyph as FreeType draws it: a one-bit image and its offsets from the
// pen on the baseline.
struct Rendered {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<bool> ink;
    bool Inked(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
};

class Fonts {
  public:
    Fonts() {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, KOPA_GOTHIC_FONT, 0, &faces[0]), 0);
        EXPECT_EQ(FT_New_Face(library, KOPA_MINCHO_FONT, 0, &faces[1]), 0);
    }
    ~Fonts() {
        for (FT_Face face : faces)
            if (face != nullptr) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Hinted and monochrome at `pixels` pixels.
    Rendered Render(FontId font, char32_t character, int pixels) {
        FT_Face face = faces[font == FontId::Title ? 1 : 0];
        Rendered out;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0 ||
            FT_Load_Char(face, character, FT_LOAD_TARGET_MONO | FT_LOAD_RENDER) != 0) {
            ADD_FAILURE() << "FreeType cannot render U+" << std::hex
                          << static_cast<unsigned>(character);
            return out;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        out.left = face->glyph->bitmap_left;
        out.top = face->glyph->bitmap_top;
        out.width = static_cast<int>(bitmap.width);
        out.height = static_cast<int>(bitmap.rows);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.ink.push_back(((bitmap.buffer[y * bitmap.pitch + x / 8] << (x % 8)) & 0x80) !=
                                  0);
        return out;
    }

  private:
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
};

struct GlyphCase {
    const char* name;
    FontId font;
    const char* text;  // one character, code page 932
    char32_t character;
    int pixelSize;
    Line line;
};

// A few characters of either font: ASCII, kana, kanji, the title's.
const GlyphCase GlyphCases[] = {
    {"S", FontId::Default, "S", U'S', 16, GothicLine},
    {"g (below the baseline)", FontId::Default, "g", U'g', 16, GothicLine},
    {"9", FontId::Default, "9", U'9', 16, GothicLine},
    {"backslash", FontId::Default, "\\", U'\\', 16, GothicLine},
    {"tsu", FontId::Default, "\x82\xC2", U'つ', 16, GothicLine},
    {"kanji of rest", FontId::Default, "\x8B\x78", U'休', 16, GothicLine},
    {"title ru", FontId::Title, "\x83\x8B", U'ル', 40, MinchoLine},
    {"title po", FontId::Title, "\x83\x7C", U'ポ', 40, MinchoLine},
};

// Draws the character at logical (x, y) on a fresh surface and compares a
// margin around its cell with the picture made here: the cell's blocks in
// the background colour, FreeType's glyph at n times the font's size on the
// pen at n * x and the baseline at n * (y + ascent), black elsewhere.
TEST(TextPainter, GlyphsAreTheFontsOwnAtEveryScale) {
    Fonts fonts;
    for (const int q : Scales) {
        PixelSurface surface(q);
        ASSERT_EQ(surface.Quarters(), q);
        const auto D = [&surface](int logical) { return surface.Device(logical); };
        // DrawText clips to its box; TextOut does not, and takes only the
        // default font.
        PixelSurface unclipped(q);
        for (const GlyphCase& c : GlyphCases) {
            for (PixelSurface* s : {&surface, &unclipped})
                s->FillRect(0, 0, 200, 200, Rgb(0, 0, 0));
            const int x = 30;
            const int y = 40;
            const int advance = surface.TextWidth(c.text, c.font);
            surface.DrawText(x, y, x + advance, y + c.line.ascent + c.line.descent, c.text,
                             TextAlign::Left, Ink, Back, c.font);
            if (c.font == FontId::Default) unclipped.TextOut(x, y, c.text, Ink, Back);
            // The font at its size times q / 4, rounded.
            const int size = static_cast<int>(std::lround(c.pixelSize * q / 4.0));
            const Rendered glyph = fonts.Render(c.font, c.character, size);
            const int originX = D(x) + glyph.left;
            const int originY = D(y + c.line.ascent) - glyph.top;
            const int margin = 3 * q;
            int wrong = 0;
            std::ostringstream first;
            for (int py = D(y) - margin; py < D(y + 50) + margin; ++py) {
                for (int px = D(x) - margin; px < D(x + advance) + margin; ++px) {
                    const bool inCell = px >= D(x) && px < D(x + advance) && py >= D(y) &&
                                        py < D(y + c.line.ascent + c.line.descent);
                    const int gx = px - originX;
                    const int gy = py - originY;
                    const bool inked = gx >= 0 && gx < glyph.width && gy >= 0 &&
                                       gy < glyph.height && glyph.Inked(gx, gy);
                    std::uint32_t expected = Untouched;
                    if (inCell) expected = inked ? InkWord : BackWord;
                    if (c.font == FontId::Default && inked) {
                        const std::uint32_t seen = At(unclipped, px, py);
                        if (seen != InkWord && wrong++ == 0)
                            first << "TextOut at (" << px << ", " << py << ")";
                    }
                    if (At(surface, px, py) != expected && wrong++ == 0)
                        first << "(" << px << ", " << py << ")";
                }
            }
            EXPECT_EQ(wrong, 0) << c.name << " at " << q << " quarters, first at " << first.str();
        }
    }
}

// The widths of the desktop's fonts, as its Qt surface measured them.
struct WidthCase {
    const char* text;
    FontId font;
    int width;
};
const WidthCase WidthCases[] = {
    {"START", FontId::Default, 49},
    {"1", FontId::Default, 10},
    {"99", FontId::Default, 20},
    {"-", FontId::Default, 6},
    {"\x83\x8C\x83\x78\x83\x8B", FontId::Default, 44},  // レベル
    {"\x8B\x4C\x98\x5E", FontId::Default, 32},          // 記録
    {"\x83\x8B\x83\x8B\x83\x7C", FontId::Default, 32},  // ルルポ
    {"\x83\x8B\x83\x8B\x83\x7C", FontId::Title, 114},
    {"\x88\x9F", FontId::Default, 0},  // 亜, which the game never draws
    {"1\x88", FontId::Default, 10},    // a lead byte cut off at the end
};

TEST(TextPainter, WidthsAreTheLogicalOnesAtEveryScale) {
    const std::vector<std::string> texts = GameTexts::DefaultFont();
    PixelSurface one;
    for (const int n : Scales) {
        PixelSurface surface(n);
        for (const WidthCase& c : WidthCases)
            EXPECT_EQ(surface.TextWidth(c.text, c.font), c.width) << c.text << " at " << n;
        // Every text the game draws, alike at every scale.
        for (const std::string& text : texts)
            EXPECT_EQ(surface.TextWidth(text), one.TextWidth(text)) << text << " at " << n;
        EXPECT_EQ(surface.TextWidth(GameTexts::TitleFont()[0], FontId::Title), 114);
    }
}

// The device pixels in the background colour are exactly the cell's blocks,
// each of them either background or ink; the dirty area is the cell.
TEST(TextPainter, TheCellCoversExactlyItsBlocks) {
    const std::string texts[] = {"START", "\x82\xD3\x82\xE8\x82\xBE\x82\xB5", "g-j"};
    for (const std::string& text : texts) {
        for (const int n : Scales) {
            PixelSurface surface(n);
            const auto D = [&surface](int logical) { return surface.Device(logical); };
            surface.TakeVisibleDirty();
            const int x = 101;
            const int y = 57;
            surface.TextOut(x, y, text, Ink, Back);
            const Rect cell{x, y, x + surface.TextWidth(text), y + 17};
            int wrong = 0;
            for (int py = D(y - 10); py < D(y + 30); ++py)
                for (int px = D(x - 10); px < D(cell.right + 10); ++px) {
                    const bool inCell = px >= D(cell.left) && px < D(cell.right) &&
                                        py >= D(cell.top) && py < D(cell.bottom);
                    const std::uint32_t seen = At(surface, px, py);
                    if (inCell ? seen != BackWord && seen != InkWord : seen == BackWord) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << text << " at " << n << " quarters";
            EXPECT_EQ(surface.TakeVisibleDirty(), cell) << text << " at " << n << " quarters";
        }
    }
}

// DrawText places the cell by its alignment, centres it vertically, and
// draws nothing outside its rectangle.
TEST(TextPainter, DrawTextAlignsAndClipsAtEveryScale) {
    struct Case {
        const char* name;
        Rect box;
        TextAlign align;
        int cellLeft;  // logical, for the text 49 wide and 17 high
        int cellTop;
    };
    const Case cases[] = {
        {"roomy, left", {20, 30, 200, 80}, TextAlign::Left, 20, 46},
        {"roomy, centred", {20, 30, 200, 80}, TextAlign::Centre, 85, 46},
        {"roomy, right", {20, 30, 200, 80}, TextAlign::Right, 151, 46},
        {"odd room, centred", {20, 30, 72, 48}, TextAlign::Centre, 21, 30},
        {"narrow, centred", {20, 30, 40, 60}, TextAlign::Centre, 6, 36},
        {"narrow, right", {20, 30, 40, 60}, TextAlign::Right, -9, 36},
        {"low, left", {20, 30, 200, 39}, TextAlign::Left, 20, 26},
    };
    constexpr std::uint32_t Before = 0xFF00FF00u;
    for (const Case& c : cases) {
        for (const int n : Scales) {
            PixelSurface surface(n);
            const auto D = [&surface](int logical) { return surface.Device(logical); };
            surface.FillRect(0, 0, 300, 200, Rgb(0, 0xFF, 0));
            surface.DrawText(c.box.left, c.box.top, c.box.right, c.box.bottom, "START", c.align,
                             Ink, Back);
            const Rect cell{c.cellLeft, c.cellTop, c.cellLeft + 49, c.cellTop + 17};
            int wrong = 0;
            for (int py = 0; py < D(200); ++py)
                for (int px = 0; px < D(300); ++px) {
                    const bool inBox = px >= D(c.box.left) && px < D(c.box.right) &&
                                       py >= D(c.box.top) && py < D(c.box.bottom);
                    const bool inCell = px >= D(cell.left) && px < D(cell.right) &&
                                        py >= D(cell.top) && py < D(cell.bottom);
                    const std::uint32_t seen = At(surface, px, py);
                    bool right = seen == Before;
                    if (inBox && inCell) right = seen == BackWord || seen == InkWord;
                    if (inBox && !inCell) right = seen == Before || seen == InkWord;
                    if (!right) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << c.name << " at " << n << " quarters";
        }
    }
}

}  // namespace
}  // namespace kopa
