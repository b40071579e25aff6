#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/kopa_app.h"
#include "shell/kopa_doc.h"
#include "shell/progress_location.h"
#include "shell/qt_surface.h"

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Without a display Qt gives up with a core dump and a list of plugins;
// say what is wrong in one line instead.
bool HasDisplay(int argc, char** argv) {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) return true;
    return false;
}

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace

int main(int argc, char** argv) {
    using kopa::CommandLine;
    // --version and --help work without a display.
    const CommandLine early = CommandLine::Parse(Arguments(argc, argv));
    if (early.action == CommandLine::Action::Version) {
        std::printf("%s\n", CommandLine::VersionLine().c_str());
        return 0;
    }
    if (early.action == CommandLine::Action::Help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    if (!HasDisplay(argc, argv)) {
        std::fprintf(stderr,
                     "kopa: no display found (DISPLAY is not set); to run without a screen use: "
                     "xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }

    QApplication application(argc, argv);
    // Qt has taken its own options (-platform and the like) out of argv.
    const CommandLine line = CommandLine::Parse(Arguments(argc, argv));
    if (line.action == CommandLine::Action::Error) {
        std::fprintf(stderr, "kopa: %s\n%s", line.error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    const QString missingFaces = kopa::QtSurface::MissingFontsMessage();
    if (!missingFaces.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(missingFaces));

    // From the menu the working directory is wherever the desktop happens to
    // be, so the menu entry asks for the user's data folder.
    const std::string progressPath = line.userData ? kopa::ProgressLocation::PrepareUserDataFile()
                                                   : kopa::ProgressLocation::FileName;
    kopa::CKopaApp app;
    if (!app.InitInstance(QFile::decodeName(line.file.c_str()), progressPath)) {
        QString reason = app.Document()->LastError();
        std::fprintf(stderr, "kopa: %s\n", qPrintable(reason.replace(QLatin1Char('\n'), ' ')));
        return 1;
    }
    return application.exec();
}
