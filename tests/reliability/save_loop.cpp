// save_loop DIR [COUNT]: saves the known sets of values 1, 2, 3, ... in turn
// to DIR/brb.dat through the game's own ProgressFile::Save, COUNT times or,
// with no COUNT, until killed (or out of sets). Before each save it writes 's' to standard output
// and after it 'd', straight to the descriptor, so whoever kills it can tell
// whether a save was under way. A failed save writes 'f' and ends with 1.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/screen_progress.h"
#include "gfx/std_random.h"
#include "progress/progress_file.h"
#include "records/records_scene.h"
#include "reliability/save_loop_values.h"
#include "title/title_scene.h"

namespace {

void Mark(char c) {
    while (::write(STDOUT_FILENO, &c, 1) < 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s DIR [COUNT]\n", argv[0]);
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/brb.dat";
    const long count = argc == 3 ? std::strtol(argv[2], nullptr, 10) : -1;

    kopa::StdRandom::SeedFromClock();
    kopa::StdRandom random;
    for (long k = 1; (count < 0 || k <= count) && k < kopa::test::SaveLoopSteps; ++k) {
        kopa::TitleScene title;
        kopa::RecordsScene records;
        kopa::ScreenProgress::Apply(kopa::test::SaveLoopValues(static_cast<int>(k)), title,
                                    records);
        Mark('s');
        const kopa::ProgressFile::SaveResult saved =
            kopa::ScreenProgress::Save(title, records, random, path);
        if (!saved.ok()) {
            Mark('f');
            std::fprintf(stderr, "%s: %s\n", saved.path.c_str(), saved.error.message().c_str());
            return 1;
        }
        Mark('d');
    }
    return 0;
}
