#include "win32/win32_view.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "game/picture_placement.h"
#include "pixels/pixel_surface.h"
#include "pixels/quarter_step.h"
#include "progress/win32/win32_names.h"
#include "scene/key_table.h"
#include "win32/error_text.h"

namespace kopa {

Win32View::Win32View(HWND owner, std::string progressPath, double screenRatio, RandomSource* random)
    : frame(owner),
      ratio(screenRatio),
      session(random, std::move(progressPath), QuarterStep::Nearest(screenRatio)),
      beat(BeatMessage, GameSession::TickMilliseconds) {
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    WNDCLASSEXW type{};
    // Double clicks come as their own message, which the game ignores: the
    // second press of a double click is no click of the game. No
    // background: every paint covers the view with the surface.
    type.style = CS_DBLCLKS;
    type.lpszClassName = L"KopaView";
    Register(instance, type);
    window =
        ::CreateWindowExW(0, type.lpszClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                          0, 0, owner, nullptr, instance, static_cast<Win32Window*>(this));
    beat.SetWindow(window);
}

Win32View::~Win32View() {
    beat.Stop();
    Release();
}

CommandCode Win32View::CommandForKey(WPARAM key, KeyPress::Held held) {
    using enum KeyTable::NamedKey;
    static constexpr KeyPress::Name Names[] = {{VK_RETURN, Enter}, {VK_UP, Up}, {VK_DOWN, Down}};
    return KeyPress::Of(static_cast<int>(key), Names, held);
}

SessionView::Look Win32View::Look() const {
    // Client coordinates are device pixels.
    RECT client{};
    ::GetClientRect(window, &client);
    return {ratio,
            1,
            0,
            0,
            client.right,
            client.bottom,
            ::IsWindowVisible(frame) && !::IsIconic(frame)};
}

void Win32View::Follow(const SessionView::Answer& answer) {
    if (answer.rescaled) {
        const PixelSurface& shown = session.Picture();
        layout = BITMAPINFO{};
        layout.bmiHeader.biSize = sizeof layout.bmiHeader;
        layout.bmiHeader.biWidth = shown.PixelWidth();
        // Top-down: the surface's first row is the picture's top one.
        layout.bmiHeader.biHeight = -shown.Device(Surface::VisibleHeight);
        layout.bmiHeader.biPlanes = 1;
        layout.bmiHeader.biBitCount = 32;
        layout.bmiHeader.biCompression = BI_RGB;
    }
    if (answer.tell != SessionView::Tell::Nothing) {
        std::string path = session.TellPath();
        std::replace(path.begin(), path.end(), '/', '\\');
        saveText = Win32Names::Widen(
            session.Words(path, Win32Names::Narrow(ErrorText::Reason(session.TellError()))));
        // A box the game goes on behind is shown after this call: it runs
        // its own loop, in which the beats go on.
        if (answer.tell == SessionView::Tell::Waiting)
            ::MessageBoxW(frame, saveText.c_str(), L"Kopa", MB_OK | MB_ICONWARNING);
        else
            ::PostMessageW(window, SaveFailedMessage, 0, 0);
    }
    // Nothing can change until the player acts: the beat sleeps until then.
    if (!answer.beat)
        beat.Stop();
    else if (!beat.Running())
        beat.Start();
}

void Win32View::Take(const SessionView::Answer& answer) {
    Follow(answer);
    if (answer.paint.whole) {
        ::InvalidateRect(window, nullptr, FALSE);
    } else if (!answer.paint.areas.empty()) {
        const HDC dc = ::GetDC(window);
        for (const Rect& area : answer.paint.areas) Show(dc, area);
        ::ReleaseDC(window, dc);
    }
}

void Win32View::FollowRatio(double screenRatio) {
    ratio = screenRatio;
    Take(session.Follow(Look()));
}

void Win32View::Show(HDC dc, const Rect& device) const {
    if (device.Empty()) return;
    // Every scan line handed over. The source rectangle's y counts from the
    // bitmap's bottom row even for a top-down one, as GDI has always had it.
    const PixelSurface& shown = session.Picture();
    const int rows = shown.Device(Surface::VisibleHeight);
    ::SetDIBitsToDevice(dc, device.left, device.top, static_cast<DWORD>(device.Width()),
                        static_cast<DWORD>(device.Height()), device.left, rows - device.bottom, 0,
                        static_cast<UINT>(rows), shown.Pixels(), &layout, DIB_RGB_COLORS);
}

void Win32View::OnPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(window, &paint);
    if (!Started()) ::SetWindowTextW(frame, L"ルルポ");
    const SessionView::Look look = Look();
    const SessionView::Answer answer = session.Paint(look);
    Follow(answer);
    if (!answer.blank) {
        // Every paint only shows: the beats draw. Beyond the picture (a
        // client area larger than it) the game's black.
        const RECT& asked = paint.rcPaint;
        const PicturePlacement::Paint parts =
            session.Placement(look).PaintOf({asked.left, asked.top, asked.right, asked.bottom});
        Show(dc, parts.shown);
        const HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
        for (const Rect& beyond : parts.Beyond()) {
            const RECT area{beyond.left, beyond.top, beyond.right, beyond.bottom};
            ::FillRect(dc, &area, black);
        }
    }
    ::EndPaint(window, &paint);
}

void Win32View::ShownAgain() {
    if (session.SeenAgain()) ::InvalidateRect(window, nullptr, FALSE);
}

void Win32View::ReportSave() {
    if (reporting) return;  // one box at a time; the game goes on behind it
    reporting = true;
    ::MessageBoxW(frame, saveText.c_str(), L"Kopa", MB_OK | MB_ICONWARNING);
    reporting = false;
}

void Win32View::SaveBeforeQuit() {
    beat.Stop();
    Take(session.SaveBeforeQuit([] {
        // The window goes on being drawn and answering while it waits; the
        // player's input waits.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, GameSession::TickMilliseconds,
                                    QS_PAINT | QS_POSTMESSAGE);
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0,
                              PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
            if (message.message == BeatMessage) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }));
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
            Take(session.Beat(Look()));
            return 0;
        case SaveFailedMessage:
            ReportSave();
            return 0;
        case WM_KEYDOWN:
            // Auto-repeats count like first presses. Keys held with Alt come
            // as system keys, which belong to the menus; AltGr comes here.
            if (session.Session().Started()) {
                const CommandCode code =
                    CommandForKey(w, {::GetKeyState(VK_MENU) < 0, ::GetKeyState(VK_CONTROL) < 0});
                if (keyObserver) keyObserver(static_cast<int>(code));
                Take(session.Key(code, Look()));
            }
            return 0;
        case WM_LBUTTONDOWN:
            ::SetFocus(window);
            Take(session.Press(GET_X_LPARAM(l), GET_Y_LPARAM(l), Look()));
            return 0;
        case WM_LBUTTONDBLCLK:
            return 0;
        default:
            return ::DefWindowProcW(window, message, w, l);
    }
}

}  // namespace kopa
