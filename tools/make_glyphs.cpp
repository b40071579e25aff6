// Writes the pixel surface's glyph table: every character the game's texts
// hold, in its two fonts, at every step the surface draws at (4 to 16
// quarters). Each step's glyphs are rendered by FreeType from the font itself
// at q / 4 times the font's pixel size, rounded, hinted and monochrome (never
// one step enlarged from another), and stored as runs of ink, row by row. The table also holds the
// code page 932 code of each two-byte character.
//
// make_glyphs OUT.cpp GOTHIC.ttf MINCHO.ttf

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game_texts.h"
#include "pixels/glyph_data.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "make_glyphs: %s\n", why.c_str());
    std::exit(1);
}

void Check(FT_Error error, const char* call) {
    if (error != 0) Fail(std::string(call) + " failed, FreeType error " + std::to_string(error));
}

bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The code (a single byte, or lead * 256 + trail) and the character of every
// character in the texts, as the system's converter reads them.
std::map<unsigned, std::uint32_t> CharactersOf(const std::vector<std::string>& texts) {
    const iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) Fail("the system has no CP932 converter");
    std::map<unsigned, std::uint32_t> found;
    for (const std::string& text : texts) {
        std::size_t at = 0;
        while (at < text.size()) {
            const auto first = static_cast<unsigned char>(text[at]);
            const std::size_t length = IsLeadByte(first) ? 2 : 1;
            std::string one = text.substr(at, length);
            char* in = one.data();
            std::size_t inLeft = one.size();
            char32_t character = 0;
            char* out = reinterpret_cast<char*>(&character);
            std::size_t outLeft = sizeof character;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            if (one.size() != length ||
                iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
                outLeft != 0)
                Fail("a text of the game holds a byte sequence that is no code page 932 character");
            unsigned code = first;
            if (length == 2) code = code * 256 + static_cast<unsigned char>(text[at + 1]);
            found[code] = character;
            at += length;
        }
    }
    iconv_close(converter);
    return found;
}

// One glyph image as runs of ink, row by row, as glyphs::Bitmap tells.
struct Image {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> runs;
};

std::uint8_t Byte(int value) {
    if (value < 0 || value >= kopa::glyphs::SameRow)
        Fail("a glyph is too large for the table's runs");
    return static_cast<std::uint8_t>(value);
}

Image RunsOf(const FT_GlyphSlot slot) {
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows != 0)
        Fail("FreeType gave a glyph that is not one bit a pixel");
    Image image;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    std::vector<std::uint8_t> previous;  // the runs of the row above
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        auto inked = [row](int x) { return (row[x / 8] >> (7 - x % 8)) & 1; };
        std::vector<std::uint8_t> line;
        int end = 0;  // of the last run
        for (int x = 0; x < image.width;) {
            if (!inked(x)) {
                ++x;
                continue;
            }
            int stop = x;
            while (stop < image.width && inked(stop)) ++stop;
            line.push_back(Byte(x - end));
            line.push_back(Byte(stop - x));
            end = x = stop;
        }
        if (y > 0 && line == previous) {
            image.runs.push_back(kopa::glyphs::SameRow);
            continue;
        }
        image.runs.push_back(Byte(static_cast<int>(line.size() / 2)));
        image.runs.insert(image.runs.end(), line.begin(), line.end());
        previous = line;
    }
    return image;
}

// Hinted by the font's own instructions for a one-bit target, and drawn one
// bit a pixel.
constexpr FT_Int32 MonochromeHinted = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;

struct Character {
    std::uint32_t code = 0;
    int advance = 0;
    Image images[kopa::glyphs::StepCount];
};

struct Font {
    int ascent = 0;
    int descent = 0;
    std::vector<Character> characters;
};

Font Render(FT_Library library, const char* path, int pixelSize,
            const std::map<unsigned, std::uint32_t>& codes) {
    FT_Face face = nullptr;
    Check(FT_New_Face(library, path, 0, &face), "FT_New_Face");
    Font font;
    // The layout's line: the font's Windows ascent and descent (OS/2 table)
    // at the logical pixel size, each rounded to the nearest pixel.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 == nullptr) Fail(std::string(path) + " has no OS/2 table");
    const long em = face->units_per_EM;
    font.ascent = static_cast<int>((os2->usWinAscent * pixelSize + em / 2) / em);
    font.descent = static_cast<int>((os2->usWinDescent * pixelSize + em / 2) / em);

    std::set<std::uint32_t> characters;
    for (const auto& entry : codes) characters.insert(entry.second);
    for (const std::uint32_t character : characters) {
        const FT_UInt index = FT_Get_Char_Index(face, character);
        if (index == 0) Fail(std::string(path) + " has no glyph for a character the game draws");
        Character out;
        out.code = character;
        for (int step = 0; step < kopa::glyphs::StepCount; ++step) {
            const int quarters = kopa::glyphs::FirstStep + step;
            // round(pixelSize q / 4), halves up.
            const int size = (pixelSize * quarters + 2) / 4;
            Check(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)), "FT_Set_Pixel_Sizes");
            Check(FT_Load_Glyph(face, index, MonochromeHinted), "FT_Load_Glyph");
            // The advance is the logical one, the hinted advance at scale 1,
            // for every step.
            if (step == 0) out.advance = static_cast<int>((face->glyph->advance.x + 32) / 64);
            Check(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), "FT_Render_Glyph");
            out.images[step] = RunsOf(face->glyph);
        }
        font.characters.push_back(std::move(out));
    }
    FT_Done_Face(face);
    return font;
}

void WriteBytes(std::ostream& out, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << (i % 24 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
}

void WriteFont(std::ostream& out, const Font& font, int id) {
    std::vector<std::uint8_t> runs;
    std::ostringstream glyphs;
    for (const Character& c : font.characters) {
        glyphs << "    {0x" << std::hex << c.code << std::dec << ", " << c.advance << ", {";
        for (int s = 0; s < kopa::glyphs::StepCount; ++s) {
            const Image& image = c.images[s];
            glyphs << (s == 0 ? "" : ", ") << "{" << image.left << ", " << image.top << ", "
                   << image.width << ", " << image.height << ", " << runs.size() << "}";
            runs.insert(runs.end(), image.runs.begin(), image.runs.end());
        }
        glyphs << "}},\n";
    }
    out << "const std::uint8_t Runs" << id << "[] = {";
    WriteBytes(out, runs);
    out << "\n};\nconst Glyph Glyphs" << id << "[] = {\n" << glyphs.str() << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_glyphs OUT.cpp GOTHIC.ttf MINCHO.ttf\n");
        return 2;
    }
    const auto defaultCodes = CharactersOf(kopa::GameTexts::DefaultFont());
    const auto titleCodes = CharactersOf(kopa::GameTexts::TitleFont());
    std::map<unsigned, std::uint32_t> allCodes = defaultCodes;
    allCodes.insert(titleCodes.begin(), titleCodes.end());

    FT_Library library = nullptr;
    Check(FT_Init_FreeType(&library), "FT_Init_FreeType");
    const Font fonts[2] = {Render(library, argv[2], 16, defaultCodes),
                           Render(library, argv[3], 40, titleCodes)};
    FT_Done_FreeType(library);

    std::ostringstream out;
    out << "// Made by tools/make_glyphs from the IPA fonts (IPA Font License Agreement\n"
           "// v1.0); do not edit.\n"
           "#include \"pixels/glyph_data.h\"\n\n"
           "namespace kopa::glyphs {\n\nnamespace {\n\n";
    for (int id = 0; id < 2; ++id) WriteFont(out, fonts[id], id);
    out << "}  // namespace\n\nconst Face Faces[2] = {\n";
    for (int id = 0; id < 2; ++id)
        out << "    {" << fonts[id].ascent << ", " << fonts[id].descent << ", Glyphs" << id << ", "
            << fonts[id].characters.size() << ", Runs" << id << "},\n";
    out << "};\n\nconst Cp932Code Cp932Codes[] = {\n";
    int twoByteCodes = 0;
    for (const auto& [code, character] : allCodes) {
        if (code < 256) continue;  // single bytes need no table
        out << "    {0x" << std::hex << code << ", 0x" << character << std::dec << "},\n";
        ++twoByteCodes;
    }
    out << "};\nconst int Cp932CodeCount = " << twoByteCodes
        << ";\n\n}  // namespace kopa::glyphs\n";

    // Written only when it changed, so that a rebuild compiles nothing anew.
    const std::string text = out.str();
    {
        std::ifstream old(argv[1], std::ios::binary);
        std::ostringstream held;
        held << old.rdbuf();
        if (old && held.str() == text) return 0;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    return file ? 0 : 1;
}
