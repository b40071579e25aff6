// A save keeps the file what it was: the same inode with its owner, group,
// mode, ACLs, extended attributes, other hard links and tail, whoever saves
// it and wherever the name leads; and a name the system will not follow for
// the player is not followed by the game either.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "progress/save_checks.h"
#include "support/file_bytes.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

namespace fs = std::filesystem;
using test::AsAnotherUser;
using test::Bytes;
using test::Holds;
using test::MakeValues;
using test::Nobody;
using test::ReadBytes;
using test::SameValues;
using test::SaveCode;
using test::SecondUser;
using test::Show;
using test::SoundFile;
using test::WriteBytes;

// What a command printed, or "<failed>" when it could not run or failed.
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return "<failed>";
    std::array<char, 4096> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) text += buffer.data();
    return ::pclose(pipe) == 0 ? text : "<failed>";
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

bool HaveTool(const char* tool) {
    return Output(std::string("command -v ") + tool) != "<failed>";
}

// Everything about the file that a save must keep, as the system reports it.
struct Identity {
    struct stat st {};
    std::string acl;
    std::string attributes;
};

Identity IdentityOf(const fs::path& file) {
    Identity identity;
    EXPECT_EQ(::stat(file.c_str(), &identity.st), 0) << file;
    identity.acl = Output("getfacl -cp " + Quoted(file));
    identity.attributes = Output("getfattr -h -d -m - --absolute-names " + Quoted(file));
    // The first line names the file, which a link case reaches by two names.
    if (identity.attributes.rfind("# file:", 0) == 0)
        identity.attributes.erase(0, identity.attributes.find('\n') + 1);
    EXPECT_NE(identity.acl, "<failed>");
    EXPECT_NE(identity.attributes, "<failed>");
    return identity;
}

void ExpectSameFile(const Identity& before, const Identity& after) {
    EXPECT_EQ(after.st.st_ino, before.st.st_ino) << "another file took its place";
    EXPECT_EQ(after.st.st_uid, before.st.st_uid);
    EXPECT_EQ(after.st.st_gid, before.st.st_gid);
    EXPECT_EQ(after.st.st_mode, before.st.st_mode);
    EXPECT_EQ(after.st.st_nlink, before.st.st_nlink);
    EXPECT_EQ(after.acl, before.acl);
    EXPECT_EQ(after.attributes, before.attributes);
}

// One file as a player's folder may hold it: `prepare` makes `file` (a
// sound record with a tail) into what the case says and returns the name the
// game is given; the save runs as `saver` in group `group`.
struct KeepCase {
    const char* name;
    uid_t saver;
    gid_t group;
    std::function<fs::path(const fs::path& folder, const fs::path& file)> prepare;
};

void Chown(const fs::path& path, uid_t uid, gid_t gid) {
    ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path << ": " << std::strerror(errno);
}

void Shell(const std::string& command) {
    ASSERT_NE(Output(command), "<failed>") << command;
}

const KeepCase KeepCases[] = {
    {"RootSavesThePlayersFile", 0, 0,
     [](const fs::path&, const fs::path& file) {
         Chown(file, Nobody, Nobody);
         fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
         return file;
     }},
    {"AMemberOfTheGroupSavesAGroupFile", Nobody, Nobody,
     [](const fs::path&, const fs::path& file) {
         Chown(file, SecondUser, Nobody);
         fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::group_write);
         return file;
     }},
    {"APrivateFileWithAnAclForOneOtherUser", Nobody, Nobody,
     [](const fs::path&, const fs::path& file) {
         Chown(file, Nobody, Nobody);
         fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
         Shell("setfacl -m u:" + std::to_string(SecondUser) + ":r " + Quoted(file));
         return file;
     }},
    {"UserAttributes", 0, 0,
     [](const fs::path&, const fs::path& file) {
         Shell("setfattr -n user.kopa.note -v kept " + Quoted(file));
         Shell("setfattr -n user.other -v 0x00ff " + Quoted(file));
         return file;
     }},
    {"ASecondHardLink", 0, 0,
     [](const fs::path& folder, const fs::path& file) {
         fs::create_hard_link(file, folder / "other-name");
         return file;
     }},
    {"ALinkToATargetWithA250ByteName", 0, 0,
     [](const fs::path& folder, const fs::path& file) {
         const fs::path target = folder / std::string(250, 'n');
         fs::rename(file, target);
         fs::create_symlink(target.filename(), file);
         return file;
     }},
    {"AnotherUsersWritableFileInAStickyFolder", Nobody, Nobody,
     [](const fs::path& folder, const fs::path& file) {
         fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
         Chown(file, SecondUser, SecondUser);
         fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::group_write |
                                   fs::perms::others_read | fs::perms::others_write);
         return file;
     }},
};

class KeepTest : public testing::TestWithParam<KeepCase> {};

TEST_P(KeepTest, TheSavedFileIsTheSameFileWithNewValues) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs as root and gives files to other users";
    if (!HaveTool("getfacl") || !HaveTool("getfattr") || !HaveTool("setfacl"))
        GTEST_SKIP() << "needs getfacl, setfacl (acl) and getfattr, setfattr (attr)";
    const KeepCase& c = GetParam();
    test::TempDir dir("kopa-keeps");
    fs::permissions(dir.path, fs::perms::all);
    const fs::path folder = dir / "player";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::all);
    const Bytes old = SoundFile(MakeValues(2, {10, 20}), 60);
    WriteBytes(folder / "brb.dat", old);
    fs::path named;
    ASSERT_NO_FATAL_FAILURE(named = c.prepare(folder, folder / "brb.dat"));
    const fs::path file = fs::canonical(named);
    const Identity before = IdentityOf(file);
    if (std::string(c.name).find("Acl") != std::string::npos) {
        EXPECT_NE(before.acl.find("user:" + std::to_string(SecondUser) + ":r--"), std::string::npos)
            << before.acl;
    }
    if (std::string(c.name).find("Attributes") != std::string::npos) {
        EXPECT_NE(before.attributes.find("user.kopa.note=\"kept\""), std::string::npos)
            << before.attributes;
    }

    const std::string name = named.string();
    const int code = AsAnotherUser(
        [&] {
            test::ScriptedRandom random;
            return SaveCode(ProgressFile::Save(MakeValues(4, {5, 30, 40}), random, name));
        },
        c.saver, c.group);
    ASSERT_EQ(code, 0) << std::strerror(code > 0 ? code : 0);

    ExpectSameFile(before, IdentityOf(file));
    const Bytes now = ReadBytes(file);
    ASSERT_EQ(now.size(), old.size());
    EXPECT_TRUE(std::equal(now.begin() + 162, now.end(), old.begin() + 162)) << "tail changed";
    ProgressCodec::Values held;
    ASSERT_TRUE(Holds(file, held));
    EXPECT_TRUE(SameValues(held, MakeValues(4, {10, 30, 40}))) << Show(held);
    if (fs::exists(folder / "other-name")) {
        EXPECT_EQ(ReadBytes(folder / "other-name"), now);
    }
    if (fs::is_symlink(named)) {
        EXPECT_EQ(fs::read_symlink(named), file.filename());
    }
}

std::string KeepCaseName(const testing::TestParamInfo<KeepCase>& keep) {
    return keep.param.name;
}

INSTANTIATE_TEST_SUITE_P(Files, KeepTest, testing::ValuesIn(KeepCases), KeepCaseName);

// Sets fs.protected_symlinks for the test's length, the way Debian has it.
class ProtectedLinks {
  public:
    ProtectedLinks() {
        std::ifstream in(Setting);
        in >> saved;
        if (saved != "1") set = Write("1");
    }
    ~ProtectedLinks() {
        if (set) Write(saved);
    }
    bool On() const { return saved == "1" || set; }

  private:
    static constexpr const char* Setting = "/proc/sys/fs/protected_symlinks";
    static bool Write(const std::string& value) {
        std::ofstream out(Setting);
        out << value;
        out.flush();
        return out.good();
    }
    std::string saved;
    bool set = false;
};

// Another user's link in a sticky folder that everyone may write in (as
// /tmp is) is not followed for the player: the save fails as opening the
// name would, and the file it points at is left alone.
TEST(StickyFolder, AnotherUsersLinkIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs as root and saves as other users";
    const ProtectedLinks protection;
    if (!protection.On()) GTEST_SKIP() << "cannot turn fs.protected_symlinks on here";
    test::TempDir dir("kopa-sticky");
    fs::permissions(dir.path, fs::perms::all);
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    // The player's own file elsewhere, and the other user's link to it.
    const fs::path victim = dir / "victim.dat";
    const Bytes old = SoundFile(MakeValues(1, {7}), 40);
    WriteBytes(victim, old);
    ASSERT_EQ(::chown(victim.c_str(), Nobody, Nobody), 0);
    const fs::path link = shared / "brb.dat";
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), SecondUser, SecondUser), 0);

    const std::string name = link.string();
    const int opened = AsAnotherUser([&] {
        const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return errno;
        ::close(fd);
        return 0;
    });
    ASSERT_EQ(opened, EACCES) << "the system itself follows the link";
    const int saved = AsAnotherUser([&] {
        test::ScriptedRandom random;
        return SaveCode(ProgressFile::Save(MakeValues(5, {}), random, name));
    });
    EXPECT_EQ(saved, EACCES) << std::strerror(saved > 0 ? saved : 0);
    const int loaded = AsAnotherUser([&] {
        test::ScriptedRandom random;
        ProgressCodec::Values read = MakeValues(3, {});
        return static_cast<int>(ProgressFile::Load(read, random, name));
    });
    EXPECT_EQ(loaded, static_cast<int>(ProgressFile::LoadResult::Ignored));
    EXPECT_EQ(ReadBytes(victim), old);
    EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
}  // namespace kopa
