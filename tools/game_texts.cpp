/*
 * Collects the texts the game draws, one list for each font, by decoding the captions and asking
 * real Square objects for their lines. The glyph table is made from these lists, so a new text
 * must be added here to get its glyphs.
 */
#include "game_texts.h"

#include "board/square.h"
#include "board/square_kind.h"
#include "title/title_scene.h"
#include "widgets/caption.h"
#include "widgets/caption_blocks.h"

namespace kopa {

std::vector<std::string> GameTexts::DefaultFont() {
    std::vector<std::string> texts{
        DecodeCaption(captions::LevelCaption), DecodeCaption(captions::RecordsButtonCaption),
        DecodeCaption(captions::BackButtonCaption), DecodeCaption(captions::RecordsHeading)};
    for (const auto& block : captions::StatusMessages) texts.push_back(DecodeCaption(block));
    // The cast needs the square kinds to be numbered from 0 without gaps. Amounts run from 0 to 9.
    for (int kind = 0; kind < SquareKindCount; ++kind) {
        for (int amount = 0; amount < 10; ++amount) {
            Square square;
            square.SetKind(static_cast<SquareKind>(kind), amount);
            texts.push_back(square.Line1());
            texts.push_back(square.Line2());
        }
    }
    std::string ascii;
    for (char c = 0x20; c < 0x7F; ++c) ascii.push_back(c);
    texts.push_back(ascii);
    return texts;
}

std::vector<std::string> GameTexts::TitleFont() {
    return {TitleScene::TitleText};
}

}  // namespace kopa
