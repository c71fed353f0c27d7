// The board's forms as pages of the engine's text-mode browser, on a console of a given size, with keys handed to
// the browser as the action source would hand them.
#pragma once

#include "engine/text_pages/application.h"
#include "engine/text_pages/page.h"
#include "tests/host/support/test.h"
#include "uefi/simple_text_input.h"

#include <functional>
#include <string>
#include <vector>

struct TextPages {
    void Open(uint16_t columns, uint16_t rows);

    APPLICATION_OBJECT* application = nullptr;

    // The board's forms, as the board publishes them.
    TextPages(uint16_t columns, uint16_t rows);
    // Over a setup model that the test built, on that page.
    struct OverModel {
        size_t page;
    };
    TextPages(uint16_t columns, uint16_t rows, OverModel model);
    ~TextPages();

    PAGE_OBJECT& Page() const;
    FRAME_OBJECT& Main() const;
    CONTROL_OBJECT& Focused() const;

    // One key or click through the page and the application, then a repaint.
    EFI_STATUS Key(char16_t character, uint16_t scanCode = 0, uint32_t shift = 0);
    EFI_STATUS Scan(uint16_t scanCode) { return Key(0, scanCode); }
    EFI_STATUS Click(uint32_t column, uint32_t row, uint32_t kind);
    // A key for the page alone, which the front end's hot-key handlers then do not see.
    EFI_STATUS PageKey(char16_t character, uint16_t scanCode = 0);
    void Paint() const;
    // The same for an action that opens a message box, which the keys then answer as a person does.
    void Answered(const std::function<void()>& action, std::initializer_list<char16_t> keys);
    std::u16string boxScreen; // what the console showed before the keys answered

    // Goes to the tab whose page has this form title.
    void OpenTab(std::u16string_view title);
    // Moves the focus down until the focused control's prompt is this text; false when it is not on the page.
    bool FocusPrompt(std::u16string_view prompt);

    // What the console shows on a row.
    std::u16string Row(size_t row) const;
    bool Shows(std::u16string_view text) const;
};

// Bytes of a variable of the working cache.
std::vector<uint8_t> Cached(const char16_t* name, const EFI_GUID& vendor);
