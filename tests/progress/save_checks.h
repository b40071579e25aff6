#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "support/file_bytes.h"
#include "support/progress_values.h"

namespace kopa::test {

// The progress tests' user without root's powers, and a second user
// that owns files in some cases.
constexpr uid_t Nobody = 65534;
constexpr uid_t SecondUser = 64001;

inline std::string Show(const ProgressCodec::Values& values) {
    std::string text = "cleared " + std::to_string(values.record.clearedLevels) + ", best";
    for (int score : values.best) text += " " + std::to_string(score);
    return text;
}

// What the file at `path` holds, if it is sound.
inline bool Holds(const std::filesystem::path& path, ProgressCodec::Values& values) {
    Bytes bytes(255);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(bytes.data(), bytes.size());
    values = decoded.values;
    return decoded.verdict == ProgressCodec::Verdict::Sound;
}

// Makes this process user `uid` in group `gid` alone; false if it cannot.
inline bool BecomeUser(uid_t uid, gid_t gid) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

// Runs `work` in a child process as user `uid` in group `gid` and hands back
// what it returned; -1000 when the child could not become that user.
inline int AsAnotherUser(const std::function<int()>& work, uid_t uid = Nobody, gid_t gid = Nobody) {
    int result[2];
    if (::pipe2(result, O_CLOEXEC) != 0) return -1001;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(result[0]);
        int value = -1000;
        if (BecomeUser(uid, gid)) value = work();
        ssize_t written = ::write(result[1], &value, sizeof value);
        ::_exit(written == sizeof value ? 0 : 1);
    }
    ::close(result[1]);
    int value = -1002;
    if (::read(result[0], &value, sizeof value) != sizeof value) value = -1003;
    ::close(result[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return value;
}

// Fills the file system that holds `folder` up: with one file to its last
// block, or (`inodes`) with empty files to its last inode. The names of the
// files it made, in order.
inline Names FillDisk(const std::filesystem::path& folder, bool inodes) {
    Names made;
    for (int i = 0;; ++i) {
        const std::string name = "fill" + std::to_string(i);
        const int fill = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fill < 0) {
            EXPECT_EQ(errno, ENOSPC);
            break;
        }
        made.push_back(name);
        const std::vector<char> block(4096, 'x');
        while (!inodes && ::write(fill, block.data(), block.size()) > 0) {
        }
        ::close(fill);
        if (!inodes) {
            EXPECT_EQ(errno, ENOSPC);
            break;
        }
    }
    return made;
}

// 0 for a save that worked, its errno otherwise.
inline int SaveCode(const ProgressFile::SaveResult& result) {
    if (result.ok()) return 0;
    return result.error.category() == std::generic_category() ? result.error.value() : -1;
}

}  // namespace kopa::test
