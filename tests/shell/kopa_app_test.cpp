/*
 * Runs the whole application through key presses, menus and dialogs, and checks that document
 * commands, the About box and exit leave the game and its files as they should. The Program
 * fixture starts the application and sends keys to its main window. A ModalWatch is set up before
 * the command that opens a dialog, because its callback has to answer that dialog. The
 * command-line tests make an application of their own, since they check the start itself,
 * including starts that end in a message and no window.
 */
#include "shell/kopa_app.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "modal_watch.h"
#include "shell/about_dialog.h"
#include "shell/kopa_doc.h"
#include "shell/kopa_view.h"
#include "shell/main_frame.h"
#include "support/window_start.h"
#include "window_keys.h"

namespace kopa {
namespace {

using test::ChooseFile;
using test::ModalWatch;
using test::PressKey;

class Program : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running. That matters because Frame() and
    // Doc() dereference pointers, and MainFrame() is null after a refused start.
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(test::WaitForStart(Frame()));
    }

    CMainFrame& Frame() { return *app.MainFrame(); }
    CKopaDoc& Doc() { return *app.Document(); }
    GameController& Game() { return Frame().View()->Controller(); }
    // Keys go to the active window. A window manager gives activation back
    // to the window when a dialog on it closes; the offscreen platform does
    // not, so the test does.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const QString& text = {}) {
        // If the window does not become active in time, the assertion leaves Press before the key
        // is sent; the test is marked as failed, but its body goes on.
        if (!Frame().isActiveWindow()) Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        PressKey(Frame().windowHandle(), key, modifiers, text);
    }
    // Presses START and waits until the game runs.
    void StartGame() {
        Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return Game().Mode() == ControllerMode::Playing; }, 3000));
    }
    QString FilePath(const char* name) const { return files.filePath(QString::fromLatin1(name)); }

    // Declared before the application, so it is destroyed after it and the folder is still there
    // while the application shuts down.
    QTemporaryDir files;
    CKopaApp app;
};

// A copy of the values that show where the game stands. The scene is compared by address, so equal
// states mean the very same scene object, not just one of the same kind.
struct GameState {
    ControllerMode mode;
    const Scene* scene;
    int countdown;
    PendingAction pending;
    bool operator==(const GameState&) const = default;
};

GameState StateOf(const GameController& game) {
    return {game.Mode(), game.CurrentScene(), game.Countdown(), game.Pending()};
}

TEST_F(Program, NewDocumentLeavesTheGameExactlyWhereItWas) {
    // START schedules the game 10 ticks ahead; no tick can pass during Ctrl+N.
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The countdown is part of the state, so even one tick between the two snapshots would make
    // them differ.
    const GameState before = StateOf(Game());
    ASSERT_EQ(before.mode, ControllerMode::Switching);
    Press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(StateOf(Game()), before);
    EXPECT_TRUE(Doc().PathName().isEmpty());
}

TEST_F(Program, OpenAndSaveLeaveTheGameWhereItWas) {
    StartGame();
    // Compared again after each of the two dialogs: opening and saving may take time, but must not
    // change mode, scene, countdown or pending action.
    const GameState playing = StateOf(Game());
    const QString opened = FilePath("notes.txt");
    {
        // The inner block closes the file, and so writes its bytes out, before the program opens
        // it.
        QFile file(opened);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    {
        ModalWatch watch([&](QWidget* modal) { ChooseFile(modal, opened); });
        Press(Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(watch.Seen());
        EXPECT_FALSE(watch.TimedOut());
    }
    EXPECT_EQ(Doc().PathName(), opened);
    EXPECT_EQ(StateOf(Game()), playing);

    // The opened file is not the document's own: saving asks for a name.
    const QString saved = FilePath("saved.kopa");
    {
        ModalWatch watch([&](QWidget* modal) { ChooseFile(modal, saved); });
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(watch.Seen());
    }
    EXPECT_EQ(StateOf(Game()), playing);
    ASSERT_TRUE(QFile::exists(saved));
    // Saving writes an empty file; the check on notes.txt below shows that this emptying did not
    // reach the file opened earlier.
    EXPECT_EQ(QFileInfo(saved).size(), 0);
    QFile kept(opened);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(Program, AboutBoxIsModalWhileTheGameTicksOn) {
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    const int countdown = Game().Countdown();
    // Leaves room for the three ticks the callback waits for, with the screen change still ahead.
    ASSERT_GT(countdown, 4);
    bool ticked = false;
    QString caption;
    bool modal = false;
    // The callback only records what it sees; the checks come once the dialog is gone.
    ModalWatch watch([&](QWidget* dialog) {
        caption = dialog->windowTitle();
        modal = qobject_cast<AboutDialog*>(dialog) != nullptr && dialog->isModal();
        // Waiting here runs the event loop while the dialog is still open, so the ticks counted
        // are ticks behind it. From a countdown of 10 it waits until 7 or less is left.
        ticked = QTest::qWaitFor([&] { return Game().Countdown() <= countdown - 3; }, 2000);
        dialog->close();
    });
    // Alt+H, then A: the Help menu's About command.
    Press(Qt::Key_H, Qt::AltModifier, QStringLiteral("h"));
    // The second menu of the bar; the first is the File menu, which the exit test uses.
    QMenu* help = Frame().menuBar()->actions()[1]->menu();
    // The next key is sent to the menu itself, so the menu has to be up first.
    ASSERT_TRUE(QTest::qWaitFor([help] { return help->isVisible(); }, 2000));
    QTest::keyClick(help, Qt::Key_A);
    EXPECT_TRUE(watch.Seen());
    EXPECT_FALSE(watch.TimedOut());
    EXPECT_EQ(caption, QStringLiteral("Kopaのﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

enum class Closing { Enter, Escape, OkButton, CloseBox };

// Turns the parameter into the last part of the test's name. The names are indexed by the enum's
// value, so both lists must keep the same order: Escape is 1 and gives names[1].
std::string ClosingName(const ::testing::TestParamInfo<Closing>& info) {
    static const char* const names[] = {"Enter", "Escape", "OkButton", "CloseBox"};
    return names[static_cast<int>(info.param)];
}

class AboutBoxCloses : public Program, public ::testing::WithParamInterface<Closing> {};

TEST_P(AboutBoxCloses, ByEachOfItsWays) {
    // The lambda can do without captures because GetParam is a static member of the fixture.
    ModalWatch watch([](QWidget* dialog) {
        switch (GetParam()) {
            case Closing::Enter:
                PressKey(dialog->windowHandle(), Qt::Key_Return, Qt::NoModifier,
                         QStringLiteral("\r"));
                break;
            case Closing::Escape:
                PressKey(dialog->windowHandle(), Qt::Key_Escape);
                break;
            case Closing::OkButton: {
                auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
                // Leaves only the callback when the button is missing.
                ASSERT_NE(ok, nullptr);
                QTest::mouseClick(ok, Qt::LeftButton);
                break;
            }
            case Closing::CloseBox:
                dialog->close();
                break;
        }
    });
    // Triggers the action directly, so these cases depend on the ways of closing and not on the
    // menu's keys.
    Frame().AboutAction()->trigger();
    EXPECT_TRUE(watch.Seen());
    EXPECT_FALSE(watch.TimedOut()) << "still open after the close";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutBoxCloses,
                         ::testing::Values(Closing::Enter, Closing::Escape, Closing::OkButton,
                                           Closing::CloseBox),
                         ClosingName);

TEST(AboutBox, IsLaidOutInDialogUnitsOfItsFont) {
    AboutDialog dialog;
    const QFont font = dialog.font();
    EXPECT_EQ(font.family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(font.pointSize(), 9);
    // A horizontal unit is a quarter of the average character width, a
    // vertical one an eighth of the height.
    const QFontMetrics metrics(font);
    // The sum over 52 letters is divided by 26, then halved with 1 added first, which rounds the
    // average to the nearest whole pixel. An advance of 546 gives 21, then 22 / 2 = 11, and a unit
    // of 11 / 4.0 = 2.75 pixels. Only the last division is not in integers.
    const double unitX = ((metrics.horizontalAdvance(QStringLiteral(
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                               26 +
                           1) /
                          2) /
                         4.0;
    const double unitY = metrics.height() / 8.0;
    // Half a pixel of tolerance covers the rounding to whole pixels: at 2.75 pixels a unit, 235
    // units are 646.25, and a width of 646 passes.
    EXPECT_NEAR(dialog.width(), 235 * unitX, 0.5);
    EXPECT_NEAR(dialog.height(), 55 * unitY, 0.5);
    // Equal limits mean that the user cannot resize the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());

    auto* version = dialog.findChild<QLabel*>(QStringLiteral("version"));
    auto* notice = dialog.findChild<QLabel*>(QStringLiteral("notice"));
    auto* icon = dialog.findChild<QLabel*>(QStringLiteral("icon"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ok"));
    auto* fonts = dialog.findChild<QLabel*>(QStringLiteral("fonts"));
    // All five must be found before any of them is dereferenced below.
    ASSERT_TRUE(version && notice && icon && ok && fonts);
    EXPECT_EQ(version->text(), QStringLiteral("Rurupo Version 1.00"));
    // The holder of LICENSE's copyright.
    QFile license(QStringLiteral(KOPA_LICENSE_FILE));
    ASSERT_TRUE(license.open(QIODevice::ReadOnly | QIODevice::Text));
    QString copyright;
    // Stops at the first line that starts with the words, or at the end of the file. In the second
    // case the variable holds the last line read, which is why the start is checked once more
    // after the loop.
    while (!license.atEnd() && !copyright.startsWith(QStringLiteral("Copyright (c) ")))
        copyright = QString::fromUtf8(license.readLine()).trimmed();
    ASSERT_TRUE(copyright.startsWith(QStringLiteral("Copyright (c) ")))
        << "no copyright in LICENSE";
    EXPECT_EQ(notice->text(), QStringLiteral("© ") + copyright.mid(14));
    EXPECT_TRUE(fonts->text().contains(QStringLiteral("IPA Font License")));
    EXPECT_GT(fonts->y(), notice->y() + notice->height());
    EXPECT_LE(fonts->geometry().bottom(), dialog.height());
    EXPECT_LE(fonts->geometry().right(), dialog.width());
    EXPECT_NEAR(version->x(), 40 * unitX, 0.5);
    EXPECT_NEAR(notice->y(), 25 * unitY, 0.5);
    // The button ends at 178 + 50 = 228 units, 7 short of the dialog's right edge at 235.
    EXPECT_NEAR(ok->x(), 178 * unitX, 0.5);
    EXPECT_NEAR(ok->width(), 50 * unitX, 0.5);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
    // The texts fit their boxes.
    for (QLabel* text : {version, notice, fonts})
        EXPECT_LE(metrics.horizontalAdvance(text->text()), text->width())
            << text->text().toStdString();
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(Program, ExitClosesTheWindowAndSavesNothing) {
    // Taken after SetUp, so a file that the start itself writes is already in the list. The list
    // holds names only; the contents of brb.dat are therefore kept and compared separately.
    const QStringList before = QDir::current().entryList(QDir::Files);
    QByteArray progress;
    if (QFile::exists(QStringLiteral("brb.dat"))) {
        QFile file(QStringLiteral("brb.dat"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        progress = file.readAll();
    }
    Press(Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
    QMenu* file = Frame().menuBar()->actions()[0]->menu();
    ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 2000));
    QTest::keyClick(file, Qt::Key_X);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Frame().isVisible(); }, 2000));
    EXPECT_EQ(QDir::current().entryList(QDir::Files), before);
    // With no progress file, or an empty one, there are no contents to compare.
    if (!progress.isEmpty()) {
        QFile after(QStringLiteral("brb.dat"));
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), progress);
    }
}

TEST(CommandLineDocument, IsOpenedAtStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("named"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CKopaApp app;
    // The name is passed as the bytes a command line would hold, not as a QString.
    ASSERT_TRUE(app.InitInstance(QFile::encodeName(path)));
    EXPECT_EQ(app.Document()->PathName(), path);
    EXPECT_TRUE(app.MainFrame()->isVisible());
}

TEST(CommandLineDocument, ThatCannotBeOpenedStopsTheStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing"));
    CKopaApp app;
    QString shown;
    // Closing the box lets InitInstance return; its text is kept for the checks.
    ModalWatch watch([&](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) shown = message->text();
        box->close();
    });
    EXPECT_FALSE(app.InitInstance(QFile::encodeName(path)));
    EXPECT_TRUE(watch.Seen());
    // A refused start makes no window, yet the document is there and still holds the error that
    // was shown.
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_TRUE(shown.contains(path)) << shown.toStdString();
    EXPECT_EQ(app.Document()->LastError(), shown);
}

// A FIFO named on the command line is refused at once, with a message,
// before any window: opening it for reading would wait for a writer.
TEST(CommandLineDocument, ThatIsAFifoIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    CKopaApp app;
    QString shown;
    ModalWatch watch([&](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) shown = message->text();
        box->close();
    });
    EXPECT_FALSE(app.InitInstance(fifo));
    EXPECT_TRUE(watch.Seen());
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(shown, QFile::decodeName(fifo) +
                         QStringLiteral(" を開けません。\n通常のファイルではありません"));
}

// A name that is no UTF-8 (a Latin-1 one here) opens by its bytes.
TEST(CommandLineDocument, NamedInLatin1IsOpened) {
    QTemporaryDir dir;
    // Neither "t" nor "." is a hex digit, so each \xe9 escape ends where it should and stands for
    // one byte.
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xe9t\xe9.txt";
    // Made with the system call because QFile takes its name as a QString, which cannot carry
    // these bytes. O_EXCL makes sure the file is new.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    CKopaApp app;
    EXPECT_TRUE(app.InitInstance(name)) << app.Document()->LastError().toStdString();
    EXPECT_NE(app.MainFrame(), nullptr);
    ::unlink(name.constData());  // Qt's clean-up cannot name it
}

}  // namespace
}  // namespace kopa
