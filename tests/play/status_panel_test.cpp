/*
 * Drives the panel through its setters and compares two lists of calls: what rendering it now
 * draws and what drawing it whole takes. Equal lists mean a full redraw, an empty one that none
 * was due. Rendering uses up the pending redraw, so earlier renders decide what a check proves.
 */
#include "play/status_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/numbers.h"
#include "support/recording_surface.h"
#include "support/test_access.h"

namespace kopa {
namespace {

// The texts the player sees, in Shift-JIS.
const std::string Messages[6] = {
    "",
    "\x82\xA8\x8B\x78\x82\xDD\x82\xC5\x82\xB7",                          // お休みです
    "\x82\xA0\x82\xAA\x82\xE8\x81\x49\x83\x4E\x83\x8A\x83\x41",          // あがり！クリア
    "\x8D\x73\x82\xAB\x89\xDF\x82\xAC\x82\xDC\x82\xB5\x82\xBD",          // 行き過ぎました
    "\x8E\x9E\x8A\xD4\x90\xD8\x82\xEA\x82\xC5\x82\xB7",                  // 時間切れです
    "\x91\xDE\x8F\xEA\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB5\x82\xBD",  // 退場になりました
};

// How the panel looks with each message is held by the recorded states
// (tests/pixels); here, which text it holds and when it is drawn again.
using test::DrawCalls;
using test::RenderCalls;

TEST(StatusPanel, FreshPanelHasNoTextAndIsDrawnOnce) {
    StatusPanel panel;
    EXPECT_EQ(panel.Text(), "");
    EXPECT_FALSE(panel.Valid());
    EXPECT_EQ(RenderCalls(panel, 50, 20), DrawCalls(panel, 50, 20));
    EXPECT_TRUE(RenderCalls(panel, 50, 20).empty());
}

TEST(StatusPanel, EachMessageTakesItsTextAndRedraws) {
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        StatusPanel panel;
        // Starts from message 3 marked valid, so a stale text or flag would show; with n = 3 the
        // text stays and the flag must still drop.
        panel.SetMessage(test::As<StatusPanel::Message>(3));
        panel.SetValid(true);
        panel.SetMessage(test::As<StatusPanel::Message>(n));
        EXPECT_EQ(panel.Text(), Messages[n]);
        EXPECT_FALSE(panel.Valid());
        EXPECT_EQ(RenderCalls(panel, 50, 20), DrawCalls(panel, 50, 20)) << "drawn whole again";
    }
}

TEST(StatusPanel, OtherNumbersKeepTheTextButRedraw) {
    // The last number is the smallest 32-bit int, written as a subtraction because 2147483648 does
    // not fit an int.
    for (int n : {6, -1, 30, -2147483647 - 1}) {
        SCOPED_TRACE(n);
        StatusPanel panel;
        panel.SetMessage(test::As<StatusPanel::Message>(4));
        // Uses up the draw message 4 asked for, so the one checked below comes from the second
        // SetMessage.
        RenderCalls(panel);
        panel.SetMessage(test::As<StatusPanel::Message>(n));
        EXPECT_EQ(panel.Text(), Messages[4]);
        EXPECT_EQ(RenderCalls(panel), DrawCalls(panel, 0, 0)) << "drawn whole again";
    }
}

TEST(StatusPanel, MessagesAreDecodedAfreshEveryTime) {
    StatusPanel panel;
    panel.SetMessage(test::As<StatusPanel::Message>(2));
    // Changes the text without the setter: setting 2 again must restore it, so SetMessage may not
    // skip a repeated number.
    TestAccess::Text(panel) = "stale";
    panel.SetMessage(test::As<StatusPanel::Message>(2));
    EXPECT_EQ(panel.Text(), Messages[2]);
    panel.SetMessage(test::As<StatusPanel::Message>(0));
    EXPECT_EQ(panel.Text(), "");
    panel.SetMessage(test::As<StatusPanel::Message>(2));
    EXPECT_EQ(panel.Text(), Messages[2]);
}

}  // namespace
}  // namespace kopa
