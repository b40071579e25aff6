#pragma once

#include <windows.h>

namespace kopa {

// The game's beat: a message posted to a window every period, from a
// waitable timer. SetTimer's messages come in steps of the system tick
// (about 15.6 ms), which would make a 50 ms beat uneven; a high-resolution
// waitable timer keeps it, where the system has one, and an ordinary
// waitable timer stands in where it has not. A thread of its own waits on
// the timer and posts the message, so the beat goes on while a menu, a
// dialog or a message box runs its own message loop. At most one beat
// message is waiting at a time: a window that falls behind gets one, not a
// burst. Stopped, the thread sleeps until it is started again: no wake-ups.
class BeatTimer {
  public:
    // Not in MinGW-w64's headers; the value Windows 10 1803 and later take.
    static constexpr DWORD HighResolutionFlag = 0x2;

    // Beats are posted to `window` once it is given (SetWindow).
    BeatTimer(UINT message, int periodMilliseconds);
    ~BeatTimer();
    BeatTimer(const BeatTimer&) = delete;
    BeatTimer& operator=(const BeatTimer&) = delete;

    void SetWindow(HWND target) { window = target; }
    // The first beat one period from now.
    void Start();
    void Stop();
    bool Running() const { return running; }
    // Whether the system gave the high-resolution timer.
    bool HighResolution() const { return highResolution; }
    // The window calls this when it takes a beat message, so the next beat
    // posts another.
    void Taken();

  private:
    static DWORD WINAPI Run(void* self);

    HWND window = nullptr;
    UINT message;
    int period;
    HANDLE timer = nullptr;
    HANDLE quit = nullptr;
    HANDLE thread = nullptr;
    bool running = false;
    bool highResolution = false;
    volatile LONG posted = 0;
};

}  // namespace kopa
