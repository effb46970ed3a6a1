#pragma once
#include <QColor>
#include <QFont>
#include <cstdint>
#include <functional>
#include "platform/UnicodeString.h"

// Colours as 32-bit values: a plain RGB value in the low three bytes (red lowest), or a
// system colour with 0xFF in the top byte and the colour's index in the low byte.
using TColor = std::int32_t;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWindowText = TColor(0xFF000008u);
constexpr TColor clBtnFace = TColor(0xFF00000Fu);

QColor ColorToQColor(TColor Color);

enum TFontStyle { fsBold };
constexpr int DEFAULT_CHARSET = 1;

// A control's font. Every change is applied to the control at once.
class TFont {
public:
    explicit TFont(std::function<void(const TFont&)> Apply = {});

    void SetName(const UnicodeString& Value);
    // Negative: the height of the characters in pixels; positive: of the whole cell.
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    bool Bold() const { return FBold; }
    void SetStyle(std::initializer_list<TFontStyle> Styles);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // Qt picks the glyphs for each character itself: the character set changes nothing here.
    void SetCharset(int) {}

    QFont ToQFont() const;

private:
    void Changed();

    std::function<void(const TFont&)> FApply;
    UnicodeString FName = QStringLiteral("MS Sans Serif");
    int FHeight = -11;
    bool FBold = false;
    TColor FColor = clWindowText;
};
