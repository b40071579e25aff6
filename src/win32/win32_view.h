#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "game/game_session.h"
#include "game/key_press.h"
#include "game/view_repaint.h"
#include "gfx/std_random.h"
#include "pixels/pixel_surface.h"
#include "scene/command_code.h"
#include "win32/beat_timer.h"
#include "win32/win32_window.h"

namespace kopa {

// The game view, a child window that fills the main window's client area.
// It owns the game's session (the controller on its pixel surface) with its
// random source, and the 50 ms beat. Nothing runs before the first paint,
// which starts the session, the beat and gives the main window its title.
// Each beat ticks the session once and copies just the areas it drew to the
// window at once (a posted paint would cost another wake-up a beat); a paint
// the system asks for copies its area out of the surface. At rest (the
// session has no next tick) the beat stops until the next key or click. While the main window is
// minimised the beats go on unshown, and the first paint after it is shown
// again covers the whole view.
//
// The surface has one pixel a screen pixel: it is drawn at the monitor's
// scale step, and the window shows its pixels one to one. A click goes to
// the game pixel that holds the device pixel clicked.
class Win32View final : public Win32Window {
  public:
    static constexpr int TickMilliseconds = 50;
    static constexpr UINT BeatMessage = WM_APP + 1;
    static constexpr UINT SaveFailedMessage = WM_APP + 2;

    // `random` lays out the tracks and draws the file's filler; the C
    // library's generator, seeded from the clock, when null.
    Win32View(HWND frame, std::string progressPath, int quarters, RandomSource* random = nullptr);
    ~Win32View();
    Win32View(const Win32View&) = delete;
    Win32View& operator=(const Win32View&) = delete;

    HWND Handle() const { return window; }
    GameSession& Session() { return session; }
    GameController& Controller() { return session.Controller(); }
    bool Started() const { return session.Started() || (picture && !firstPaintPending); }
    bool Ticking() const { return beat.Running(); }
    const BeatTimer& Beat() const { return beat; }
    // The monitor's device pixel ratio (its dpi over 96): at another step
    // than before, the whole picture drawn anew on a fresh surface.
    void FollowRatio(double ratio);
    int Quarters() const { return session.Quarters(); }
    // Before the program ends: progress another copy's save held back is
    // written, waiting for it a while with the window still drawn; the
    // player is told when it cannot be.
    void SaveBeforeQuit();
    // The main window was shown again after being minimised.
    void ShownAgain();

    // The command code of a virtual key pressed with `held`; 0 for keys the
    // game does not use.
    static CommandCode CommandForKey(WPARAM virtualKey, KeyPress::Held held = {});

    // Test seams: called after every tick and every key the game took.
    void SetObserver(std::function<void(const GameController&)> watch) { observer = watch; }
    // Called with the command code of every key the view takes.
    void SetKeyObserver(std::function<void(int)> watch) { keyObserver = watch; }
    // Shows the picture `draw` makes on the fresh surface instead of the
    // game, which then never ticks.
    void ShowPicture(std::function<void(Surface&)> draw) { picture = draw; }

  private:
    LRESULT Handle(UINT message, WPARAM w, LPARAM l) override;
    void OnPaint();
    // False when the progress file could be neither read nor written.
    bool FirstPaint();
    void OnBeat();
    // The beat runs while the session has a tick due.
    void FollowBeat();
    // Shows what a call of the session drew, tells of its save, starts or
    // stops the beat.
    void Take(const GameSession::Report& report);
    // The bitmap layout of the surface's visible rows.
    void Layout();
    // The surface shown: the session's, or the tests' picture.
    const PixelSurface& Picture() const;
    // Copies the picture's device area `device` to the window.
    void Show(HDC dc, const Rect& device) const;
    bool Shown() const;
    void ReportSave();
    // The words of the last report's notice.
    std::wstring SaveText() const;
    void Observe();

    HWND frame;
    StdRandom clockRandom;
    GameSession session;
    // A surface of the session's picture's size for the tests' pictures.
    std::unique_ptr<PixelSurface> shown;
    BITMAPINFO layout{};
    BeatTimer beat;
    bool firstPaintPending = true;
    // What each call drew, to copy; the whole view after it was hidden.
    ViewRepaint repaints;
    bool reporting = false;
    // The words of the last notice, for the message box.
    std::wstring saveText;
    std::function<void(const GameController&)> observer;
    std::function<void(int)> keyObserver;
    std::function<void(Surface&)> picture;
};

}  // namespace kopa
