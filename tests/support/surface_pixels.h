#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstddef>
#include <functional>

#include "gfx/surface.h"
#include "pixels/pixel_surface.h"

namespace kopa::test {

// The colour of one logical pixel (its top-left device pixel), as 0x00BBGGRR.
inline Colour At(const PixelSurface& surface, int x, int y) {
    const QRgb p = surface.Pixels()[static_cast<std::size_t>(surface.Device(y)) *
                                        static_cast<std::size_t>(surface.PixelWidth()) +
                                    static_cast<std::size_t>(surface.Device(x))];
    return Rgb(qRed(p), qGreen(p), qBlue(p));
}

// The whole surface as an image of its device pixels, copied.
inline QImage Picture(const PixelSurface& surface) {
    return QImage(reinterpret_cast<const uchar*>(surface.Pixels()), surface.PixelWidth(),
                  surface.PixelHeight(), surface.PixelWidth() * 4, QImage::Format_RGB32)
        .copy();
}

// Pixels of `area` of the given colour, leaving out those `except` names.
inline int Count(const PixelSurface& surface, const QRect& area, Colour colour,
                 const std::function<bool(int, int)>& except = nullptr) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((!except || !except(x, y)) && At(surface, x, y) == colour) ++n;
    return n;
}

// The smallest rectangle holding every pixel of `area` of the given colour.
inline QRect Bounds(const PixelSurface& surface, const QRect& area, Colour colour) {
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (At(surface, x, y) == colour) found |= QRect(x, y, 1, 1);
    return found;
}

}  // namespace kopa::test
