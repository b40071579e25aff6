#pragma once

#include <QRect>
#include <QRgb>
#include <functional>

#include "gfx/surface.h"
#include "shell/qt_surface.h"

namespace kopa::test {

// The colour of one logical pixel of a scale-1 surface, as 0x00BBGGRR.
inline Colour At(const QtSurface& surface, int x, int y) {
    const QRgb p = surface.Image().pixel(x, y);
    return Rgb(qRed(p), qGreen(p), qBlue(p));
}

// Pixels of `area` of the given colour, leaving out those `except` names.
inline int Count(const QtSurface& surface, const QRect& area, Colour colour,
                 const std::function<bool(int, int)>& except = nullptr) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((!except || !except(x, y)) && At(surface, x, y) == colour) ++n;
    return n;
}

// The smallest rectangle holding every pixel of `area` of the given colour.
inline QRect Bounds(const QtSurface& surface, const QRect& area, Colour colour) {
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (At(surface, x, y) == colour) found |= QRect(x, y, 1, 1);
    return found;
}

}  // namespace kopa::test
