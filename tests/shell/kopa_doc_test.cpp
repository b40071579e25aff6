/*
 * Drives a CKopaDoc through its real dialogs on files in a temporary folder and checks both what
 * the dialogs say and what is on disk afterwards. A ModalWatch is set up before the call that
 * brings up a dialog, because the answer has to come while that call is still running. The first
 * tests cover opening, saving and reporting failures. The later ones give the document a progress
 * file and check that no name leading to it, or to the files kept with it, can be saved over.
 */
#include "shell/kopa_doc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <thread>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "modal_watch.h"

namespace kopa {
namespace {

using test::ModalWatch;

// GoogleTest builds a new fixture for each test, so the folder, the document's name and its
// progress file don't carry over from one test to the next.
class Document : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Opening with WriteOnly truncates, so earlier contents are replaced. The file is closed when
    // the helper returns, so the document finds all the bytes on disk.
    void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The marker for a file that can't be opened keeps a missing file from passing for an empty
    // one in a comparison.
    QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Declared before doc, so the folder is removed only after the document is gone.
    QTemporaryDir dir;
    CKopaDoc doc;
};

// Answers the file chooser with `path` (or cancels it when empty) and keeps
// what it offered.
struct ChooserAnswer {
    QString path;
    // Filled in while the dialog is up and read by the test afterwards. The tests pass the answer
    // with std::ref so that these land in their own object and not in a copy.
    QStringList filters;
    bool saving = false;
    void operator()(QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        filters = chooser->nameFilters();
        saving = chooser->acceptMode() == QFileDialog::AcceptSave;
        if (path.isEmpty()) {
            chooser->reject();
        } else {
            test::ChooseFile(chooser, path);
        }
    }
};

TEST_F(Document, OpenOffersAllFilesAndReadsNothing) {
    const QString file = Path("README");  // no extension: "*.*" would hide it here
    Write(file, "anything at all");
    ChooserAnswer answer;
    answer.path = file;
    {
        // The inner block ends the watch before the checks, which need only what the answer
        // recorded.
        ModalWatch watch(std::ref(answer));
        doc.FileOpen();
        ASSERT_TRUE(watch.Seen());
    }
    EXPECT_EQ(answer.filters, QStringList{QString::fromUtf8(CKopaDoc::FileFilter)});
    EXPECT_FALSE(answer.saving);
    // The one filter lets every file through, with an extension or without.
    const QRegularExpressionMatch patterns =
        QRegularExpression(QStringLiteral("\\(([^()]*)\\)$")).match(answer.filters.value(0));
    ASSERT_TRUE(patterns.hasMatch());
    // The text in the last brackets of the filter is a list of patterns separated by spaces.
    // QDir::match accepts a name that fits any one of them, so a lone "*.*" would fail on README,
    // which has no dot.
    const QStringList globs = patterns.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const char* name : {"README", "notes.txt", ".hidden", "brb.dat"})
        EXPECT_TRUE(QDir::match(globs, QString::fromLatin1(name))) << name;
    EXPECT_EQ(doc.PathName(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(Read(file), QByteArray("anything at all"));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(Document, SaveAsksForANameWhileItHasNoneThenWritesAnEmptyFile) {
    const QString file = Path("game.kopa");
    ChooserAnswer answer;
    answer.path = file;
    {
        ModalWatch watch(std::ref(answer));
        doc.FileSave();
        ASSERT_TRUE(watch.Seen());
    }
    EXPECT_TRUE(answer.saving);
    ASSERT_TRUE(QFileInfo::exists(file));
    // The document has no contents of its own to write, so a save leaves a file of length 0.
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_EQ(doc.PathName(), QFileInfo(file).absoluteFilePath());

    // Its own file again: no question this time.
    Write(file, "changed behind its back");
    {
        ModalWatch watch([](QWidget* modal) { modal->close(); }, 300);
        doc.FileSave();
        // Runs the event loop past the 300 ms given to the watch, so Seen is asked only once its
        // time is over.
        QTest::qWait(400);
        EXPECT_FALSE(watch.Seen()) << "asked for a name it already has";
    }
    // The file held text just before the second save, so length 0 shows that the save did write,
    // and not merely that it asked nothing.
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(Document, CancelledSaveWritesNothing) {
    // An answer with no path cancels the chooser.
    ChooserAnswer cancel;
    {
        ModalWatch watch(std::ref(cancel));
        doc.FileSave();
        ASSERT_TRUE(watch.Seen());
    }
    EXPECT_TRUE(doc.PathName().isEmpty());
    // Also catches a file created before the name was settled.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A name that came from opening a file is not one that FileSave may write to unasked, unlike a
// name the document has already saved to. The chooser must come up here, and cancelling it must
// leave the text as it was.
TEST_F(Document, SaveAfterOpenNeverWipesTheOpenedFileUnasked) {
    const QString opened = Path("letter.txt");
    Write(opened, "dear player");
    ASSERT_TRUE(doc.OnOpenDocument(opened));
    ChooserAnswer cancel;
    {
        ModalWatch watch(std::ref(cancel));
        doc.FileSave();
        EXPECT_TRUE(watch.Seen()) << "saved over the opened file without asking";
    }
    EXPECT_EQ(Read(opened), QByteArray("dear player"));
}

TEST_F(Document, NewForgetsTheFile) {
    const QString file = Path("x");
    Write(file, "");
    ASSERT_TRUE(doc.OnOpenDocument(file));
    // Makes sure there is a name to forget, or the last check would pass on a document that never
    // had one.
    ASSERT_FALSE(doc.PathName().isEmpty());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.PathName().isEmpty());
}

TEST_F(Document, FailuresAreReportedAndChangeNothing) {
    const QString missing = Path("missing");
    const QString nowhere = Path("no/such/folder/file");
    // The missing file and the folder are tried by opening, the path through folders that don't
    // exist by saving.
    for (const QString& path : {missing, dir.path(), nowhere}) {
        QString shown;
        ModalWatch watch([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) shown = box->text();
            modal->close();
        });
        const bool ok = path == nowhere ? doc.OnSaveDocument(path) : doc.OnOpenDocument(path);
        EXPECT_FALSE(ok) << path.toStdString();
        EXPECT_TRUE(watch.Seen()) << path.toStdString();
        EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(path))) << shown.toStdString();
        // LastError keeps the same text as the box, so a caller can report the failure without the
        // dialog.
        EXPECT_EQ(doc.LastError(), shown);
        EXPECT_TRUE(doc.PathName().isEmpty());
    }
    // A failed save must not create the folders on the way to the file.
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(Document, OpenRefusesWhatIsNotARegularFileAndNeverWaits) {
    const QString fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // A plain blocking open of a FIFO for reading waits until a writer comes, and /dev/zero has no
    // end to read to, so a document that did either would hang here instead of failing.
    for (const QString& path : {fifo, QStringLiteral("/dev/null"), QStringLiteral("/dev/zero")}) {
        QString shown;
        ModalWatch watch([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) shown = box->text();
            modal->close();
        });
        EXPECT_FALSE(doc.OnOpenDocument(path)) << path.toStdString();
        EXPECT_TRUE(watch.Seen()) << path.toStdString();
        EXPECT_EQ(shown,
                  QStringLiteral("%1 を開けません。\n通常のファイルではありません").arg(path));
        EXPECT_TRUE(doc.PathName().isEmpty());
    }
    EXPECT_TRUE(QFileInfo(fifo).exists());
}

// Names in no encoding of this system's: a byte that is not UTF-8, a name in
// Latin-1. They open by their bytes, as the command line gives them.
TEST_F(Document, NamesThatAreNotUtf8OpenByTheirBytes) {
    // The byte 0xFF occurs nowhere in UTF-8, and 0xE9 would have to be followed by continuation
    // bytes, which "t" and "." are not.
    for (const QByteArray& name : {QByteArray("doc\xff.txt"), QByteArray("\xe9t\xe9.txt")}) {
        const QByteArray fileName = QFile::encodeName(dir.path()) + '/' + name;
        // Created with the system call because a QString can't carry these bytes through to the
        // file name.
        const int fd = ::open(fileName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << fileName.toStdString();
        ::close(fd);
        // No box is expected. The watch is there to close one that does come up, so that the test
        // fails instead of waiting for an answer.
        ModalWatch none([](QWidget* modal) { modal->close(); }, 200);
        EXPECT_TRUE(doc.OnOpenFileName(fileName)) << doc.LastError().toStdString();
        EXPECT_FALSE(none.Seen());
        EXPECT_FALSE(doc.PathName().isEmpty());
        // Qt's own clean-up cannot name it either.
        EXPECT_EQ(::unlink(fileName.constData()), 0);
    }
}

// The game's progress file is never the document's, whichever name leads to
// it: its own, another spelling, a link or a second hard link.
TEST_F(Document, SaveNeverWritesOverTheProgressFile) {
    const QString progress = Path("brb.dat");
    const QByteArray held("progress that must stay");
    Write(progress, held);
    doc.SetProgressFile(QFile::encodeName(progress).toStdString());
    // The target is relative, so it resolves in the link's own folder, which is the one holding
    // brb.dat.
    ASSERT_EQ(::symlink("brb.dat", QFile::encodeName(Path("link")).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(progress).constData(),
                     QFile::encodeName(Path("hard")).constData()),
              0);
    const QString spelt = dir.path() + QStringLiteral("/./brb.dat");
    // Comparing path text would catch only the first of these. Following links settles the next
    // two, but a hard link has no target to follow and can be recognised only by the file's device
    // and inode.
    for (const QString& path : {progress, spelt, Path("link"), Path("hard")}) {
        QString shown;
        ModalWatch watch([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) shown = box->text();
            modal->close();
        });
        EXPECT_FALSE(doc.OnSaveDocument(path)) << path.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("ゲームの進行状況のファイル")))
            << shown.toStdString();
        // The box names the progress file itself, even when the name chosen was a link to it.
        EXPECT_TRUE(shown.contains(progress)) << shown.toStdString();
        EXPECT_EQ(Read(progress), held);
    }
    // The link must still be a link: a save that replaced the name with a new file would leave the
    // progress intact and yet have written.
    EXPECT_TRUE(QFileInfo(Path("link")).isSymLink());
    EXPECT_TRUE(doc.PathName().isEmpty());
}

// Nor is any file a save keeps beside it, or the progress file of the other
// location, which another run of the player's may use: the backup under
// each of its names, the lock file in the runtime folder, and the other
// brb.dat.
TEST_F(Document, SaveNeverWritesOverTheBackupsTheLockFileOrTheOtherLocationsFile) {
    const QString progress = Path("brb.dat");
    const QByteArray held("progress that must stay");
    Write(progress, held);
    QDir(dir.path()).mkpath(QStringLiteral("runtime"));
    QDir(dir.path()).mkpath(QStringLiteral("elsewhere"));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("runtime")).constData(), 0700), 0);
    // Set before the document hears of the progress file and unset after the saves, so it holds
    // whenever the folder is looked up. The environment belongs to the whole process and would
    // otherwise reach later tests.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Path("runtime")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(progress).constData(), &st), 0);
    // The lock is named after the progress file's device and inode in hexadecimal, so the file has
    // to exist before this. Device 2049 and inode 131 would give kopa-801-83.lock.
    const QString lock = Path("runtime") + QStringLiteral("/kopa-%1-%2.lock")
                                               .arg(static_cast<qulonglong>(st.st_dev), 0, 16)
                                               .arg(static_cast<qulonglong>(st.st_ino), 0, 16);
    const QString other = Path("elsewhere/brb.dat");
    const QStringList kept = {Path(".brb.dat.kopa-backup"), Path(".brb.dat.kopa-backup-3"), lock,
                              other};
    // All of them exist with known contents before the saves, so a write to any would show.
    for (const QString& path : kept) Write(path, held);
    doc.SetProgressFile(QFile::encodeName(progress).toStdString());
    doc.AddOtherProgressFile(QFile::encodeName(other).toStdString());
    for (const QString& path : kept) {
        QString shown;
        ModalWatch watch([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) shown = box->text();
            modal->close();
        });
        EXPECT_FALSE(doc.OnSaveDocument(path)) << path.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("ゲームの進行状況のファイル")))
            << shown.toStdString();
        EXPECT_EQ(Read(path), held) << path.toStdString();
    }
    qunsetenv("XDG_RUNTIME_DIR");
    // A file of the same name beside neither is the document's to write.
    ModalWatch watch([&](QWidget* modal) { modal->close(); });
    QDir(dir.path()).mkpath(QStringLiteral("plain"));
    EXPECT_TRUE(doc.OnSaveDocument(Path("plain/.brb.dat.kopa-backup")))
        << doc.LastError().toStdString();
}

// Another program swaps the chosen name between a file of its own and a link
// to the progress file as fast as it can while the document is saved to it
// again and again: whatever the name is when Save opens it, the progress file
// is never written.
TEST_F(Document, ALinkSwappedInDuringSaveNeverMakesItWriteTheProgressFile) {
    const QString progress = Path("brb.dat");
    const QByteArray held("progress that must stay");
    Write(progress, held);
    doc.SetProgressFile(QFile::encodeName(progress).toStdString());
    const std::string chosen = QFile::encodeName(Path("chosen")).toStdString();
    const std::string plain = QFile::encodeName(Path("plain.new")).toStdString();
    const std::string link = QFile::encodeName(Path("link.new")).toStdString();
    std::atomic<bool> stop{false};
    // Each round puts a plain file and then a link under the chosen name. A rename replaces the
    // name in one step and acts on the link itself, not on its target, so the swapper never
    // touches brb.dat and any change to it comes from the document.
    std::thread swapper([&] {
        while (!stop) {
            if (const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644); fd >= 0)
                ::close(fd);
            ::rename(plain.c_str(), chosen.c_str());
            ::symlink("brb.dat", link.c_str());
            ::rename(link.c_str(), chosen.c_str());
        }
    });
    int saved = 0;
    int refused = 0;
    for (int attempt = 0; attempt < 150; ++attempt) {
        // A refusal brings up a box that would hold up the loop, so each attempt has a watch to
        // close it.
        ModalWatch watch([&](QWidget* modal) { modal->close(); });
        if (doc.OnSaveDocument(QFile::decodeName(chosen.c_str())))
            ++saved;
        else
            ++refused;
        ASSERT_EQ(Read(progress), held) << "written over at attempt " << attempt;
    }
    stop = true;
    swapper.join();
    std::printf("%d saves into the other file, %d refused as the progress file\n", saved, refused);
    // Which of the two an attempt meets is a matter of timing, so only the totals are checked.
    // Both must occur, or the saves ran against one kind of file alone.
    EXPECT_GT(saved, 0);
    EXPECT_GT(refused, 0) << "the link was never met: the test proved nothing";
}

// As a player would do it: Ctrl+S, brb.dat chosen in the file chooser and
// the question whether to replace it answered yes.
TEST_F(Document, ChoosingTheProgressFileAndConfirmingIsRefused) {
    const QString progress = Path("brb.dat");
    Write(progress, "progress that must stay");
    doc.SetProgressFile(QFile::encodeName(progress).toStdString());
    QString question;
    QString refusal;
    {
        // The answers are used in order, one for each dialog: the chooser, its question about
        // replacing the file, then the document's refusal.
        ModalWatch watch(std::vector<ModalWatch::Answer>{
            [&](QWidget* modal) { test::ChooseFile(modal, progress); },
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                question = box->text();
                // Yes settles the chooser's question only. The document still has to refuse the
                // name it is handed.
                box->button(QMessageBox::Yes)->click();
            },
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) refusal = box->text();
                modal->close();
            }});
        doc.FileSave();
        // Three answers given shows that no dialog was skipped, the refusal included.
        EXPECT_EQ(watch.Answered(), 3);
    }
    EXPECT_TRUE(question.contains(QStringLiteral("brb.dat"))) << question.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("ゲームの進行状況のファイル")))
        << refusal.toStdString();
    EXPECT_EQ(Read(progress), QByteArray("progress that must stay"));
}

}  // namespace
}  // namespace kopa
