#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "game/game_controller.h"
#include "gfx/std_random.h"
#include "scene/command_code.h"
#include "win32/beat_timer.h"

namespace kopa {

class PixelSurface;

// The game view, a child window that fills the main window's client area.
// It owns the game (the controller and its random source), the off-screen
// surface the game draws into and the 50 ms beat. Nothing runs before the
// first paint, which sets up the surface, starts the beat, gives the main
// window its title, loads the player's progress and renders the first
// picture. Each beat advances the game, renders what changed and copies just
// the areas drawn to the window at once (a posted paint would cost another
// wake-up a beat); a paint the system asks for copies its area out of the
// surface. At rest (the title or records screen with nothing scheduled) the
// beat stops until the next key or click. While the main window is
// minimised the beats go on unshown, and the first paint after it is shown
// again covers the whole view.
//
// The surface has one pixel a screen pixel: it is drawn at the monitor's
// scale step, and the window shows its pixels one to one. A click goes to
// the game pixel that holds the device pixel clicked.
class Win32View {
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
    GameController& Controller() { return controller; }
    bool Started() const { return !firstPaintPending; }
    bool Ticking() const { return beat.Running(); }
    const BeatTimer& Beat() const { return beat; }
    // The monitor's scale step in quarters (4 = 1x); a new step draws the
    // whole picture anew on a fresh surface.
    void SetQuarters(int quarters);
    int Quarters() const { return quarters; }
    // Device pixels a logical pixel, across.
    int Scale() const;
    // The main window was shown again after being minimised.
    void ShownAgain();

    // The command code of a virtual key; 0 for keys the game does not use.
    static CommandCode CommandForKey(WPARAM virtualKey);

    // Test seams: called after every tick and every key the game took.
    void SetObserver(std::function<void(const GameController&)> watch) { observer = watch; }
    // Shows the picture `draw` makes on the fresh surface instead of the
    // game, which then never ticks.
    void ShowPicture(std::function<void(Surface&)> draw) { picture = draw; }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void OnPaint();
    // False when the progress file could be neither read nor written.
    bool FirstPaint();
    void OnBeat();
    void Wake();
    void NewSurface();
    // Copies the surface's logical area `area` (clipped to the picture) to
    // the window.
    void Show(HDC dc, const Rect& area) const;
    bool Shown() const;
    void ReportSaveError();
    void Observe();

    HWND frame;
    HWND window = nullptr;
    StdRandom clockRandom;
    GameController controller;
    int quarters;
    std::unique_ptr<PixelSurface> surface;
    BITMAPINFO layout{};
    BeatTimer beat;
    bool firstPaintPending = true;
    bool drawnWhileHidden = false;
    bool reporting = false;
    std::function<void(const GameController&)> observer;
    std::function<void(Surface&)> picture;
};

}  // namespace kopa
