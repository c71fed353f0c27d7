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

// The frame places the popup under its button; these are its size and colours.
constexpr STYLE_TABLE_ROW Styles[] = {
    StyleRow(2, LAYOUT_ATTR_WIDTH, 200),
    StyleRow(2, LAYOUT_ATTR_HEIGHT, 292),
    StyleRow(2, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Panel),
    StyleRow(2, LAYOUT_ATTR_FILL, 1),
    StyleRow(2, LAYOUT_ATTR_BORDER, 1),
    StyleRow(2, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line),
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

uint16_t SelectedLanguage()
{
    if (VariableCount() <= 1)
        return 0;
    const Bytes value = CopyCachedVariable(LanguageVariable);
    const std::string_view code = ViewOf(reinterpret_cast<const char*>(value.data()), value.size());
    for (size_t i = 0; i < LanguageTable.size(); ++i) {
        if (!code.empty() && LanguageTable[i].code.View() == code)
            return static_cast<uint16_t>(i);
    }
    return 0;
}

void FillEntries(LIST_ITEM_PAYLOAD& list)
{
    FreeListEntries(list);
    const size_t count = LanguageTable.size() < 0xFFFF ? LanguageTable.size() : 0xFFFF;
    list.texts = static_cast<char16_t**>(AllocZeroedPool((count ? count : 1) * sizeof(char16_t*)));
    if (!list.texts)
        return;
    for (size_t i = 0; i < count; ++i)
        list.texts[i] = WideString::Copy(LanguageTable[i].name.View()).Release();
    list.count = static_cast<uint16_t>(count);
    list.selected = SelectedLanguage();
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
    ReturnToPage(ReturnFocus::LastTab);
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
    else if (request >= 0 && static_cast<size_t>(request) < LanguageTable.size())
        Choose(static_cast<uint16_t>(request));
    return 0;
}
