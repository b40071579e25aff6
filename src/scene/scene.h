#pragma once

#include "scene/command_code.h"
#include "scene/component.h"

namespace kopa {

// A component made of a background and children held as fields. Rendering an
// invalid scene draws its background and invalidates the children it covers;
// every render then renders the children, each drawing only if invalid.
class Scene : public Component {
  public:
    void Render(Surface& surface, int x, int y) final;
    // A scene's Draw is its Redraw.
    void Draw(Surface& surface, int x, int y) final { Redraw(surface, x, y); }
    virtual void Redraw(Surface& surface, int x, int y);
    virtual void DrawChildren(Surface& surface, int x, int y);
    virtual void DrawBackground(Surface& surface, int x, int y);
    virtual void InvalidateChildren();
    // The command of whatever lies under (x, y); CommandCode::None for none.
    virtual Command HitTest(int x, int y);
};

}  // namespace kopa
