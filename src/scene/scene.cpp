/*
 * The background goes first because children are painted over it; invalidating them in Redraw
 * makes the DrawChildren call later in the same Render paint them again.
 */
#include "scene/scene.h"

namespace kopa {

void Scene::Render(Surface& surface, int x, int y) {
    Component::Render(surface, x, y);
    DrawChildren(surface, x, y);
}

void Scene::Redraw(Surface& surface, int x, int y) {
    DrawBackground(surface, x, y);
    InvalidateChildren();
}

void Scene::DrawChildren(Surface&, int, int) {}

void Scene::DrawBackground(Surface&, int, int) {}

void Scene::InvalidateChildren() {}

Command Scene::HitTest(int, int) {
    return CommandCode::None;
}

}  // namespace kopa
