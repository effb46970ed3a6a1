// StrToIntDef against a plain model of the conversion rule; Trim against its definition.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include "platform/StrToInt.h"

namespace {
// The rule spelled out step by step on a copy of the text.
std::optional<int32_t> ModelStrToInt(std::u16string S)
{
    size_t Blanks = 0;
    while (Blanks < S.size() && S[Blanks] == u' ')
        ++Blanks;
    S.erase(0, Blanks);

    bool Negative = false;
    if (!S.empty() && (S[0] == u'+' || S[0] == u'-')) {
        Negative = S[0] == u'-';
        S.erase(0, 1);
    }

    bool Hex = false;
    if (S.starts_with(u"0x") || S.starts_with(u"0X")) {
        Hex = true;
        S.erase(0, 2);
    } else if (S.starts_with(u"$") || S.starts_with(u"x") || S.starts_with(u"X")) {
        Hex = true;
        S.erase(0, 1);
    }

    const std::u16string Allowed = Hex ? u"0123456789abcdefABCDEF" : u"0123456789";
    if (S.empty() || S.find_first_not_of(Allowed) != std::u16string::npos)
        return std::nullopt;
    const size_t FirstSignificant = S.find_first_not_of(u'0');
    const std::u16string Significant = FirstSignificant == std::u16string::npos ? u"" : S.substr(FirstSignificant);
    if (Significant.size() > (Hex ? 8u : 10u))
        return std::nullopt;

    const std::string Narrow(Significant.begin(), Significant.end());
    const long long Magnitude = Narrow.empty() ? 0 : std::strtoll(Narrow.c_str(), nullptr, Hex ? 16 : 10);
    if (Hex) {
        const int32_t Signed = int32_t(uint32_t(Magnitude));
        return Negative ? int32_t(uint32_t(0) - uint32_t(Signed)) : Signed;
    }
    const long long Value = Negative ? -Magnitude : Magnitude;
    if (Value < INT32_MIN || Value > INT32_MAX)
        return std::nullopt;
    return int32_t(Value);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // First byte chooses the reading: odd for UTF-16 units, even for one character per byte.
    if (Size == 0)
        return 0;
    std::u16string Text;
    if (Data[0] & 1) {
        for (size_t I = 1; I + 1 < Size; I += 2)
            Text.push_back(char16_t(Data[I] | (Data[I + 1] << 8)));
    } else {
        for (size_t I = 1; I < Size; ++I)
            Text.push_back(char16_t(Data[I]));
    }
    // Unit for unit: fromUtf16 would take a leading U+FEFF or U+FFFE as a byte order mark.
    const UnicodeString S(reinterpret_cast<const QChar*>(Text.data()), qsizetype(Text.size()));

    const int Default = int(0x5EED5EED);
    const std::optional<int32_t> Expected = ModelStrToInt(Text);
    const int Got = StrToIntDef(S, Default);
    if (Got != Expected.value_or(Default))
        std::abort();

    const UnicodeString Trimmed = Trim(S);
    if (!Trimmed.isEmpty() && (Trimmed.front().unicode() <= 0x20 || Trimmed.back().unicode() <= 0x20))
        std::abort();
    if (!S.contains(Trimmed))
        std::abort();
    for (qsizetype I = 0, Cut = S.indexOf(Trimmed); I < Cut; ++I)
        if (S[I].unicode() > 0x20)
            std::abort();
    return 0;
}
