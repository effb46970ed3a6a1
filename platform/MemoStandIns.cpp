#include "platform/MemoStandIns.h"
#include <QColor>

namespace MemoStandIns {
namespace {

char16_t StandInFor(char16_t c)
{
    if (c < 0x20)
        return char16_t(0x2400 + c);   // the Control Pictures block: U+240A for a line feed
    switch (c) {
    case 0x7F: return 0x2421;
    case 0x2028: return 0x2424;
    case 0x2029: return 0x00B6;
    default: return 0xFFFD;
    }
}

} // namespace

bool NeedsStandIn(char16_t c)
{
    return (c < 0x20 && c != u'\t') || c == 0x7F || c == 0x2028 || c == 0x2029 || c == 0xFDD0
        || c == 0xFDD1;
}

QString Shown(QStringView Text)
{
    QString shown = Text.toString();
    for (QChar& c : shown)
        if (NeedsStandIn(c.unicode()))
            c = QChar(StandInFor(c.unicode()));
    return shown;
}

QList<QTextLayout::FormatRange> Formats(QStringView Text)
{
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (!NeedsStandIn(Text[i].unicode()))
            continue;
        if (!formats.isEmpty() && formats.back().start + formats.back().length == i) {
            ++formats.back().length;
            continue;
        }
        QTextLayout::FormatRange range;
        range.start = int(i);
        range.length = 1;
        range.format.setForeground(QColor(Qt::gray));
        formats.push_back(range);
    }
    return formats;
}

} // namespace MemoStandIns
