#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "win32/win32_doc.h"
#include "win32/win32_view.h"
#include "win32/win32_window.h"

namespace kopa {

class RandomSource;

// The main window: a fixed outer size of 550 by 550 pixels at the monitor's
// scale step (caption, menu bar and borders included), a caption, a system
// menu and a minimise box only; the menu bar and the accelerators of the
// resources; the game view filling the client area; and the document.
class Win32Frame final : public Win32Window {
  public:
    static constexpr int OuterSize = 550;

    Win32Frame(HINSTANCE instance, std::string progressPath, RandomSource* random = nullptr);
    ~Win32Frame();
    Win32Frame(const Win32Frame&) = delete;
    Win32Frame& operator=(const Win32Frame&) = delete;

    HWND Handle() const { return window; }
    Win32View& View() { return *view; }
    Win32Doc& Document() { return *document; }

    // Shows the window and paints it at once: the first paint.
    void Show(int showCommand);
    // The message loop, with the accelerators; the program's exit code.
    int Run();

    // The monitor's scale step of the window, in quarters (4 = 1x).
    static int QuartersOf(HWND window);

  private:
    LRESULT Handle(UINT message, WPARAM w, LPARAM l) override;
    void OnCommand(int command);
    // The outer size for the scale step, and the view over the client area.
    void Fit();

    HINSTANCE instance;
    HACCEL accelerators = nullptr;
    std::unique_ptr<Win32View> view;
    std::unique_ptr<Win32Doc> document;
};

}  // namespace kopa
