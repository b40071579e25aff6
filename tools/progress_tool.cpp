// Reads or writes a progress file from the command line, for screenshots,
// benchmarks and players who want to look inside their brb.dat.
//
//   kopa_progress show FILE
//   kopa_progress write FILE CLEARED [BEST1 ... BEST5]   (a best of -1: none)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/std_random.h"
#include "progress/progress_codec.h"

namespace {

using kopa::ProgressCodec;

// Returns 2 so callers can pass it straight on as the exit status, apart from the 1 used for file
// failures.
int Usage() {
    std::fprintf(stderr,
                 "usage: kopa_progress show FILE\n"
                 "       kopa_progress write FILE CLEARED [BEST1 ... BEST5]\n");
    return 2;
}

bool ParseInt(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Rejects text with no digits, trailing characters such as "12x", and values outside -1000 to
    // 1000. The range check also catches overflow, which strtol clamps to the limits of long, and
    // keeps the cast to int lossless. On failure out is left untouched.
    if (end == text || *end != '\0' || value < -1000 || value > 1000) return false;
    out = static_cast<int>(value);
    return true;
}

int Show(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kopa_progress: cannot read %s\n", path);
        return 1;
    }
    // Stream buffer iterators take the bytes raw, without skipping whitespace as >> would; the
    // empty braces make the end iterator.
    const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(bytes.data(), bytes.size());
    if (decoded.verdict != ProgressCodec::Verdict::Sound) {
        std::printf("%s: %s\n", path,
                    decoded.verdict == ProgressCodec::Verdict::Short ? "too short"
                                                                     : "check bytes do not match");
        return 1;
    }
    std::printf("cleared levels: %d\n", decoded.values.record.clearedLevels);
    for (int level = 0; level < 5; ++level) {
        // Any negative best counts as no score, not just -1.
        if (decoded.values.best[level] < 0)
            std::printf("level %d: no score\n", level + 1);
        else
            std::printf("level %d: %d\n", level + 1, decoded.values.best[level]);
    }
    return 0;
}

int Write(int argc, char** argv) {
    ProgressCodec::Values values;
    // At most five bests fit: with argc 9 the last is argv[8], stored at index 4. This must be
    // checked before the loop writes to the array.
    if (!ParseInt(argv[3], values.record.clearedLevels) || argc > 9) return Usage();
    for (int i = 4; i < argc; ++i)
        if (!ParseInt(argv[i], values.best[i - 4])) return Usage();
    kopa::StdRandom::SeedFromClock();
    kopa::StdRandom random;
    const ProgressCodec::Bytes bytes = ProgressCodec::Encode(values, random);
    // Opening truncates an existing file, so it waits until every argument has parsed.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so the one check below covers failures to open, write and
    // flush.
    out.close();
    if (!out) {
        std::fprintf(stderr, "kopa_progress: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "show") return Show(argv[2]);
    // Write reads argv[3] unchecked and relies on this minimum of four.
    if (argc >= 4 && std::string(argv[1]) == "write") return Write(argc, argv);
    return Usage();
}
