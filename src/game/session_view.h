#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "game/game_controller.h"
#include "game/game_session.h"
#include "game/picture_placement.h"
#include "game/view_repaint.h"
#include "gfx/random_source.h"
#include "gfx/std_random.h"
#include "gfx/surface.h"
#include "pixels/pixel_surface.h"

namespace kopa {

// The session as a window shows it: a view in a window, with a timer of its
// own that beats every 50 ms, one tick a beat. The window's adapter hands
// on its toolkit's events with the view's look as the toolkit has it then,
// and does what each answer says: paints the areas at once, takes the new
// pixels, tells the player, starts or stops its timer. The rest is here:
// the start at the first paint, the step that follows the screen's ratio,
// what to paint after each call (and the whole view once it is seen again
// after something was drawn unseen), the press on the device pixel, the
// words of a save that has something to tell, the wait for another copy's
// save before quitting.
class SessionView {
  public:
    // The view as its toolkit has it now: the screen's device pixel
    // `ratio`, whose step the picture follows; the toolkit's `unit` in
    // device pixels (Qt's is the ratio, Win32's one device pixel); the
    // view's corner (originX, originY) units from the window's, its size in
    // units, and whether it can be seen (false while the window is
    // minimised or not yet shown).
    struct Look {
        double ratio = 1;
        double unit = 1;
        double originX = 0;
        double originY = 0;
        int width = 0;
        int height = 0;
        bool seen = true;
    };

    // How the player is to be told what became of the progress.
    enum class Tell {
        Nothing,
        // In a box the game goes on behind, one at a time: a box still open
        // shows the newest words instead, or the newest are let go.
        Aside,
        // In a box the player closes: the front end quits after it.
        Waiting,
    };

    // What the front end does after a call.
    struct Answer {
        // The view's units to paint at once (a posted paint would cost
        // another wake-up a beat), or the whole view.
        ViewRepaint::Areas paint;
        // The pixels are new (the first picture, another step): the front
        // end takes Picture() anew, and the window sizes itself to it.
        bool rescaled = false;
        // From Paint: there is no picture yet (a progress file that could
        // be neither read nor written leaves it to the first beat).
        bool blank = false;
        // Words() to show, and how.
        Tell tell = Tell::Nothing;
        // The timer beats: while a tick is due. Stopped, it waits for the
        // next key or click.
        bool beat = false;
    };

    // `random` lays out the tracks and draws the file's filler: the C
    // library's generator, seeded from the clock, when null. `progressPath`
    // is the progress file; the picture starts at `quarters`.
    SessionView(RandomSource* random, std::string progressPath, int quarters);
    SessionView(const SessionView&) = delete;
    SessionView& operator=(const SessionView&) = delete;

    // Every paint the window system asks for, before painting: the first
    // starts the game at the step of the look's ratio; any other follows a
    // new ratio (the whole picture drawn anew). The paint then copies its
    // area out of Picture() as Placement() lies; nothing while `blank`.
    Answer Paint(const Look& look);
    // The timer's beat: one tick, and a new step when the ratio changed.
    Answer Beat(const Look& look);
    // A key's command (KeyPress); an input wakes a game at rest.
    Answer Key(CommandCode code, const Look& look);
    // A left press at (x, y) units from the view's corner, as the toolkit
    // hands it on (not the second press of a double click).
    Answer Press(double x, double y, const Look& look);
    // A press as the window has it, unrounded, before its widgets round it
    // to whole units: the next Press that is within half a unit of it
    // takes its place from it.
    void WindowPress(double x, double y);
    // A press that is no click of the game: a window press seen before it
    // is forgotten.
    void OtherPress();
    // The step may have changed (a new largest one, another ratio): the
    // whole picture drawn anew at a new one.
    Answer Follow(const Look& look);
    // The controller was changed from outside (a test, a menu).
    Answer Wake();
    // The view can be seen again: true when it is to be painted whole.
    bool SeenAgain() { return repaints.SeenAgain(); }
    // Before the window closes: progress whose save another copy held back
    // is saved, waiting for it up to the session's patience; between tries
    // `pause` lets a tick or so go by with the window drawn and answering.
    // The answer tells the player when the wait ran out or the save failed.
    // The front end stops its timer first; answers at once when nothing is
    // unsaved, or when already waiting (a second close while the first
    // waits).
    Answer SaveBeforeQuit(const std::function<void()>& pause);
    bool SavingBeforeQuit() const { return quitting; }

    // The words of the last answer that told something (UTF-8): `shownPath`
    // is the file as the player knows it (the system's way of writing
    // TellPath()), `reason` TellError() in the system's or the player's
    // words.
    std::string Words(std::string_view shownPath, std::string_view reason) const;
    const std::string& TellPath() const { return told.path; }
    std::error_code TellError() const { return told.error; }

    // Where the picture lies in a view of `look`.
    PicturePlacement Placement(const Look& look) const;
    // The pixels shown: the session's, or a test's picture.
    const PixelSurface& Picture() const { return instead ? *instead : session.Surface(); }

    // The largest step the picture may take; see GameSession. Takes effect
    // at the next Follow.
    void SetLargestQuarters(int quarters) { session.SetLargestQuarters(quarters); }
    int QuartersAt(double ratio) const { return session.QuartersAt(ratio); }
    int Quarters() const { return session.Quarters(); }
    // True once the first paint has started the game.
    bool Started() const { return started; }
    bool BeatOn() const { return session.BeatOn(); }
    GameController& Controller() { return session.Controller(); }
    const GameController& Controller() const { return session.Controller(); }
    GameSession& Session() { return session; }

    // Test seams. `watch` is called after every beat, key and press.
    void SetWatch(std::function<void(const GameController&)> watch) { watcher = std::move(watch); }
    // The picture `draw` makes on a fresh surface is shown instead of the
    // game, which is then never started; drawn anew at every new step.
    void ShowInstead(std::function<void(Surface&)> draw) { drawInstead = std::move(draw); }

  private:
    // What the last call drew, to paint, and the timer, into `answer`.
    Answer& Show(Answer& answer, const Look& look);
    // Only the timer into `answer`: nothing was drawn.
    Answer& Still(Answer& answer) const;
    // Keeps what a report has to tell for Words: Aside then.
    Tell Remember(const GameSession::Report& report);
    // The test's picture drawn anew at the session's step.
    void DrawInstead();
    void Watch();

    StdRandom clockRandom;
    GameSession session;
    ViewRepaint repaints;
    bool started = false;
    bool quitting = false;
    // The last press the window saw, until a Press takes it.
    double windowX = 0;
    double windowY = 0;
    bool windowPressKnown = false;
    struct Told {
        GameSession::Notice notice = GameSession::Notice::None;
        std::string path;
        std::error_code error;
    } told;
    std::function<void(const GameController&)> watcher;
    std::function<void(Surface&)> drawInstead;
    std::unique_ptr<PixelSurface> instead;
};

}  // namespace kopa
