#include "modal_watch.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace kopa::test {
namespace {

// Opens a modal box and returns what it was closed with.
int AskSomething() {
    return QMessageBox::question(nullptr, QStringLiteral("Kopa"), QStringLiteral("nested?"));
}

TEST(ModalWatch, AnswersEachWindowInTurn) {
    QStringList order;
    ModalWatch watch(std::vector<ModalWatch::Answer>{[&](QWidget* modal) {
                                                         order << modal->windowTitle();
                                                         static_cast<QDialog*>(modal)->accept();
                                                     },
                                                     [&](QWidget* modal) {
                                                         order << modal->windowTitle();
                                                         static_cast<QDialog*>(modal)->reject();
                                                     }});
    QDialog first;
    first.setWindowTitle(QStringLiteral("first"));
    EXPECT_EQ(first.exec(), QDialog::Accepted);
    QDialog second;
    second.setWindowTitle(QStringLiteral("second"));
    EXPECT_EQ(second.exec(), QDialog::Rejected);
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(watch.Answered(), 2);
    EXPECT_FALSE(watch.TimedOut());
}

TEST(ModalWatch, FailsAWindowThatAnAnswerOpensInsteadOfWaiting) {
    QElapsedTimer clock;
    clock.start();
    int nested = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            ModalWatch watch([&](QWidget* modal) {
                nested = AskSomething();  // as QFileDialog::accept() asks to overwrite
                static_cast<QDialog*>(modal)->accept();
            });
            QDialog outer;
            outer.exec();
        },
        "unexpected modal window: QMessageBox");
    EXPECT_NE(nested, QMessageBox::Yes);
    EXPECT_LT(clock.elapsed(), 4000) << "the nested box waited for the time limit";
}

TEST(ModalWatch, ClosesEverythingStillUpAtTheLimit) {
    EXPECT_NONFATAL_FAILURE(
        {
            ModalWatch watch([](QWidget*) {}, 200);  // never closes it
            QDialog stubborn;
            stubborn.exec();
            EXPECT_TRUE(watch.TimedOut());
        },
        "modal window still up after 200 ms: QDialog");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ModalWatch, SeesNothingWhenNothingComesUp) {
    ModalWatch watch([](QWidget* modal) { modal->close(); }, 100);
    QTest::qWait(200);
    EXPECT_FALSE(watch.Seen());
    EXPECT_FALSE(watch.TimedOut());
}

// The chooser opened with one file already chosen, as a document's Save does
// after Open: the chosen name replaces it, whether the old name is still in
// the name box only or also selected in the list, and whenever the name box
// takes the focus.
TEST(ChooseFile, ReplacesTheNameTheChooserOpenedWith) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString opened = dir.filePath(QStringLiteral("opened.txt"));
    const QString wanted = dir.filePath(QStringLiteral("new.kopa"));
    {
        QFile file(opened);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Each run one way it may be: the old file also selected in the list or
    // not, the focus on the list or on the name box, the answer early or late.
    for (int run = 0; run < 8; ++run) {
        QFileDialog dialog(nullptr, QStringLiteral("save"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(opened);
        ModalWatch watch([&](QWidget* modal) {
            QTest::qWait(run / 4 * 50);
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            if (run & 2) {
                name->clearFocus();
                ASSERT_FALSE(name->hasFocus());
            } else {
                name->setFocus();
            }
            if (run & 1) {
                auto* list = modal->findChild<QListView*>(QStringLiteral("listView"));
                ASSERT_NE(list, nullptr);
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    auto* model = qobject_cast<QFileSystemModel*>(list->model());
                    const QModelIndex row = model->index(opened);
                    if (!row.isValid()) return false;
                    list->selectionModel()->select(
                        row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    return true;
                }));
                ASSERT_EQ(dialog.selectedFiles(), QStringList{opened});
            }
            ChooseFile(modal, wanted);
        });
        ASSERT_EQ(dialog.exec(), QDialog::Accepted) << "run " << run;
        EXPECT_EQ(QFileInfo(dialog.selectedFiles().value(0)), QFileInfo(wanted)) << "run " << run;
    }
}

}  // namespace
}  // namespace kopa::test
