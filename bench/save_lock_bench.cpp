// What another copy holding the progress file's lock costs the window: the
// delay of the first picture (the load at the first paint) and of the
// longest tick (the save after a cleared game, and its tries while it is
// deferred), with the lock free and with a stopped copy holding it. Prints
// milliseconds: the median and the largest of the runs.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench_file.h"
#include "progress/progress_file.h"
#include "progress/progress_lock.h"
#include "progress/progress_saver.h"
#include "support/progress_values.h"
#include "support/scripted_random.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    std::vector<double> load, save, retry;
};

// A copy of the game stopped while it holds the lock, as Ctrl+Z leaves one.
pid_t StoppedCopy(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) ::_exit(1);
        const kopa::ProgressLock lock(fd, st, kopa::FileLock::Kind::Exclusive,
                                      std::chrono::milliseconds(0));
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, WUNTRACED);
    return pid;
}

Figures Run(const std::string& path, bool locked, int runs) {
    Figures figures;
    kopa::test::ScriptedRandom random;
    for (int run = 0; run < runs; ++run) {
        ::unlink(path.c_str());
        kopa::ProgressCodec::Values values;
        kopa::ProgressFile::Load(values, random, path);
        const pid_t copy = locked ? StoppedCopy(path) : -1;
        auto start = Clock::now();
        kopa::ProgressFile::Load(values, random, path);
        figures.load.push_back(Milliseconds(Clock::now() - start));
        kopa::ProgressSaver saver(path);
        start = Clock::now();
        saver.Save(kopa::test::MakeValues(1, {run % 100}), random);
        figures.save.push_back(Milliseconds(Clock::now() - start));
        start = Clock::now();
        saver.Retry(random);
        figures.retry.push_back(Milliseconds(Clock::now() - start));
        if (copy > 0) {
            ::kill(copy, SIGKILL);
            ::waitpid(copy, nullptr, 0);
        }
    }
    return figures;
}

void Print(const char* what, std::vector<double> free, std::vector<double> held) {
    std::sort(free.begin(), free.end());
    std::sort(held.begin(), held.end());
    std::printf("%-34s %8.2f %8.2f   %8.2f %8.2f\n", what, free[free.size() / 2], free.back(),
                held[held.size() / 2], held.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string path = kopa::bench::BenchFile("brb.dat");
    const Figures free = Run(path, false, runs);
    const Figures held = Run(path, true, runs);
    std::printf(
        "%d runs, milliseconds         lock free: median  largest   "
        "copy holds it: median  largest\n",
        runs);
    Print("first picture (the load)", free.load, held.load);
    Print("tick of a clear (the save)", free.save, held.save);
    Print("tick of a try (deferred save)", free.retry, held.retry);
    return 0;
}
