#pragma once

#include <string>
#include <vector>

namespace kopa {

class Win32View;
class RandomSource;

// The seams of the Wine tests, built into kopa_test.exe only:
//   --test-draws      every random draw is 0 (the scripted tracks)
//   --test-log FILE   one line a tick or key when the game's mode, clock
//                     state, level or cleared count changes
//   --test-state NAME the picture of a recorded state instead of the game
class TestSeams {
  public:
    // Takes the tests' options out of `args`; false, with `error`, when one
    // is wrong.
    bool Take(std::vector<std::wstring>& args, std::wstring& error);
    // The random source the game is to use, or null for the clock's.
    RandomSource* Random();
    // Connects the view to the log and the picture.
    void Attach(Win32View& view);

  private:
    bool draws = false;
    std::wstring logFile;
    std::string state;
};

}  // namespace kopa
