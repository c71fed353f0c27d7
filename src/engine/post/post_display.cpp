// The plain console versions of the POST display calls: text goes straight to the console, and a box that needs
// the text screen buffer answers that it cannot be shown, so that its caller takes the path without an answer.
#include "engine/post/post_display.h"

#include "common/services.h"

uint8_t QuietBootShown;

namespace {

bool ConsoleSetUp;

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Console()
{
    return SystemTable ? SystemTable->ConOut : nullptr;
}

} // namespace

bool IsPostConsoleReady()
{
    return ConsoleSetUp;
}

void SetUpPostConsole()
{
    ConsoleSetUp = true;
}

void ClosePostKeyTimer() {}

EFI_STATUS WritePostText(const char16_t* text, bool newLine)
{
    auto* console = Console();
    if (!console)
        return EFI_NOT_READY;
    EFI_STATUS status = console->OutputString(console, text);
    if (newLine && !EFI_ERROR(status))
        status = console->OutputString(console, u"\r\n");
    return status;
}

void SetTextScreenSize(size_t, size_t) {}

void ResetTextScreen(uint8_t attribute)
{
    if (auto* console = Console()) {
        console->EnableCursor(console, false);
        console->SetAttribute(console, attribute);
        console->ClearScreen(console);
    }
}

void RestoreTextMode() {}
void ClearGraphicsScreen() {}
void SetPostGraphicsMode() {}
void DrawTextModePostLogo() {}
EFI_STATUS DrawTextOnLogoScreen(const char16_t*, size_t, size_t, uint32_t, uint32_t, uint32_t)
{
    return EFI_UNSUPPORTED;
}

void RedrawTextScreen() {}
void DrawProgressBarStep(PROGRESS_BAR&) {}

void* LogoPlacementOverride()
{
    return nullptr;
}

void* BootLogoTableItem()
{
    return nullptr;
}

void* BootLogoTableKeyItem()
{
    return nullptr;
}

void* LanguageTableItem()
{
    return nullptr;
}

void* LanguageCountItem()
{
    return nullptr;
}

void ClearBootLogoStatus() {}
void DrawBoardPicture() {}
void RemoveBootLogoTable() {}

EFI_STATUS ShowEngineMessageBox(const char16_t*, const char16_t*, uint32_t, uint8_t* answer)
{
    if (answer)
        *answer = 0xFF;
    return EFI_UNSUPPORTED;
}

EFI_STATUS ShowEngineInfoBox(const char16_t*, const char16_t*, uint64_t, void**)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS RunPopupMenu(EFI_HII_HANDLE, EFI_STRING_ID, EFI_STRING_ID, MENU_ITEM*, size_t, uint16_t*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS RunButtonBox(const char16_t*, const char16_t*, const char16_t*, uint8_t, uint8_t, const void*, uint16_t,
                        const EFI_INPUT_KEY*, uint16_t, uint8_t* answer, EFI_INPUT_KEY*)
{
    if (answer)
        *answer = 0xFF;
    return EFI_UNSUPPORTED;
}

EFI_STATUS RunProgressBox(uint8_t, const char16_t*, const char16_t*, const char16_t*, uint8_t, void**, EFI_INPUT_KEY*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS RunTextEntryBox(EFI_HII_HANDLE, EFI_STRING_ID, TEXT_ENTRY_ITEM*, uint16_t, TEXT_ENTRY_FILTER)
{
    return EFI_UNSUPPORTED;
}
