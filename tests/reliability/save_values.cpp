// save_values PATH CLEARED B1 B2 B3 B4 B5: saves these values (levels
// cleared, then each level's best score, -1 for none) to PATH as the game
// does after a cleared game: through a ProgressSaver, tried again every 50 ms
// (a few ticks) while the save is deferred. It writes to standard output,
// straight to the descriptor: 'd' when the save is first deferred, 'w' when
// it was written without a backup, then 's' once saved; or 'f' and the
// reason on standard error, ending with 1.
//
// save_values --hold PATH: holds a shared lock on the record, as any account
// that may read the file can, writes 'h' once it has it and lets it go when
// its standard input ends.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/std_random.h"
#include "progress/progress_codec.h"
#include "progress/progress_saver.h"

namespace {

void Mark(char c) {
    while (::write(STDOUT_FILENO, &c, 1) < 0) {
    }
}

int Hold(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        std::perror(path);
        return 1;
    }
    Mark('h');
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) return Hold(argv[2]);
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s PATH CLEARED B1 B2 B3 B4 B5 | --hold PATH\n", argv[0]);
        return 2;
    }
    kopa::ProgressCodec::Values values;
    values.record.clearedLevels = std::atoi(argv[2]);
    for (int level = 0; level < 5; ++level) values.best[level] = std::atoi(argv[3 + level]);

    kopa::StdRandom::SeedFromClock();
    kopa::StdRandom random;
    kopa::ProgressSaver saver(argv[1]);
    kopa::ProgressFile::SaveResult saved = saver.Save(values, random);
    if (saved.deferred()) Mark('d');
    while (saved.deferred()) {
        const timespec tick{0, 50 * 1000 * 1000};
        ::nanosleep(&tick, nullptr);
        saved = saver.Retry(random);
    }
    if (saved.withoutBackup) Mark('w');
    if (!saved.ok()) {
        Mark('f');
        std::fprintf(stderr, "%s: %s\n", saved.path.c_str(), saved.error.message().c_str());
        return 1;
    }
    Mark('s');
    return 0;
}
