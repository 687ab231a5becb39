#pragma once
// Key events with the texts X11 gives them, which QTest's synthetic events lack: Delete carries
// 0x7F, Backspace 0x08, Tab 0x09, Enter and Return 0x0D, Escape 0x1B, and a Ctrl chord its control
// character (Ctrl+X is 0x18); arrows, Home and End carry no text.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace x11 {

inline QString keyText(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Delete:
        return QString(QChar(0x7F));
    case Qt::Key_Backspace:
        return QString(QChar(0x08));
    case Qt::Key_Tab:
        return QString(QChar(0x09));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QString(QChar(0x0D));
    case Qt::Key_Escape:
        return QString(QChar(0x1B));
    default:
        break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const int offset = key - Qt::Key_A;
        if (modifiers & Qt::ControlModifier)
            return QString(QChar(offset + 1));
        return QString(QChar((modifiers & Qt::ShiftModifier ? 'A' : 'a') + offset));
    }
    if (key == Qt::Key_Space)
        return QStringLiteral(" ");
    return {};
}

// Presses and releases the key on the widget, as the window system would deliver it.
inline void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QString text = keyText(key, modifiers);
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
}

// Types letters and spaces one key at a time.
inline void type(QWidget* widget, const QString& letters)
{
    for (QChar c : letters) {
        if (c == QLatin1Char(' ')) {
            press(widget, Qt::Key_Space);
            continue;
        }
        const auto key = Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'));
        press(widget, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

}  // namespace x11
