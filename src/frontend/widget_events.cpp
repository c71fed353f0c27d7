#include "frontend/widget_events.h"

#include "common/debug.h"
#include "engine/boot/boot_launch.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/boot_order_edit.h"
#include "engine/boot/exit_actions.h"
#include "engine/boot/legacy_groups.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/conditions.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"
#include "engine/forms/question_values.h"
#include "engine/security/driver_health.h"
#include "engine/variables/variable_cache.h"
#include "frontend/boot_lock.h"
#include "frontend/boot_pages.h"
#include "frontend/confirm_actions.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/date_time_popup.h"
#include "frontend/dialogs/password_dialog.h"
#include "frontend/fan/fan_page.h"
#include "frontend/network_page_fields.h"
#include "frontend/page_display.h"
#include "frontend/simple_mode/simple_mode_page.h"
#include "frontend/special_controls.h"
#include "toolkit/application.h"
#include "toolkit/deferred_call.h"
#include "toolkit/widgets/calendar.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <algorithm>
#include <cstring>
#include <utility>

PAGE_NODE* CurrentPageRoot;
PAGE_NODE* SimpleModeRoot;
PAGE_ITEM* CurrentItem;
PAGE_NODE* CurrentFormPage;
bool LanguageChanged;
bool AutoRefresh = true;
FrontEndPages Pages;

namespace {

constexpr uint32_t LanguageVariable = 1;
constexpr uint32_t AutoRefreshOff = 3001;
constexpr uint32_t AutoRefreshOn = 3002;
constexpr uint16_t PrintScreenScan = 0x16;
constexpr uint16_t MinimumYear = 1998;
constexpr uint16_t MaximumYear = 2097;

enum ItemEventCode : uint32_t {
    EventSelected = 3,
    EventConfirm = 9,
    EventPasswordChar = 12,
    EventEscape = 13,
    EventPageTimer = 23,
    EventFocusGained = 26,
    EventFocusLost = 27,
    EventPointerEntered = 28,
    EventPointerLeft = 29,
    EventPageFocused = 30,
    EventBeforeEdit = 31,
    EventNext = 32,
};

PAGE_ITEM* ItemOf(uint64_t userData)
{
    return IsItemUserData(userData) ? reinterpret_cast<PAGE_ITEM*>(userData) : nullptr;
}

void MarkDirtyInCurrentPage(PAGE_ITEM* item, uint8_t state)
{
    if (PAGE_NODE* node = FindNodeByItem(item, CurrentPageRoot))
        node->Raise(state);
}

void RefreshFormPage()
{
    PAGE_NODE* page = CurrentFormPage ? CurrentFormPage : CurrentPageRoot;
    MarkPageForRefresh(page);
    SyncPageWidgets(page);
}

bool AsksForReset(const SETUP_CONTROL_RECORD& control)
{
    switch (control.type) {
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Switch:
    case ControlType::Numeric:
    case ControlType::OrderedList:
    case ControlType::String:
        return control.flags & ControlResetRequired;
    default:
        return false;
    }
}

// Writes a value the way the engine takes it and runs the driver's callback. A driver that refuses the value gets
// the old one back in the cache; EFI_UNSUPPORTED only says that the driver does not look at this question.
bool StoreValue(SETUP_CONTROL_RECORD& control, PAGE_ITEM* item, const void* value, uint16_t width)
{
    const uint16_t offset = GetQuestionVarOffset(control);
    uint8_t old[64] = {};
    const bool keepsOld = width <= sizeof(old);
    if (keepsOld)
        GetControlValue(control.variableId, offset, width, old);
    SaveValueForCallback(&control);
    if (EFI_ERROR(SetControlValue(control.variableId, offset, width, value))) {
        MarkDirtyInCurrentPage(item, DirtyText);
        return false;
    }
    if (control.flags & ControlInteractive) {
        const EFI_STATUS status = InvokeQuestionCallback(control, control.questionId, RequestChanging);
        if (EFI_ERROR(status) && status != EFI_UNSUPPORTED) {
            if (keepsOld)
                StoreControlValue(control.variableId, offset, width, old);
            MarkDirtyInCurrentPage(item, DirtyText);
            return false;
        }
    }
    return true;
}

// Shows a form page again at the end of the loop round, when no widget of it is still handling an event.
class CPageReopenCall final : public CDeferredCall {
public:
    void Run() override
    {
        if (Pages.selectFormPage)
            Pages.selectFormPage(pageIndex);
    }

    uint16_t pageIndex = 0;
};
CPageReopenCall* PageReopen;

void ReopenPageLater(uint16_t pageIndex)
{
    if (!PageReopen) {
        void* block = AllocZeroedPool(sizeof(CPageReopenCall));
        PageReopen = block ? ::new (block) CPageReopenCall : nullptr;
    }
    if (!PageReopen)
        return;
    PageReopen->pageIndex = pageIndex;
    PageReopen->Post();
}

void ConfirmOneOf(SETUP_CONTROL_RECORD& control, PAGE_ITEM* item, const void* data)
{
    uint16_t index = 0;
    std::memcpy(&index, data, sizeof(index));
    if (!item->options && !BuildOptionList(item))
        return;
    const OptionList& list = item->options->list;
    if (index >= list.Count())
        return;
    const uint64_t value = list.values[index];
    const uint16_t width = GetQuestionStorageWidth(control.questionOp);
    if (!StoreValue(control, item, &value, width < 8 ? width : 8))
        return;
    // A delete list's first choice deletes nothing; any other names the option to delete. The page then lists what
    // is left, once this event is over: its rows, this one among them, are made anew.
    if ((control.variableId == BootDeleteVariable || control.variableId == DriverDeleteVariable) && index > 0) {
        const auto number = static_cast<uint16_t>(value);
        const EFI_STATUS status =
            control.variableId == BootDeleteVariable ? DeleteBootOption(number) : DeleteDriverOption(number);
        PrintDebugMessage("Setup: deleting option %04x: %r\n", number, status);
        ReopenPageLater(control.pageId);
        return;
    }
    if (control.variableId == LanguageVariable)
        LanguageChanged = true;
    if (AsksForReset(control))
        ResetRequired = true;
    if (LanguageChanged) {
        LanguageChanged = false;
        RefreshShownPages();
        SyncPageWidgets(CurrentPageRoot);
    } else {
        RefreshFormPage();
    }
}

void ConfirmDateTime(SETUP_CONTROL_RECORD& control, PAGE_ITEM* item, const void* data)
{
    if (data) {
        EFI_TIME time{};
        if (!EFI_ERROR(GetDateTimeValue(control, time))) {
            EFI_TIME given;
            std::memcpy(&given, data, sizeof(given));
            if (control.type == ControlType::Date) {
                time.Year = given.Year;
                time.Month = given.Month;
                time.Day = given.Day;
            } else {
                time.Hour = given.Hour;
                time.Minute = given.Minute;
                time.Second = given.Second;
            }
            SaveValueForCallback(&control);
            if (EFI_ERROR(SetDateTimeValue(control, time)) ||
                ((control.flags & ControlInteractive) &&
                 (DateTimeStorageOf(control.questionOp) & StorageMask) == StoredInVariable &&
                 EFI_ERROR(InvokeQuestionCallback(control, control.questionId, RequestChanging))))
                MarkDirtyInCurrentPage(item, DirtyText);
        }
    }
    RefreshCurrentPage();
}

void ConfirmEngineItem(PAGE_ITEM* item, void* data)
{
    // A page frame and its item list carry the page record, a readout its own record: none is a control.
    switch (item->classCode) {
    case ItemClass::None:
    case ItemClass::PageFrame:
    case ItemClass::ItemList:
    case ItemClass::TuningReadout:
    case ItemClass::FormPageItem:
        return;
    default:
        break;
    }
    SETUP_CONTROL_RECORD* control = item->Control();
    if (!control)
        return;
    switch (control->type) {
    case ControlType::Submenu:
    case ControlType::StaticLink: {
        const int kept = RunSpecialControl(control, item);
        if (control->destinationPageId == NoPage)
            return;
        SaveValueForCallback(control);
        if (control->flags & ControlInteractive) {
            const EFI_STATUS status = InvokeQuestionCallback(*control, control->questionId, RequestChanging);
            const bool go = !EFI_ERROR(status) || status == EFI_UNSUPPORTED;
            if (Pages.selectFormPage)
                Pages.selectFormPage(go ? control->destinationPageId : control->pageId);
        } else if (!kept && Pages.selectFormPage) {
            Pages.selectFormPage(control->destinationPageId);
        }
        return;
    }
    case ControlType::Date:
    case ControlType::Time:
        ConfirmDateTime(*control, item, data);
        return;
    case ControlType::OneOf:
        if (data)
            ConfirmOneOf(*control, item, data);
        return;
    case ControlType::Action:
        // A special control, such as an exit item, acts as its list says and is done.
        if (RunSpecialControl(control, item))
            return;
        RouteActionConfig(control);
        if (control->flags & ControlInteractive) {
            SaveValueForCallback(nullptr);
            InvokeQuestionCallback(*control, control->questionId, RequestChanging);
        }
        RefreshCurrentPage();
        return;
    case ControlType::Password:
        if (IsOnPasswordPage(item))
            OnPasswordFieldEntered(item);
        else
            OpenPasswordDialog(item);
        return;
    default: {
        if (!data || !control->questionOp)
            return;
        const uint16_t width = GetQuestionStorageWidth(control->questionOp);
        if (width == 0 || !StoreValue(*control, item, data, width))
            return;
        if (AsksForReset(*control))
            ResetRequired = true;
        if (control->IsCheckBox()) {
            RefreshFormPage();
            return;
        }
        if (PAGE_NODE* node = FindNodeByItem(item, CurrentPageRoot))
            MarkEditValuesForRefresh(node->parent ? node->parent : node);
        RefreshCurrentPage();
        return;
    }
    }
}

void ConfirmLayoutItem(PAGE_ITEM* item, void* data)
{
    LAYOUT_ITEM_PAYLOAD* payload = item->Layout();
    if (!payload || RunBootPageItem(item, data))
        return;
    switch (item->classCode) {
    case ItemClass::ControlLink:
    case ItemClass::ListItem:
    case ItemClass::CancelList:
    case ItemClass::IndexList:
    case ItemClass::EditBoxText:
        if (payload->second)
            payload->second(item, data);
        return;
    case ItemClass::NetworkText1:
    case ItemClass::NetworkText2:
        StoreNetworkField(item->classCode, data);
        if (payload->value)
            payload->value(item, nullptr);
        return;
    case ItemClass::FocusReporter:
    case ItemClass::HoverReporter:
    case ItemClass::HoverToggle:
        if (payload->value)
            payload->value(item, data);
        return;
    case ItemClass::SimpleOption: {
        // The choice is the option's index; the page shows it before the item's callback acts on it.
        SIMPLE_OPTION_PAYLOAD* options = item->SimpleOptions();
        if (!data || !options)
            return;
        uint16_t index = 0;
        std::memcpy(&index, data, sizeof(index));
        options->selected = index;
        MarkPageForRefresh(ShownPage);
        SyncPageWidgets(ShownPage);
        if (payload->value)
            payload->value(item, data);
        return;
    }
    case ItemClass::Toggle: {
        // The switch's new position goes into the item before the page and the callback read it.
        auto* toggle = static_cast<TOGGLE_ITEM_PAYLOAD*>(item->payload);
        if (!data)
            return;
        uint32_t position = 0;
        std::memcpy(&position, data, sizeof(position));
        toggle->value = static_cast<uint16_t>(position & 0xFF);
        MarkPageForRefresh(ShownPage);
        SyncPageWidgets(ShownPage);
        if (toggle->callback)
            toggle->callback(item, nullptr);
        return;
    }
    case ItemClass::FormLink:
    case ItemClass::TextWithValue:
    case ItemClass::FormPath:
    case ItemClass::NeverFocusedToo:
    case ItemClass::FanItem:
    case ItemClass::BootOptionName:
        if (payload->value)
            payload->value(item, nullptr);
        return;
    default:
        if (payload->action)
            payload->action(item);
        return;
    }
}

void DismissItem(PAGE_ITEM* item)
{
    CApplication* application = CApplication::GetInstance();
    switch (item->classCode) {
    case ItemClass::FormPageItem:
    case ItemClass::PageFrame:
        if (Pages.leaveFormPage)
            Pages.leaveFormPage();
        return;
    case ItemClass::DialogClose:
    case ItemClass::DialogCloseKeys:
    case ItemClass::PasswordPage:
        // The fan page goes back as its Exit button does; the dialogs go back where they came from.
        if (FanPageRoot && item == FanPageRoot->item)
            LeaveFanPage(item, nullptr);
        else
            ClosePasswordDialog(item);
        return;
    case ItemClass::DialogFrame:
    case ItemClass::ListItem:
    case ItemClass::IndexList:
        if (ModalDialogActive == 1)
            application->modalExit = true;
        else
            ShowPageTree(CurrentPageRoot, CurrentItem);
        return;
    case ItemClass::EscKeys1:
    case ItemClass::EscKeys2:
    case ItemClass::EscKeys3:
    case ItemClass::EscValue1:
    case ItemClass::EscValue2:
        if (item->Layout() && item->Layout()->value)
            item->Layout()->value(item, nullptr);
        return;
    case ItemClass::BootPriorityPage:
        // The page asks as its save button does: OK saves the order and leaves, Cancel stays.
        OnBootPriorityButton(item);
        return;
    case ItemClass::BbsMenuPage:
        OnBbsMenuButton(item);
        return;
    case ItemClass::CancelList:
        if (item->Layout() && item->Layout()->second) {
            int32_t cancelled = -2;
            item->Layout()->second(item, &cancelled);
        }
        return;
    default:
        // Esc anywhere in the password dialog closes it, and takes what was typed with it.
        if (IsOnPasswordPage(item)) {
            ClosePasswordDialog(item);
            return;
        }
        if (const SETUP_CONTROL_RECORD* control = item->Control();
            control && (control->type == ControlType::Date || control->type == ControlType::Time))
            RefreshCurrentPage();
        return;
    }
}

void MoveToNext(PAGE_ITEM* item)
{
    PAGE_NODE* node = FindNodeByItem(item, CurrentPageRoot);
    if (!node || !node->widget || !node->parent || !node->parent->HasItem() ||
        node->parent->item->classCode != ItemClass::ControlGroup)
        return;
    CWidget* frame = node->widget->GetWidget();
    CWidget* parent = frame->GetParent();
    if (!parent || !frame->GetNextSibling())
        return;
    if (CWidget* next = parent->FindNextFocusable(frame->GetNextSibling()))
        CApplication::GetInstance()->SetFocus(next);
}

// A key for a password field: a printable character or the delete action goes to the dialog's field, and the
// field's widget is told to refuse every other character.
void TypePasswordKey(PAGE_ITEM* item, uint32_t action, char16_t& character)
{
    constexpr char16_t Refused = 0x2000;
    const bool erase = action == static_cast<uint32_t>(CONTROL_ACTION::Backspace);
    if (!erase && (character < 0x20 || character > 0x7E)) {
        character = Refused;
        return;
    }
    EditPasswordField(PasswordPage, item, character, action);
}

void PassKey(PAGE_ITEM* item, void* data)
{
    const uint16_t scan = CApplication::GetInstance()->lastKey.Key.ScanCode;
    if ((ModalDialogActive != 1 || scan == PrintScreenScan) && Pages.hotKey)
        Pages.hotKey();
    // A page container asks with a result byte; once answered, the key goes to no further page.
    if (item && data && (item->classCode == ItemClass::PageFrame || item->classCode == ItemClass::FormPageItem))
        *static_cast<uint8_t*>(data) = 1;
}

} // namespace

uint32_t ItemClassOf(uint64_t userData)
{
    const PAGE_ITEM* item = ItemOf(userData);
    return item ? static_cast<uint32_t>(item->classCode) : 0;
}

void ApplyDateField(EFI_TIME& time, ItemClass field, uint16_t value)
{
    switch (field) {
    case ItemClass::Year:
        time.Year = value > MaximumYear ? MaximumYear : value < MinimumYear ? MinimumYear : value;
        // 29 February stays only in a leap year.
        if (time.Day > DaysInMonth(time.Year, time.Month))
            time.Day = DaysInMonth(time.Year, time.Month);
        return;
    case ItemClass::Month:
        time.Month = static_cast<uint8_t>(value > 12 ? 12 : value < 1 ? 1 : value);
        if (time.Day > DaysInMonth(time.Year, time.Month))
            time.Day = DaysInMonth(time.Year, time.Month);
        return;
    case ItemClass::Day: {
        const uint8_t days = DaysInMonth(time.Year, time.Month);
        time.Day = static_cast<uint8_t>(value > days ? days : value < 1 ? 1 : value);
        return;
    }
    case ItemClass::Hour:
        time.Hour = static_cast<uint8_t>(value > 23 ? 0 : value);
        return;
    case ItemClass::Minute:
        time.Minute = static_cast<uint8_t>(value > 59 ? 0 : value);
        return;
    case ItemClass::Second:
        time.Second = static_cast<uint8_t>(value > 59 ? 0 : value);
        return;
    default:
        return;
    }
}

// The page of a health driver's devices is built from the count of them that the setup holds.
void KeepHealthDeviceCount()
{
    constexpr EFI_GUID CountVendor = "58279C2D-FB19-466E-B42E-CD437016DC25"_guid;
    const uint64_t count = DriverHealthEntryCount();
    for (uint32_t id = 1; id < VariableCount(); ++id) {
        const SETUP_VARIABLE_RECORD* variable = FindVariableRecord(id);
        if (variable && variable->guid == CountVendor &&
            ViewOf(variable->name, std::size(variable->name)) == u"DrvHealthCtrlCnt") {
            SetControlValue(id, 0, sizeof(count), &count);
            return;
        }
    }
}

namespace {

// The current page drawn again over whatever a launch or a row's action left on the screen: showing it syncs the
// widgets of what is marked.
void ShowCurrentPageAgain()
{
    MarkPageForRefresh(CurrentPageRoot);
    ShowPageTree(CurrentPageRoot, CurrentItem);
}

// Each path of the record's text in turn, split at vertical bars, until one starts.
EFI_STATUS LaunchFilePaths(const SPECIAL_CONTROL_RECORD& special)
{
    const WideView text{special.filePaths, std::find(std::begin(special.filePaths), std::end(special.filePaths), 0)};
    EFI_STATUS status = EFI_NOT_FOUND;
    for (size_t start = 0; start <= text.size();) {
        const size_t bar = std::min(text.find(u'|', start), text.size());
        if (const WideView path = text.substr(start, bar - start); !path.empty()) {
            status = LaunchFileOnDevices(path);
            if (!EFI_ERROR(status))
                return status;
        }
        start = bar + 1;
    }
    return status;
}

// A change that asks for a reset is saved, or not, before anything boots: the question is put, and nothing boots.
bool AskedToSaveFirst()
{
    if (!ResetRequired)
        return false;
    if (Pages.confirm)
        Pages.confirm(0, 0, ConfirmSaveAndResetCode);
    return true;
}

// A list entry that stands for a program: the firmware file of the record's GUID, else, or when the record asks
// for no file, its file paths. 1 when a launch was tried, whether or not it started, or a save must come first;
// 0 while the boot lock holds, for then nothing is tried.
int LaunchSpecialFiles(const SPECIAL_CONTROL_RECORD& special)
{
    const bool firmwareFile = special.flags & SpecialBootsVolumeFile;
    const bool filePaths = special.flags & SpecialBootsFilePaths;
    if (!firmwareFile && !filePaths)
        return 0;
    if (AskedToSaveFirst())
        return 1;
    if (BootLockedInSetup())
        return 0;
    struct Launch {
        const SPECIAL_CONTROL_RECORD& special;
        EFI_STATUS status = EFI_NOT_FOUND;
    } launch{special};
    RunWithScreenKept(
        [](void* context) {
            auto& run = *static_cast<Launch*>(context);
            if (run.special.flags & SpecialBootsVolumeFile)
                run.status = LaunchFirmwareVolumeFile(run.special.guid);
            if (EFI_ERROR(run.status) && (run.special.flags & SpecialBootsFilePaths))
                run.status = LaunchFilePaths(run.special);
        },
        &launch);
    const EFI_STATUS status = launch.status;
    ShowCurrentPageAgain();
    if (EFI_ERROR(status))
        AskToConfirm(RecordOf(ConfirmMessage(ConfirmRow::SecureBootShell)), ConfirmReturn);
    return 1;
}

} // namespace

int RunSpecialControl(SETUP_CONTROL_RECORD* control, PAGE_ITEM* item)
{
    SPECIAL_CONTROL_RECORD* special = nullptr;
    const uint16_t entry = GetConditionTestValue(*control, &special);
    if (entry == 0xFFFE || !special)
        return 0;
    if (!(special->flags & SpecialActsByKind))
        return LaunchSpecialFiles(*special);
    // An exit item runs the row of the exit-item table that its entry names, and the page stays.
    if (special->kind == SpecialKind::ExitAction) {
        if (entry < 0xFF)
            RunExitAction(static_cast<uint8_t>(entry));
        return 1;
    }
    // A driver's link lists its devices afresh before its page opens; a device's row does what its state asks.
    if (special->kind == SpecialKind::HealthDriver) {
        RefreshDriverHealthList(entry);
        KeepHealthDeviceCount();
        return 0;
    }
    if (special->kind == SpecialKind::HealthController) {
        // Enter has moved the page's focus on before the row acts; a box that the action shows hands the screen
        // back to the row, not to whatever the focus reached.
        if (item)
            CurrentItem = item;
        // A device that needs configuration names its driver's form, which opens below the row.
        const uint16_t destination = std::exchange(control->destinationPageId, NoPage);
        RunDriverHealthAction(*control, entry);
        if (control->destinationPageId != NoPage && Pages.selectFormPage) {
            Pages.selectFormPage(control->destinationPageId);
            return 1;
        }
        control->destinationPageId = destination;
        // The row tells the state that the action left.
        RefreshHealthRowText(*control, entry);
        RefreshCurrentPage();
        ShowCurrentPageAgain();
        return 1;
    }
    switch (special->kind) {
    case SpecialKind::FormSetCallback:
        // The form set that owns the list learns which of its entries was chosen; its link then opens as usual.
        SendChangedCallback(control->handle, entry, reinterpret_cast<uintptr_t>(special));
        return 0;
    case SpecialKind::LegacyGroup: {
        SelectLegacyGroup(entry);
        const uint16_t devices = CurrentLegacyGroup ? CurrentLegacyGroup->deviceCount : 0;
        SetControlValue(LegacyGroupDeviceCountVariable, 0, sizeof(devices), &devices);
        return 0;
    }
    case SpecialKind::DriveSecurity:
        // The drive's page shows its state as it is now, not as it was when the list was made.
        RefreshDriveSecurityStatus(entry);
        return 0;
    case SpecialKind::BootOrderEntry:
        break;
    default:
        return 0;
    }
    if (AskedToSaveFirst())
        return 1;
    // While the POST flow holds the boot lock nothing boots from setup.
    if (BootLockedInSetup())
        return 1;
    size_t bootEntry = entry;
    RunWithScreenKept([](void* context) { LaunchBootEntry(*static_cast<size_t*>(context)); }, &bootEntry);
    ShowCurrentPageAgain();
    return 1;
}

void HandleWidgetEvent(uint64_t userData, uint32_t* eventCode, void* data)
{
    if (!eventCode)
        return;
    PAGE_ITEM* item = ItemOf(userData);
    const uint32_t event = *eventCode;
    switch (event) {
    case 1:
    case 2:
        return;
    case EventSelected:
        if (!item)
            return;
        if (item->classCode == ItemClass::ControlGroup && item->focusCallback)
            item->focusCallback(item, data);
        else if (item->classCode == ItemClass::ControlLink && item->Layout() && item->Layout()->second)
            item->Layout()->second(item, data);
        return;
    case EventConfirm:
        if (!item)
            return;
        if (item->origin == ItemOrigin::EngineControl) {
            ConfirmEngineItem(item, data);
            return;
        }
        if (IsDateTimeField(item->classCode)) {
            // A typed number becomes that part of the time being edited, held to its limits; the popup's callback
            // then shows the time as it now stands.
            if (data) {
                uint64_t typed = 0;
                std::memcpy(&typed, data, sizeof(typed));
                SetDateTimeField(item->classCode, static_cast<uint16_t>(std::min<uint64_t>(typed, 0xFFFF)));
            }
            if (item->Layout() && item->Layout()->value)
                item->Layout()->value(item, nullptr);
            return;
        }
        if (IsNetworkOctet(item->classCode)) {
            StoreNetworkField(item->classCode, data);
            return;
        }
        ConfirmLayoutItem(item, data);
        return;
    case EventEscape:
        if (item)
            DismissItem(item);
        return;
    case EventPageTimer:
        if (data) {
            uint32_t request = 0;
            std::memcpy(&request, data, sizeof(request));
            if (request == AutoRefreshOn)
                AutoRefresh = true;
            else if (request == AutoRefreshOff)
                AutoRefresh = false;
        }
        if (item && item->classCode == ItemClass::SimpleInfoItem)
            OnSimpleInfoItem(item);
        else if (item && DateTimePopupRoot && item == DateTimePopupRoot->item && item->Layout() &&
                 item->Layout()->value)
            item->Layout()->value(item, nullptr);
        else if (item && Pages.pageTimer)
            Pages.pageTimer(item);
        return;
    case EventFocusGained:
    case EventFocusLost:
        if (item && item->classCode == ItemClass::FocusReporter && item->Layout() && item->Layout()->value)
            item->Layout()->value(item, data);
        return;
    case EventPointerEntered:
    case EventPointerLeft:
        if (item && (item->classCode == ItemClass::HoverReporter || item->classCode == ItemClass::HoverToggle) &&
            item->Layout() && item->Layout()->value)
            item->Layout()->value(item, data);
        return;
    case EventPageFocused:
        CurrentItem = static_cast<PAGE_ITEM*>(data);
        return;
    case EventBeforeEdit:
        if (item && IsDateTimeField(item->classCode) && item->Layout() && item->Layout()->value)
            item->Layout()->value(item, item);
        return;
    case EventNext:
        if (item && item->origin == ItemOrigin::EngineControl)
            MoveToNext(item);
        return;
    default:
        if (const SETUP_CONTROL_RECORD* control = item ? item->Control() : nullptr;
            control && control->type == ControlType::Password && data) {
            TypePasswordKey(item, event, *static_cast<char16_t*>(data));
            return;
        }
        if (item && (item->classCode == ItemClass::DialogCloseKeys || item->classCode == ItemClass::EscKeys1 ||
                     item->classCode == ItemClass::EscKeys2)) {
            if (item->Layout() && item->Layout()->value)
                item->Layout()->value(item, nullptr);
            return;
        }
        PassKey(item, data);
        return;
    }
}
