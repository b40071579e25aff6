// Writes the seed corpus of the progress file's fuzz target into a directory:
// sound files written by the game's own code and damaged ones cut or changed
// from them. The same run always writes the same bytes.
//
//   make_progress_corpus DIR

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/screen_progress.h"
#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "records/records_scene.h"
#include "support/scripted_random.h"
#include "title/title_scene.h"

namespace {

namespace fs = std::filesystem;
using kopa::ProgressCodec;
using Bytes = std::vector<unsigned char>;

bool Write(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    return static_cast<bool>(out);
}

Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Filler that changes from byte to byte but is the same on every run.
kopa::test::ScriptedRandom Filler(int seed) {
    kopa::test::ScriptedRandom random;
    random.Script({seed, seed * 7 + 3, seed * 31 + 11, 29000 - seed, seed * 5 + 200, 12345});
    random.fallback = seed * 13 + 1;
    return random;
}

Bytes Encoded(const ProgressCodec::Values& values, int seed) {
    kopa::test::ScriptedRandom random = Filler(seed);
    const ProgressCodec::Bytes bytes = ProgressCodec::Encode(values, random);
    return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    std::error_code error;
    fs::create_directories(dir, error);
    bool ok = true;

    // What a first run writes: the game's load in a directory without the file.
    {
        const fs::path scratch = dir / "first-run.tmp";
        fs::remove(scratch, error);
        kopa::TitleScene title;
        kopa::RecordsScene records;
        kopa::test::ScriptedRandom random = Filler(1);
        const auto result = kopa::ScreenProgress::Load(title, records, random, scratch.string());
        ok = result == kopa::ProgressFile::LoadResult::WroteDefaults && ok;
        ok = Write(dir / "defaults.dat", Read(scratch)) && ok;
        fs::remove(scratch, error);
    }

    // All five levels cleared, with scores at the edges of what the format holds.
    ProgressCodec::Values scores;
    scores.record.clearedLevels = 5;
    scores.best = kopa::ByLevel({0, 57, 99, 9, -1});
    const Bytes sound = Encoded(scores, 2);
    ok = Write(dir / "scores.dat", sound) && ok;
    ok = Write(dir / "exact-160.dat", Bytes(sound.begin(), sound.begin() + 160)) && ok;

    Bytes longer = Encoded(scores, 3);
    for (int i = 0; longer.size() < 300; ++i) longer.push_back(static_cast<unsigned char>(i * 37));
    ok = Write(dir / "long-300.dat", longer) && ok;

    ok = Write(dir / "short-100.dat", Bytes(sound.begin(), sound.begin() + 100)) && ok;
    ok = Write(dir / "short-159.dat", Bytes(sound.begin(), sound.begin() + 159)) && ok;

    Bytes badCheck = sound;
    badCheck[157] ^= 0x01;
    ok = Write(dir / "bad-check.dat", badCheck) && ok;

    Bytes badData = sound;
    badData[40] ^= 0x80;
    ok = Write(dir / "bad-data.dat", badData) && ok;

    ok = Write(dir / "empty.dat", {}) && ok;

    // Sound, with slot bytes no save writes: read back by the rules for odd
    // digits (reserved 0x1B counts as 0, clearedLevels 0x19 as 9, tens 12 means
    // no score, units 15 count as 0).
    {
        ProgressCodec::Values odd;
        odd.record.reserved = 0x1B;
        odd.record.clearedLevels = 0x19;
        kopa::test::ScriptedRandom random = Filler(4);
        ProgressCodec::Plain plain = ProgressCodec::Arrange(odd, random);
        using kopa::progress::SlotPositions;
        plain[SlotPositions[2]] = 12;   // tens of level 0
        plain[SlotPositions[4]] = 4;    // tens of level 1
        plain[SlotPositions[5]] = 15;   // units of level 1
        plain[SlotPositions[12]] = 99;  // a reserved slot
        const ProgressCodec::Bytes bytes = ProgressCodec::Seal(plain);
        ok = Write(dir / "odd-slots.dat", Bytes(bytes.begin(), bytes.end())) && ok;
    }
    return ok ? 0 : 1;
}
