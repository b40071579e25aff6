/*
 * Holds the glyph images of each step and reads them from a step's file. Load parses the bytes
 * into a fresh Loaded, checks that all runs stay in bounds, and only then puts it in the shared
 * table, where At prefers it to the built-in images.
 */
#include "pixels/glyph_steps.h"

#include <array>
#include <memory>
#include <vector>

namespace kopa {

namespace {

// A step's images read from its file, and the view of them the painters use.
struct Loaded {
    std::vector<glyphs::Bitmap> bitmaps[2];
    std::vector<std::uint8_t> runs[2];
    glyphs::StepImages images{};
};

// Made at the first call, so it can be used whatever the order in which other statics are set up.
// An empty slot means that nothing was loaded for that step.
std::array<std::unique_ptr<Loaded>, glyphs::StepCount>& LoadedSteps() {
    static std::array<std::unique_ptr<Loaded>, glyphs::StepCount> steps;
    return steps;
}

// Reads the file's numbers in order; `ok` turns false at its end.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool ok = true;

    unsigned Byte() {
        if (at >= bytes.size()) {
            ok = false;
            return 0;
        }
        return bytes[at++];
    }
    unsigned Half() {
        // The low byte is read in a statement of its own because C++ leaves the order of the
        // operands of | open. Bytes 0x34, 0x12 give 0x1234.
        const unsigned low = Byte();
        return low | (Byte() << 8);
    }
    unsigned Word() {
        const unsigned low = Half();
        return low | (Half() << 16);
    }
};

// Whether the image's rows of runs lie within `runs` and its ink within its
// width.
bool RunsFit(const glyphs::Bitmap& bitmap, const std::vector<std::uint8_t>& runs) {
    std::size_t at = bitmap.runs;
    for (int row = 0; row < bitmap.height; ++row) {
        if (at >= runs.size()) return false;
        if (runs[at] == glyphs::SameRow) {
            if (row == 0) return false;
            ++at;
            continue;
        }
        // A row is a count of pairs, then the pairs, both numbers of which move x on: the bytes 2,
        // 3, 4, 1, 2 end at x = 10 and need a width of at least 10.
        const unsigned count = runs[at++];
        unsigned x = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (at + 2 > runs.size()) return false;
            x += runs[at] + runs[at + 1];
            at += 2;
        }
        if (x > bitmap.width) return false;
    }
    return true;
}

}  // namespace

const glyphs::StepImages* GlyphSteps::At(int quarters) {
    const int slot = quarters - glyphs::FirstStep;
    if (slot < 0 || slot >= glyphs::StepCount) return nullptr;
    const std::unique_ptr<Loaded>& loaded = LoadedSteps()[static_cast<std::size_t>(slot)];
    return loaded ? &loaded->images : glyphs::BuiltInSteps[slot];
}

bool GlyphSteps::Load(int quarters, std::span<const std::uint8_t> bytes) {
    const int slot = quarters - glyphs::FirstStep;
    if (slot < 0 || slot >= glyphs::StepCount) return false;
    Reader in{bytes};
    if (in.Byte() != 'K' || in.Byte() != 'G' || in.Byte() != 'L' || in.Byte() != 'Y' ||
        in.Byte() != 1 || in.Byte() != static_cast<unsigned>(quarters))
        return false;
    auto step = std::make_unique<Loaded>();
    for (int face = 0; face < 2; ++face) {
        const unsigned count = in.Word();
        const unsigned size = in.Word();
        // Bounding `size` here also keeps in.at + size below from wrapping round where std::size_t
        // has 32 bits.
        if (!in.ok || count != static_cast<unsigned>(glyphs::Faces[face].count) ||
            size > bytes.size())
            return false;
        std::vector<glyphs::Bitmap>& bitmaps = step->bitmaps[face];
        for (unsigned i = 0; i < count; ++i) {
            glyphs::Bitmap b{};
            b.left = static_cast<std::int16_t>(in.Half());
            b.top = static_cast<std::int16_t>(in.Half());
            b.width = static_cast<std::uint16_t>(in.Half());
            b.height = static_cast<std::uint16_t>(in.Half());
            b.runs = in.Word();
            bitmaps.push_back(b);
        }
        if (!in.ok || in.at + size > bytes.size()) return false;
        step->runs[face].assign(bytes.begin() + static_cast<std::ptrdiff_t>(in.at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(in.at + size));
        in.at += size;
        for (const glyphs::Bitmap& b : bitmaps)
            if (!RunsFit(b, step->runs[face])) return false;
        // These pointers reach into the vectors of the same Loaded, which must not grow
        // afterwards. Moving the unique_ptr leaves them valid, as the Loaded itself stays where it
        // is.
        step->images.bitmaps[face] = bitmaps.data();
        step->images.runs[face] = step->runs[face].data();
    }
    if (in.at != bytes.size()) return false;
    // This destroys images loaded earlier for the step, so a pointer At gave for those must not be
    // used after it.
    LoadedSteps()[static_cast<std::size_t>(slot)] = std::move(step);
    return true;
}

}  // namespace kopa
