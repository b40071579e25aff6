/*
 * Runs Draw once per invalidation; an Invalidate made inside Draw is overwritten.
 */
#include "scene/component.h"

namespace kopa {

void Component::Render(Surface& surface, int x, int y) {
    if (!valid) Draw(surface, x, y);
    valid = true;
}

void Component::Draw(Surface&, int, int) {}

}  // namespace kopa
