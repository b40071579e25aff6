#include "scene/component.h"

namespace kopa {

void Component::Render(Surface& surface, int x, int y) {
    if (valid == 0) Draw(surface, x, y);
    valid = 1;
}

void Component::Draw(Surface&, int, int) {}

int Component::Update() {
    return 0;
}

void Component::SetValid(int flag) {
    if (flag == 0 || flag == 1) valid = flag;
}

}  // namespace kopa
