#pragma once

#include <QString>
#include <QTest>
#include <QWindow>

namespace kopa::test {

// Presses and releases a key on a window the way the windowing system
// delivers it: through the application's shortcuts, then to the focus
// widget. (qt_handleKeyEvent is the entry QTest itself uses for windows;
// unlike QTest::keyClick it can mark a press as an auto-repeat.)
inline void PressKey(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = {}, bool autoRepeat = false) {
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text, autoRepeat);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, autoRepeat);
}

}  // namespace kopa::test
