#pragma once

#include "gfx/surface.h"

namespace kopa {

// Anything the game draws. Drawing is retained: the surface keeps what was
// drawn, and a component paints itself again only while its valid flag is
// clear. Only Render sets the flag; whoever changes the look clears it.
class Component {
  public:
    virtual ~Component() = default;

    // Draws when invalid, then marks the component valid.
    virtual void Render(Surface& surface, int x, int y);
    virtual void Draw(Surface& surface, int x, int y);

    bool Valid() const { return valid; }
    void SetValid(bool flag) { valid = flag; }
    // Only a bool: a number is no valid flag.
    template <typename T>
    void SetValid(T) = delete;
    void Invalidate() { valid = false; }

  private:
    bool valid = false;
};

}  // namespace kopa
