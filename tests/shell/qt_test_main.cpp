#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "shell/scale_policy.h"

// Qt tests run on the offscreen platform unless a display is asked for.
// Each test process works in a fresh directory of its own, so the progress
// file (brb.dat, in the current directory) of one test never meets another's.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The device pixel ratio as the program takes it.
    kopa::ScalePolicy::Apply();
    QApplication app(argc, argv);
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path())) {
        std::fprintf(stderr, "qt_tests: cannot make a working directory\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
