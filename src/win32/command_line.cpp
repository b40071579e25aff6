/*
 * Turns the argument list into one CommandLine value in a single pass from left to right. An error
 * ends the pass at once, while help lets it go on, so a later error replaces Help.
 */
#include "win32/command_line.h"

namespace kopa {

CommandLine CommandLine::Parse(const std::vector<std::wstring>& args) {
    CommandLine line;
    // After -- an argument is taken as a file name even if it looks like an option: "-- --help"
    // names a document called --help.
    bool optionsEnd = false;
    for (const std::wstring& arg : args) {
        if (!optionsEnd && arg == L"--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg == L"--user-data") {
            line.userData = true;
        } else if (!optionsEnd && (arg == L"--help" || arg == L"/?")) {
            line.action = Action::Help;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == L'-') {
            line.action = Action::Error;
            line.error = L"知らないオプションです: " + arg;
            return line;
        } else if (line.file.empty()) {
            line.file = arg;
        } else {
            line.action = Action::Error;
            line.error = L"開ける文書は一つだけです: " + arg;
            return line;
        }
    }
    return line;
}

std::wstring CommandLine::Usage() {
    return L"使い方: kopa.exe [--user-data] [文書]\n\n"
           L"--user-data  進行状況を %APPDATA%\\kopa\\brb.dat に保存します\n"
           L"             (指定しなければ、今のフォルダの brb.dat)\n"
           L"--help       この説明を表示します";
}

}  // namespace kopa
