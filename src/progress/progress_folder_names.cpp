// The names a save gives the files it keeps beside the progress file, the
// same on every system.
#include <algorithm>
#include <cstddef>
#include <random>

#include "progress/progress_folder.h"

namespace kopa {

namespace {

// What a temporary file's name adds to the file's: the marker, the game's
// own, and six letters or digits.
constexpr const char* Marker = ".kopa-save.";
constexpr std::size_t RandomPart = 6;
constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The longest name of a folder entry: 255 bytes on the usual POSIX file
// systems, 255 UTF-16 units on NTFS (a name of fewer bytes is then short
// enough too).
constexpr std::size_t NameMax = 255;

}  // namespace

std::string ProgressFolder::SideName(const std::string& base, const std::string& suffix) {
    const std::size_t room = NameMax - 1 - std::min<std::size_t>(suffix.size(), NameMax - 1);
    std::string name(1, '.');
    name.append(base, 0, room);
    name.append(suffix);
    return name;
}

bool ProgressFolder::IsTemporaryName(const std::string& name, const std::string& base) {
    const std::string prefix = SideName(base, std::string(Marker) + std::string(RandomPart, 'x'));
    const std::size_t fixed = prefix.size() - RandomPart;
    if (name.size() != prefix.size() || name.compare(0, fixed, prefix, 0, fixed) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(fixed), name.end(), [](char c) {
        return ('0' <= c && c <= '9') || ('A' <= c && c <= 'Z') || ('a' <= c && c <= 'z');
    });
}

std::string ProgressFolder::NewTemporaryName(const std::string& base) {
    static std::mt19937 names{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof Letters) - 2);
    std::string name = SideName(base, std::string(Marker) + std::string(RandomPart, 'x'));
    for (std::size_t i = name.size() - RandomPart; i < name.size(); ++i)
        name[i] = Letters[pick(names)];
    return name;
}

}  // namespace kopa
