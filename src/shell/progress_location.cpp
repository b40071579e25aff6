#include "shell/progress_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kopa {

namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string HomeFolder(const char* home) {
    if (IsAbsolute(home)) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && IsAbsolute(entry->pw_dir))
        return entry->pw_dir;
    return {};
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Run by root (sudo keeps the player's HOME), a folder made in another
// user's tree is that user's, as if the user had made it: root's folders
// there would keep the user from making anything in them.
void GiveToParentsOwner(const std::string& folder) {
    if (::geteuid() != 0) return;
    const std::size_t slash = folder.rfind('/');
    const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
    struct stat st {};
    if (::stat(parent.c_str(), &st) == 0 && st.st_uid != 0) {
        [[maybe_unused]] const int given = ::lchown(folder.c_str(), st.st_uid, st.st_gid);
    }
}

}  // namespace

std::string ProgressLocation::UserDataFile(const char* xdgDataHome, const char* home) {
    std::string base;
    if (IsAbsolute(xdgDataHome)) {
        base = xdgDataHome;
    } else {
        const std::string homeFolder = HomeFolder(home);
        if (homeFolder.empty()) return FileName;
        // A HOME of "/" gives "/.local/share", without a double slash.
        base = homeFolder + (homeFolder.back() == '/' ? "" : "/") + ".local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base != "/") base += '/';
    return base + FolderName + '/' + FileName;
}

bool ProgressLocation::MakeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    // Each prefix that ends before a slash, then the whole path.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) == 0) {
            GiveToParentsOwner(part);
        } else if (errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) break;
    }
    return IsFolder(folder);
}

std::string ProgressLocation::PrepareUserDataFile() {
    const std::string file = UserDataFile(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    const std::size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0) MakeFolders(file.substr(0, slash));
    return file;
}

}  // namespace kopa
