#include "shell/progress_location.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/temp_dir.h"

namespace kopa {
namespace {

std::string PasswordHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? entry->pw_dir : "";
}

TEST(ProgressLocation, UserDataFileFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    };
    const std::string fallback = PasswordHome() + "/.local/share/kopa/brb.dat";
    const Case cases[] = {
        {"/data", "/home/a", "/data/kopa/brb.dat"},
        {"/data/", "/home/a", "/data/kopa/brb.dat"},
        {"/data//", nullptr, "/data/kopa/brb.dat"},
        {"/", "/home/a", "/kopa/brb.dat"},
        {nullptr, "/home/a", "/home/a/.local/share/kopa/brb.dat"},
        {"", "/home/a", "/home/a/.local/share/kopa/brb.dat"},
        // A relative XDG_DATA_HOME is not valid and is ignored.
        {"data", "/home/a", "/home/a/.local/share/kopa/brb.dat"},
        {nullptr, "/home/a/", "/home/a/.local/share/kopa/brb.dat"},
        {nullptr, "/", "/.local/share/kopa/brb.dat"},
        // Without a usable HOME the password database knows the home folder.
        {nullptr, nullptr, fallback},
        {"", "", fallback},
        {"relative", "relative/home", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdgDataHome ? c.xdgDataHome : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(ProgressLocation::UserDataFile(c.xdgDataHome, c.home), c.expected);
    }
}

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST(ProgressLocation, MakeFoldersMakesEveryMissingFolderOwnerOnly) {
    test::TempDir dir;
    const auto deep = dir / "a";
    EXPECT_TRUE(ProgressLocation::MakeFolders((deep / "b" / "kopa").string()));
    for (const auto& made : {deep, deep / "b", deep / "b" / "kopa"}) {
        EXPECT_TRUE(S_ISDIR(ModeOf(made))) << made;
        EXPECT_EQ(ModeOf(made) & 07777, 0700u) << made;
    }
    // Folders that are there already are left as they are.
    ASSERT_EQ(::chmod(deep.c_str(), 0755), 0);
    EXPECT_TRUE(ProgressLocation::MakeFolders((deep / "b" / "kopa").string()));
    EXPECT_TRUE(ProgressLocation::MakeFolders((deep / "b" / "kopa/").string()));
    EXPECT_EQ(ModeOf(deep) & 07777, 0755u);
}

TEST(ProgressLocation, MakeFoldersFailsWhereAFileStandsInTheWay) {
    test::TempDir dir;
    std::ofstream(dir / "file") << "not a folder";
    EXPECT_FALSE(ProgressLocation::MakeFolders((dir / "file").string()));
    EXPECT_FALSE(ProgressLocation::MakeFolders((dir / "file" / "kopa").string()));
    EXPECT_FALSE(ProgressLocation::MakeFolders(""));
}

TEST(ProgressLocation, PrepareUserDataFileMakesTheFolderOfTheFile) {
    test::TempDir dir;
    const std::string data = (dir / "data").string();
    const char* oldValue = std::getenv("XDG_DATA_HOME");
    const std::string saved = oldValue ? oldValue : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string file = ProgressLocation::PrepareUserDataFile();
    if (oldValue)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(file, data + "/kopa/brb.dat");
    EXPECT_TRUE(S_ISDIR(ModeOf(dir / "data" / "kopa")));
    // The folder only: the file is the progress file's own business.
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace kopa
