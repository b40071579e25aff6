/*
 * Checks the main window from outside: its flags and fixed size, its menus and their drawing, and
 * which keys its accelerators take before the view sees them. Simple checks build a frame on the
 * spot, while the keyboard checks share a fixture that shows and starts one first. Menu drawing is
 * judged by comparing pixels of the same item under different styles. Key handling is judged by
 * signal spies on both sides, the frame's actions and the view, so a key that goes to the wrong
 * side shows up in one count or the other.
 */
#include "shell/main_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>

#include "shell/kopa_view.h"
#include "shell/menu_item_style.h"
#include "support/window_start.h"
#include "window_keys.h"

namespace kopa {
namespace {

using test::PressKey;

TEST(MainFrame, HasCaptionSystemMenuMinimiseAndCloseButNoMaximise) {
    CMainFrame frame;
    const Qt::WindowFlags flags = frame.windowFlags();
    // Exact equality rules out any extra flag. The single checks below pin what the constant
    // itself contains, because this line alone would still pass if Flags changed.
    EXPECT_EQ(flags, CMainFrame::Flags);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
}

TEST(MainFrame, OuterSizeIsFixedAt550) {
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.frameGeometry().size(), QSize(550, 550));
    EXPECT_EQ(frame.minimumSize(), frame.maximumSize());
    EXPECT_EQ(frame.size(), frame.minimumSize());
    // With minimum and maximum equal, Qt clamps this request, so the outer size stays at 550
    // although 700 was asked for.
    frame.resize(700, 700);
    EXPECT_EQ(frame.frameGeometry().size(), QSize(550, 550));
}

// Qt's own title bar on Wayland offers to maximise even so: the request is
// turned down.
TEST(MainFrame, AMaximiseRequestLeavesItsSizeAndState) {
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QSize size = frame.size();
    frame.showMaximized();
    // Lets pending window state changes arrive, so that the checks see the outcome and not the
    // moment before it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame.size(), size);
    EXPECT_EQ(frame.frameGeometry().size(), QSize(550, 550));
}

TEST(MainFrame, MenuHoldsExitAndAbout) {
    CMainFrame frame;
    const QList<QAction*> popups = frame.menuBar()->actions();
    ASSERT_EQ(popups.size(), 2);
    EXPECT_EQ(popups[0]->text(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    EXPECT_EQ(popups[1]->text(), QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    EXPECT_EQ(QKeySequence::mnemonic(popups[0]->text()), QKeySequence(Qt::ALT | Qt::Key_F));
    EXPECT_EQ(QKeySequence::mnemonic(popups[1]->text()), QKeySequence(Qt::ALT | Qt::Key_H));
    ASSERT_NE(popups[0]->menu(), nullptr);
    ASSERT_NE(popups[1]->menu(), nullptr);
    // The lists compare action pointers, so each menu must hold exactly this one action, with no
    // separator or second item beside it.
    EXPECT_EQ(popups[0]->menu()->actions(), QList<QAction*>{frame.ExitAction()});
    EXPECT_EQ(popups[1]->menu()->actions(), QList<QAction*>{frame.AboutAction()});
    EXPECT_EQ(frame.ExitAction()->text(), QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"));
    EXPECT_EQ(frame.AboutAction()->text(), QStringLiteral("Kopa のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
    for (QAction* item : {frame.ExitAction(), frame.AboutAction()}) {
        EXPECT_TRUE(item->isEnabled());
        EXPECT_TRUE(item->shortcut().isEmpty());
    }
    EXPECT_FALSE(frame.menuBar()->isNativeMenuBar());
    EXPECT_EQ(popups[0]->menu()->font().family(), QStringLiteral("IPAPGothic"));
}

// A style that gives menu items far more room than they need: what an
// item's text looks like when nothing is cut off.
class RoomyStyle : public QProxyStyle {
  public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize measured = QProxyStyle::sizeFromContents(type, option, size, widget);
        // Only the width of menu items grows, for example from 150 to 350. The height has to stay
        // as it was, since pictures of different heights would never compare equal.
        if (type == CT_MenuItem) measured.rwidth() += 200;
        return measured;
    }
};

// The picture of the menu's first item text, in a menu of the given style and font.
QImage ItemText(QStyle* style, const QFont& font, const QString& text, int width) {
    QMenu menu;
    menu.setStyle(style);
    menu.setFont(font);
    QAction* item = menu.addAction(text);
    menu.popup(QPoint(0, 0));
    // A fatal assertion can't be used in a function that returns a value, so a failure here is
    // recorded and the picture is still taken.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QRect area = menu.actionGeometry(item);
    const QImage picture = menu.grab().toImage();
    menu.close();
    // The width comes from the caller, not from this menu, so that pictures from menus of
    // different widths cover the same strip of the item.
    return picture.copy(area.left(), area.top(), width, area.height());
}

TEST(MainFrame, MenuTextsAreNeverCutShort) {
    CMainFrame frame;
    // setStyle() doesn't take ownership, so the styles are declared ahead of the loops and outlive
    // each menu that uses them.
    MenuItemStyle ours;
    RoomyStyle roomy;
    QProxyStyle plain;
    int cutByPlainStyle = 0;
    for (QAction* item : {frame.ExitAction(), frame.AboutAction()}) {
        for (int points = 8; points <= 16; ++points) {
            QFont font(QStringLiteral("IPAPGothic"));
            font.setPointSize(points);
            // Compare the part the narrowest menu shows, short of its right edge.
            QMenu probe;
            probe.setStyle(&plain);
            probe.setFont(font);
            // Asking for the geometry lays the menu out without showing it. If the plain item is
            // 150 wide, all pictures of this round are cut to 144.
            const int width = probe.actionGeometry(probe.addAction(item->text())).width() - 6;
            const QImage full = ItemText(&roomy, font, item->text(), width);
            EXPECT_EQ(ItemText(&ours, font, item->text(), width), full)
                << item->text().toStdString() << " at " << points << " points";
            // A difference here is no failure: it is counted over the 18 rounds, two items at nine
            // sizes each.
            if (ItemText(&plain, font, item->text(), width) != full) ++cutByPlainStyle;
        }
    }
    // The comparison can see a cut text: the unwidened style cuts some.
    EXPECT_GT(cutByPlainStyle, 0);
}

TEST(MainFrame, ExitCommandClosesTheWindow) {
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.ExitAction()->trigger();
    // No events are processed after trigger(), so the window has to be hidden by the time that
    // call returns.
    EXPECT_FALSE(frame.isVisible());
}

class Accelerators : public ::testing::Test {
  protected:
    // A fatal failure in SetUp() makes the test framework skip the test body, so the tests can
    // rely on a started frame.
    void SetUp() override { ASSERT_TRUE(test::ShowAndStart(frame)); }
    CMainFrame frame;
};

TEST_F(Accelerators, EveryOneIsTakenBeforeTheView) {
    QSignalSpy sent(frame.View(), &CKopaView::KeyCommandSent);
    QList<QSignalSpy*> triggered;
    // The spies follow the order of Accelerators(), and the expected counts further down are
    // matched to them by index. Reordering that list means reordering the counts.
    for (QAction* action : frame.Accelerators())
        triggered.append(new QSignalSpy(action, &QAction::triggered));
    struct Combination {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const std::vector<Combination> combinations = {
        {Qt::Key_N, Qt::ControlModifier},      {Qt::Key_O, Qt::ControlModifier},
        {Qt::Key_S, Qt::ControlModifier},      {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Backspace, Qt::AltModifier},  {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_Delete, Qt::ShiftModifier},   {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_Insert, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Insert, Qt::ShiftModifier},   {Qt::Key_F6, Qt::NoModifier},
        {Qt::Key_F6, Qt::ShiftModifier},
    };
    for (const Combination& c : combinations) PressKey(frame.windowHandle(), c.key, c.modifiers);
    EXPECT_EQ(sent.size(), 0) << "an accelerator reached the view";
    // Nine commands for thirteen combinations: undo, cut, copy and paste have two each.
    const std::vector<int> expected = {1, 1, 1, 2, 2, 2, 2, 1, 1};
    ASSERT_EQ(triggered.size(), static_cast<int>(expected.size()));
    for (int i = 0; i < triggered.size(); ++i) EXPECT_EQ(triggered[i]->size(), expected[i]) << i;
    qDeleteAll(triggered);

    // The same letters without Control are game keys; Control+D is no accelerator.
    PressKey(frame.windowHandle(), Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
    PressKey(frame.windowHandle(), Qt::Key_D, Qt::ControlModifier, QStringLiteral("\x04"));
    // Fatal, because the lines below index both entries. The spy was still at zero after the
    // accelerators, so entry 0 belongs to the plain N and entry 1 to Control+D.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).at(0).toInt(), 28);
    EXPECT_EQ(sent.at(1).at(0).toInt(), 21);
}

TEST_F(Accelerators, MnemonicsOpenTheMenus) {
    QMenu* file = frame.menuBar()->actions()[0]->menu();
    PressKey(frame.windowHandle(), Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
    ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 2000));
    // X in the open menu is the exit command.
    QTest::keyClick(file, Qt::Key_X);
    // Waits up to two seconds for the frame to disappear, so the exit command may also take effect
    // after the key click has returned.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !frame.isVisible(); }, 2000));
}

}  // namespace
}  // namespace kopa
