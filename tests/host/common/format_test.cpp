#include "common/format.h"
#include "tests/host/support/test.h"

TEST_CASE("the formatter converts each kind of argument")
{
    CHECK(FormatText(u"%s|%a|%c|%%", u"wide", "narrow", u'é') == u"wide|narrow|é|%");
    CHECK(FormatText(u"%d %i %u", -5, uint32_t{0xFFFFFFFF}, -1) == u"-5 -1 4294967295");
    CHECK(FormatText(u"%x %lX %ld", 0x1FFFFFFFAULL, 0x1FFFFFFFAULL, INT64_MIN) ==
          u"fffffffa 1FFFFFFFA -9223372036854775808");
    CHECK(FormatText(u"%03d|%04d|%4d|%-4d|%*d|%.2s", 7, -7, 7, 7, 3, 7, u"abc") == u"007|-007|   7|7   |  7|ab");
    CHECK(FormatText(u"%g", "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid) == u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
    CHECK(FormatText(u"%r, %r, %r", EFI_SUCCESS, EFI_NOT_FOUND, EFI_WARN_DELETE_FAILURE) == u"Success, Not Found, 2");
}

TEST_CASE("a format from outside cannot read or write out of bounds")
{
    CHECK(FormatText(u"[%s][%d][%s][%g]%", 5, u"text") == u"[][][][]");
    char16_t buffer[4];
    CHECK(FormatWideString(buffer, u"%999999999999999999999d", 1) == 3);
    CHECK(WideView{buffer} == u"   ");
}
