/*
 * Save returns a default result, whose ok is true, and Load returns Ignored; neither touches its
 * arguments or a file.
 */
#include "title/progress_file.h"

namespace kopa {

ProgressFile::SaveResult ProgressFile::Save(const TitleScene&, const RecordsScene&, RandomSource&,
                                            const std::string&) {
    return {};
}

ProgressFile::LoadResult ProgressFile::Load(TitleScene&, RecordsScene&, RandomSource&,
                                            const std::string&) {
    return LoadResult::Ignored;
}

}  // namespace kopa
