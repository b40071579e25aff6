#pragma once

#include <QList>
#include <QMainWindow>
#include <string>

class QAction;
class QKeySequence;

namespace kopa {

class CKopaView;
class FrameWatch;
class RandomSource;
class MenuItemStyle;

// The main window: a caption with a system menu, a minimise box and a close
// box, no way to resize or maximise it, an outer size of 550 by 550 pixels
// frame included, the menu bar and the keyboard accelerators. The game view
// fills the rest.
class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr int OuterSize = 550;
    static constexpr Qt::WindowFlags Flags =
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

    // `progressPath` is where the game keeps its progress and `random` what
    // lays out its tracks (see CKopaView).
    explicit CMainFrame(QWidget* parent = nullptr, const std::string& progressPath = "brb.dat",
                        RandomSource* random = nullptr);
    ~CMainFrame() override;

    CKopaView* View() const { return view; }

    // Menu commands.
    QAction* ExitAction() const { return exitAction; }
    QAction* AboutAction() const { return aboutAction; }
    // Accelerators: the document commands, and the edit and pane keys that
    // do nothing but must not reach the game.
    QAction* NewAction() const { return newAction; }
    QAction* OpenAction() const { return openAction; }
    QAction* SaveAction() const { return saveAction; }
    const QList<QAction*>& Accelerators() const { return accelerators; }

    // Fixes the client size so that the outer frame, as the window manager
    // draws it, measures OuterSize both ways. True once the window manager
    // has told its frame (never, without one).
    bool FitOuterSize();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Saves deferred progress first (see CKopaView::SaveBeforeQuit).
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenu();
    QAction* AddAccelerator(const QList<QKeySequence>& keys);

    CKopaView* view;
    MenuItemStyle* menuStyle;
    QAction* exitAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* newAction = nullptr;
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QList<QAction*> accelerators;
    // Waits for the window manager's frame after the window is shown: Qt
    // learns it some time after mapping and sends no event of its own for it.
    FrameWatch* frameWatch;
};

}  // namespace kopa
