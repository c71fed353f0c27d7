// The POST manager's members as another driver calls them.
#include "common/services.h"
#include "engine/boot/firmware_version.h"
#include "engine/post/post_hot_keys.h"
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/text/languages.h"
#include "protocols/setup_shared_data.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

#include <string_view>
#include <vector>

namespace {

POST_MANAGER_PROTOCOL& Installed()
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    auto* manager = LocateProtocol<POST_MANAGER_PROTOCOL>();
    REQUIRE(manager);
    return *manager;
}

} // namespace

TEST_CASE("the cursor stays on the screen, and the text members refuse while setup runs")
{
    POST_MANAGER_PROTOCOL& manager = Installed();
    size_t columns = 0;
    size_t rows = 0;
    SystemTable->ConOut->QueryMode(SystemTable->ConOut, static_cast<size_t>(SystemTable->ConOut->Mode->Mode), &columns,
                                   &rows);
    CHECK(manager.SetPostCursor(columns, 0) == EFI_UNSUPPORTED);
    CHECK(manager.SetPostCursor(columns - 1, rows - 1) == EFI_SUCCESS);
    uint64_t column = 0;
    uint64_t row = 0;
    CHECK(manager.GetPostCursor(&column, nullptr) == EFI_INVALID_PARAMETER);
    CHECK(manager.GetPostCursor(&column, &row) == EFI_SUCCESS);
    CHECK((column == columns - 1 && row == rows - 1));

    CHECK(manager.PrintPostText(u"x", 0) == EFI_UNSUPPORTED);
    PostTextEnabled = 0;
    CHECK(manager.PrintPostLine(u"x") == EFI_UNSUPPORTED);
    PostTextEnabled = 1;
    CHECK(manager.QueryPostStatus() == static_cast<uint32_t>(POST_STATUS));
    CHECK(manager.ShowPostMenu(nullptr, 0, 0, nullptr, 0, nullptr) == EFI_NOT_READY);
}

TEST_CASE("the progress bar's steps divide its width, and no steps is refused")
{
    POST_MANAGER_PROTOCOL& manager = Installed();
    CHECK(manager.StepProgressBar() == EFI_UNSUPPORTED);
    CHECK(manager.StartProgressBar(10, 20, 100, 8, 0) == EFI_INVALID_PARAMETER);
    CHECK(manager.StartProgressBar(10, 20, 100, 8, 3) == EFI_SUCCESS);
    CHECK((ProgressBar.stepWidth == 33 && ProgressBar.width == 99 && ProgressBar.started));
    CHECK(*ProgressBar.fill == 0x00C0C0C0);
    CHECK(manager.StartProgressBar(0, 0, 50, 8, 5) == EFI_SUCCESS);
    CHECK(manager.StepProgressBar() == EFI_SUCCESS);
}

TEST_CASE("without a console the screen members are not ready, and the status still answers")
{
    POST_MANAGER_PROTOCOL& manager = Installed();
    auto* console = std::exchange(SystemTable->ConOut, nullptr);
    CHECK(manager.PrintPostLine(u"x") == EFI_NOT_READY);
    uint8_t answer = 0;
    CHECK(manager.ShowPostMessageBox(u"t", u"m", 1, &answer) == EFI_NOT_READY);
    CHECK(manager.QueryPostStatus() == static_cast<uint32_t>(POST_STATUS));
    SystemTable->ConOut = console;
}

TEST_CASE("a request to boot to the firmware's setup becomes boot flow 4, once")
{
    sim::StartBoard();
    fixture::SeedVariable(u"OsIndications", EFI_GLOBAL_VARIABLE, {5, 0, 0, 0, 0, 0, 0, 0}, 7);
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    CHECK(sim::FindVariable(u"OsIndications", EFI_GLOBAL_VARIABLE)->data ==
          std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0});
    CHECK(sim::FindVariable(u"OsIndicationsSupported", EFI_GLOBAL_VARIABLE)->data[0] == 1);
    CHECK(sim::FindVariable(u"BootFlow", fixture::BootFlowVendor)->data == std::vector<uint8_t>{4, 0, 0, 0});
}

TEST_CASE("a click means escape, select or a pointer action by its kind, the colours are the engine's")
{
    const std::pair<uint32_t, CONTROL_ACTION> kinds[] = {
        {1, CONTROL_ACTION::Escape},      {2, CONTROL_ACTION::PointerMove}, {4, CONTROL_ACTION::Select},
        {6, CONTROL_ACTION::PointerDown}, {9, CONTROL_ACTION::PointerUp},   {3, CONTROL_ACTION::None}};
    for (const auto& [kind, action] : kinds) {
        PointerEventRecord event{};
        event.kind = kind;
        CHECK(MapClickToAction(event) == action);
    }
    uint8_t first = 0;
    uint8_t last = 0;
    ControlColors colors{};
    colors.colors[0] = &first;
    colors.colors[14] = &last;
    CHECK(GetControlColors(colors) == EFI_SUCCESS);
    CHECK((first == 0x70 && last == 0x10));
}

TEST_CASE("a version text makes its numbers of its digits, and anything else is refused")
{
    const auto version = ParseFirmwareVersion("1.14.1030.2020");
    REQUIRE(version);
    CHECK((version->major == 1 && version->minor == 0x14 && version->build == 0x1030 && version->year == 0x2020));
    for (const std::string_view bad : {"1.14.1030.202", "1.1a.1030.2020", "", "x.14.1030.2020"})
        CHECK(!ParseFirmwareVersion(bad));
    CHECK(FallbackFirmwareVersion().build == 0x1030);
}

namespace {

struct HandedItem {
    size_t index;
    void* item;
    void* sizeOrItem;
};
std::vector<HandedItem> Handed;

EFI_STATUS RecordItem(size_t index, uint8_t direction, void* item, void* sizeOrItem)
{
    CHECK(direction == 1);
    Handed.push_back({index, item, sizeOrItem});
    return EFI_SUCCESS;
}

EFI_STATUS InitializeNothing(EFI_HANDLE, void*)
{
    return EFI_SUCCESS;
}

} // namespace

TEST_CASE("another driver's display services are handed the engine's items in order, the language table among them")
{
    (void)Installed();
    SETUP_SHARED_DATA_PROTOCOL shared{};
    shared.SetSharedItem = RecordItem;
    shared.Initialize = InitializeNothing;
    EFI_HANDLE handle = nullptr;
    REQUIRE(BootServices->InstallProtocolInterface(&handle, &SETUP_SHARED_DATA_PROTOCOL::Guid, EFI_NATIVE_INTERFACE,
                                                   &shared) == EFI_SUCCESS);
    InitLanguageTable();
    REQUIRE(!LanguageTable.empty());
    Handed.clear();
    CHECK(ConnectSharedDataProtocol() == EFI_SUCCESS);
    std::vector<size_t> indexes;
    for (const HandedItem& item : Handed)
        indexes.push_back(item.index);
    CHECK(indexes == std::vector<size_t>{0, 3, 4, 5, 6, 7, 8, 9, 12, 13});

    // The language item points at the engine's table pointer and count, which follow the table.
    const HandedItem& languages = Handed[1];
    const auto* table = *static_cast<SHARED_LANGUAGE_ENTRY* const*>(languages.item);
    const size_t count = *static_cast<const size_t*>(languages.sizeOrItem);
    REQUIRE(count == LanguageTable.size());
    REQUIRE(table);
    for (size_t row = 0; row < count; ++row) {
        CHECK(std::string_view{table[row].code} == LanguageTable[row].code.View());
        CHECK(std::u16string_view{table[row].wideCode} == LanguageTable[row].wideCode.View());
        CHECK(table[row].nameId == LanguageTable[row].nameId);
    }
    CHECK(std::u16string_view{table[0].name} == u"English");
    REQUIRE(BootServices->UninstallProtocolInterface(handle, &SETUP_SHARED_DATA_PROTOCOL::Guid, &shared) ==
            EFI_SUCCESS);
}
