#include "shell/kopa_view.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "pixels/pixel_surface.h"
#include "scene/command_code.h"
#include "scene/key_table.h"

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
    NewSurface(SurfaceScale());
    surface->FillRect(0, 0, Surface::Width, Surface::Height, Rgb(0, 0, 0));
    Wake();
    // Being shown again is told to the window (exposure) and to the main
    // window (leaving the minimised state), in either order.
    if (QWindow* handle = window()->windowHandle()) handle->installEventFilter(this);
    if (window() != this) window()->installEventFilter(this);
    window()->setWindowTitle(QStringLiteral("ルルポ"));
    return controller.LoadProgress() != ProgressFile::LoadResult::SaveFailed;
}

void CKopaView::NewSurface(int scale) {
    // One surface pixel per screen pixel: at a device pixel ratio of 2 the
    // game draws its fills on 2 by 2 blocks and its texts at twice the size.
    askedScale = scale;
    surface = std::make_unique<PixelSurface>(scale);
    const int n = surface->Scale();
    // The window's picture is the surface's visible rows themselves, read in
    // place at every paint: nothing is copied in between.
    picture = QImage(reinterpret_cast<const uchar*>(surface->Pixels()), surface->PixelWidth(),
                     Surface::VisibleHeight * n, surface->PixelWidth() * 4, QImage::Format_RGB32);
    picture.setDevicePixelRatio(n);
}

bool CKopaView::FollowScale() {
    const int wanted = SurfaceScale();
    if (wanted == askedScale) return false;
    NewSurface(wanted);
    controller.RenderAnew(*surface);
    surface->TakeVisibleDirtyAreas();  // the caller paints the whole view
    return true;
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
        surface->TakeVisibleDirtyAreas();  // the whole view is painted below
    } else if (FollowScale()) {
        // The window went to a screen of another scale, which repaints it
        // whole; should this paint cover less, the rest follows at once.
        if (event->region() != QRegion(rect())) update();
    }
    // Every other paint only shows: the ticks render, and a paint asked for
    // by the window system (an uncovered or restored window) shows the
    // picture as the last tick left it. A window larger than the picture
    // (a tiling window manager ignores the fixed size) is the game's black
    // beyond it; a smaller one shows the picture's top-left part.
    const int n = surface->Scale();
    const QRect pictureArea(0, 0, Surface::Width, Surface::VisibleHeight);
    QPainter painter(this);
    for (const QRect& area : event->region()) {
        const QRect shown = area & pictureArea;
        if (!shown.isEmpty())
            painter.drawImage(shown.topLeft(), picture,
                              QRect(shown.topLeft() * n, shown.size() * n));
    }
    for (const QRect& area : event->region().subtracted(pictureArea))
        painter.fillRect(area, Qt::black);
    painter.end();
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
    QRegion dirty;
    if (FollowScale()) {
        dirty = rect();
    } else {
        controller.Render(*surface);
        for (const Rect& area : surface->TakeVisibleDirtyAreas())
            dirty += QRect(area.left, area.top, area.Width(), area.Height());
        dirty &= rect();
    }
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
    // A press as the window has it, before the widgets round it.
    if (event->type() == QEvent::MouseButtonPress && watched == window()->windowHandle()) {
        windowPress = static_cast<QMouseEvent*>(event)->position();
        windowPressKnown = true;
    }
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

QString CKopaView::SaveMessage(const ProgressFile::SaveResult& result) {
    const QString file = QFile::decodeName(result.path.c_str());
    if (result.ok() && result.withoutBackup)
        return QStringLiteral(
                   "%1 を控えなしで保存しました: "
                   "控えの名前をほかのユーザーのファイルがふさいでいます")
            .arg(file);
    if (result.deferred())
        return QStringLiteral(
                   "%1 を保存できませんでした: ほかのルルポが保存中です。終わりしだい保存します")
            .arg(file);
    return QStringLiteral("%1 を保存できませんでした: %2")
        .arg(file, QString::fromLocal8Bit(result.error.message()));
}

void CKopaView::SaveBeforeQuit() {
    if (savingBeforeQuit || !controller.UnsavedProgress()) return;
    savingBeforeQuit = true;
    clock.stop();
    QElapsedTimer waited;
    waited.start();
    ProgressFile::SaveResult result = controller.FlushProgress();
    while (result.deferred() && waited.elapsed() < QuitPatienceMilliseconds) {
        // The window goes on being drawn and answering while it waits.
        QEventLoop pause;
        QTimer::singleShot(TickMilliseconds, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
        result = controller.FlushProgress();
    }
    savingBeforeQuit = false;
    if (result.ok()) return;
    const QString text = result.deferred()
                             ? QStringLiteral(
                                   "%1 を保存できませんでした: ほかのルルポの保存が終わらないため、"
                                   "最後の進行状況を保存せずに終了します")
                                   .arg(QFile::decodeName(result.path.c_str()))
                             : SaveMessage(result);
    QMessageBox::warning(this, QStringLiteral("Kopa"), text);
}

void CKopaView::ReportSaveError() {
    const QString text = SaveMessage(controller.SaveFailure());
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
        // The game pixel that holds the device pixel clicked: rounded down,
        // never to the nearest, or at ratio 2 a box would take clicks one
        // device pixel left of where it is drawn. Qt's widgets hand on a
        // press rounded to the nearest logical pixel, so its place is taken
        // from the window's own press when that is the same one.
        QPointF at = event->position();
        if (windowPressKnown) {
            const QPointF exact = windowPress - QPointF(mapTo(window(), QPoint(0, 0)));
            if (std::abs(exact.x() - at.x()) <= 0.5 && std::abs(exact.y() - at.y()) <= 0.5)
                at = exact;
        }
        controller.Click(static_cast<int>(std::floor(at.x())),
                         static_cast<int>(std::floor(at.y())));
    }
    windowPressKnown = false;
    QWidget::mousePressEvent(event);
}

// The second press of a double click is not a click of the game.
void CKopaView::mouseDoubleClickEvent(QMouseEvent* event) {
    windowPressKnown = false;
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
