#include "win32/win32_view.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "pixels/pixel_surface.h"
#include "progress/win32/win32_names.h"
#include "scene/key_table.h"
#include "win32/error_text.h"

namespace kopa {

namespace {

constexpr wchar_t ClassName[] = L"KopaView";

void RegisterClassOnce(HINSTANCE instance, WNDPROC procedure) {
    static const bool registered = [&] {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        // Double clicks come as their own message, which the game ignores:
        // the second press of a double click is no click of the game.
        type.style = CS_DBLCLKS;
        type.lpfnWndProc = procedure;
        type.hInstance = instance;
        type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // No background: every paint covers the view with the surface.
        type.hbrBackground = nullptr;
        type.lpszClassName = ClassName;
        return ::RegisterClassExW(&type) != 0;
    }();
    (void)registered;
}

}  // namespace

Win32View::Win32View(HWND owner, std::string progressPath, int startQuarters, RandomSource* random)
    : frame(owner),
      controller(random ? *random : clockRandom, std::move(progressPath)),
      quarters(startQuarters),
      beat(BeatMessage, TickMilliseconds) {
    // Building the controller already laid out a first track with the
    // generator unseeded; that one is never played.
    StdRandom::SeedFromClock();
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    RegisterClassOnce(instance, &Win32View::Procedure);
    window = ::CreateWindowExW(0, ClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0,
                               0, owner, nullptr, instance, this);
    beat.SetWindow(window);
}

Win32View::~Win32View() {
    beat.Stop();
    if (window != nullptr) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        ::DestroyWindow(window);
    }
}

CommandCode Win32View::CommandForKey(WPARAM key) {
    using NamedKey = KeyTable::NamedKey;
    switch (key) {
        case VK_RETURN:
            return KeyTable::ForNamedKey(NamedKey::Enter);
        case VK_UP:
            return KeyTable::ForNamedKey(NamedKey::Up);
        case VK_DOWN:
            return KeyTable::ForNamedKey(NamedKey::Down);
        default:
            break;
    }
    // A letter key's code is its capital, whatever the case typed.
    if (key >= 'A' && key <= 'Z') return KeyTable::ForLetter(static_cast<char>(key));
    return CommandCode::None;
}

int Win32View::Scale() const {
    return std::max(1, (quarters + 2) / 4);
}

void Win32View::NewSurface() {
    surface = std::make_unique<PixelSurface>(Scale());
    layout = BITMAPINFO{};
    layout.bmiHeader.biSize = sizeof layout.bmiHeader;
    layout.bmiHeader.biWidth = surface->PixelWidth();
    // Top-down: the surface's first row is the picture's top one.
    layout.bmiHeader.biHeight = -(Surface::VisibleHeight * surface->Scale());
    layout.bmiHeader.biPlanes = 1;
    layout.bmiHeader.biBitCount = 32;
    layout.bmiHeader.biCompression = BI_RGB;
}

void Win32View::SetQuarters(int wanted) {
    if (wanted == quarters) return;
    quarters = wanted;
    if (!Started()) return;
    const int before = surface->Scale();
    if (before == Scale()) return;
    NewSurface();
    if (picture)
        picture(*surface);
    else
        controller.RenderAnew(*surface);
    surface->TakeVisibleDirtyAreas();
    ::InvalidateRect(window, nullptr, FALSE);
}

bool Win32View::FirstPaint() {
    firstPaintPending = false;
    NewSurface();
    surface->FillRect(0, 0, Surface::Width, Surface::Height, Rgb(0, 0, 0));
    ::SetWindowTextW(frame, L"ルルポ");
    if (picture) {
        picture(*surface);
        return true;
    }
    Wake();
    return controller.LoadProgress() != ProgressFile::LoadResult::SaveFailed;
}

void Win32View::Show(HDC dc, const Rect& area) const {
    const int n = surface->Scale();
    const int left = std::max(area.left, 0) * n;
    const int top = std::max(area.top, 0) * n;
    const int right = std::min(area.right, Surface::Width) * n;
    const int bottom = std::min(area.bottom, Surface::VisibleHeight) * n;
    if (right <= left || bottom <= top) return;
    // Every scan line handed over, the source rectangle counted from the top.
    ::SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(right - left),
                        static_cast<DWORD>(bottom - top), left, top, 0,
                        static_cast<UINT>(Surface::VisibleHeight * n), surface->Pixels(), &layout,
                        DIB_RGB_COLORS);
}

void Win32View::OnPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(window, &paint);
    // A progress file that can be neither read nor written leaves the first
    // paint early; the next beat renders and shows the picture.
    bool show = true;
    if (firstPaintPending) {
        show = FirstPaint();
        if (show && !picture) controller.Render(*surface);
        if (show) surface->TakeVisibleDirtyAreas();  // the whole view is shown below
    }
    if (show) {
        // Every other paint only shows: the beats render.
        const RECT& asked = paint.rcPaint;
        const int n = surface->Scale();
        Show(dc, Rect{asked.left / n, asked.top / n, (asked.right + n - 1) / n,
                      (asked.bottom + n - 1) / n});
        // Beyond the picture (a client area larger than it) the game's black.
        const int width = Surface::Width * n;
        const int height = Surface::VisibleHeight * n;
        const HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
        if (asked.right > width) {
            const RECT beyond{std::max<LONG>(asked.left, width), asked.top, asked.right,
                              asked.bottom};
            ::FillRect(dc, &beyond, black);
        }
        if (asked.bottom > height) {
            const RECT below{asked.left, std::max<LONG>(asked.top, height), asked.right,
                             asked.bottom};
            ::FillRect(dc, &below, black);
        }
    }
    ::EndPaint(window, &paint);
}

bool Win32View::Shown() const {
    return ::IsWindowVisible(frame) && !::IsIconic(frame);
}

void Win32View::OnBeat() {
    if (!Started() || picture) return;
    if (!controller.Tick()) {
        Observe();
        // After this beat: the message box runs its own loop, in which the
        // beats go on.
        ::PostMessageW(window, SaveFailedMessage, 0, 0);
        return;
    }
    controller.Render(*surface);
    const std::vector<Rect> areas = surface->TakeVisibleDirtyAreas();
    if (!areas.empty()) {
        if (Shown()) {
            const HDC dc = ::GetDC(window);
            for (const Rect& area : areas) Show(dc, area);
            ::ReleaseDC(window, dc);
        } else {
            drawnWhileHidden = true;
        }
    }
    Observe();
    // Nothing can change until the player acts: sleep until then.
    if (controller.AtRest()) beat.Stop();
}

void Win32View::ShownAgain() {
    if (!drawnWhileHidden) return;
    drawnWhileHidden = false;
    ::InvalidateRect(window, nullptr, FALSE);
}

void Win32View::Wake() {
    if (Started() && !picture && !beat.Running()) beat.Start();
}

void Win32View::Observe() {
    if (observer) observer(controller);
}

void Win32View::ReportSaveError() {
    if (reporting) return;  // one box at a time; the game goes on behind it
    reporting = true;
    const ProgressFile::SaveResult& failure = controller.SaveFailure();
    std::wstring path = Win32Names::Widen(failure.path);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    const std::wstring text =
        path + L" を保存できませんでした: " + ErrorText::Reason(failure.error);
    ::MessageBoxW(frame, text.c_str(), L"Kopa", MB_OK | MB_ICONWARNING);
    reporting = false;
}

LRESULT CALLBACK Win32View::Procedure(HWND handle, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* view = static_cast<Win32View*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        ::SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
        view->window = handle;
    }
    auto* view = reinterpret_cast<Win32View*>(::GetWindowLongPtrW(handle, GWLP_USERDATA));
    return view != nullptr ? view->Handle(message, w, l) : ::DefWindowProcW(handle, message, w, l);
}

LRESULT Win32View::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case BeatMessage:
            beat.Taken();
            OnBeat();
            return 0;
        case SaveFailedMessage:
            ReportSaveError();
            return 0;
        case WM_KEYDOWN: {
            // Auto-repeats count like first presses; Shift and Control are
            // not looked at. Keys held with Alt come as system keys, which
            // belong to the menus, never to the game.
            Wake();
            controller.KeyCommand(CommandForKey(w));
            Observe();
            return 0;
        }
        case WM_LBUTTONDOWN: {
            ::SetFocus(window);
            Wake();
            // The game pixel that holds the device pixel clicked: rounded down.
            const int n = Scale();
            const int x = GET_X_LPARAM(l);
            const int y = GET_Y_LPARAM(l);
            if (x >= 0 && y >= 0) controller.Click(x / n, y / n);
            Observe();
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            return 0;
        default:
            return ::DefWindowProcW(window, message, w, l);
    }
}

}  // namespace kopa
