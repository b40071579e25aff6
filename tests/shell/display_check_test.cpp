/*
 * Checks the line a start without a usable display gives, compared as whole text so that wording
 * and order are both pinned. A table fills an Asked with what the start named, builds a
 * DisplayCheck from it and compares one of its two lines. A second test follows a reason passed in
 * by the caller, which joins one line and is left out of another.
 */
#include "shell/display_check.h"

#include <gtest/gtest.h>

#include <string>

namespace kopa {
namespace {

using Asked = DisplayCheck::Asked;

// What the program says for each start it cannot make, written out whole.
TEST(DisplayCheck, EachStartHasItsLine) {
    // Starts with its own semicolon because it is appended straight to the end of each expected
    // line.
    const std::string advice = "; to run without a screen use: xvfb-run -a kopa";
    struct Case {
        const char* what;
        Asked asked;
        // Does two jobs: it is the expected DisplayNamed, and it picks the line compared,
        // UnreachableLine when true and NoDisplayLine when false.
        bool named;
        std::string line;
    };
    // Fields not named in a case keep their defaults. A DISPLAY that is set comes before
    // WAYLAND_DISPLAY in the brackets, while "DISPLAY is not set" comes last.
    const Case cases[] = {
        {"nothing named", {}, false, "kopa: no display found (DISPLAY is not set)" + advice},
        {"an X display",
         {.x11Display = ":7"},
         true,
         "kopa: cannot open the display (DISPLAY=:7)" + advice},
        {"-display",
         {.display = ":3", .x11Display = ":0"},
         true,
         "kopa: cannot open the display (-display :3, DISPLAY=:0)" + advice},
        {"Wayland, with the plugin",
         {.waylandDisplay = "wayland-0", .waylandPlugin = true},
         true,
         "kopa: cannot open the display (WAYLAND_DISPLAY=wayland-0, DISPLAY is not set)" + advice},
        {"Wayland, no plugin",
         {.waylandDisplay = "wayland-0"},
         true,
         "kopa: cannot open the Wayland display (WAYLAND_DISPLAY=wayland-0): Qt's Wayland "
         "platform plugin is not installed; install qt6-wayland, or set DISPLAY for XWayland" +
             advice},
        // With X named too, Qt goes there and the plugin is not the matter.
        {"Wayland and X, no plugin",
         {.x11Display = ":1", .waylandDisplay = "wayland-0"},
         true,
         "kopa: cannot open the display (DISPLAY=:1, WAYLAND_DISPLAY=wayland-0)" + advice},
        {"a platform asked for",
         {.platform = "xcb", .waylandDisplay = "wayland-0"},
         true,
         "kopa: cannot open the display (WAYLAND_DISPLAY=wayland-0, -platform xcb, DISPLAY is not "
         "set)" +
             advice},
        {"QT_QPA_PLATFORM",
         {.qpaPlatform = "vnc"},
         true,
         "kopa: cannot open the display (QT_QPA_PLATFORM=vnc, DISPLAY is not set)" + advice},
    };
    for (const Case& c : cases) {
        const DisplayCheck check(c.asked);
        EXPECT_EQ(check.DisplayNamed(), c.named) << c.what;
        EXPECT_EQ(c.named ? check.UnreachableLine("kopa") : check.NoDisplayLine("kopa"), c.line)
            << c.what;
    }
}

TEST(DisplayCheck, TheXLibrariesReasonJoinsTheLineButNotTheMissingPlugins) {
    EXPECT_EQ(DisplayCheck({.x11Display = ":7"}).UnreachableLine("kopa", "refused"),
              "kopa: cannot open the display (DISPLAY=:7): refused; to run without a screen use: "
              "xvfb-run -a kopa");
    // waylandPlugin is left at its default, so this takes the missing plugin line, where the
    // reason must not appear.
    const std::string wayland =
        DisplayCheck({.waylandDisplay = "w"}).UnreachableLine("kopa", "could not connect");
    EXPECT_EQ(wayland.find("could not connect"), std::string::npos) << wayland;
    EXPECT_NE(wayland.find("qt6-wayland"), std::string::npos) << wayland;
}

}  // namespace
}  // namespace kopa
