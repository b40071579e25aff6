#pragma once

#include <QtGlobal>

namespace kopa {

class DisplayCheck;

// The program's first contact with the display. With one that cannot be
// opened (a wrong number, a refused connection, a Wayland socket with no
// compositor behind it or no Qt plugin for it), Qt would print its list of
// platform plugins and abort; the program says what is wrong in one line
// instead (DisplayCheck's) and ends with status 1.
//
// While an object of this class lives, Qt's messages and whatever the X
// libraries write to stderr are held back: a fatal message (Qt could not
// start its platform) prints the one line, with the libraries' reason if
// they gave one, and ends the process; Opened() hands everything held on, as
// if nothing had held it.
class DisplayStart {
  public:
    // `program` is argv[0], for the line's advice; `check` outlives this.
    DisplayStart(const char* program, const DisplayCheck& check);
    ~DisplayStart();
    DisplayStart(const DisplayStart&) = delete;
    DisplayStart& operator=(const DisplayStart&) = delete;

    // The application object is built: Qt's held messages go out.
    void Opened();

  private:
    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message);

    bool open = true;
};

}  // namespace kopa
