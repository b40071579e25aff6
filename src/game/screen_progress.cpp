/*
 * Joins the title and records screens to the progress file through one plain set of values: saving
 * collects it from the screens, loading lets the file fill it and then hands it back to them.
 */
#include "game/screen_progress.h"

namespace kopa {

ProgressCodec::Values ScreenProgress::Collect(const TitleScene& title,
                                              const RecordsScene& records) {
    ProgressCodec::Values values;
    values.record = title.GetProgress();
    records.CopyBestTo(values.best);
    return values;
}

void ScreenProgress::Apply(const ProgressCodec::Values& values, TitleScene& title,
                           RecordsScene& records) {
    title.SetProgress(values.record);
    records.CopyBestFrom(values.best);
}

ProgressFile::SaveResult ScreenProgress::Save(const TitleScene& title, const RecordsScene& records,
                                              RandomSource& random, const std::string& path) {
    return ProgressFile::Save(Collect(title, records), random, path);
}

ProgressFile::LoadResult ScreenProgress::Load(TitleScene& title, RecordsScene& records,
                                              RandomSource& random, const std::string& path) {
    // Starts from what the screens hold, since those values are what a missing or empty file is
    // written with.
    ProgressCodec::Values values = Collect(title, records);
    const ProgressFile::LoadResult result = ProgressFile::Load(values, random, path);
    // Any other result leaves both screens as they were.
    if (result == ProgressFile::LoadResult::Applied) Apply(values, title, records);
    return result;
}

}  // namespace kopa
