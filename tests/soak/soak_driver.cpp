/*
 * Plays games at random against a GameController, one tick at a time, and compares every answer
 * with what the rules allow. Each step may restart at the title, sends a deliberate input and some
 * noise, ticks once and sometimes paints. The driver keeps its own count of cleared levels, best
 * scores, refused choices and idle beats, and the last known bytes of the progress file, and the
 * controller must agree with them. The first broken rule is written to failure with the seed and
 * tick, and from then on every step returns false, so a run stops there and can be repeated from
 * its seed.
 */
#include "soak/soak_driver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "board/square_kind.h"
#include "board/track_tables.h"
#include "play/turn_clock.h"
#include "progress/progress_codec.h"
#include "progress/progress_tables.h"
#include "scene/command_code.h"
#include "support/best_scores.h"
#include "support/move_planner.h"

namespace kopa::soak {

namespace {

const char* ModeName(ControllerMode mode) {
    switch (mode) {
        case ControllerMode::Title:
            return "Title";
        case ControllerMode::Switching:
            return "Switching";
        case ControllerMode::Playing:
            return "Playing";
        case ControllerMode::GameEnded:
            return "GameEnded";
        case ControllerMode::Records:
            return "Records";
        case ControllerMode::LeavingRecords:
            return "LeavingRecords";
    }
    // CheckTick words its messages before Check has tested the mode's number, so a value outside
    // the enum can still get here.
    return "unknown";
}

// The other three modes wait on a countdown. Check ties this split to the countdown and the
// pending action, and CheckTick expects 1 to 60 ticks left in any mode not named here.
bool AcceptsInput(ControllerMode mode) {
    return mode == ControllerMode::Title || mode == ControllerMode::Playing ||
           mode == ControllerMode::Records;
}

// A best score as the progress file holds it.
int Held(int score) {
    // Only the top is capped: 120 is held as 99, while the -1 of a level without a record passes
    // through unchanged.
    return score > 99 ? 99 : score;
}

// Box i stands for the choice i + 1, so the callers look for index choice - 1.
int LitBoxes(const NumberPad& pad) {
    int lit = 0;
    for (int i = 0; i < 6; ++i) lit += pad.IsLit(i) ? 1 : 0;
    return lit;
}

std::string BestText(const PerLevel<int>& scores) {
    std::string text;
    for (int score : scores) text += (text.empty() ? "" : " ") + std::to_string(score);
    return text;
}

}  // namespace

// The game and the player draw from two generators, both started from the one seed. A draw for the
// input therefore never uses up a number of the game's, and the same seed gives the same run.
SoakDriver::SoakDriver(std::uint32_t seedValue, std::string path)
    : seed(seedValue),
      progressPath(std::move(path)),
      gameRandom(seedValue),
      input(seedValue ^ 0x9E3779B9u),
      controller(std::make_unique<GameController>(gameRandom, progressPath)) {
    event = "the first paint";
    // The run has to begin from defaults just written. The driver's own cleared levels and best
    // scores are not read from the file, so a load that applied earlier progress would put the two
    // at odds from the start.
    if (controller->LoadProgress() != ProgressFile::LoadResult::WroteDefaults) {
        Fail("the first load did not write a new progress file");
        return;
    }
    // These bytes are the baseline for every later look at the file: a lost game or a restart must
    // leave them as they are, a cleared game must change them.
    fileBytes = ReadFile();
    const ProgressCodec::Decoded decoded =
        ProgressCodec::Decode(fileBytes.data(), fileBytes.size());
    if (fileBytes.size() != progress::FileSize ||
        decoded.verdict != ProgressCodec::Verdict::Sound) {
        Fail("the new progress file does not read back");
        return;
    }
    controller->Render(surface);
    NewStyle();
    Check("the first paint");
}

// A failure in the constructor is still in force here, so Step refuses the first tick, and with
// zero ticks the last line reports it. The tally gets its cleared levels and best scores only when
// all the ticks have passed.
bool SoakDriver::Run(std::int64_t ticks) {
    for (std::int64_t i = 0; i < ticks; ++i)
        if (!Step()) return false;
    tally.clearedLevels = clearedLevels;
    tally.best = best;
    return failure.empty();
}

bool SoakDriver::Step() {
    if (!failure.empty()) return false;
    // A restart is tried only on the title, where no game is open that the new controller would
    // lose.
    if (controller->Mode() == ControllerMode::Title && input.OneIn(1000) && !Restart())
        return false;
    if (!Play()) return false;
    if (input.OneIn(noiseOdds) && !Noise()) return false;

    // Taken after the inputs and just before the tick, so that CheckTick sees only what the tick
    // itself changed.
    const Before before = Now();
    event = "tick";
    // Tick returns false when the save after a cleared game failed, and SaveFailure then holds the
    // path and the error. The tick is counted before it is judged, so a failure message includes
    // it.
    const bool saved = controller->Tick();
    ++tick;
    ++tally.ticks;
    if (!saved)
        return Fail("the save after a cleared game failed: " + controller->SaveFailure().path +
                    ": " + controller->SaveFailure().error.message());
    if (!CheckTick(before)) return false;

    // Only about a third of the ticks are painted, so the rules are tried with several ticks
    // between paints as well as with a paint after each. Check then shows that painting has broken
    // none of them.
    if (input.OneIn(3)) {
        event = "paint";
        controller->Render(surface);
        ++tally.renders;
        if (!Check("a paint")) return false;
    }
    return true;
}

// The values go into Before by position, so this list and the struct's members have to change
// together.
SoakDriver::Before SoakDriver::Now() const {
    const GameScene& game = controller->Game();
    return {controller->Mode(),         controller->Countdown(), controller->Pending(),
            game.Clock().State(),       game.Clock().Running(),  game.Clock().Remaining(),
            game.Clock().ScoreAdjust(), game.Track().Moving()};
}

// Returns false in every case, so that a check can end with "return Fail(...)". The first failure
// is kept, since later ones may only follow from it. The state in the message is read from the
// current controller at the moment of the call.
bool SoakDriver::Fail(const std::string& what) {
    if (!failure.empty()) return false;
    const GameController& c = *controller;
    failure = "soak seed " + std::to_string(seed) + ", tick " + std::to_string(tick) + ", after " +
              event + ": " + what + " [mode " + std::to_string(static_cast<int>(c.Mode())) +
              ", countdown " + std::to_string(c.Countdown()) + ", pending " +
              std::to_string(static_cast<int>(c.Pending())) + ", level " +
              std::to_string(c.Game().Level()) + "]";
    return false;
}

// The standing rules.

bool SoakDriver::Check(const char* after) {
    // These rules hold between any two calls on the controller, whatever happened before, so
    // inputs, ticks, paints and restarts all end here. Nothing is changed. The driver's expected
    // values must be brought up to date before the call, or a rightful change is reported as a
    // fault.
    const GameController& c = *controller;
    const std::string where = std::string(" (after ") + after + ")";
    const int modeValue = static_cast<int>(c.Mode());
    // Tested by number and first of all, because the comparisons below would take a stray value
    // for a waiting mode on the title scene.
    if (modeValue != 0 && modeValue != 1 && modeValue != 4 && modeValue != 5 && modeValue != 8 &&
        modeValue != 9)
        return Fail("mode " + std::to_string(modeValue) + " is none of the six" + where);

    // The scene stays in place while a countdown runs: Switching still shows the title, GameEnded
    // the game and LeavingRecords the records.
    const Scene* expected = &c.Title();
    if (c.Mode() == ControllerMode::Playing || c.Mode() == ControllerMode::GameEnded)
        expected = &c.Game();
    else if (c.Mode() == ControllerMode::Records || c.Mode() == ControllerMode::LeavingRecords)
        expected = &c.Records();
    if (c.CurrentScene() != expected)
        return Fail(std::string("the current scene does not match mode ") + ModeName(c.Mode()) +
                    where);

    // The two must agree in both directions. A mode that takes input has countdown 0 and nothing
    // pending, and a waiting mode has at least one of them set. The tests below then narrow down
    // which action each waiting mode may have.
    const bool idle = c.Countdown() == 0 && c.Pending() == PendingAction::None;
    if (AcceptsInput(c.Mode()) != idle)
        return Fail(std::string("mode ") + ModeName(c.Mode()) + " with countdown " +
                    std::to_string(c.Countdown()) + " and pending action " +
                    std::to_string(static_cast<int>(c.Pending())) + where);
    if (c.Countdown() < 0 || c.Countdown() > 60)
        return Fail("countdown " + std::to_string(c.Countdown()) + " out of range" + where);
    if (c.Mode() == ControllerMode::Switching && c.Pending() != PendingAction::StartGame &&
        c.Pending() != PendingAction::RefreshTitle && c.Pending() != PendingAction::ShowRecords)
        return Fail("Switching toward no title action" + where);
    if ((c.Mode() == ControllerMode::GameEnded || c.Mode() == ControllerMode::LeavingRecords) &&
        c.Pending() != PendingAction::ReturnToTitle)
        return Fail(std::string(ModeName(c.Mode())) + " without a return to the title" + where);

    const GameScene& game = c.Game();
    const Board& board = game.Track();
    if (game.Level() < 0 || game.Level() > 4)
        return Fail("game level " + std::to_string(game.Level()) + where);
    // The range is tested before TrackRows is indexed with the level, and the short circuit keeps
    // a bad level from reading outside the table.
    if (board.Level() < 0 || board.Level() > 4 || board.Rows() != TrackRows[board.Level()])
        return Fail("board level " + std::to_string(board.Level()) + " with " +
                    std::to_string(board.Rows()) + " rows" + where);
    if ((c.Mode() == ControllerMode::Playing || c.Mode() == ControllerMode::GameEnded) &&
        board.Level() != game.Level())
        return Fail("the board's level is not the game's" + where);
    // Current() has to refer to an element of Squares() itself for this subtraction to give an
    // index. The limit is the number of squares in the rows in use, so the last valid index is
    // GridColumns * Rows() - 1.
    const std::ptrdiff_t index = &board.Current() - board.Squares().data();
    if (index < 0 || index >= GridColumns * board.Rows())
        return Fail("the current square " + std::to_string(index) + " is off the track" + where);
    // Only an idle piece is held to its square, as a moving one may be anywhere between two.
    if (!board.Moving() && (board.PlayerPiece().X() != board.Current().X() ||
                            board.PlayerPiece().Y() != board.Current().Y()))
        return Fail("the idle piece at (" + std::to_string(board.PlayerPiece().X()) + ", " +
                    std::to_string(board.PlayerPiece().Y()) + ") is not on its square at (" +
                    std::to_string(board.Current().X()) + ", " +
                    std::to_string(board.Current().Y()) + ")" + where);
    const int lowest = board.Rows() * Board::CellPitch - 260;
    if (board.Camera() < 0 || board.Camera() > lowest)
        return Fail("camera " + std::to_string(board.Camera()) + " outside 0 to " +
                    std::to_string(lowest) + where);
    if (board.ScrollOffset() < -Board::MaxScroll || board.ScrollOffset() > Board::MaxScroll)
        return Fail("scroll offset " + std::to_string(board.ScrollOffset()) + where);
    // The remainder of a negative offset is zero or negative in C++, so comparing with 0 serves
    // scrolling in both directions. At rest the offset is a whole number of rows.
    if (!board.Scrolling() && board.ScrollOffset() % Board::CellPitch != 0)
        return Fail("resting scroll offset " + std::to_string(board.ScrollOffset()) +
                    " between rows" + where);
    // Relies on Waiting being the first and Resting the last state in the enum's order. A state
    // added outside that range would be reported here.
    if (game.Clock().State() < ClockState::Waiting || game.Clock().State() > ClockState::Resting)
        return Fail("clock state " + std::to_string(static_cast<int>(game.Clock().State())) +
                    where);

    const TitleScene& title = c.Title();
    const LevelSelector& selector = title.Selector();
    if (title.ClearedLevels() < 0 || title.ClearedLevels() > LevelCount)
        return Fail("cleared levels " + std::to_string(title.ClearedLevels()) + where);
    // The level after the last cleared one may be selected, counted from 0. With 2 levels cleared
    // the top index is 2, the third level; with all of them cleared it stays at LevelCount - 1.
    // With none cleared the top is 0 and the selector is not shown.
    if (selector.MaxLevel() != std::min(title.ClearedLevels(), LevelCount - 1) ||
        selector.SelectedLevel() < 0 || selector.SelectedLevel() > selector.MaxLevel() ||
        selector.Shown() != (title.ClearedLevels() > 0 ? 1 : 0))
        return Fail("level selector " + std::to_string(selector.SelectedLevel()) + " of " +
                    std::to_string(selector.MaxLevel()) + " with " +
                    std::to_string(title.ClearedLevels()) + " levels cleared" + where);
    const int recordsState = static_cast<int>(title.RecordsButton().State());
    // Compares two truths, so it fails both when the button opens too early and when it stays shut
    // after the last level.
    if ((recordsState >= 1) != (title.ClearedLevels() >= LevelCount))
        return Fail("records button " + std::to_string(recordsState) + " with " +
                    std::to_string(title.ClearedLevels()) + " levels cleared" + where);

    // A cleared game raises the expected value in CheckGameEnd, which CheckTick calls before this
    // check. Any difference left here came from something else.
    if (title.ClearedLevels() != clearedLevels)
        return Fail("cleared levels went from " + std::to_string(clearedLevels) + " to " +
                    std::to_string(title.ClearedLevels()) + " outside a cleared game" + where);
    for (int i = 0; i < LevelCount; ++i) {
        if (c.Records().Best(i) < best[i])
            return Fail("the best score of level " + std::to_string(i + 1) + " fell from " +
                        std::to_string(best[i]) + " to " + std::to_string(c.Records().Best(i)) +
                        where);
        // A fall has its own message above, so this one catches a rise that no cleared game
        // accounts for.
        if (c.Records().Best(i) != best[i])
            return Fail("the best score of level " + std::to_string(i + 1) +
                        " changed outside a cleared game" + where);
    }
    return true;
}

// Judges one key or click by the mode it met. Each case returns true for the changes allowed
// there, and whatever breaks out of the switch ends in the common message at the bottom. The
// choice is 1 to 6 for an input that names a number box, else 0.
bool SoakDriver::CheckInput(const Before& before, const char* what, int choice) {
    if (!Check(what)) return false;
    const Before after = Now();
    const GameController& c = *controller;
    switch (before.mode) {
        case ControllerMode::Title:
            // Nothing more to test: Check has already required countdown 0 and no pending action
            // on the title.
            if (after.mode == ControllerMode::Title) return true;
            if (after.mode != ControllerMode::Switching) break;
            if (after.pendingAction == PendingAction::StartGame && after.countdown == 10) {
                // The game's level is set when START is taken, not when the 10 ticks have run out,
                // so it can be compared at once.
                if (c.Game().Level() != c.Title().Selector().SelectedLevel())
                    return Fail("START set level " + std::to_string(c.Game().Level()) +
                                " with level " +
                                std::to_string(c.Title().Selector().SelectedLevel()) + " selected");
                return true;
            }
            if (after.pendingAction == PendingAction::RefreshTitle && after.countdown == 4)
                return true;
            if (after.pendingAction == PendingAction::ShowRecords && after.countdown == 6) {
                if (clearedLevels < LevelCount)
                    return Fail("the records opened before the last level");
                return true;
            }
            break;
        case ControllerMode::Playing:
            // An input never ends a game by itself; only a tick may do that.
            if (after.mode == ControllerMode::Playing) return CheckChoice(before, choice);
            break;
        case ControllerMode::Records:
            if (after.mode == ControllerMode::Records) return true;
            if (after.mode == ControllerMode::LeavingRecords &&
                after.pendingAction == PendingAction::ReturnToTitle && after.countdown == 6)
                return true;
            break;
        // While a countdown runs, inputs are ignored: the mode, the ticks left and the pending
        // action all stay as they were.
        default:
            if (after.mode == before.mode && after.countdown == before.countdown &&
                after.pendingAction == before.pendingAction)
                return true;
            break;
    }
    return Fail(std::string("an input took mode ") + ModeName(before.mode) + " to " +
                ModeName(after.mode) + " with pending action " +
                std::to_string(static_cast<int>(after.pendingAction)) + " in " +
                std::to_string(after.countdown) + " ticks");
}

// An input during play has three outcomes: it chose nothing and the turn is untouched, it started
// a move, or it was refused at the cost of a point. The clock's state before the input decides
// between the last two.
bool SoakDriver::CheckChoice(const Before& before, int choice) {
    const GameScene& game = controller->Game();
    const int lit = LitBoxes(game.Pad());
    if (choice == 0) {
        if (game.Clock().State() != before.clockState ||
            game.Clock().ScoreAdjust() != before.scoreAdjust ||
            game.Track().Moving() != before.moving)
            return Fail("an input that chose nothing changed the turn");
        return CheckTurn();
    }
    // A choice of 3 must leave the clock in Chosen, the piece moving with 3 steps left, box index
    // 2 lit and no other box, and no points taken off.
    if (before.clockState == ClockState::Opening || before.clockState == ClockState::Due) {
        if (game.Clock().State() != ClockState::Chosen || !game.Track().Moving() ||
            game.Track().StepsLeft() != choice || !game.Pad().IsLit(choice - 1) || lit != 1 ||
            game.Clock().ScoreAdjust() != before.scoreAdjust)
            return Fail("the choice of " + std::to_string(choice) + " in clock state " +
                        std::to_string(static_cast<int>(before.clockState)) +
                        " did not start its move");
    } else {
        // Counted before CheckTurn runs, because that compares the clock's whole deduction with
        // this count. The third refusal takes ScoreAdjust from -2 to -3.
        ++refusals;
        if (game.Clock().State() != before.clockState || game.Track().Moving() != before.moving ||
            game.Clock().ScoreAdjust() != before.scoreAdjust - 1)
            return Fail("the refused choice of " + std::to_string(choice) + " in clock state " +
                        std::to_string(static_cast<int>(before.clockState)) +
                        " did not cost exactly one point");
    }
    return CheckTurn();
}

bool SoakDriver::CheckTurn() {
    // During play: a move runs only after a choice, with its box lit until
    // it ends; the clock waits only on a move; the points taken off so far
    // are the refused choices.
    const GameScene& game = controller->Game();
    // CheckTick calls this after every tick, whatever the mode, and the turn rules hold only
    // during play.
    if (controller->Mode() != ControllerMode::Playing) return true;
    const int lit = LitBoxes(game.Pad());
    const ClockState state = game.Clock().State();
    if (lit != (game.Track().Moving() ? 1 : 0))
        return Fail(std::to_string(lit) + " boxes lit with moving " +
                    std::to_string(game.Track().Moving()));
    // Together with the next test: a moving piece means Chosen or Waiting, and Waiting means a
    // moving piece. Chosen without a move is allowed.
    if (game.Track().Moving() && state != ClockState::Chosen && state != ClockState::Waiting)
        return Fail("the piece moves in clock state " + std::to_string(static_cast<int>(state)));
    if (!game.Track().Moving() && state == ClockState::Waiting)
        return Fail("the clock waits on no move");
    if (!game.Clock().Running()) return Fail("the clock stopped during play");
    if (game.Clock().ScoreAdjust() != -refusals)
        return Fail("the clock took off " + std::to_string(-game.Clock().ScoreAdjust()) +
                    " points for " + std::to_string(refusals) + " refused choices");
    // The driver's own count goes up in CheckTick when a tick begins with the clock running, in
    // Opening and with nothing remaining, that is, when a beat ends without a choice.
    if (game.Clock().IdleBeats() != idleBeats)
        return Fail("the clock counted " + std::to_string(game.Clock().IdleBeats()) +
                    " beats before the first choice, not " + std::to_string(idleBeats));
    return true;
}

// Compares the state just before the tick with the state after it. A countdown above 1 may only go
// down by one, a countdown of 1 must carry out its pending action, and with no countdown only a
// game in play may change its mode.
bool SoakDriver::CheckTick(const Before& before) {
    const Before after = Now();
    const GameController& c = *controller;
    if (!AcceptsInput(before.mode) && (before.countdown <= 0 || before.countdown > 60))
        return Fail("a waiting mode had countdown " + std::to_string(before.countdown));

    // So a START taken with countdown 10 shows 9 after the next tick, and the mode changes on the
    // tenth.
    if (before.countdown > 1) {
        if (after.mode != before.mode || after.countdown != before.countdown - 1 ||
            after.pendingAction != before.pendingAction)
            return Fail(std::string("mode ") + ModeName(before.mode) + " with " +
                        std::to_string(before.countdown) + " ticks to go became " +
                        ModeName(after.mode) + " with " + std::to_string(after.countdown));
    } else if (before.countdown == 1) {
        ControllerMode expected = ControllerMode::Title;
        switch (before.pendingAction) {
            case PendingAction::StartGame:
                expected = ControllerMode::Playing;
                break;
            case PendingAction::ShowRecords:
                expected = ControllerMode::Records;
                break;
            case PendingAction::ReturnToTitle:
            case PendingAction::RefreshTitle:
                expected = ControllerMode::Title;
                break;
            case PendingAction::None:
                return Fail("a countdown ran out on no action");
        }
        if (after.mode != expected)
            return Fail(std::string("pending action ") +
                        std::to_string(static_cast<int>(before.pendingAction)) + " led to mode " +
                        ModeName(after.mode));
        // gameOpen pairs each start with exactly one end. The counts of refusals and idle beats
        // begin again with the game, and the cleared target makes the next visit to the title pick
        // a new one.
        if (before.pendingAction == PendingAction::StartGame) {
            if (gameOpen) return Fail("a game started while another was open");
            gameOpen = true;
            refusals = 0;
            idleBeats = 0;
            ++tally.gamesStarted;
            ++tally.startedByLevel[static_cast<std::size_t>(c.Game().Level())];
            targetLevel = -1;
        } else if (before.pendingAction == PendingAction::ReturnToTitle) {
            if (gameOpen) return Fail("the title returned during a game");
            NewStyle();
        } else if (before.pendingAction == PendingAction::ShowRecords) {
            ++tally.recordsShown;
        }
    } else if (before.mode == ControllerMode::Playing) {
        // The board moves first, but only a choice ends the opening beats.
        if (before.clockRunning && before.clockRemaining == 0 &&
            before.clockState == ClockState::Opening)
            ++idleBeats;
        if (after.mode == ControllerMode::GameEnded) {
            if (after.pendingAction != PendingAction::ReturnToTitle || after.countdown != 60)
                return Fail("a game ended without the return to the title in 60 ticks");
            if (!CheckGameEnd()) return false;
        } else if (after.mode != ControllerMode::Playing) {
            return Fail(std::string("a game went to mode ") + ModeName(after.mode));
        }
    } else if (after.mode != before.mode) {
        // Without a countdown, the title and the records stay until an input leaves them.
        return Fail(std::string("a tick took mode ") + ModeName(before.mode) + " to " +
                    ModeName(after.mode) + " with nothing pending");
    }
    // Comes last because CheckGameEnd may just have raised the expected levels and scores that
    // Check compares.
    return Check("a tick") && CheckTurn();
}

// Called on the tick that takes a game from Playing to GameEnded. The square under the piece tells
// the outcome: the goal means a cleared game, which must update the records and the file, and
// anything else a lost one, which must leave the file alone.
bool SoakDriver::CheckGameEnd() {
    if (!gameOpen) return Fail("a game ended that had not started, or ended twice");
    gameOpen = false;
    const GameController& c = *controller;
    const GameScene& game = c.Game();
    const Board& board = game.Track();
    if (board.Moving()) return Fail("a game ended with the piece still moving");
    if (game.Clock().Running()) return Fail("a game ended with the clock running");
    const int level = game.Level();

    // The square is asked before the clock. A clock in Waiting with the piece at rest, which
    // CheckTurn refuses during play, is the mark of a game lost on time. An end that fits none of
    // the three is a failure.
    if (board.Current().Kind() != SquareKind::Goal) {
        if (board.Current().Kind() == SquareKind::Void)
            ++tally.lostPastGoal;
        else if (board.Current().Kind() == SquareKind::KnockOut)
            ++tally.lostKnockedOut;
        else if (game.Clock().State() == ClockState::Waiting)
            ++tally.lostOnTime;
        else
            return Fail("a game ended on a square of kind " +
                        std::to_string(static_cast<int>(board.Current().Kind())) +
                        " with the clock in state " +
                        std::to_string(static_cast<int>(game.Clock().State())));
        if (ReadFile() != fileBytes) return Fail("a lost game changed the progress file");
        return true;
    }

    ++tally.cleared;
    ++tally.clearedByLevel[static_cast<std::size_t>(level)];
    // The score as the controller took it: the board's total and the clock's share.
    const int score = board.Total() + game.Clock().FinalAdjustment();
    // Each opening beat let pass costs two points, but no more than five are charged. With 3
    // refusals and 7 beats, ScoreAdjust is -3 and FinalAdjustment is -3 - 2 * 5 = -13. The beats
    // show only in the final figure.
    const int idleCharged = std::min(idleBeats, 5);
    if (game.Clock().ScoreAdjust() != -refusals ||
        game.Clock().FinalAdjustment() != -refusals - 2 * idleCharged)
        return Fail("a cleared game's clock took off " +
                    std::to_string(-game.Clock().FinalAdjustment()) + " points for " +
                    std::to_string(refusals) + " refused choices and " + std::to_string(idleBeats) +
                    " opening beats");
    tally.lowestScore = std::min(tally.lowestScore, score);
    tally.highestScore = std::max(tally.highestScore, score);
    // Clearing an old level again takes nothing away: with 3 levels cleared, level index 1 leaves
    // 3, while index 3 makes it 4.
    const int wantCleared = std::max(clearedLevels, level + 1);
    PerLevel<int> wantBest = best;
    // Only a higher score replaces the old one. A first score of 0 beats the -1 of an empty
    // record, but a score of -4 does not.
    if (score > wantBest[static_cast<std::size_t>(level)])
        wantBest[static_cast<std::size_t>(level)] = score;
    if (c.Title().ClearedLevels() != wantCleared)
        return Fail("clearing level " + std::to_string(level + 1) + " left " +
                    std::to_string(c.Title().ClearedLevels()) + " levels cleared, not " +
                    std::to_string(wantCleared));
    if (test::BestOf(c.Records()) != wantBest)
        return Fail("after a score of " + std::to_string(score) + " on level " +
                    std::to_string(level + 1) + " the best scores are " +
                    BestText(test::BestOf(c.Records())) + ", not " + BestText(wantBest));
    // The expected values move on only once the controller has matched them, and before the file
    // is checked against them. CheckRestartSees comes second because it uses the bytes that
    // CheckSavedFile stores.
    clearedLevels = wantCleared;
    best = wantBest;
    return CheckSavedFile() && CheckRestartSees();
}

bool SoakDriver::CheckSavedFile() {
    const std::vector<unsigned char> bytes = ReadFile();
    if (bytes.size() != progress::FileSize)
        return Fail("the saved file has " + std::to_string(bytes.size()) + " bytes");
    // The bytes must differ from the last save even when the game improved neither the cleared
    // levels nor a best score.
    if (bytes == fileBytes) return Fail("a cleared game did not write the progress file");
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(bytes.data(), bytes.size());
    if (decoded.verdict != ProgressCodec::Verdict::Sound)
        return Fail("the saved file does not pass its checks");
    if (decoded.values.record.clearedLevels != clearedLevels)
        return Fail("the saved file holds " + std::to_string(decoded.values.record.clearedLevels) +
                    " levels cleared, not " + std::to_string(clearedLevels));
    // The controller keeps a score above 99 in full while the file holds 99, so the expected score
    // is capped before comparing.
    for (int i = 0; i < LevelCount; ++i)
        if (decoded.values.best[i] != Held(best[static_cast<std::size_t>(i)]))
            return Fail("the saved file holds the best scores " + BestText(decoded.values.best) +
                        ", not " + BestText(best));
    // The save writes a temporary file beside the progress file and renames it.
    const std::filesystem::path file(progressPath);
    // The dot keeps the progress file itself from matching: for brb.dat only names that begin with
    // "brb.dat." are taken for leftovers. The path needs a directory part, since listing an empty
    // parent path throws.
    const std::string temporaryPrefix = file.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(temporaryPrefix))
            return Fail("the save left " + entry.path().filename().string() + " behind");
    // Stored only after every test has passed, so that later comparisons start from a file known
    // to be sound.
    fileBytes = bytes;
    ++tally.saves;
    return true;
}

// Loads the saved file into a second controller and throws that away, while the game under test
// goes on. It has its own generator, so the look takes no numbers from the game's stream and
// leaves the run as it would have been.
bool SoakDriver::CheckRestartSees() {
    LcgRandom scratch(seed);
    GameController fresh(scratch, progressPath);
    if (fresh.LoadProgress() != ProgressFile::LoadResult::Applied)
        return Fail("a fresh controller did not load the saved file");
    if (fresh.Title().ClearedLevels() != clearedLevels ||
        fresh.Title().Selector().MaxLevel() != std::min(clearedLevels, LevelCount - 1))
        return Fail("a fresh controller sees " + std::to_string(fresh.Title().ClearedLevels()) +
                    " levels cleared, not " + std::to_string(clearedLevels));
    for (int i = 0; i < LevelCount; ++i)
        if (fresh.Records().Best(i) != Held(best[static_cast<std::size_t>(i)]))
            return Fail("a fresh controller sees the best scores " +
                        BestText(test::BestOf(fresh.Records())) + ", not " + BestText(best));
    if (ReadFile() != fileBytes) return Fail("loading a sound file changed it");
    return true;
}

// Replaces the controller as if the program had been closed and opened again, with the same
// generator going on where it was. Scores are cut to what the file holds: a best of 120 becomes
// 99, and a later 105 then counts as a new best.
bool SoakDriver::Restart() {
    event = "restart";
    auto fresh = std::make_unique<GameController>(gameRandom, progressPath);
    // The old controller is still in place here, so a failed load is reported with the old one's
    // state.
    if (fresh->LoadProgress() != ProgressFile::LoadResult::Applied)
        return Fail("a restart did not load the progress file");
    controller = std::move(fresh);
    // What the file could hold is what the new run has.
    for (int& score : best) score = Held(score);
    ++tally.restarts;
    controller->Render(surface);
    NewStyle();
    if (ReadFile() != fileBytes) return Fail("a restart changed the progress file");
    return Check("a restart");
}

// Draws a new temper for the player: the odds, one in so many, of noise, of acting on a tick and
// of a careless move. The constructor, a restart and a return to the title call it, so games
// differ in pace within one run.
void SoakDriver::NewStyle() {
    static constexpr int NoiseChoices[] = {2, 4, 16, 64, 1000};
    // The slowest player often lets a beat pass without a choice.
    static constexpr int PlayChoices[] = {2, 4, 8, 150};
    static constexpr int CarelessChoices[] = {3, 10, 50};
    // The bounds 5, 4 and 3 are the lengths of the arrays above, and an added entry is never drawn
    // until its bound grows too. The order of the draws is part of what a seed repeats.
    noiseOdds = NoiseChoices[input.Below(5)];
    playOdds = PlayChoices[input.Below(4)];
    carelessOdds = CarelessChoices[input.Below(3)];
    targetLevel = -1;
}

// Input.

bool SoakDriver::Key(CommandCode code) {
    const Before before = Now();
    event = "key " + std::to_string(static_cast<int>(code));
    controller->KeyCommand(code);
    ++tally.keys;
    // Keys that are no number pass 0, and CheckChoice then demands that the turn stays as it was.
    const int choice = IsNumber(code) ? NumberOf(code) : 0;
    return CheckInput(before, "a key", choice);
}

// The expected choice is worked out here from the coordinates alone, so the game's own hit test is
// checked against it. The region's edges do not count: x runs from 83 to 317. x = 121 gives 1 + 39
// / 40 = 1, x = 122 gives 2 and x = 317 gives 1 + 235 / 40 = 6.
bool SoakDriver::Click(int x, int y) {
    const Before before = Now();
    event = "click at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    controller->Click(x, y);
    ++tally.clicks;
    // The number boxes' hit region, each box with the gap after it.
    const int choice = 82 < x && x < 318 && 102 < y && y < 138 ? 1 + (x - 82) / 40 : 0;
    return CheckInput(before, "a click", choice);
}

// Both ends are included, hence the + 1, and right and bottom must not be less than left and top,
// as Below needs at least 1.
bool SoakDriver::ClickIn(int left, int top, int right, int bottom) {
    const int x = left + input.Below(right - left + 1);
    const int y = top + input.Below(bottom - top + 1);
    return Click(x, y);
}

bool SoakDriver::Noise() {
    // The controls' boxes, their edges and one pixel around them: START, the
    // two level arrows, the records and back buttons (one place), the row of
    // number boxes and the first box alone.
    static constexpr int HotSpots[6][4] = {
        {170, 300, 370, 350}, {198, 403, 222, 427}, {318, 403, 342, 427},
        {480, 450, 530, 480}, {82, 102, 318, 138},  {82, 102, 122, 138},
    };
    // One to three stray inputs go in before the tick, whatever the mode. They may start a game,
    // make a move or be refused, and each is judged by CheckInput just like a deliberate one.
    const int events = 1 + input.Below(3);
    for (int i = 0; i < events; ++i) {
        // Of 20 picks, 0 to 8 are keys with codes 0 to 29, 9 to 16 clicks around a control, and 17
        // to 19 clicks anywhere, negative coordinates included.
        const int pick = input.Below(20);
        bool ok = true;
        if (pick < 9) {
            ok = Key(static_cast<CommandCode>(input.Below(30)));
        } else if (pick < 17) {
            // One pixel is added on each side, so START's 170 to 370 becomes 169 to 371 and a
            // click can fall inside, on the edge or just outside.
            const int* box = HotSpots[input.Below(6)];
            ok = ClickIn(box[0] - 1, box[1] - 1, box[2] + 1, box[3] + 1);
        } else {
            ok = ClickIn(-20, -20, 579, 579);
        }
        if (!ok) return false;
    }
    return true;
}

// Makes at most one deliberate input for the mode at hand. The waiting modes get none, so only
// Noise tries inputs on them.
bool SoakDriver::Play() {
    switch (controller->Mode()) {
        case ControllerMode::Title:
            return PlayTitle();
        case ControllerMode::Playing:
            return PlayGame();
        case ControllerMode::Records:
            // True without a click in 19 of 20 ticks on average; otherwise the result of the click
            // on the back button.
            return !input.OneIn(20) || ClickIn(481, 451, 529, 479);
        default:
            return true;
    }
}

// Walks the selection toward a target level by one input a call, then starts the game. The target
// lasts from call to call, so the walk goes on over later ticks even if noise moves the selection
// in between.
bool SoakDriver::PlayTitle() {
    if (!input.OneIn(playOdds)) return true;
    const TitleScene& title = controller->Title();
    const int top = title.Selector().MaxLevel();
    // A target above the top level is picked again. Half the time it is the top itself, which
    // brings the run on to new levels; otherwise any level from 0 to the top, the top included.
    if (targetLevel < 0 || targetLevel > top)
        targetLevel = input.OneIn(2) ? top : input.Below(top + 1);
    if (title.ClearedLevels() >= LevelCount && input.OneIn(8)) return ClickIn(481, 451, 529, 479);
    const int selected = title.Selector().SelectedLevel();
    // ScrollUp and the left arrow raise the level, ScrollDown and the right arrow lower it. Key
    // and mouse are drawn evenly so that both ways in are used.
    if (selected < targetLevel)
        return input.OneIn(2) ? Key(CommandCode::ScrollUp) : ClickIn(199, 404, 221, 426);
    if (selected > targetLevel)
        return input.OneIn(2) ? Key(CommandCode::ScrollDown) : ClickIn(319, 404, 341, 426);
    return input.OneIn(2) ? Key(CommandCode::Enter) : ClickIn(171, 301, 369, 349);
}

bool SoakDriver::PlayGame() {
    const GameScene& game = controller->Game();
    // The player acts only when a choice would be taken, so refused choices come from Noise alone.
    const bool open = !game.Track().Moving() && game.Clock().TakesChoice();
    if (!open || !input.OneIn(playOdds)) return true;
    const int n = ChooseMove();
    if (input.OneIn(2)) return Key(NumberCode(n));
    // Box n begins at 82 + 40 * (n - 1), and the click may also fall in the gap after it. Box 1
    // takes x from 83 to 121; box 6 begins at 282 and is cut at 317, the last column inside the
    // region. Click turns each of these back into n.
    const int left = 82 + 40 * (n - 1);
    return ClickIn(left + 1, 103, std::min(left + 39, 317), 137);
}

int SoakDriver::ChooseMove() {
    // The goal if a move reaches it, else one that neither runs past it nor
    // knocks out, now and then any.
    const test::MovePlanner::Moves moves = test::MovePlanner::Plan(controller->Game().Track());
    // Drawn before the plan is used, so a careless player may miss even a goal within reach. This
    // brings about knock-outs and runs past the goal that careful play would avoid.
    if (input.OneIn(carelessOdds)) return 1 + input.Below(6);
    if (moves.goal > 0) return moves.goal;
    if (!moves.safe.empty())
        return moves
            .safe[static_cast<std::size_t>(input.Below(static_cast<int>(moves.safe.size())))];
    // Reached when every move runs past the goal or knocks out, and the game still needs some
    // choice to go on.
    return 1 + input.Below(6);
}

// A file that cannot be opened gives an empty vector, so its absence shows up as a wrong size or
// as changed bytes in the callers. Binary mode and the stream buffer iterators keep every byte as
// it is, whitespace included.
std::vector<unsigned char> SoakDriver::ReadFile() const {
    std::ifstream in(progressPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kopa::soak
