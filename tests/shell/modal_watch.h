#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace kopa::test {

// Answers the modal windows that the code under test opens while it sits in
// their exec() loops. The first modal window gets the first answer, the next
// one the second, and so on; each answer should close its window. A modal
// window beyond the answers (for example a question that a dialog raises from
// inside its own accept()) fails the test and is rejected at once. Whatever is
// still up after the time limit fails the test and is closed by force,
// innermost first, so a test fails instead of hanging.
//
// The watch polls from fresh single-shot timers and arms the next poll before
// it answers, so it keeps polling inside the nested event loop of a modal
// window that an answer itself opens.
class ModalWatch {
  public:
    using Answer = std::function<void(QWidget*)>;

    explicit ModalWatch(Answer answer, int limitMs = 5000)
        : ModalWatch(std::vector<Answer>{std::move(answer)}, limitMs) {}
    explicit ModalWatch(std::vector<Answer> answers, int limitMs = 5000)
        : state(std::make_shared<State>()) {
        state->answers = std::move(answers);
        state->limitMs = limitMs;
        state->clock.start();
        Poll(state);
    }
    ~ModalWatch() { state->disarmed = true; }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    // At least one modal window came up.
    bool Seen() const { return state->answered > 0; }
    // How many modal windows got an answer.
    int Answered() const { return state->answered; }
    // Something was still up at the time limit.
    bool TimedOut() const { return state->timedOut; }

  private:
    struct State {
        std::vector<Answer> answers;
        int limitMs = 0;
        QElapsedTimer clock;
        int answered = 0;
        bool timedOut = false;
        bool disarmed = false;
        // Every modal window met so far, so that each is handled once.
        std::vector<QPointer<QWidget>> met;
        bool Met(QWidget* widget) const {
            for (const QPointer<QWidget>& seen : met)
                if (seen == widget) return true;
            return false;
        }
    };

    static QString Describe(QWidget* widget) {
        QString text = QString::fromLatin1(widget->metaObject()->className()) +
                       QStringLiteral(" \"") + widget->windowTitle() + QStringLiteral("\"");
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            text += QStringLiteral(": ") + box->text();
        return text;
    }

    static void Close(QWidget* widget) {
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
        if (widget->isVisible()) widget->hide();
    }

    static void Poll(const std::shared_ptr<State>& state) {
        QTimer::singleShot(10, [state] {
            if (state->disarmed) return;
            // Arm the next poll first: an answer may run a nested loop, and a
            // window may come up at any time while the watch lives.
            Poll(state);
            if (state->clock.elapsed() > state->limitMs) {
                // Close everything still up, innermost first; each closed
                // window leaves its exec() loop once control gets back there.
                for (int i = 0; i < 20; ++i) {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (modal == nullptr) break;
                    state->timedOut = true;
                    ADD_FAILURE() << "modal window still up after " << state->limitMs
                                  << " ms: " << Describe(modal).toStdString();
                    Close(modal);
                }
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || state->Met(modal)) return;
            state->met.emplace_back(modal);
            if (state->answered >= static_cast<int>(state->answers.size())) {
                ADD_FAILURE() << "unexpected modal window: " << Describe(modal).toStdString();
                Close(modal);
                return;
            }
            const Answer& answer = state->answers[static_cast<size_t>(state->answered++)];
            answer(modal);
        });
    }

    std::shared_ptr<State> state;
};

// Chooses `path` in a file chooser drawn with Qt's own widgets and accepts it,
// as typing the name and pressing the dialog's button does. The chooser takes
// a file from its list's selection first and from its name box only when
// nothing is selected, and both QFileDialog::selectFile and typing leave the
// list and the box alone or not depending on whether the box has the keyboard
// focus yet, which it takes at a moment of its own: a chooser opened on one
// file could still accept that one. So the selection is cleared and the name
// goes straight into the box.
inline void ChooseFile(QWidget* modal, const QString& path) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr) << "not a file chooser";
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr) << "file chooser without a name box";
    const QFileInfo wanted(path);
    chooser->setDirectory(wanted.absolutePath());
    for (QAbstractItemView* list : chooser->findChildren<QAbstractItemView*>())
        if (list->selectionModel() != nullptr) list->selectionModel()->clear();
    name->setText(wanted.fileName());
    const QStringList chosen = chooser->selectedFiles();
    if (chosen.size() != 1 || QFileInfo(chosen.first()) != wanted) {
        ADD_FAILURE() << "the chooser holds " << chosen.join(QLatin1Char(' ')).toStdString()
                      << " instead of " << path.toStdString();
        chooser->reject();
        return;
    }
    static_cast<QDialog*>(chooser)->accept();  // as the dialog's own button does
}

}  // namespace kopa::test
