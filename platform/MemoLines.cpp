#include "platform/MemoLines.h"
#include <algorithm>
#include "platform/MemoView.h"

namespace {

constexpr qsizetype RecognitionLength = 8;

qsizetype CommonPrefixLength(QStringView A, QStringView B)
{
    const qsizetype n = std::min(A.size(), B.size());
    if (A.data() == B.data())
        return n;
    const auto differ = std::mismatch(A.begin(), A.begin() + n, B.begin());
    return differ.first - A.begin();
}

} // namespace

TStrings::TStrings(MemoView* View) : FView(View) {}

TStrings::~TStrings() = default;

bool TStrings::ValidIndex(int Index) const
{
    return FView && Index >= 0 && Index < FView->Text().LineCount();
}

int TStrings::Count() const
{
    if (!FView)
        return 0;
    const MemoText& text = FView->Text();
    const qsizetype lines = text.LineCount();
    return int(text.LineLength(lines - 1) == 0 ? lines - 1 : lines);
}

void TStrings::ForgetHandedOut() { FHanded = HandedOut(); }

int TStrings::LastIndex() const { return FView ? int(FView->Text().LineCount() - 1) : 0; }

UnicodeString TStrings::Get(int Index) const
{
    if (!ValidIndex(Index))
        return UnicodeString();
    const MemoText& text = FView->Text();
    UnicodeString line;
    if (FHanded.Line == Index && FHanded.HoldsText && FHanded.Revision == text.Revision()) {
        // Moved out, so that the caller's copy is the only reference and grows in place.
        line = std::move(FHanded.Text);
    } else {
        line = text.Line(Index);
        // A copy of its own, not a second reference to the line being written.
        if (!line.isDetached())
            line = QString(line.constData(), line.size());
    }
    FHanded = HandedOut();
    FHanded.Line = Index;
    FHanded.Revision = text.Revision();
    FHanded.Buffer = line.constData();
    FHanded.Length = line.size();
    return line;
}

bool TStrings::IsHandedOutText(int Index, const UnicodeString& S) const
{
    if (FHanded.Line != Index || FHanded.HoldsText || !FHanded.Buffer || S.constData() != FHanded.Buffer
        || FHanded.Revision != FView->Text().Revision() || S.size() < FHanded.Length)
        return false;
    const MemoText& text = FView->Text();
    if (text.LineLength(Index) != FHanded.Length)
        return false;
    const QStringView known = QStringView(S).first(FHanded.Length);
    const qsizetype edge = std::min(RecognitionLength, FHanded.Length);
    return known.first(edge) == text.LineSlice(Index, 0, edge)
        && known.last(edge) == text.LineSlice(Index, FHanded.Length - edge, edge);
}

void TStrings::Put(int Index, const UnicodeString& S)
{
    if (!ValidIndex(Index))
        return;
    // Text that the caller added to the copy Get gave it: only the tail is new.
    const qsizetype keep =
        IsHandedOutText(Index, S) ? FHanded.Length : CommonPrefixLength(FView->Text().Line(Index), S);
    FView->WriteLine(Index, keep, QStringView(S).sliced(keep));
    FHanded = HandedOut();
    FHanded.Line = Index;
    FHanded.Revision = FView->Text().Revision();
    FHanded.Text = S;
    FHanded.HoldsText = true;
}

void TStrings::Append(const UnicodeString& S)
{
    if (!FView)
        return;
    // The next Get is for the new line: the last one's copy would only keep its memory.
    ForgetHandedOut();
    const MemoText& text = FView->Text();
    const qsizetype last = text.LineCount() - 1;
    if (text.LineLength(last) == 0) {
        // The text and a break go in front of the empty last line.
        FView->WriteLine(last, 0, S);
        FView->AddLine(QString());
    } else {
        FView->AddLine(S);
    }
}
