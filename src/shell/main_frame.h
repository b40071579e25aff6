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
//
// The 550 pixels are the picture's, at the step the view draws at: at a
// ratio that is a step (1, 1.25, 1.5 ...) the window is 550 logical pixels
// from edge to edge, 825 device pixels at 1.5; at one that is not (1.4,
// drawn at 1.5) it holds the picture's 825 device pixels, rounded up to
// whole logical pixels. Where the screen's own ratio would make the window
// larger than the screen's work area, the picture takes the largest step at
// which it fits, never below 1: chosen when the window is first shown and
// corrected once when the window manager has framed it (and again on
// another screen). A ratio the user asked for is kept, fitting or not.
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
    // draws it, measures OuterSize both ways at the view's step. True once
    // the window manager has told its frame (never, without one).
    bool FitOuterSize();
    // The outer size, frame included, in logical pixels of `ratio`, for the
    // picture at `quarters`.
    static QSize OuterSizeAt(int quarters, qreal ratio);

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Saves deferred progress first (see CKopaView::SaveBeforeQuit).
    void closeEvent(QCloseEvent* event) override;

  private:
    // The largest step at which the window fits its screen's work area,
    // handed to the view.
    void ChooseLargestStep();
    // FitOuterSize, and the step corrected the first time the frame is known.
    bool FrameKnown();
    void ScreenChanged();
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
    bool stepCorrected = false;
};

}  // namespace kopa
