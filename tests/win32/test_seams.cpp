/*
 * Turns the tests' command-line options into a fixed random source, a log and a replacement
 * picture. Take must run first, since Random and Attach read only the fields it fills. Attach then
 * hands the view callbacks that own or copy what they need, so they do not refer back to the
 * TestSeams object.
 */
#include "win32/test_seams.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pixels/reference_states.h"
#include "progress/win32/win32_names.h"
#include "support/scripted_random.h"
#include "win32/win32_view.h"

namespace kopa {

namespace {

test::ScriptedRandom zeroDraws;

// Appends one line to the log, at once, so a script reading it sees it.
class Log {
  public:
    // CREATE_ALWAYS empties a log left by an earlier run, and FILE_SHARE_READ lets a script open
    // the file while the game still writes it.
    explicit Log(const std::wstring& file)
        : handle(::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    void Line(const std::string& text) const {
        const std::string line = text + "\n";
        DWORD written = 0;
        ::WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }

  private:
    HANDLE handle;
};

}  // namespace

bool TestSeams::Take(std::vector<std::wstring>& args, std::wstring& error) {
    std::vector<std::wstring> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        const bool valued = arg == L"--test-log" || arg == L"--test-state";
        // Checked before ++i below, so args[++i] stays in range. The next argument is taken as the
        // value even if it looks like an option.
        if (valued && i + 1 == args.size()) {
            error = arg + L" needs a value";
            return false;
        }
        if (arg == L"--test-draws")
            draws = true;
        else if (arg == L"--test-log")
            logFile = args[++i];
        else if (arg == L"--test-state")
            state = Win32Names::Narrow(args[++i]);
        else
            rest.push_back(arg);
    }
    if (!state.empty()) {
        bool known = false;
        for (const test::ReferenceState& each : test::ReferenceStates) known |= state == each.name;
        if (!known) {
            error = L"no such state: " + Win32Names::Widen(state);
            return false;
        }
    }
    // Reached only on success: after an error the caller's args are unchanged, though fields may
    // already be set.
    args = rest;
    return true;
}

// The pointer is to a static object, so the caller must not delete it.
RandomSource* TestSeams::Random() {
    return draws ? &zeroDraws : nullptr;
}

void TestSeams::Attach(Win32View& view) {
    if (!logFile.empty()) {
        auto log = std::make_shared<Log>(logFile);
        // Shared pointers let the counter and last line outlive Attach and stay common to copies
        // of the callback.
        auto last = std::make_shared<std::string>();
        auto ticks = std::make_shared<long>(0);
        view.Session().SetWatch([log, last, ticks](const GameController& game) {
            ++*ticks;
            char line[160];
            std::snprintf(line, sizeof line, "mode=%d clock=%d level=%d cleared=%d",
                          static_cast<int>(game.Mode()),
                          static_cast<int>(game.Game().Clock().State()), game.Game().Level(),
                          game.Title().ClearedLevels());
            // Compared before the tick number is added; with "at=" included, every line would
            // differ and be logged.
            if (*last == line) return;
            *last = line;
            log->Line(std::string(line) + " at=" + std::to_string(*ticks));
        });
        view.SetKeyObserver([log](int code) { log->Line("key=" + std::to_string(code)); });
        RECT client{};
        ::GetClientRect(view.Handle(), &client);
        // A client rectangle starts at 0,0, so right and bottom are its size; the window rectangle
        // below is in screen coordinates and needs the subtraction.
        log->Line("client=" + std::to_string(client.right) + "x" + std::to_string(client.bottom));
        RECT outer{};
        ::GetWindowRect(::GetParent(view.Handle()), &outer);
        log->Line("window=" + std::to_string(outer.right - outer.left) + "x" +
                  std::to_string(outer.bottom - outer.top));
    }
    if (!state.empty()) {
        const std::string name = state;
        view.Session().ShowInstead([name](Surface& surface) {
            for (const test::ReferenceState& each : test::ReferenceStates) {
                if (name != each.name) continue;
                // Built anew on each call, so the state is played from its start onto the given
                // surface.
                test::ReferenceGame game(surface, std::filesystem::current_path(), each.cleared,
                                         each.best);
                each.play(game);
            }
        });
    }
}

}  // namespace kopa
