// window_look: reads a window's picture straight from the X server, for the
// scripts that drive the real program: a look costs one round trip, not a
// screenshot tool's start and a file.
//
//   window_look WINDOW pixel X Y            prints the colour there, RRGGBB
//   window_look WINDOW area X Y W H         prints a fingerprint of the area
//   window_look WINDOW share X Y W H RRGGBB prints the share (0 to 1) of the
//                                           area's pixels of that colour
//   window_look WINDOW first X Y0 Y1 RRGGBB prints the first row from Y0 on,
//                                           before Y1, whose pixel in column X
//                                           has that colour (status 1: none)
//   window_look WINDOW runs X Y W           prints the colours along a row as
//                                           runs, "RRGGBBxN ..."
//   window_look WINDOW bounds RRGGBB        prints "X Y W H", the smallest
//                                           box holding every pixel of that
//                                           colour (status 1: none)
//   window_look WINDOW save FILE            writes the window's picture as a
//                                           binary PPM
//
// WINDOW is an X window id (decimal or 0x hex) or "root", the screen's root
// window (where a compositor's output shows its clients); coordinates are the window's
// own; an area is cut to the window. Status 2 for a wrong command line, an unknown window or a
// display it cannot open.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
    std::uint32_t At(int px, int py) const {
        return pixels[static_cast<std::size_t>(py) * width + px];
    }
};

// The area of a window of depth 24 or 32, or false where the server has none.
bool Read(xcb_connection_t* connection, xcb_window_t window, Area& area) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                          static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                          static_cast<std::uint16_t>(area.width),
                          static_cast<std::uint16_t>(area.height), ~0u),
            nullptr),
        &std::free);
    const std::size_t count = static_cast<std::size_t>(area.width) * area.height;
    if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < count * 4)
        return false;
    const std::uint8_t* p = xcb_get_image_data(image.get());
    area.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i, p += 4)
        area.pixels[i] = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                         static_cast<std::uint32_t>(p[2]) << 16;
    return true;
}

bool Number(const char* text, long& value, int base = 10) {
    char* end = nullptr;
    value = std::strtol(text, &end, base);
    return *text != '\0' && *end == '\0';
}

int Usage() {
    std::fprintf(stderr,
                 "usage: window_look WINDOW pixel X Y | area X Y W H | share X Y W H RRGGBB |\n"
                 "       first X Y0 Y1 RRGGBB | runs X Y W | bounds RRGGBB | save FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    long id = 0;
    const std::string what = argv[2];
    const bool root = std::strcmp(argv[1], "root") == 0;
    if (!root && !Number(argv[1], id, 0)) return Usage();
    std::vector<long> n;
    for (int i = 3; i < argc; ++i) {
        long value = 0;
        const bool colour =
            (what == "share" && i == 7) || (what == "first" && i == 6) || what == "bounds";
        if (what == "save") break;
        if (!Number(argv[i], value, colour ? 16 : 10)) return Usage();
        n.push_back(value);
    }
    const std::size_t wanted = what == "pixel"    ? 2
                               : what == "area"   ? 4
                               : what == "share"  ? 5
                               : what == "first"  ? 4
                               : what == "runs"   ? 3
                               : what == "bounds" ? 1
                               : what == "save"   ? 0
                                                  : 99;
    if (wanted == 99 || n.size() != wanted || (what == "save" && argc != 4)) return Usage();

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "window_look: cannot open the display\n");
        return 2;
    }
    const xcb_window_t window = root
                                    ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root
                                    : static_cast<xcb_window_t>(id);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    if (!geometry) {
        std::fprintf(stderr, "window_look: no window %ld\n", id);
        return 2;
    }
    Area area;
    if (what == "pixel") {
        area = {static_cast<int>(n[0]), static_cast<int>(n[1]), 1, 1, {}};
    } else if (what == "area" || what == "share") {
        area = {static_cast<int>(n[0]),
                static_cast<int>(n[1]),
                static_cast<int>(n[2]),
                static_cast<int>(n[3]),
                {}};
    } else if (what == "first") {
        area = {
            static_cast<int>(n[0]), static_cast<int>(n[1]), 1, static_cast<int>(n[2] - n[1]), {}};
    } else if (what == "runs") {
        area = {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), 1, {}};
    } else {  // bounds, save: the whole window
        area = {0, 0, geometry->width, geometry->height, {}};
    }
    // Only what lies inside the window, as a screenshot cut to it would.
    area.width = std::min(area.width, geometry->width - area.x);
    area.height = std::min(area.height, geometry->height - area.y);
    if (area.width <= 0 || area.height <= 0 || !Read(connection, window, area)) {
        std::fprintf(stderr, "window_look: cannot read that part of window %ld\n", id);
        xcb_disconnect(connection);
        return 2;
    }
    xcb_disconnect(connection);

    if (what == "pixel") {
        std::printf("%06X\n", area.At(0, 0));
    } else if (what == "area") {
        // FNV-1a over the colours: equal areas print equal fingerprints.
        std::uint64_t hash = 14695981039346656037ull;
        for (std::uint32_t pixel : area.pixels)
            for (int shift = 0; shift < 24; shift += 8)
                hash = (hash ^ ((pixel >> shift) & 0xFF)) * 1099511628211ull;
        std::printf("%016llX\n", static_cast<unsigned long long>(hash));
    } else if (what == "share") {
        std::size_t same = 0;
        for (std::uint32_t pixel : area.pixels) same += pixel == static_cast<std::uint32_t>(n[4]);
        std::printf("%.4f\n", static_cast<double>(same) / static_cast<double>(area.pixels.size()));
    } else if (what == "first") {
        for (int y = 0; y < area.height; ++y) {
            if (area.At(0, y) == static_cast<std::uint32_t>(n[3])) {
                std::printf("%d\n", area.y + y);
                return 0;
            }
        }
        return 1;
    } else if (what == "runs") {
        std::string line;
        for (int x = 0; x < area.width;) {
            int end = x;
            while (end < area.width && area.At(end, 0) == area.At(x, 0)) ++end;
            char run[32];
            std::snprintf(run, sizeof run, "%s%06Xx%d", line.empty() ? "" : " ", area.At(x, 0),
                          end - x);
            line += run;
            x = end;
        }
        std::printf("%s\n", line.c_str());
    } else if (what == "bounds") {
        int left = area.width, top = area.height, right = -1, bottom = -1;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                if (area.At(x, y) == static_cast<std::uint32_t>(n[0])) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0) return 1;
        std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
    } else {
        std::FILE* file = std::fopen(argv[3], "wb");
        if (!file) return 2;
        std::fprintf(file, "P6\n%d %d\n255\n", area.width, area.height);
        for (std::uint32_t pixel : area.pixels) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                          static_cast<unsigned char>(pixel >> 8),
                                          static_cast<unsigned char>(pixel)};
            std::fwrite(rgb, 1, 3, file);
        }
        return std::fclose(file) == 0 ? 0 : 2;
    }
    return 0;
}
