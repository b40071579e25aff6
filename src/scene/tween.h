#pragma once

namespace kopa {

// One integer moved linearly over a number of ticks, in 32-bit integer
// arithmetic with the product formed before the (truncating) division.
class Tween {
  public:
    void Begin(int startValue, int endValue, int ticks, int elapsedTicks);
    // Advances by dt ticks; true while the run is not over.
    bool Step(int dt);
    int Value() const { return value; }
    int Start() const { return start; }
    int End() const { return end; }
    int Duration() const { return duration; }
    int Elapsed() const { return elapsed; }

  private:
    void Compute() { value = start + (end - start) * elapsed / duration; }

    int value = 0;
    int start = 0;
    int end = 0;
    int duration = 1;
    int elapsed = 0;
};

}  // namespace kopa
