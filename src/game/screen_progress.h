#pragma once

#include <string>

#include "gfx/random_source.h"
#include "progress/progress_codec.h"
#include "progress/progress_file.h"
#include "records/records_scene.h"
#include "title/title_scene.h"

namespace kopa {

// Moves the player's progress between the screens that show it (the levels
// cleared on the title screen, the best scores on the records screen) and
// the progress file, which knows only the plain values.
class ScreenProgress {
  public:
    static ProgressCodec::Values Collect(const TitleScene& title, const RecordsScene& records);
    static void Apply(const ProgressCodec::Values& values, TitleScene& title,
                      RecordsScene& records);

    // Saves what the two screens hold to `path`.
    static ProgressFile::SaveResult Save(const TitleScene& title, const RecordsScene& records,
                                         RandomSource& random, const std::string& path);
    // Loads `path` and, if it was sound, gives its values to the two screens;
    // a missing or empty file is written with what they hold now.
    static ProgressFile::LoadResult Load(TitleScene& title, RecordsScene& records,
                                         RandomSource& random, const std::string& path);
};

}  // namespace kopa
