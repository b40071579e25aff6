#pragma once

#include <string>

namespace kopa {

class CommandLine;

// What the environment and the command line ask of the display, and the one
// line the program says when it cannot have one. Pure: the values are given
// to it (FromEnvironment reads them from the process), so every case can be
// held in a table.
class DisplayCheck {
  public:
    // What the start is asked for: the command line's -display and -platform,
    // DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM, and whether a Qt Wayland
    // platform plugin is installed.
    struct Asked {
        std::string display = {};         // -display
        std::string platform = {};        // -platform
        std::string x11Display = {};      // DISPLAY
        std::string waylandDisplay = {};  // WAYLAND_DISPLAY
        std::string qpaPlatform = {};     // QT_QPA_PLATFORM
        bool waylandPlugin = false;
    };

    explicit DisplayCheck(Asked values);
    // The process's environment, and Qt's plugin folders searched for the
    // Wayland plugin.
    static DisplayCheck FromEnvironment(const CommandLine& line);

    // True when the environment or the command line names a display or a
    // platform for Qt to start on.
    bool DisplayNamed() const;
    // True when only a Wayland display is named and Qt has no plugin for it:
    // Qt falls back to X, which nothing names.
    bool WaylandWithoutPlugin() const;

    // The line for a start with no display named at all.
    std::string NoDisplayLine(const std::string& program) const;
    // The line for a display that could not be opened: what was asked for
    // (the command line's display, then DISPLAY, WAYLAND_DISPLAY and the
    // platform), the X libraries' reason if they gave one, and what to do.
    std::string UnreachableLine(const std::string& program, const std::string& reason = {}) const;

    // The package that brings Qt's Wayland plugin.
    static constexpr const char* WaylandPackage = "qt6-wayland";

  private:
    Asked asked;
};

}  // namespace kopa
