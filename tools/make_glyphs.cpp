// Writes the pixel surface's glyph table: every character the game's texts
// hold, in its two fonts, at every step the surface draws at (4 to 16
// quarters). Each step's glyphs are rendered by FreeType from the font itself
// at q / 4 times the font's pixel size, rounded, hinted and monochrome (never
// one step enlarged from another), and stored as runs of ink, row by row. The table also holds the
// code page 932 code of each two-byte character. Beside OUT.cpp it writes
// glyph_codes.cpp, the table without any step's images, and glyphs/
// glyphs-Q.bin, the images of step Q (4 to 16) as a file of their own: the
// web page carries the codes and fetches a step's file when it first draws
// at that step.
//
// make_glyphs OUT.cpp GOTHIC.ttf MINCHO.ttf

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// One step's images of one font: the bitmaps in glyph order and their runs.
struct StepFont {
    std::vector<kopa::glyphs::Bitmap> bitmaps;
    std::vector<std::uint8_t> runs;
};

StepFont ImagesAt(const Font& font, int step) {
    StepFont out;
    for (const Character& c : font.characters) {
        const Image& image = c.images[step];
        out.bitmaps.push_back(
            {static_cast<std::int16_t>(image.left), static_cast<std::int16_t>(image.top),
             static_cast<std::uint16_t>(image.width), static_cast<std::uint16_t>(image.height),
             static_cast<std::uint32_t>(out.runs.size())});
        out.runs.insert(out.runs.end(), image.runs.begin(), image.runs.end());
    }
    return out;
}

// The table's faces, codes and advances, and with `steps` every step's
// images built in.
std::string Table(const Font (&fonts)[2], const std::map<unsigned, std::uint32_t>& allCodes,
                  bool steps) {
    std::ostringstream out;
    out << "// Made by tools/make_glyphs from the IPA fonts (IPA Font License Agreement\n"
           "// v1.0); do not edit.\n"
           "#include \"pixels/glyph_data.h\"\n\n"
           "namespace kopa::glyphs {\n\nnamespace {\n\n";
    for (int id = 0; id < 2; ++id) {
        out << "const Glyph Glyphs" << id << "[] = {\n";
        for (const Character& c : fonts[id].characters)
            out << "    {0x" << std::hex << c.code << std::dec << ", " << c.advance << "},\n";
        out << "};\n\n";
    }
    if (steps) {
        for (int step = 0; step < kopa::glyphs::StepCount; ++step) {
            for (int id = 0; id < 2; ++id) {
                const StepFont images = ImagesAt(fonts[id], step);
                out << "const Bitmap Bitmaps" << step << "_" << id << "[] = {\n";
                for (const kopa::glyphs::Bitmap& b : images.bitmaps)
                    out << "    {" << b.left << ", " << b.top << ", " << b.width << ", " << b.height
                        << ", " << b.runs << "},\n";
                out << "};\nconst std::uint8_t Runs" << step << "_" << id << "[] = {";
                WriteBytes(out, images.runs);
                out << "\n};\n";
            }
            out << "const StepImages Step" << step << "{{Bitmaps" << step << "_0, Bitmaps" << step
                << "_1}, {Runs" << step << "_0, Runs" << step << "_1}};\n\n";
        }
    }
    out << "}  // namespace\n\nconst Face Faces[2] = {\n";
    for (int id = 0; id < 2; ++id)
        out << "    {" << fonts[id].ascent << ", " << fonts[id].descent << ", Glyphs" << id << ", "
            << fonts[id].characters.size() << "},\n";
    out << "};\n\nconst StepImages* const BuiltInSteps[StepCount] = {";
    for (int step = 0; step < kopa::glyphs::StepCount; ++step)
        out << (step == 0 ? "" : ", ") << (steps ? "&Step" + std::to_string(step) : "nullptr");
    out << "};\n\nconst Cp932Code Cp932Codes[] = {\n";
    int twoByteCodes = 0;
    for (const auto& [code, character] : allCodes) {
        if (code < 256) continue;  // single bytes need no table
        out << "    {0x" << std::hex << code << ", 0x" << character << std::dec << "},\n";
        ++twoByteCodes;
    }
    out << "};\nconst int Cp932CodeCount = " << twoByteCodes
        << ";\n\n}  // namespace kopa::glyphs\n";
    return out.str();
}

// One step's file, as GlyphSteps::Load reads it (glyph_steps.h tells the
// bytes).
std::string StepFile(const Font (&fonts)[2], int step) {
    std::string out = "KGLY";
    const auto put16 = [&out](unsigned v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto put32 = [&](unsigned v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out += static_cast<char>(1);
    out += static_cast<char>(kopa::glyphs::FirstStep + step);
    for (const Font& font : fonts) {
        const StepFont images = ImagesAt(font, step);
        put32(static_cast<unsigned>(images.bitmaps.size()));
        put32(static_cast<unsigned>(images.runs.size()));
        for (const kopa::glyphs::Bitmap& b : images.bitmaps) {
            put16(static_cast<std::uint16_t>(b.left));
            put16(static_cast<std::uint16_t>(b.top));
            put16(b.width);
            put16(b.height);
            put32(b.runs);
        }
        out.append(images.runs.begin(), images.runs.end());
    }
    return out;
}

// Writes `text` to `path` only when it changed, so that a rebuild compiles
// nothing anew; false when it cannot.
bool WriteIfChanged(const std::string& path, const std::string& text) {
    {
        std::ifstream old(path, std::ios::binary);
        std::ostringstream held;
        held << old.rdbuf();
        if (old && held.str() == text) return true;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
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

    // Beside the table: the same without the steps' images (the page's,
    // glyph_codes.cpp) and each step's file (glyphs/glyphs-Q.bin).
    const std::string table = argv[1];
    const std::string folder = table.substr(0, table.find_last_of('/') + 1);
    bool written = WriteIfChanged(table, Table(fonts, allCodes, true)) &&
                   WriteIfChanged(folder + "glyph_codes.cpp", Table(fonts, allCodes, false));
    std::filesystem::create_directories(folder + "glyphs");
    for (int step = 0; step < kopa::glyphs::StepCount; ++step)
        written =
            written && WriteIfChanged(folder + "glyphs/glyphs-" +
                                          std::to_string(kopa::glyphs::FirstStep + step) + ".bin",
                                      StepFile(fonts, step));
    return written ? 0 : 1;
}
