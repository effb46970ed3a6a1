/*
 * Maps colour values to Qt colours. Also defines a font description that reports every change
 * through its callback and converts itself to a QFont.
 */
#include "platform/Graphics.h"
#include <QApplication>
#include <QPalette>

QColor ColorToQColor(TColor Color)
{
    const auto value = std::uint32_t(Color);
    // A top byte of 0xFF marks a system colour taken from the application palette: index 8 gives
    // window text, 15 gives button face, and any other index gives the window colour.
    if ((value >> 24) == 0xFF) {
        const QPalette palette = QApplication::palette();
        switch (value & 0xFF) {
        case 8: return palette.color(QPalette::WindowText);
        case 15: return palette.color(QPalette::Button);
        default: return palette.color(QPalette::Window);
        }
    }
    // Red is the lowest byte, so clRed, 0x0000FF, gives QColor(255, 0, 0).
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

TFont::TFont(std::function<void(const TFont&)> Apply) : FApply(std::move(Apply)) {}

void TFont::SetName(const UnicodeString& Value) { FName = Value; Changed(); }
void TFont::SetHeight(int Value) { FHeight = Value; Changed(); }
void TFont::SetColor(TColor Value) { FColor = Value; Changed(); }

void TFont::SetStyle(std::initializer_list<TFontStyle> Styles)
{
    // Only bold is represented, so a style list without fsBold clears it.
    FBold = false;
    for (TFontStyle s : Styles)
        if (s == fsBold)
            FBold = true;
    Changed();
}

QFont TFont::ToQFont() const
{
    // The classic dialog font is seldom installed; prefer the narrow sans fonts whose
    // widths come close to it, so that captions fit the controls they were sized for.
    static const bool substituted = [] {
        // Registered once per process by the static initialiser, before the first QFont is built
        // here.
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                    QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)substituted;
    QFont font(FName);
    font.setStyleHint(QFont::SansSerif);
    // A negative height is the character height in pixels. A positive cell height is scaled by
    // three quarters, so 16 gives 12 pixels, and the result is never below 1.
    font.setPixelSize(FHeight < 0 ? -FHeight : qMax(1, FHeight * 3 / 4));
    font.setBold(FBold);
    return font;
}

void TFont::Changed()
{
    if (FApply)
        FApply(*this);
}
