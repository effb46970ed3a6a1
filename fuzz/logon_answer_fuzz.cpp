// The station's answer test on arbitrary answers, counts and station numbers, against the
// rule spelled out: position 2 ignored, position 3 a carriage return, the number read from
// positions 0 and 1 as atoi reads it, and four bytes delivered.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "serial/LogOnAnswer.h"

namespace {

bool IsCSpace(unsigned char C)
{
    return C == ' ' || C == '\t' || C == '\n' || C == '\v' || C == '\f' || C == '\r';
}

// Leading white space, one optional sign, then decimal digits; a zero byte ends the text.
std::int32_t ModelNumber(unsigned char First, unsigned char Second)
{
    const unsigned char text[3] = {First, Second, 0};
    int at = 0;
    while (IsCSpace(text[at]))
        ++at;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    std::int32_t value = 0;
    while (text[at] >= '0' && text[at] <= '9')
        value = value * 10 + (text[at++] - '0');
    return negative ? -value : value;
}

bool ModelPasses(const unsigned char (&Answer)[4], std::uint32_t Count, std::int32_t StationNumber)
{
    return Answer[3] == '\r' && ModelNumber(Answer[0], Answer[1]) == StationNumber && Count == 4;
}

} // namespace

// Input: the four answer bytes, one byte of count, four bytes of station number (little
// endian); missing bytes are zero. A count byte above 7 stands for a count far outside.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    unsigned char input[9] = {};
    std::memcpy(input, Data, Size < sizeof input ? Size : sizeof input);

    unsigned char answer[4];
    std::memcpy(answer, input, 4);
    const std::uint32_t count = input[4] <= 7 ? input[4] : 0xFFFFFF00u | input[4];
    const std::int32_t station =
        std::int32_t(std::uint32_t(input[5]) | std::uint32_t(input[6]) << 8 | std::uint32_t(input[7]) << 16
                     | std::uint32_t(input[8]) << 24);

    char reply[4];
    std::memcpy(reply, answer, 4);
    const bool passes = LogOnAnswerPasses(reply, count, station);
    if (passes != ModelPasses(answer, count, station))
        std::abort();
    // Position 2 is overwritten; the other bytes stay as they came.
    if (reply[2] != 0 || std::memcmp(reply, answer, 2) != 0 || reply[3] != char(answer[3]))
        std::abort();
    return 0;
}
