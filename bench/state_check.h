#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

namespace kopa::bench {

// Whether any benchmark of this run found itself outside the state it
// measures; the program then fails, so that no figure taken elsewhere passes.
inline bool& AnyOutOfState() {
    static bool any = false;
    return any;
}

// Checks that a benchmark is in the state it measures: when `holds` is false
// the benchmark stops with `what` as its error and the run fails.
inline bool InState(benchmark::State& state, bool holds, const char* what) {
    if (holds) return true;
    state.SkipWithError(what);
    AnyOutOfState() = true;
    return false;
}

// The program's status: 1, with a word, when a benchmark was out of state.
inline int RunStatus() {
    if (!AnyOutOfState()) return 0;
    std::fprintf(stderr, "FAIL: a benchmark was not in the state it measures (see above)\n");
    return 1;
}

}  // namespace kopa::bench
