#include "shell/kopa_view.h"

#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "scene/command_code.h"
#include "scene/key_table.h"
#include "shell/qt_surface.h"

namespace kopa {

CKopaView::CKopaView(QWidget* parent, std::string progressPath, RandomSource* random)
    : QWidget(parent), controller(random ? *random : clockRandom, std::move(progressPath)) {
    // Building the controller already laid out a first track with the
    // generator unseeded; that one is never played.
    StdRandom::SeedFromClock();
    setFocusPolicy(Qt::StrongFocus);
    // Every paint covers the view with the surface: no erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

CKopaView::~CKopaView() = default;

CommandCode CKopaView::CommandForKey(int key) {
    using NamedKey = KeyTable::NamedKey;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return KeyTable::ForNamedKey(NamedKey::Enter);
        case Qt::Key_Up:
            return KeyTable::ForNamedKey(NamedKey::Up);
        case Qt::Key_Down:
            return KeyTable::ForNamedKey(NamedKey::Down);
        default:
            break;
    }
    // Qt names a letter key by its capital, whatever the case typed.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return KeyTable::ForLetter(static_cast<char>('A' + (key - Qt::Key_A)));
    return CommandCode::None;
}

CommandCode CKopaView::CommandForKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool systemKey =
        modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier);
    return systemKey ? CommandCode::None : CommandForKey(key);
}

bool CKopaView::FirstPaint() {
    firstPaintPending = false;
    // One surface pixel per screen pixel: at a device pixel ratio of 2 the
    // game draws its fills on 2 by 2 blocks and its texts at twice the size.
    surface = std::make_unique<QtSurface>(SurfaceScale());
    surface->FillRect(0, 0, Surface::Width, Surface::Height, Rgb(0, 0, 0));
    Wake();
    // Being shown again is told to the window (exposure) and to the main
    // window (leaving the minimised state), in either order.
    if (QWindow* handle = window()->windowHandle()) handle->installEventFilter(this);
    if (window() != this) window()->installEventFilter(this);
    window()->setWindowTitle(QStringLiteral("ルルポ"));
    return controller.LoadProgress() != ProgressFile::LoadResult::SaveFailed;
}

int CKopaView::SurfaceScale() const {
    return std::max(1, qRound(devicePixelRatioF()));
}

void CKopaView::paintEvent(QPaintEvent* event) {
    // A progress file that can be neither read nor written leaves the first
    // paint early; the next tick renders and asks for the picture.
    if (firstPaintPending) {
        if (!FirstPaint()) return;
        controller.Render(*surface);
        surface->TakeVisibleDirty();  // the whole view is copied below
    }
    // Every other paint only copies out: the ticks render, and a paint asked
    // for by the window system (an uncovered or restored window) shows the
    // picture as the last tick left it.
    QPainter painter(this);
    surface->CopyVisibleTo(painter, event->rect() & rect());
}

void CKopaView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != clock.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!controller.Tick()) {
        ReportSaveError();
        return;
    }
    // Only what this tick drew on the visible screen is shown anew, painted
    // now rather than asked for: a posted paint request would cost the
    // process another wake-up each tick.
    controller.Render(*surface);
    const QRect dirty = surface->TakeVisibleDirty() & rect();
    if (!dirty.isEmpty()) {
        if (Shown())
            repaint(dirty);
        else
            drawnWhileHidden = true;
    }
    // Nothing can change until the player acts: sleep until then.
    if (controller.AtRest()) clock.stop();
}

void CKopaView::Wake() {
    if (Started() && !clock.isActive()) clock.start(tickMilliseconds, Qt::PreciseTimer, this);
}

bool CKopaView::Shown() const {
    const QWindow* handle = window()->windowHandle();
    return isVisible() && handle != nullptr && handle->isExposed() && !window()->isMinimized();
}

bool CKopaView::eventFilter(QObject* watched, QEvent* event) {
    // The window is shown again: what the window system still holds is the
    // picture of before it was hidden. Marking the whole view before Qt
    // handles the exposure has that exposure paint it, from the surface.
    const bool shownAgain =
        event->type() == QEvent::Expose || event->type() == QEvent::WindowStateChange;
    if (shownAgain && drawnWhileHidden && Shown()) {
        drawnWhileHidden = false;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void CKopaView::ReportSaveError() {
    const ProgressFile::SaveResult& failure = controller.SaveFailure();
    const QString text = QStringLiteral("%1 を保存できませんでした: %2")
                             .arg(QFile::decodeName(failure.path.c_str()),
                                  QString::fromLocal8Bit(failure.error.message()));
    if (saveErrorBox) {
        saveErrorBox->setText(text);
        return;
    }
    // Window-modal and open(), not exec(): the game goes on ticking behind it.
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Kopa"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    saveErrorBox = box;
    box->open();
}

void CKopaView::mousePressEvent(QMouseEvent* event) {
    Wake();
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        controller.Click(at.x(), at.y());
    }
    QWidget::mousePressEvent(event);
}

// The second press of a double click is not a click of the game.
void CKopaView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->ignore();
}

void CKopaView::keyPressEvent(QKeyEvent* event) {
    // Auto-repeats count like first presses; of the modifiers only Alt
    // without Control is looked at.
    Wake();
    const CommandCode code = CommandForKey(event->key(), event->modifiers());
    controller.KeyCommand(code);
    emit KeyCommandSent(static_cast<int>(code));
    if (code == CommandCode::None) QWidget::keyPressEvent(event);
}

// Tab and Backtab are keys like any other here, not focus moves.
bool CKopaView::focusNextPrevChild(bool) {
    return false;
}

}  // namespace kopa
