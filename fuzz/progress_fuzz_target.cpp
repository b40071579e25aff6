// Fuzz target for the progress file: any bytes at all, as the codec sees them
// and as brb.dat on disk. Every check here must hold for every input; a broken
// one aborts with a line saying which, so libFuzzer keeps the input and the
// corpus replay fails.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/screen_progress.h"
#include "gfx/null_surface.h"
#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "records/records_scene.h"
#include "support/scripted_random.h"
#include "title/title_scene.h"

namespace {

namespace fs = std::filesystem;
using kopa::ProgressCodec;
using kopa::ProgressFile;
using kopa::ScreenProgress;
using Bytes = std::vector<unsigned char>;

// Callers put real work in the condition (mkdtemp, close, Save), so the argument must be evaluated
// in every build. An assert in its place would drop those calls under NDEBUG.
void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "progress fuzz: broken: %s\n", what);
    std::abort();
}

// Where the private directory goes: shared memory when there is some, since
// every save syncs its file and a disk makes that the whole cost of a run.
fs::path ScratchRoot() {
    std::error_code error;
    // With the error_code overload a missing /dev/shm reads as false instead of throwing. The
    // access call is needed as well, because the directory may exist and still not be writable.
    if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path(error);
}

// One private directory per process, removed at exit, holding brb.dat.
class Workspace {
  public:
    Workspace() {
        // mkdtemp replaces the six X in place, so the pattern has to be a mutable string and gives
        // the real name only after the call.
        std::string pattern = (ScratchRoot() / "kopa-fuzz-XXXXXX").string();
        Require(::mkdtemp(pattern.data()) != nullptr, "a private temporary directory");
        dir = pattern;
        path = (dir / "brb.dat").string();
    }
    // The error_code overload keeps the destructor from throwing. An abort from Require runs no
    // destructors, so after a broken check the directory and its brb.dat stay on disk.
    ~Workspace() {
        std::error_code error;
        fs::remove_all(dir, error);
    }
    fs::path dir;
    std::string path;
};

Workspace& Work() {
    // Made on the first input and shared by the later ones, so each input finds the brb.dat the
    // one before it left.
    static Workspace work;
    return work;
}

void WriteFile(const std::string& path, const uint8_t* data, std::size_t size) {
    // O_TRUNC matters because the path is reused: without it a short input would keep the tail of
    // a longer one written earlier.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Require(fd >= 0, "writing the input to brb.dat");
    // write may take fewer bytes than asked, so the loop moves on by what was taken. With size 0
    // it is skipped and the file stays empty, which is the case CheckLoad tests first.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        Require(n > 0, "writing the input to brb.dat");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    Require(::close(fd) == 0, "closing brb.dat");
}

Bytes ReadFile(const std::string& path) {
    Bytes bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Require(fd >= 0, "brb.dat is there to read back");
    unsigned char buffer[4096];
    for (;;) {
        // A read may return less than the buffer holds; only 0 means the end of the file.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        Require(n >= 0, "reading brb.dat back");
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

// brb.dat and nothing else: no temporary file may be left behind.
bool OnlyTheFileIsThere(const Workspace& work) {
    int entries = 0;
    bool found = false;
    for (const auto& entry : fs::directory_iterator(work.dir)) {
        ++entries;
        found = found || entry.path().filename() == "brb.dat";
    }
    // Both halves are needed: the count alone would accept a lone temporary file with brb.dat
    // gone.
    return entries == 1 && found;
}

bool SameValues(const ProgressCodec::Values& a, const ProgressCodec::Values& b) {
    return a.record.reserved == b.record.reserved &&
           a.record.clearedLevels == b.record.clearedLevels && a.best == b.best;
}

bool IsDefault(const ProgressCodec::Values& values) {
    return SameValues(values, ProgressCodec::Values{});
}

// A 32-bit word of the input from `offset` on, zero-padded.
int Word(const uint8_t* data, std::size_t size, std::size_t offset) {
    // The lowest byte comes first: the two-byte input 01 02 gives 0x0201, 513, at offset 0, and an
    // offset past the end gives 0. The word is put together unsigned, so a high top byte can be
    // shifted by 24 and then makes the result negative.
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (offset + i < size) word |= static_cast<std::uint32_t>(data[offset + i]) << (8 * i);
    return static_cast<int>(word);
}

// What a slot written as the low 8 bits of `n` reads back as.
int ProgressDigit(int n) {
    // Masking before the remainder keeps negative numbers out of it: -1 becomes 255, then 15, and
    // so reads as 0. 35 reads as 3, and 300 keeps its low byte 44, which gives 12 and so 0.
    const int digit = (n & 0xFF) % 16;
    return digit >= 10 ? 0 : digit;
}

void CheckSoundValues(const ProgressCodec::Values& values) {
    Require(values.record.reserved >= 0 && values.record.reserved <= 9, "reserved is 0 to 9");
    Require(values.record.clearedLevels >= 0 && values.record.clearedLevels <= 9,
            "clearedLevels is 0 to 9");
    for (int score : values.best)
        Require(score == -1 || (score >= 0 && score <= 99), "a best score is -1 or 0 to 99");
}

// The bytes as the codec reads them.
ProgressCodec::Decoded CheckDecode(const uint8_t* data, std::size_t size) {
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(data, size);
    if (size < static_cast<std::size_t>(kopa::progress::BlockSize)) {
        Require(decoded.verdict == ProgressCodec::Verdict::Short, "under 160 bytes is short");
        return decoded;
    }
    Require(decoded.verdict != ProgressCodec::Verdict::Short, "160 bytes or more is not short");
    // Decoding the first 160 bytes alone must agree with decoding everything, which shows that a
    // tail has no influence.
    const ProgressCodec::Decoded block = ProgressCodec::Decode(data, kopa::progress::BlockSize);
    Require(block.verdict == decoded.verdict, "only the first 160 bytes decide the verdict");
    if (decoded.verdict != ProgressCodec::Verdict::Sound) return decoded;
    Require(SameValues(block.values, decoded.values), "only the first 160 bytes give the values");
    CheckSoundValues(decoded.values);

    // Written again with any filler, the values come back as they are.
    kopa::test::ScriptedRandom random;
    // The input chooses the filler too; the mask clears the sign and keeps the value within 0 to
    // Max.
    random.fallback = Word(data, size, 0) & kopa::RandomSource::Max;
    const ProgressCodec::Bytes again = ProgressCodec::Encode(decoded.values, random);
    Require(random.Draws() == kopa::progress::FillerCount, "one draw per filler byte");
    Require(again[160] == 0 && again[161] == 0, "bytes 160 and 161 are zero");
    const ProgressCodec::Decoded back = ProgressCodec::Decode(again.data(), again.size());
    Require(back.verdict == ProgressCodec::Verdict::Sound, "an encoded block is sound");
    // Values are compared, not bytes: the filler of the new block need not match that of the
    // input.
    Require(SameValues(back.values, decoded.values), "Encode(Decode(x).values) decodes alike");
    return decoded;
}

// The input taken as values to write, whatever they are: they come back as
// the format holds them.
void CheckEncode(const uint8_t* data, std::size_t size) {
    ProgressCodec::Values values;
    // Bytes 0 to 3 give reserved, 4 to 7 clearedLevels, 8 to 27 the five scores and 28 to 31 the
    // filler. Nothing is limited to a valid range first, and a short input leaves the rest zero.
    values.record.reserved = Word(data, size, 0);
    values.record.clearedLevels = Word(data, size, 4);
    for (int i = 0; i < 5; ++i) values.best[i] = Word(data, size, 8 + 4 * std::size_t(i));
    kopa::test::ScriptedRandom random;
    random.fallback = Word(data, size, 28) & kopa::RandomSource::Max;
    const ProgressCodec::Bytes bytes = ProgressCodec::Encode(values, random);
    const ProgressCodec::Decoded decoded = ProgressCodec::Decode(bytes.data(), bytes.size());
    Require(decoded.verdict == ProgressCodec::Verdict::Sound, "any values encode soundly");
    CheckSoundValues(decoded.values);
    Require(decoded.values.record.reserved == ProgressDigit(values.record.reserved),
            "reserved reads back as its low byte's digit");
    Require(decoded.values.record.clearedLevels == ProgressDigit(values.record.clearedLevels),
            "clearedLevels reads back as its low byte's digit");
    for (int i = 0; i < 5; ++i) {
        const int score = values.best[i];
        // Any negative score is held as -1 and anything above 99 as 99, so 250 comes back as 99
        // and 57 as itself.
        const int held = score < 0 ? -1 : std::min(score, 99);
        Require(decoded.values.best[i] == held, "a best score reads back as the format holds it");
    }
}

// The bytes as brb.dat, loaded into fresh screens the way the game does at
// its first paint.
void CheckLoad(const uint8_t* data, std::size_t size, const ProgressCodec::Decoded& decoded) {
    Workspace& work = Work();
    WriteFile(work.path, data, size);
    const Bytes before(data, data + size);

    kopa::TitleScene title;
    kopa::RecordsScene records;
    kopa::test::ScriptedRandom random;
    random.fallback = Word(data, size, 4) & kopa::RandomSource::Max;
    const ProgressFile::LoadResult result = ScreenProgress::Load(title, records, random, work.path);
    // Read before the save further down rewrites the file, so `after` shows what Load alone did to
    // it.
    const Bytes after = ReadFile(work.path);
    Require(OnlyTheFileIsThere(work), "Load leaves no other file beside brb.dat");
    const ProgressCodec::Values loaded = ScreenProgress::Collect(title, records);

    // This case has to come first: an empty input also decodes as Short and would otherwise be
    // held to the rules for rejected files, though Load writes the defaults for it.
    if (size == 0) {
        Require(result == ProgressFile::LoadResult::WroteDefaults, "an empty file is written");
        Require(IsDefault(loaded), "an empty file leaves the defaults in the screens");
        Require(after.size() == kopa::progress::FileSize, "the written file has 162 bytes");
        const ProgressCodec::Decoded written = ProgressCodec::Decode(after.data(), after.size());
        Require(written.verdict == ProgressCodec::Verdict::Sound && IsDefault(written.values),
                "the written file holds the defaults");
    } else if (decoded.verdict == ProgressCodec::Verdict::Sound) {
        Require(result == ProgressFile::LoadResult::Applied, "a sound file is applied");
        // Encoding draws filler, so a count of zero shows that no block was encoded, which equal
        // bytes alone would not prove.
        Require(random.Draws() == 0, "a sound file is not written");
        Require(after == before, "a sound file is left byte for byte");
        Require(loaded.record.clearedLevels == decoded.values.record.clearedLevels,
                "the title screen takes clearedLevels");
        Require(loaded.best == decoded.values.best, "the records screen takes the best scores");
    } else {
        Require(result == ProgressFile::LoadResult::Ignored, "a short or damaged file is ignored");
        Require(random.Draws() == 0, "a rejected file is not written");
        Require(after == before, "a rejected file is left byte for byte");
        Require(IsDefault(loaded), "a rejected file leaves the defaults in the screens");
    }

    // The screens must draw whatever they took in.
    kopa::NullSurface surface;
    // Drawing has no result to compare; it passes by returning.
    title.Render(surface, 0, 0);
    records.Render(surface, 0, 0);

    // And what they hold saves and loads back alike, keeping any tail.
    Require(ScreenProgress::Save(title, records, random, work.path).ok(), "saving what was loaded");
    const Bytes saved = ReadFile(work.path);
    Require(OnlyTheFileIsThere(work), "Save leaves no other file beside brb.dat");
    // A file of 100 bytes grows to 162, and one of 300 stays at 300.
    Require(saved.size() == std::max<std::size_t>(after.size(), kopa::progress::FileSize),
            "Save writes 162 bytes and keeps a longer file's length");
    // The size check above must come first, as it makes the step to byte 162 of `saved` valid. For
    // a file that was shorter, min stops at the end of `after`, and the range compared is empty.
    Require(
        std::equal(saved.begin() + kopa::progress::FileSize, saved.end(),
                   after.begin() + std::min(after.size(), std::size_t(kopa::progress::FileSize))),
        "Save keeps the bytes after the 162nd");
    // Fresh screens, so that the values compared below can have come only from the saved file.
    kopa::TitleScene nextTitle;
    kopa::RecordsScene nextRecords;
    Require(ScreenProgress::Load(nextTitle, nextRecords, random, work.path) ==
                ProgressFile::LoadResult::Applied,
            "a saved file loads");
    // Held to what the screens had loaded, not to the decoded input, so this also covers rejected
    // files, where the defaults were saved.
    Require(SameValues(ScreenProgress::Collect(nextTitle, nextRecords), loaded),
            "a saved file loads to the values saved");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Decoding goes first because its verdict tells CheckLoad which outcome to expect from the
    // game's own load; CheckEncode depends on neither.
    const ProgressCodec::Decoded decoded = CheckDecode(data, size);
    CheckEncode(data, size);
    CheckLoad(data, size, decoded);
    return 0;
}
