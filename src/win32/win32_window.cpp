/*
 * Sends a window's messages to the object that made it, through a pointer kept in the window's
 * user data: Procedure stores it at WM_NCCREATE, and Release clears it before destroying the
 * window.
 */
#include "win32/win32_window.h"

namespace kopa {

LRESULT CALLBACK Win32Window::Procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
    // Done before Handle sees this message, so that `window` can already be used while the window
    // is still being created.
    if (message == WM_NCCREATE) {
        auto* owner =
            static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        ::SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        owner->window = handle;
    }
    auto* owner = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(handle, GWLP_USERDATA));
    return owner != nullptr ? owner->Handle(message, w, l)
                            : ::DefWindowProcW(handle, message, w, l);
}

void Win32Window::Register(HINSTANCE instance, WNDCLASSEXW type) {
    WNDCLASSEXW known{};
    known.cbSize = sizeof known;
    // Registering the same name a second time would fail.
    if (::GetClassInfoExW(instance, type.lpszClassName, &known)) return;
    type.cbSize = sizeof type;
    type.lpfnWndProc = &Win32Window::Procedure;
    type.hInstance = instance;
    if (type.hCursor == nullptr) type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassExW(&type);
}

void Win32Window::Release() {
    if (window == nullptr) return;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::DestroyWindow(window);
    window = nullptr;
}

}  // namespace kopa
