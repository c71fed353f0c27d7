// The POST display calls of the flow, on the engine's text screen, console set-up and logos.
#include "engine/post/post_display.h"

#include "common/services.h"
#include "engine/post/boot_logo_table.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_logo.h"
#include "engine/post/post_manager.h"
#include "engine/text/languages.h"
#include "engine/text/post_text_area.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_screen.h"
#include "uefi/hii_font.h"
#include "uefi/simple_text_output.h"

uint8_t QuietBootShown;

namespace {

// The POST manager's members set and read PostMessageCursor; the message area keeps its own. This is the cursor
// that both last agreed on, so that a member's change is seen.
PostCursor AgreedCursor;

} // namespace

void SyncPostMessageCursor()
{
    PostMessageCursor = AgreedCursor = {PostTextArea.cursorColumn, PostTextArea.cursorRow};
}

bool IsPostConsoleReady()
{
    return PostConsole.initialised;
}

void SetUpPostConsole()
{
    InitPostConsole();
}

void ClosePostKeyTimer()
{
    CloseTimer(PostConsole.postKeyTimer);
}

EFI_STATUS WritePostText(const char16_t* text, bool newLine)
{
    if (!SystemTable->ConOut)
        return EFI_NOT_READY;
    if (PostMessageCursor.column != AgreedCursor.column || PostMessageCursor.row != AgreedCursor.row) {
        PostTextArea.cursorColumn = static_cast<uint16_t>(std::min<uint64_t>(PostMessageCursor.column, UINT16_MAX));
        PostTextArea.cursorRow = static_cast<uint16_t>(std::min<uint64_t>(PostMessageCursor.row, UINT16_MAX));
    }
    PostTextArea.attribute = PostMessageAttribute;
    WritePostMessage(ViewOf(text), newLine);
    SyncPostMessageCursor();
    return EFI_SUCCESS;
}

void SetTextScreenSize(size_t rows, size_t columns)
{
    TextScreen.rows = static_cast<uint16_t>(std::min<size_t>(rows, TextScreenCells / std::max<size_t>(columns, 1)));
    TextScreen.columns = static_cast<uint16_t>(std::min<size_t>(columns, TextScreenCells));
}

void ResetTextScreen(uint8_t attribute)
{
    InitTextScreenBuffer();
    if (auto* console = SystemTable->ConOut) {
        console->EnableCursor(console, false);
        console->SetAttribute(console, attribute);
        console->ClearScreen(console);
        ShownTextScreenIsBlank(attribute);
    }
}

void SetPostGraphicsMode()
{
    SetConsoleScreenMode(EfiConsoleControlScreenGraphics);
}

void DrawTextModePostLogo()
{
    DrawPostLogo();
}

EFI_STATUS DrawTextOnLogoScreen(const char16_t* text, size_t x, size_t y, uint32_t placement, uint32_t foreground,
                                uint32_t background)
{
    TEXT_IMAGE image;
    if (const EFI_STATUS status = RenderTextImage(text, foreground, background, image); EFI_ERROR(status))
        return status;
    return PlaceLogoImage(image.pixels.get(), placement, image.width,
                          std::min<uint32_t>(image.height, EFI_GLYPH_HEIGHT), static_cast<int64_t>(x),
                          static_cast<int64_t>(y), image.pixelsPerRow);
}

void RedrawTextScreen()
{
    ForgetShownTextScreen();
    MarkAllRowsDirty();
    FlushScreenBuffer();
}

void DrawProgressBarStep(PROGRESS_BAR& bar)
{
    DrawProgressBar(bar);
}

void* LogoPlacementOverride()
{
    return &LogoState.placementOverride;
}

void* BootLogoTableItem()
{
    return &BootLogo.table;
}

void* BootLogoTableKeyItem()
{
    return &BootLogo.key;
}

void* LanguageTableItem()
{
    return &SharedLanguageTable;
}

void* LanguageCountItem()
{
    return &SharedLanguageCount;
}

void DrawBoardPicture()
{
    ShowExternalLogo();
}

EFI_STATUS ShowEngineInfoBox(const char16_t* title, const char16_t* message, uint64_t seconds, void** box)
{
    return ShowInfoBox(title, message, seconds, box);
}
