/*
 * Checks the reading of tags at the front of option texts. A colour tag yields a text and two
 * colours, a status tag a mode, a text and one colour, and in both a length field limits how much
 * of the text after the bracket is taken. Anything that is not a complete tag gives no result.
 */
#include "tests/host/support/test.h"
#include "toolkit/widgets/option_tags.h"

TEST_CASE("colour tags give their text and colours, and short or empty tags leave plain text")
{
    // The length 02 keeps the first two characters of the text after the bracket and drops the
    // rest.
    const auto tag = ReadColourTag(u"[:C,02,FFFF0000,FF000080]Hi there");
    REQUIRE(tag);
    CHECK(tag->text == u"Hi");
    CHECK(tag->textColour == 0xFFFF0000);
    CHECK(tag->background == 0xFF000080);

    // Lower-case digits count as 0; a length past the end is cut to what exists.
    const auto cut = ReadColourTag(u"[:C,1f,ffFF0000,FF000080]Hi");
    REQUIRE(cut);
    CHECK(cut->text == u"Hi");
    // The two lower-case digits stood in the alpha byte, which therefore becomes 00 while the red
    // part survives.
    CHECK(cut->textColour == 0x00FF0000);

    // A length of 0 makes the colour tag count as absent, even though its form is complete.
    CHECK_FALSE(ReadColourTag(u"[:C,00,FFFF0000,FF000080]Hi"));
    CHECK_FALSE(ReadColourTag(u"[:C,02,FFFF0000"));
    CHECK_FALSE(ReadColourTag(u"[:X,02,FFFF0000,FF000080]Hi"));
    CHECK_FALSE(ReadColourTag(u""));
}

TEST_CASE("status tags name a mode, a colour and a text cut to its length")
{
    // R gives the red, while B and the unknown letter X both give white. A length beyond the end
    // takes what is there, and a tag with nothing after it is still a tag with an empty text.
    // Without the closing bracket there is no tag.
    const struct {
        WideView option;
        bool tagged, statusMode;
        WideView text;
        uint32_t colour;
    } cases[] = {
        {u"[:S,05,R,000]Fault!", true, true, u"Fault", 0xFFFF0037},
        {u"[:S,05,B,000]Fault!", true, true, u"Fault", 0xFFFFFFFF},
        {u"[:N,05,R,000]Fault!", true, false, u"Fault", 0xFFFF0037},
        {u"[:S,40,X,000]OK", true, true, u"OK", 0xFFFFFFFF},
        {u"[:S,05,R,000]", true, true, u"", 0xFFFF0037},
        {u"[:S,05,R,000", false, false, u"", 0},
        {u"[:S,05,R,000)Fault", false, false, u"", 0},
        {u"Normal", false, false, u"", 0},
    };
    for (const auto& c : cases) {
        CAPTURE(ToUtf8(c.option));
        const auto tag = ReadStatusTag(c.option);
        REQUIRE(tag.has_value() == c.tagged);
        // Untagged options have no tag to look into, so the remaining checks would read an empty
        // result.
        if (!tag)
            continue;
        CHECK(tag->statusMode == c.statusMode);
        CHECK(tag->text == c.text);
        CHECK(tag->colour == c.colour);
    }
}
