#include "engine/boot/boot_menu.h"

#include "common/format.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_launch.h"
#include "engine/boot/boot_options.h"
#include "engine/hooks.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_display.h"
#include "engine/post/post_flow.h"
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/setup_entry.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_output.h"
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

// The "BBS MENU" of the text screen: a title box, and below it a window of at most eight names.
constexpr int32_t MenuColumn = 17;
constexpr int32_t MenuWidth = 35;
constexpr int32_t TitleRow = 7;
constexpr int32_t WindowRow = 9;
constexpr int32_t FirstLine = 10;
constexpr int32_t NameColumn = 20;
constexpr int32_t MarkColumn = 50;
constexpr size_t WindowLines = 8;
constexpr size_t NameRoom = 28;
constexpr size_t ShortenedLength = 25;
constexpr uint8_t NameAttribute = 0x07;
constexpr uint8_t SelectedAttribute = 0x0F;

struct TextBootMenu {
    Vector<WideString> names;
    size_t visible = 0;
    size_t top = 0;  // the entry on the window's first line
    size_t line = 0; // the highlighted line
    size_t Selected() const { return top + line; }
};

void DrawMenuLine(const TextBootMenu& menu, size_t line, uint8_t attribute)
{
    WideView name = menu.names[menu.top + line];
    // Padded, so that a shorter name covers a longer one.
    char16_t text[NameRoom + 1] = {};
    std::fill_n(text, NameRoom, u' ');
    std::copy_n(name.data(), std::min(name.size(), NameRoom), text);
    WriteTextAt(NameColumn, FirstLine + static_cast<int32_t>(line), text, attribute);
}

void DrawBootMenuScrollMarks(const TextBootMenu& menu)
{
    const bool above = menu.top > 0;
    const bool below = menu.top + menu.visible < menu.names.size();
    WriteTextAt(MarkColumn, FirstLine, above ? u"\u25B2" : u" ", NameAttribute);
    WriteTextAt(MarkColumn, FirstLine + static_cast<int32_t>(menu.visible) - 1, below ? u"\u25BC" : u" ",
                NameAttribute);
}

void MoveBootMenuHighlight(TextBootMenu& menu, size_t line)
{
    DrawMenuLine(menu, menu.line, NameAttribute);
    menu.line = line;
    DrawMenuLine(menu, menu.line, SelectedAttribute);
}

void RedrawBootMenuWindow(const TextBootMenu& menu)
{
    for (size_t line = 0; line < menu.visible; ++line)
        DrawMenuLine(menu, line, line == menu.line ? SelectedAttribute : NameAttribute);
    DrawBootMenuScrollMarks(menu);
}

void ScrollBootMenuUp(TextBootMenu& menu)
{
    --menu.top;
    RedrawBootMenuWindow(menu);
}

void ScrollBootMenuDown(TextBootMenu& menu)
{
    ++menu.top;
    RedrawBootMenuWindow(menu);
}

// The flush writes only the rows whose cells changed.
void FlushBootMenu()
{
    MarkAllRowsDirty();
    FlushScreenBuffer();
}

void DrawTextBootMenu(const TextBootMenu& menu)
{
    WriteTextAt(30, 8, GetHiiString(OwnPackageList(), Str::TextBootMenuTitle), SelectedAttribute);
    DrawBoxFrame(MenuColumn, TitleRow, MenuWidth, 3);
    for (size_t line = 0; line < menu.visible; ++line)
        DrawMenuLine(menu, line, NameAttribute);
    DrawBoxFrame(MenuColumn, WindowRow, MenuWidth, static_cast<int32_t>(menu.visible) + 2);
    if (menu.visible > 0)
        DrawMenuLine(menu, 0, SelectedAttribute);
    if (TextScreen.rows > 9) {
        WriteTextAt(MenuColumn + MenuWidth - 1, WindowRow, u"\u2524", NameAttribute);
        WriteTextAt(MenuColumn, WindowRow, u"\u251C", NameAttribute);
    }
    if (menu.names.size() > WindowLines)
        WriteTextAt(MarkColumn, FirstLine + static_cast<int32_t>(menu.visible) - 1, u"\u25BC", NameAttribute);
}

// Waits on the key event where the level allows, and polls where it does not.
EFI_INPUT_KEY WaitForConsoleKey(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input)
{
    constexpr uint64_t PollMicroseconds = 10'000;
    EFI_INPUT_KEY key{};
    while (EFI_ERROR(input->ReadKeyStroke(input, &key))) {
        size_t index = 0;
        EFI_EVENT event = input->WaitForKey;
        if (!event || EFI_ERROR(BootServices->WaitForEvent(1, &event, &index)))
            BootServices->Stall(PollMicroseconds);
    }
    return key;
}

} // namespace

Vector<WideString> ShortenBootMenuNames(std::span<const BOOT_NOW_ENTRY> entries)
{
    Vector<WideString> names;
    if (!names.Reserve(entries.size()))
        return {};
    for (const BOOT_NOW_ENTRY& entry : entries) {
        const WideView name = entry.name ? WideView{entry.name} : WideView{};
        WideString shown = name.size() > NameRoom
                               ? FormatText(u"%s...", WideString::Copy(name.substr(0, ShortenedLength)))
                               : WideString::Copy(name);
        if (!shown || !names.Append(std::move(shown)))
            return {};
    }
    return names;
}

void ShowTextBootMenu()
{
    auto* console = SystemTable->ConOut;
    auto* input = SystemTable->ConIn;
    if (!console || !input)
        return;
    RestoreTextMode();
    ClearGraphicsScreen();
    ResetTextScreen(NameAttribute);
    TextBootMenu menu;
    menu.names = ShortenBootMenuNames(BootNowList);
    if (menu.names.size() != BootNowList.size())
        return;
    menu.visible = std::min(menu.names.size(), WindowLines);
    DrawTextBootMenu(menu);
    console->SetCursorPosition(console, NameColumn, FirstLine);
    FlushBootMenu();

    EFI_INPUT_KEY dropped;
    while (!EFI_ERROR(input->ReadKeyStroke(input, &dropped))) {
    }
    for (;;) {
        const EFI_INPUT_KEY key = WaitForConsoleKey(input);
        if (key.ScanCode == SCAN_ESC) {
            BootMenuChoice = 0;
            RunHook(HOOK_BOOT_MENU_DEFAULT);
            break;
        }
        if (key.UnicodeChar == u'\r') {
            if (menu.Selected() < menu.names.size())
                BootMenuChoice = static_cast<uint16_t>(BootNowList[menu.Selected()].index);
            break;
        }
        if (key.ScanCode == SCAN_UP && menu.Selected() > 0) {
            if (menu.line > 0)
                MoveBootMenuHighlight(menu, menu.line - 1);
            else
                ScrollBootMenuUp(menu);
        } else if (key.ScanCode == SCAN_DOWN && menu.Selected() + 1 < menu.names.size()) {
            if (menu.line + 1 < menu.visible)
                MoveBootMenuHighlight(menu, menu.line + 1);
            else
                ScrollBootMenuDown(menu);
        }
        FlushBootMenu();
    }
}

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
        item.text = hidden ? HiddenItemText : SharedStringInAllLanguages(OwnPackageList(), ViewOf(entry.name));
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
