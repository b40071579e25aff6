#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "gfx/random_source.h"

namespace kopa::test {

// A random source that hands out a scripted list of values and counts the
// draws. Past the end of the script it repeats `fallback` (default 0), so a
// test can check the number of draws with Draws().
class ScriptedRandom : public RandomSource {
  public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<int> values) : script(values) {}
    // A script built at run time.
    explicit ScriptedRandom(std::vector<int> values) : script(std::move(values)) {}

    // A new script, from its first value, with the draws counted from 0.
    void Script(std::initializer_list<int> values) { Script(std::vector<int>(values)); }
    void Script(std::vector<int> values) {
        script = std::move(values);
        position = 0;
        draws = 0;
    }
    int Next() override {
        ++draws;
        if (position < script.size()) return script[position++];
        return fallback;
    }
    int Draws() const { return draws; }
    std::size_t Remaining() const { return script.size() - position; }

    int fallback = 0;

  private:
    std::vector<int> script;
    std::size_t position = 0;
    int draws = 0;
};

}  // namespace kopa::test
