#pragma once

// Every text the game draws, drawn on one surface: the sheet that the
// window's texts at scale 1 were recorded on (references/texts.png) and
// that the pixel surface draws again. Rows 0 to 1599 of the surface.

#include <string>
#include <vector>

#include "gfx/surface.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa::test {

// The title, in the title font.
inline const std::string TitleText = "\x83\x8B\x83\x8B\x83\x7C";

// Every text the game draws in the user-interface font.
inline std::vector<std::string> GameTexts() {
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

// The sheet: each text of GameTexts by TextOut in a 25-pixel band, two to
// a row (at x 7 and 280); below them the title by DrawText in every
// alignment and clipped, then a few texts by DrawText in every alignment in
// boxes roomy, a square's size, narrower than the text, too low for it and
// of odd sizes; last, texts cut by the surface's edges.
inline void DrawTextSheet(Surface& s) {
    constexpr Colour Black = Rgb(0, 0, 0);
    constexpr Colour White = Rgb(255, 255, 255);
    constexpr Colour Red = Rgb(255, 0, 0);
    constexpr Colour Blue = Rgb(0, 0, 255);
    constexpr Colour Amber = Rgb(255, 0xE9, 0);
    const std::vector<std::string> texts = GameTexts();
    int y = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        y = static_cast<int>(i / 2) * 25;
        s.TextOut(i % 2 == 0 ? 7 : 280, y + 4, texts[i], White, Blue);
    }
    y += 30;
    for (const TextAlign align : {TextAlign::Left, TextAlign::Centre, TextAlign::Right}) {
        s.DrawText(3, y, 540, y + 50, TitleText, align, White, Blue, FontId::Title);
        y += 55;
    }
    s.DrawText(20, y + 5, 75, y + 41, TitleText, TextAlign::Left, White, Blue, FontId::Title);
    s.DrawText(200, y + 5, 260, y + 47, TitleText, TextAlign::Centre, White, Red, FontId::Title);
    y += 55;
    const std::string samples[] = {"START", DecodeCaption(captions::StatusMessages[4]),
                                   "\x31\x82\xC2", "99"};
    for (const std::string& text : samples) {
        for (const TextAlign align : {TextAlign::Left, TextAlign::Centre, TextAlign::Right}) {
            s.DrawText(2, y + 2, 200, y + 48, text, align, White, Blue);
            s.DrawText(210, y, 270, y + 50, text, align, Black, Amber);
            s.DrawText(280, y + 10, 301, y + 40, text, align, White, Red);
            s.DrawText(310, y + 20, 420, y + 29, text, align, White, Blue);
            s.DrawText(430, y + 3, 547, y + 22, text, align, Black, White);
            y += 55;
        }
    }
    // Cut by the surface's right, left and bottom edges.
    s.TextOut(520, y + 5, "START", White, Blue);
    s.DrawText(-10, y, 40, y + 30, "START", TextAlign::Left, White, Blue);
    s.TextOut(5, Surface::Height - 10, "START", White, Blue);
}

}  // namespace kopa::test
