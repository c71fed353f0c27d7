#include "engine/post/boot_flow.h"

#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_launch.h"
#include "engine/exit_messages.h"
#include "engine/forms/controls/popup_string_control.h"
#include "engine/post/console_setup.h"
#include "engine/post/password_state.h"
#include "engine/post/post_display.h"
#include "engine/post/post_flow.h"
#include "engine/post/post_state.h"
#include "engine/post/program_strings.h"
#include "engine/setup_data.h"
#include "engine/text/strings.h"
#include "engine/text/text_screen.h"

#include <array>

namespace {

constexpr EFI_GUID TpmBootFlowVendor = "B6460A49-0AC1-484F-AE58-F16EB239DB3D"_guid;
constexpr EFI_GUID SignalBetweenFallbacks = "06449BC5-4494-4F8C-8773-1D2464C0E7EC"_guid;
constexpr EFI_GUID FallbackBootFile = "C57AD6B7-0515-40A8-9D21-551652854E37"_guid;

EFI_STATUS DrawBoardBootPicture(const BOOT_FLOW_ENTRY&)
{
    DrawBoardPicture();
    return EFI_SUCCESS;
}

// value, class, subclass, form id, message, seconds, opens page, keeps result, fallback not started,
// fallback boots removable media, no setup, callback
constexpr auto BootFlowTable = std::to_array<BOOT_FLOW_ENTRY>({
    {BootFlowNone, 0, 0, 0, 0, 0, false, true, false, false, false, nullptr},
    {BootFlowUpdateUtility, 1, 0, 0x2714, 0, 0, true, true, false, false, false, nullptr},
    {BootFlowUpdateUtility2, 1, 0, 0x2714, 0, 0, true, true, false, false, false, nullptr},
    {BootFlowFirmwareUpdatePage, 0xF00C, 0, 1, 0, 0, true, false, false, true, false, nullptr},
    {BootFlowPage40, 0x40, 0, 1, 0, 0, true, true, false, true, false, nullptr},
    {BootFlowPage79, 0x79, 0, 1, 0, 0, true, true, false, true, false, nullptr},
    {BootFlowFirmwareUi, 1, 0, 0x2714, 0, 0, true, true, false, true, false, nullptr},
    {BootFlowBoardPicture, 0, 0, 0, 0, 0, false, true, false, false, false, DrawBoardBootPicture},
    {BootFlowHotKeyBoot, 0, 0, 0, 0, 0, false, true, false, false, false, BootHotKeyOption},
    {BootFlowBootMenu, 0, 0, 0, 0, 0, false, true, false, false, false, RequestBootMenu},
    {BootFlowReserved1005, 0, 0, 0, 0, 0, false, true, false, false, false, nullptr},
    {BootFlowNoOption, 0, 0, 0, 0, 0, false, true, true, false, true, nullptr},
    {BootFlowSingleBoot, 0, 0, 0, 0, 0, false, true, false, true, true, EnterSingleBootFlow},
});

constexpr uint64_t SecondsInTimerUnits = 10'000'000;

// The message a boot-flow request shows, until its time is up or the next one takes its place.
struct BootFlowMessage {
    EXIT_CONFIRM_MESSAGE text{0, 0, 0, UINT64_MAX, 0, 0, 0};
    UI_OBJECT* control = nullptr;
    Event timer;
};
BootFlowMessage Message;

// The text screen at the console's own size, cleared; 80 x 24 when the console cannot say.
void PrepareMessageScreen(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console)
{
    console.Reset(&console, false);
    size_t columns = 0;
    size_t rows = 0;
    if (!console.Mode ||
        EFI_ERROR(console.QueryMode(&console, static_cast<size_t>(console.Mode->Mode), &columns, &rows))) {
        columns = 80;
        rows = 24;
    }
    SetTextScreenSize(rows, columns);
    ClearTextScreen();
}

} // namespace

void ShowBootFlowMessage(const BOOT_FLOW_ENTRY& row)
{
    SetConsoleScreenMode(EfiConsoleControlScreenText);
    auto* console = SystemTable->ConOut;
    if (!console)
        return;
    PrepareMessageScreen(*console);
    CloseBootFlowMessage(nullptr, nullptr);
    if (EFI_ERROR(ConstructPopupString(&Message.control)))
        return;
    Message.text.message = row.message;
    SETUP_CONTROL_RECORD record{};
    record.handle = OwnPackageList();
    record.flags = ControlLoadable;
    record.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(&Message.text);
    if (EFI_ERROR(Message.control->methods->LoadRecord(Message.control, &record))) {
        CloseBootFlowMessage(nullptr, nullptr);
        return;
    }
    // A message without buttons, which no key answers.
    PopupStringMethods.SetButtonMode(Message.control, 0);
    Message.control->methods->Paint(Message.control);
    if (row.messageSeconds != 0)
        CreateTimer(Message.timer, CloseBootFlowMessage, nullptr, TimerRelative,
                    row.messageSeconds * SecondsInTimerUnits, TPL_CALLBACK);
}

void CloseBootFlowMessage(EFI_EVENT, void*)
{
    if (UI_OBJECT* control = std::exchange(Message.control, nullptr))
        control->methods->Release(control, true);
    Message.timer.Close();
}

bool BootFlowMessageShown()
{
    return Message.control != nullptr;
}

const BOOT_FLOW_ENTRY* FindBootFlowEntry()
{
    uint32_t flow = ReadBootFlowVariable();
    if (const uint32_t tpm = ReadVariable<uint32_t>(u"TPMBootFlow", TpmBootFlowVendor).value_or(0))
        flow = tpm;
    const auto row = std::ranges::find(BootFlowTable, flow, &BOOT_FLOW_ENTRY::value);
    return row == BootFlowTable.end() ? nullptr : &*row;
}

EFI_STATUS DispatchBootFlow()
{
    const BOOT_FLOW_ENTRY* row = FindBootFlowEntry();
    if (!row)
        return EFI_SUCCESS;
    EFI_STATUS result = row->callback ? row->callback(*row) : EFI_SUCCESS;
    if (!row->keepsResult)
        result = EFI_UNSUPPORTED;
    if (row->message != 0)
        ShowBootFlowMessage(*row);
    if (row->opensPage && row->formSetClass != 0)
        OpenBootFlowPage(*row);
    if (row->noSetup) {
        SetupEntryRequested = 0;
        result = EFI_NOT_STARTED;
    }
    return result;
}

EFI_STATUS RunBootFlowFallback()
{
    const BOOT_FLOW_ENTRY* row = FindBootFlowEntry();
    if (!row)
        return EFI_SUCCESS;
    if (row->formSetClass != 0) {
        OpenBootFlowPage(*row);
        return EFI_NOT_STARTED;
    }
    if (row->fallbackBootsRemovable) {
        LaunchFileOnDevices(RemovableMediaBootFile);
        SignalProtocolGuid(SignalBetweenFallbacks);
        LaunchFirmwareVolumeFile(FallbackBootFile);
    }
    return row->fallbackNotStarted ? EFI_NOT_STARTED : EFI_UNSUPPORTED;
}

void OpenBootFlowPage(const BOOT_FLOW_ENTRY& row)
{
    for (uint32_t index = 0; index < SetupData.pages.size(); ++index) {
        const SETUP_PAGE_RECORD& page = *SetupData.pages[index];
        if (page.formSetIndex >= SetupData.formSets.size())
            continue;
        const FORMSET_LIST_RECORD& formSet = *SetupData.formSets[page.formSetIndex];
        if (formSet.formSetClass == row.formSetClass && formSet.subclass == row.subclass &&
            page.formId == static_cast<uint16_t>(row.formId)) {
            SetupEntryRequested = 1;
            SetupStartPage = index;
            return;
        }
    }
}

EFI_STATUS RequestBootMenu(const BOOT_FLOW_ENTRY&)
{
    const uint32_t passwords = PasswordState();
    const bool user = passwords & PasswordUserSet;
    const bool administrator = passwords & PasswordAdministratorSet;
    // A user without administrator rights may not pick a boot device.
    if ((user && !administrator) || (user && administrator && SystemAccessLevel == AccessLevel::User))
        return EFI_SUCCESS;
    POST_STATUS = PostPhase::BootMenuRequested;
    SetupEntryRequested = 1;
    return EFI_SUCCESS;
}

EFI_STATUS BootHotKeyOption(const BOOT_FLOW_ENTRY&)
{
    if (HotKeyBootOption == NoHotKeyBootOption)
        return EFI_NOT_FOUND;
    return LaunchBootOption(static_cast<uint16_t>(HotKeyBootOption));
}

EFI_STATUS EnterSingleBootFlow(const BOOT_FLOW_ENTRY&)
{
    BootFlowValue = BootFlowSingleBoot;
    return EFI_SUCCESS;
}
