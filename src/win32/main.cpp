// The Windows program: kopa.exe [--user-data] [DOCUMENT].
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "progress/win32/win32_names.h"
#include "win32/command_line.h"
#include "win32/progress_place.h"
#include "win32/win32_frame.h"
#ifdef KOPA_WIN32_TEST
#include "win32/test_seams.h"
#endif

namespace {

// The arguments after the program's name, as the C run-time split them.
std::vector<std::wstring> Arguments() {
    std::vector<std::wstring> args;
    for (int i = 1; i < __argc; ++i) args.emplace_back(__wargv[i]);
    return args;
}

// Shows why the program cannot go on and returns 2, which wWinMain passes back as the exit code; a
// request for help ends with 0 instead.
int Complain(const std::wstring& text) {
#ifdef KOPA_WIN32_TEST
    // The tests read on the standard error why the program gave up, with
    // the system's last error: the box may never be seen.
    const std::string line =
        kopa::Win32Names::Narrow(text) + " (last error " + std::to_string(::GetLastError()) + ")\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
                &written, nullptr);
#endif
    ::MessageBoxW(nullptr, text.c_str(), L"Kopa", MB_OK | MB_ICONWARNING);
    return 2;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    using kopa::CommandLine;
    std::vector<std::wstring> args = Arguments();
#ifdef KOPA_WIN32_TEST
    kopa::TestSeams seams;
    std::wstring seamError;
    if (!seams.Take(args, seamError)) return Complain(seamError);
#endif
    const CommandLine line = CommandLine::Parse(args);
    if (line.action == CommandLine::Action::Error)
        return Complain(line.error + L"\n\n" + CommandLine::Usage());
    if (line.action == CommandLine::Action::Help) {
        ::MessageBoxW(nullptr, CommandLine::Usage().c_str(), L"Kopa", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // The plain name is relative, so progress belongs to the current folder unless --user-data
    // replaces the path.
    std::string progressPath = kopa::ProgressPlace::FileName;
    if (line.userData) {
        std::wstring error;
        progressPath = kopa::ProgressPlace::UserDataFile(error);
        // An empty path is UserDataFile's sign of failure; going on would hand the game a progress
        // file without a name.
        if (progressPath.empty()) return Complain(error);
    }

    // Stays null in the normal build; only the test build supplies a source here.
    kopa::RandomSource* random = nullptr;
#ifdef KOPA_WIN32_TEST
    random = seams.Random();
#endif
    kopa::Win32Frame frame(instance, progressPath, random);
    // The frame makes its document and view only once its window exists, so this check has to come
    // before Document, View, Show and Run.
    if (frame.Handle() == nullptr) return Complain(L"ウィンドウを作れません");
#ifdef KOPA_WIN32_TEST
    seams.Attach(frame.View());
#endif
    if (!line.file.empty()) {
        // Quiet keeps the document from showing a box of its own: Complain shows the same text
        // once, and the program ends before its window appears. Failures from the menu later on
        // show their boxes again.
        frame.Document().SetQuiet(true);
        const bool opened = frame.Document().OnOpenDocument(line.file);
        frame.Document().SetQuiet(false);
        if (!opened) return Complain(frame.Document().LastError());
    }
    frame.Show(showCommand);
    return frame.Run();
}
