#include "shell/command_line.h"

namespace kopa {

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--version") return {Action::Version, {}, {}};
        if (!optionsEnded && (arg == "--help" || arg == "-h")) return {Action::Help, {}, {}};
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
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
    if (line.action == Action::Error) line.file.clear();
    return line;
}

std::string CommandLine::VersionLine() {
    return std::string("kopa ") + KOPA_VERSION;
}

std::string CommandLine::Usage() {
    return "Usage: kopa [FILE]\n"
           "Rurupo (ルルポ), a race board game for one player.\n"
           "\n"
           "  FILE       a document to open; the game keeps nothing in it\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Progress and best scores are kept in brb.dat in the current directory.\n";
}

}  // namespace kopa
