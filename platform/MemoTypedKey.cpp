/*
 * Maps a key press to what it types: fixed keys first, then Ctrl combinations as control codes.
 * Alt alone, or text holding a control character, types nothing.
 */
#include "platform/MemoTypedKey.h"

MemoTypedKey TypedKeyOf(const QKeyEvent& Event)
{
    const int key = Event.key();
    const Qt::KeyboardModifiers modifiers = Event.modifiers();
    const bool control = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {QStringLiteral("\r")};
    case Qt::Key_Backspace:
        return {QString(QChar(0x08))};
    case Qt::Key_Escape:
        // A multi-line edit that wants Return wants all keys: Escape is typed as well.
        return {QString(QChar(0x1B))};
    case Qt::Key_Tab:
    case Qt::Key_Delete:
    case Qt::Key_Backtab:
        return {};
    default:
        break;
    }
    if (control && !alt) {
        if (key >= Qt::Key_At && key <= Qt::Key_Underscore)
            return {QString(QChar(char16_t(key - Qt::Key_At))), true};
        return {};
    }
    if (alt && !control)
        return {};
    const QString text = Event.text();
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    return {text};
}
