#pragma once

#include <string>
#include <vector>

namespace kopa {

// What the Windows program was asked to do on its command line: play, with
// an optional document to open and progress kept in the current folder or
// in the user's application data folder, or complain.
class CommandLine {
  public:
    enum class Action { Run, Help, Error };

    // `args` are the arguments after the program name.
    static CommandLine Parse(const std::vector<std::wstring>& args);
    static std::wstring Usage();

    Action action = Action::Run;
    bool userData = false;  // --user-data: progress in %APPDATA%\kopa\, not here
    std::wstring file;      // the document named, if any
    std::wstring error;     // what was wrong, when action is Error
};

}  // namespace kopa
