#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <string>

#include "game/game_controller.h"
#include "game/session_view.h"
#include "gfx/random_source.h"
#include "pixels/pixel_surface.h"
#include "scene/command_code.h"

class QMessageBox;

namespace kopa {

// The game view, filling the main window below the menu bar: the game's
// session (SessionView, with its random source) shown in Qt. Nothing runs
// before the first paint, which starts the session and gives the window its
// title. The view's 50 ms timer is the session's beat: one tick a timer
// event, and the part of the screen the tick drew, if any, painted at once,
// in the tick's own turn of the event loop; each paint copies its area of the
// visible screen out of the session's pixels. The timer runs while the
// session says a tick is due and stops when the game is at rest, until the
// next key or click. While the window cannot be seen (minimised) the ticks
// go on but nothing is painted; the first paint after the window shows
// again draws the whole picture.
//
// The surface has one pixel per screen pixel. Its scale is the step of the
// screen's device pixel ratio (QuarterStep::Nearest: 1.25 at 125 %, 1.5 at
// 150 %), or a smaller one where the main window asks for it to fit the
// screen; so at 150 % the picture is drawn at one and a half times the
// resolution, not enlarged. The view paints in the window's device pixels:
// picture pixel (u, v) lands on device pixel (u, v) from the view's corner,
// at any ratio, and beyond the picture the view is black (at a ratio that is
// no step, a sliver of less than a logical pixel). When the window moves to
// a screen of another ratio, the game draws its whole picture anew on a
// surface of the new step.
class CKopaView : public QWidget {
    Q_OBJECT

  public:
    // `progressPath` is the progress file the controller loads at the first
    // paint and saves after every cleared game. `random` lays out the tracks
    // and draws the file's filler; the C library's generator, seeded from the
    // clock, when null.
    explicit CKopaView(QWidget* parent = nullptr, std::string progressPath = "brb.dat",
                       RandomSource* random = nullptr);
    ~CKopaView() override;

    // The command code of a key (Qt::Key value); 0 for keys the game does not use.
    static CommandCode CommandForKey(int key) { return CommandForKey(key, Qt::NoModifier); }
    // The same for a key pressed with `modifiers` held. A key pressed with Alt
    // and without Control is a system key (a menu's mnemonic, say), never a
    // game key; AltGr, which some layouts send as Alt and Control together,
    // and Shift and Control alone change nothing.
    static CommandCode CommandForKey(int key, Qt::KeyboardModifiers modifiers);

    GameController& Controller() { return session.Controller(); }
    // True once the first paint has set everything up and the clock runs.
    bool Started() const { return session.Started(); }
    // The surface the game draws into; null before the first paint.
    const PixelSurface* OffscreenSurface() const {
        return Started() ? &session.Picture() : nullptr;
    }
    // The step the picture is drawn at, in quarters; 0 before the first paint.
    int Quarters() const { return Started() ? session.Quarters() : 0; }
    // The step the view draws at on a screen of `ratio`: the nearest to
    // it, at most the largest one allowed.
    int QuartersAt(qreal ratio) const { return session.QuartersAt(ratio); }
    // The largest step the picture may take (the main window's, so that it
    // fits the screen); a change takes effect at once.
    void SetLargestQuarters(int quarters);
    // The window's device pixel ratio, exactly as Qt takes it.
    qreal Ratio() const;
    // True while the clock runs; false before the first paint and at rest.
    bool Ticking() const { return clock.isActive(); }
    // Starts the clock again when the game no longer rests. Keys and clicks
    // do this themselves; anything else that changes the game from outside
    // the view must call it, or the change shows only at the next input.
    void Wake() { Follow(session.Wake()); }
    // Before the window closes: progress whose save is deferred (another
    // copy holds the lock) is saved, waiting for the lock a while with the
    // window still drawn and answering; should the wait run out, or the
    // save fail, the player is told that it was not saved. Returns at once
    // when nothing is unsaved.
    void SaveBeforeQuit();
    bool SavingBeforeQuit() const { return session.SavingBeforeQuit(); }

  signals:
    // Emitted after each key press has been handed to the controller.
    void KeyCommandSent(int code);
    // The picture is drawn at another step than before: the window sizes
    // itself to it.
    void QuartersChanged(int quarters);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // Watches the window for being shown again after it was hidden, and for
    // the exact place of presses.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Tests run the clock faster to play whole games at full speed, still
    // tick by tick; nothing else can change its length.
    friend struct TestAccess;

    // The view as Qt has it now.
    SessionView::Look Look() const;
    // Does what an answer says but paint: the new pixels, the words, the clock.
    void Follow(const SessionView::Answer& answer);
    // The same, and paints at once what it says.
    void Take(const SessionView::Answer& answer);
    // Tells the player the last answer's words.
    void Tell(SessionView::Tell how);

    SessionView session;
    // The surface's visible rows, in place, as an image in device pixels.
    QImage picture;
    QBasicTimer clock;
    int tickMilliseconds = GameSession::TickMilliseconds;
    QPointer<QMessageBox> saveErrorBox;
};

}  // namespace kopa
