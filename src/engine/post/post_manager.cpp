#include "engine/post/post_manager.h"

#include "common/services.h"
#include "engine/boot/boot_options.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_display.h"
#include "engine/post/post_flow.h"
#include "engine/post/post_state.h"
#include "engine/startup.h"
#include "protocols/setup_shared_data.h"
#include "uefi/graphics_output.h"
#include "uefi/hii_font.h"

PROGRESS_BAR ProgressBar;
PostCursor PostMessageCursor;
uint8_t PostMessageAttribute = 0x07;
EFI_HANDLE EngineHandle;

namespace {

SETUP_SHARED_DATA_PROTOCOL* SharedData;

bool HasConsole()
{
    return SystemTable->ConOut != nullptr;
}

// Another driver draws, when it is there; the engine otherwise.
template <auto Member, typename Own, typename... Arguments>
EFI_STATUS Forward(Own own, Arguments... arguments)
{
    if (!HasConsole())
        return EFI_NOT_READY;
    if (!EFI_ERROR(ConnectSharedDataProtocol()))
        return (SharedData->*Member)(arguments...);
    return own(arguments...);
}

// The console set-up's graphics output, looked for again.
EFI_GRAPHICS_OUTPUT_PROTOCOL* GraphicsOutput()
{
    RefreshGraphicsOutput();
    return PostConsole.graphics;
}

struct TextScreenSize {
    size_t columns = 80;
    size_t rows = 25;
};

TextScreenSize CurrentTextScreenSize()
{
    TextScreenSize size;
    auto* console = SystemTable->ConOut;
    if (console && console->Mode)
        console->QueryMode(console, static_cast<size_t>(console->Mode->Mode), &size.columns, &size.rows);
    return size;
}

EFI_STATUS PrintPostTextMember(const char16_t* text, size_t mode)
{
    if (!PostTextEnabled)
        return EFI_UNSUPPORTED;
    if (!HasConsole())
        return EFI_NOT_READY;
    if (mode != 1)
        return EFI_UNSUPPORTED;
    return WritePostText(text, false);
}

EFI_STATUS DrawLogoTextMember(const char16_t* text, size_t x, size_t y, uint32_t placement, uint32_t foreground,
                              uint32_t background)
{
    if (!HasConsole())
        return EFI_NOT_READY;
    auto* graphics = GraphicsOutput();
    if (!LocateProtocol<EFI_HII_FONT_PROTOCOL>() || !graphics || !graphics->Mode || !graphics->Mode->Info ||
        !QuietBootShown)
        return EFI_UNSUPPORTED;
    if (!text || *text == 0)
        return EFI_SUCCESS;
    return DrawTextOnLogoScreen(text, x, y, placement, foreground, background);
}

// A box drawn while the logo is being drawn must not leave a hole in it.
EFI_STATUS OwnMessageBox(const char16_t* title, const char16_t* message, uint32_t boxType, uint8_t* result)
{
    auto* graphics = POST_STATUS == PostPhase::DrawingLogo ? GraphicsOutput() : nullptr;
    if (!graphics || !graphics->Mode || !graphics->Mode->Info)
        return ShowEngineMessageBox(title, message, boxType, result);
    const size_t width = graphics->Mode->Info->HorizontalResolution;
    const size_t height = graphics->Mode->Info->VerticalResolution;
    Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> frame{
        static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(AllocPoolBuffer(width * height * 4))};
    if (frame)
        graphics->Blt(graphics, frame.get(), EfiBltVideoToBltBuffer, 0, 0, 0, 0, width, height, 0);
    const EFI_STATUS status = ShowEngineMessageBox(title, message, boxType, result);
    if (frame && POST_STATUS == PostPhase::DrawingLogo)
        graphics->Blt(graphics, frame.get(), EfiBltBufferToVideo, 0, 0, 0, 0, width, height, 0);
    return status;
}

EFI_STATUS SwitchToTextPostMember()
{
    if (!PostTextEnabled || !QuietBootShown || !GraphicsOutput())
        return EFI_UNSUPPORTED;
    QuietBootShown = 0;
    ClearGraphicsScreen();
    InvalidateBootLogo();
    RedrawTextScreen();
    DrawTextModePostLogo();
    return EFI_SUCCESS;
}

EFI_STATUS SetPostCursorMember(uint64_t column, uint64_t row)
{
    const TextScreenSize size = CurrentTextScreenSize();
    if (column >= size.columns || row >= size.rows)
        return EFI_UNSUPPORTED;
    PostMessageCursor = {column, row};
    return EFI_SUCCESS;
}

EFI_STATUS GetPostCursorMember(uint64_t* column, uint64_t* row)
{
    if (!column || !row)
        return EFI_INVALID_PARAMETER;
    const TextScreenSize size = CurrentTextScreenSize();
    *column = std::min<uint64_t>(PostMessageCursor.column, size.columns - 1);
    *row = std::min<uint64_t>(PostMessageCursor.row, size.rows - 1);
    return EFI_SUCCESS;
}

uint32_t* NewPixel(uint32_t value)
{
    auto* pixel = static_cast<uint32_t*>(AllocPoolBuffer(sizeof(uint32_t)));
    if (pixel)
        *pixel = value;
    return pixel;
}

EFI_STATUS OwnStartProgressBar(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint64_t steps)
{
    if (steps == 0)
        return EFI_INVALID_PARAMETER;
    constexpr uint32_t black = 0x00000000;
    constexpr uint32_t lightGrey = 0x00C0C0C0;
    uint32_t* pixels[] = {NewPixel(black), NewPixel(lightGrey), NewPixel(lightGrey)};
    if (!pixels[0] || !pixels[1] || !pixels[2]) {
        for (uint32_t* pixel : pixels)
            FreePoolBuffer(pixel);
        return EFI_OUT_OF_RESOURCES;
    }
    FreePoolBuffer(std::exchange(ProgressBar.background, pixels[0]));
    FreePoolBuffer(std::exchange(ProgressBar.frame, pixels[1]));
    FreePoolBuffer(std::exchange(ProgressBar.fill, pixels[2]));
    ProgressBar.x = x;
    ProgressBar.y = y;
    ProgressBar.height = height;
    ProgressBar.stepWidth = width / steps;
    ProgressBar.width = steps * ProgressBar.stepWidth;
    ProgressBar.drawable = 0;
    ProgressBar.started = 1;
    return EFI_SUCCESS;
}

EFI_STATUS OwnStepProgressBar()
{
    if (!ProgressBar.started)
        return EFI_UNSUPPORTED;
    DrawProgressBarStep(ProgressBar);
    return EFI_SUCCESS;
}

EFI_STATUS StartProgressBarMember(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint64_t steps)
{
    if (!EFI_ERROR(ConnectSharedDataProtocol()))
        return SharedData->StartProgress(x, y, width, height, steps);
    return OwnStartProgressBar(x, y, width, height, steps);
}

EFI_STATUS StepProgressBarMember()
{
    if (!EFI_ERROR(ConnectSharedDataProtocol()))
        return SharedData->StepProgress();
    return OwnStepProgressBar();
}

uint32_t QueryPostStatusMember()
{
    return static_cast<uint32_t>(POST_STATUS);
}

EFI_STATUS SetPostAttributeMember(uint8_t attribute)
{
    PostMessageAttribute = attribute;
    return EFI_SUCCESS;
}

EFI_STATUS GetPostAttributeMember(uint8_t* attribute)
{
    if (attribute)
        *attribute = PostMessageAttribute;
    return EFI_SUCCESS;
}

EFI_STATUS ShowPostMenuMember(EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID help, MENU_ITEM* items,
                              size_t count, uint16_t* selection)
{
    if (POST_STATUS < PostPhase::PostDone)
        return EFI_NOT_READY;
    return Forward<&SETUP_SHARED_DATA_PROTOCOL::Menu>(RunPopupMenu, handle, title, help, items, count, selection);
}

EFI_STATUS ShowTimedInfoBoxMember(const char16_t* title, const char16_t* message, uint64_t seconds, void** box)
{
    return Forward<&SETUP_SHARED_DATA_PROTOCOL::InfoBox>(ShowEngineInfoBox, title, message, seconds, box);
}

EFI_STATUS ShowPostProgressBoxMember(uint8_t operation, const char16_t* title, const char16_t* message,
                                     const char16_t* text, uint8_t percentage, void** box, BOX_KEY* key)
{
    return Forward<&SETUP_SHARED_DATA_PROTOCOL::ProgressBox>(RunProgressBox, operation, title, message, text,
                                                             percentage, box, key);
}

EFI_STATUS ShowTextEntryBoxMember(EFI_HII_HANDLE handle, EFI_STRING_ID title, TEXT_ENTRY_ITEM* fields, uint16_t count,
                                  TEXT_ENTRY_FILTER filter)
{
    return Forward<&SETUP_SHARED_DATA_PROTOCOL::TextEntryBox>(RunTextEntryBox, handle, title, fields, count, filter);
}

EFI_STATUS ShowButtonBoxMember(const char16_t* title, const char16_t* message, const char16_t* help, uint8_t flags,
                               uint8_t boxType, const void* buttons, uint16_t buttonsLength, const BOX_KEY* keys,
                               uint16_t keyCount, uint8_t* answer, BOX_KEY* matchedKey)
{
    return Forward<&SETUP_SHARED_DATA_PROTOCOL::ButtonBox>(RunButtonBox, title, message, help, flags, boxType, buttons,
                                                           buttonsLength, keys, keyCount, answer, matchedKey);
}

EFI_STATUS ShowPostMessageBoxMember(const char16_t* title, const char16_t* message, uint32_t boxType, uint8_t* result)
{
    return Forward<&SETUP_SHARED_DATA_PROTOCOL::MessageBox>(OwnMessageBox, title, message, boxType, result);
}

EFI_STATUS PrintPostLineMember(const char16_t* text)
{
    if (!PostTextEnabled)
        return EFI_UNSUPPORTED;
    if (!HasConsole())
        return EFI_NOT_READY;
    return WritePostText(text, true);
}

LOGO_INVALIDATE_PROTOCOL LogoInvalidate{InvalidateBootLogo};

// The items, each the address of the engine's own variable, so that the other driver always reads the current one.
struct SharedItem {
    size_t index;
    void* first;
    void* second;
};

} // namespace

POST_MANAGER_PROTOCOL PostManager{
    RunPostFlow,
    PrintPostLineMember,
    PrintPostTextMember,
    DrawLogoTextMember,
    ShowPostMessageBoxMember,
    SwitchToTextPostMember,
    SetPostCursorMember,
    GetPostCursorMember,
    StartProgressBarMember,
    StepProgressBarMember,
    QueryPostStatusMember,
    ShowTimedInfoBoxMember,
    SetPostAttributeMember,
    ShowPostMenuMember,
    ShowButtonBoxMember,
    ShowPostProgressBoxMember,
    GetPostAttributeMember,
    ShowTextEntryBoxMember,
};

EFI_STATUS ConnectSharedDataProtocol()
{
    if (!SharedData)
        SharedData = LocateProtocol<SETUP_SHARED_DATA_PROTOCOL>();
    if (!SharedData)
        return EFI_NOT_FOUND;
    using Shared = SETUP_SHARED_DATA_PROTOCOL;
    static EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics;
    graphics = GraphicsOutput();
    const SharedItem items[] = {
        {Shared::ItemHiiHandle, &ProgramHiiHandle, nullptr},
        {Shared::ItemLanguages, LanguageTableItem(), LanguageCountItem()},
        {Shared::ItemGraphicsOutput, &graphics, nullptr},
        {Shared::ItemPostStatus, nullptr, &POST_STATUS},
        {Shared::ItemQuietBoot, nullptr, &QuietBootShown},
        {Shared::ItemLogoPlacement, nullptr, LogoPlacementOverride()},
        {Shared::ItemBootDisabledMarker, nullptr, &BootDisabledMarker},
        {Shared::ItemDriverDisabledMarker, nullptr, &DriverDisabledMarker},
        {Shared::ItemLogoTable, nullptr, BootLogoTableItem()},
        {Shared::ItemLogoTableKey, nullptr, BootLogoTableKeyItem()},
    };
    EFI_STATUS status = EFI_SUCCESS;
    for (const SharedItem& item : items)
        status = SharedData->SetSharedItem(item.index, 1, item.first, item.second);
    SharedData->Initialize(ImageHandle, SystemTable);
    return status;
}

void ResetPostMessageWindow()
{
    PostMessageCursor = {};
}

EFI_STATUS PrintPostLine(const char16_t* text)
{
    return PostManager.PrintPostLine(text);
}

EFI_STATUS ShowPostMessageBox(const char16_t* title, const char16_t* message, uint32_t boxType, uint8_t* result)
{
    return PostManager.ShowPostMessageBox(title, message, boxType, result);
}

EFI_STATUS ShowButtonBox(const char16_t* title, const char16_t* message, const char16_t* help, uint8_t flags,
                         uint8_t boxType, const void* buttons, uint16_t buttonsLength, const BOX_KEY* keys,
                         uint16_t keyCount, uint8_t* answer, BOX_KEY* matchedKey)
{
    return PostManager.ShowButtonBox(title, message, help, flags, boxType, buttons, buttonsLength, keys, keyCount,
                                     answer, matchedKey);
}

EFI_STATUS InvalidateBootLogo()
{
    ClearBootLogoStatus();
    return EFI_SUCCESS;
}

EFI_STATUS InstallEngineProtocols()
{
    EngineHandle = nullptr;
    if (const EFI_STATUS status = InstallProtocol(EngineHandle, POST_MANAGER_PROTOCOL::Guid, &PostManager);
        EFI_ERROR(status))
        return status;
    InstallProtocol(EngineHandle, LOGO_INVALIDATE_PROTOCOL::Guid, &LogoInvalidate);
    return EFI_SUCCESS;
}

void UninstallEngineProtocols()
{
    if (!EngineHandle)
        return;
    UninstallProtocol(EngineHandle, LOGO_INVALIDATE_PROTOCOL::Guid, &LogoInvalidate);
    UninstallProtocol(EngineHandle, POST_MANAGER_PROTOCOL::Guid, &PostManager);
    EngineHandle = nullptr;
}
