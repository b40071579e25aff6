#pragma once

#include <windows.h>

namespace kopa {

// The About box: dialog 100 of the resources, shown modally. Its OK button,
// Enter, Esc and the caption's close button close it; the game goes on
// behind it.
class AboutBox {
  public:
    static void Show(HINSTANCE instance, HWND owner);

  private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM w, LPARAM l);
};

}  // namespace kopa
