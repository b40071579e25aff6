#include "shell/kopa_view.h"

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
#include <cmath>
#include <utility>

#include "game/key_press.h"
#include "pixels/quarter_step.h"
#include "scene/key_table.h"

namespace kopa {

CKopaView::CKopaView(QWidget* parent, std::string progressPath, RandomSource* random)
    : QWidget(parent), session(random, std::move(progressPath), QuarterStep::Whole) {
    setFocusPolicy(Qt::StrongFocus);
    // Every paint covers the view with the surface: no erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

CKopaView::~CKopaView() = default;

CommandCode CKopaView::CommandForKey(int key, Qt::KeyboardModifiers modifiers) {
    using enum KeyTable::NamedKey;
    static constexpr KeyPress::Name Names[] = {
        {Qt::Key_Return, Enter}, {Qt::Key_Enter, Enter}, {Qt::Key_Up, Up}, {Qt::Key_Down, Down}};
    return KeyPress::Of(
        key, Names, {modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::ControlModifier)});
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

SessionView::Look CKopaView::Look() const {
    // Qt puts a widget at its logical place times the ratio, which at a
    // ratio that is no step need not be a whole device pixel.
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    const QWindow* handle = window()->windowHandle();
    const bool seen =
        isVisible() && handle != nullptr && handle->isExposed() && !window()->isMinimized();
    const double ratio = Ratio();
    return {ratio, ratio, double(origin.x()), double(origin.y()), width(), height(), seen};
}

void CKopaView::Follow(const SessionView::Answer& answer) {
    if (answer.rescaled) {
        // The window's picture is the visible rows themselves, read in place
        // at every paint: nothing is copied in between.
        const PixelSurface& shown = session.Picture();
        picture = QImage(reinterpret_cast<const uchar*>(shown.Pixels()), shown.PixelWidth(),
                         shown.Device(Surface::VisibleHeight), shown.PixelWidth() * 4,
                         QImage::Format_RGB32);
        emit QuartersChanged(session.Quarters());
    }
    if (answer.tell != SessionView::Tell::Nothing) Tell(answer.tell);
    if (!answer.beat)
        clock.stop();
    else if (!clock.isActive())
        clock.start(tickMilliseconds, Qt::PreciseTimer, this);
}

void CKopaView::Take(const SessionView::Answer& answer) {
    Follow(answer);
    if (answer.paint.whole) {
        repaint();
        return;
    }
    QRegion dirty;
    for (const Rect& units : answer.paint.areas)
        dirty += QRect(units.left, units.top, units.Width(), units.Height());
    if (!dirty.isEmpty()) repaint(dirty);
}

void CKopaView::SetLargestQuarters(int quarters) {
    session.SetLargestQuarters(quarters);
    const SessionView::Answer answer = session.Follow(Look());
    Follow(answer);
    if (answer.rescaled) update();
}

void CKopaView::paintEvent(QPaintEvent* event) {
    if (!Started()) {
        // Being shown again is told to the window (exposure) and to the main
        // window (leaving the minimised state), in either order.
        if (QWindow* handle = window()->windowHandle()) handle->installEventFilter(this);
        if (window() != this) window()->installEventFilter(this);
        window()->setWindowTitle(QStringLiteral("ルルポ"));
    }
    const SessionView::Look look = Look();
    const SessionView::Answer answer = session.Paint(look);
    Follow(answer);
    if (answer.blank) return;
    // A new step repaints the whole view; should this paint cover less, the
    // rest follows at once.
    if (answer.rescaled && event->region() != QRegion(rect())) update();
    // A window larger than the picture (a tiling window manager ignores the
    // fixed size) is the game's black beyond it; a smaller one shows the
    // picture's top-left part. The painter works in the window's device
    // pixels, its origin the view's own, so that the picture is copied one
    // pixel on one pixel whatever the ratio.
    const PicturePlacement place = session.Placement(look);
    const QPointF shift(place.OffsetX(), place.OffsetY());
    const auto device = [&shift](const Rect& area) {
        return QRectF(QPointF(area.left, area.top) + shift, QSizeF(area.Width(), area.Height()));
    };
    QPainter painter(this);
    painter.setWorldTransform(QTransform::fromScale(1 / look.ratio, 1 / look.ratio));
    for (const QRect& area : event->region()) {
        const PicturePlacement::Paint paint =
            place.PaintOf({area.left(), area.top(), area.right() + 1, area.bottom() + 1});
        const Rect& shown = paint.shown;
        if (!shown.Empty())
            painter.drawImage(device(shown).topLeft(), picture,
                              QRect(shown.left, shown.top, shown.Width(), shown.Height()));
        for (const Rect& beyond : paint.Beyond()) painter.fillRect(device(beyond), Qt::black);
    }
}

void CKopaView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == clock.timerId())
        Take(session.Beat(Look()));
    else
        QWidget::timerEvent(event);
}

bool CKopaView::eventFilter(QObject* watched, QEvent* event) {
    // A press as the window has it, before the widgets round it.
    if (event->type() == QEvent::MouseButtonPress && watched == window()->windowHandle()) {
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        session.WindowPress(at.x(), at.y());
    }
    // The window is shown again: what the window system still holds is the
    // picture of before it was hidden. Marking the whole view before Qt
    // handles the exposure has that exposure paint it, from the surface.
    const bool shownAgain =
        event->type() == QEvent::Expose || event->type() == QEvent::WindowStateChange;
    if (shownAgain && Look().seen && session.SeenAgain()) update();
    return QWidget::eventFilter(watched, event);
}

void CKopaView::Tell(SessionView::Tell how) {
    // The system's words for the error, in the locale's encoding.
    const QString text = QString::fromStdString(
        session.Words(QFile::decodeName(session.TellPath().c_str()).toStdString(),
                      QString::fromLocal8Bit(session.TellError().message()).toStdString()));
    if (how == SessionView::Tell::Waiting) {
        QMessageBox::warning(this, QStringLiteral("Kopa"), text);
    } else if (saveErrorBox) {
        saveErrorBox->setText(text);
    } else {
        // Window-modal and open(), not exec(): the game goes on behind it.
        saveErrorBox = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kopa"), text,
                                       QMessageBox::Ok, this);
        saveErrorBox->setAttribute(Qt::WA_DeleteOnClose);
        saveErrorBox->open();
    }
}

void CKopaView::SaveBeforeQuit() {
    if (SavingBeforeQuit()) return;
    clock.stop();
    Take(session.SaveBeforeQuit([] {
        // The window goes on being drawn and answering while it waits.
        QEventLoop pause;
        QTimer::singleShot(GameSession::TickMilliseconds, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }));
}

void CKopaView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Take(session.Press(event->position().x(), event->position().y(), Look()));
    else
        session.OtherPress();
    QWidget::mousePressEvent(event);
}

// The second press of a double click is not a click of the game.
void CKopaView::mouseDoubleClickEvent(QMouseEvent* event) {
    session.OtherPress();
    event->ignore();
}

void CKopaView::keyPressEvent(QKeyEvent* event) {
    // Auto-repeats count like first presses.
    const CommandCode code = CommandForKey(event->key(), event->modifiers());
    Take(session.Key(code, Look()));
    emit KeyCommandSent(static_cast<int>(code));
    if (code == CommandCode::None) QWidget::keyPressEvent(event);
}

// Tab and Backtab are keys like any other here, not focus moves.
bool CKopaView::focusNextPrevChild(bool) {
    return false;
}

}  // namespace kopa
