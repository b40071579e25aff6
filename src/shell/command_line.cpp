/*
 * Turns the argument list into one CommandLine value in a single pass from left to right. Parse
 * tries the program's own options first, hands other dashed arguments to TakeQtOption, and takes
 * what is left as the file. The two share the index, so that an option's value is skipped by the
 * loop. The first error is kept while the pass goes on, because a later --help or --version still
 * replaces it.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kopa_version.h"

namespace kopa {

namespace {

// The options that Qt's application object and its X11 platform take out of
// the command line, as Qt 6 knows them.
constexpr std::array<std::string_view, 16> QtOptionsWithValue = {"platform",
                                                                 "platformpluginpath",
                                                                 "platformtheme",
                                                                 "plugin",
                                                                 "qwindowgeometry",
                                                                 "qwindowtitle",
                                                                 "qwindowicon",
                                                                 "session",
                                                                 "style",
                                                                 "stylesheet",
                                                                 "display",
                                                                 "name",
                                                                 "geometry",
                                                                 "title",
                                                                 "icon",
                                                                 "visual"};
constexpr std::array<std::string_view, 5> QtFlags = {"reverse", "widgetcount", "testability",
                                                     "nograb", "dograb"};
// The value sits in the same argument after the equals sign, so nothing further is consumed;
// -style fusion, in two arguments, goes through the first table instead.
constexpr std::array<std::string_view, 3> QtOptionsWithEquals = {
    "style=", "stylesheet=", "qmljsdebugger="};

// Starts from a fresh object, so a file, flag or error gathered before --help or --version is
// dropped.
CommandLine Only(CommandLine::Action action) {
    CommandLine line;
    line.action = action;
    return line;
}

template <size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Parse calls this with an argument longer than one character that starts with a dash and is not
// "--", so some name remains once the prefix is removed.
bool CommandLine::TakeQtOption(const std::vector<std::string>& args, size_t& i) {
    std::string_view name = args[i];
    name.remove_prefix(name.rfind("--", 0) == 0 ? 2 : 1);
    if (Among(QtFlags, name)) return true;
    for (std::string_view prefix : QtOptionsWithEquals)
        if (name.rfind(prefix, 0) == 0) return true;
    if (!Among(QtOptionsWithValue, name)) return false;
    // A missing value still returns true: the option was recognised, and false would make Parse
    // treat it as unknown. An error already recorded is left alone.
    if (i + 1 >= args.size()) {
        if (action != Action::Error) {
            action = Action::Error;
            error = "option '" + args[i] + "' needs a value";
        }
        return true;
    }
    // Whatever follows is taken as the value, even with a dash: in -platform --help the second
    // argument becomes the platform and no help is shown.
    ++i;
    if (name == "display") display = args[i];
    if (name == "platform") platform = args[i];
    return true;
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Returning at once means that of --version and --help the first one met wins, even after
        // an error.
        if (!optionsEnded && arg == "--version") return Only(Action::Version);
        if (!optionsEnded && (arg == "--help" || arg == "-h")) return Only(Action::Help);
        if (!optionsEnded && arg == "--") {
            // Later arguments fail the option tests, so -- --help names a file called --help, and
            // a second -- is a file name too.
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--user-data") {
            line.userData = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            // On true the index may have moved to the value, and the loop's ++i steps past it. On
            // false it has not moved, and arg is reported as unknown.
            if (line.TakeQtOption(args, i)) continue;
            if (line.action != Action::Error) {
                line.action = Action::Error;
                line.error = "unknown option '" + arg + "'";
            }
        } else if (line.file.empty() && line.action != Action::Error) {
            // A lone - also lands here, since the option branch asks for more than one character.
            line.file = arg;
        } else if (line.action != Action::Error) {
            line.action = Action::Error;
            line.error = "only one file can be opened, '" + arg + "' is one too many";
        }
    }
    if (line.action == Action::Error) {
        // An Error result carries no file and no user-data request; display and platform stay as
        // parsed.
        line.file.clear();
        line.userData = false;
    }
    return line;
}

std::string CommandLine::VersionLine() {
    return std::string("kopa ") + Version;
}

std::string CommandLine::Usage() {
    // Parse does not consult this text, so a change to the options has to be made here as well.
    return "Usage: kopa [--user-data] [FILE]\n"
           "Rurupo (ルルポ), a race board game for one player.\n"
           "\n"
           "  FILE         a document to open; the game keeps nothing in it\n"
           "  --user-data  keep progress in $XDG_DATA_HOME/kopa/brb.dat\n"
           "               (~/.local/share/kopa/brb.dat when XDG_DATA_HOME is unset),\n"
           "               making the folder if needed; the menu entry starts kopa so\n"
           "  -h, --help   show this help and exit\n"
           "  --version    show the version and exit\n"
           "  --           take the next argument as a file even if it begins with -\n"
           "  Qt's own options come first: -display NAME (the X display to open, as\n"
           "  DISPLAY does), -platform NAME...\n"
           "\n"
           "Keys:\n"
           "  D F G H J K  choose 1 to 6 (play screen)\n"
           "  Up, I, U     next level (title screen); scroll the track up (play screen)\n"
           "  Down, M, N   previous level (title screen); scroll the track down\n"
           "  Enter        START (title screen)\n"
           "  Ctrl+N, Ctrl+O, Ctrl+S  new, open and save the document\n"
           "  Alt+F, Alt+H open the menus; keys held with Alt are no game keys\n"
           "  Alt          alone, gives the keyboard to the menu bar; Esc gives it back\n"
           "  The mouse clicks START, the level arrows, the records button and the\n"
           "  number boxes.\n"
           "\n"
           "Files:\n"
           "  brb.dat      levels cleared and best scores, in the current directory\n"
           "               (with --user-data: $XDG_DATA_HOME/kopa/brb.dat); written\n"
           "               after every cleared game and when missing at start-up\n"
           "\n"
           "Environment: XDG_DATA_HOME and HOME (for --user-data), DISPLAY and\n"
           "WAYLAND_DISPLAY (the display to open).\n"
           "Exit status: 0 when the window is closed, 1 without a display that opens or\n"
           "when the document cannot be opened, 2 for a wrong command line.\n"
           "\n"
           "Manual: man 6 kopa\n";
}

}  // namespace kopa
