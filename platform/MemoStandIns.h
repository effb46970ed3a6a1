#pragma once
#include <QString>
#include <QStringView>
#include <QTextLayout>
#include <QList>

// How the memo shows characters that have no picture of their own (line feed, the other
// control characters except tab, DEL, the line and paragraph separators and two
// non-characters): each is drawn as one visible stand-in in grey, so that columns on the
// screen map one to one onto characters of the text. Only the text handed to the layout is
// changed; the text itself keeps the real characters.
namespace MemoStandIns {

bool NeedsStandIn(char16_t c);
// Text with every such character replaced by its stand-in.
QString Shown(QStringView Text);
// The grey format over each stand-in of Text.
QList<QTextLayout::FormatRange> Formats(QStringView Text);

} // namespace MemoStandIns
