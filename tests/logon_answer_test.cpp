/*
 * Checks LogOnAnswerPasses with a parameterised suite. Each case gives the reply bytes, how many
 * bytes arrived and the station number, and says whether the answer should pass. The cases show
 * that only the first two bytes are read as a number, with a leading blank, tab or sign allowed
 * and reading stopping at a non-digit. A leading letter reads as zero. The fourth byte must be a
 * carriage return, and fewer than four bytes fail.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "serial/LogOnAnswer.h"

namespace {

struct AnswerCase {
    const char* name;
    // Failure messages name each case by its name alone.
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
    char reply[4];
    std::uint32_t count;
    std::int32_t station;
    bool passes;
};

class LogOnAnswer : public testing::TestWithParam<AnswerCase> {};

} // namespace

TEST_P(LogOnAnswer, ReadsTheNumberFromTheFirstTwoBytesOnly)
{
    const AnswerCase& c = GetParam();
    // The case's bytes are copied so the function gets a buffer of its own.
    char reply[4];
    std::memcpy(reply, c.reply, 4);
    EXPECT_EQ(LogOnAnswerPasses(reply, c.count, c.station), c.passes);
}

// Each case's name is also the name of its test.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogOnAnswer,
    testing::Values(
        AnswerCase{"LeadingZero", {'0', '5', 'x', '\r'}, 4, 5, true},
        AnswerCase{"BlankThenDigit", {' ', '5', 'x', '\r'}, 4, 5, true},
        AnswerCase{"TabThenDigit", {'\t', '5', 'x', '\r'}, 4, 5, true},
        AnswerCase{"PlusSign", {'+', '5', 'x', '\r'}, 4, 5, true},
        AnswerCase{"DigitThenLetter", {'5', 'a', 'x', '\r'}, 4, 5, true},
        AnswerCase{"DigitThenZeroByte", {'5', '\0', 'x', '\r'}, 4, 5, true},
        // Were the third byte read, these would be 59 and 123.
        AnswerCase{"ThirdByteADigit", {'0', '5', '9', '\r'}, 4, 5, true},
        AnswerCase{"ThreeDigitStation", {'1', '2', '3', '\r'}, 4, 123, false},
        AnswerCase{"LetterThenDigit", {'x', '5', 'x', '\r'}, 4, 5, false},
        AnswerCase{"LetterThenDigitForStationZero", {'x', '5', 'x', '\r'}, 4, 0, true},
        AnswerCase{"MinusSign", {'-', '3', 'x', '\r'}, 4, -3, true},
        AnswerCase{"TwoBlanksAreZero", {' ', ' ', 'x', '\r'}, 4, 0, true},
        AnswerCase{"OtherNumber", {'0', '6', 'x', '\r'}, 4, 5, false},
        AnswerCase{"LineFeedLast", {'0', '5', 'x', '\n'}, 4, 5, false},
        AnswerCase{"ThreeBytesDelivered", {'0', '5', 'x', '\r'}, 3, 5, false},
        AnswerCase{"OneByteDelivered", {'0', '5', 'x', '\r'}, 1, 5, false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });
