#include "shell/command_line.h"

namespace kopa {

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--version") return {Action::Version, false, {}, {}};
        if (!optionsEnded && (arg == "--help" || arg == "-h")) return {Action::Help, false, {}, {}};
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--user-data") {
            line.userData = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (line.action != Action::Error) {
                line.action = Action::Error;
                line.error = "unknown option '" + arg + "'";
            }
        } else if (line.file.empty() && line.action != Action::Error) {
            line.file = arg;
        } else if (line.action != Action::Error) {
            line.action = Action::Error;
            line.error = "only one file can be opened, '" + arg + "' is one too many";
        }
    }
    if (line.action == Action::Error) {
        line.file.clear();
        line.userData = false;
    }
    return line;
}

std::string CommandLine::VersionLine() {
    return std::string("kopa ") + KOPA_VERSION;
}

std::string CommandLine::Usage() {
    return "Usage: kopa [--user-data] [FILE]\n"
           "Rurupo (ルルポ), a race board game for one player.\n"
           "\n"
           "  FILE         a document to open; the game keeps nothing in it\n"
           "  --user-data  keep progress in $XDG_DATA_HOME/kopa/brb.dat\n"
           "               (~/.local/share/kopa/brb.dat when XDG_DATA_HOME is unset),\n"
           "               making the folder if needed; the menu entry starts kopa so\n"
           "  --help       show this help and exit\n"
           "  --version    show the version and exit\n"
           "\n"
           "Keys:\n"
           "  D F G H J K  choose 1 to 6 (play screen)\n"
           "  Up, I, U     next level (title screen); scroll the track up (play screen)\n"
           "  Down, M, N   previous level (title screen); scroll the track down\n"
           "  Enter        START (title screen)\n"
           "  Ctrl+N, Ctrl+O, Ctrl+S  new, open and save the document\n"
           "  The mouse clicks START, the level arrows and the number boxes.\n"
           "\n"
           "Files:\n"
           "  brb.dat      levels cleared and best scores, in the current directory\n"
           "               (with --user-data: $XDG_DATA_HOME/kopa/brb.dat); written\n"
           "               after every cleared game and when missing at start-up\n"
           "\n"
           "Manual: man 6 kopa\n";
}

}  // namespace kopa
