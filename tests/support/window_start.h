#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "shell/kopa_view.h"
#include "shell/main_frame.h"

namespace kopa::test {

// Waits until a main window that was shown is on the screen, active, and
// its game has started (the first paint has set it up and the clock runs).
inline ::testing::AssertionResult WaitForStart(CMainFrame& frame) {
    if (!QTest::qWaitForWindowExposed(&frame))
        return ::testing::AssertionFailure() << "the window was never exposed";
    frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&frame))
        return ::testing::AssertionFailure() << "the window never became active";
    if (!QTest::qWaitFor([&] { return frame.View()->Started(); }, 2000))
        return ::testing::AssertionFailure() << "the game never started";
    return ::testing::AssertionSuccess();
}

// Shows the main window and waits for its start.
inline ::testing::AssertionResult ShowAndStart(CMainFrame& frame) {
    frame.show();
    return WaitForStart(frame);
}

}  // namespace kopa::test
