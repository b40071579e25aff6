#include "shell/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "pixels/quarter_step.h"
#include "shell/frame_watch.h"
#include "shell/kopa_icons.h"
#include "shell/kopa_view.h"
#include "shell/menu_item_style.h"
#include "shell/scale_policy.h"

namespace kopa {

namespace {

QFont MenuFont() {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    return font;
}

}  // namespace

CMainFrame::CMainFrame(QWidget* parent, const std::string& progressPath, RandomSource* random)
    : QMainWindow(parent, Flags),
      view(new CKopaView(this, progressPath, random)),
      menuStyle(new MenuItemStyle),
      frameWatch(new FrameWatch(this, [this] { return FrameKnown(); })) {
    menuStyle->setParent(this);
    // The view puts the game's title in the caption at its first paint.
    setWindowTitle(QStringLiteral("Kopa"));
    setWindowIcon(KopaIcons::App());
    BuildMenu();

    newAction = AddAccelerator({QKeySequence(Qt::CTRL | Qt::Key_N)});
    openAction = AddAccelerator({QKeySequence(Qt::CTRL | Qt::Key_O)});
    saveAction = AddAccelerator({QKeySequence(Qt::CTRL | Qt::Key_S)});
    AddAccelerator({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    AddAccelerator({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    AddAccelerator({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    AddAccelerator({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    AddAccelerator({QKeySequence(Qt::Key_F6)});
    AddAccelerator({QKeySequence(Qt::SHIFT | Qt::Key_F6)});

    setCentralWidget(view);
    view->setFocus();
    // Without a window manager the frame is the client; FitOuterSize corrects
    // this once the real frame is known.
    FitOuterSize();
    connect(view, &CKopaView::QuartersChanged, this, [this] { FitOuterSize(); });
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildMenu() {
    QMenuBar* bar = menuBar();
    // The menu belongs in the window, never in a desktop-wide global menu:
    // the view's place depends on it.
    bar->setNativeMenuBar(false);
    bar->setFont(MenuFont());
    bar->setStyle(menuStyle);

    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    exitAction = file->addAction(QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    QMenu* help = bar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    aboutAction = help->addAction(QStringLiteral("Kopa のﾊﾞｰｼﾞｮﾝ情報(&A)..."));

    for (QMenu* menu : {file, help}) {
        menu->setFont(MenuFont());
        menu->setStyle(menuStyle);
    }
}

QAction* CMainFrame::AddAccelerator(const QList<QKeySequence>& keys) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    accelerators.append(action);
    return action;
}

QSize CMainFrame::OuterSizeAt(int quarters, qreal ratio) {
    // The picture's 550 pixels at the step, in device pixels, as logical
    // pixels of the window's ratio; rounded up, so that at a ratio that is
    // no step the picture is whole and a sliver of black follows it.
    const int side =
        static_cast<int>(std::ceil(QuarterStep::DeviceEdge(OuterSize, quarters) / ratio - 1e-6));
    return QSize(side, side);
}

bool CMainFrame::FitOuterSize() {
    const QWindow* handle = windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    // The screen's ratio: on a move to another screen the window takes it
    // only after telling of the move.
    const QScreen* shownOn = screen();
    const qreal ratio = shownOn != nullptr ? shownOn->devicePixelRatio() : view->Ratio();
    const QSize outer = OuterSizeAt(view->QuartersAt(ratio), ratio);
    const QSize client(outer.width() - frame.left() - frame.right(),
                       outer.height() - frame.top() - frame.bottom());
    if (minimumSize() != client || maximumSize() != client) setFixedSize(client);
    return !frame.isNull();
}

void CMainFrame::ChooseLargestStep() {
    // A ratio the user asked for is taken as asked; the screen's own gives
    // way to the largest step at which the window fits the work area.
    int largest = QuarterStep::Most;
    const QScreen* shownOn = screen();
    if (!ScalePolicy::UserAsked() && shownOn != nullptr) {
        const QSize room = shownOn->availableGeometry().size();
        const qreal ratio = shownOn->devicePixelRatio();
        largest = QuarterStep::Nearest(ratio);
        while (largest > QuarterStep::Least) {
            const QSize outer = OuterSizeAt(largest, ratio);
            if (outer.width() <= room.width() && outer.height() <= room.height()) break;
            --largest;
        }
    }
    view->SetLargestQuarters(largest);
}

bool CMainFrame::FrameKnown() {
    if (!FitOuterSize()) return false;
    // The work area as the window manager tells it once it framed the
    // window: the step is corrected once, then kept.
    if (!stepCorrected) {
        stepCorrected = true;
        ChooseLargestStep();
        FitOuterSize();
    }
    return true;
}

void CMainFrame::ScreenChanged() {
    ChooseLargestStep();
    FitOuterSize();
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &CMainFrame::ScreenChanged,
                Qt::UniqueConnection);
    ChooseLargestStep();
    if (!FrameKnown()) frameWatch->Start(windowHandle());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Asked again while it waits: the first close goes on.
    if (view->SavingBeforeQuit()) {
        event->ignore();
        return;
    }
    view->SaveBeforeQuit();
    QMainWindow::closeEvent(event);
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A title bar the window manager does not draw (Qt's own, on Wayland)
    // offers to maximise whatever the flags say; the window keeps its one
    // size and its normal state.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (isVisible()) FitOuterSize();
}

}  // namespace kopa
