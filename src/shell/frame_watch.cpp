/*
 * Runs the caller's check after events that can accompany a change of the window's frame, until it
 * returns true or a time limit passes. Qt events and raw X events both lead to CheckSoon, which
 * queues the check on the event loop. Start installs the filters and the timer together, and Stop
 * takes them away together.
 */
#include "shell/frame_watch.h"

#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <QWindow>

#include <utility>

namespace kopa {

FrameWatch::FrameWatch(QObject* parent, std::function<bool()> whenFramed)
    : QObject(parent), check(std::move(whenFramed)) {}

FrameWatch::~FrameWatch() {
    Stop();
}

void FrameWatch::Start(QWindow* watched) {
    // Ends an earlier watch while window still names its target, so that the filter comes off the
    // right one; Start(nullptr) just stops.
    Stop();
    if (watched == nullptr) return;
    window = watched;
    nativeWindow = watched->winId();
    watched->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    giveUp.start(GiveUpMilliseconds, this);
}

void FrameWatch::Stop() {
    // The running timer doubles as the sign that the filters are installed, so a second call does
    // nothing.
    if (!giveUp.isActive()) return;
    giveUp.stop();
    if (window != nullptr) window->removeEventFilter(this);
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FrameWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
            CheckSoon();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

bool FrameWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t about = XCB_NONE;
    // The top bit marks events made with SendEvent, as window managers do; unmasked, 150 would not
    // match XCB_CONFIGURE_NOTIFY, which is 22.
    switch (event->response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY:
            about = reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            about = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        case XCB_CONFIGURE_NOTIFY:
            about = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
            break;
        case XCB_MAP_NOTIFY:
            about = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            break;
        default:
            break;
    }
    if (about != XCB_NONE && about == nativeWindow) CheckSoon();
    return false;  // Qt handles every event as ever
}

void FrameWatch::CheckSoon() {
    // A burst of events costs one check, and queuing it lets Qt finish handling the current event
    // first.
    if (checkPending) return;
    checkPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the check, so an event arriving during it can queue another. Watching
            // is asked because Stop may have run since this was queued.
            checkPending = false;
            if (Watching() && check()) Stop();
        },
        Qt::QueuedConnection);
}

void FrameWatch::timerEvent(QTimerEvent* event) {
    if (event->timerId() != giveUp.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Time is up: the check runs one last time, and its result no longer matters.
    Stop();
    check();
}

}  // namespace kopa
