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
    // Qt's own options (-display, -platform, -style and the others that the
    // application object takes) are accepted, with one dash or two; these
    // are the display and the platform they name, if any.
    std::string display;
    std::string platform;

  private:
    // Takes the Qt option at args[i] (and its value, moving i past it).
    // False when args[i] is no Qt option.
    bool TakeQtOption(const std::vector<std::string>& args, size_t& i);
};

}  // namespace kopa
