/*
 * Converts between a view's units and the picture's device pixels. The constructor snaps the
 * picture's corner to a whole device pixel and keeps the remainder as an offset. Presses and
 * paints go from units to pixels by way of the corner, while ViewArea goes back by way of the
 * offset.
 */
#include "game/picture_placement.h"

#include <algorithm>
#include <cmath>

#include "pixels/quarter_step.h"

namespace kopa {

namespace {

// A device coordinate that a toolkit hands on divided by the ratio comes
// back a hair's breadth off its whole number.
constexpr double Slack = 1e-6;

int Floor(double value) {
    return static_cast<int>(std::floor(value));
}

int Ceil(double value) {
    return static_cast<int>(std::ceil(value));
}

}  // namespace

// With x = 10.3 and ratio 1.25, originX is 12.875, corner.x 13 and offsetX 0.125. Members are
// initialised in the order they are declared, so the origins must stay declared before corner, and
// corner before the offsets.
PicturePlacement::PicturePlacement(int scaleQuarters, double unitRatio, double x, double y)
    : quarters(scaleQuarters),
      ratio(unitRatio),
      originX(x * unitRatio),
      originY(y * unitRatio),
      // The nearest device pixel, a half going to the next one.
      corner{Floor(originX + 0.5), Floor(originY + 0.5)},
      offsetX(corner.x - originX),
      offsetY(corner.y - originY),
      width(QuarterStep::DeviceEdge(Surface::Width, scaleQuarters)),
      height(QuarterStep::DeviceEdge(Surface::VisibleHeight, scaleQuarters)) {}

Point PicturePlacement::PressAt(double x, double y) const {
    return {Floor(x * ratio + originX + Slack) - corner.x,
            Floor(y * ratio + originY + Slack) - corner.y};
}

Rect PicturePlacement::DeviceArea(const Rect& area) const {
    const Rect device{
        QuarterStep::DeviceEdge(std::max(area.left, 0), quarters),
        QuarterStep::DeviceEdge(std::max(area.top, 0), quarters),
        QuarterStep::DeviceEdge(std::min(area.right, Surface::Width), quarters),
        QuarterStep::DeviceEdge(std::min(area.bottom, Surface::VisibleHeight), quarters)};
    return device.Empty() ? Rect{} : device;
}

Rect PicturePlacement::ViewArea(const Rect& area) const {
    const Rect device = DeviceArea(area);
    if (device.Empty()) return {};
    // With offset 0.125 and ratio 1.25, device edges 0 and 5 give units 0 and 5: 0.1 rounds down,
    // 4.1 up.
    return {Floor((device.left + offsetX) / ratio), Floor((device.top + offsetY) / ratio),
            Ceil((device.right + offsetX) / ratio), Ceil((device.bottom + offsetY) / ratio)};
}

PicturePlacement::Paint PicturePlacement::PaintOf(const Rect& units) const {
    const Rect device{Floor(units.left * ratio + originX) - corner.x - 1,
                      Floor(units.top * ratio + originY) - corner.y - 1,
                      Ceil(units.right * ratio + originX) - corner.x + 1,
                      Ceil(units.bottom * ratio + originY) - corner.y + 1};
    Paint paint;
    const Rect shown{std::max(device.left, 0), std::max(device.top, 0),
                     std::min(device.right, width), std::min(device.bottom, height)};
    const auto beyond = [&paint](const Rect& part) {
        if (!part.Empty()) paint.parts[paint.partsBeyond++] = part;
    };
    // Clamping can leave crossed edges here, which the strips below could not use, so the whole
    // area goes out as one part.
    if (shown.Empty()) {
        beyond(device);
        return paint;
    }
    paint.shown = shown;
    // Above and below across the whole width, then left and right beside it.
    beyond({device.left, device.top, device.right, shown.top});
    beyond({device.left, shown.bottom, device.right, device.bottom});
    // The side strips stop at shown's top and bottom, so no two parts overlap and four slots are
    // enough.
    beyond({device.left, shown.top, shown.left, shown.bottom});
    beyond({shown.right, shown.top, device.right, shown.bottom});
    return paint;
}

}  // namespace kopa
