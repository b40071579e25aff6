// Writes the glyph table of the pixel surface: for every character the game's
// texts can hold, its advance and its 1-bit images in both fonts at scale 1
// and 2, rendered with FreeType the way the desktop's Qt renders them
// (monochrome, fully hinted), and the code page 932 codes of those
// characters.
//
// make_glyphs OUT.cpp GOTHIC.ttf MINCHO.ttf

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/square.h"
#include "board/square_kind.h"
#include "title/title_scene.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace {

// Every text the game draws in the user-interface font is made of these: the
// captions, the squares' captions, and ASCII (numbers, "START", ":", " ",
// "-").
std::vector<std::string> DefaultFontTexts() {
    using namespace kopa;
    std::vector<std::string> texts;
    texts.push_back(DecodeCaption(captions::LevelCaption));
    texts.push_back(DecodeCaption(captions::RecordsButtonCaption));
    texts.push_back(DecodeCaption(captions::BackButtonCaption));
    texts.push_back(DecodeCaption(captions::RecordsHeading));
    for (const auto& block : captions::StatusMessages) texts.push_back(DecodeCaption(block));
    for (int kind = 0; kind < SquareKindCount; ++kind) {
        for (int amount = 0; amount < 10; ++amount) {
            Square square;
            square.SetKind(static_cast<SquareKind>(kind), amount);
            texts.push_back(square.Line1());
            texts.push_back(square.Line2());
        }
    }
    std::string ascii;
    for (int c = 0x20; c < 0x7F; ++c) ascii.push_back(static_cast<char>(c));
    texts.push_back(ascii);
    return texts;
}

// The title font draws the title alone.
std::vector<std::string> TitleFontTexts() {
    return {kopa::TitleScene::TitleText};
}

// cp932 code (a byte, or lead * 256 + trail) to Unicode, for every
// character of the texts.
std::map<unsigned, std::uint32_t> Codes(const std::vector<std::string>& texts) {
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("make_glyphs: iconv_open");
        std::exit(1);
    }
    std::map<unsigned, std::uint32_t> codes;
    for (const std::string& text : texts) {
        for (std::size_t i = 0; i < text.size();) {
            const auto b = static_cast<unsigned char>(text[i]);
            const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            const std::size_t len = lead ? 2 : 1;
            std::string bytes = text.substr(i, len);
            char* in = bytes.data();
            std::size_t inLeft = bytes.size();
            std::uint32_t out = 0;
            char* outPtr = reinterpret_cast<char*>(&out);
            std::size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
                outLeft != 0) {
                std::fprintf(stderr, "make_glyphs: undecodable text\n");
                std::exit(1);
            }
            const unsigned code = lead ? b * 256u + static_cast<unsigned char>(text[i + 1])
                                       : static_cast<unsigned>(b);
            codes[code] = out;
            i += len;
        }
    }
    iconv_close(cd);
    return codes;
}

struct Bitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
};

struct Glyph {
    std::uint32_t code = 0;
    int advance = 0;
    Bitmap bitmaps[2];
    std::size_t points = 0;
    int pointCount = 0;
    std::size_t ends = 0;
    int contourCount = 0;
};

struct FaceData {
    int ascent = 0;
    int descent = 0;
    bool fillsAtScale2 = false;
    int exactAscent = 0;
    std::vector<Glyph> glyphs;
    std::vector<std::int32_t> points;
    std::vector<std::uint8_t> tags;
    std::vector<std::int16_t> contourEnds;
};

void Check(FT_Error error, const char* what) {
    if (error) {
        std::fprintf(stderr, "make_glyphs: %s failed (FreeType error %d)\n", what, error);
        std::exit(1);
    }
}

// Qt's FreeType engine for a monochrome, fully hinted font: the default load
// flags with the monochrome hinting target, rendered to a 1-bit image.
constexpr FT_Int32 LoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;

Bitmap Render(FT_Face face, FT_UInt index, int scale) {
    FT_Matrix matrix{scale * 0x10000L, 0, 0, scale * 0x10000L};
    FT_Set_Transform(face, &matrix, nullptr);
    // Scaled up, Qt transforms the outline of the font's own size and leaves
    // it unhinted.
    const FT_Int32 flags = scale == 1 ? LoadFlags : FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    Check(FT_Load_Glyph(face, index, flags), "FT_Load_Glyph");
    Check(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), "FT_Render_Glyph");
    FT_Set_Transform(face, nullptr, nullptr);
    const FT_Bitmap& source = face->glyph->bitmap;
    Bitmap bitmap;
    bitmap.left = face->glyph->bitmap_left;
    bitmap.top = face->glyph->bitmap_top;
    bitmap.width = static_cast<int>(source.width);
    bitmap.height = static_cast<int>(source.rows);
    const int stride = (bitmap.width + 7) / 8;
    for (int r = 0; r < bitmap.height; ++r)
        for (int c = 0; c < stride; ++c) bitmap.bits.push_back(source.buffer[r * source.pitch + c]);
    return bitmap;
}

// A glyph too large for Qt's glyph cache (the title font at scale 2): Qt
// takes its outline at the font's design size (loaded at one pixel per font
// unit), scales it to the pixel size and fills it as a path, which the
// surface does at the glyph's place when it draws it.
void AddOutline(FT_Face unscaled, FT_UInt index, int pixelSize, Glyph& glyph, FaceData& data) {
    Check(FT_Load_Glyph(unscaled, index, FT_LOAD_NO_BITMAP), "FT_Load_Glyph");
    const FT_Outline& outline = unscaled->glyph->outline;
    const FT_Fixed scale = FT_MulDiv(pixelSize * 64, 1 << 10, unscaled->units_per_EM);
    glyph.points = data.points.size() / 2;
    glyph.pointCount = outline.n_points;
    glyph.ends = data.contourEnds.size();
    glyph.contourCount = outline.n_contours;
    for (int i = 0; i < outline.n_points; ++i) {
        data.points.push_back(static_cast<std::int32_t>(FT_MulFix(outline.points[i].x, scale)));
        data.points.push_back(static_cast<std::int32_t>(FT_MulFix(outline.points[i].y, scale)));
        data.tags.push_back(static_cast<std::uint8_t>(outline.tags[i]));
    }
    for (int i = 0; i < outline.n_contours; ++i) data.contourEnds.push_back(outline.contours[i]);
}

// Qt draws glyphs from its glyph cache up to this size (pixel size times
// scale); larger ones it fills as paths.
constexpr int LargestCachedGlyph = 64;

FaceData MakeFace(FT_Library library, const char* path, int pixelSize,
                  const std::map<unsigned, std::uint32_t>& codes) {
    FT_Face unscaled = nullptr;
    Check(FT_New_Face(library, path, 0, &unscaled), "FT_New_Face");
    Check(
        FT_Set_Char_Size(unscaled, unscaled->units_per_EM << 6, unscaled->units_per_EM << 6, 0, 0),
        "FT_Set_Char_Size");
    FT_Face face = nullptr;
    Check(FT_New_Face(library, path, 0, &face), "FT_New_Face");
    Check(FT_Set_Char_Size(face, pixelSize * 64, pixelSize * 64, 0, 0), "FT_Set_Char_Size");
    FaceData data;
    // Qt takes the font's ascent and descent from the Windows metrics of its
    // OS/2 table, scaled and rounded to whole pixels.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 == nullptr) {
        std::fprintf(stderr, "make_glyphs: %s has no OS/2 table\n", path);
        std::exit(1);
    }
    const FT_Fixed yScale = face->size->metrics.y_scale;
    data.ascent = static_cast<int>((FT_MulFix(os2->usWinAscent, yScale) + 32) >> 6);
    data.descent = static_cast<int>((FT_MulFix(os2->usWinDescent, yScale) + 32) >> 6);
    // The ascent as Qt keeps it, in 26.6 fixed point, for glyphs it fills
    // as paths at their exact place.
    const long exactAscent =
        (static_cast<long>(os2->usWinAscent) * pixelSize * 64 + face->units_per_EM / 2) /
        static_cast<long>(face->units_per_EM);
    data.exactAscent = static_cast<int>(exactAscent);
    data.fillsAtScale2 = pixelSize * 2 > LargestCachedGlyph;
    std::set<std::uint32_t> unicode;
    for (const auto& [code, u] : codes) unicode.insert(u);
    for (const std::uint32_t u : unicode) {
        const FT_UInt index = FT_Get_Char_Index(face, u);
        if (index == 0) continue;
        Glyph glyph;
        glyph.code = u;
        Check(FT_Load_Glyph(face, index, LoadFlags), "FT_Load_Glyph");
        glyph.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        glyph.bitmaps[0] = Render(face, index, 1);
        if (data.fillsAtScale2)
            AddOutline(unscaled, index, pixelSize, glyph, data);
        else
            glyph.bitmaps[1] = Render(face, index, 2);
        data.glyphs.push_back(std::move(glyph));
    }
    FT_Done_Face(face);
    FT_Done_Face(unscaled);
    return data;
}

void WriteFace(std::ostream& out, const FaceData& face, int id) {
    std::vector<std::uint8_t> bits;
    out << "const std::uint8_t Bits" << id << "[] = {";
    std::ostringstream glyphs;
    for (const Glyph& g : face.glyphs) {
        glyphs << "    {0x" << std::hex << g.code << std::dec << ", " << g.advance << ", {";
        for (int s = 0; s < 2; ++s) {
            const Bitmap& b = g.bitmaps[s];
            glyphs << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ", "
                   << bits.size() << "}" << (s == 0 ? ", " : "");
            bits.insert(bits.end(), b.bits.begin(), b.bits.end());
        }
        glyphs << "}, {" << g.points << ", " << g.pointCount << ", " << g.ends << ", "
               << g.contourCount << "}},\n";
    }
    for (std::size_t i = 0; i < bits.size(); ++i)
        out << (i % 24 == 0 ? "\n    " : " ") << static_cast<int>(bits[i]) << ",";
    if (bits.empty()) out << "0";
    out << "\n};\n";
    out << "const Glyph Glyphs" << id << "[] = {\n" << glyphs.str() << "};\n";
    // The outlines, with a placeholder each where there are none.
    out << "const std::int32_t Points" << id << "[] = {";
    for (std::size_t i = 0; i < face.points.size(); ++i)
        out << (i % 12 == 0 ? "\n    " : " ") << face.points[i] << ",";
    if (face.points.empty()) out << "0";
    out << "\n};\nconst std::uint8_t Tags" << id << "[] = {";
    for (std::size_t i = 0; i < face.tags.size(); ++i)
        out << (i % 24 == 0 ? "\n    " : " ") << static_cast<int>(face.tags[i]) << ",";
    if (face.tags.empty()) out << "0";
    out << "\n};\nconst std::int16_t Ends" << id << "[] = {";
    for (std::size_t i = 0; i < face.contourEnds.size(); ++i)
        out << (i % 24 == 0 ? "\n    " : " ") << face.contourEnds[i] << ",";
    if (face.contourEnds.empty()) out << "0";
    out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_glyphs OUT.cpp GOTHIC.ttf MINCHO.ttf\n");
        return 2;
    }
    const auto defaultCodes = Codes(DefaultFontTexts());
    const auto titleCodes = Codes(TitleFontTexts());
    auto codes = defaultCodes;
    codes.insert(titleCodes.begin(), titleCodes.end());
    FT_Library library = nullptr;
    Check(FT_Init_FreeType(&library), "FT_Init_FreeType");
    const FaceData faces[2] = {MakeFace(library, argv[2], 16, defaultCodes),
                               MakeFace(library, argv[3], 40, titleCodes)};
    FT_Done_FreeType(library);

    std::ostringstream out;
    out << "// Made by tools/make_glyphs from the fonts; do not edit.\n"
           "#include \"pixels/glyph_data.h\"\n\n"
           "namespace kopa::glyphs {\n\nnamespace {\n\n";
    for (int i = 0; i < 2; ++i) WriteFace(out, faces[i], i);
    out << "\n}  // namespace\n\nconst Face Faces[2] = {\n";
    for (int i = 0; i < 2; ++i)
        out << "    {" << faces[i].ascent << ", " << faces[i].descent << ", Glyphs" << i << ", "
            << faces[i].glyphs.size() << ", Bits" << i << ", "
            << (faces[i].fillsAtScale2 ? "true" : "false") << ", " << faces[i].exactAscent
            << ", Points" << i << ", Tags" << i << ", Ends" << i << "},\n";
    out << "};\n\nconst Cp932Code Cp932Codes[] = {\n";
    for (const auto& [code, u] : codes)
        out << "    {0x" << std::hex << code << ", 0x" << u << std::dec << "},\n";
    out << "};\nconst int Cp932CodeCount = " << codes.size()
        << ";\n\n}  // namespace kopa::glyphs\n";

    // Written only when it changed, so that a rebuild does not recompile it.
    const std::string text = out.str();
    {
        std::ifstream old(argv[1], std::ios::binary);
        std::ostringstream was;
        was << old.rdbuf();
        if (old && was.str() == text) return 0;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    return file ? 0 : 1;
}
