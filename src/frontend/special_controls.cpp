#include "frontend/special_controls.h"

#include "engine/forms/question_values.h"
#include "frontend/control_binding.h"
#include "frontend/page_display.h"
#include "frontend/widget_events.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <cstring>

namespace {

bool RedisplayPending;

void TakeGreyState(PAGE_NODE* node)
{
    if (!node->HasItem())
        return;
    const uint8_t state = GetControlGreyState(node->item);
    if (state == node->item->greyState)
        return;
    node->item->greyState = state;
    if (node->dirty == DirtyNone)
        node->dirty = DirtyEnabled;
}

void TakeText(PAGE_NODE* node)
{
    uint32_t length = 0;
    char16_t* text = GetNodeTexts(node->item, &length);
    if (!text)
        return;
    PAGE_ITEM* item = node->item;
    const bool same = length == item->textLength && item->text && std::memcmp(text, item->text, length) == 0;
    if (same) {
        FreePoolBuffer(text);
        if (node->lookupId == LookupOneOfValue)
            node->Raise(DirtyValue);
        return;
    }
    FreePoolBuffer(item->text);
    item->text = text;
    item->textLength = length;
    node->Raise(DirtyText);
}

} // namespace

void RefreshGroupState(PAGE_NODE* group, bool withTexts)
{
    if (!group || !group->HasItem() || group->item->classCode != ItemClass::ControlGroup)
        return;
    TakeGreyState(group);
    for (PAGE_NODE* child = FirstChild(group); child; child = child->next) {
        TakeGreyState(child);
        if (!child->HasItem())
            continue;
        const ItemClass code = child->item->classCode;
        if (code == ItemClass::ControlValue || (withTexts && code == ItemClass::ControlPrompt))
            TakeText(child);
    }
}

void RefreshPageItems(PAGE_NODE* node)
{
    if (node && node->HasItem() && node->item->classCode == ItemClass::PageFrame)
        node = FindFirstItemList(node);
    if (!node || !node->HasItem() || node->item->origin != ItemOrigin::EngineControl)
        return;
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next)
        RefreshGroupState(child, true);
}

void RefreshCurrentPage()
{
    if (LanguageChanged) {
        RefreshShownPages();
        LanguageChanged = false;
    } else {
        PAGE_NODE* page = CurrentFormPage ? CurrentFormPage : FirstChild(CurrentPageRoot);
        RefreshPageItems(page);
    }
    SyncPageWidgets(CurrentPageRoot);
}

void RequestPageRedisplay()
{
    RedisplayPending = true;
}

bool PageRedisplayRequested()
{
    return RedisplayPending;
}

void RedisplayRequestedPage()
{
    RedisplayPending = false;
    MarkPageForRefresh(CurrentPageRoot);
    RefreshCurrentPage();
}

void RefreshItemValues(PAGE_NODE* node, bool* changed)
{
    if (!node)
        return;
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next) {
        PAGE_ITEM* item = child->HasItem() ? child->item : nullptr;
        const SETUP_CONTROL_RECORD* control = item ? item->Control() : nullptr;
        if (control && item->refreshCountdown != 0 && --item->refreshCountdown == 0) {
            const uint8_t interval = control->RefreshCount();
            switch (control->type) {
            case ControlType::Date:
            case ControlType::Time:
                item->refreshCountdown = interval / 5;
                break;
            case ControlType::Action:
                item->refreshCountdown = interval;
                break;
            default:
                item->refreshCountdown = item->refreshReload ? item->refreshReload : interval / 10;
                break;
            }
            if (control->type != ControlType::Date && control->type != ControlType::Time &&
                control->type != ControlType::Action && control->type != ControlType::Text)
                LoadControlValue(*control);
            *changed = true;
            RefreshGroupState(child->parent, true);
        }
        RefreshItemValues(child, changed);
    }
}
