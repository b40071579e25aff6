/*
 * Lays out a level's random track, moves the piece along it and draws the part in view. Generate
 * links the grid squares into a path and sets current, rows and level, which the other methods
 * read, so it comes before any move or drawing. StartMove begins a run of one-square glides, and
 * Update, called once per tick, carries it on until StopOnCurrent settles the square reached,
 * possibly with a push that goes through the same steps. Both kinds of run share moving,
 * stepsLeft, direction and ticksPerSquare, while pushed tells them apart.
 */
#include "board/board.h"

#include <algorithm>

namespace kopa {

Board::Board(RandomSource& randomSource) : random(randomSource) {}

// Track generation.

Layout Board::ChooseLayout(int forLevel) {
    // Each call takes one number from the source, so the order of the calls is part of the result:
    // reordering the statements below would give other tracks for the same random numbers.
    auto draw = [this](int modulus) { return random.Next() % modulus; };
    auto coin = [&draw] { return draw(2); };

    // Up to six slots of event-set numbers, -1 for empty, filled in the
    // order the draws are taken.
    int slots[6] = {-1, -1, -1, -1, -1, -1};
    Layout layout;
    switch (forLevel) {
        case 0:
            layout.path = 0;
            slots[0] = draw(3);
            slots[1] = 3 + draw(3);
            slots[2] = 6 + draw(3);
            break;
        case 1:
            if (coin() == 0) {
                // The coin settles the path together with the one set that belongs to it; slots 0
                // and 2 are drawn from the same sets on either path.
                layout.path = 1;
                slots[1] = 14 + draw(4);
            } else {
                layout.path = 2;
                slots[1] = 23 + draw(4);
            }
            slots[0] = 9 + draw(5);
            slots[2] = 18 + draw(5);
            break;
        case 2:
            if (coin() == 0) {
                layout.path = 3;
                slots[0] = 27 + draw(5);
            } else {
                layout.path = 4;
                slots[0] = 32 + draw(5);
            }
            slots[1] = 37 + draw(5);
            slots[2] = 42 + draw(5);
            break;
        case 3:
            // The first coin picks the early stretch and its sets, the second
            // the late stretch and its sets.
            if (coin() == 0) {
                layout.path = 5;
                slots[0] = 47 + draw(5);
                slots[1] = 52 + draw(5);
            } else {
                layout.path = 7;
                slots[0] = 67 + draw(5);
                slots[1] = 72 + draw(5);
            }
            if (coin() == 0) {
                slots[2] = 57 + draw(5);
                slots[3] = 62 + draw(5);
            } else {
                // The path is 5 or 7 from the first coin, so the two coins together reach 5 to 8;
                // two nonzero coins give 8.
                layout.path += 1;
                slots[2] = 77 + draw(5);
                slots[3] = 82 + draw(5);
            }
            break;
        case 4:
            if (coin() == 0) {
                layout.path = 9;
                slots[0] = 87 + draw(5);
            } else {
                layout.path = 11;
                slots[0] = 92 + draw(5);
            }
            if (coin() == 0) {
                // Slots 2 and 4 hang on the same coin and must stay paired with the path, which
                // ends up between 9 and 12. Slots 1 and 3 serve all four paths.
                slots[2] = 103 + draw(5);
                slots[4] = 123 + draw(5);
            } else {
                layout.path += 1;
                slots[2] = 108 + draw(5);
                slots[4] = 128 + draw(5);
            }
            slots[1] = 97 + draw(5);
            slots[3] = 113 + draw(5);
            break;
        default:
            break;
    }

    for (int set : slots) {
        // The first empty slot ends the list, so a level has to fill its slots without a gap from
        // 0 on, in whatever order it draws them.
        if (set < 0) break;
        for (const TrackEvent& event : EventSets[set]) layout.events.Append(event);
    }
    return layout;
}

void Board::Generate(int newLevel) {
    level = newLevel;
    rows = TrackRows[level];
    // Only the first n squares belong to this level. Those beyond may keep an earlier level's
    // contents, but DrawChildren stops at n too.
    const int n = GridColumns * rows;

    for (int k = 0; k < n; ++k) {
        Square& square = squares[k];
        square.ClearConnectors();
        square.SetKind(SquareKind::Blank, 0);
        // Squares lie row by row: k = GridColumns is the first square of the second row.
        square.SetPosition(GridMargin + CellPitch * (k % GridColumns),
                           GridMargin + CellPitch * (k / GridColumns));
    }

    const Layout layout = ChooseLayout(level);
    // cells lists grid indices in track order, so neighbours on the track are neighbours in cells,
    // not in squares.
    const auto cells = TrackPaths[layout.path].first(n);

    // Link takes the next square, then the previous one. The two ends are linked outside the loop
    // because each lacks one neighbour.
    squares[cells[0]].Link(&squares[cells[1]], nullptr);
    for (int i = 1; i < n - 1; ++i)
        squares[cells[i]].Link(&squares[cells[i + 1]], &squares[cells[i - 1]]);
    squares[cells[n - 1]].Link(nullptr, &squares[cells[n - 2]]);

    squares[cells[0]].SetKind(SquareKind::Start, 0);
    // The goal is the last square but one. The Void after it gives a piece with steps left
    // somewhere to glide to, which Update reports as PastGoal.
    squares[cells[n - 2]].SetKind(SquareKind::Goal, 0);
    Square& beyondGoal = squares[cells[n - 1]];
    beyondGoal.SetKind(SquareKind::Void, 0);
    beyondGoal.ClearConnectors();

    for (int i = 0; i < layout.events.count; ++i) {
        const TrackEvent& event = layout.events.events[i];
        squares[event.cell].SetKind(event.kind, event.amount);
    }

    // The piece starts on grid square 0, so a path has to begin at cell 0 for it to stand on the
    // Start square.
    current = &squares[0];
    piece.SetPosition(current->X(), current->Y());
    total = 30;
    pushed = false;
    moving = false;
    scrollOffset = 0;
    camera = 0;
}

// Display and scrolling.

void Board::DrawBackground(Surface& surface, int, int) {
    FillRect(surface, BandRect, BandColour);
    FillRect(surface, FrameRect, FrameColour);
}

void Board::InvalidateChildren() {
    piece.Invalidate();
    for (Square& square : squares) square.Invalidate();
    Invalidate();
}

void Board::DrawChildren(Surface& surface, int x, int y) {
    // The whole track is drawn into the band, and the copy at the end brings the viewport's share
    // of it into view, starting camera pixels down.
    const int originX = x + BandRect.left;
    const int originY = y + BandRect.top;
    const int n = GridColumns * rows;
    for (int k = 0; k < n; ++k) squares[k].Render(surface, originX, originY);
    // Marked for redrawing each time and rendered after the squares, so that the piece lies on top
    // of them.
    piece.Invalidate();
    piece.Render(surface, originX, originY);
    surface.BlockCopy(BandRect.left, BandRect.top + camera, ViewportRect.Width(),
                      ViewportRect.Height(), ViewportRect.left, ViewportRect.top);
}

void Board::UpdateCamera() {
    // Puts the piece at half the viewport's height, shifted by the manual scroll, before the ends
    // of the track limit it.
    const int wanted = piece.Y() + scrollOffset - ViewportRect.Height() / 2;
    // The track is rows * 70 + 40 high: a 30 margin above, 20 below.
    const int trackHeight = rows * CellPitch + 40;
    // With 10 rows the track is 740 high; a viewport of 500 would then stop the camera at 240.
    const int lowest = trackHeight - ViewportRect.Height();
    camera = wanted < 0 ? 0 : std::min(wanted, lowest);
}

bool Board::ManualScroll(int towards) {
    // One scroll runs at a time, by one square's pitch; towards is 1 or -1. At a limit only the
    // way back is open. The result tells whether a scroll began.
    if (scrolling) return false;
    if (scrollOffset >= MaxScroll && towards == 1) return false;
    if (scrollOffset <= -MaxScroll && towards == -1) return false;
    scrollTween.Begin(scrollOffset, scrollOffset + CellPitch * towards, ScrollTicks, 0);
    scrolling = true;
    return true;
}

BoardResult Board::ScrollStep() {
    if (scrolling) {
        const bool running = scrollTween.Step(1);
        // Read after the last step too, so that the offset ends on the tween's final value.
        scrollOffset = scrollTween.Value();
        if (!running) scrolling = false;
        UpdateCamera();
    }
    return BoardResult::NoEvent;
}

// The piece's movement.

void Board::StartMove(CommandCode code) {
    // A command that is no number, or one that comes during a move or push, changes nothing.
    if (!IsNumber(code) || moving) return;
    stepsLeft = NumberOf(code);
    moving = true;
    direction = Direction::Forward;
    // The level's time is shared among the steps, so a long move takes about as long as a short
    // one: with moveTenths 30, 3 steps get 600 / 30 = 20 ticks each and 7 steps get 600 / 70,
    // rounded down to 8. The step count divides, so it must not be 0.
    ticksPerSquare = LevelTable[level].moveTenths * 20 / (stepsLeft * 10);
    const Point offset = current->OffsetTo(Direction::Forward);
    piece.MoveBy(offset.x, offset.y, ticksPerSquare);
}

BoardResult Board::Update() {
    if (moving) {
        const bool gliding = piece.StepMove();
        UpdateCamera();
        // The squares around the piece are drawn anew as it glides over them.
        current->InvalidateNeighbours();
        if (!gliding) {
            --stepsLeft;
            // current changes only when a glide ends. A backward push must therefore not be longer
            // than the track behind it, as the neighbour is used at once.
            current = current->Neighbour(direction);
            // Checked on every square reached: no move can pass the goal.
            if (current->Kind() == SquareKind::Void) {
                // Tested before stepsLeft: from the square before the goal, 1 step reaches the
                // goal, while 2 or more end here.
                moving = false;
                piece.SetColour(Piece::Carry::Plain);
                return BoardResult::PastGoal;
            }
            if (stepsLeft > 0) {
                const Point offset = current->OffsetTo(direction);
                piece.MoveBy(offset.x, offset.y, ticksPerSquare);
            } else {
                return StopOnCurrent();
            }
        }
    }
    return ScrollStep();
}

BoardResult Board::StopOnCurrent() {
    moving = false;
    piece.SetColour(Piece::Carry::Plain);
    // These three kinds count at the end of a push as well, since they are handled before pushed
    // is looked at.
    switch (current->Kind()) {
        case SquareKind::Goal:
            return BoardResult::ReachedGoal;
        case SquareKind::Rest:
            total += current->TakePoints();
            pushed = false;
            return BoardResult::RestFor(current->Amount());
        case SquareKind::KnockOut:
            return BoardResult::KnockedOut;
        default:
            break;
    }
    // The end of a push earns nothing and pushes no further.
    if (pushed) {
        // Without this stop, an Advance and a Back square leading to each other could send the
        // piece to and fro without end.
        pushed = false;
        return BoardResult::MoveDone;
    }
    // A pushing square pays its points here, before the push starts.
    total += current->TakePoints();
    if (current->Kind() == SquareKind::Advance) {
        StartPush(Direction::Forward, Piece::Carry::Advancing);
        // The move is still going on, so the caller hears of its end only when the push has
        // stopped.
        return BoardResult::NoEvent;
    }
    if (current->Kind() == SquareKind::Back) {
        StartPush(Direction::Backward, Piece::Carry::GoingBack);
        return BoardResult::NoEvent;
    }
    pushed = false;
    return BoardResult::MoveDone;
}

void Board::StartPush(Direction towards, Piece::Carry carry) {
    pushed = true;
    moving = true;
    // Taken from the pushing square while current still points to it. It must not be 0, since it
    // divides the push time below.
    stepsLeft = current->Amount();
    direction = towards;
    ticksPerSquare = LevelTable[level].pushTenths * 20 / (stepsLeft * 10);
    const Point offset = current->OffsetTo(towards);
    piece.MoveBy(offset.x, offset.y, ticksPerSquare);
    piece.SetColour(carry);
}

}  // namespace kopa
