#pragma once

namespace kopa {

// Where the game draws its random numbers: values 0 to 32767.
class RandomSource {
  public:
    static constexpr int Max = 32767;
    virtual ~RandomSource() = default;
    virtual int Next() = 0;
};

}  // namespace kopa
