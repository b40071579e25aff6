#include "progress/progress_saver.h"

namespace kopa {

ProgressFile::SaveResult ProgressSaver::Save(const ProgressCodec::Values& values,
                                             RandomSource& random) {
    return Write(unsaved ? ProgressFile::Merge(values, *unsaved) : values, random,
                 FileLock::TickPatience);
}

ProgressFile::SaveResult ProgressSaver::Retry(RandomSource& random) {
    if (!unsaved) return {ProgressFile::SaveResult::Outcome::Saved, path, {}};
    return Write(*unsaved, random, std::chrono::milliseconds(0));
}

ProgressFile::SaveResult ProgressSaver::Write(const ProgressCodec::Values& values,
                                              RandomSource& random,
                                              std::chrono::milliseconds patience) {
    const ProgressFile::SaveResult result = ProgressFile::Save(values, random, path, patience);
    // Only a save that waits its turn is kept to be tried again; a failed
    // one is told and left, as the file it could not write.
    if (result.deferred())
        unsaved = values;
    else
        unsaved.reset();
    return result;
}

}  // namespace kopa
