#include "frontend/dialogs/language_popup.h"

#include "engine/text/languages.h"
#include "engine/variables/variable_cache.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/page_display.h"
#include "frontend/style_list.h"
#include "frontend/widget_events.h"
#include "toolkit/application.h"
#include "toolkit/widgets/theme.h"

#include <cstring>

uint8_t CurrentLanguageValue[20] = {};
PAGE_NODE* LanguagePopupRoot = nullptr;

namespace {

BuiltPage builtPage;

void OnListEvent(PAGE_ITEM* item, void* data)
{
    OnLanguageChosen(item, data);
}

constexpr PAGE_LAYOUT_ROW Rows[] = {
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2001, 0, 0xFFFF0000, 2},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_OPTION, 1004, 0xFFFF0000, 1, 3},
};

using enum LayoutAttr;

// The frame places the popup under its button. The popup itself draws nothing: the list, which takes the height of
// its rows, is the panel that shows.
constexpr STYLE_TABLE_ROW Styles[] = {
    StyleRow(2, LAYOUT_ATTR_WIDTH, 200),
    StyleRow(2, LAYOUT_ATTR_HEIGHT, 292),
    StyleEnd(2),
    StyleRow(3, LAYOUT_ATTR_X, 4),
    StyleRow(3, LAYOUT_ATTR_Y, 4),
    StyleRow(3, LAYOUT_ATTR_WIDTH, 192),
    StyleRow(3, LAYOUT_ATTR_HEIGHT, 284),
    StyleRow(3, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleEnd(3),
    StyleEnd(0),
};

LIST_ITEM_PAYLOAD* ListOf(PAGE_ITEM* item)
{
    if (!HasItem(item) || item->classCode != ItemClass::IndexList || !item->payload)
        return nullptr;
    return static_cast<LIST_ITEM_PAYLOAD*>(item->payload);
}

// The firmware may name one language by several codes ("fr" and "fr-FR"); the list shows each language once. Each
// shown row remembers the table entry it stands for.
constexpr size_t MostRows = 64;
uint16_t RowLanguage[MostRows];
uint16_t RowCount;

std::string_view PrimaryTag(std::string_view code)
{
    return code.substr(0, code.find('-'));
}

std::string_view CurrentCode(const Bytes& value)
{
    if (VariableCount() <= 1)
        return {};
    return ViewOf(reinterpret_cast<const char*>(value.data()), value.size());
}

// A row of a language stands for the code in use when it is one of that language's, else for the code with a region,
// which names the setup's own texts.
bool Prefer(std::string_view candidate, std::string_view held, std::string_view current)
{
    if (held == current)
        return false;
    return candidate == current || (held.find('-') == std::string_view::npos && candidate.find('-') != held.npos);
}

void GatherRows(std::string_view current)
{
    RowCount = 0;
    for (size_t i = 0; i < LanguageTable.size() && i <= 0xFFFF; ++i) {
        const std::string_view code = LanguageTable[i].code.View();
        size_t row = 0;
        while (row < RowCount && PrimaryTag(LanguageTable[RowLanguage[row]].code.View()) != PrimaryTag(code))
            ++row;
        if (row < RowCount) {
            if (Prefer(code, LanguageTable[RowLanguage[row]].code.View(), current))
                RowLanguage[row] = static_cast<uint16_t>(i);
        } else if (RowCount < MostRows) {
            RowLanguage[RowCount++] = static_cast<uint16_t>(i);
        }
    }
}

// The row of the language in use: the one of its very code, else the one of its language; else the first.
uint16_t SelectedRow(std::string_view current)
{
    if (current.empty())
        return 0;
    for (uint16_t row = 0; row < RowCount; ++row)
        if (LanguageTable[RowLanguage[row]].code.View() == current)
            return row;
    for (uint16_t row = 0; row < RowCount; ++row)
        if (PrimaryTag(LanguageTable[RowLanguage[row]].code.View()) == PrimaryTag(current))
            return row;
    return 0;
}

void FillEntries(LIST_ITEM_PAYLOAD& list)
{
    FreeListEntries(list);
    const Bytes value = CopyCachedVariable(LanguageVariable);
    const std::string_view current = CurrentCode(value);
    GatherRows(current);
    list.texts = static_cast<char16_t**>(AllocZeroedPool((RowCount ? RowCount : 1) * sizeof(char16_t*)));
    if (!list.texts) {
        RowCount = 0;
        return;
    }
    for (uint16_t row = 0; row < RowCount; ++row)
        list.texts[row] = WideString::Copy(LanguageTable[RowLanguage[row]].name.View()).Release();
    list.count = RowCount;
    list.selected = SelectedRow(current);
}

void Choose(uint16_t index)
{
    if (EFI_ERROR(SetControlValue(LanguageVariable, 0, 2, &index)))
        return;
    StoreControlValue(LanguageVariable, 0, 2, &index);
    const Bytes value = CopyCachedVariable(LanguageVariable);
    const size_t length = std::min(value.size(), sizeof(CurrentLanguageValue));
    if (std::memcmp(CurrentLanguageValue, value.data(), length) != 0 || length < sizeof(CurrentLanguageValue)) {
        std::memset(CurrentLanguageValue, 0, sizeof(CurrentLanguageValue));
        std::memcpy(CurrentLanguageValue, value.data(), length);
    }
    // The texts that are fetched from now on come in the new language.
    if (index < LanguageTable.size()) {
        const std::string_view code = LanguageTable[index].code.View();
        const size_t n = std::min(code.size(), sizeof(CurrentLanguageCode) - 1);
        std::memcpy(CurrentLanguageCode, code.data(), n);
        CurrentLanguageCode[n] = 0;
    }
    ReturnToPage(ReturnFocus::LastTabOrCurrentItem);
    RefreshShownDialogs();
}

} // namespace

EFI_STATUS BuildLanguagePopup()
{
    FreeLanguagePopup();
    builtPage = BuildPageFromRows(Rows, ItemClass::DialogFrame, nullptr);
    if (!builtPage.Root())
        return EFI_OUT_OF_RESOURCES;
    LanguagePopupRoot = builtPage.Root();
    LanguagePopupRoot->ownId = 0;
    PAGE_NODE* list = FindNodeByOwnId(LanguagePopupRoot, 1);
    auto* payload = static_cast<LIST_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LIST_ITEM_PAYLOAD)));
    if (!list || !payload) {
        FreePoolBuffer(payload);
        FreeLanguagePopup();
        return EFI_OUT_OF_RESOURCES;
    }
    payload->layout.second = OnListEvent;
    FreePoolBuffer(list->item->payload);
    list->item->payload = payload;
    list->item->classCode = ItemClass::IndexList;
    list->actionFlag = 1;
    for (PAGE_NODE* node : {LanguagePopupRoot, list})
        node->layoutKind = LayoutKind::OptionArray;
    ApplyStyleTable(LanguagePopupRoot, Styles);
    return EFI_SUCCESS;
}

void FreeLanguagePopup()
{
    if (!LanguagePopupRoot)
        return;
    if (CApplication* application = CApplication::GetInstance()) {
        application->ClearFocusables();
        application->ClearPointerHover();
    }
    ReleaseDialogPage(LanguagePopupRoot);
    if (PAGE_NODE* node = FindNodeByOwnId(LanguagePopupRoot, 1))
        if (LIST_ITEM_PAYLOAD* list = ListOf(node->item))
            FreeListEntries(*list);
    FreeBuiltPage(builtPage);
    LanguagePopupRoot = nullptr;
}

int ShowLanguagePopup()
{
    if (!EFI_ERROR(BuildLanguagePopup()))
        ShowDialogPage(LanguagePopupRoot);
    return 0;
}

int OnLanguageChosen(PAGE_ITEM* item, void* data)
{
    LIST_ITEM_PAYLOAD* list = ListOf(item);
    if (!list || !data)
        return 0;
    int32_t request = 0;
    std::memcpy(&request, data, sizeof(request));
    if (request == -1)
        FillEntries(*list);
    else if (request >= 0 && request < RowCount && RowLanguage[request] < LanguageTable.size())
        Choose(RowLanguage[request]);
    return 0;
}
