#include "platform/MemoStandIns.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QTextFormat>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace MemoStandIns {
namespace {

constexpr char16_t Placeholder = 0x00A0;   // a no-break space: every font has it, and it draws nothing
constexpr int StandsFor = QTextFormat::UserProperty;   // the format's property with the real characters

// What is known of one font: which characters it (with the fonts it falls back on) draws, and
// the size of the boxes drawn with it. Kept for the last font asked about: the memo has one.
struct FontFacts {
    QFont Font;
    QFont Digits;               // the smaller font of the hex digits
    qreal DigitWidth = 0;       // the widest hex digit of Digits
    qreal PlaceholderWidth = 0;
    std::unordered_map<char16_t, bool> Drawable;

    explicit FontFacts(const QFont& F) : Font(F), Digits(F)
    {
        if (F.pixelSize() > 0)
            Digits.setPixelSize(std::max(6, int(std::lround(F.pixelSize() * 0.75))));
        else
            Digits.setPointSizeF(std::max(4.5, F.pointSizeF() * 0.75));
        const QFontMetricsF digits(Digits);
        for (const char16_t c : u"0123456789ABCDEF")
            if (c)
                DigitWidth = std::max(DigitWidth, digits.horizontalAdvance(QChar(c)));
        PlaceholderWidth = QFontMetricsF(F).horizontalAdvance(QChar(Placeholder));
    }

    // The cell of a stand-in of Digits hex digits: the digits, a pixel of room and the frame
    // each side, and a pixel between neighbouring boxes.
    qreal CellWidth(int Count) const { return std::ceil(Count * DigitWidth) + 6; }
};

FontFacts& FactsOf(const QFont& Font)
{
    static FontFacts* facts = nullptr;
    if (!facts || !(facts->Font == Font)) {
        delete facts;
        facts = new FontFacts(Font);
    }
    return *facts;
}

bool Drawable(char16_t c, FontFacts& Facts)
{
    const auto known = Facts.Drawable.find(c);
    if (known != Facts.Drawable.end())
        return known->second;
    const bool drawable = QFontMetricsF(Facts.Font).inFontUcs4(c);
    Facts.Drawable.emplace(c, drawable);
    return drawable;
}

bool NeedsStandIn(char16_t c, FontFacts& Facts)
{
    if (c >= 0x20 && c < 0x7F)
        return false;
    if (c < 0xA0)
        return true;   // C0 controls, DEL, C1 controls
    if (QChar::isSurrogate(c))
        return false;   // a character beyond the BMP is left to the fonts
    switch (QChar::category(c)) {
    case QChar::Other_Format:   // the soft hyphen among them
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return QChar::isNonCharacter(c) || !Drawable(c, Facts);
    }
}

int DigitsFor(char16_t c) { return c > 0xFF ? 4 : 2; }

} // namespace

bool NeedsStandIn(char16_t c, const QFont& Font) { return NeedsStandIn(c, FactsOf(Font)); }

QString Shown(QStringView Text, const QFont& Font)
{
    FontFacts& facts = FactsOf(Font);
    QString shown = Text.toString();
    for (QChar& c : shown)
        if (NeedsStandIn(c.unicode(), facts))
            c = QChar(Placeholder);
    return shown;
}

QList<QTextLayout::FormatRange> Formats(QStringView Text, const QFont& Font)
{
    FontFacts& facts = FactsOf(Font);
    QList<QTextLayout::FormatRange> formats;
    QString standsFor;
    const auto close = [&] {
        if (formats.isEmpty() || standsFor.isEmpty())
            return;
        formats.back().format.setProperty(StandsFor, standsFor);
        standsFor.clear();
    };
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i].unicode();
        if (!NeedsStandIn(c, facts))
            continue;
        // Neighbours of the same width share a range.
        const bool joins = !formats.isEmpty() && formats.back().start + formats.back().length == i
            && DigitsFor(standsFor.back().unicode()) == DigitsFor(c);
        if (!joins) {
            close();
            QTextLayout::FormatRange range;
            range.start = int(i);
            range.length = 0;
            range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            range.format.setFontLetterSpacing(facts.CellWidth(DigitsFor(c)) - facts.PlaceholderWidth);
            formats.push_back(range);
        }
        ++formats.back().length;
        standsFor += QChar(c);
    }
    close();
    return formats;
}

void Paint(QPainter& Painter, const QTextLayout& Layout, QPointF Origin)
{
    const QList<QTextLayout::FormatRange> formats = Layout.formats();
    if (formats.isEmpty() || Layout.lineCount() == 0)
        return;
    const FontFacts& facts = FactsOf(Layout.font());
    const QTextLine row = Layout.lineAt(0);
    const QFontMetricsF digits(facts.Digits);
    // The box spans the row's ascent and descent less a pixel each way, and at least the digits.
    const qreal height = std::max(digits.height() + 2, row.ascent() + row.descent() - 2);
    const qreal top = Origin.y() + row.y() + (row.height() - height) / 2;
    Painter.save();
    Painter.setFont(facts.Digits);
    Painter.setBrush(Qt::NoBrush);
    QPen pen = Painter.pen();
    pen.setWidth(0);
    Painter.setPen(pen);
    for (const QTextLayout::FormatRange& range : formats) {
        const QString standsFor = range.format.property(StandsFor).toString();
        for (qsizetype i = 0; i < standsFor.size(); ++i) {
            const int at = range.start + int(i);
            const qreal left = Origin.x() + row.cursorToX(at);
            const qreal right = Origin.x() + row.cursorToX(at + 1);
            const QRectF box(std::floor(left) + 1.5, std::floor(top) + 0.5, std::floor(right - left) - 3, height - 1);
            Painter.drawRect(box);
            const char16_t c = standsFor[i].unicode();
            Painter.drawText(box, Qt::AlignCenter,
                             QString::number(c, 16).toUpper().rightJustified(DigitsFor(c), u'0'));
        }
    }
    Painter.restore();
}

} // namespace MemoStandIns
