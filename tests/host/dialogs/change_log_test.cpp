/*
 * Tests the change log from its number and text helpers up to the two popups that show it. The
 * stored log is a row of NUL-terminated UTF-16 strings in the BiosEventLog variable, and the
 * pending log has the same layout in a pool buffer until Ok writes it out. Strings builds that
 * layout in bytes, and Split takes it apart through SplitStoredLog. The popup cases open a popup,
 * let its list fill and press Ok by its id.
 */
#include "common/services.h"
#include "common/variables.h"
#include "engine/variables/variable_cache.h"
#include "frontend/dialogs/change_log.h"
#include "tests/firmware/nvram.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/support/test.h"
#include "toolkit/application.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The views do not carry their terminators, so two zero bytes follow each text: "one" becomes 6 +
// 2 = 8 bytes.
std::vector<uint8_t> Strings(std::initializer_list<std::u16string_view> texts)
{
    std::vector<uint8_t> bytes;
    for (std::u16string_view text : texts) {
        const auto* raw = reinterpret_cast<const uint8_t*>(text.data());
        bytes.insert(bytes.end(), raw, raw + text.size() * 2);
        bytes.push_back(0);
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<std::u16string> Split(const std::vector<uint8_t>& bytes)
{
    std::vector<std::u16string> out;
    for (const WideString& each : SplitStoredLog(bytes.data(), bytes.size()))
        out.emplace_back(each.View());
    return out;
}

LIST_ITEM_PAYLOAD& OpenList(PAGE_NODE* root)
{
    PAGE_NODE* list = FindNodeByOwnId(root, 40967);
    REQUIRE(list);
    // A request of -1 picks no row; it makes the callback fill the list, so the payload has to be
    // read after the call.
    int32_t request = -1;
    list->item->Layout()->second(list->item, &request);
    return *static_cast<LIST_ITEM_PAYLOAD*>(list->item->payload);
}

} // namespace

TEST_CASE("numbers show at their question's width and signedness")
{
    // The width cuts the value before it is shown: 0xFFFFFFFFFFFFFF85 at one unsigned byte leaves
    // 0x85, which is 133, while 0xFF at one signed byte is -1.
    const std::tuple<uint8_t, uint64_t, uint16_t, bool, std::u16string_view> cases[] = {
        {16, 0x10, 2, false, u"10"},
        {16, 0x20, 2, false, u"20"},
        {10, 0x10, 2, false, u"16"},
        {10, 0x20, 2, false, u"32"},
        {16, 0x123456789ABCDEF0, 8, false, u"123456789abcdef0"},
        {10, 0x80000000, 4, false, u"2147483648"},
        {10, 0xFF, 1, true, u"-1"},
        {10, 0xFFFF'FFFF'FFFF'FF85, 1, false, u"133"},
        {10, 0x8000000000000000, 8, true, u"-9223372036854775808"},
    };
    for (const auto& [base, value, width, isSigned, text] : cases)
        CHECK(FormatNumberText(base, value, width, isSigned) == text);
}

TEST_CASE("the stored log is read string by string within its size")
{
    CHECK(Split(Strings({u"[2026/12/18 03:15:07]", u"Fan [10]->[20]", u"Mode [A]->[B]"})) ==
          std::vector<std::u16string>{u"[2026/12/18 03:15:07]", u"Fan [10]->[20]", u"Mode [A]->[B]"});
    // An odd last byte is dropped, an unterminated last string ends where the data does.
    std::vector<uint8_t> odd = Strings({u"one"});
    odd.push_back('x');
    CHECK(Split(odd) == std::vector<std::u16string>{u"one"});
    std::vector<uint8_t> open = Strings({u"one", u"two"});
    // This takes the last NUL away: 16 bytes become 14.
    open.resize(open.size() - 2);
    CHECK(Split(open) == std::vector<std::u16string>{u"one", u"two"});
    CHECK(Split({}).empty());

    char16_t text[] = u"   Boot Mode";
    // Three blanks go from the 12 characters, so 9 are left, and the text now starts at the front
    // of the same array.
    CHECK(TrimLeadingBlanks(text, 12) == 9);
    CHECK(std::u16string_view{text} == u"Boot Mode");
}

TEST_CASE("the last modified popup lists the stored strings, or says that nothing changed")
{
    DialogFixture screen;
    ShowStoredLogPopup();
    REQUIRE(StoredLogPopupRoot);
    LIST_ITEM_PAYLOAD& empty = OpenList(StoredLogPopupRoot);
    REQUIRE(empty.count == 1);
    CHECK(std::u16string_view{empty.texts[0]} == u"You have not made any changes to the BIOS settings.");

    const auto bytes = Strings({u"[2026/12/18 03:15:07]", u"A [1]->[2]", u"B [x]->[y]"});
    REQUIRE(WriteVariable(u"BiosEventLog", BiosEventLogGuid, StoredRuntimeVariable,
                          ByteSpan{bytes.data(), bytes.size()}) == EFI_SUCCESS);
    ShowStoredLogPopup();
    LIST_ITEM_PAYLOAD& stored = OpenList(StoredLogPopupRoot);
    REQUIRE(stored.count == 3);
    CHECK(std::u16string_view{stored.texts[0]} == u"[2026/12/18 03:15:07]");
    CHECK(screen.shown.back() == StoredLogPopupRoot);
}

TEST_CASE("a collection without changes empties the pending log, and Ok then writes no log but resets")
{
    DialogFixture screen;
    PendingChangeLog = WideString::Copy(u"[old]").Release();
    PendingChangeLogSize = 6;
    // Opening the popup collects first, and as no setting has changed, the log put in by hand
    // above is dropped.
    ShowChangeLogPopup();
    REQUIRE(ChangeLogPopupRoot);
    LIST_ITEM_PAYLOAD& list = OpenList(ChangeLogPopupRoot);
    REQUIRE(list.count == 1);
    CHECK(std::u16string_view{list.texts[0]} == u"You have not made any changes to the BIOS settings.");
    CHECK(PendingChangeLog == nullptr);
    CHECK(PendingChangeLogSize == 0);

    Press(ChangeLogPopupRoot, 40968);
    CHECK(sim::FindVariable(u"BiosEventLog", BiosEventLogGuid) == nullptr);
    CHECK(CApplication::GetInstance()->quit);
    CHECK(ResetRequired);
}

TEST_CASE("Ok writes the pending log as NUL-terminated strings")
{
    DialogFixture screen;
    // The length is given because the text has a NUL inside: 21 + 1 for the time line and 14 + 1
    // for the change make 37 characters, or 74 bytes.
    const std::u16string log{u"[2026/12/18 03:15:07]\0Fan [10]->[20]\0", 37};
    PendingChangeLog = static_cast<char16_t*>(AllocCopiedPool(log.data(), log.size() * 2));
    PendingChangeLogSize = log.size();
    // The popup is built without being shown, since showing it would collect again and drop the
    // log that was just set.
    BuildChangeLogPopup();
    Press(ChangeLogPopupRoot, 40968);
    const auto* stored = sim::FindVariable(u"BiosEventLog", BiosEventLogGuid);
    REQUIRE(stored);
    CHECK(stored->attributes == StoredRuntimeVariable);
    CHECK(stored->data.size() == log.size() * 2);
    CHECK(std::memcmp(stored->data.data(), log.data(), log.size() * 2) == 0);
    CHECK(PendingChangeLog == nullptr);
}
