#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/display_check.h"
#include "shell/display_start.h"
#include "shell/kopa_app.h"
#include "shell/kopa_doc.h"
#include "shell/menu_face.h"
#include "shell/progress_location.h"
#include "shell/scale_policy.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace

int main(int argc, char** argv) {
    using kopa::CommandLine;
    using kopa::DisplayStart;
    // The command line is checked first, and --version and --help work,
    // without a display.
    const CommandLine line = CommandLine::Parse(Arguments(argc, argv));
    if (line.action == CommandLine::Action::Version) {
        std::printf("%s\n", CommandLine::VersionLine().c_str());
        return 0;
    }
    if (line.action == CommandLine::Action::Help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    if (line.action == CommandLine::Action::Error) {
        std::fprintf(stderr, "kopa: %s\n%s", line.error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    const kopa::DisplayCheck display = kopa::DisplayCheck::FromEnvironment(line);
    if (!display.DisplayNamed()) {
        std::fprintf(stderr, "%s\n", display.NoDisplayLine(argv[0]).c_str());
        return 1;
    }

    // On X, a window painted through shared memory makes Qt wait for the
    // server before every paint that touches what the last one showed: a
    // round trip, and two more wake-ups of the process, at every tick of
    // play. The few rows a tick draws go over the connection at no cost.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    kopa::ScalePolicy::Apply();
    DisplayStart displayStart(argv[0], display);
    QApplication application(argc, argv);
    displayStart.Opened();
    const QString missingFaces = kopa::MenuFace::MissingMessage();
    if (!missingFaces.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(missingFaces));

    // From the menu the working directory is wherever the desktop happens to
    // be, so the menu entry asks for the user's data folder.
    const std::string progressPath = line.userData ? kopa::ProgressLocation::PrepareUserDataFile()
                                                   : kopa::ProgressLocation::FileName;
    kopa::CKopaApp app;
    if (!app.InitInstance(QByteArray::fromStdString(line.file), progressPath)) {
        QString reason = app.Document()->LastError();
        std::fprintf(stderr, "kopa: %s\n", qPrintable(reason.replace(QLatin1Char('\n'), ' ')));
        return 1;
    }
    return application.exec();
}
