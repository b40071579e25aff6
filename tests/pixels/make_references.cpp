// Records the window's reference pictures at scale 1: every state of
// reference_states.h played on the real controller drawing into the Qt
// surface, the visible 550 by 550 pixels of each written as NAME.png; and
// three sheets of small shapes drawn on it (shapes_*.png), and every text
// the game draws (texts.png, the whole 550 by 1600 surface; text_sheet.h).
// With --scaled, the same states on the pixel surface at the whole scales 2,
// 3 and 4 instead, as NAME_at_N.runs (scaled_references.h).
//
//   make_references [--scaled] FOLDER

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "pixels/pixel_surface.h"
#include "pixels/reference_states.h"
#include "pixels/text_sheet.h"
#include "qpainter/qpainter_surface.h"
#include "support/temp_dir.h"

namespace {

using kopa::Point;
using kopa::QPainterSurface;
using kopa::Rgb;

constexpr kopa::Colour Black = Rgb(0, 0, 0);
constexpr kopa::Colour White = Rgb(255, 255, 255);
constexpr kopa::Colour Red = Rgb(255, 0, 0);
constexpr kopa::Colour Yellow = Rgb(255, 255, 0);

// Ellipses of every box from 1 by 1 to 16 by 16, w by h in a 20-pixel cell
// at (2 + 20 (w - 1), 2 + 20 (h - 1)); a few larger ones beside them.
void EllipseSheet(QPainterSurface& surface) {
    for (int w = 1; w <= 16; ++w)
        for (int h = 1; h <= 16; ++h) {
            const int x = 2 + 20 * (w - 1);
            const int y = 2 + 20 * (h - 1);
            surface.Ellipse(x, y, x + w, y + h, White, Red);
        }
    const int large[][4] = {{330, 2, 360, 32},    {370, 2, 410, 27},   {420, 2, 470, 52},
                            {330, 60, 351, 81},   {360, 60, 383, 100}, {400, 60, 457, 90},
                            {330, 110, 430, 210}, {440, 110, 545, 160}};
    for (const auto& box : large) surface.Ellipse(box[0], box[1], box[2], box[3], White, Red);
}

// Lines from (9 + 20 i, 9 + 20 j) by (dx, dy) = (i - 8, j - 8), i and j 0 to 16.
void LineSheet(QPainterSurface& surface) {
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j) {
            const int x = 9 + 20 * i;
            const int y = 9 + 20 * j;
            surface.Line(x, y, x + i - 8, y + j - 8, Yellow);
        }
    for (int i = 0; i < 12; ++i)
        surface.Line(360, 20 + 40 * i, 540, 30 + 40 * i - 3 * i * i, Yellow);
}

// 100 triangles with corners drawn from a fixed sequence, each in a 55 by 55
// cell, 10 cells a row; the first ones degenerate (a point, a line, two
// corners alike).
void TriangleSheet(QPainterSurface& surface) {
    unsigned state = 12345;
    auto next = [&state](int modulus) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<unsigned>(modulus));
    };
    for (int k = 0; k < 100; ++k) {
        const int x = 55 * (k % 10) + 2;
        const int y = 55 * (k / 10) + 2;
        Point a{x + next(50), y + next(50)};
        Point b{x + next(50), y + next(50)};
        Point c{x + next(50), y + next(50)};
        if (k == 0) b = c = a;
        if (k == 1) c = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        if (k == 2) c = b;
        if (k == 3) c = {x + 2 * (b.x - x) - (a.x - x), y + 2 * (b.y - y) - (a.y - y)};
        surface.Triangle(a, b, c, White, Red);
    }
}

// Writes the first `rows` rows of the surface as a PNG; false if it could
// not.
bool Write(QPainterSurface& surface, const std::string& path,
           int rows = kopa::Surface::VisibleHeight) {
    const QImage picture = surface.Image()
                               .copy(0, 0, kopa::Surface::Width, rows)
                               .convertToFormat(QImage::Format_RGB888);
    if (picture.save(QString::fromStdString(path), "PNG")) return true;
    std::fprintf(stderr, "make_references: cannot write %s\n", path.c_str());
    return false;
}

// A number as scaled_references.h reads it: seven bits a byte, low first,
// the top bit set on every byte but the last.
void PutNumber(QByteArray& bytes, unsigned v) {
    for (; v >= 0x80; v >>= 7) bytes.append(static_cast<char>(0x80 | (v & 0x7F)));
    bytes.append(static_cast<char>(v));
}

// Every state on the pixel surface at scales 2 to 4, the visible rows as
// what differs from the picture before it (scaled_references.h tells the
// file). The picture before the first state's is its own at scale 1, each
// pixel enlarged to its block; the picture before every other state's is the
// state before it at the same scale (the order of ReferenceStates).
int WriteScaled(const std::string& folder) {
    for (const int n : {2, 3, 4}) {
        std::vector<std::uint32_t> before;
        for (const kopa::test::ReferenceState& state : kopa::test::ReferenceStates) {
            kopa::test::TempDir dir("kopa-references");
            kopa::PixelSurface surface(kopa::QuarterStep::Whole * n);
            kopa::test::ReferenceGame game(surface, dir.path, state.cleared, state.best);
            state.play(game);
            const int width = surface.PixelWidth();
            const int height = kopa::Surface::VisibleHeight * n;
            if (before.empty()) {
                kopa::test::TempDir smallDir("kopa-references");
                kopa::PixelSurface small;
                kopa::test::ReferenceGame smallGame(small, smallDir.path, state.cleared,
                                                    state.best);
                state.play(smallGame);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        before.push_back(
                            small.Pixels()[static_cast<std::size_t>(y / n) * kopa::Surface::Width +
                                           x / n]);
            }
            // Runs of device pixels of one colour that differ from before,
            // row by row (scaled_references.h tells the bytes).
            std::vector<std::uint32_t> palette;
            QByteArray runs;
            auto put = [&runs](unsigned v) { PutNumber(runs, v); };
            int lastRow = 0;
            for (int y = 0; y < height; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * width;
                int lastEnd = 0;
                for (int x = 0; x < width;) {
                    const std::uint32_t drawn = surface.Pixels()[at + x];
                    if (drawn == before[at + x]) {
                        ++x;
                        continue;
                    }
                    int end = x;
                    while (end < width && surface.Pixels()[at + end] == drawn &&
                           surface.Pixels()[at + end] != before[at + end])
                        before[at + end++] = drawn;
                    auto found = std::find(palette.begin(), palette.end(), drawn);
                    if (found == palette.end()) found = palette.insert(found, drawn);
                    put(static_cast<unsigned>(y - lastRow));
                    put(static_cast<unsigned>(y == lastRow ? x - lastEnd : x));
                    put(static_cast<unsigned>(end - x));
                    put(static_cast<unsigned>(found - palette.begin()));
                    lastRow = y;
                    lastEnd = x = end;
                }
            }
            QByteArray bytes;
            PutNumber(bytes, static_cast<unsigned>(palette.size()));
            for (const std::uint32_t colour : palette) PutNumber(bytes, colour & 0xFFFFFFu);
            bytes.append(runs);
            const std::string path =
                folder + "/" + state.name + "_at_" + std::to_string(n) + ".runs";
            QFile file(QString::fromStdString(path));
            if (!file.open(QIODevice::WriteOnly) || file.write(qCompress(bytes, 9)) < 0) {
                std::fprintf(stderr, "make_references: cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s\n", path.c_str());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool scaled = argc == 3 && std::string(argv[1]) == "--scaled";
    if (argc != 2 && !scaled) {
        std::fprintf(stderr, "usage: make_references [--scaled] FOLDER\n");
        return 2;
    }
    const std::string folder = argv[argc - 1];
    if (scaled) return WriteScaled(folder);
    for (const kopa::test::ReferenceState& state : kopa::test::ReferenceStates) {
        try {
            kopa::test::TempDir dir("kopa-references");
            kopa::QPainterSurface surface(1);
            kopa::test::ReferenceGame game(surface, dir.path, state.cleared, state.best);
            state.play(game);
            const std::string path = folder + "/" + state.name + ".png";
            if (!Write(surface, path)) return 1;
            std::printf("%s: %s\n", path.c_str(), state.shows);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "make_references: %s: %s\n", state.name, e.what());
            return 1;
        }
    }
    const struct {
        const char* name;
        void (*draw)(QPainterSurface&);
    } sheets[] = {{"shapes_ellipses", EllipseSheet},
                  {"shapes_lines", LineSheet},
                  {"shapes_triangles", TriangleSheet}};
    for (const auto& sheet : sheets) {
        QPainterSurface surface(1);
        surface.FillRect(0, 0, kopa::Surface::Width, kopa::Surface::Height, Black);
        sheet.draw(surface);
        if (!Write(surface, folder + "/" + sheet.name + ".png")) return 1;
    }
    QPainterSurface texts(1);
    texts.FillRect(0, 0, kopa::Surface::Width, kopa::Surface::Height, Black);
    kopa::test::DrawTextSheet(texts);
    if (!Write(texts, folder + "/texts.png", kopa::Surface::Height)) return 1;
    return 0;
}
