// A save after a cleared game that fails, in the real window: its warning box
// comes up over the game, names the file and says why, and the game goes on
// behind it. The save must not wait either: the file is a FIFO.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "scene/command_code.h"
#include "shell/kopa_view.h"
#include "shell/main_frame.h"
#include "support/scripted_random.h"
#include "support/test_access.h"
#include "support/tick_watch.h"
#include "support/window_start.h"
#include "window_keys.h"

namespace kopa {
namespace {

// The warning box of the view's, once it is up.
QMessageBox* WarningBox(QWidget* over) {
    for (QMessageBox* box : over->findChildren<QMessageBox*>())
        if (box->isVisible()) return box;
    return nullptr;
}

TEST(FailedSave, AfterAClearedGameShowsItsWarningAndTheGameGoesOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString progress = dir.filePath(QStringLiteral("brb.dat"));
    // Every draw is 0, so level 0 has the same track every time; 5, 6, 5, 6
    // clear it with 40 points.
    test::ScriptedRandom random;
    CMainFrame frame(nullptr, QFile::encodeName(progress).toStdString(), &random);
    CKopaView& view = *frame.View();
    GameController& game = view.Controller();
    TestAccess::SetTickMilliseconds(view, 0);
    ASSERT_TRUE(test::ShowAndStart(frame));
    test::TickWatch watch(view);
    ASSERT_TRUE(QFileInfo(progress).isFile()) << "the first paint wrote no progress file";

    // Another program puts a FIFO in the file's place while the game runs.
    ASSERT_TRUE(QFile::remove(progress));
    ASSERT_EQ(::mkfifo(QFile::encodeName(progress).constData(), 0644), 0);

    test::PressKey(frame.windowHandle(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(watch.RunUntil([&] { return game.Mode() == ControllerMode::Playing; }, 20));
    const int keys[] = {Qt::Key_D, Qt::Key_F, Qt::Key_G, Qt::Key_H, Qt::Key_J, Qt::Key_K};
    int sent = 0;
    QObject::connect(&view, &CKopaView::KeyCommandSent, &view, [&] { ++sent; });
    for (int n : {5, 6, 5, 6}) {
        ASSERT_TRUE(watch.RunUntil(
            [&] {
                const GameScene& scene = game.Game();
                return game.Mode() != ControllerMode::Playing ||
                       (!scene.Track().Moving() && scene.Clock().TakesChoice());
            },
            500));
        ASSERT_EQ(game.Mode(), ControllerMode::Playing) << "the game ended before choosing " << n;
        const int before = sent;
        test::PressKey(frame.windowHandle(), keys[n - 1]);
        ASSERT_EQ(sent, before + 1) << "the key did not reach the game";
    }

    ASSERT_TRUE(watch.RunUntil([&] { return WarningBox(&frame) != nullptr; }, 500))
        << "no warning after the cleared game";
    QMessageBox* box = WarningBox(&frame);
    EXPECT_EQ(box->text(),
              QStringLiteral("%1 を保存できませんでした: Not a regular file").arg(progress));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(game.Title().ClearedLevels(), 1);
    EXPECT_EQ(game.Records().Best(0), 40);

    // The game goes on behind the box: back to the title, which it draws.
    ASSERT_TRUE(watch.RunUntil([&] { return game.Mode() == ControllerMode::Title; }, 100));
    EXPECT_TRUE(watch.RunUntil(
        [&] { return (view.grab().toImage().pixel(5, 5) & 0xFFFFFF) == 0x000040u; }, 5))
        << "the title is not drawn behind the box";
    EXPECT_TRUE(box->isVisible());

    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return WarningBox(&frame) == nullptr; }, 2000));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(progress).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("brb.dat")});
}

}  // namespace
}  // namespace kopa
