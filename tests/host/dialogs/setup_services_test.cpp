#include "common/services.h"
#include "engine/hooks.h"
#include "engine/setup_services.h"
#include "engine/variables/variable_cache.h"
#include "frontend/dialogs/dialog_services.h"
#include "frontend/dialogs/edit_box.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/widget_events.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/support/test.h"
#include "uefi/simple_file_system.h"

namespace {

constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;

SETUP_SERVICES_PROTOCOL* Open()
{
    RunHook(HOOK_SETUP_ENTERED);
    auto* services = LocateProtocol<SETUP_SERVICES_PROTOCOL>();
    REQUIRE(services);
    return services;
}

} // namespace

TEST_CASE("opening the advanced setup twice leaves one protocol on the image")
{
    DialogFixture screen;
    RunHook(HOOK_SETUP_ENTERED);
    RunHook(HOOK_SETUP_ENTERED);
    const auto handles = LocateHandles(SETUP_SERVICES_PROTOCOL::Guid);
    REQUIRE(handles.size() == 1);
    CHECK(handles[0] == ImageHandle);
}

TEST_CASE("a cached variable is found by exact name and vendor, and nothing is handed out after teardown")
{
    DialogFixture screen;
    SETUP_SERVICES_PROTOCOL* services = Open();
    REQUIRE(LoadVariableCache() == EFI_SUCCESS);
    // The model fills the form sets' variables; here the working value is set by hand.
    uint32_t setup = 0;
    while (setup < VariableCount() && ViewOf(FindVariableRecord(setup)->name) != u"Setup")
        ++setup;
    REQUIRE(setup < VariableCount());
    REQUIRE(VariableCache->Entry(setup)->value.Resize(455));
    void* buffer = nullptr;
    size_t size = 0;
    CHECK(services->FindCachedVariable(u"Setup", &SetupGuid, &buffer, &size) == EFI_SUCCESS);
    CHECK(buffer == VariableCache->Entry(setup)->value.data());
    CHECK(size == 455);
    CHECK(services->FindCachedVariable(u"setup", &SetupGuid, &buffer, &size) == EFI_NOT_FOUND);
    const EFI_GUID other = "C05FBA7D-7A92-49E0-BCEE-233B14DCA803"_guid;
    CHECK(services->FindCachedVariable(u"Setup", &other, &buffer, &size) == EFI_NOT_FOUND);
    SETUP_VARIABLE_CACHE_VIEW view{};
    CHECK(services->GetVariableCache(&view) == EFI_SUCCESS);
    CHECK(view.cache == VariableCache.get());

    FreeVariableCache();
    CHECK(services->FindCachedVariable(u"Setup", &SetupGuid, &buffer, &size) == EFI_NOT_FOUND);
    CHECK(services->GetVariableCache(&view) == EFI_NOT_FOUND);
    CHECK(view.cache == nullptr);
    CHECK(view.variables == nullptr);
}

TEST_CASE("the services' boxes are the graphical ones while the setup runs")
{
    DialogFixture screen;
    SETUP_SERVICES_PROTOCOL* services = Open();
    SETUP_SERVICES_MESSAGE message{0, 48, nullptr, 49};
    char16_t buffer[5] = u"ab";
    CHECK(services->ShowServiceMessageBox(nullptr, 0, 0, buffer, 4) == EFI_NOT_READY);

    REQUIRE(StartDialogs() == EFI_SUCCESS);
    auto* manager = LocateProtocol<POST_MANAGER_PROTOCOL>();
    REQUIRE(manager);
    ServeDialogMembers(*manager);
    screen.steps = {
        [] { Press(MessageBoxPage, MessageBoxCancelId); },
        [] {
            PAGE_NODE* field = FindNodeByOwnId(EditBoxPage, EditBoxFieldId);
            char16_t typed[] = u"wxyz!";
            field->item->Layout()->second(field->item, typed);
        },
    };
    CHECK(services->ShowHiiMessageBox(&message, MessageBoxOkCancel) == 1);
    CHECK(screen.shown.front() == MessageBoxPage);
    CHECK(services->ShowServiceMessageBox(nullptr, 0, 0, buffer, 4) == EFI_SUCCESS);
    CHECK(std::u16string_view{buffer} == u"wxyz");
    CHECK(services->ShowHiiMessageBox(nullptr, 1) == 0xFF);
}

TEST_CASE("the profile popup without a volume says so and leaves the page alone")
{
    DialogFixture screen;
    SETUP_SERVICES_PROTOCOL* services = Open();
    REQUIRE(StartDialogs() == EFI_SUCCESS);
    REQUIRE(LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid).empty());
    PAGE_NODE* page = CurrentPageRoot;
    EFI_STRING_ID title = 0;
    screen.steps = {[&] {
        title = TextOf(MessageBoxPage, MessageBoxTitleId);
        Press(MessageBoxPage, MessageBoxOkId);
    }};
    CHECK(services->LaunchOcProfile(nullptr) == EFI_LOAD_ERROR);
    CHECK(title == 6144);
    CHECK(CurrentPageRoot == page);
}
