/*
 * Raises the document's open and save choosers and reads their labels, columns and folder off Qt's
 * own widgets. FileOpen() and FileSave() are called as the program would, while a ModalWatch set
 * up beforehand hands each dialog to a lambda that copies what it shows and then closes it. The
 * lambdas store into locals of the test, and the checks on those follow once the call is back. The
 * fixture gives each test a fresh folder and document and keeps Qt's settings in memory first.
 */
#include "shell/standard_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "modal_watch.h"
#include "shell/kopa_doc.h"

namespace kopa {
namespace {

using test::ModalWatch;

// A missing box or button gives a visible marker instead of a crash, so a comparison can also
// prove that a button is absent.
QString ButtonText(QDialogButtonBox* box, QDialogButtonBox::StandardButton which) {
    QPushButton* button = box != nullptr ? box->button(which) : nullptr;
    return button != nullptr ? button->text() : QStringLiteral("<no button>");
}

// What a file chooser shows, read off its widgets.
struct ChooserTexts {
    QString accept;
    QString reject;
    QString lookIn;
    QString fileName;
    QString sizeHeader;

    static ChooserTexts Of(QFileDialog* chooser) {
        auto* box = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        auto* lookIn = chooser->findChild<QLabel*>(QStringLiteral("lookInLabel"));
        auto* fileName = chooser->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
        auto* model = chooser->findChild<QFileSystemModel*>();
        // Both possible accept buttons are joined into one string: an open chooser reads
        // "開く(&O)<no button>", a save chooser "<no button>保存(&S)". One comparison thus checks the
        // label and that the other button is not there.
        return {
            ButtonText(box, QDialogButtonBox::Open) + ButtonText(box, QDialogButtonBox::Save),
            ButtonText(box, QDialogButtonBox::Cancel),
            lookIn != nullptr ? lookIn->text() : QString(),
            fileName != nullptr ? fileName->text() : QString(),
            model != nullptr ? model->headerData(1, Qt::Horizontal).toString() : QString(),
        };
    }
};

class StandardDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        // As the program does at start: no user settings read or written.
        StandardDialogs::KeepSettingsInMemory();
    }
    QString Path(const char* name) const { return files.filePath(QString::fromLatin1(name)); }

    // Declared before the document, so the folder is removed only after the document is gone.
    QTemporaryDir files;
    CKopaDoc doc;
};

TEST_F(StandardDialogsTest, FileChoosersAndTheirQuestionsReadJapanese) {
    // Lives only as long as this test, so whatever is parented to it goes at the end. The test of
    // the English texts needs no translator left installed.
    QObject owner;
    ASSERT_TRUE(StandardDialogs::LoadJapanese(&owner))
        << "Qt's translations are missing from "
        << StandardDialogs::TranslationsFolder().toStdString() << " (qt6-translations-l10n)";

    ChooserTexts opening;
    {
        ModalWatch watch([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            opening = ChooserTexts::Of(chooser);
            chooser->reject();
        });
        doc.FileOpen();
        EXPECT_TRUE(watch.Seen());
        EXPECT_FALSE(watch.TimedOut());
    }
    EXPECT_EQ(opening.accept, QStringLiteral("開く(&O)<no button>"));
    EXPECT_EQ(opening.reject, QStringLiteral("キャンセル"));
    EXPECT_EQ(opening.lookIn, QStringLiteral("アドレス:"));
    EXPECT_EQ(opening.fileName, QStringLiteral("ファイル名(&N):"));
    EXPECT_EQ(opening.sizeHeader, QStringLiteral("サイズ"));

    // Saving over a file that is there asks first, in Japanese too.
    {
        // The inner block closes the file, so its contents are on disk before the chooser looks
        // for the name.
        QFile existing(Path("there.kopa"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
    }
    ChooserTexts saving;
    QString question;
    QString yes;
    QString no;
    {
        // The chooser, then the question its accept() raises.
        const auto chooserAnswer = [&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            saving = ChooserTexts::Of(chooser);
            // The name typed, as a player would, in the folder where it is.
            chooser->setDirectory(files.path());
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("there.kopa"));
            // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
            // through the base still runs the file dialog's own version. The question comes up
            // inside this call, so questionAnswer has run before the reject() below.
            static_cast<QDialog*>(chooser)->accept();
            chooser->reject();  // the answer was no: the chooser is still up
        };
        const auto questionAnswer = [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            // The texts are copied before the click, which closes the box.
            question = box->text();
            yes = box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->text() : "";
            no = box->button(QMessageBox::No) ? box->button(QMessageBox::No)->text() : "";
            ASSERT_NE(box->button(QMessageBox::No), nullptr);
            box->button(QMessageBox::No)->click();
        };
        ModalWatch watch({chooserAnswer, questionAnswer});
        doc.FileSave();
        // Two answers mean that the question really came up after the chooser; the chooser alone
        // would give 1.
        EXPECT_EQ(watch.Answered(), 2);
        EXPECT_FALSE(watch.TimedOut());
    }
    EXPECT_EQ(saving.accept, QStringLiteral("<no button>保存(&S)"));
    EXPECT_EQ(saving.reject, QStringLiteral("キャンセル"));
    EXPECT_EQ(question, QStringLiteral("there.kopa は既に存在します。\n置き換えますか?"));
    EXPECT_EQ(yes, QStringLiteral("はい(&Y)"));
    EXPECT_EQ(no, QStringLiteral("いいえ(&N)"));
    QFile kept(Path("there.kopa"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept")) << "the answer was no";
}

TEST_F(StandardDialogsTest, WithoutTheTranslationsTheDialogsStayEnglishAndNothingIsSaid) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    int messages = 0;
    // A message handler is a plain function pointer, so its lambda can capture nothing and reaches
    // the local count through this static.
    static int* counted = nullptr;
    counted = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) { ++*counted; });
    QObject owner;
    const bool loaded = StandardDialogs::LoadJapanese(&owner, empty.path());
    // The old handler is put back before anything else is checked, so only messages from the load
    // are counted and the handler is gone before the count it points to.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(messages, 0);

    ChooserTexts texts;
    ModalWatch watch([&](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        texts = ChooserTexts::Of(chooser);
        chooser->reject();
    });
    doc.FileOpen();
    EXPECT_TRUE(watch.Seen());
    EXPECT_EQ(texts.reject, QStringLiteral("Cancel"));
    EXPECT_EQ(texts.lookIn, QStringLiteral("Look in:"));
}

// Every column but the name fits what it shows; the name takes the rest, so
// nothing is cut and nothing hides past the right edge.
TEST_F(StandardDialogsTest, ChooserColumnsFitWhatTheyShow) {
    {
        QFile file(Path("brb.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(162, 'x'));
    }
    int nameWidth = 0;
    int viewWidth = 0;
    int total = 0;
    QList<int> widths;
    QList<int> needed;
    QStringList texts;
    ModalWatch watch([&](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        chooser->setViewMode(QFileDialog::Detail);
        chooser->setDirectory(files.path());
        auto* details = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        auto* model = chooser->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // The model reads a folder in the background, so the row of the one file has to be waited
        // for before its cells can be measured.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model->rowCount(model->index(files.path())) == 1; }, 3000));
        // Lets the event loop handle what the new row has queued before the widths are read.
        QTest::qWait(50);
        texts << model->data(model->index(Path("brb.dat"), 1)).toString();
        QHeaderView* header = details->header();
        nameWidth = header->sectionSize(0);
        viewWidth = details->viewport()->width();
        for (int column = 0; column < header->count(); ++column) {
            total += header->sectionSize(column);
            // The name column counts towards the total but not towards the fit, so widths[0]
            // belongs to column 1.
            if (column == 0) continue;
            widths << header->sectionSize(column);
            const QModelIndex cell = model->index(Path("brb.dat"), column);
            // A column must hold the wider of its cell and its header title.
            needed << std::max(details->sizeHintForIndex(cell).width(),
                               header->sectionSizeHint(column));
        }
        chooser->reject();
    });
    doc.FileOpen();
    ASSERT_TRUE(watch.Seen());
    ASSERT_EQ(widths.size(), 3);
    for (int i = 0; i < widths.size(); ++i)
        EXPECT_GE(widths[i], needed[i]) << "column " << i + 1 << " is cut";
    // Only the number is compared, not the unit after it. value(0) gives an empty string if the
    // lambda stopped early, so the check fails without reading past the list.
    EXPECT_EQ(texts.value(0).left(4), QStringLiteral("162 ")) << texts.join(' ').toStdString();
    EXPECT_GT(nameWidth, 100);
    EXPECT_LE(total, viewWidth) << "columns hide past the right edge";
}

// The choosers remember their folder for the run, and write no settings
// file: Qt's user settings lead nowhere.
TEST_F(StandardDialogsTest, ChoosersRememberForTheRunAndWriteNoSettings) {
    StandardDialogs::KeepSettingsInMemory();
    const QString settingsFile =
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    EXPECT_FALSE(QFileInfo::exists(settingsFile)) << settingsFile.toStdString();
    QDir(files.path()).mkdir(QStringLiteral("inner"));
    // Taken after mkdir, as the canonical path of a missing folder is empty. Both sides are
    // compared in canonical form because the temporary path may run through a symbolic link.
    const QString inner = QFileInfo(Path("inner")).canonicalFilePath();
    {
        ModalWatch watch([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            chooser->setDirectory(inner);
            // The chooser is cancelled, yet its folder is expected to be remembered, and by the
            // save chooser as well.
            chooser->reject();
        });
        doc.FileOpen();
        ASSERT_TRUE(watch.Seen());
    }
    QString shown;
    QStringList history;
    {
        ModalWatch watch([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            shown = QFileInfo(chooser->directory().path()).canonicalFilePath();
            history = chooser->history();
            chooser->reject();
        });
        doc.FileSave();
        ASSERT_TRUE(watch.Seen());
    }
    EXPECT_EQ(shown, inner);
    EXPECT_TRUE(history.contains(inner)) << history.join(' ').toStdString();
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    // Forces out any change still held back, so a settings file would exist by the checks below if
    // one were written at all.
    settings.sync();
    EXPECT_FALSE(QFileInfo::exists(settings.fileName())) << settings.fileName().toStdString();
    EXPECT_FALSE(QFileInfo::exists(settingsFile));
}

}  // namespace
}  // namespace kopa
