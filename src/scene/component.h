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
    // One tick of the component's own work; 0 means nothing to report.
    virtual int Update();

    // Stores 0 or 1; any other value is ignored.
    void SetValid(int flag);
    void Invalidate() { SetValid(0); }

    int valid = 0;
};

}  // namespace kopa
