#pragma once

#include <string>

#include "gfx/random_source.h"

namespace kopa {

class TitleScene;
class RecordsScene;

// The player's progress in brb.dat. (Placeholder for now: writes nothing.)
class ProgressFile {
public:
    struct SaveResult {
        bool ok = true;
        std::string message;  // for the player, naming the file, when !ok
    };
    enum class LoadResult { Applied, WroteDefaults, Ignored, SaveFailed };

    static SaveResult Save(const TitleScene& title, const RecordsScene& records,
                           RandomSource& random, const std::string& path);
    static LoadResult Load(TitleScene& title, RecordsScene& records, RandomSource& random,
                           const std::string& path);
};

}  // namespace kopa
