#pragma once
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringView>
#include <QTextLayout>

class QPainter;

// How the memo shows characters that have no picture of their own: the C0 controls (line
// feed and tab included; a carriage return ends a line and is never stored), DEL, the C1
// range U+0080..U+009F (Windows-1252 decodes 0x81, 0x8D, 0x8F, 0x90 and 0x9D there), the soft
// hyphen, format characters, the line and paragraph separators, non-characters, and any
// character that no font on the machine can draw. Each is shown as one cell, a framed box
// with its code in hex digits ("1B", or "2028" beyond Latin-1), painted by the view itself:
// a font's glyph for a control picture is missing on a stock machine. So columns on the
// screen still map one to one onto characters. Only the text handed to the layout is
// changed; the text itself keeps the real characters.
namespace MemoStandIns {

// Cheap for the printable ASCII that received text is mostly made of.
bool NeedsStandIn(char16_t c, const QFont& Font);
// Text with every such character replaced by a no-break space, which its format (below)
// widens to the box.
QString Shown(QStringView Text, const QFont& Font);
// The formats over the stand-ins of Text: the width of their box and the characters they
// stand for. A layout of Shown(Text) needs them to be as wide as the rows it is painted in.
QList<QTextLayout::FormatRange> Formats(QStringView Text, const QFont& Font);
// Paints the box of each stand-in of a one-row layout drawn at Origin, in the painter's pen.
void Paint(QPainter& Painter, const QTextLayout& Layout, QPointF Origin);

} // namespace MemoStandIns
