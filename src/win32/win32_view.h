#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "game/game_controller.h"
#include "game/key_press.h"
#include "game/session_view.h"
#include "gfx/random_source.h"
#include "scene/command_code.h"
#include "win32/beat_timer.h"
#include "win32/win32_window.h"

namespace kopa {

// The game view, a child window that fills the main window's client area:
// the game's session (SessionView, with its random source) shown in Win32,
// and its 50 ms beat. Nothing runs before the first paint, which starts the
// session and the beat and gives the main window its title. Each beat ticks
// the session once and copies just the areas it drew to the window at once
// (a posted paint would cost another wake-up a beat); a paint the system
// asks for copies its area out of the surface. At rest the beat stops until
// the next key or click. While the main window is minimised the beats go on
// unshown, and the first paint after it is shown again covers the whole
// view.
//
// The surface has one pixel a screen pixel: it is drawn at the monitor's
// scale step, and the window shows its pixels one to one. A click goes to
// the game pixel that holds the device pixel clicked.
class Win32View final : public Win32Window {
  public:
    static constexpr UINT BeatMessage = WM_APP + 1;
    static constexpr UINT SaveFailedMessage = WM_APP + 2;

    // `ratio` is the monitor's device pixel ratio (its dpi over 96).
    // `random` lays out the tracks and draws the file's filler; the C
    // library's generator, seeded from the clock, when null.
    Win32View(HWND frame, std::string progressPath, double ratio, RandomSource* random = nullptr);
    ~Win32View();
    Win32View(const Win32View&) = delete;
    Win32View& operator=(const Win32View&) = delete;

    HWND Handle() const { return window; }
    // The session, with the tests' seams.
    SessionView& Session() { return session; }
    GameController& Controller() { return session.Controller(); }
    bool Started() const { return session.Started(); }
    bool Ticking() const { return beat.Running(); }
    const BeatTimer& Beat() const { return beat; }
    // The monitor's device pixel ratio: at another step than before, the
    // whole picture drawn anew on a fresh surface.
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

    // Test seam: called with the command code of every key the game takes.
    void SetKeyObserver(std::function<void(int)> watch) { keyObserver = std::move(watch); }

  private:
    LRESULT Handle(UINT message, WPARAM w, LPARAM l) override;
    void OnPaint();
    // The view as Win32 has it now.
    SessionView::Look Look() const;
    // Does what an answer says but paint: the new pixels, the words, the beat.
    void Follow(const SessionView::Answer& answer);
    // The same, and copies at once what it says to the window.
    void Take(const SessionView::Answer& answer);
    // Copies the picture's device area `device` to the window.
    void Show(HDC dc, const Rect& device) const;
    void ReportSave();

    HWND frame;
    double ratio;
    SessionView session;
    // The bitmap layout of the picture's visible rows.
    BITMAPINFO layout{};
    BeatTimer beat;
    bool reporting = false;
    // The words of the last notice, for the message box.
    std::wstring saveText;
    std::function<void(int)> keyObserver;
};

}  // namespace kopa
