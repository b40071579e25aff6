/*
 * Builds the main window and passes messages on to the game view and the document. The constructor
 * registers the class and creates the window, then the document and the view, and Fit sizes the
 * window and the view to the scale step. Show makes the window visible and Run pumps messages;
 * Handle sends commands to OnCommand and passes size, focus and scale changes to the view. Closing
 * saves through the view and destroys the window, and the quit message posted then ends Run.
 */
#include "win32/win32_frame.h"

#include <utility>

#include "pixels/quarter_step.h"
#include "progress/win32/win32_names.h"
#include "resource_ids.h"
#include "win32/about_box.h"

namespace kopa {

namespace {

constexpr wchar_t ClassName[] = L"KopaFrame";
// A caption, a system menu and a minimise box: no sizing border, no
// maximise box.
constexpr DWORD FrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The system's dots an inch for the window (96 = 1x), from the newest call
// the system has.
UINT DpiOf(HWND window) {
    using ForWindow = UINT(WINAPI*)(HWND);
    // Looked up once, at run time, so the program still starts where user32.dll lacks the
    // function. A null window or an answer of 0 goes on to the screen's own resolution.
    static const auto forWindow = reinterpret_cast<ForWindow>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (forWindow != nullptr && window != nullptr)
        if (const UINT dpi = forWindow(window)) return dpi;
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

int Win32Frame::QuartersOf(HWND window) {
    // At 144 dots an inch the ratio is 1.5, which is 6 quarters.
    return QuarterStep::Nearest(DpiOf(window) / 96.0);
}

Win32Frame::Win32Frame(HINSTANCE module, std::string progressPath, RandomSource* random)
    : instance(module) {
    WNDCLASSEXW type{};
    type.hIcon = static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    type.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                                   IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                   ::GetSystemMetrics(SM_CYSMICON), 0));
    type.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    type.lpszMenuName = MAKEINTRESOURCEW(IDR_MAINFRAME);
    type.lpszClassName = ClassName;
    Register(instance, type);
    accelerators = ::LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));

    // There is no window yet, so the screen's resolution serves for a first size; Fit corrects it
    // once the window's own is known.
    const int quarters = QuartersOf(nullptr);
    const int outer = QuarterStep::DeviceEdge(OuterSize, quarters);
    // The caption is the first field of the document-type string until the
    // first paint.
    window =
        ::CreateWindowExW(0, ClassName, L"Kopa", FrameStyle, CW_USEDEFAULT, CW_USEDEFAULT, outer,
                          outer, nullptr, nullptr, instance, static_cast<Win32Window*>(this));
    if (window == nullptr) return;
    // The document takes its copy of the path first, as the next statement moves the path into the
    // view.
    document = std::make_unique<Win32Doc>(window, Win32Names::Widen(progressPath));
    view =
        std::make_unique<Win32View>(window, std::move(progressPath), DpiOf(window) / 96.0, random);
    Fit();
}

Win32Frame::~Win32Frame() {
    view.reset();
    Release();
}

void Win32Frame::Fit() {
    const int outer = QuarterStep::DeviceEdge(OuterSize, view->Quarters());
    RECT now{};
    ::GetWindowRect(window, &now);
    if (now.right - now.left != outer || now.bottom - now.top != outer)
        ::SetWindowPos(window, nullptr, 0, 0, outer, outer,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The view is placed even when the frame kept its size, since no WM_SIZE comes then to do it.
    RECT client{};
    ::GetClientRect(window, &client);
    ::MoveWindow(view->Handle(), 0, 0, client.right, client.bottom, TRUE);
}

void Win32Frame::Show(int showCommand) {
    ::ShowWindow(window, showCommand);
    ::UpdateWindow(window);
    ::SetFocus(view->Handle());
}

int Win32Frame::Run() {
    MSG message{};
    // 0 means WM_QUIT and -1 an error; both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The accelerators take their keys before the view sees them.
        if (accelerators != nullptr && ::TranslateAcceleratorW(window, accelerators, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void Win32Frame::OnCommand(int command) {
    switch (command) {
        // Exit takes the same way as the caption's close button, so progress is saved before the
        // window goes.
        case ID_APP_EXIT:
            ::SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case ID_APP_ABOUT:
            AboutBox::Show(instance, window);
            break;
        case ID_FILE_NEW:
            document->FileNew();
            break;
        case ID_FILE_OPEN:
            document->FileOpen();
            break;
        case ID_FILE_SAVE:
            document->FileSave();
            break;
        default:
            // Undo, cut, copy, paste and the panes have no handler: the
            // accelerator only keeps their keys from the game.
            break;
    }
}

LRESULT Win32Frame::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(w));
            return 0;
        case WM_SETFOCUS:
            // CreateWindowExW sends messages before the view exists, so the view is tested here
            // and below.
            if (view) ::SetFocus(view->Handle());
            return 0;
        case WM_SIZE:
            if (view) {
                ::MoveWindow(view->Handle(), 0, 0, LOWORD(l), HIWORD(l), TRUE);
                if (w == SIZE_RESTORED) view->ShownAgain();
            }
            return 0;
        case WM_DPICHANGED:
            // Another monitor, another step: the picture drawn anew at it.
            if (view) {
                // FollowRatio has to come first, because Fit reads the scale step from the view.
                view->FollowRatio(HIWORD(w) / 96.0);
                Fit();
            }
            return 0;
        case WM_CLOSE:
            // Saving comes first, since destroying this window destroys the view's child window
            // with it.
            if (view) view->SaveBeforeQuit();
            ::DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(window, message, w, l);
    }
}

}  // namespace kopa
