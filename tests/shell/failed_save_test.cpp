// A save after a cleared game that fails, in the real window: its warning box
// comes up over the game, names the file and says why, and the game goes on
// behind it. The save must not wait either: the file is a FIFO. And a save
// that another copy's lock defers: told once, written once the lock goes,
// and waited for (with the window drawn) when the window closes.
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
#include <QTimer>

#include "game/game_session.h"
#include "modal_watch.h"
#include "progress/progress_codec.h"
#include "scene/command_code.h"
#include "shell/kopa_view.h"
#include "shell/main_frame.h"
#include "support/lock_holder.h"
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

// Starts level 0 and clears it by keys: every draw is 0, so level 0 has the
// same track every time, and 5, 6, 5, 6 clear it with 40 points.
void ClearLevelZero(CMainFrame& frame, test::TickWatch& watch) {
    CKopaView& view = *frame.View();
    GameController& game = view.Controller();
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
}

TEST(FailedSave, AfterAClearedGameShowsItsWarningAndTheGameGoesOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString progress = dir.filePath(QStringLiteral("brb.dat"));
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

    ASSERT_NO_FATAL_FAILURE(ClearLevelZero(frame, watch));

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

struct DeferredWindow {
    DeferredWindow() : frame(nullptr, QFile::encodeName(Progress()).toStdString(), &random) {}
    QString Progress() const { return dir.filePath(QStringLiteral("brb.dat")); }
    // The level cleared, while another copy holds the lock.
    void ClearWhileLocked(const test::LockHolder& holder, test::TickWatch& watch) {
        ASSERT_TRUE(holder.Held()) << "the lock could not be taken";
        ASSERT_NO_FATAL_FAILURE(ClearLevelZero(frame, watch));
    }
    bool Holds(int cleared) {
        QFile file(Progress());
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = file.readAll();
        const ProgressCodec::Decoded decoded = ProgressCodec::Decode(
            reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
        return decoded.verdict == ProgressCodec::Verdict::Sound &&
               decoded.values.record.clearedLevels == cleared;
    }
    bool TitleDrawn() {
        return (frame.View()->grab().toImage().pixel(5, 5) & 0xFFFFFF) == 0x000040u;
    }

    QTemporaryDir dir;
    test::ScriptedRandom random;
    CMainFrame frame;
};

TEST(DeferredSave, IsToldOnceAndWrittenOnceTheLockGoes) {
    DeferredWindow w;
    CKopaView& view = *w.frame.View();
    GameController& game = view.Controller();
    TestAccess::SetTickMilliseconds(view, 0);
    ASSERT_TRUE(test::ShowAndStart(w.frame));
    test::TickWatch watch(view);
    test::LockHolder holder(
        [name = QFile::encodeName(w.Progress())] { return test::TakeCopysLock(name.constData()); });
    ASSERT_NO_FATAL_FAILURE(w.ClearWhileLocked(holder, watch));

    ASSERT_TRUE(watch.RunUntil([&] { return WarningBox(&w.frame) != nullptr; }, 500))
        << "the player was not told";
    QMessageBox* box = WarningBox(&w.frame);
    EXPECT_EQ(box->text(), QStringLiteral("%1 を保存できませんでした: ほかのルルポが保存中です。"
                                          "終わりしだい保存します")
                               .arg(w.Progress()));
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    // Back on the title, still awake while the save waits, and told once.
    ASSERT_TRUE(watch.RunUntil([&] { return game.Mode() == ControllerMode::Title; }, 200));
    watch.Run(20);
    EXPECT_TRUE(view.Ticking()) << "the game sleeps with its progress unsaved";
    EXPECT_TRUE(game.UnsavedProgress());
    EXPECT_EQ(WarningBox(&w.frame), nullptr) << "told again";
    EXPECT_TRUE(w.Holds(0));

    holder.Release();
    EXPECT_TRUE(watch.RunUntil([&] { return !game.UnsavedProgress(); }, 20));
    EXPECT_TRUE(w.Holds(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.Ticking(); }, 2000)) << "never at rest";
    EXPECT_EQ(WarningBox(&w.frame), nullptr);
}

// Closing the window while the save waits: it waits for the lock with the
// window drawn, writes once the lock goes, or says that it gave up.
TEST(DeferredSave, AQuitWaitsForTheLockWithTheWindowDrawnAndSaysSoIfItGivesUp) {
    for (const bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "the lock goes during the wait" : "the lock stays");
        DeferredWindow w;
        CKopaView& view = *w.frame.View();
        TestAccess::SetTickMilliseconds(view, 0);
        ASSERT_TRUE(test::ShowAndStart(w.frame));
        test::TickWatch watch(view);
        test::LockHolder holder([name = QFile::encodeName(w.Progress())] {
            return test::TakeCopysLock(name.constData());
        });
        ASSERT_NO_FATAL_FAILURE(w.ClearWhileLocked(holder, watch));
        ASSERT_TRUE(watch.RunUntil([&] { return WarningBox(&w.frame) != nullptr; }, 500));
        QTest::mouseClick(WarningBox(&w.frame)->button(QMessageBox::Ok), Qt::LeftButton);
        ASSERT_TRUE(
            watch.RunUntil([&] { return view.Controller().Mode() == ControllerMode::Title; }, 200));

        bool drawnWhileWaiting = false;
        QTimer::singleShot(300, &view, [&] {
            drawnWhileWaiting = view.SavingBeforeQuit() && w.frame.isVisible() && w.TitleDrawn();
            if (freed) holder.Release();
        });
        QString told;
        test::ModalWatch answer(
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) told = box->text();
                modal->close();
            },
            GameSession::QuitPatienceMilliseconds + 5000);
        w.frame.close();
        EXPECT_TRUE(drawnWhileWaiting) << "the window was not drawn while the quit waited";
        EXPECT_FALSE(w.frame.isVisible());
        if (freed) {
            EXPECT_TRUE(w.Holds(1));
            EXPECT_EQ(told, QString()) << "a quit that saved told the player something";
        } else {
            EXPECT_TRUE(w.Holds(0));
            EXPECT_EQ(told, QStringLiteral(
                                "%1 を保存できませんでした: ほかのルルポの保存が終わらないため、"
                                "最後の進行状況を保存せずに終了します")
                                .arg(w.Progress()));
        }
    }
}

}  // namespace
}  // namespace kopa
