#pragma once

#include <optional>
#include <string>
#include <utility>

#include "gfx/random_source.h"
#include "progress/progress_codec.h"
#include "progress/progress_file.h"

namespace kopa {

// The game's saves of one progress file, deferred while another copy holds
// its lock. A deferred save keeps its values in memory; a later save merges
// its own into them, so a second clear while one waits is never lost; and
// Retry writes them once the lock is free. Nothing here waits longer than a
// tick may, nor runs on its own: whoever ticks calls Retry, and only while
// something is unsaved.
class ProgressSaver {
  public:
    explicit ProgressSaver(std::string file) : path(std::move(file)) {}

    // Saves `values`, with whatever is still unsaved, waiting for the lock
    // at most a tick's patience.
    ProgressFile::SaveResult Save(const ProgressCodec::Values& values, RandomSource& random);
    // Saves what is unsaved, without waiting for the lock. Saved at once
    // when nothing is.
    ProgressFile::SaveResult Retry(RandomSource& random);
    // Whether a deferred save waits to be written.
    bool Pending() const { return unsaved.has_value(); }
    const std::string& Path() const { return path; }

  private:
    ProgressFile::SaveResult Write(const ProgressCodec::Values& values, RandomSource& random,
                                   std::chrono::milliseconds patience);

    std::string path;
    std::optional<ProgressCodec::Values> unsaved;
};

}  // namespace kopa
