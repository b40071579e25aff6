#pragma once

#include <string>
#include <vector>

namespace kopa {

// What the program was asked to do on its command line: play (with an
// optional document to open, and progress kept in the current directory or
// in the user's data folder), print its version or its usage, or complain.
class CommandLine {
  public:
    enum class Action { Run, Version, Help, Error };

    // `args` are the arguments after the program name.
    static CommandLine Parse(const std::vector<std::string>& args);
    static std::string VersionLine();
    static std::string Usage();

    Action action = Action::Run;
    bool userData = false;  // --user-data: progress in the user's data folder, not here
    std::string file;       // the document named, if any (bytes as given)
    std::string error;      // what was wrong, when action is Error
};

}  // namespace kopa
