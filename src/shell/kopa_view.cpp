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

#include "pixels/pixel_surface.h"
#include "pixels/quarter_step.h"
#include "scene/command_code.h"
#include "scene/key_table.h"

namespace kopa {

namespace {

// The steps the window draws at: every one.
int DrawableQuarters(int quarters) {
    return std::clamp(quarters, QuarterStep::Least, QuarterStep::Most);
}

// A device coordinate that Qt hands on divided by the ratio comes back a
// hair's breadth off its whole number.
int DevicePixel(qreal device) {
    return static_cast<int>(std::floor(device + 1e-6));
}

}  // namespace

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

void CKopaView::TakePicture() {
    // The window's picture is the session's visible rows themselves, read
    // in place at every paint: nothing is copied in between.
    picture = QImage(reinterpret_cast<const uchar*>(session.Pixels()), session.PixelWidth(),
                     QuarterStep::DeviceEdge(Surface::VisibleHeight, session.Quarters()),
                     session.PixelWidth() * 4, QImage::Format_RGB32);
}

bool CKopaView::FollowScale() {
    const int wanted = WantedQuarters();
    if (wanted == session.Quarters()) return false;
    // One surface pixel per screen pixel: at a device pixel ratio of 1.5 the
    // game draws its fills on alternate one- and two-pixel columns and rows
    // and its texts at one and a half times the size.
    session.Rescale(wanted);
    TakePicture();
    emit QuartersChanged(wanted);
    return true;
}

void CKopaView::FollowClock() {
    if (!session.NextDue())
        clock.stop();
    else if (!clock.isActive())
        clock.start(tickMilliseconds, Qt::PreciseTimer, this);
}

int CKopaView::QuartersAt(qreal ratio) const {
    return DrawableQuarters(std::min(QuarterStep::Nearest(ratio), largestQuarters));
}

void CKopaView::SetLargestQuarters(int quarters) {
    largestQuarters = std::max(QuarterStep::Least, quarters);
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

QPoint CKopaView::DeviceCorner() const {
    // Qt puts a widget at its logical place times the ratio, which at a
    // ratio that is no step need not be a whole device pixel; the picture
    // begins at the device pixel nearest to it.
    const QPointF corner = QPointF(mapTo(window(), QPoint(0, 0))) * Ratio();
    return QPoint(qRound(corner.x()), qRound(corner.y()));
}

QRect CKopaView::ViewArea(const Rect& area) const {
    // The picture's device pixels of the area, then the view's logical
    // pixels that cover them, rounded outwards.
    const qreal ratio = Ratio();
    const QPointF origin = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    const QPointF corner = QPointF(DeviceCorner()) - origin;
    const auto logical = [&](int device, qreal from) { return (device + from) / ratio; };
    const int left = static_cast<int>(
        std::floor(logical(QuarterStep::DeviceEdge(area.left, session.Quarters()), corner.x())));
    const int top = static_cast<int>(
        std::floor(logical(QuarterStep::DeviceEdge(area.top, session.Quarters()), corner.y())));
    const int right = static_cast<int>(
        std::ceil(logical(QuarterStep::DeviceEdge(area.right, session.Quarters()), corner.x())));
    const int bottom = static_cast<int>(
        std::ceil(logical(QuarterStep::DeviceEdge(area.bottom, session.Quarters()), corner.y())));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void CKopaView::paintEvent(QPaintEvent* event) {
    if (!Started()) {
        session.Rescale(WantedQuarters());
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
    const qreal ratio = Ratio();
    const QPointF origin = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    const QPoint corner = DeviceCorner();
    const QPointF shift = QPointF(corner) - origin;
    const QRect pictureArea(0, 0, picture.width(), picture.height());
    QPainter painter(this);
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    for (const QRect& area : event->region()) {
        // The device pixels the logical area touches, counted from the
        // picture's first one, and one more all round (Qt clips the paint
        // to what it covers).
        const int left =
            static_cast<int>(std::floor(area.left() * ratio + origin.x())) - corner.x() - 1;
        const int top =
            static_cast<int>(std::floor(area.top() * ratio + origin.y())) - corner.y() - 1;
        const int right =
            static_cast<int>(std::ceil((area.right() + 1) * ratio + origin.x())) - corner.x() + 1;
        const int bottom =
            static_cast<int>(std::ceil((area.bottom() + 1) * ratio + origin.y())) - corner.y() + 1;
        const QRect device(QPoint(left, top), QPoint(right - 1, bottom - 1));
        const QRect shown = device & pictureArea;
        if (!shown.isEmpty()) painter.drawImage(QPointF(shown.topLeft()) + shift, picture, shown);
        for (const QRect& beyond : QRegion(device).subtracted(pictureArea))
            painter.fillRect(QRectF(QPointF(beyond.topLeft()) + shift, QSizeF(beyond.size())),
                             Qt::black);
    }
    painter.end();
}

void CKopaView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != clock.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    const GameSession::Report& report = session.Tick();
    // A save failed or deferred, or written without a backup: the player is
    // told, and the game goes on.
    if (report.progress == GameSession::Progress::Failed ||
        report.progress == GameSession::Progress::Deferred || report.withoutBackup)
        ReportSave(session.LastSave());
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
    QRegion dirty;
    if (report.whole)
        dirty = rect();
    else
        for (const Rect& area : report.drawn) dirty += ViewArea(area);
    dirty &= rect();
    if (dirty.isEmpty()) return;
    if (Shown())
        repaint(dirty);
    else
        drawnWhileHidden = true;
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
    if (report.progress != GameSession::Progress::Deferred &&
        report.progress != GameSession::Progress::Failed)
        return;
    const ProgressFile::SaveResult& result = session.LastSave();
    const QString text = result.deferred()
                             ? QStringLiteral(
                                   "%1 を保存できませんでした: ほかのルルポの保存が終わらないため、"
                                   "最後の進行状況を保存せずに終了します")
                                   .arg(QFile::decodeName(result.path.c_str()))
                             : SaveMessage(result);
    QMessageBox::warning(this, QStringLiteral("Kopa"), text);
}

void CKopaView::ReportSave(const ProgressFile::SaveResult& result) {
    const QString text = SaveMessage(result);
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
        // The game pixel whose device pixels hold the device pixel clicked:
        // never the nearest, or at ratio 2 a box would take clicks one
        // device pixel left of where it is drawn. Qt's widgets hand on a
        // press rounded to the nearest logical pixel, so its place is taken
        // from the window's own press when that is the same one.
        QPointF at = event->position() + QPointF(mapTo(window(), QPoint(0, 0)));
        if (windowPressKnown && std::abs(windowPress.x() - at.x()) <= 0.5 &&
            std::abs(windowPress.y() - at.y()) <= 0.5)
            at = windowPress;
        // The device pixel, counted from the picture's corner.
        const QPoint corner = DeviceCorner();
        session.Click(DevicePixel(at.x() * Ratio()) - corner.x(),
                      DevicePixel(at.y() * Ratio()) - corner.y());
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
