#pragma once

#include <windows.h>

namespace kopa {

// A window of one of the program's own classes, tied to the object that
// answers its messages: the class's window procedure is Procedure and the
// window is made with the object as its creation parameter. From the
// window's first message (WM_NCCREATE) on, its messages go to the object's
// Handle, until Release cuts the tie and destroys the window; the messages of
// its end then go to the system's default procedure.
class Win32Window {
  public:
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

  protected:
    Win32Window() = default;
    virtual ~Win32Window() = default;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    // Registers the class `type` of `instance` for Procedure, with the arrow
    // for its cursor unless it names one; once a run, however often it is
    // called.
    static void Register(HINSTANCE instance, WNDCLASSEXW type);
    virtual LRESULT Handle(UINT message, WPARAM w, LPARAM l) = 0;
    // Cuts the tie and destroys the window, if there is one.
    void Release();

    HWND window = nullptr;
};

}  // namespace kopa
