// The "BBS MENU" that a board without graphics may show for the boot menu, drawn in the text screen.
#include "engine/boot/boot_menu.h"
#include "engine/text/languages.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/test.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Names;
std::vector<BOOT_NOW_ENTRY> Entries;

void MakeEntries(size_t count)
{
    Names.clear();
    Entries.clear();
    for (size_t i = 0; i < count; ++i)
        Names.push_back(u"Disk " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    for (size_t i = 0; i < count; ++i)
        Entries.push_back({Names[i].c_str(), static_cast<uint32_t>(i)});
    BootNowList = Entries;
}

std::u16string RowText(size_t row, size_t column, size_t length)
{
    std::u16string text;
    for (size_t i = 0; i < length; ++i)
        text += sim::TextCellAt(column + i, row).character;
    return text;
}

} // namespace

TEST_CASE("long names are cut on copies, and a null name or an empty list is allowed")
{
    const char16_t* thirty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    const char16_t* exact = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ12";
    const BOOT_NOW_ENTRY entries[] = {{thirty, 0}, {exact, 1}, {nullptr, 2}};
    const Vector<WideString> names = ShortenBootMenuNames(entries);
    REQUIRE(names.size() == 3);
    CHECK(names[0] == WideView{u"ABCDEFGHIJKLMNOPQRSTUVWXY..."});
    CHECK(names[1] == WideView{exact});
    CHECK(names[2] == WideView{u""});
    CHECK(WideView{thirty}.size() == 30);
    CHECK(ShortenBootMenuNames({}).empty());
}

TEST_CASE("the text boot menu scrolls its window of eight and Enter chooses the selected entry")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    MakeEntries(10);
    BootMenuChoice = 0;
    sim::Start([] { ShowTextBootMenu(); });
    REQUIRE(sim::RunUntil([] { return sim::TextScreenContains(u"BBS MENU"); }));
    CHECK(sim::TextCellAt(20, 10).attribute == 0x0F);
    CHECK(sim::TextCellAt(50, 17).character == u'\u25BC');
    CHECK(sim::TextCellAt(50, 10).character == u' ');

    for (int i = 0; i < 8; ++i)
        sim::Tap(SCAN_DOWN);
    // The eighth Down scrolled: "Disk B" is on the first line, "Disk I" highlighted on the last.
    CHECK(RowText(10, 20, 6) == u"Disk B");
    CHECK(RowText(17, 20, 6) == u"Disk I");
    CHECK(sim::TextCellAt(20, 17).attribute == 0x0F);
    CHECK(sim::TextCellAt(50, 10).character == u'\u25B2');
    CHECK(sim::TextCellAt(50, 17).character == u'\u25BC');

    sim::Tap(SCAN_UP);
    CHECK(sim::TextCellAt(20, 16).attribute == 0x0F);
    CHECK(sim::TextCellAt(20, 17).attribute == 0x07);
    sim::Tap(u'\r');
    REQUIRE(sim::RunToEnd());
    CHECK(BootMenuChoice == 7);
}

TEST_CASE("Esc in the text boot menu leaves the choice at 0")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    MakeEntries(3);
    BootMenuChoice = 2;
    sim::Start([] { ShowTextBootMenu(); });
    REQUIRE(sim::RunUntil([] { return sim::TextScreenContains(u"BBS MENU"); }));
    sim::Tap(SCAN_DOWN);
    sim::Tap(SCAN_ESC);
    REQUIRE(sim::RunToEnd());
    CHECK(BootMenuChoice == 0);
    // Three entries need no scroll mark.
    CHECK(sim::TextCellAt(50, 12).character == u' ');
}

TEST_CASE("the text boot menu's title is in the current language")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    std::strcpy(CurrentLanguageCode, "de-DE");
    MakeEntries(1);
    sim::Start([] { ShowTextBootMenu(); });
    REQUIRE(sim::RunUntil([] { return sim::TextScreenContains(u"Disk A"); }));
    CHECK(RowText(8, 30, 8) == u"BBS-MENÜ");
    sim::Tap(SCAN_ESC);
    REQUIRE(sim::RunToEnd());
}
