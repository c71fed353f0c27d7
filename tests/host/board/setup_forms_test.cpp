/*
 * Starts the simulated board and checks the setup forms it publishes, the variables it makes for
 * them and the configuration protocol that reads and writes those variables. Extract and Route
 * send configuration strings through ConfigAccess, which starts the board if need be, and the
 * results are compared with the bytes in the simulated variable store. What a test writes stays
 * for its later steps, so their order matters. A test that needs an existing variable puts it in
 * the store before the board starts. The last test compares the generated setup data with the
 * published form package.
 */
#include "board/drivers/setup_forms.h"
#include "common/services.h"
#include "engine/setup_data.h"
#include "generated/board_forms.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/nvram.h"
#include "tests/host/support/test.h"
#include "uefi/device_path.h"

#include <cstring>
#include <string>

namespace {

// A configuration string spells a GUID byte by byte as it lies in memory, where the first three
// fields are little-endian: EC87D643 is written 43d687ec in the header below.
constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
// GUID=, NAME= and PATH= of "Setup" as the routing writes them for the board's handle.
constexpr char16_t SetupHeader[] = u"GUID=43d687eca4ebb54ba1e53f3e36b20da9&NAME=00530065007400750070"
                                   u"&PATH=01041400517d746dc3c77041b2d1f4276aa3bf677fff0400";

// Gives the stored bytes themselves, not a copy, so a test can also change a variable behind the
// board's back. A missing variable ends the test.
std::vector<uint8_t>& Stored(std::u16string_view name, const EFI_GUID& guid = SetupGuid)
{
    auto* variable = sim::FindVariable(name, guid);
    REQUIRE(variable);
    return variable->data;
}

// Starts the board before it looks up the protocol, so Extract and Route can be called first in a
// test. Repeated calls keep the variables that earlier steps wrote.
const EFI_HII_CONFIG_ACCESS_PROTOCOL& ConfigAccess()
{
    sim::StartBoard();
    const auto* access = HandleProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(board::SetupFormsHandle());
    REQUIRE(access);
    return *access;
}

struct Extracted {
    EFI_STATUS status;
    std::u16string results;
    // The distance in characters from the start of the request to where the protocol stopped.
    size_t progress;
};

Extracted Extract(const std::u16string& request)
{
    const auto& access = ConfigAccess();
    const char16_t* progress = nullptr;
    char16_t* results = nullptr;
    const EFI_STATUS status = access.ExtractConfig(&access, request.c_str(), &progress, &results);
    Extracted extracted{status, std::u16string{ViewOf(results)}, static_cast<size_t>(progress - request.c_str())};
    // The protocol allocates the results from pool and leaves them to the caller, so they are
    // freed once the text has been copied.
    if (results)
        BootServices->FreePool(results);
    return extracted;
}

// Gives the status and how far the string was taken: its full length on success, otherwise the
// start of the block or string that was refused.
std::pair<EFI_STATUS, size_t> Route(const std::u16string& configuration)
{
    const auto& access = ConfigAccess();
    const char16_t* progress = nullptr;
    const EFI_STATUS status = access.RouteConfig(&access, configuration.c_str(), &progress);
    return {status, static_cast<size_t>(progress - configuration.c_str())};
}

} // namespace

TEST_CASE("the board publishes its form sets on a handle with a device path and configuration access")
{
    sim::StartBoard();
    const EFI_HANDLE handle = board::SetupFormsHandle();
    CHECK(HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle));
    CHECK(HandleProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(handle) == &board::SetupConfigAccess);
    for (EFI_HII_HANDLE list : board::SetupFormsPackageLists()) {
        const auto* published = sim::FindPackageList(list);
        REQUIRE(published);
        CHECK(published->driver == handle);
        // English first, then the translations, each complete.
        std::string languages;
        for (const auto& package : published->strings) {
            languages += package.language + ";";
            // A language that lacks a text would have fewer entries than the first one.
            CHECK(package.texts.size() == published->strings.front().texts.size());
        }
        CHECK(languages == "en-US;fr-FR;zh-cht;chs;ja-JP;de-DE;es-ES;ru-RU;ko-KR;");
        // A package begins with three bytes of length and one of type, so byte 3 tells that the
        // forms come first.
        CHECK(published->packages.front()[3] == EFI_HII_PACKAGE_FORMS);
    }
    // The variables are there with the forms' defaults: the Normal tuning mode, and page animation on.
    CHECK(Stored(u"Setup").size() == 455);
    // Offsets 452 and 453 are 01c4 and 01c5 in the configuration strings of the tests below, and
    // the size of 455 is 01c7.
    CHECK(Stored(u"Setup")[452] == 1);
    CHECK(Stored(u"Setup")[453] == 0);
    CHECK(Stored(u"VentuConfig")[0] == 30);
}

TEST_CASE("a variable of another size keeps the bytes that fit, and one of the right size is left alone")
{
    // Both variables must be in the store before the board starts, as it checks their sizes then.
    // This one has 10 of its 40 bytes; the next has its full 56.
    sim::Variables().push_back({u"Ventu", SetupGuid, 7, std::vector<uint8_t>(10, 0xAA)});
    sim::Variables().push_back({u"VentuConfig", SetupGuid, 7, std::vector<uint8_t>(56, 0x55)});
    sim::StartBoard();
    const auto& fans = Stored(u"Ventu");
    REQUIRE(fans.size() == 40);
    CHECK(std::all_of(fans.begin(), fans.begin() + 10, [](uint8_t byte) { return byte == 0xAA; }));
    CHECK(fans[18] == 1); // the chassis fan's control takes its default, Auto
    // The size alone decides: bytes of 0x55 stay even though they are not the defaults.
    CHECK(Stored(u"VentuConfig") == std::vector<uint8_t>(56, 0x55));
}

constexpr EFI_GUID EngineGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;

TEST_CASE("the engine's settings are made with the board's defaults, and the firmware's own variables are not")
{
    sim::StartBoard();
    // Comparing all 81 bytes also shows that no setting but the last has a default other than
    // zero.
    std::vector<uint8_t> expected(81, 0);
    expected[80] = 1; // the full-screen logo
    CHECK(Stored(u"TyvUxeSetup", EngineGuid) == expected);
    CHECK(sim::FindVariable(u"TyvUxeSetup", EngineGuid)->attributes == 7);
    // Neither variable may exist after the start, as the board must not make what belongs to
    // others.
    CHECK(!sim::FindVariable(u"Timeout", EFI_GLOBAL_VARIABLE));
    CHECK(!sim::FindVariable(u"DynamicPageCount", "B63BF800-F267-4F55-9217-E97FB3B69846"_guid));
}

TEST_CASE("the engine's settings in an older layout are left for the setup driver to extend")
{
    // One byte short of the current 81. Unlike the fan variable above, it must not be filled up
    // with defaults here.
    sim::Variables().push_back({u"TyvUxeSetup", EngineGuid, 7, std::vector<uint8_t>(80, 0x33)});
    sim::StartBoard();
    CHECK(Stored(u"TyvUxeSetup", EngineGuid) == std::vector<uint8_t>(80, 0x33));
}

TEST_CASE("configuration strings read and write the blocks of a variable")
{
    const std::u16string header = SetupHeader;
    // Blocks are answered in the order asked for. Short numbers are accepted, but the answer
    // writes them with four digits, so a width of 1 comes back as 0001. The two bytes 01 00 at
    // offset 452 read as the number 0001.
    auto extracted = Extract(header + u"&OFFSET=01c4&WIDTH=0002&OFFSET=00fa&WIDTH=1");
    CHECK(extracted.status == EFI_SUCCESS);
    CHECK(extracted.results == header + u"&OFFSET=01c4&WIDTH=0002&VALUE=0001&OFFSET=00fa&WIDTH=0001&VALUE=00");

    // Values are numbers: the last byte of the block comes first.
    CHECK(Route(header + u"&OFFSET=01c4&WIDTH=2&VALUE=0203") == std::pair{EFI_SUCCESS, header.size() + 31});
    // 0203 is one number of two bytes, so its low byte 03 goes to offset 452 and its high byte 02
    // to 453.
    CHECK(Stored(u"Setup")[452] == 3);
    CHECK(Stored(u"Setup")[453] == 2);

    // Without blocks the request asks for the whole variable.
    extracted = Extract(header);
    CHECK(extracted.status == EFI_SUCCESS);
    CHECK(extracted.results.starts_with(header + u"&OFFSET=0000&WIDTH=01c7&VALUE="));
    // The offset, the width and the value's name take 12 + 11 + 7 = 30 characters, and each of the
    // 455 bytes takes two digits.
    CHECK(extracted.results.size() == header.size() + 30 + 2 * 455);

    // Without a request, every variable that goes through the board comes back, each as a string of its own.
    const auto& access = ConfigAccess();
    const char16_t* progress = nullptr;
    char16_t* results = nullptr;
    REQUIRE(access.ExtractConfig(&access, nullptr, &progress, &results) == EFI_SUCCESS);
    const std::u16string all{ViewOf(results)};
    BootServices->FreePool(results);
    // The answer for all variables begins with the same string that the request for the whole of
    // Setup gave, followed by the next variable's.
    CHECK(all.starts_with(extracted.results + u"&GUID="));
    size_t strings = 0;
    // Each string has one GUID= at its start, so counting them counts the variables. The
    // hexadecimal digits are lower case and cannot match.
    for (size_t at = all.find(u"GUID="); at != std::u16string::npos; at = all.find(u"GUID=", at + 1))
        ++strings;
    CHECK(strings == 7);

    // A request may hold several strings; each is answered in turn.
    extracted = Extract(header + u"&OFFSET=01c4&WIDTH=1&" + header + u"&OFFSET=01c5&WIDTH=1");
    // The answers are joined by & in the same way. Their values 03 and 02 are those routed earlier
    // in this test.
    CHECK(extracted.status == EFI_SUCCESS);
    CHECK(extracted.results ==
          header + u"&OFFSET=01c4&WIDTH=0001&VALUE=03&" + header + u"&OFFSET=01c5&WIDTH=0001&VALUE=02");
}

TEST_CASE("a named value is read and written by its name, as a variable of its own")
{
    constexpr EFI_GUID ValuesGuid = "5E0B6C3A-9F27-4D8E-B1A4-6C2D7E8F9A01"_guid;
    std::u16string header = u"GUID=";
    // The high half of each byte comes first, in memory order, as in SetupHeader.
    for (const uint8_t byte : BytesOf(ValuesGuid)) {
        constexpr char16_t digits[] = u"0123456789abcdef";
        header += digits[byte >> 4];
        header += digits[byte & 0x0F];
    }
    header += u"&NAME=";
    // Each character of the name becomes four digits, highest first: S is 0053.
    for (const char16_t c : std::u16string_view{u"StartupBeeps"}) {
        constexpr char16_t digits[] = u"0123456789abcdef";
        for (int shift = 12; shift >= 0; shift -= 4)
            header += digits[(c >> shift) & 0x0F];
    }
    // The path names the board's handle, which this variable shares with Setup, so that part of
    // the header can be reused.
    header += std::u16string(SetupHeader).substr(std::u16string_view{SetupHeader}.find(u"&PATH="));

    // The board made it with its default, one beep.
    auto extracted = Extract(header + u"&StartupBeeps");
    CHECK(extracted.status == EFI_SUCCESS);
    CHECK(extracted.results == header + u"&StartupBeeps=01");
    CHECK(Stored(u"StartupBeeps", ValuesGuid) == std::vector<uint8_t>{1});

    // A trailing & after the last value is accepted.
    CHECK(Route(header + u"&StartupBeeps=03&").first == EFI_SUCCESS);
    CHECK(Stored(u"StartupBeeps", ValuesGuid) == std::vector<uint8_t>{3});
    // Without a name after the header, the request asks for what the variable holds, and the
    // answer gives the name with the value.
    CHECK(Extract(header).results == header + u"&StartupBeeps=03");

    // Another name, a value too wide or no value at all is refused and writes nothing.
    for (const char16_t* wrong : {u"&StartupBeep=02", u"&StartupBeeps=0102", u"&StartupBeeps", u"&StartupBeeps=zz"}) {
        // The lengths 15, 18, 13 and 16 all differ, so the number tells which of the strings
        // failed.
        CAPTURE(std::u16string{wrong}.size());
        CHECK(Route(header + wrong).first == EFI_INVALID_PARAMETER);
    }
    CHECK(Stored(u"StartupBeeps", ValuesGuid) == std::vector<uint8_t>{3});
}

TEST_CASE("a configuration string that is not sound changes nothing and says where it went wrong")
{
    // The board has to be started first, or there would be no Setup variable to copy below.
    ConfigAccess();
    const std::u16string header = SetupHeader;
    // This has to be a copy: a reference would follow every change, and the comparison at the end
    // would always hold.
    const auto before = Stored(u"Setup");
    struct Case {
        std::u16string text;
        EFI_STATUS status;
        size_t progress;
    };
    // The name is the single character S, for which the board has no variable.
    const std::u16string otherName = u"GUID=43d687eca4ebb54ba1e53f3e36b20da9&NAME=0053&PATH=7fff0400";
    // Progress points at the & before the refused block, or at the start of a refused string. The
    // first case stops after 26 characters, since offset 01c7 is 455, one past the end; its sound
    // first block must not be written either. In the second, 454 + 2 = 456 also passes the end. In
    // the sixth, the unknown string starts at 27, after one block and the & that joins the two.
    const Case cases[] = {
        {header + u"&OFFSET=0&WIDTH=1&VALUE=01&OFFSET=01c7&WIDTH=1&VALUE=01", EFI_INVALID_PARAMETER,
         header.size() + 26},
        {header + u"&OFFSET=01c6&WIDTH=2&VALUE=0101", EFI_INVALID_PARAMETER, header.size()},
        {header + u"&OFFSET=0&WIDTH=1&VALUE=0102", EFI_INVALID_PARAMETER, header.size()},
        {header + u"&OFFSET=0&WIDTH=0&VALUE=", EFI_INVALID_PARAMETER, header.size()},
        {header + u"&OFFSET=zz&WIDTH=1&VALUE=01", EFI_INVALID_PARAMETER, header.size()},
        {otherName + u"&OFFSET=0&WIDTH=1&VALUE=01", EFI_NOT_FOUND, 0},
        {header + u"&OFFSET=0&WIDTH=1&VALUE=01&" + otherName, EFI_NOT_FOUND, header.size() + 27},
        {u"NAME=0053", EFI_INVALID_PARAMETER, 0},
    };
    for (const Case& each : cases) {
        CAPTURE(ToUtf8(each.text));
        CHECK(Route(each.text) == std::pair{each.status, each.progress});
    }
    CHECK(Stored(u"Setup") == before);
    CHECK(Extract(header + u"&OFFSET=01c7&WIDTH=1").status == EFI_INVALID_PARAMETER);
}

TEST_CASE("restoring the fan defaults rewrites their variable and has the form read it again")
{
    const auto& access = ConfigAccess();
    // The default is 1, so a restore that did nothing would show at the end.
    Stored(u"Ventu")[0] = 0;
    EFI_IFR_TYPE_VALUE value{};
    auto request = EFI_BROWSER_ACTION_REQUEST_NONE;
    const auto restore = static_cast<EFI_QUESTION_ID>(board::SetupQuestion::RestoreFans);
    // Only a change of this very question may restore the defaults. Another action or an unknown
    // question is refused and leaves the request as it was.
    CHECK(access.Callback(&access, EFI_BROWSER_ACTION_FORM_OPEN, restore, 0, &value, &request) == EFI_UNSUPPORTED);
    CHECK(access.Callback(&access, EFI_BROWSER_ACTION_CHANGED, restore + 1000, 0, &value, &request) == EFI_UNSUPPORTED);
    CHECK(request == EFI_BROWSER_ACTION_REQUEST_NONE);
    CHECK(access.Callback(&access, EFI_BROWSER_ACTION_CHANGED, restore, EFI_IFR_TYPE_ACTION, &value, &request) ==
          EFI_SUCCESS);
    // The callback changes the stored variable, not the browser's copy. Discarding the form makes
    // the browser read the new values instead of saving its old ones over them.
    CHECK(request == EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD);
    CHECK(Stored(u"Ventu")[0] == 1);
}

TEST_CASE("the static setup data describes the forms that the board publishes")
{
    sim::StartBoard();
    StaticSetupData data;
    const auto blob = sim::ReadHostFile("generated/setup_data.bin");
    constexpr EFI_GUID tag = "FE612B72-203C-47B1-8560-A66D946EB371"_guid;
    // The tag goes in front of the tables, so the section must be put together in this order
    // before LocateSetupTables runs.
    REQUIRE(data.section.AppendRange(BytesOf(tag)));
    REQUIRE(data.section.AppendRange(blob));
    REQUIRE(LocateSetupTables(data) == EFI_SUCCESS);

    const auto* list = sim::FindPackageList(board::SetupFormsPackageLists()[0]);
    REQUIRE(list);
    const auto& forms = list->packages.front();
    REQUIRE(data.packageLengths.size() == 1);
    CHECK(data.packageLengths[0].length == forms.size());
    // The form set's GUID follows 4 bytes of package header and 2 of opcode header, hence offset
    // 6.
    CHECK(std::memcmp(&data.formSets[1]->guid, forms.data() + 6, sizeof(EFI_GUID)) == 0);

    // The root page links to the board's first form, whose page is the parent of the tabs.
    REQUIRE(data.pages.size() > 10);
    const auto& root = *data.pages[0];
    CHECK((root.pageId == 0 && root.controlCount == 1 && (root.flags & PageTopLevel)));
    const auto& link = data.ControlAt(root.controlOffsets[0]);
    CHECK((link.type == ControlType::Submenu && link.destinationPageId == 1));
    CHECK(data.pages[1]->formId == 10001);
    std::vector<uint16_t> tabs;
    for (const auto* page : data.pages) {
        // The tabs are the direct children of page 1 that are not top-level pages. The list keeps
        // the order of the pages, and the comparison checks that order too.
        if (page->parentPageId == 1 && !(page->flags & PageTopLevel))
            tabs.push_back(page->formId);
    }
    CHECK(tabs == std::vector<uint16_t>{10003, 10004, 10009, 10010, 10013, 10015, 10017, 10018});

    // Each control's op lies in the package, and a question's op carries the control's question id.
    size_t questions = 0;
    for (const auto* page : data.pages) {
        std::vector<uint16_t> numbers;
        // The root page is left out here; its one link was checked above.
        for (uint32_t i = 0; i < page->controlCount && page->pageId != 0; ++i) {
            const auto& control = data.ControlAt(page->controlOffsets[i]);
            // In this data the field holds an offset into the form package, not an address, and
            // must not be followed as a pointer.
            const auto offset = reinterpret_cast<uintptr_t>(control.questionOp);
            REQUIRE(offset + 2 <= forms.size());
            CHECK(control.pageId == page->pageId);
            if (control.questionId) {
                uint16_t questionId = 0;
                // The question id comes after the opcode header, the prompt and the help, of two
                // bytes each. It is copied because the offset need not be aligned.
                std::memcpy(&questionId, forms.data() + offset + 6, sizeof(questionId));
                CHECK(questionId == control.questionId);
                ++questions;
            }
            if (control.conditionOp) {
                // The condition is stored as a signed distance from the control's own op and must
                // lead backwards: an op at 100 with a distance of -20 has its condition at 80.
                const auto condition = static_cast<intptr_t>(offset) + reinterpret_cast<intptr_t>(control.conditionOp);
                REQUIRE((condition > 0 && static_cast<size_t>(condition) < offset));
                // 0x0A is the opcode for suppress-if and 0x19 the one for gray-out-if.
                CHECK((forms[condition] == 0x0A || forms[condition] == 0x19));
            }
            // Control numbers may repeat between pages but not within one, so the list starts
            // empty for each page.
            CHECK(std::ranges::find(numbers, control.controlNumber) == numbers.end());
            numbers.push_back(control.controlNumber);
        }
    }
    // Without this, data with no questions at all would pass the loop above.
    CHECK(questions > 50);

    // The variables: the engine's at their ids, then the board's, "Setup" first. Id 0 is never written.
    REQUIRE(data.variables.size() > 26);
    CHECK((data.variables[0]->flags & VariableReadOnly));
    CHECK(ViewOf(data.variables[26]->name) == u"Setup");
    CHECK(data.variables[26]->size == 455);
    CHECK(ViewOf(data.variables[5]->name) == u"TyvUxeSetup");
    // The flags are compared as a whole, so no other flag may be set beside this one.
    CHECK(data.variables[5]->flags == VariableDirect);
    REQUIRE(data.specialControls.size() == 7);
    CHECK(data.specialControls[0]->kind == SpecialKind::ExitAction);
    CHECK(data.specialControls[1]->kind == SpecialKind::FormSetEntry);
    // The boot order question and the override links, the links booting what they name.
    CHECK(data.specialControls[2]->kind == SpecialKind::BootOrderEntry);
    CHECK(data.specialControls[3]->kind == SpecialKind::BootOrderEntry);
    // The question and the links share one kind; this flag is what marks the link as acting by
    // itself.
    CHECK((data.specialControls[3]->flags & SpecialActsByKind));
    // The health drivers' links and their devices' rows, which act as their states ask.
    CHECK(data.specialControls[4]->kind == SpecialKind::HealthDriver);
    CHECK(data.specialControls[5]->kind == SpecialKind::HealthController);
    CHECK((data.specialControls[5]->flags & SpecialActsByKind));
    CHECK(data.specialControls[6]->kind == SpecialKind::DriveSecurity);
}
