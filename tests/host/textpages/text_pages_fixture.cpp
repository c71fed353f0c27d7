/*
 * Brings up text pages over the simulated firmware and gives tests keys, clicks and screen
 * contents to work with. One constructor starts the board and builds the model itself; the other
 * expects a model that is already built. Both go through Open, which picks the layout, constructs
 * the application and loads the model into it. Key, PageKey and Click fill the application's one
 * action record, have it handled, discard it and paint, so the screen is current when they return.
 */
#include "tests/host/textpages/text_pages_fixture.h"

#include "board/platform/key_code_input.h"
#include "engine/boot/firmware_version.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "engine/hooks.h"
#include "engine/hooks/board_hooks.h"
#include "engine/text/languages.h"
#include "engine/text/strings.h"
#include "engine/text/text_screen.h"
#include "engine/text_pages/screen_layout.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"

namespace {

// The board's form 10001, which links the tabs.
constexpr uint16_t BoardSetupPage = 1;

} // namespace

TextPages::TextPages(uint16_t columns, uint16_t rows)
{
    sim::StartBoard();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    board::InstallKeyCodeInput();
    InitLanguageTable();
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    REQUIRE(LoadVariableCache() == EFI_SUCCESS);
    // What setup entry does to the page records before the pages are made. The hook's other handler hands the
    // date, time and numeric questions to the graphical front end, which these pages are not.
    AdjustSetupItemsDefault();
    // The board's setup form links its tab pages; the item adjustment lists them for the engine's own form set
    // only, so they become top pages here as it would make them.
    for (SETUP_PAGE_RECORD* page : SetupData.pages) {
        if (page->parentPageId == BoardSetupPage)
            page->parentPageId = 0;
    }
    FillVersionStrings();
    Open(columns, rows);
}

TextPages::TextPages(uint16_t columns, uint16_t rows, OverModel model)
{
    board::InstallKeyCodeInput();
    REQUIRE(LoadVariableCache() == EFI_SUCCESS);
    Open(columns, rows);
    // The page is chosen after Open, which loads the model and paints its own starting page, so a
    // second paint follows.
    ActivePageIndex() = static_cast<uint32_t>(model.page);
    Paint();
}

void TextPages::Open(uint16_t columns, uint16_t rows)
{
    sim::SetTextModes({{80, 24}, {100, 31}});
    TextScreen.columns = columns;
    TextScreen.rows = rows;
    SelectScreenLayout();
    REQUIRE(TextScreen.columns == columns);
    ClearTextScreen();
    UI_OBJECT* object = nullptr;
    REQUIRE(ConstructApplication(&object) == EFI_SUCCESS);
    application = static_cast<APPLICATION_OBJECT*>(object);
    TextApplication = application;
    REQUIRE(object->methods->LoadRecord(object, &SetupData) == EFI_SUCCESS);
    Paint();
}

TextPages::~TextPages()
{
    if (application)
        application->methods->Release(application, true);
}

PAGE_OBJECT& TextPages::Page() const
{
    PAGE_OBJECT* page = ActivePage();
    REQUIRE(page);
    return *page;
}

FRAME_OBJECT& TextPages::Main() const
{
    FRAME_OBJECT* frame = PageFrame(Page(), FrameMain);
    REQUIRE(frame);
    return *frame;
}

CONTROL_OBJECT& TextPages::Focused() const
{
    CONTROL_OBJECT* control = FocusedControl(Main());
    REQUIRE(control);
    return *control;
}

void TextPages::Paint() const
{
    if (PAGE_OBJECT* page = ActivePage())
        page->methods->Paint(page);
    // Painting fills a buffer; the cells that Row reads change only with the flush.
    FlushScreenBuffer();
}

EFI_STATUS TextPages::Key(char16_t character, uint16_t scanCode, uint32_t shift)
{
    ACTION_RECORD& action = application->actions->current;
    // Cleared first, so that no field of an earlier action, such as a shift state, is left over.
    action = {};
    action.kind = ACTION_KEY;
    action.key.Key = {scanCode, character};
    // Shift flags count only with the valid bit set, so no shift is sent as a plain 0.
    action.key.KeyState.KeyShiftState = shift ? (EFI_SHIFT_STATE_VALID | shift) : 0;
    const EFI_STATUS status = DispatchApplicationAction(*application);
    application->actions->methods->DiscardAction(application->actions);
    Paint();
    return status;
}

EFI_STATUS TextPages::PageKey(char16_t character, uint16_t scanCode)
{
    ACTION_RECORD& action = application->actions->current;
    action = {};
    action.kind = ACTION_KEY;
    action.key.Key = {scanCode, character};
    const EFI_STATUS status = Page().methods->ProcessAction(&Page(), application->actions);
    application->actions->methods->DiscardAction(application->actions);
    Paint();
    return status;
}

EFI_STATUS TextPages::Click(uint32_t column, uint32_t row, uint32_t kind)
{
    ACTION_RECORD& action = application->actions->current;
    action = {};
    action.kind = ACTION_POINTER;
    // The record takes row before column, the reverse of the parameters.
    action.pointer = {row, column, kind};
    const EFI_STATUS status = DispatchApplicationAction(*application);
    application->actions->methods->DiscardAction(application->actions);
    Paint();
    return status;
}

void TextPages::Answered(const std::function<void()>& action, std::initializer_list<char16_t> keys)
{
    // The action is started on its own because a box inside it waits until a key arrives. The
    // screen is kept before the first key is sent, so boxScreen holds the first box and not a
    // later one.
    sim::Start(action);
    sim::RunFor(200);
    boxScreen = sim::TextScreen();
    for (const char16_t key : keys) {
        // Escape is a scan code without a character in UEFI input, so it needs the other form of
        // Tap.
        if (key == u'\x1B')
            sim::Tap(uint16_t{SCAN_ESC});
        else
            sim::Tap(key);
        sim::RunFor(100);
    }
    REQUIRE(sim::RunToEnd());
}

void TextPages::OpenTab(std::u16string_view title)
{
    // There are no more tabs than pages, so this many steps to the right, with the wrap, pass all
    // of them before the test fails.
    for (size_t tries = 0; tries <= SetupData.pages.size(); ++tries) {
        SETUP_PAGE_RECORD* page = nullptr;
        REQUIRE(!EFI_ERROR(GetPageRecord(ActivePageIndex(), &page)));
        if (page->handle && GetHiiString(page->handle, page->title).View() == title)
            return;
        Scan(SCAN_RIGHT);
    }
    FAIL("no tab has the title");
}

bool TextPages::FocusPrompt(std::u16string_view prompt)
{
    // Down wraps from the last question to the first, so one try more than there are controls
    // reaches those that can take the focus, from any start.
    for (uint32_t tries = 0; tries <= Main().controlCount; ++tries) {
        if (const CONTROL_OBJECT* focused = FocusedControl(Main())) {
            if (GetHiiString(focused->record.handle, GetPromptToken(focused->record.questionOp)).View() == prompt)
                return true;
        }
        Scan(SCAN_DOWN);
    }
    return false;
}

std::u16string TextPages::Row(size_t row) const
{
    std::u16string text;
    // One character for each cell, blanks too, so a position in the text equals the screen column.
    for (size_t column = 0; column < TextScreen.columns; ++column)
        text += sim::TextCellAt(column, row).character;
    return text;
}

bool TextPages::Shows(std::u16string_view text) const
{
    return sim::TextScreenContains(text);
}

std::vector<uint8_t> Cached(const char16_t* name, const EFI_GUID& vendor)
{
    void* buffer = nullptr;
    size_t size = 0;
    REQUIRE(FindCachedVariable(name, vendor, &buffer, &size) == EFI_SUCCESS);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // The bytes are copied, so the result does not change with later edits of the cache.
    return {bytes, bytes + size};
}
