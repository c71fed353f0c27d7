#include "engine/text/display_width.h"
#include "engine/text/post_text_area.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/test.h"
#include "uefi/simple_text_output.h"

#include <string>
#include <vector>

namespace {

// What the flush sends to the console, one entry for each OutputString.
std::vector<std::u16string> Sent;
EFI_STATUS (*ConsoleOutput)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const char16_t*);

EFI_STATUS RecordOutput(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, const char16_t* text)
{
    Sent.emplace_back(text);
    return ConsoleOutput(self, text);
}

void RecordConsole()
{
    if (sim::System().ConOut->OutputString != RecordOutput)
        ConsoleOutput = std::exchange(sim::System().ConOut->OutputString, RecordOutput);
}

// A 100 x 31 console and a screen image, flushed once.
void StartScreen()
{
    sim::SetTextModes({{100, 31}});
    REQUIRE(AllocTextScreenBuffers() == EFI_SUCCESS);
    RecordConsole();
    MarkAllRowsDirty();
    FlushScreenBuffer();
    Sent.clear();
}

std::u16string ConsoleRow(size_t row)
{
    std::u16string text;
    for (size_t column = 0; column < 100; ++column)
        text += sim::TextCellAt(column, row).character;
    return text;
}

void Flush(uint16_t row)
{
    MarkRowsDirty(row, row);
    FlushScreenBuffer();
}

} // namespace

TEST_CASE("a flush writes only what changed, and the console shows the image")
{
    sim::SetTextModes({{100, 31}});
    REQUIRE(AllocTextScreenBuffers() == EFI_SUCCESS);
    RecordConsole();
    WriteTextAt(0, 3, u"first flush", 0x1F);
    MarkAllRowsDirty();
    FlushScreenBuffer();
    CHECK(Sent.size() >= 31);
    CHECK(ConsoleRow(3).starts_with(u"first flush "));
    CHECK(sim::TextCellAt(0, 3).attribute == 0x1F);

    Sent.clear();
    MarkAllRowsDirty();
    FlushScreenBuffer();
    CHECK(Sent.empty());

    // One cell in the middle of a long run goes alone; one near the start takes the run's start with it.
    WriteTextAt(10, 5, std::u16string(60, u'-'), 0x07);
    Flush(5);
    Sent.clear();
    WriteTextAt(40, 5, u"X", 0);
    Flush(5);
    CHECK(Sent == std::vector<std::u16string>{u"X"});
    Sent.clear();
    WriteTextAt(3, 5, u"Y", 0);
    Flush(5);
    CHECK(Sent == std::vector<std::u16string>{u"   Y"});
    CHECK(ConsoleRow(5).substr(0, 42) == u"   Y      ------------------------------X-");
}

TEST_CASE("the screen's last cell is kept in the image but never written")
{
    StartScreen();
    WriteTextAt(97, 30, u"end", 0x0F);
    Flush(30);
    CHECK(TextScreen.drawn->Characters[3099] == u'd');
    CHECK(ConsoleRow(30).substr(97) == u"en ");
    CHECK(sim::TextScreen().size() == 31 * 101); // nothing scrolled
}

TEST_CASE("a double-width character replacing two narrow ones is written with the cell it covers")
{
    StartScreen();
    WriteTextAt(0, 2, std::u16string(40, u'a'), 0x07);
    Flush(2);
    Sent.clear();
    WriteTextAt(20, 2, u"\u4E2D", 0);
    CHECK(IsWideChar(u'\u4E2D'));
    Flush(2);
    CHECK(Sent == std::vector<std::u16string>{u"\u4E2D"});
    CHECK(sim::TextCellAt(20, 2).character == u'\u4E2D');
    CHECK(sim::TextCellAt(22, 2).character == u'a');
}

TEST_CASE("colour escapes change the attribute of the characters after them")
{
    StartScreen();
    WriteTextAt(0, 0, u"ab\x1b[1;37;44mcd\x1b[mef\x1b[44mgh", 0x07);
    const uint8_t* attributes = TextScreen.drawn->Attributes;
    CHECK(std::u16string_view{TextScreen.drawn->Characters, 8} == u"abcdefgh");
    const std::vector<uint8_t> wanted = {0x07, 0x07, 0x1F, 0x1F, 0x07, 0x07, 0x17, 0x17};
    CHECK(std::vector<uint8_t>(attributes, attributes + 8) == wanted);

    // An escape is one only with its 'm' among its first eleven characters.
    ANSI_COLOR_ESCAPE escape;
    CHECK(ParseAnsiColorEscape(u"\x1b[1;37;44m", escape) == 9);
    CHECK(escape.bright == 1);
    CHECK(escape.foreground == 37);
    CHECK(escape.background == 44);
    CHECK(ParseAnsiColorEscape(u"\x1b[44m", escape) == 4);
    CHECK((!escape.bright && !escape.foreground && escape.background == 44));
    CHECK(ParseAnsiColorEscape(u"\x1b[1;1;1;1;44m", escape) == 0);
    CHECK(ParseAnsiColorEscape(u"[44m", escape) == 0);

    CHECK(StripColorCodes(u"a\x1b[1;37;44mb\\x1b[0;37;40mc") == u"abc");
    CHECK(StripColorCodes(u"a\x1b[1;37") == u"a");
}

TEST_CASE("wrapping breaks at spaces, and a word too long for a line in pieces")
{
    struct Case {
        std::u16string text;
        uint16_t width;
        std::u16string lines;
        uint16_t count;
    };
    const Case cases[] = {
        {u"one two three", 8, u"one two\nthree\n", 2},
        {u"one two three", 7, u"one\ntwo\nthree\n", 3},
        {u"abcdefghijkl", 5, u"abcde\nfghij\nkl\n", 3},
        {u"line\r\nnext\rlast\n", 20, u"line\nnext\nlast\n", 3},
        {u"\u4E2D\u6587\u5B57", 1, u"\u4E2D\n\u6587\n\u5B57\n", 3}, // nothing fits: one character a line
        {u"\x1b[44mblue text here", 14, u"\x1b[44mblue\n\x1b[44mtext here\n", 2},
    };
    StartScreen();
    for (const Case& each : cases) {
        CAPTURE(each.text);
        uint16_t count = 0;
        CHECK(WrapText(each.text, each.width, count) == each.lines);
        CHECK(count == each.count);
    }
}

TEST_CASE("aligned text is centred, right-aligned or cut by display width")
{
    StartScreen();
    WriteAlignedText(10, 20, 1, 0, u"abcd", 0x07);
    CHECK(std::u16string_view{TextScreen.drawn->Characters + 100, 20} == u"             abcd   ");
    WriteAlignedText(10, 20, 2, 2, u"abcd", 0x07);
    CHECK(std::u16string_view{TextScreen.drawn->Characters + 216, 4} == u"abcd");
    // Six double-width characters between columns 10 and 16 fit three of them.
    WriteAlignedText(10, 16, 3, 0, u"\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D", 0x07);
    CHECK(std::u16string_view{TextScreen.drawn->Characters + 310, 8} == u"\u4E2D \u4E2D \u4E2D   ");
}

TEST_CASE("writes outside the screen are clipped to the buffer")
{
    StartScreen();
    const std::u16string line(300, u'z');
    WriteTextAt(-50, 0, line, 0x0F);
    WriteTextAt(90, 30, line, 0x0F);
    WriteTextAt(0, 31, line, 0x0F);
    WriteCharAt(u'q', 3100);
    WriteCharAt(u'q', -1);
    WriteAlignedText(20, 10, 4, 0, line, 0x07);
    PrintWrappedText(95, 29, -3, 5, u"a b c", 0x07);
    CHECK(TextScreen.drawn->Characters[0] == u'z');
    CHECK(TextScreen.drawn->Characters[3099] == u'z');
    CHECK(TextScreen.drawn->Characters[249] == u'z');
    CHECK(TextScreen.drawn->Characters[250] == u' ');
}

TEST_CASE("clearing the screen makes the next flush write every row again")
{
    StartScreen();
    WriteTextAt(0, 7, u"kept", 0x07);
    Flush(7);
    ClearTextScreen();
    WriteTextAt(0, 7, u"kept", 0x07);
    Sent.clear();
    FlushScreenBuffer();
    CHECK(ConsoleRow(7).starts_with(u"kept"));
}

TEST_CASE("a saved screen comes back, a buffer that is no saved copy is ignored")
{
    StartScreen();
    WriteTextAt(0, 0, u"before", 0x07);
    auto saved = SaveTextScreen();
    REQUIRE(saved);
    CHECK(saved->Tag == SavedScreenTag);
    WriteTextAt(0, 0, u"after!", 0x07);
    RestoreTextScreen(std::move(saved));
    CHECK(ConsoleRow(0).starts_with(u"before"));
    CHECK(TextScreen.drawn->Tag == LiveScreenTag);

    auto live = SaveTextScreen();
    live->Tag = LiveScreenTag;
    WriteTextAt(0, 0, u"stays", 0x07);
    RestoreTextScreen(std::move(live));
    CHECK(std::u16string_view{TextScreen.drawn->Characters, 5} == u"stays");
}

TEST_CASE("without memory for a line the flush writes the rows cell by cell")
{
    StartScreen();
    WriteTextAt(5, 9, u"direct", 0x1E);
    MarkRowsDirty(9, 9);
    sim::FailAllocations(0);
    FlushScreenBuffer();
    sim::StopFailingAllocations();
    CHECK(ConsoleRow(9).starts_with(u"     direct "));
    CHECK(sim::TextCellAt(5, 9).attribute == 0x1E);
}

TEST_CASE("POST messages written before the logo move below it when the area is shown")
{
    StartScreen();
    PostTextArea = {.bottom = 24, .right = 80, .attribute = 0x07};
    WritePostMessage(u"first line", true);
    WritePostMessage(u"second\r\nthird", true);
    WritePostMessage(u"fourth", false);
    WritePostMessage(u" and more", true);
    CHECK(ConsoleRow(0).starts_with(u"    ")); // not shown yet
    ShowPostTextArea(6);
    CHECK(ConsoleRow(6).starts_with(u"first line"));
    CHECK(ConsoleRow(7).starts_with(u"second"));
    CHECK(ConsoleRow(8).starts_with(u"third "));
    CHECK(ConsoleRow(9).starts_with(u"fourth and more "));
    CHECK(ConsoleRow(0).starts_with(u"          "));
    WritePostMessage(u"shown at once", true);
    CHECK(ConsoleRow(10).starts_with(u"shown at once"));
}

TEST_CASE("numbers and two digits")
{
    CHECK(ParseNumber(u"1234x", 10) == 1234);
    CHECK(ParseNumber(u"fF0g", 16) == 0xFF0);
    CHECK(ParseNumber(u"-42", 32) == -42);
    CHECK(ParseNumber(u"-42", 10) == 0);
    CHECK(ParseNumber(u"42", 8) == 0);
    char16_t buffer[10];
    CHECK(std::u16string_view{FormatTwoDigits(7, buffer)} == u"07");
    CHECK(std::u16string_view{FormatTwoDigits(42, buffer)} == u"42");
}
