#include "engine/text_pages/screen_layout.h"

#include "engine/post/console_setup.h"
#include "engine/text/text_screen.h"

namespace {

constexpr uint16_t NarrowValueColumn = 24;
constexpr uint16_t WideValueColumn = 37;
constexpr uint16_t WideScreenColumns = 100;

constexpr FRAME_LAYOUT Frame(FRAME_KIND kind, uint8_t width, uint8_t height, uint8_t left, uint8_t top,
                             uint8_t foreground, uint8_t background)
{
    return {kind, 1, 0, 0, width, height, top, left, foreground, background, {}};
}

} // namespace

// Bars on blue, frames black on grey.
const FrameLayoutTable NarrowScreenFrames{{
    Frame(FrameTitle, 80, 1, 0, 0, 0x0F, 0x10),
    Frame(FrameMenuLine, 80, 1, 0, 1, 0x07, 0x10),
    Frame(FrameMain, 51, 20, 1, 3, 0x01, 0x70),
    Frame(FrameHelp, 25, 9, 54, 3, 0x01, 0x70),
    Frame(FrameKeyHelp, 25, 9, 54, 13, 0x01, 0x70),
    Frame(FrameStatusLine, 80, 1, 0, 23, 0x07, 0x10),
}};

const FrameLayoutTable WideScreenFrames{{
    Frame(FrameTitle, 100, 1, 0, 0, 0x0F, 0x10),
    Frame(FrameMenuLine, 100, 1, 0, 1, 0x07, 0x10),
    Frame(FrameMain, 64, 26, 1, 3, 0x01, 0x70),
    Frame(FrameHelp, 32, 11, 67, 3, 0x01, 0x70),
    Frame(FrameKeyHelp, 32, 13, 67, 16, 0x01, 0x70),
    Frame(FrameStatusLine, 100, 1, 0, 30, 0x07, 0x10),
}};

const FrameLayoutTable* CurrentFrameLayouts = &NarrowScreenFrames;

void ChooseLayoutForColumns(uint16_t columns)
{
    ScreenLayout = SCREEN_LAYOUT_CONSTANTS{};
    const bool wide = columns == WideScreenColumns;
    ScreenLayout.valueColumnOffset = wide ? WideValueColumn : NarrowValueColumn;
    CurrentFrameLayouts = wide ? &WideScreenFrames : &NarrowScreenFrames;
}

void SelectScreenLayout()
{
    RestoreTextMode();
    ChooseLayoutForColumns(TextScreen.columns);
}

const FRAME_LAYOUT* FindFrameLayout(uint32_t kind)
{
    for (const FRAME_LAYOUT& layout : *CurrentFrameLayouts) {
        if (layout.kind == kind)
            return &layout;
    }
    return nullptr;
}
