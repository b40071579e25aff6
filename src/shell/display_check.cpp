/*
 * Gathers the display settings into one Asked value and words the error lines from it.
 * FromEnvironment is the part that reads the process; the questions and messages work on the
 * stored copy, so a later change to the environment does not alter them. An empty string stands
 * for a setting not given.
 */
#include "shell/display_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdlib>
#include <utility>

#include "shell/command_line.h"

namespace kopa {

namespace {

// Unset and set-but-empty both come back as an empty string, so DISPLAY= counts as no DISPLAY.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Qt's Wayland platform plugins are libqwayland-*.so in platforms/ of a
// plugin folder (QT_PLUGIN_PATH's, then Qt's own).
bool WaylandPluginInstalled() {
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir platforms(folder + QStringLiteral("/platforms"));
        if (!platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

std::string Advice(const std::string& program) {
    return "; to run without a screen use: xvfb-run -a " + program;
}

}  // namespace

DisplayCheck::DisplayCheck(Asked values) : asked(std::move(values)) {}

DisplayCheck DisplayCheck::FromEnvironment(const CommandLine& line) {
    Asked asked;
    asked.display = line.display;
    asked.platform = line.platform;
    asked.x11Display = Variable("DISPLAY");
    asked.waylandDisplay = Variable("WAYLAND_DISPLAY");
    asked.qpaPlatform = Variable("QT_QPA_PLATFORM");
    // The plugin folders are searched only when a Wayland display is named. Otherwise the flag
    // stays false, which is not taken for a missing plugin because WaylandWithoutPlugin tests
    // waylandDisplay first.
    asked.waylandPlugin = !asked.waylandDisplay.empty() && WaylandPluginInstalled();
    return DisplayCheck(std::move(asked));
}

bool DisplayCheck::DisplayNamed() const {
    return !asked.x11Display.empty() || !asked.waylandDisplay.empty() ||
           !asked.qpaPlatform.empty() || !asked.display.empty() || !asked.platform.empty();
}

bool DisplayCheck::WaylandWithoutPlugin() const {
    // Any other named display or platform makes this false, and UnreachableLine then gives its
    // general line instead of the advice to install the plugin.
    return !asked.waylandDisplay.empty() && !asked.waylandPlugin && asked.x11Display.empty() &&
           asked.display.empty() && asked.platform.empty() && asked.qpaPlatform.empty();
}

std::string DisplayCheck::NoDisplayLine(const std::string& program) const {
    return "kopa: no display found (DISPLAY is not set)" + Advice(program);
}

std::string DisplayCheck::UnreachableLine(const std::string& program,
                                          const std::string& reason) const {
    if (WaylandWithoutPlugin())
        return "kopa: cannot open the Wayland display (WAYLAND_DISPLAY=" + asked.waylandDisplay +
               "): Qt's Wayland platform plugin is not installed; install " + WaylandPackage +
               ", or set DISPLAY for XWayland" + Advice(program);
    std::string named;
    const auto add = [&named](const std::string& what) {
        named += (named.empty() ? "" : ", ") + what;
    };
    // The order here is the order in the message: -display :5 with DISPLAY=:0 gives "(-display :5,
    // DISPLAY=:0)".
    if (!asked.display.empty()) add("-display " + asked.display);
    if (!asked.x11Display.empty()) add("DISPLAY=" + asked.x11Display);
    if (!asked.waylandDisplay.empty()) add("WAYLAND_DISPLAY=" + asked.waylandDisplay);
    if (!asked.platform.empty()) add("-platform " + asked.platform);
    if (!asked.qpaPlatform.empty()) add("QT_QPA_PLATFORM=" + asked.qpaPlatform);
    // Added when neither source names an X display: WAYLAND_DISPLAY=wayland-0 with -platform xcb
    // gives "(WAYLAND_DISPLAY=wayland-0, -platform xcb, DISPLAY is not set)".
    if (asked.display.empty() && asked.x11Display.empty()) add("DISPLAY is not set");
    return "kopa: cannot open the display (" + named + ")" + (reason.empty() ? "" : ": " + reason) +
           Advice(program);
}

}  // namespace kopa
