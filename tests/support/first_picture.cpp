// first_picture: watches an X display from outside for the first picture of
// a program's main window, for the scripts and benchmarks that start the
// real program and must know when it has drawn.
//
//   first_picture RRGGBB [SECONDS]
//
// Connects to $DISPLAY and prints "ready". From then on it looks, about
// every half millisecond, at every mapped window straight below the root
// that is at least 500 pixels wide and high (a main window, with no window
// manager around it): once one shows the colour RRGGBB at 5 pixels in from
// its bottom-left corner, it prints "first-picture S.NNNNNNNNN", the wall
// clock (CLOCK_REALTIME) of that moment, and ends with status 0. Status 1
// when SECONDS (20 unless given) pass first, 2 for a wrong command line or
// a display it cannot open.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply) {
    return Reply<T>(reply, &std::free);
}

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The colour at (x, y) of a drawable of depth 24 or 32, as 0xRRGGBB.
bool PixelAt(xcb_connection_t* connection, xcb_window_t window, int x, int y,
             std::uint32_t& colour) {
    auto image = Own(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 1, 1, ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 4) return false;
    const std::uint8_t* p = xcb_get_image_data(image.get());
    colour = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
             static_cast<std::uint32_t>(p[2]) << 16;
    return true;
}

// Whether a main window below the root shows `colour` near its bottom-left corner.
bool Shows(xcb_connection_t* connection, xcb_window_t root, std::uint32_t colour) {
    auto tree = Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Every question is sent before the first answer is read: one round trip.
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (int i = 0; i < count; ++i) {
        attributes.push_back(xcb_get_window_attributes(connection, children[i]));
        geometries.push_back(xcb_get_geometry(connection, children[i]));
    }
    bool shown = false;
    for (int i = 0; i < count; ++i) {
        auto state = Own(xcb_get_window_attributes_reply(connection, attributes[i], nullptr));
        auto geometry = Own(xcb_get_geometry_reply(connection, geometries[i], nullptr));
        if (shown || !state || !geometry || state->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (geometry->width < 500 || geometry->height < 500) continue;
        std::uint32_t seen = 0;
        shown = PixelAt(connection, children[i], 5, geometry->height - 6, seen) && seen == colour;
    }
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: first_picture RRGGBB [SECONDS]\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long colour = std::strtoul(argv[1], &end, 16);
    const double seconds = argc == 3 ? std::strtod(argv[2], nullptr) : 20.0;
    if (*end != '\0' || colour > 0xFFFFFFul || seconds <= 0) {
        std::fprintf(stderr, "first_picture: wrong colour or time limit\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "first_picture: cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    std::printf("ready\n");
    std::fflush(stdout);

    const double deadline = Now() + seconds;
    const timespec pause{0, 500000};
    while (Now() < deadline) {
        if (Shows(connection, root, static_cast<std::uint32_t>(colour))) {
            timespec seen{};
            clock_gettime(CLOCK_REALTIME, &seen);
            std::printf("first-picture %lld.%09ld\n", static_cast<long long>(seen.tv_sec),
                        seen.tv_nsec);
            xcb_disconnect(connection);
            return 0;
        }
        nanosleep(&pause, nullptr);
    }
    std::fprintf(stderr, "first_picture: no window showed %06lX within %g s\n", colour, seconds);
    xcb_disconnect(connection);
    return 1;
}
