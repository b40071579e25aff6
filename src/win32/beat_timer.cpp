/*
 * Keeps a waitable timer and a worker thread that turns its expiries into window messages. The
 * constructor makes the timer, the quit event and then the thread that waits on both; Start and
 * Stop only arm and cancel the timer. The flag posted is shared between threads: Run sets it
 * before posting, and the window clears it through Taken.
 */
#include "win32/beat_timer.h"

namespace kopa {

BeatTimer::BeatTimer(UINT beatMessage, int periodMilliseconds)
    : message(beatMessage), period(periodMilliseconds) {
    timer = ::CreateWaitableTimerExW(nullptr, nullptr, HighResolutionFlag, TIMER_ALL_ACCESS);
    highResolution = timer != nullptr;
    if (timer == nullptr) timer = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    quit = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread = ::CreateThread(nullptr, 0, &BeatTimer::Run, this, 0, nullptr);
}

BeatTimer::~BeatTimer() {
    Stop();
    ::SetEvent(quit);
    if (thread != nullptr) {
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
    }
    ::CloseHandle(quit);
    ::CloseHandle(timer);
}

void BeatTimer::Start() {
    if (running) return;
    // Relative times are negative, in units of 100 ns.
    LARGE_INTEGER due{};
    // A period of 50 gives -500000.
    due.QuadPart = -static_cast<LONGLONG>(period) * 10000;
    running = ::SetWaitableTimer(timer, &due, period, nullptr, nullptr, FALSE) != 0;
}

void BeatTimer::Stop() {
    if (!running) return;
    ::CancelWaitableTimer(timer);
    running = false;
}

void BeatTimer::Taken() {
    ::InterlockedExchange(&posted, 0);
}

DWORD WINAPI BeatTimer::Run(void* self) {
    auto* beat = static_cast<BeatTimer*>(self);
    const HANDLE waits[] = {beat->quit, beat->timer};
    // Index 1 is the timer. The quit event at index 0 wins when both are signalled, and a failed
    // wait ends the loop too.
    while (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        if (::InterlockedExchange(&beat->posted, 1) == 0)
            ::PostMessageW(beat->window, beat->message, 0, 0);
    return 0;
}

}  // namespace kopa
