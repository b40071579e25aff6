#pragma once

#include <string>

namespace kopa {

// Where the progress file lives. Started plainly, the game keeps brb.dat in
// the current directory; started with --user-data (as the menu entry does),
// it keeps it in the user's data folder, $XDG_DATA_HOME/kopa/brb.dat, or
// ~/.local/share/kopa/brb.dat when XDG_DATA_HOME is unset, empty or not an
// absolute path, so that a game started from the desktop finds its progress
// again wherever the desktop's working directory happens to be.
class ProgressLocation {
  public:
    static constexpr const char* FileName = "brb.dat";
    static constexpr const char* FolderName = "kopa";

    // The file in the user's data folder for these values of XDG_DATA_HOME
    // and HOME (either may be null). Without a usable XDG_DATA_HOME or HOME
    // the home folder comes from the password database; with no home folder
    // at all it is the file in the current directory.
    static std::string UserDataFile(const char* xdgDataHome, const char* home);

    // The file in the user's data folder for this process's environment,
    // with its folder made (owner-only, as the base directory rules ask) if
    // it is missing. A folder that cannot be made is left to the saves to
    // report: the game goes on without a file.
    static std::string PrepareUserDataFile();

    // Makes `folder` and any missing parents, each new one with mode 0700.
    // Run by root, each new folder gets the owner and group of the folder
    // it is made in. False when it is not a folder at the end.
    static bool MakeFolders(const std::string& folder);
};

}  // namespace kopa
