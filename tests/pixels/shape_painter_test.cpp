// The pixel surface's shapes drawn small at scales 1 to 4 and between them,
// each against a picture drawn by hand from the drawing rules: '.' is the black the surface
// starts with, '#' the outline (or the line, or the fill of a plain fill),
// 'o' the fill. A picture's top-left character is the device pixel at the
// case's origin, and everything around the picture stays black.
#include "pixels/shape_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pixels/pixel_surface.h"

namespace kopa {
namespace {

// Outline is red and Fill is white, so the two parts of a shape can be told apart from each other
// and from the black ground. Each pairs with its word below, the same colour as it stands in the
// surface's pixel buffer, 0xFFRRGGBB with the top byte full. Change a colour and its word
// together, or Symbol reads the drawn pixels as '?'.
constexpr Colour Outline = Rgb(255, 0, 0);
constexpr Colour Fill = Rgb(255, 255, 255);
constexpr std::uint32_t BlackWord = 0xFF000000u;
constexpr std::uint32_t OutlineWord = 0xFFFF0000u;
constexpr std::uint32_t FillWord = 0xFFFFFFFFu;

using Picture = std::vector<std::string>;

struct ShapeCase {
    std::string what;
    int quarters;  // the scale: 4 is 1, 6 is 1.5
    // Draws with the picture's top-left corner at logical (x, y).
    std::function<void(Surface&, int x, int y)> draw;
    // Counted in device pixels at the case's scale, not logical ones. It needs at least one row,
    // and all its rows must be equally long, since Expect takes the width from the first row and
    // indexes the others by it.
    Picture picture;
};

// A picture written one row a line, the lines' leading spaces and empty
// lines left out.
Picture Art(std::string_view text) {
    Picture out;
    // The loop runs while `at` is at most the size, so a last line without a newline is still
    // read. There find returns npos, min turns that into the text's size, and `at` then becomes
    // size + 1, which ends the loop.
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        const std::size_t first = line.find_first_not_of(' ');
        // Only leading spaces go, so black has to be written as '.', even at a row's start or in a
        // row that is black throughout. The text "\n  .#.\n  ...\n  " gives the two rows ".#." and
        // "...", as the first and last lines hold no other character than spaces.
        if (first != std::string_view::npos) out.emplace_back(line.substr(first));
        at = end + 1;
    }
    return out;
}

// A picture of logical pixels, its top-left one at a logical coordinate
// that is a multiple of four, as the device pixels of q quarters: each
// character i across (and each row i down) as many device pixels as
// floor(q (i + 1) / 4) - floor(q i / 4).
Picture Blocks(const Picture& picture, int q) {
    // Taking the difference of two rounded-down edges makes neighbours meet without gap or
    // overlap, and any four in a row add up to exactly q device pixels. For q = 6 the edges are 0,
    // 1, 3, 4, 6 and the sizes 1, 2, 1, 2; for q = 5 the sizes are 1, 1, 1, 2. Whole scales give
    // the same size for each i, such as 2 for q = 8.
    const auto size = [q](std::size_t i) {
        return static_cast<std::size_t>(q * static_cast<int>(i + 1) / 4 -
                                        q * static_cast<int>(i) / 4);
    };
    Picture out;
    for (std::size_t r = 0; r < picture.size(); ++r) {
        std::string wide;
        for (std::size_t i = 0; i < picture[r].size(); ++i) wide.append(size(i), picture[r][i]);
        // The widened row is repeated by the same rule that widened its characters, so a block is
        // square only where its row and column have equal sizes: at q = 6 the pixel in row 0,
        // column 1 becomes two across and one down.
        for (std::size_t k = 0; k < size(r); ++k) out.push_back(wide);
    }
    return out;
}

// Any word besides the three expected ones, such as a blend of two colours or one with another top
// byte, becomes '?'. No expected picture holds a '?', so a pixel like that fails the comparison
// and shows its place in the printed picture.
char Symbol(std::uint32_t word) {
    if (word == BlackWord) return '.';
    if (word == OutlineWord) return '#';
    if (word == FillWord) return 'o';
    return '?';
}

// The device pixels from (x, y), w by h, as a picture.
Picture Drawn(const PixelSurface& surface, int x, int y, int w, int h) {
    Picture out;
    for (int row = y; row < y + h; ++row) {
        std::string line;
        for (int col = x; col < x + w; ++col) {
            // Tested before the pixel is read, as the index row * width + col would otherwise run
            // outside the buffer or land in a neighbouring row. Places off the surface become ' ',
            // the same mark Expect puts there, so a window hanging over an edge can still compare
            // equal.
            const bool on =
                col >= 0 && row >= 0 && col < surface.PixelWidth() && row < surface.PixelHeight();
            line +=
                on ? Symbol(surface.Pixels()[static_cast<std::size_t>(row) * surface.PixelWidth() +
                                             col])
                   : ' ';
        }
        out.push_back(line);
    }
    return out;
}

// Each row starts with a newline and an indent, so in a failure message the picture begins on a
// line of its own with its columns lined up under each other.
std::string Show(const Picture& picture) {
    std::string text;
    for (const std::string& row : picture) text += "\n    " + row;
    return text;
}

// The picture at logical (x, y), with a margin of `margin` logical pixels
// (about) around it that must stay black.
void Expect(const ShapeCase& c, int x, int y, int margin) {
    // Each case gets a new surface, so nothing drawn by an earlier case can show up in this one's
    // picture or margin.
    PixelSurface surface(c.quarters);
    c.draw(surface, x, y);
    // Rounded up to whole device pixels, so that the margin is never thinner than asked: 3 logical
    // pixels at 5 quarters are 3.75 device pixels, and (15 + 3) / 4 gives 4.
    const int m = (margin * c.quarters + 3) / 4;  // device pixels
    const int w = static_cast<int>(c.picture.front().size());
    const int h = static_cast<int>(c.picture.size());
    // The draw call takes the logical corner and the comparison needs the device one, so the
    // surface's own mapping turns the one into the other. The picture's size needs no such step,
    // being in device pixels already.
    const int originX = surface.Device(x);
    const int originY = surface.Device(y);
    Picture expected;
    // The expected window is built at the size of the one read back below: the picture itself, m
    // black pixels on each side, and ' ' wherever the window leaves the surface. A shape that
    // spills over its picture by up to m pixels therefore fails the case too.
    for (int row = -m; row < h + m; ++row) {
        std::string line;
        for (int col = -m; col < w + m; ++col) {
            const bool inside = row >= 0 && col >= 0 && row < h && col < w;
            const int px = originX + col;
            const int py = originY + row;
            const bool on =
                px >= 0 && py >= 0 && px < surface.PixelWidth() && py < surface.PixelHeight();
            line += !on ? ' ' : inside ? c.picture[row][col] : '.';
        }
        expected.push_back(line);
    }
    const Picture drawn = Drawn(surface, originX - m, originY - m, w + 2 * m, h + 2 * m);
    // EXPECT_EQ does not stop the test, so one run reports each failing case of a list. The name
    // and the quarters tell apart cases that share a draw function.
    EXPECT_EQ(drawn, expected) << c.what << " at " << c.quarters
                               << " quarters; drawn:" << Show(drawn)
                               << "\n  expected:" << Show(expected);
}

void ExpectAll(const std::vector<ShapeCase>& cases) {
    // The corner (8, 8) is a multiple of four both ways, which the pictures at fractional scales
    // depend on: there 8q / 4 is whole and the pattern of block sizes starts afresh. From (9, 9)
    // at 6 quarters the sizes would run 2, 1, 2, 1 and the pictures would no longer fit. It also
    // leaves room for the margin of 3 before the surface's top and left edges.
    for (const ShapeCase& c : cases) Expect(c, 8, 8, 3);
}

// Cases whose rule is whole blocks at every scale: the scale-1 picture
// enlarged, at the whole scales and those between (in quarters).
std::vector<ShapeCase> AtEveryScale(
    const std::vector<std::pair<std::string, std::function<void(Surface&, int, int)>>>& draws,
    const std::vector<Picture>& pictures) {
    std::vector<ShapeCase> cases;
    // Whole scales are 4, 8, 12 and 16; the others have blocks of unequal size. Draws and pictures
    // are matched by their place in the two lists, so `pictures` must hold a picture for each
    // draw, in the same order; nothing checks this.
    for (const int q : {4, 5, 6, 7, 8, 10, 12, 16})
        for (std::size_t i = 0; i < draws.size(); ++i)
            cases.push_back({draws[i].first, q, draws[i].second, Blocks(pictures[i], q)});
    return cases;
}

// The right and bottom edges of a fill are left out: from (1, 1) to (4, 3) it covers columns 1 to
// 3 and rows 1 and 2. At 6 quarters those columns are 2, 1 and 2 device pixels wide, so the fill
// is five across.
TEST(ShapePainter, FillsCoverExactlyTheirBlocks) {
    ExpectAll(AtEveryScale(
        {
            {"a fill",
             [](Surface& s, int x, int y) { s.FillRect(x + 1, y + 1, x + 4, y + 3, Fill); }},
            {"one pixel", [](Surface& s, int x, int y) { s.FillRect(x, y, x + 1, y + 1, Fill); }},
            {"empty and reversed",
             [](Surface& s, int x, int y) {
                 // The three calls are a box without width, one with its left and right swapped
                 // and one with its top and bottom swapped. They share one picture that must stay
                 // black, so a surface that put swapped edges in order would fail here.
                 s.FillRect(x + 1, y, x + 1, y + 2, Fill);
                 s.FillRect(x + 3, y + 2, x + 2, y + 3, Fill);
                 s.FillRect(x, y + 2, x + 3, y + 1, Fill);
             }},
        },
        {
            Art(R"(
                .....
                .ooo.
                .ooo.
                .....
            )"),
            {"o"},
            Art(R"(
                ....
                ....
                ....
            )"),
        }));
}

// Which pixel is left out depends on the direction: from column 1 to 4 the line covers 1, 2 and 3,
// but from 4 to 1 it covers 4, 3 and 2. That is why the pictures of the opposite directions are
// one pixel apart.
TEST(ShapePainter, StraightLinesLeaveOutTheirEndAndCoverWholeBlocks) {
    ExpectAll(AtEveryScale(
        {
            {"to the right",
             [](Surface& s, int x, int y) { s.Line(x + 1, y + 1, x + 4, y + 1, Outline); }},
            {"to the left",
             [](Surface& s, int x, int y) { s.Line(x + 4, y + 1, x + 1, y + 1, Outline); }},
            {"down", [](Surface& s, int x, int y) { s.Line(x + 1, y, x + 1, y + 3, Outline); }},
            {"up", [](Surface& s, int x, int y) { s.Line(x + 1, y + 3, x + 1, y, Outline); }},
            {"a single point: nothing",
             [](Surface& s, int x, int y) { s.Line(x + 1, y + 1, x + 1, y + 1, Outline); }},
            {"a frame of four, corner to corner",
             [](Surface& s, int x, int y) {
                 // Each line starts on the corner the one before it left out, and the last one
                 // ends on the first one's start, so the four close the frame with no corner
                 // missing. With one of them reversed, one corner would be drawn twice and another
                 // left open.
                 s.Line(x, y, x + 4, y, Outline);
                 s.Line(x + 4, y, x + 4, y + 3, Outline);
                 s.Line(x + 4, y + 3, x, y + 3, Outline);
                 s.Line(x, y + 3, x, y, Outline);
             }},
        },
        {
            Art(R"(
                .....
                .###.
                .....
            )"),
            Art(R"(
                .....
                ..###
                .....
            )"),
            Art(R"(
                .#.
                .#.
                .#.
                ...
            )"),
            Art(R"(
                ...
                .#.
                .#.
                .#.
            )"),
            Art(R"(
                ...
                ...
                ...
            )"),
            Art(R"(
                #####
                #...#
                #...#
                #####
            )"),
        }));
}

TEST(ShapePainter, SlantedLinesAreBandsAsThickAsOnePixelRoundedDown) {
    // At the whole scales the band's top in device column c is c / 2 rounded down, and the band is
    // as many rows thick as the scale. At scale 2, column 5 starts at row 2 and covers rows 2 and
    // 3. At 7 quarters the line runs from (0, 0) to (7, 3), so column 5 starts at 15 / 7, which is
    // row 2.
    const auto shallow = [](Surface& s, int x, int y) { s.Line(x, y, x + 4, y + 2, Outline); };
    const auto steepBack = [](Surface& s, int x, int y) {
        // A steep line is followed row by row, with its thickness going across. As it runs to the
        // left, it also shows that halves go down and not towards the start: at scale 1 row 1 lies
        // at 3 - 0.5 = 2.5 and is drawn in column 2, and at scale 2 row 1 lies at 5.5 and starts
        // in column 5.
        s.Line(x + 3, y, x + 1, y + 4, Outline);
    };
    ExpectAll({
        {"two down in four across", 4, shallow, Art(R"(
            ##...
            ..##.
            .....
        )")},
        {"two down in four across", 8, shallow, Art(R"(
             ##........
             ####......
             ..####....
             ....####..
             ......##..
             ..........
         )")},
        {"two down in four across", 12, shallow, Art(R"(
             ##.............
             ####...........
             ######.........
             ..######.......
             ....######.....
             ......######...
             ........####...
             ..........##...
             ...............
         )")},
        {"two down in four across", 16, shallow, Art(R"(
             ##..................
             ####................
             ######..............
             ########............
             ..########..........
             ....########........
             ......########......
             ........########....
             ..........######....
             ............####....
             ..............##....
             ....................
         )")},
        {"four down, two back", 4, steepBack, Art(R"(
            ...#.
            ..#..
            ..#..
            .#...
            .....
        )")},
        {"four down, two back", 8, steepBack, Art(R"(
             ......##..
             .....##...
             .....##...
             ....##....
             ....##....
             ...##.....
             ...##.....
             ..##......
             ..........
             ..........
         )")},
        // Between the whole scales a logical row is one or two device rows
        // (1.25: 1, 1, 1, 2; 1.5: 1, 2; 1.75: 1, 2, 2, 2; 2.5: 2, 3), and
        // the band at each column is as thick as the row it starts in.
        {"two down in four across", 5, shallow, Art(R"(
             ###...
             ...##.
             ......
         )")},
        {"two down in four across", 6, shallow, Art(R"(
             ##.....
             ..##...
             ..####.
             ....##.
             .......
         )")},
        {"two down in four across", 7, shallow, Art(R"(
             ###.....
             ...##...
             ...####.
             .....##.
             ........
         )")},
        {"two down in four across", 10, shallow, Art(R"(
             ##..........
             ####........
             ..####......
             ....####....
             ....######..
             ......####..
             ........##..
         )")},
    });
}

TEST(ShapePainter, TrianglesAreOutlinedCornerToCornerAndFilledBetween) {
    // Both slanted sides round down, so the arrow is not symmetric. At scale 1 the left side runs
    // through columns 2, 1, 1, 0, 0 and the right one through 2, 2, 3, 3, 4, which makes row 1
    // ".##.." and row 3 "#oo#.". Unlike a single Line, the outline includes all three corners, so
    // the base is five pixels wide.
    const auto arrow = [](Surface& s, int x, int y) {
        s.Triangle({x + 2, y}, {x, y + 4}, {x + 4, y + 4}, Fill, Outline);
    };
    // Corners three apart give a side of four pixels, as both ends are covered. At scale 3 the
    // slanted side starts at device column 9 - r in row r and is three wide: row 3 has outline
    // from column 6 to 8, with the fill in columns 3 to 5, and from row 6 on there is no room left
    // for fill.
    const auto corner = [](Surface& s, int x, int y) {
        s.Triangle({x, y}, {x + 3, y}, {x, y + 3}, Fill, Outline);
    };
    ExpectAll({
        {"an arrow", 4, arrow, Art(R"(
            ..#..
            .##..
            .#o#.
            #oo#.
            #####
        )")},
        {"an arrow", 8, arrow, Art(R"(
             ....##....
             ...###....
             ...####...
             ..##o##...
             ..##oo##..
             .##ooo##..
             .##oooo##.
             ##ooooo##.
             ##########
             ##########
         )")},
        {"a corner", 4, corner, Art(R"(
            ####
            #o#.
            ##..
            #...
        )")},
        {"a corner", 12, corner, Art(R"(
             ############
             ############
             ############
             ###ooo###...
             ###oo###....
             ###o###.....
             ######......
             #####.......
             ####........
             ###.........
             ###.........
             ###.........
         )")},
        {"a corner", 16, corner, Art(R"(
             ################
             ################
             ################
             ################
             ####oooo####....
             ####ooo####.....
             ####oo####......
             ####o####.......
             ########........
             #######.........
             ######..........
             #####...........
             ####............
             ####............
             ####............
             ####............
         )")},
        {"a corner", 6, corner, Art(R"(
             ######
             #oo#..
             #o##..
             ###...
             #.....
             #.....
         )")},
        // Each edge stays within the blocks of its own end points: the
        // edge from (4, 2) to (1, 4) would pass through logical pixel (4, 1)
        // at device pixel (9, 3), inside the triangle's box but above its
        // own.
        {"an edge kept to its own end points", 8,
         [](Surface& s, int x, int y) {
             s.Triangle({x + 1, y + 1}, {x + 4, y + 2}, {x + 1, y + 4}, Fill, Outline);
         },
         Art(R"(
             ..........
             ..........
             ..###.....
             ..######..
             ..##o#####
             ..##oo####
             ..#####...
             ..####....
             ..##......
             ..##......
         )")},
    });
    // Degenerate ones are their outline alone, whole blocks at every scale.
    ExpectAll(AtEveryScale(
        {
            {"three corners alike",
             [](Surface& s, int x, int y) {
                 // With all corners on one point the outline still covers that point's block,
                 // while a Line from a point to itself draws nothing.
                 s.Triangle({x + 1, y + 1}, {x + 1, y + 1}, {x + 1, y + 1}, Fill, Outline);
             }},
            {"corners on one row",
             [](Surface& s, int x, int y) {
                 // The third corner lies between the other two, so the row must reach from the
                 // leftmost to the rightmost corner, both included: five pixels for columns 0 to
                 // 4.
                 s.Triangle({x, y + 1}, {x + 4, y + 1}, {x + 2, y + 1}, Fill, Outline);
             }},
            {"corners on one column",
             [](Surface& s, int x, int y) {
                 // The corners come bottom first, then top, then one between them, so the result
                 // must not depend on their being sorted. Rows 0 to 3 are covered, both ends
                 // included.
                 s.Triangle({x + 1, y + 3}, {x + 1, y}, {x + 1, y + 1}, Fill, Outline);
             }},
        },
        {
            Art(R"(
                ...
                .#.
                ...
            )"),
            Art(R"(
                .....
                #####
                .....
            )"),
            Art(R"(
                .#.
                .#.
                .#.
                .#.
                ...
            )"),
        }));
}

TEST(ShapePainter, EllipsesFillTheirBoxWithABandInside) {
    // As with a fill, the box leaves out its right and bottom edges: x to x + 6 is six logical
    // pixels, or twelve device pixels at scale 2. The outline lies wholly inside that box, and the
    // fill takes what the outline leaves.
    const auto pip = [](Surface& s, int x, int y) { s.Ellipse(x, y, x + 6, y + 6, Fill, Outline); };
    const auto square = [](Surface& s, int x, int y) {
        s.Ellipse(x, y, x + 4, y + 4, Fill, Outline);
    };
    // The box is just two outlines wide, so the band from each side meets in the middle and no
    // fill shows: at scale 4 it is 4 + 4 = 8 device pixels. Only there is the shape fine enough to
    // lose its corner pixels; at scale 1 it is a full two by two block.
    const auto small = [](Surface& s, int x, int y) {
        s.Ellipse(x, y, x + 2, y + 2, Fill, Outline);
    };
    ExpectAll({
        {"six by six, the pips' size", 4, pip, Art(R"(
             .####.
             #oooo#
             #oooo#
             #oooo#
             #oooo#
             .####.
         )")},
        {"six by six, the pips' size", 8, pip, Art(R"(
             ...######...
             .##########.
             .##oooooo##.
             ##oooooooo##
             ##oooooooo##
             ##oooooooo##
             ##oooooooo##
             ##oooooooo##
             ##oooooooo##
             .##oooooo##.
             .##########.
             ...######...
         )")},
        {"fourteen by fourteen, the piece's head", 4,
         [](Surface& s, int x, int y) { s.Ellipse(x, y, x + 14, y + 14, Fill, Outline); }, Art(R"(
             ....######....
             ..##oooooo##..
             .#oooooooooo#.
             .#oooooooooo#.
             #oooooooooooo#
             #oooooooooooo#
             #oooooooooooo#
             #oooooooooooo#
             #oooooooooooo#
             #oooooooooooo#
             .#oooooooooo#.
             .#oooooooooo#.
             ..##oooooo##..
             ....######....
         )")},
        {"seven by five", 4,
         [](Surface& s, int x, int y) { s.Ellipse(x, y, x + 7, y + 5, Fill, Outline); }, Art(R"(
             .#####.
             #ooooo#
             #ooooo#
             #ooooo#
             .#####.
         )")},
        {"four by four", 4, square, Art(R"(
            ####
            #oo#
            #oo#
            ####
        )")},
        {"four by four", 12, square, Art(R"(
             ..########..
             .##########.
             ############
             ###oooooo###
             ###oooooo###
             ###oooooo###
             ###oooooo###
             ###oooooo###
             ###oooooo###
             ############
             .##########.
             ..########..
         )")},
        // At 1.5 the box's logical columns and rows are 1, 2, 1, 2 device
        // pixels: the outline is one device pixel on the left and the top
        // rows' side, two on the right, and as high as the row's logical
        // pixel up and down.
        {"four by four", 6, square, Art(R"(
             .####.
             ######
             #ooo##
             #ooo##
             ######
             .####.
         )")},
        {"two by two", 4, small, Art(R"(
            ##
            ##
        )")},
        {"two by two", 16, small, Art(R"(
             .######.
             ########
             ########
             ########
             ########
             ########
             ########
             .######.
         )")},
        {"an empty box", 8,
         [](Surface& s, int x, int y) {
             // A box without width and one with its left and right swapped both draw nothing, not
             // even an outline. This differs from a degenerate triangle, which keeps its outline.
             s.Ellipse(x, y, x, y + 3, Fill, Outline);
             s.Ellipse(x + 3, y + 1, x + 1, y + 3, Fill, Outline);
         },
         Blocks(Art(R"(
             ...
             ...
             ...
         )"),
                8)},
    });
}

// Shapes running off the surface keep the part on it: the pips' ellipse and
// the corner triangle with their top-left quarter off the top-left corner,
// a line in from the left, and a fill and a line off the bottom-right
// corner. The pictures are the quarters of those drawn above.
TEST(ShapePainter, ShapesCutByTheSurfaceEdgesKeepThePartOnIt) {
    {
        // The box is centred on the surface's corner, so what remains is columns and rows 6 to 11
        // of the twelve by twelve picture at scale 2. The window is 8 by 8, which leaves two black
        // columns and rows past the shape's end at device pixel 6.
        PixelSurface surface(QuarterStep::Whole * 2);
        surface.Ellipse(-3, -3, 3, 3, Fill, Outline);
        EXPECT_EQ(Drawn(surface, 0, 0, 8, 8), Art(R"(
                      oooo##..
                      oooo##..
                      oooo##..
                      ooo##...
                      #####...
                      ###.....
                      ........
                      ........
                  )"));
    }
    {
        PixelSurface surface(QuarterStep::Whole * 3);
        // This is the corner triangle moved by one logical pixel up and to the left, or three
        // device pixels at scale 3. Its top and left bands fall wholly off the surface, so the
        // first visible row is row 3 of the full picture without its first three characters,
        // "ooo###...".
        surface.Triangle({-1, -1}, {2, -1}, {-1, 2}, Fill, Outline);
        EXPECT_EQ(Drawn(surface, 0, 0, 9, 9), Art(R"(
                      ooo###...
                      oo###....
                      o###.....
                      ###......
                      ##.......
                      #........
                      .........
                      .........
                      .........
                  )"));
    }
    {
        PixelSurface surface(QuarterStep::Whole * 2);
        // Logical columns -2 and -1 are cut away and column 3 is the end left out, so columns 0 to
        // 2 remain: device columns 0 to 5 in rows 2 and 3. Cutting the start must not move the
        // end.
        surface.Line(-2, 1, 3, 1, Outline);
        EXPECT_EQ(Drawn(surface, 0, 0, 8, 6), Art(R"(
            ........
            ........
            ######..
            ######..
            ........
            ........
        )"));
    }
    {
        PixelSurface surface(QuarterStep::Whole * 4);
        // Width and Height are the first logical column and row past the surface. The fill
        // therefore keeps one column and two rows, 4 by 8 device pixels, and the line keeps three
        // columns in the row above them, 12 by 4.
        const int right = Surface::Width;
        const int bottom = Surface::Height;
        surface.FillRect(right - 1, bottom - 2, right + 5, bottom + 5, Fill);
        surface.Line(right - 3, bottom - 3, right + 6, bottom - 3, Outline);
        // The window is the surface's last 16 by 12 device pixels, which at scale 4 is its last
        // four logical columns and three rows. It ends exactly at the edges, so no ' ' appears in
        // the picture.
        EXPECT_EQ(Drawn(surface, surface.PixelWidth() - 16, surface.PixelHeight() - 12, 16, 12),
                  Art(R"(
                      ....############
                      ....############
                      ....############
                      ....############
                      ............oooo
                      ............oooo
                      ............oooo
                      ............oooo
                      ............oooo
                      ............oooo
                      ............oooo
                      ............oooo
                  )"));
    }
}

}  // namespace
}  // namespace kopa
