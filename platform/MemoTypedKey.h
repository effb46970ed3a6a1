#pragma once
#include <QKeyEvent>
#include <QString>

// The characters a key press types into the memo, as the key-press handler sees them.
struct MemoTypedKey {
    QString Characters;
    // The characters come from a Ctrl combination: left unchanged by the handler, the key
    // keeps its editing action (Ctrl+C copies) instead of inserting a control character.
    bool FromControlCombination = false;
};

// Return gives '\r', Backspace 0x08, Escape 0x1B, Ctrl with @, A to Z, [, \, ], ^ or _ the
// control codes 0x00 to 0x1F; Tab, Delete and keys that only move give nothing.
MemoTypedKey TypedKeyOf(const QKeyEvent& Event);
