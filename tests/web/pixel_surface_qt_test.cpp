// The pixel surface against the Qt surface: the same drawing calls must give
// the same pixels, at scale 1 and at scale 2.
#include "pixels/pixel_surface.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/qt_surface.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {
namespace {

constexpr Colour Black = 0x000000;
constexpr Colour White = 0xFFFFFF;
constexpr Colour Red = Rgb(255, 0, 0);
constexpr Colour Blue = Rgb(0, 0, 255);
constexpr Colour Amber = Rgb(255, 0xE9, 0);

// One drawing, given the surface and the top-left corner of its cell.
struct Case {
    std::string name;
    // Takes the base class, so that the very same calls run on both surfaces. Coordinates must be
    // offsets from the given corner and stay inside the cell, or a difference is reported under a
    // neighbour's name.
    std::function<void(Surface&, int, int)> draw;
};

constexpr int CellSize = 50;
// 550 / 50 = 11 cells to a row.
constexpr int Columns = Surface::Width / CellSize;

// The device pixels of logical area (x, y, w, h) where the two surfaces
// differ, with a picture of the first difference's neighbourhood.
std::string Differences(const QtSurface& qt, const PixelSurface& pixels, int x, int y, int w,
                        int h) {
    const QImage& image = qt.Image();
    const int n = pixels.Scale();
    int count = 0;
    int firstX = -1;
    int firstY = -1;
    // The area is logical, so each bound is multiplied by the scale: at scale 2 a cell of 50 by 50
    // is compared as 100 by 100 device pixels. The right and bottom bounds are left out, so
    // adjoining cells share no pixel.
    for (int py = y * n; py < (y + h) * n; ++py) {
        const auto* want = reinterpret_cast<const std::uint32_t*>(image.constScanLine(py));
        const std::uint32_t* got =
            pixels.Pixels() + static_cast<std::size_t>(py) * pixels.PixelWidth();
        for (int px = x * n; px < (x + w) * n; ++px) {
            // The top byte of Qt's pixel is forced to FF before comparing, so only its colour
            // counts. The pixel surface's value is taken as it is and must therefore carry FF
            // there itself.
            if ((want[px] | 0xFF000000u) == got[px]) continue;
            // The old count is tested, so the position is kept for the first difference only, in
            // reading order, while the counting goes on.
            if (count++ == 0) {
                firstX = px;
                firstY = py;
            }
        }
    }
    // An empty string means no difference; the callers test for just that.
    if (count == 0) return {};
    std::ostringstream out;
    out << count << " pixels differ, first at device (" << firstX << ", " << firstY
        << "); Qt / ours around it ('#' not black):\n";
    // Thirteen rows of 21 pixels with the first difference in the middle. Each row is written
    // twice, Qt's pixels on the left and the pixel surface's on the right.
    for (int py = firstY - 6; py <= firstY + 6; ++py) {
        for (int pass = 0; pass < 2; ++pass) {
            for (int px = firstX - 10; px <= firstX + 10; ++px) {
                // Near an edge the window reaches past the surface. A blank keeps the columns
                // lined up, and the test has to come before the pixel is read.
                if (px < 0 || py < 0 || px >= pixels.PixelWidth() || py >= pixels.PixelHeight()) {
                    out << ' ';
                    continue;
                }
                const std::uint32_t v =
                    pass == 0
                        ? reinterpret_cast<const std::uint32_t*>(image.constScanLine(py))[px] |
                              0xFF000000u
                        : pixels.Pixels()[static_cast<std::size_t>(py) * pixels.PixelWidth() + px];
                // A dot is black, '#' is white and 'o' is any other colour, so two different
                // colours can both show as 'o'.
                out << (v == 0xFF000000u ? '.' : v == 0xFFFFFFFFu ? '#' : 'o');
            }
            out << (pass == 0 ? "   " : "\n");
        }
    }
    return out.str();
}

// Draws every case in a cell of its own on both surfaces and names the cells
// that differ.
void ExpectSame(const std::vector<Case>& cases, int scale) {
    // All cases are drawn before any is compared, so a shape that spills into another cell can
    // still be seen there unless a later case covers it.
    QtSurface qt(scale);
    PixelSurface pixels(scale);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Cells fill row by row: case 12 is in column 1 of row 1, so its corner is (50, 50).
        const int x = static_cast<int>(i % Columns) * CellSize;
        const int y = static_cast<int>(i / Columns) * CellSize;
        // The comparison is strict, so the row starting at 1550 is refused and 31 rows of 11, or
        // 341 cases, is the limit. A failure leaves this function before anything is compared.
        ASSERT_LT(y + CellSize, Surface::Height) << "too many cases for one surface";
        cases[i].draw(qt, x, y);
        cases[i].draw(pixels, x, y);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int x = static_cast<int>(i % Columns) * CellSize;
        const int y = static_cast<int>(i / Columns) * CellSize;
        const std::string diff = Differences(qt, pixels, x, y, CellSize, CellSize);
        EXPECT_TRUE(diff.empty()) << cases[i].name << " at scale " << scale << ": " << diff;
    }
}

std::vector<Case> LineCases() {
    std::vector<Case> cases;
    // Every pair of these gives 169 lines from the middle of the cell in all directions, flat,
    // upright, diagonal and, for (0, 0), of no length. The furthest end is 25 + 13 = 38, still
    // inside the cell.
    const int offsets[] = {-13, -7, -5, -3, -2, -1, 0, 1, 2, 3, 5, 7, 13};
    for (const int dx : offsets) {
        for (const int dy : offsets) {
            cases.push_back({"line by (" + std::to_string(dx) + ", " + std::to_string(dy) + ")",
                             [dx, dy](Surface& s, int x, int y) {
                                 s.Line(x + 25, y + 25, x + 25 + dx, y + 25 + dy, White);
                             }});
        }
    }
    // One flat and one steep line for each length. For 44 they end at (46, 17) and (34, 49), just
    // inside the cell.
    for (const int length : {20, 37, 44}) {
        cases.push_back(
            {"long lines " + std::to_string(length), [length](Surface& s, int x, int y) {
                 s.Line(x + 2, y + 3, x + 2 + length, y + 3 + length / 3, White);
                 s.Line(x + 45, y + 5, x + 45 - length / 4, y + 5 + length, Red);
             }});
    }
    // Each line starts where the one before ended, so the corners show whether both surfaces treat
    // the two ends of a line alike.
    cases.push_back({"records frame", [](Surface& s, int x, int y) {
                         s.Line(x + 5, y + 5, x + 45, y + 5, White);
                         s.Line(x + 45, y + 5, x + 45, y + 45, White);
                         s.Line(x + 45, y + 45, x + 5, y + 45, White);
                         s.Line(x + 5, y + 45, x + 5, y + 5, White);
                     }});
    return cases;
}

std::vector<Case> TriangleCases() {
    std::vector<Case> cases;
    // The game's own: the piece's body and the level arrows.
    cases.push_back(
        {"piece body", [](Surface& s, int x, int y) {
             s.Triangle({x + 30, y + 15}, {x + 40, y + 45}, {x + 20, y + 45}, Red, Black);
         }});
    cases.push_back(
        {"arrow up", [](Surface& s, int x, int y) {
             s.Triangle({x + 15, y + 8}, {x + 8, y + 22}, {x + 22, y + 22}, White, White);
         }});
    cases.push_back(
        {"arrow down", [](Surface& s, int x, int y) {
             s.Triangle({x + 35, y + 22}, {x + 28, y + 8}, {x + 42, y + 8}, White, White);
         }});
    // Every orientation and order of corners, thin ones and degenerate ones.
    const Point shapes[][3] = {
        {{5, 5}, {40, 10}, {20, 44}},   {{20, 44}, {40, 10}, {5, 5}},
        {{44, 44}, {5, 40}, {30, 3}},   {{3, 25}, {45, 20}, {46, 30}},
        {{25, 2}, {27, 47}, {24, 30}},  {{5, 5}, {45, 45}, {6, 44}},
        {{5, 5}, {45, 5}, {25, 6}},     {{5, 5}, {25, 25}, {45, 45}},
        {{10, 10}, {10, 10}, {30, 20}}, {{10, 10}, {10, 10}, {10, 10}},
        {{40, 5}, {5, 25}, {40, 45}},   {{5, 45}, {25, 5}, {45, 45}},
        {{25, 45}, {5, 5}, {45, 5}},    {{5, 20}, {45, 21}, {25, 22}},
        {{8, 3}, {9, 40}, {10, 3}},     {{12, 30}, {38, 12}, {20, 42}},
        {{1, 1}, {48, 2}, {2, 48}},     {{48, 48}, {1, 47}, {47, 1}},
    };
    int i = 0;
    for (const auto& t : shapes) {
        // The corners are copied into the drawing by value, because it runs after this function
        // has returned and the table of shapes is gone.
        const Point a = t[0], b = t[1], c = t[2];
        cases.push_back({"triangle " + std::to_string(i++), [a, b, c](Surface& s, int x, int y) {
                             s.Triangle({x + a.x, y + a.y}, {x + b.x, y + b.y}, {x + c.x, y + c.y},
                                        Amber, White);
                         }});
    }
    return cases;
}

std::vector<Case> EllipseCases() {
    std::vector<Case> cases;
    cases.push_back({"piece head", [](Surface& s, int x, int y) {
                         s.Ellipse(x + 23, y + 8, x + 37, y + 22, Red, Black);
                     }});
    // The white ground lets the edges of the black pips be seen; three of them stand 15 apart,
    // each 6 wide.
    cases.push_back({"pips", [](Surface& s, int x, int y) {
                         s.FillRect(x, y, x + 50, y + 50, White);
                         for (int i = 0; i < 3; ++i)
                             s.Ellipse(x + 5 + 15 * i, y + 5, x + 11 + 15 * i, y + 11, Black,
                                       Black);
                     }});
    const int sizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 16, 21, 30, 45};
    for (const int w : sizes) {
        for (const int h : sizes) {
            // Thins out the table: a size is skipped only when all five conditions hold. So 4 by 5
            // is left out, while 5 by 4 stays because 4 divides its height. Circles and widths or
            // heights of 1 and 2 are always kept, and 173 of the 256 pairs remain.
            if (w != h && (w % 3 != 0) && (h % 4 != 0) && w > 2 && h > 2) continue;
            cases.push_back({"ellipse " + std::to_string(w) + " by " + std::to_string(h),
                             [w, h](Surface& s, int x, int y) {
                                 s.Ellipse(x + 2, y + 2, x + 2 + w, y + 2 + h, Amber, White);
                             }});
        }
    }
    return cases;
}

std::vector<Case> FillAndCopyCases() {
    std::vector<Case> cases;
    cases.push_back({"fills", [](Surface& s, int x, int y) {
                         s.FillRect(x + 1, y + 1, x + 49, y + 49, Blue);
                         s.FillRect(x + 5, y + 5, x + 6, y + 6, White);
                         s.FillRect(x + 10, y + 10, x + 10, y + 30, White);  // empty
                         s.FillRect(x + 30, y + 30, x + 20, y + 40, White);  // reversed: empty
                         s.FillRect(x + 20, y + 20, x + 45, y + 22, Red);
                     }});
    // Source and target overlap in both copies, the first moving down and right by (8, 6), the
    // second up and left by (4, 4). A copy that read pixels it had already overwritten would go
    // wrong in one direction or the other.
    cases.push_back({"overlapping copies", [](Surface& s, int x, int y) {
                         s.FillRect(x + 2, y + 2, x + 20, y + 20, Red);
                         s.Line(x + 2, y + 2, x + 20, y + 14, White);
                         s.BlockCopy(x + 2, y + 2, 20, 20, x + 10, y + 8);
                         s.BlockCopy(x + 10, y + 8, 20, 20, x + 6, y + 4);
                     }});
    return cases;
}

// Every text the game draws in the user-interface font.
std::vector<std::string> GameTexts() {
    // The escapes fix the exact bytes handed to the surfaces, whatever encoding this source file
    // is saved in.
    std::vector<std::string> texts = {
        "START",
        "0123456789",
        "-5",
        ":",
        "\x82\xD3\x82\xE8",
        "\x82\xBE\x82\xB5",
        "\x82\xA0\x82\xAA\x82\xE8",
        "\x90\x69\x82\xDE",
        "\x96\xDF\x82\xE9",
        "\x8B\x78\x82\xDD",
        "\x91\xDE\x8F\xEA",
    };
    for (int i = 1; i <= 9; ++i) {
        texts.push_back(std::to_string(i) + "\x82\xC2");
        texts.push_back(std::to_string(i) + "\x89\xF1");
    }
    const std::string level = DecodeCaption(captions::LevelCaption);
    // Both forms are needed, with a colon and with a space, as the two separators are different
    // glyphs.
    for (int i = 1; i <= 5; ++i) {
        texts.push_back(level + ":" + std::to_string(i));
        texts.push_back(level + " " + std::to_string(i));
    }
    texts.push_back(DecodeCaption(captions::RecordsButtonCaption));
    texts.push_back(DecodeCaption(captions::BackButtonCaption));
    texts.push_back(DecodeCaption(captions::RecordsHeading));
    for (const auto& block : captions::StatusMessages) texts.push_back(DecodeCaption(block));
    for (const int score : {0, 7, 42, 99}) texts.push_back(IntToText(score));
    return texts;
}

// Each text on a band of its own, 550 wide, 50 high, as many surfaces as it
// takes.
void ExpectSameBands(const std::vector<Case>& cases, int scale) {
    // 1600 / 50 = 32 bands to a surface, here with the last one used too.
    constexpr std::size_t PerSurface = Surface::Height / CellSize;
    // Each batch gets new surfaces, so nothing drawn for one shows through in the next.
    for (std::size_t start = 0; start < cases.size(); start += PerSurface) {
        QtSurface qt(scale);
        PixelSurface pixels(scale);
        // The last batch may be short: with 40 cases the second runs from 32 to 40.
        const std::size_t end = std::min(cases.size(), start + PerSurface);
        for (std::size_t i = start; i < end; ++i) {
            // The band is counted from the start of the batch, so case 32 is at the top of the
            // second surface.
            const int y = static_cast<int>(i - start) * CellSize;
            cases[i].draw(qt, 0, y);
            cases[i].draw(pixels, 0, y);
        }
        for (std::size_t i = start; i < end; ++i) {
            const int y = static_cast<int>(i - start) * CellSize;
            const std::string diff = Differences(qt, pixels, 0, y, Surface::Width, CellSize);
            EXPECT_TRUE(diff.empty()) << cases[i].name << " at scale " << scale << ": " << diff;
        }
    }
}

TEST(PixelSurfaceText, TextOutMatchesTheQtSurface) {
    std::vector<Case> cases;
    // Each drawing keeps its own copy of the text, since the list it comes from lasts only as long
    // as this loop.
    for (const std::string& text : GameTexts())
        cases.push_back({"text " + text, [text](Surface& s, int x, int y) {
                             s.TextOut(x + 7, y + 9, text, White, Blue);
                         }});
    // At scale 1 only: at larger scales the texts are the fonts' own at that
    // size, where the Qt surface enlarges the glyphs of its own size.
    ExpectSameBands(cases, 1);
}

// The title font draws the title alone.
const std::string Title = "\x83\x8B\x83\x8B\x83\x7C";

TEST(PixelSurfaceText, TheTitleMatchesTheQtSurface) {
    std::vector<Case> cases;
    for (const TextAlign align : {TextAlign::Left, TextAlign::Centre, TextAlign::Right})
        cases.push_back({"title aligned " + std::to_string(static_cast<int>(align)),
                         [align](Surface& s, int x, int y) {
                             s.DrawText(x + 3, y, x + 540, y + 50, Title, align, White, Blue,
                                        FontId::Title);
                         }});
    // The box is 200 high, with its middle at y + 25, the middle of the band. As the fourth case
    // it has y = 150, so the box runs from 75 to 275 and stays on the surface. It reaches into
    // other bands, but both surfaces get the same calls in the same order.
    cases.push_back({"title as the title screen draws it", [](Surface& s, int x, int y) {
                         s.DrawText(x, y - 75, x + 540, y + 125, Title, TextAlign::Centre, White,
                                    Rgb(0, 0, 0x40), FontId::Title);
                     }});
    cases.push_back({"title clipped", [](Surface& s, int x, int y) {
                         s.DrawText(x + 20, y + 5, x + 75, y + 41, Title, TextAlign::Left, White,
                                    Blue, FontId::Title);
                         s.DrawText(x + 200, y + 5, x + 260, y + 47, Title, TextAlign::Centre,
                                    White, Red, FontId::Title);
                     }});
    // At scale 1 only: at larger scales the texts are the fonts' own at that
    // size, where the Qt surface enlarges the glyphs of its own size.
    ExpectSameBands(cases, 1);
}

TEST(PixelSurfaceText, DrawTextMatchesTheQtSurfaceInEveryAlignmentAndClip) {
    std::vector<Case> cases;
    const std::string samples[] = {"START", DecodeCaption(captions::StatusMessages[4]),
                                   "\x31\x82\xC2", "99"};
    // Four samples in three alignments make 12 bands. The five boxes in a band stand side by side
    // with gaps between them, the last ending at 547 of 550, so no box covers another.
    for (const std::string& text : samples) {
        for (const TextAlign align : {TextAlign::Left, TextAlign::Centre, TextAlign::Right}) {
            cases.push_back(
                {"draw text " + text + " aligned " + std::to_string(static_cast<int>(align)),
                 [text, align](Surface& s, int x, int y) {
                     // Roomy, a square's size, narrower than the text, too low for
                     // it, and of odd sizes.
                     s.DrawText(x + 2, y + 2, x + 200, y + 48, text, align, White, Blue);
                     s.DrawText(x + 210, y, x + 270, y + 50, text, align, Black, Amber);
                     s.DrawText(x + 280, y + 10, x + 301, y + 40, text, align, White, Red);
                     s.DrawText(x + 310, y + 20, x + 420, y + 29, text, align, White, Blue);
                     s.DrawText(x + 430, y + 3, x + 547, y + 22, text, align, Black, White);
                 }});
        }
    }
    // At scale 1 only: at larger scales the texts are the fonts' own at that
    // size, where the Qt surface enlarges the glyphs of its own size.
    ExpectSameBands(cases, 1);
}

TEST(PixelSurfaceText, AdvancesMatchTheQtSurface) {
    QtSurface qt;
    PixelSurface pixels;
    for (const std::string& text : GameTexts()) {
        // Widths are compared apart from the pixels, for the number returned is not drawn and the
        // picture tests cannot see it.
        EXPECT_EQ(pixels.TextWidth(text), qt.TextWidth(text)) << text;
    }
    // Measured on its own because the title has its own font, which the other texts do not use.
    EXPECT_EQ(pixels.TextWidth(Title, FontId::Title), qt.TextWidth(Title, FontId::Title));
}

TEST(PixelSurfaceShapes, LinesMatchTheQtSurface) {
    // Shapes are held to the same pixels at scale 2 as well, which the texts are not.
    for (const int scale : {1, 2}) ExpectSame(LineCases(), scale);
}

TEST(PixelSurfaceShapes, TrianglesMatchTheQtSurface) {
    for (const int scale : {1, 2}) ExpectSame(TriangleCases(), scale);
}

TEST(PixelSurfaceShapes, EllipsesMatchTheQtSurface) {
    for (const int scale : {1, 2}) ExpectSame(EllipseCases(), scale);
}

TEST(PixelSurfaceShapes, FillsAndCopiesMatchTheQtSurface) {
    for (const int scale : {1, 2}) ExpectSame(FillAndCopyCases(), scale);
}

}  // namespace
}  // namespace kopa

namespace kopa {
namespace {

TEST(PixelSurfaceLimits, ScalesAreThoseOfTheGlyphTable) {
    // A scale out of range is moved to the nearest one allowed: 0 becomes 1 and 5 becomes 4, while
    // 3 is kept.
    EXPECT_EQ(PixelSurface(0).Scale(), 1);
    EXPECT_EQ(PixelSurface(3).Scale(), 3);
    EXPECT_EQ(PixelSurface(5).Scale(), 4);
    const PixelSurface two(2);
    EXPECT_EQ(two.PixelWidth(), 1100);
    // 1600 logical rows times 2. The height covers the whole surface, with the rows below the
    // visible ones.
    EXPECT_EQ(two.PixelHeight(), 3200);
}

TEST(PixelSurfaceLimits, ACharacterTheGameNeverDrawsIsLeftOut) {
    PixelSurface pixels;
    // "亜", then a lead byte cut off at the end.
    EXPECT_EQ(pixels.TextWidth("\x88\x9F"), 0);
    // The cut-off byte must add no width, and the character before it must still count.
    EXPECT_EQ(pixels.TextWidth("1\x88"), pixels.TextWidth("1"));
    // Without this the line above would also hold if every width were 0.
    EXPECT_GT(pixels.TextWidth("1"), 0);
}

}  // namespace
}  // namespace kopa

namespace kopa {
namespace {

// Shapes that run off the surface's edges, clipped there alike.
TEST(PixelSurfaceShapes, ShapesCutByTheSurfaceEdgesMatchTheQtSurface) {
    for (const int scale : {1, 2}) {
        QtSurface qt(scale);
        PixelSurface pixels(scale);
        // The casts give both pointers one type, which the braced list needs, and one body then
        // draws on both surfaces.
        for (Surface* s : {static_cast<Surface*>(&qt), static_cast<Surface*>(&pixels)}) {
            s->Line(-20, 5, 30, 25, White);
            s->Line(540, -7, 560, 40, White);
            // Leaves by the bottom edge, as rows end at 1600.
            s->Line(3, 1590, 40, 1610, White);
            s->Triangle({-10, 60}, {30, 70}, {5, 120}, Amber, White);
            s->Triangle({530, 200}, {570, 230}, {540, 260}, Amber, White);
            s->Ellipse(-8, 300, 12, 320, Amber, White);
            s->Ellipse(540, 1590, 562, 1612, Amber, White);
            s->FillRect(-5, 400, 5, 410, Red);
            if (scale == 1) {  // the texts of larger scales are the fonts' own
                s->TextOut(520, 450, "START", White, Blue);
                s->DrawText(-10, 500, 40, 530, "START", TextAlign::Left, White, Blue);
            }
            // Cut on both sides: the source starts 10 left of the surface, and the target would
            // run to 580, past the right edge at 550.
            s->BlockCopy(-10, 0, 60, 60, 520, 600);
        }
        // The whole surface is compared, not just the places drawn on, so that pixels past the
        // right edge that wrapped round to the left of the next row would be found.
        for (int y = 0; y < Surface::Height; y += CellSize) {
            const std::string diff = Differences(qt, pixels, 0, y, Surface::Width, CellSize);
            EXPECT_TRUE(diff.empty()) << "rows from " << y << " at scale " << scale << ": " << diff;
        }
    }
}

}  // namespace
}  // namespace kopa
