#pragma once

#include <string>

namespace kopa {

// Where the Windows program keeps the player's progress: brb.dat in the
// current folder, or with --user-data in the player's application data
// folder (%APPDATA%\kopa\brb.dat), made when it is missing.
class ProgressPlace {
  public:
    static constexpr const char* FileName = "brb.dat";

    // The file in the user's application data folder (UTF-8), its folder
    // made; empty, with `error` set, when there is no such folder.
    static std::string UserDataFile(std::wstring& error);
};

}  // namespace kopa
