#pragma once

#include "gfx/rect.h"
#include "gfx/surface.h"
#include "scene/component.h"

namespace kopa {

// The row of six choice boxes, each showing a die face; a lit box is yellow.
// The pad holds no rules and does no hit testing: the play screen does both.
class NumberPad : public Component {
  public:
    static constexpr int Width = 246;
    static constexpr int Height = 46;
    static constexpr int Margin = 5;
    static constexpr int BoxSize = 36;
    static constexpr int BoxPitch = 40;  // box and the 4-pixel gap after it
    static constexpr int PipRadius = 3;
    // The six boxes from the first one's left edge to the last one's right,
    // from the pad's top-left corner; a click in a gap counts for the box
    // before it.
    static constexpr Rect BoxRow = {Margin, Margin, Margin + 5 * BoxPitch + BoxSize,
                                    Margin + BoxSize};

    // The pip centres of faces 1 to 6 one after another (1 + 2 + ... + 6 = 21
    // entries), from the top left corner of a box.
    static constexpr Point PipTable[21] = {
        {18, 18},                                                   // 1
        {9, 9},   {27, 27},                                         // 2
        {9, 9},   {18, 18}, {27, 27},                               // 3
        {9, 9},   {27, 9},  {9, 27},  {27, 27},                     // 4
        {9, 9},   {27, 9},  {9, 27},  {27, 27}, {18, 18},           // 5
        {9, 9},   {9, 18},  {9, 27},  {27, 9},  {27, 18}, {27, 27}  // 6
    };

    static constexpr Colour Background = 0x00000000;
    static constexpr Colour Unlit = 0x00FFFFFF;
    static constexpr Colour Lit = 0x0000FFFF;
    static constexpr Colour Pip = 0x00000000;

    // Lights box `index` (0 to 5) or puts it out; another index changes no
    // box. The pad is redrawn in every case.
    void Mark(int index, bool on);
    // Only a flag lights a box.
    template <typename T>
    void Mark(int, T) = delete;
    void ClearMarks();
    void Draw(Surface& surface, int x, int y) override;

    bool IsLit(int index) const { return lit[index]; }

  private:
    bool lit[6] = {false, false, false, false, false, false};
};

}  // namespace kopa
