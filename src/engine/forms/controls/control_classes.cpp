#include "engine/forms/controls/control_classes.h"

#include "engine/forms/controls/date_time_controls.h"
#include "engine/forms/controls/list_box_control.h"
#include "engine/forms/controls/memo_control.h"
#include "engine/forms/controls/numeric_control.h"
#include "engine/forms/controls/one_of_control.h"
#include "engine/forms/controls/ordered_list_control.h"
#include "engine/forms/controls/page_link_controls.h"
#include "engine/forms/controls/text_entry_control.h"
#include "engine/forms/ifr_fields.h"
#include "engine/text_pages/page.h"
#include "engine/variables/variable_cache.h"

namespace {

void IgnoreNotify(void*, UI_OBJECT*, void*) {}

PAGE_CALLBACK_DATA GoToPageData{CALLBACK_GOTO_PAGE, sizeof(PAGE_CALLBACK_DATA), 0};
PAGE_CALLBACK_DATA TabPageData{CALLBACK_TAB_PAGE, sizeof(PAGE_CALLBACK_DATA), 0};
PASSWORD_CALLBACK_DATA PasswordData{CALLBACK_PASSWORD, sizeof(PASSWORD_CALLBACK_DATA), 0, 0, 0, 0, nullptr, 0};
VALUE_CHANGE_CALLBACK_DATA ValueChangeData{CALLBACK_VALUE_CHANGE, sizeof(VALUE_CHANGE_CALLBACK_DATA), 0, 0, 0, nullptr};

CONTROL_CLASS_ENTRY Row(ControlType type, const CONTROL_METHOD_TABLE& methods, NOTIFY_CALLBACK notify = nullptr,
                        void* cookie = nullptr)
{
    return {static_cast<uint64_t>(type), &methods, static_cast<uint8_t>(notify ? 1 : 0), notify, cookie};
}

// A check box made as a switch is a check box in all but its look.
const CONTROL_CLASS_ENTRY ControlClassTable[] = {
    Row(ControlType::Label, ListBoxControlMethods, TabPageNotify, &TabPageData),
    Row(ControlType::Submenu, SubmenuControlMethods, GoToPageNotify, &GoToPageData),
    Row(ControlType::Memo, SelectButtonControlMethods, IgnoreNotify),
    Row(ControlType::Text, TextControlMethods),
    Row(ControlType::String, TextEntryControlMethods, ValueChangeNotify, &ValueChangeData),
    Row(ControlType::Date, DateControlMethods),
    Row(ControlType::Time, TimeControlMethods),
    Row(ControlType::Subtitle, MemoControlMethods),
    Row(ControlType::OneOf, OneOfControlMethods, ValueChangeNotify, &ValueChangeData),
    Row(ControlType::CheckBox, OneOfControlMethods, ValueChangeNotify, &ValueChangeData),
    Row(ControlType::Switch, OneOfControlMethods, ValueChangeNotify, &ValueChangeData),
    Row(ControlType::Numeric, NumericControlMethods, ValueChangeNotify, &ValueChangeData),
    Row(ControlType::OrderedList, OrderedListControlMethods, ValueChangeNotify, &ValueChangeData),
    Row(ControlType::Password, PasswordControlMethods, PasswordNotify, &PasswordData),
    Row(ControlType::Action, ActionControlMethods, IgnoreNotify),
    Row(ControlType::ResetButton, ResetButtonControlMethods, IgnoreNotify),
    {0, nullptr, 0, nullptr, nullptr},
};

} // namespace

const CONTROL_CLASS_ENTRY* FindControlClass(ControlType type)
{
    for (const CONTROL_CLASS_ENTRY& row : ControlClassTable) {
        if (row.type == 0)
            break;
        if (row.type == static_cast<uint64_t>(type))
            return &row;
    }
    return nullptr;
}

void ValueChangeNotify(void*, UI_OBJECT* object, void* cookie)
{
    const auto* data = static_cast<const VALUE_CHANGE_CALLBACK_DATA*>(cookie);
    if (!data || data->kind != CALLBACK_VALUE_CHANGE || data->variableId >= VariableCount())
        return;
    SetControlValue(data->variableId, data->offset, data->width, data->value);
    if (data->variableId == LanguageVariable)
        StoreControlValue(data->variableId, data->offset, data->width, data->value);
    if (object && (static_cast<CONTROL_OBJECT*>(object)->record.flags & ControlResetRequired))
        ResetRequired = true;
}

void GoToPageNotify(void*, UI_OBJECT* object, void* cookie)
{
    const auto* data = static_cast<const PAGE_CALLBACK_DATA*>(cookie);
    if (!TextApplication || !data || data->kind != CALLBACK_GOTO_PAGE)
        return;
    TextApplication->currentPage = data->page;
    const auto* control = static_cast<const CONTROL_OBJECT*>(object);
    PAGE_OBJECT* page = ActivePage();
    if (control && control->record.destinationQuestionId && page) {
        if (FRAME_OBJECT* frame = PageFrame(*page, FrameMain)) {
            for (uint32_t i = 0; i < frame->controlCount; ++i) {
                if (FrameControl(*frame, i)->record.questionId == control->record.destinationQuestionId) {
                    FocusControlAt(*frame, i);
                    break;
                }
            }
        }
    }
    TextApplication->pageChanged = 1;
    TextApplication->navigationMode = NavigationPageChange;
}

void TabPageNotify(void*, UI_OBJECT*, void* cookie)
{
    const auto* data = static_cast<const PAGE_CALLBACK_DATA*>(cookie);
    if (!TextApplication || !data || data->kind != CALLBACK_TAB_PAGE)
        return;
    TextApplication->currentPage = data->page;
    TextApplication->pageChanged = 1;
    TextApplication->navigationMode = NavigationTabChange;
    ClearHistory();
}
