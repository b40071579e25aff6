#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "game/game_controller.h"
#include "gfx/random_source.h"
#include "gfx/rect.h"
#include "gfx/std_random.h"
#include "gfx/surface.h"
#include "pixels/pixel_surface.h"
#include "pixels/quarter_step.h"
#include "progress/progress_exchange.h"
#include "progress/progress_file.h"
#include "scene/command_code.h"

namespace kopa {

// One running game as a front end sees it, and the whole of what a front end
// talks to: the controller with its screens, the pixel surface it draws on,
// the 50 ms clock and what became of the progress. A front end only turns its
// toolkit's events into the calls below and shows what they report:
//
// - Start once, when the picture can first be shown: the surface is made
//   black, the progress loaded into the screens and the whole picture drawn.
// - Time: a front end with a clock of its own that beats every 50 ms calls
//   Tick at each beat, one tick a beat whatever the time. One that only knows
//   the time calls Advance with it whenever it wakes: the ticks due since the
//   last are run, at most MaxTicksAtOnce, so that a front end that stood
//   still for seconds does not drain the turn clock in one burst (the ticks
//   beyond the cap are not made up). Either way, NextDue says when the next
//   tick is due, or nothing while the game is at rest: nothing can change
//   until the player acts, and the front end stops its clock.
// - Keys (a command code from KeyTable) and clicks (in device pixels of the
//   picture) at a time; an input that wakes a game at rest starts the clock
//   afresh from that time.
// - Rescale when the screen's scale changes, in quarters (4 is one device
//   pixel a logical pixel): the whole picture is drawn anew at the new scale.
//   A front end that knows its screen's device pixel ratio calls FollowRatio
//   with it instead, and the session picks the step (QuartersAt).
// - The front end's clock runs while BeatOn says so, and stops at rest.
// - After each of these calls the report says which areas of the visible
//   picture to show anew and what became of the progress. The report and its
//   areas live in the session and stay valid until the next call; taking
//   them allocates nothing once the game has run a while.
class GameSession {
  public:
    static constexpr int TickMilliseconds = 50;
    // A second and a half: more than a hidden browser tab's timers lag (one
    // a second) and less than the shortest beat of the turn clock.
    static constexpr int MaxTicksAtOnce = 30;

    // What became of the progress in a call.
    enum class Progress {
        Unchanged,  // nothing was saved
        Saved,      // a cleared game was saved
        Deferred,   // the save waits for another copy's; it is written later
        Failed,     // the save failed: the report's path and error say why
    };

    // What the player is to be told of the progress after a call. The game
    // goes on: the front end shows SaveText's words without waiting for the
    // player to read them (one box at a time).
    enum class Notice {
        None,
        // A save failed.
        SaveFailed,
        // A save began to wait for another copy's (told once, when it
        // begins; a later deferral, after that one was written, again).
        SaveDeferred,
        // A save was written without a backup of the old record beside it
        // (told once a run).
        SavedWithoutBackup,
        // SaveBeforeQuit gave up waiting: the last progress is not saved.
        QuitUnsaved,
    };

    struct Report {
        // The parts of the visible rows drawn, in logical pixels; the front
        // end shows them from Pixels(). Empty: nothing to show.
        std::span<const Rect> drawn;
        // True when drawn is the whole visible picture.
        bool whole = false;
        // The ticks this call ran.
        int ticks = 0;
        Progress progress = Progress::Unchanged;
        // The file a save with something to tell (failed, deferred, or
        // written without a backup) was writing, and why.
        std::string path;
        std::error_code error;
        // Saved, but with no backup of the old record beside it.
        bool withoutBackup = false;
        Notice notice = Notice::None;
    };

    // `random` lays out the tracks and draws the file's filler; `progressPath`
    // is the progress file; the picture starts at `quarters` in `order`.
    GameSession(RandomSource& random, std::string progressPath, int quarters,
                PixelOrder order = PixelOrder::Xrgb);
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The first picture, at `now` (milliseconds of the front end's clock):
    // black, the progress loaded, the whole picture drawn. Returns what the
    // load did; the report shows the whole picture (nothing when the file
    // could be neither read nor written: the next tick draws it then).
    ProgressFile::LoadResult Start(double now = 0);
    bool Started() const { return started; }

    // One tick, for a front end whose clock beats every 50 ms.
    const Report& Tick() { return Run(1); }
    // Up to `count` ticks at once, whatever the time, with one picture at
    // the end; fewer when the game comes to rest or a save fails.
    const Report& Run(int count);
    // The ticks due at `now`, MaxTicksAtOnce at most.
    const Report& Advance(double now);
    // The front end stood still on purpose (a question the player answered):
    // the clock goes on from `now`, the time that passed is not the game's.
    void Resume(double now);
    // When the next tick is due on the clock Advance is given; nothing while
    // the game is at rest (or before Start).
    std::optional<double> NextDue() const;
    // Whether a front end's own clock beats: while a tick is due. It stops
    // when the game comes to rest and starts again at the next input.
    bool BeatOn() const { return NextDue().has_value(); }
    // The controller was changed from outside the session: a game that is
    // no longer at rest is awake again, its clock counting from `now`.
    void Wake(double now = 0);
    bool AtRest() const { return controller->AtRest(); }

    // A key's command; CommandCode::None does nothing.
    const Report& Key(CommandCode code, double now = 0);
    // A left press at device pixel (x, y) of the picture.
    const Report& Click(int x, int y, double now = 0);
    // The logical pixel the last press went to.
    Point LastPress() const { return lastPress; }
    // The picture at another scale, drawn anew whole; the game goes on.
    const Report& Rescale(int quarters);
    // The step a screen of device pixel ratio `ratio` draws at: the nearest
    // one (1.25 at 125 %, 1.5 at 150 %), at most the largest allowed.
    int QuartersAt(double ratio) const;
    // The largest step the picture may take (a window that has to fit its
    // screen); never less than scale 1. Takes effect at the next FollowRatio.
    void SetLargestQuarters(int largest);
    // The picture at the step of `ratio`: when that is another step than
    // before, drawn anew whole (Last() says so) and true; else nothing is
    // done and the last report stands.
    bool FollowRatio(double ratio);

    // The progress file changed from outside (another copy of the game, a
    // tab of the page): the screens show it as soon as they are at rest.
    const Report& ProgressChanged();
    // The game starts again on the title screen with what the progress file
    // holds, as if the front end had just been opened on it.
    const Report& Reopen(double now = 0);

    // The progress file's bytes as they stand; empty when there is none.
    std::vector<unsigned char> Record() const;
    // A record kept elsewhere (another tab of the page) merged into the
    // progress file so that nothing is lowered; the screens show it once they
    // are at rest. True when the file changed.
    bool TakeStored(std::span<const unsigned char> stored);
    // What to do with a file the player picked: refuse it, or which
    // questions to ask before taking it.
    ProgressExchange::PickPlan PlanPick(std::span<const unsigned char> file) const;
    // A picked file, taken once its questions were answered yes: a damaged
    // one changes nothing; a sound one becomes the progress file and the game
    // starts again on the title screen with it (the report shows it).
    // `asked`: the progress file's bytes when the player was asked about it
    // (empty when nothing was asked): what it gained since is kept over it.
    ProgressCodec::Verdict Import(std::span<const unsigned char> file, double now = 0,
                                  std::span<const unsigned char> asked = {});
    // A sound record that another copy put in place of the progress after
    // its player agreed to lower it: the progress file becomes it as it is.
    // True when the file changed.
    bool TakeReplaced(std::span<const unsigned char> stored);
    // A progress file for the player to keep: the file as it stands when it
    // is sound, else the progress in memory.
    std::vector<unsigned char> Export();

    // Whether progress waits to be saved (a save deferred while another copy
    // of the game saves).
    bool UnsavedProgress() const { return controller->UnsavedProgress(); }
    // Tries the deferred save once, without waiting (for a front end that
    // quits: it calls this until the report says Saved, or gives up).
    const Report& Flush();
    // How long a front end that quits waits for another copy's save.
    static constexpr int QuitPatienceMilliseconds = 5000;
    // Before the front end quits: a save that another copy's deferred is
    // tried again until it is written or fails, or QuitPatienceMilliseconds
    // have passed since `now`. Between tries `pause` lets a tick or so go by
    // with the front end drawn and answering, and returns the time then, on
    // the clock of `now`. The report says Unchanged (nothing was unsaved),
    // Saved, Failed, or Deferred when the wait ran out; LastSave() the rest.
    const Report& SaveBeforeQuit(double now, const std::function<double()>& pause);
    // The last save that had something to tell, in full.
    const ProgressFile::SaveResult& LastSave() const { return lastSave; }
    // The words of the last report's notice (UTF-8), empty for none:
    // `shownPath` is its path as the player knows it (the system's way of
    // writing it), `reason` its error in the player's or the system's words.
    std::string SaveText(std::string_view shownPath, std::string_view reason) const {
        return NoticeText(report.notice, shownPath, reason);
    }
    // The same for the notice `notice`.
    static std::string NoticeText(Notice notice, std::string_view shownPath,
                                  std::string_view reason);

    // The report of the last call.
    const Report& Last() const { return report; }

    int Quarters() const { return quarters; }
    const PixelSurface& Surface() const { return surface; }
    // The surface's pixels, the visible rows first, PixelWidth() a row;
    // VisiblePixelHeight() rows of them are the visible ones.
    const std::uint32_t* Pixels() const { return surface.Pixels(); }
    int PixelWidth() const { return surface.PixelWidth(); }
    int VisiblePixelHeight() const { return surface.Device(Surface::VisibleHeight); }

    GameController& Controller() { return *controller; }
    const GameController& Controller() const { return *controller; }
    const std::string& ProgressPath() const { return progressPath; }

  private:
    // Begins a report with nothing drawn.
    Report& Begin();
    // A save's result into the report.
    void Tell(const ProgressFile::SaveResult& result);
    // Takes the areas the surface drew into the report.
    void TakeDrawn();
    void TakeWhole();
    // One tick into the report; false when it ended in a failed save, which
    // leaves the picture for the next tick.
    bool RunOne();
    // Up to `count` ticks into the report, stopping at rest; false when one
    // ended in a failed save.
    bool RunTicks(int count);
    // Renders into the surface, first the stored progress when it waits for
    // a screen at rest.
    void Render();
    // After an input: a game that was asleep starts its clock from `now`.
    void WakeAt(double now);
    // After ticks: asleep at rest, else awake.
    void SleepIfAtRest();

    RandomSource& random;
    // The filler of a merge with a record from elsewhere: the clock's
    // generator, so that a test's scripted draws stay the tracks'.
    StdRandom filler;
    std::string progressPath;
    std::optional<GameController> controller;
    int quarters;
    int largestQuarters = QuarterStep::Most;
    PixelSurface surface;
    Report report;
    ProgressFile::SaveResult lastSave;
    std::vector<Rect> drawn;
    std::vector<Rect> areasTaken;  // the surface's areas, empty ones among them
    // The clock: the time the next tick counts from, while awake.
    double origin = 0;
    bool awake = false;
    Point lastPress;
    bool started = false;
    // The progress file holds progress the screens do not show yet.
    bool progressPending = false;
};

}  // namespace kopa
