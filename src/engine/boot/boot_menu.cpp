#include "engine/boot/boot_menu.h"

#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_launch.h"
#include "engine/boot/boot_options.h"
#include "engine/hooks.h"
#include "engine/post/post_display.h"
#include "engine/post/post_flow.h"
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/setup_entry.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "engine/text/text_screen.h"
#include "engine/variables/variable_cache.h"
#include "generated/string_ids.h"

uint16_t BootMenuChoice;
std::span<const BOOT_NOW_ENTRY> BootNowList;

namespace {

constexpr EFI_GUID BootNowCountVendor = "052E6EB0-F240-42C5-8309-45874545C6B4"_guid;
constexpr EFI_STRING_ID HiddenItemText = 1;
constexpr size_t PostTextRows = 31;
constexpr size_t PostTextColumns = 100;

Vector<BOOT_NOW_ENTRY> Entries;

} // namespace

EFI_STATUS BuildBootNowList()
{
    PrepareSetupEntry();
    const uint16_t count = CountBootEntries();
    WriteVariable(u"BootNowCount", BootNowCountVendor, VolatileVariable, BytesOf(count));
    if (const EFI_STATUS status = LoadVariableCache(StandardDefaults.get()); EFI_ERROR(status))
        return status;
    SetTextScreenSize(PostTextRows, PostTextColumns);
    // The count as written; a failed write leaves the entries that there are, not a guess.
    const uint16_t listed = ReadVariable<uint16_t>(u"BootNowCount", BootNowCountVendor).value_or(count);
    Entries.Clear();
    if (!Entries.Reserve(listed))
        return EFI_OUT_OF_RESOURCES;
    for (uint32_t index = 0; index < listed; ++index)
        (void)Entries.Append({GetBootEntryName(index), index});
    BootNowList = Entries;
    return EFI_SUCCESS;
}

void BootSelectedEntry()
{
    if (SetupEntryRequested)
        return;
    // A disabled choice is no choice: the enabled entries boot in their order.
    if (!IsBootEntryDisabled(BootMenuChoice, false))
        LaunchBootEntry(BootMenuChoice);
    for (const BOOT_NOW_ENTRY& entry : BootNowList) {
        if (entry.index != BootMenuChoice && !IsBootEntryDisabled(entry.index, false))
            LaunchBootEntry(entry.index);
    }
}

EFI_STATUS ShowBootPopupMenu()
{
    if (!LocateProtocol<POST_MANAGER_PROTOCOL>())
        return EFI_NOT_FOUND;
    ClearTextScreen();
    RestoreTextMode();
    Vector<MENU_ITEM> items;
    if (!items.Reserve(BootNowList.size() + 1))
        return EFI_OUT_OF_RESOURCES;
    for (const BOOT_NOW_ENTRY& entry : BootNowList) {
        MENU_ITEM item{};
        const bool hidden = IsBootEntryDisabled(entry.index, false) || (HideHiddenBootOptions && !entry.name);
        item.text = hidden ? HiddenItemText : AddStringInAllLanguages(OwnPackageList(), ViewOf(entry.name));
        (void)items.Append(item);
    }
    (void)items.Append(MENU_ITEM{.text = Str::EnterSetup});
    uint16_t selection = 0;
    const EFI_STATUS status = PostManager.ShowPostMenu(ProgramHiiHandle, Str::SelectBootDevice, Str::BootMenuHelp,
                                                       items.data(), items.size(), &selection);
    if (status == EFI_ABORTED)
        RunHook(HOOK_BOOT_MENU_DEFAULT);
    else if (EFI_ERROR(status))
        BootMenuChoice = 0;
    else if (selection == items.size() - 1)
        SetupEntryRequested = 1;
    else
        BootMenuChoice = selection;
    BootFlowValue = 0;
    WriteBootFlowVariable(0);
    return EFI_SUCCESS;
}
