#include "shell/main_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "shell/kopa_view.h"
#include "window_keys.h"

namespace kopa {
namespace {

using test::PressKey;

TEST(MainFrame, HasCaptionSystemMenuMinimiseAndCloseButNoMaximise) {
    CMainFrame frame;
    const Qt::WindowFlags flags = frame.windowFlags();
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
    frame.resize(700, 700);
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

TEST(MainFrame, MenuItemsAreWideEnoughForTheirTexts) {
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QMenu* file = frame.menuBar()->actions()[0]->menu();
    file->popup(frame.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    const QRect item = file->actionGeometry(frame.ExitAction());
    const int text = file->fontMetrics().horizontalAdvance(QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝの終了(X)"));
    EXPECT_GT(item.width(), text);
    file->close();
}

TEST(MainFrame, ExitCommandClosesTheWindow) {
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.ExitAction()->trigger();
    EXPECT_FALSE(frame.isVisible());
}

class Accelerators : public ::testing::Test {
  protected:
    void SetUp() override {
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        ASSERT_TRUE(QTest::qWaitFor([this] { return frame.View()->Started(); }, 2000));
    }
    CMainFrame frame;
};

TEST_F(Accelerators, EveryOneIsTakenBeforeTheView) {
    QSignalSpy sent(frame.View(), &CKopaView::KeyCommandSent);
    QList<QSignalSpy*> triggered;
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
    EXPECT_TRUE(QTest::qWaitFor([this] { return !frame.isVisible(); }, 2000));
}

}  // namespace
}  // namespace kopa
