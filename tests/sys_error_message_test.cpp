/*
 * Checks that message ends lose trailing blanks, control characters and full stops in any mix, and
 * that SysErrorMessage gives the system's text for an errno code.
 */
#include "platform/SysErrorMessage.h"
#include "tests/support/QtPrinters.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(SysErrorMessage, TrailingBlanksControlsAndFullStopsAreCutInAnyMix)
{
    const struct {
        const char16_t* text;
        const char16_t* trimmed;
    } cases[] = {
        {u"text.\n", u"text"},
        {u"text. \r\n..", u"text"},
        {u"", u""},
        {u". .\t\r\n", u""},
        {u"a.b. c", u"a.b. c"},   // only the end is trimmed
        {u"  lead", u"  lead"},   // and never the start
        {u"bell\a\x1f", u"bell"}, // every control character counts
        {u"nbsp\u00A0", u"nbsp\u00A0"}, // above U+0020: kept
        {u"x!", u"x!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimMessageEnd(QString::fromUtf16(c.text)), QString::fromUtf16(c.trimmed));
}

TEST(SysErrorMessage, IsTheSystemTextForTheCode)
{
    // The expected strings are the system's wording for these codes.
    EXPECT_EQ(SysErrorMessage(ENOENT), "No such file or directory");
    EXPECT_EQ(SysErrorMessage(EBUSY), "Device or resource busy");
    EXPECT_EQ(SysErrorMessage(ENOTTY), "Inappropriate ioctl for device");
    EXPECT_FALSE(SysErrorMessage(123456).isEmpty()) << "an unknown code still gets the system's text";
    // A negative code must also give some text rather than an empty string.
    EXPECT_FALSE(SysErrorMessage(-5).isEmpty());
}
