#include "board/drivers/on_screen_keypad.h"

#include "board/platform/key_code_input.h"
#include "common/debug.h"
#include "common/services.h"
#include "protocols/output_window_client.h"

#include <algorithm>
#include <array>
#include <span>

namespace board {
namespace {

constexpr char16_t Backspace = u'\b';
constexpr char16_t Enter = u'\r';

// The keys of each input mode, row by row: digits for decimal numbers, and the hexadecimal digits for the rest.
constexpr uint32_t Columns = 4;
constexpr uint32_t KeySize = 36;
constexpr uint32_t Gap = 4;
constexpr std::array<char16_t, 12> DecimalKeys = {u'7', u'8',  u'9', Backspace, u'4', u'5',
                                                  u'6', Enter, u'1', u'2',      u'3', u'0'};
constexpr std::array<char16_t, 20> HexKeys = {u'C', u'D', u'E', u'F', u'8', u'9', u'A', u'B', u'4',      u'5',
                                              u'6', u'7', u'0', u'1', u'2', u'3', u'-', u'.', Backspace, Enter};
constexpr uint32_t DecimalMode = 1;
constexpr uint32_t Width = Columns * KeySize + (Columns + 1) * Gap;
constexpr uint32_t MaxRows = HexKeys.size() / Columns;
constexpr uint32_t MaxHeight = MaxRows * KeySize + (MaxRows + 1) * Gap;

constexpr uint32_t Panel = 0xFF161F2A, Key = 0xFF1F2B39, Pressed = 0xFF35C2B0, Text = 0xFFE8EEF4;

// 5 x 7 glyphs, a row per byte, the leftmost pixel in bit 4.
struct Glyph {
    char16_t character;
    uint8_t rows[7];
};
constexpr Glyph Glyphs[] = {
    {u'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},      {u'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {u'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},      {u'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {u'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},      {u'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {u'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},      {u'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {u'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},      {u'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {u'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},      {u'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {u'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},      {u'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {u'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},      {u'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {u'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},      {u'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {Backspace, {0x00, 0x04, 0x08, 0x1F, 0x08, 0x04, 0x00}}, {Enter, {0x01, 0x01, 0x05, 0x09, 0x1F, 0x08, 0x04}},
};
constexpr uint32_t GlyphScale = 2;

struct Keypad {
    OUTPUT_WINDOW_CLIENT_PROTOCOL protocol;
    EFI_GRAPHICS_OUTPUT_PROTOCOL* output = nullptr;
    uint32_t mode = 0;
    uint32_t left = 0, top = 0;
    int32_t pressedKey = -1;
    bool buttonHeld = false;
    std::array<uint32_t, Width * MaxHeight> pixels{};
};
Keypad Pad{};

std::span<const char16_t> Keys()
{
    if (Pad.mode == DecimalMode)
        return DecimalKeys;
    return HexKeys;
}

// The window is as high as the keys of the mode.
uint32_t Height()
{
    const auto rows = static_cast<uint32_t>(Keys().size() / Columns);
    return rows * KeySize + (rows + 1) * Gap;
}

void Fill(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t colour)
{
    for (uint32_t row = y; row < y + height && row < Height(); ++row)
        std::fill_n(Pad.pixels.begin() + row * Width + x, std::min(width, Width - x), colour);
}

void KeyPlace(size_t index, uint32_t& x, uint32_t& y)
{
    x = Gap + static_cast<uint32_t>(index % Columns) * (KeySize + Gap);
    y = Gap + static_cast<uint32_t>(index / Columns) * (KeySize + Gap);
}

void DrawKey(size_t index)
{
    uint32_t x = 0, y = 0;
    KeyPlace(index, x, y);
    Fill(x, y, KeySize, KeySize, static_cast<int32_t>(index) == Pad.pressedKey ? Pressed : Key);
    const char16_t character = Keys()[index];
    const Glyph* glyph = std::ranges::find(Glyphs, character, &Glyph::character);
    if (glyph == std::end(Glyphs))
        return;
    const uint32_t glyphX = x + (KeySize - 5 * GlyphScale) / 2, glyphY = y + (KeySize - 7 * GlyphScale) / 2;
    for (uint32_t row = 0; row < 7; ++row) {
        for (uint32_t column = 0; column < 5; ++column) {
            if (glyph->rows[row] & (0x10 >> column))
                Fill(glyphX + column * GlyphScale, glyphY + row * GlyphScale, GlyphScale, GlyphScale, Text);
        }
    }
}

void Present()
{
    Fill(0, 0, Width, Height(), Panel);
    for (size_t i = 0; i < Keys().size(); ++i)
        DrawKey(i);
    if (Pad.output && Pad.protocol.Shown)
        Pad.output->Blt(Pad.output, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(Pad.pixels.data()),
                        EfiBltBufferToVideo, 0, 0, Pad.left, Pad.top, Width, Height(), 0);
}

// The key under a point of the screen, or -1.
int32_t KeyAt(uint32_t x, uint32_t y)
{
    if (x < Pad.left || y < Pad.top)
        return -1;
    for (size_t i = 0; i < Keys().size(); ++i) {
        uint32_t keyX = 0, keyY = 0;
        KeyPlace(i, keyX, keyY);
        keyX += Pad.left;
        keyY += Pad.top;
        if (x >= keyX && x < keyX + KeySize && y >= keyY && y < keyY + KeySize)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The setup hands its pointer over while the pointer lies in the window: a press lights a key, and its release
// types it.
void ReadPointer(POINTER_SERVICE_PROTOCOL* pointer)
{
    uint32_t x = 0, y = 0, z = 0, buttons = 0;
    if (EFI_ERROR(pointer->GetPosition(pointer, &x, &y, &z)) || EFI_ERROR(pointer->GetButtonCode(pointer, &buttons)))
        return;
    const bool held = (buttons & POINTER_BUTTON_PRIMARY) != 0;
    if (held && !Pad.buttonHeld) {
        Pad.pressedKey = KeyAt(x, y);
    } else if (!held && Pad.buttonHeld && Pad.pressedKey >= 0) {
        if (KeyAt(x, y) == Pad.pressedKey) {
            const char16_t character = Keys()[static_cast<size_t>(Pad.pressedKey)];
            QueueKey({0, character});
            PrintDebugMessage("Board: keypad typed %c\n", character == Enter ? u'=' : character);
        }
        Pad.pressedKey = -1;
    }
    if (held != Pad.buttonHeld) {
        Pad.buttonHeld = held;
        Present();
    }
}

EFI_STATUS Start(OUTPUT_WINDOW_CLIENT_PROTOCOL*)
{
    // Below the page's right side, clear of the help.
    const auto* info = Pad.output && Pad.output->Mode ? Pad.output->Mode->Info : nullptr;
    const uint32_t screenWidth = info ? info->HorizontalResolution : 1024;
    const uint32_t screenHeight = info ? info->VerticalResolution : 768;
    Pad.left = screenWidth > Width + 40 ? screenWidth - Width - 40 : 0;
    Pad.top = screenHeight > MaxHeight + 120 ? screenHeight - MaxHeight - 120 : 0;
    return EFI_SUCCESS;
}

EFI_STATUS Show(OUTPUT_WINDOW_CLIENT_PROTOCOL*)
{
    Pad.protocol.Shown = 1;
    Pad.pressedKey = -1;
    Present();
    PrintDebugMessage("Board: keypad shown in mode %d\n", Pad.mode);
    return EFI_SUCCESS;
}

EFI_STATUS Hide(OUTPUT_WINDOW_CLIENT_PROTOCOL*)
{
    Pad.protocol.Shown = 0;
    return EFI_SUCCESS;
}

EFI_STATUS SetInputMode(OUTPUT_WINDOW_CLIENT_PROTOCOL*, uint32_t mode)
{
    if (mode == 0 || mode == Pad.mode)
        return EFI_SUCCESS;
    Pad.mode = mode;
    Pad.pressedKey = -1;
    Present();
    return EFI_SUCCESS;
}

EFI_STATUS GetSize(OUTPUT_WINDOW_CLIENT_PROTOCOL*, uint32_t* width, uint32_t* height)
{
    if (!width || !height)
        return EFI_INVALID_PARAMETER;
    *width = Width;
    *height = Height();
    return EFI_SUCCESS;
}

EFI_STATUS SetPosition(OUTPUT_WINDOW_CLIENT_PROTOCOL*, uint32_t, uint32_t top, uint32_t left)
{
    Pad.top = top;
    Pad.left = left;
    return EFI_SUCCESS;
}

EFI_STATUS GetPosition(OUTPUT_WINDOW_CLIENT_PROTOCOL*, uint32_t, uint32_t* top, uint32_t* left)
{
    if (!top || !left)
        return EFI_INVALID_PARAMETER;
    *top = Pad.top;
    *left = Pad.left;
    return EFI_SUCCESS;
}

EFI_STATUS SetPointer(OUTPUT_WINDOW_CLIENT_PROTOCOL*, POINTER_SERVICE_PROTOCOL* pointer)
{
    if (pointer && Pad.protocol.Shown)
        ReadPointer(pointer);
    else if (Pad.buttonHeld || Pad.pressedKey >= 0) {
        // The pointer left the window: a press begun in it types nothing.
        Pad.buttonHeld = false;
        Pad.pressedKey = -1;
        if (Pad.protocol.Shown)
            Present();
    }
    return EFI_SUCCESS;
}

EFI_STATUS Close(OUTPUT_WINDOW_CLIENT_PROTOCOL*)
{
    Pad.protocol.Shown = 0;
    Pad.mode = 0;
    return EFI_SUCCESS;
}

EFI_STATUS SetGraphicsOutput(OUTPUT_WINDOW_CLIENT_PROTOCOL*, EFI_GRAPHICS_OUTPUT_PROTOCOL* output, uint8_t enable)
{
    Pad.output = enable ? output : nullptr;
    return EFI_SUCCESS;
}

EFI_STATUS CopyPixels(OUTPUT_WINDOW_CLIENT_PROTOCOL*, uint32_t** buffer)
{
    if (!buffer || !*buffer)
        return EFI_INVALID_PARAMETER;
    std::copy_n(Pad.pixels.begin(), Width * Height(), *buffer);
    return EFI_SUCCESS;
}

} // namespace

void InstallOnScreenKeypad()
{
    Pad.protocol = {};
    Pad.protocol.Start = Start;
    Pad.protocol.Show = Show;
    Pad.protocol.Hide = Hide;
    Pad.protocol.SetInputMode = SetInputMode;
    Pad.protocol.GetSize = GetSize;
    Pad.protocol.SetPosition = SetPosition;
    Pad.protocol.GetPosition = GetPosition;
    Pad.protocol.SetPointer = SetPointer;
    Pad.protocol.Close = Close;
    Pad.protocol.SetGraphicsOutput = SetGraphicsOutput;
    Pad.protocol.CopyPixels = CopyPixels;
    EFI_HANDLE handle = nullptr;
    const EFI_STATUS status = BootServices->InstallProtocolInterface(&handle, &OUTPUT_WINDOW_CLIENT_PROTOCOL::Guid,
                                                                     EFI_NATIVE_INTERFACE, &Pad.protocol);
    PrintDebugMessage("Board: on-screen keypad: %r\n", status);
}

} // namespace board
