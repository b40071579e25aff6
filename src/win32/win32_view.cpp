#include "win32/win32_view.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "game/picture_placement.h"
#include "game/view_repaint.h"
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
      session(random ? *random : clockRandom, std::move(progressPath), startQuarters),
      beat(BeatMessage, TickMilliseconds) {
    // Building the session's controller already laid out a first track with
    // the generator unseeded; that one is never played.
    StdRandom::SeedFromClock();
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    RegisterClassOnce(instance, &Win32View::Procedure);
    window = ::CreateWindowExW(0, ClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0,
                               0, owner, nullptr, instance, static_cast<Win32Window*>(this));
    beat.SetWindow(window);
    Layout();
}

Win32View::~Win32View() {
    beat.Stop();
    Release();
}

CommandCode Win32View::CommandForKey(WPARAM key, KeyPress::Held held) {
    using NamedKey = KeyTable::NamedKey;
    switch (key) {
        case VK_RETURN:
            return KeyPress::Named(NamedKey::Enter, held);
        case VK_UP:
            return KeyPress::Named(NamedKey::Up, held);
        case VK_DOWN:
            return KeyPress::Named(NamedKey::Down, held);
        default:
            return KeyPress::Letter(static_cast<int>(key), held);
    }
}

const PixelSurface& Win32View::Picture() const {
    return shown ? *shown : session.Surface();
}

void Win32View::Layout() {
    layout = BITMAPINFO{};
    layout.bmiHeader.biSize = sizeof layout.bmiHeader;
    layout.bmiHeader.biWidth = Picture().PixelWidth();
    // Top-down: the surface's first row is the picture's top one.
    layout.bmiHeader.biHeight = -Picture().Device(Surface::VisibleHeight);
    layout.bmiHeader.biPlanes = 1;
    layout.bmiHeader.biBitCount = 32;
    layout.bmiHeader.biCompression = BI_RGB;
}

void Win32View::FollowRatio(double ratio) {
    if (!session.FollowRatio(ratio)) return;
    if (shown) {
        // The tests' picture: drawn anew on a surface of the new scale.
        shown = std::make_unique<PixelSurface>(session.Quarters());
        picture(*shown);
    }
    Layout();
    ::InvalidateRect(window, nullptr, FALSE);
}

bool Win32View::FirstPaint() {
    firstPaintPending = false;
    ::SetWindowTextW(frame, L"ルルポ");
    if (picture) {
        shown = std::make_unique<PixelSurface>(session.Quarters());
        picture(*shown);
        shown->TakeVisibleDirtyAreas();
        Layout();
        return true;
    }
    // A progress file that can be neither read nor written leaves the first
    // paint without a picture; the next beat draws it.
    const bool loaded = session.Start() != ProgressFile::LoadResult::SaveFailed;
    Layout();
    FollowBeat();
    return loaded;
}

void Win32View::Show(HDC dc, const Rect& device) const {
    if (device.Empty()) return;
    // Every scan line handed over. The source rectangle's y counts from the
    // bitmap's bottom row even for a top-down one, as GDI has always had it.
    const int rows = Picture().Device(Surface::VisibleHeight);
    ::SetDIBitsToDevice(dc, device.left, device.top, static_cast<DWORD>(device.Width()),
                        static_cast<DWORD>(device.Height()), device.left, rows - device.bottom, 0,
                        static_cast<UINT>(rows), Picture().Pixels(), &layout, DIB_RGB_COLORS);
}

void Win32View::OnPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(window, &paint);
    if (!firstPaintPending || FirstPaint()) {
        // Every paint only shows: the beats draw. Beyond the picture (a
        // client area larger than it) the game's black.
        const RECT& asked = paint.rcPaint;
        const PicturePlacement::Paint parts =
            PicturePlacement(Picture().Quarters())
                .PaintOf({asked.left, asked.top, asked.right, asked.bottom});
        Show(dc, parts.shown);
        const HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
        for (const Rect& beyond : parts.Beyond()) {
            const RECT area{beyond.left, beyond.top, beyond.right, beyond.bottom};
            ::FillRect(dc, &area, black);
        }
    }
    ::EndPaint(window, &paint);
}

bool Win32View::Shown() const {
    return ::IsWindowVisible(frame) && !::IsIconic(frame);
}

void Win32View::Take(const GameSession::Report& report) {
    RECT client{};
    ::GetClientRect(window, &client);
    const ViewRepaint::Areas areas = repaints.After(report, PicturePlacement(Picture().Quarters()),
                                                    client.right, client.bottom, Shown());
    if (areas.whole) {
        ::InvalidateRect(window, nullptr, FALSE);
    } else if (!areas.areas.empty()) {
        const HDC dc = ::GetDC(window);
        for (const Rect& area : areas.areas) Show(dc, area);
        ::ReleaseDC(window, dc);
    }
    Observe();
    if (report.notice != GameSession::Notice::None) {
        saveText = SaveText();
        // After this call: the message box runs its own loop, in which the
        // beats go on.
        ::PostMessageW(window, SaveFailedMessage, 0, 0);
    }
    FollowBeat();
}

void Win32View::OnBeat() {
    if (!session.Started() || picture) return;
    Take(session.Tick());
}

void Win32View::ShownAgain() {
    if (repaints.SeenAgain()) ::InvalidateRect(window, nullptr, FALSE);
}

void Win32View::FollowBeat() {
    // Nothing can change until the player acts: the beat sleeps until then.
    if (!session.BeatOn())
        beat.Stop();
    else if (!beat.Running())
        beat.Start();
}

void Win32View::Observe() {
    if (observer) observer(session.Controller());
}

std::wstring Win32View::SaveText() const {
    const GameSession::Report& report = session.Last();
    std::string path = report.path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return Win32Names::Widen(
        session.SaveText(path, Win32Names::Narrow(ErrorText::Reason(report.error))));
}

void Win32View::ReportSave() {
    if (reporting) return;  // one box at a time; the game goes on behind it
    reporting = true;
    ::MessageBoxW(frame, saveText.c_str(), L"Kopa", MB_OK | MB_ICONWARNING);
    reporting = false;
}

void Win32View::SaveBeforeQuit() {
    if (!session.Started() || !session.UnsavedProgress()) return;
    beat.Stop();
    const auto now = [] { return static_cast<double>(::GetTickCount64()); };
    const GameSession::Report& report = session.SaveBeforeQuit(now(), [&now] {
        // The window goes on being drawn and answering while it waits; the
        // player's input waits.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, TickMilliseconds, QS_PAINT | QS_POSTMESSAGE);
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0,
                              PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
            if (message.message == BeatMessage) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return now();
    });
    if (report.notice != GameSession::Notice::None)
        ::MessageBoxW(frame, SaveText().c_str(), L"Kopa", MB_OK | MB_ICONWARNING);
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
            ReportSave();
            return 0;
        case WM_KEYDOWN:
            // Auto-repeats count like first presses. Keys held with Alt come
            // as system keys, which belong to the menus; AltGr comes here.
            if (session.Started()) {
                const CommandCode code =
                    CommandForKey(w, {::GetKeyState(VK_MENU) < 0, ::GetKeyState(VK_CONTROL) < 0});
                if (keyObserver) keyObserver(static_cast<int>(code));
                Take(session.Key(code));
            }
            return 0;
        case WM_LBUTTONDOWN:
            ::SetFocus(window);
            if (session.Started()) {
                const Point pressed =
                    PicturePlacement(session.Quarters()).PressAt(GET_X_LPARAM(l), GET_Y_LPARAM(l));
                Take(session.Click(pressed.x, pressed.y));
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            return 0;
        default:
            return ::DefWindowProcW(window, message, w, l);
    }
}

}  // namespace kopa
