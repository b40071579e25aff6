// kopa_soak: plays the game headless on seeded random input and checks its
// rules after every input, tick and paint.
//
//   kopa_soak [--ticks N] [--seed S] [--keep]
//
// The progress file lives in a fresh directory under the system's temporary
// directory, removed at the end unless --keep is given or a rule broke.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "soak/soak_driver.h"
#include "support/temp_dir.h"

namespace {

// Succeeds only if strtoll reads at least one character and stops at the terminator: "250" gives
// 250, while "", "12x" and "-3" return false and leave `out` as it was.
bool ParseNumber(const char* text, std::int64_t& out) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < 0) return false;
    out = value;
    return true;
}

// Status 2 marks a wrong command line, apart from the 1 that main returns for a broken rule.
int Usage() {
    std::fprintf(stderr, "usage: kopa_soak [--ticks N] [--seed S] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::int64_t ticks = 100000;
    std::int64_t seed = 1;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        // A flag given last, without its value, fails the `i + 1 < argc` test and falls through to
        // the usage message.
        if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc) {
            if (!ParseNumber(argv[++i], ticks)) return Usage();
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            // The bound keeps the later cast to 32 bits lossless: 4294967295 is accepted,
            // 4294967296 refused.
            if (!ParseNumber(argv[++i], seed) || seed > 0xFFFFFFFFll) return Usage();
        } else if (std::strcmp(argv[i], "--keep") == 0) {
            keep = true;
        } else {
            return Usage();
        }
    }

    // Declared before the driver, so the directory outlives it and whatever it does with the
    // progress file.
    kopa::test::TempDir dir("kopa-soak");
    if (keep) dir.Keep();
    const std::string path = (dir / "brb.dat").string();

    const auto begin = std::chrono::steady_clock::now();
    kopa::soak::SoakDriver driver(static_cast<std::uint32_t>(seed), path);
    // The result is held until the summary is printed, so a failed run reports its counts too.
    const bool ok = driver.Run(ticks);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    const kopa::soak::SoakTally& t = driver.Tally();
    std::printf("seed %lld, %lld ticks in %.2f s (%lld keys, %lld clicks, %lld paints)\n",
                static_cast<long long>(seed), static_cast<long long>(t.ticks), seconds,
                static_cast<long long>(t.keys), static_cast<long long>(t.clicks),
                static_cast<long long>(t.renders));
    std::printf(
        "games %d: cleared %d, lost past the goal %d, on time %d, knocked out %d\n"
        "saves %d, restarts %d, records screen shown %d\n",
        t.gamesStarted, t.cleared, t.lostPastGoal, t.lostOnTime, t.lostKnockedOut, t.saves,
        t.restarts, t.recordsShown);
    // Levels count from 0 in the arrays and from 1 in the output.
    for (int level = 0; level < kopa::LevelCount; ++level)
        std::printf("level %d: started %d, cleared %d, best %d\n", level + 1,
                    t.startedByLevel[static_cast<std::size_t>(level)],
                    t.clearedByLevel[static_cast<std::size_t>(level)],
                    t.best[static_cast<std::size_t>(level)]);
    std::printf("levels cleared: %d\n", t.clearedLevels);
    // With no game cleared, the bounds would still be their starting values and print as "1000 to
    // -1000".
    if (t.cleared > 0)
        std::printf("scores of cleared games: %d to %d\n", t.lowestScore, t.highestScore);

    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\nprogress file kept in %s\n", driver.Failure().c_str(),
                     dir.path.c_str());
        // Must come before the return, which destroys `dir`.
        dir.Keep();
        return 1;
    }
    return 0;
}
