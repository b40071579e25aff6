#include "shell/kopa_view.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "game/key_press.h"
#include "pixels/pixel_surface.h"
#include "pixels/quarter_step.h"
#include "scene/command_code.h"
#include "scene/key_table.h"

namespace kopa {

CKopaView::CKopaView(QWidget* parent, std::string progressPath, RandomSource* random)
    : QWidget(parent),
      session(random ? *random : clockRandom, std::move(progressPath), QuarterStep::Whole) {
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
    return CommandForKey(key, Qt::NoModifier);
}

CommandCode CKopaView::CommandForKey(int key, Qt::KeyboardModifiers modifiers) {
    using NamedKey = KeyTable::NamedKey;
    const KeyPress::Held held{modifiers.testFlag(Qt::AltModifier),
                              modifiers.testFlag(Qt::ControlModifier)};
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return KeyPress::Named(NamedKey::Enter, held);
        case Qt::Key_Up:
            return KeyPress::Named(NamedKey::Up, held);
        case Qt::Key_Down:
            return KeyPress::Named(NamedKey::Down, held);
        default:
            return KeyPress::Letter(key, held);
    }
}

void CKopaView::TakePicture() {
    // The window's picture is the session's visible rows themselves, read
    // in place at every paint: nothing is copied in between.
    picture = QImage(reinterpret_cast<const uchar*>(session.Pixels()), session.PixelWidth(),
                     session.VisiblePixelHeight(), session.PixelWidth() * 4, QImage::Format_RGB32);
}

bool CKopaView::FollowScale() {
    // One surface pixel per screen pixel: at a device pixel ratio of 1.5 the
    // game draws its fills on alternate one- and two-pixel columns and rows
    // and its texts at one and a half times the size.
    if (!session.FollowRatio(Ratio())) return false;
    TakePicture();
    emit QuartersChanged(session.Quarters());
    return true;
}

void CKopaView::FollowClock() {
    if (!session.BeatOn())
        clock.stop();
    else if (!clock.isActive())
        clock.start(tickMilliseconds, Qt::PreciseTimer, this);
}

void CKopaView::SetLargestQuarters(int quarters) {
    session.SetLargestQuarters(quarters);
    if (Started() && FollowScale()) update();
}

qreal CKopaView::Ratio() const {
    // The widget's own ratio is kept to 1/65536 (1.1 is 1.0999908); its
    // screen's is the one Qt divides the window system's device pixels by.
    // On a move to another screen the widget follows a little later than
    // the screen: its own ratio holds until then.
    const qreal own = devicePixelRatioF();
    const QScreen* shownOn = screen();
    if (shownOn != nullptr && std::abs(shownOn->devicePixelRatio() - own) < 1e-4)
        return shownOn->devicePixelRatio();
    return own;
}

PicturePlacement CKopaView::Placement() const {
    // Qt puts a widget at its logical place times the ratio, which at a
    // ratio that is no step need not be a whole device pixel.
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    return PicturePlacement(session.Quarters(), Ratio(), origin.x(), origin.y());
}

void CKopaView::paintEvent(QPaintEvent* event) {
    if (!Started()) {
        session.FollowRatio(Ratio());
        TakePicture();
        // Being shown again is told to the window (exposure) and to the main
        // window (leaving the minimised state), in either order.
        if (QWindow* handle = window()->windowHandle()) handle->installEventFilter(this);
        if (window() != this) window()->installEventFilter(this);
        window()->setWindowTitle(QStringLiteral("ルルポ"));
        session.Start();
        FollowClock();
        // A progress file that can be neither read nor written leaves the
        // first picture to the next tick.
        if (session.Last().drawn.empty()) return;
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
    //
    // The painter works in the window's device pixels from here on, its
    // origin the view's own (its logical corner times the ratio), so that
    // the picture is copied one pixel on one pixel whatever the ratio.
    const PicturePlacement place = Placement();
    const QPointF shift(place.OffsetX(), place.OffsetY());
    const auto device = [&shift](const Rect& area) {
        return QRectF(QPointF(area.left, area.top) + shift, QSizeF(area.Width(), area.Height()));
    };
    QPainter painter(this);
    painter.setWorldTransform(QTransform::fromScale(1 / Ratio(), 1 / Ratio()));
    for (const QRect& area : event->region()) {
        const PicturePlacement::Paint paint =
            place.PaintOf({area.left(), area.top(), area.right() + 1, area.bottom() + 1});
        const Rect& shown = paint.shown;
        if (!shown.Empty())
            painter.drawImage(device(shown).topLeft(), picture,
                              QRect(shown.left, shown.top, shown.Width(), shown.Height()));
        for (const Rect& beyond : paint.Beyond()) painter.fillRect(device(beyond), Qt::black);
    }
    painter.end();
}

void CKopaView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != clock.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (session.Tick().notice != GameSession::Notice::None) ReportSave();
    // A move to a screen of another scale draws the whole picture anew, and
    // the report says so.
    FollowScale();
    Show(session.Last());
    FollowClock();
}

void CKopaView::Show(const GameSession::Report& report) {
    // Only what the tick drew on the visible screen is shown anew, painted
    // now rather than asked for: a posted paint request would cost the
    // process another wake-up each tick.
    const ViewRepaint::Areas areas =
        repaints.After(report, Placement(), width(), height(), Shown());
    if (areas.whole) {
        repaint();
        return;
    }
    QRegion dirty;
    for (const Rect& units : areas.areas)
        dirty += QRect(units.left, units.top, units.Width(), units.Height());
    if (!dirty.isEmpty()) repaint(dirty);
}

void CKopaView::Wake() {
    session.Wake();
    FollowClock();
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
    if (shownAgain && Shown() && repaints.SeenAgain()) update();
    return QWidget::eventFilter(watched, event);
}

QString CKopaView::SaveText() const {
    // The system's words for the error, in the locale's encoding.
    const GameSession::Report& report = session.Last();
    return QString::fromStdString(
        session.SaveText(QFile::decodeName(report.path.c_str()).toStdString(),
                         QString::fromLocal8Bit(report.error.message()).toStdString()));
}

void CKopaView::SaveBeforeQuit() {
    if (savingBeforeQuit || !session.UnsavedProgress()) return;
    savingBeforeQuit = true;
    clock.stop();
    QElapsedTimer waited;
    waited.start();
    const GameSession::Report& report = session.SaveBeforeQuit(0, [&waited] {
        // The window goes on being drawn and answering while it waits.
        QEventLoop pause;
        QTimer::singleShot(TickMilliseconds, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
        return static_cast<double>(waited.elapsed());
    });
    savingBeforeQuit = false;
    if (report.notice != GameSession::Notice::None)
        QMessageBox::warning(this, QStringLiteral("Kopa"), SaveText());
}

void CKopaView::ReportSave() {
    const QString text = SaveText();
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
    if (event->button() == Qt::LeftButton) {
        // The game pixel whose device pixels hold the device pixel clicked:
        // never the nearest, or at ratio 2 a box would take clicks one
        // device pixel left of where it is drawn. Qt's widgets hand on a
        // press rounded to the nearest logical pixel, so its place is taken
        // from the window's own press when that is the same one.
        const QPointF origin(mapTo(window(), QPoint(0, 0)));
        QPointF at = event->position();
        if (windowPressKnown && std::abs(windowPress.x() - origin.x() - at.x()) <= 0.5 &&
            std::abs(windowPress.y() - origin.y() - at.y()) <= 0.5)
            at = windowPress - origin;
        const Point pressed = Placement().PressAt(at.x(), at.y());
        session.Click(pressed.x, pressed.y);
        FollowClock();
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
    const CommandCode code = CommandForKey(event->key(), event->modifiers());
    session.Key(code);
    FollowClock();
    emit KeyCommandSent(static_cast<int>(code));
    if (code == CommandCode::None) QWidget::keyPressEvent(event);
}

// Tab and Backtab are keys like any other here, not focus moves.
bool CKopaView::focusNextPrevChild(bool) {
    return false;
}

}  // namespace kopa
