#pragma once

#include <string>

#include "support/temp_dir.h"

namespace kopa::bench {

// A file of this run's own, in a fresh temporary folder that is removed with
// what it holds when the benchmark ends: two benchmarks running at once never
// share a progress file.
inline std::string BenchFile(const std::string& name) {
    static const test::TempDir folder("kopa-bench");
    return (folder / name).string();
}

}  // namespace kopa::bench
