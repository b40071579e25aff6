#pragma once

#include <QtGlobal>
#include <string>

namespace kopa {

class CommandLine;

// The program's first contact with the display. Without one, or with one
// that cannot be opened (a wrong number, a refused connection, a Wayland
// socket with no compositor behind it), Qt would print its list of platform
// plugins and abort; the program says what is wrong in one line instead and
// ends with status 1.
//
// While an object of this class lives, Qt's messages and whatever the X
// libraries write to stderr are held back: a fatal message (Qt could not
// start its platform) prints the one line, with the libraries' reason if
// they gave one, and ends the process; Opened() hands everything held on, as
// if nothing had held it.
class DisplayStart {
  public:
    // `program` is argv[0], for the line's advice.
    DisplayStart(const char* program, const CommandLine& line);
    ~DisplayStart();
    DisplayStart(const DisplayStart&) = delete;
    DisplayStart& operator=(const DisplayStart&) = delete;

    // True when the environment or the command line names a display or a
    // platform for Qt to start on.
    static bool DisplayNamed(const CommandLine& line);
    // The line for a start with no display named at all.
    static std::string NoDisplayLine(const char* program);
    // The line for a display that could not be opened: what was asked for
    // (the command line's display, then DISPLAY, WAYLAND_DISPLAY and the
    // platform) and how to run without a screen.
    static std::string UnreachableLine(const char* program, const CommandLine& line,
                                       const std::string& reason = {});

    // The application object is built: Qt's held messages go out.
    void Opened();

  private:
    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message);

    bool open = true;
};

}  // namespace kopa
