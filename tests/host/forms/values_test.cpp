#include "tests/host/forms/forms_fixture.h"

#include "engine/forms/config_strings.h"
#include "engine/forms/question_values.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/nvram.h"

using namespace forms_test;
using ifr::Builder;

namespace {

std::u16string Plain(const WideString& text)
{
    return std::u16string{text.View()};
}

} // namespace

TEST_CASE("configuration strings encode and decode as the drivers read them")
{
    const uint8_t bytes[] = {0x34, 0x12, 0xAB};
    CHECK(Plain(EncodeConfigHex(std::span{bytes}.first(2), 4)) == u"1234");
    CHECK(Plain(EncodeConfigHex(std::span{bytes}.first(1), 2)) == u"34");
    CHECK(Plain(EncodeConfigHex(std::span{bytes}.first(1), 4)) == u"0034");
    CHECK(Plain(EncodeConfigBuffer(bytes)) == u"3412ab");
    CHECK(Plain(EncodeConfigString(u"Setup")) == u"00530065007400750070");
    // A value above 8 bytes is a text, and never read beyond its own bytes.
    const char16_t unterminated[5] = {u'A', u'B', u'C', u'D', u'E'};
    CHECK(Plain(EncodeConfigValue({reinterpret_cast<const uint8_t*>(unterminated), sizeof(unterminated)})) ==
          u"00410042004300440045");

    const Bytes number = DecodeConfigNumber(u"1234&");
    REQUIRE(number.size() == 2);
    CHECK(number[0] == 0x34);
    CHECK(number[1] == 0x12);
    CHECK(DecodeConfigNumber(u"abc").size() == 2);
    CHECK(DecodeConfigNumber(u"&").empty());
    CHECK(Plain(DecodeConfigString(u"00480069")) == u"Hi");
    Bytes wide;
    CHECK(DecodeConfigStringBuffer(u"00480069", 10, wide) == EFI_SUCCESS);
    CHECK(wide.size() == 10);

    CHECK(CheckConfigResponse(u"GUID=1&NAME=2&PATH=3&OFFSET=0&WIDTH=1&VALUE=00", false) == EFI_SUCCESS);
    CHECK(CheckConfigResponse(u"GUID=1&PATH=3&NAME=2&OFFSET=0&WIDTH=1&VALUE=00", false) == EFI_NOT_FOUND);
    CHECK(CheckConfigResponse(u"GUID=1&NAME=2&PATH=3", true) == EFI_SUCCESS);
    CHECK(CheckConfigResponse(u"NAME=2&GUID=1&PATH=3", true) == EFI_NOT_FOUND);
}

TEST_CASE("a buffer variable travels to its driver whole, and comes back by offset and width")
{
    Fixture fixture;
    SETUP_VARIABLE_RECORD variable{.guid = ifr::TestVendor, .handle = fixture.driver.hii, .size = 2};
    CopyText(variable.name, u"Setup");
    const uint8_t value[] = {0x34, 0x12};
    REQUIRE(WriteVariableViaConfig(variable, value) == EFI_SUCCESS);
    REQUIRE(!fixture.driver.routed.empty());
    const std::u16string& routed = fixture.driver.routed.back();
    CHECK(routed.find(u"&NAME=00530065007400750070&PATH=") != std::u16string::npos);
    CHECK(routed.ends_with(u"&OFFSET=0&WIDTH=2&VALUE=1234"));
    CHECK(fixture.driver.buffer[0] == 0x34);

    Bytes read;
    REQUIRE(ReadVariableViaConfig(variable, 1, 1, read) == EFI_SUCCESS);
    REQUIRE(read.size() == 1);
    CHECK(read[0] == 0x12);
    CHECK(fixture.driver.extracted.back().ends_with(u"&OFFSET=1&WIDTH=1"));

    // Values by name: the name matched behind the header only.
    SETUP_VARIABLE_RECORD named = variable;
    named.flags = VariableNameValue;
    CopyText(named.name, u"Speed");
    fixture.driver.named[u"Speed"] = u"0102";
    REQUIRE(ReadVariableViaConfig(named, 0, 4, read) == EFI_SUCCESS);
    REQUIRE(read.size() == 4);
    CHECK(read[0] == 0x02);
    CHECK(read[1] == 0x01);
    CHECK(read[2] == 0);
    CHECK(WriteVariableViaConfig(named, value) == EFI_SUCCESS);
    CHECK(fixture.driver.named[u"Speed"] == u"1234");

    // The network driver's settings are never written through the browser's configuration.
    SETUP_VARIABLE_RECORD network = variable;
    network.guid = "A31ABB16-C627-475B-988E-7EE0776740F3"_guid;
    CopyText(network.name, u"UndiNVData");
    const size_t before = fixture.driver.routed.size();
    CHECK(WriteVariableViaConfig(network, value) == EFI_SUCCESS);
    CHECK(fixture.driver.routed.size() == before);

    fixture.driver.routeStatus = EFI_DEVICE_ERROR;
    CHECK(WriteVariableViaConfig(variable, value) == EFI_DEVICE_ERROR);
}

TEST_CASE("a driver's answer for all it holds names the storage of a vendor")
{
    constexpr EFI_GUID Vendor = "01020304-0506-0708-090A-0B0C0D0E0F10"_guid;
    constexpr std::u16string_view Guid = u"GUID=0403020106050807090a0b0c0d0e0f10";
    const std::u16string ab = std::u16string{Guid} + u"&NAME=00410042&PATH=7fff0400&OFFSET=0&WIDTH=1&VALUE=00";
    const std::u16string cd = std::u16string{Guid} + u"&NAME=00430044&PATH=7fff0400&OFFSET=0&WIDTH=1&VALUE=00";
    const std::u16string byName = std::u16string{Guid} + u"&NAME=00430044&PATH=7fff0400&Speed=01";
    const std::u16string other = u"GUID=ff0302010605080709ee0b0c0d0e0f10&NAME=00430044&PATH=7fff0400&OFFSET=0&WIDTH=1";
    const struct {
        std::u16string answer;
        std::u16string_view name;
    } cases[] = {
        {ab, u"AB"},
        // Defaults repeat the header under the same name.
        {ab + u"&" + ab.substr(0, ab.find(u"&OFFSET")) + u"&ALTCFG=0000&OFFSET=0&WIDTH=1&VALUE=01", u"AB"},
        {u"GUID=0403020106050807090A0B0C0D0E0F10&NAME=00410042&PATH=7fff0400&OFFSET=0&WIDTH=1", u"AB"},
        {other + u"&" + ab, u"AB"},
        {byName + u"&" + ab, u"AB"},
        // Two stores of the vendor leave it open which one is meant.
        {ab + u"&" + cd, u""},
        {other, u""},
        {byName, u""},
        {u"", u""},
        {std::u16string{Guid} + u"&NAME=004&PATH=7fff0400&OFFSET=0", u""},
        {std::u16string{Guid} + u"&NAME=00000041&PATH=7fff0400&OFFSET=0", u""},
    };
    for (const auto& each : cases) {
        CAPTURE(std::string(each.answer.begin(), each.answer.end()));
        const WideString name = FindStorageName(each.answer, Vendor);
        CHECK(std::u16string_view{name ? name.View() : u""} == each.name);
    }
}

TEST_CASE("a varstore that its driver serves under a name of its own is read and saved by that name")
{
    Fixture fixture;
    fixture.driver.servedName = u"DriverState";
    fixture.driver.buffer[2] = 0x34;
    fixture.driver.buffer[3] = 0x12;
    const uint32_t store = fixture.Control(ChoiceA)->variableId;
    const SETUP_VARIABLE_RECORD& variable = *VariableRecord(store);

    Bytes read;
    REQUIRE(ReadVariableViaConfig(variable, 2, 2, read) == EFI_SUCCESS);
    REQUIRE(read.size() == 2);
    CHECK(read[0] == 0x34);
    CHECK(read[1] == 0x12);
    const std::u16string served = u"&NAME=" + Plain(EncodeConfigString(u"DriverState")) + u"&PATH=";
    CHECK(fixture.driver.extracted.back().find(served) != std::u16string::npos);

    const uint8_t two = 2;
    SetControlValue(store, 0, 1, &two);
    fixture.driver.routed.clear();
    CHECK(SavePageValues(fixture.page) == EFI_SUCCESS);
    ClearVisitedPages();
    REQUIRE(fixture.driver.routed.size() == 1);
    CHECK(fixture.driver.routed[0].find(served) != std::u16string::npos);
    CHECK(fixture.driver.buffer[0] == 2);
    CHECK(fixture.driver.buffer[2] == 0x34);
    CHECK(fixture.driver.askedForAll == 1);

    // A store that the driver refuses and names none of stays refused, and the driver is asked for all it holds
    // once only.
    SETUP_VARIABLE_RECORD unknown{
        .guid = "0BADF00D-0000-4000-8000-000000000001"_guid, .handle = fixture.driver.hii, .size = 2};
    CopyText(unknown.name, u"Unknown");
    CHECK(ReadVariableViaConfig(unknown, 0, 1, read) == EFI_NOT_FOUND);
    CHECK(ReadVariableViaConfig(unknown, 0, 1, read) == EFI_NOT_FOUND);
    CHECK(WriteVariableViaConfig(unknown, std::span{&two, 1}) == EFI_NOT_FOUND);
    CHECK(fixture.driver.askedForAll == 2);
}

TEST_CASE("a page is saved with one write per variable, and discarded from what is stored")
{
    Builder forms;
    forms.FormSet(TestFormSet, FormSetTitle).VarStore(1, 16, "TestStore");
    forms.Form(1, 2).OneOf({.prompt = 3, .id = ChoiceA, .varStore = 1}).Option(14, 0, 0, 0).Option(15, 0, 0, 1).End();
    forms.Numeric({.prompt = 13, .id = NumberB, .varStore = 1, .offset = 2}, 0, 1000, 1, 1).End();
    forms.Ref({.prompt = 3, .id = 0x70}, 2).End();
    forms.Form(2, 2).Numeric({.prompt = 3, .id = 0x71, .varStore = 1, .offset = 4}, 0, 9, 1).End();
    forms.Ref({.prompt = 3, .id = 0x72}, 1).End().End();
    Fixture fixture{forms};
    const uint32_t store = fixture.Control(ChoiceA)->variableId;
    const uint8_t one = 1, seven = 7;
    const uint16_t number = 300;
    SetControlValue(store, 0, 1, &one);
    SetControlValue(store, 2, 2, &number);
    SetControlValue(store, 4, 1, &seven);
    fixture.driver.routed.clear();

    CHECK(SavePageValues(fixture.page) == EFI_SUCCESS);
    ClearVisitedPages();
    CHECK(fixture.driver.routed.size() == 1);
    CHECK(fixture.driver.buffer[0] == 1);
    CHECK(fixture.driver.buffer[2] == 300 % 256);
    CHECK(fixture.driver.buffer[3] == 1);
    CHECK(fixture.driver.buffer[4] == 7);

    const uint8_t two = 2, nine = 9;
    SetControlValue(store, 0, 1, &two);
    SetControlValue(store, 4, 1, &nine);
    fixture.driver.routed.clear();
    CHECK(DiscardPageValues(fixture.page) == EFI_SUCCESS);
    ClearVisitedPages();
    uint8_t value = 0;
    GetControlValue(store, 0, 1, &value);
    CHECK(value == 1);
    GetControlValue(store, 4, 1, &value);
    CHECK(value == 7);
    CHECK(fixture.driver.routed.empty());

    fixture.driver.routeStatus = EFI_WRITE_PROTECTED;
    CHECK(SavePageValues(fixture.page) == EFI_WRITE_PROTECTED);
}

TEST_CASE("a date kept in a variable keeps the current value of a field out of range")
{
    Builder forms;
    forms.Question(EFI_IFR_DATE_OP, {.prompt = 3, .id = 0x80, .varStore = 1, .offset = 8}, ifr::Body{}.U8(0)).End();
    Fixture fixture{StandardForms(forms)};
    const auto& date = *fixture.Control(0x80);
    EFI_TIME time{.Year = 2026, .Month = 6, .Day = 15};
    REQUIRE(SetDateTimeValue(date, time) == EFI_SUCCESS);
    time.Month = 13;
    time.Day = 40;
    REQUIRE(SetDateTimeValue(date, time) == EFI_SUCCESS);
    EFI_TIME read{};
    REQUIRE(GetDateTimeValue(date, read) == EFI_SUCCESS);
    CHECK(read.Year == 2026);
    CHECK(read.Month == 6);
    CHECK(read.Day == 15);
}

TEST_CASE("a reset button gives every question of its page the default of its store")
{
    Builder forms;
    forms.Numeric({.prompt = 3, .id = 0x81, .varStore = 1, .offset = 9}, 0, 99, 1)
        .Default(1, EFI_IFR_TYPE_NUM_SIZE_8, 42)
        .Default(0, EFI_IFR_TYPE_NUM_SIZE_8, 7)
        .End();
    Fixture fixture{StandardForms(forms)};
    const auto& numeric = *fixture.Control(0x81);
    const uint16_t wide = 0xFFFF;
    SetControlValue(numeric.variableId, 9, 2, &wide);
    CHECK(ApplyDefaultStore(numeric, 1) == EFI_SUCCESS);
    uint16_t value = 0;
    GetControlValue(numeric.variableId, 9, 2, &value);
    CHECK(value == 0xFF2A); // one byte of default, the neighbour untouched
}
