// BrowserCallback, as a driver calls it from its own callback: reading and changing the engine's copy of its buffer.
#include "tests/host/forms/forms_fixture.h"

#include "common/services.h"
#include "engine/forms/callback_context.h"
#include "engine/variables/variable_cache.h"
#include "uefi/form_browser.h"

using namespace forms_test;

namespace {

struct Browser : Fixture {
    EFI_FORM_BROWSER2_PROTOCOL* browser = nullptr;
    uint32_t variable = 0;

    Browser()
    {
        browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
        REQUIRE(browser);
        REQUIRE(LoadVariableCache() == EFI_SUCCESS);
        variable = Control(ChoiceA)->variableId;
        const uint8_t start[2] = {0x34, 0x12};
        REQUIRE(SetControlValue(variable, 0, 2, start) == EFI_SUCCESS);
    }

    EFI_STATUS Call(size_t& size, char16_t* results, bool retrieve)
    {
        const bool was = std::exchange(CallbacksRunning, true);
        const CallbackContextScope context{driver.hii, variable};
        const EFI_STATUS status =
            browser->BrowserCallback(browser, &size, results, retrieve, &ifr::TestVendor, u"TestStore");
        CallbacksRunning = was;
        return status;
    }

    EFI_STATUS Store(const char16_t* text)
    {
        size_t size = text ? (std::u16string_view{text}.size() + 1) * 2 : 0;
        return Call(size, const_cast<char16_t*>(text), false);
    }

    std::vector<uint8_t> Value() const
    {
        const Bytes value = CopyCachedVariable(variable);
        return {value.begin(), value.end()};
    }
};

} // namespace

TEST_CASE("a driver reads its whole buffer as one block, after learning the size")
{
    Browser fixture;
    size_t size = 0;
    CHECK(fixture.Call(size, nullptr, true) == EFI_BUFFER_TOO_SMALL);
    std::vector<char16_t> results(size / 2);
    REQUIRE(fixture.Call(size, results.data(), true) == EFI_SUCCESS);
    const std::u16string text{results.data()};
    CHECK(text.starts_with(u"OFFSET=0&WIDTH=10&VALUE="));
    CHECK(text.ends_with(u"1234"));
    CHECK(size == (text.size() + 1) * 2);

    // Outside a callback nobody may.
    size = results.size() * 2;
    CHECK(fixture.browser->BrowserCallback(fixture.browser, &size, results.data(), true, &ifr::TestVendor,
                                           u"TestStore") == EFI_UNSUPPORTED);
}

TEST_CASE("each stored block goes to its own offset, and a bad text stores nothing")
{
    Browser fixture;
    CHECK(fixture.Store(u"OFFSET=1&WIDTH=1&VALUE=ab") == EFI_SUCCESS);
    CHECK((fixture.Value()[0] == 0x34 && fixture.Value()[1] == 0xAB));
    CHECK(fixture.Store(u"OFFSET=2&WIDTH=2&VALUE=0102&OFFSET=8&WIDTH=1&VALUE=7") == EFI_SUCCESS);
    CHECK((fixture.Value()[2] == 0x02 && fixture.Value()[3] == 0x01 && fixture.Value()[8] == 0x07));

    const auto before = fixture.Value();
    for (const char16_t* bad : {u"OFFSET=F&WIDTH=2&VALUE=ffff", u"OFFSET=0&WIDTH=1&VALUE=ff&OFFSET=10&WIDTH=1&VALUE=1",
                                u"OFFSET=0&WIDTH=1", u"OFFSET=0&VALUE=12", u"OFFSET=0&WIDTH=1&VALUE=", u"garbage",
                                u"OFFSET=0&WIDTH=1&VALUE=123", static_cast<const char16_t*>(nullptr)}) {
        CAPTURE(ToUtf8(bad ? bad : u"(null)"));
        CHECK(fixture.Store(bad) == EFI_INVALID_PARAMETER);
        CHECK(fixture.Value() == before);
    }
}

TEST_CASE("a variable that the form set does not have is not found")
{
    Browser fixture;
    size_t size = 0;
    const bool was = std::exchange(CallbacksRunning, true);
    const EFI_GUID other = "00000000-1111-2222-3333-444444444444"_guid;
    CHECK(fixture.browser->BrowserCallback(fixture.browser, &size, nullptr, true, &other, u"TestStore") ==
          EFI_NOT_FOUND);
    CHECK(fixture.browser->BrowserCallback(fixture.browser, &size, nullptr, true, &ifr::TestVendor, u"Other") ==
          EFI_NOT_FOUND);
    CHECK(fixture.browser->BrowserCallback(fixture.browser, nullptr, nullptr, true, &ifr::TestVendor, u"TestStore") ==
          EFI_INVALID_PARAMETER);
    CallbacksRunning = was;
}
