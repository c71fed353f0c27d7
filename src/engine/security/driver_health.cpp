#include "engine/security/driver_health.h"

#include "common/device_path.h"
#include "common/format.h"
#include "common/pool.h"
#include "common/services.h"
#include "common/variables.h"
#include "common/vector.h"
#include "engine/setup_data.h"
#include "engine/text/strings.h"
#include "generated/string_ids.h"
#include "protocols/post_manager.h"
#include "uefi/component_name.h"
#include "uefi/form_browser.h"

#include <algorithm>
#include <array>

namespace {

constexpr EFI_GUID HealthCountVendor = "58279C2D-FB19-466E-B42E-CD437016DC25"_guid;
constexpr uint32_t BootServiceAccess = 2;
constexpr size_t MostMessages = 15;
constexpr uint32_t OpenedByChildController = 0x08;
constexpr uint32_t OpenedByDriver = 0x10;
constexpr uint32_t TopLevelPage = 0x01;
constexpr uint32_t OkBox = 1;
constexpr uint32_t OkCancelBox = 2;

// By the health status, from healthy to a reboot required.
constexpr std::array<EFI_STRING_ID, 6> StatusTexts{
    Str::DriverHealthy, Str::DriverRepairRequired,    Str::DriverConfigurationRequired,
    Str::DriverFailed,  Str::DriverReconnectRequired, Str::DriverRebootRequired,
};

struct HealthState {
    Vector<DRIVER_HEALTH_ENTRY> entries;
    EFI_HANDLE driver = nullptr;
    EFI_DRIVER_HEALTH_PROTOCOL* health = nullptr;
};

HealthState Health;

// The first language of a list such as "en-US;fr-FR".
AsciiString FirstLanguage(const char* languages)
{
    const std::string_view list = languages ? std::string_view{languages} : std::string_view{};
    return AsciiString::Copy(list.substr(0, list.find(';')));
}

WideString CopyName(char16_t* name)
{
    return name && name[0] ? WideString::Copy(WideView{name}) : WideString{};
}

WideString DriverName(EFI_HANDLE driver)
{
    if (auto* names = HandleProtocol<EFI_COMPONENT_NAME2_PROTOCOL>(driver)) {
        const AsciiString language = FirstLanguage(names->SupportedLanguages);
        char16_t* name = nullptr;
        if (language && !EFI_ERROR(names->GetDriverName(names, language.CStr(), &name)))
            if (WideString copy = CopyName(name))
                return copy;
    }
    if (const auto* path = HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(driver))
        return DescribeDevicePath(path);
    return {};
}

// The n-th handle that carries driver health; null when there are fewer.
EFI_HANDLE NthHealthDriver(uint16_t driver, EFI_DRIVER_HEALTH_PROTOCOL*& health)
{
    uint16_t position = 0;
    for (EFI_HANDLE handle : LocateHandles(EFI_DRIVER_HEALTH_PROTOCOL::Guid)) {
        auto* found = HandleProtocol<EFI_DRIVER_HEALTH_PROTOCOL>(handle);
        if (!found)
            continue;
        if (position++ == driver) {
            health = found;
            return handle;
        }
    }
    return nullptr;
}

void AddDriverHealthEntry(EFI_HANDLE controller, EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS status)
{
    // Without memory the entry is missing from the list, which is all a failure here can mean.
    (void)Health.entries.Append({controller, child, status});
}

uint16_t CollectDriverHealthEntries(uint16_t driver)
{
    Health.driver = NthHealthDriver(driver, Health.health);
    if (!Health.driver)
        return 0;
    const Vector<EFI_HANDLE> handles = LocateAllHandles();
    for (EFI_HANDLE controller : handles) {
        EFI_DRIVER_HEALTH_STATUS status{};
        if (!EFI_ERROR(Health.health->GetHealthStatus(Health.health, controller, nullptr, &status, nullptr, nullptr)))
            AddDriverHealthEntry(controller, nullptr, status);
        for (EFI_HANDLE child : handles) {
            if (!EFI_ERROR(Health.health->GetHealthStatus(Health.health, controller, child, &status, nullptr, nullptr)))
                AddDriverHealthEntry(controller, child, status);
        }
    }
    return static_cast<uint16_t>(std::min<size_t>(Health.entries.size(), UINT16_MAX));
}

// Ok on the box of the POST manager; false when there is none or it failed.
bool AskHealthQuestion(EFI_STRING_ID question, uint32_t box, uint8_t& answer)
{
    auto* manager = LocateProtocol<POST_MANAGER_PROTOCOL>();
    if (!manager)
        return false;
    const WideString title = GetHiiString(OwnPackageList(), Str::DriverHealthTitle);
    const WideString text = GetHiiString(OwnPackageList(), question);
    return !EFI_ERROR(manager->ShowPostMessageBox(title.CStr(), text ? text.CStr() : u"", box, &answer));
}

void ShowDriverHealthMessages(const EFI_DRIVER_HEALTH_HII_MESSAGE* messages)
{
    if (!messages)
        return;
    WideString text = WideString::Copy(u"");
    for (size_t i = 0; i < MostMessages && messages[i].HiiHandle; ++i) {
        const WideString line = GetHiiString(messages[i].HiiHandle, messages[i].StringId);
        if (line && (!text.Append(line.View()) || !text.Append(u"\n")))
            return;
    }
    auto* manager = LocateProtocol<POST_MANAGER_PROTOCOL>();
    if (!text || text.IsEmpty() || !manager)
        return;
    const WideString title = GetHiiString(OwnPackageList(), Str::DriverHealthTitle);
    uint8_t answer = 0;
    manager->ShowPostMessageBox(title.CStr(), text.CStr(), OkBox, &answer);
}

struct HealthAnswer {
    EFI_STATUS status = EFI_NOT_READY;
    EFI_DRIVER_HEALTH_STATUS health{};
    EFI_DRIVER_HEALTH_HII_MESSAGE* messages = nullptr;
    EFI_HII_HANDLE form = nullptr;

    HealthAnswer() = default;
    HealthAnswer(const HealthAnswer&) = delete;
    HealthAnswer& operator=(const HealthAnswer&) = delete;
    // The driver hands its message list over to the caller.
    ~HealthAnswer() { FreePoolBuffer(messages); }
};

void AskHealth(const DRIVER_HEALTH_ENTRY& entry, HealthAnswer& answer)
{
    answer.status = Health.health->GetHealthStatus(Health.health, entry.controller, entry.child, &answer.health,
                                                   &answer.messages, &answer.form);
}

// The driver's configuration form opens as a page below the driver-health item.
void OpenConfigurationForm(const SETUP_CONTROL_RECORD& chosen, EFI_HII_HANDLE form)
{
    // The record lives in the model's own table, which the engine changes as pages come and go.
    auto& control = const_cast<SETUP_CONTROL_RECORD&>(chosen);
    for (SETUP_PAGE_RECORD* page : SetupData.pages) {
        if (page->handle != form)
            continue;
        control.destinationPageId = page->pageId;
        page->flags &= ~TopLevelPage;
        page->parentPageId = control.pageId;
        return;
    }
}

void RepairAndReset()
{
    for (const DRIVER_HEALTH_ENTRY& entry : Health.entries) {
        if (entry.status == EfiDriverHealthStatusRepairRequired)
            Health.health->Repair(Health.health, entry.controller, entry.child, nullptr);
    }
    FreeDriverHealthList();
    RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

// Whether an open record of any protocol on `handle` ties it to `target`, through agents opened in turn. Each
// handle is visited once, so that open records that form a cycle end the walk.
bool IsOpenedThrough(EFI_HANDLE handle, EFI_HANDLE target, Vector<EFI_HANDLE>& visited)
{
    if (std::find(visited.begin(), visited.end(), handle) != visited.end() || !visited.Append(handle))
        return false;
    EFI_GUID** protocols = nullptr;
    size_t protocolCount = 0;
    if (EFI_ERROR(BootServices->ProtocolsPerHandle(handle, &protocols, &protocolCount)))
        return false;
    const Owned<EFI_GUID*> protocolList{protocols};
    for (size_t p = 0; p < protocolCount; ++p) {
        EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* records = nullptr;
        size_t recordCount = 0;
        if (EFI_ERROR(BootServices->OpenProtocolInformation(handle, protocols[p], &records, &recordCount)))
            continue;
        const Owned<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> recordList{records};
        for (size_t r = 0; r < recordCount; ++r) {
            const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& record = records[r];
            if (!(record.Attributes & (OpenedByChildController | OpenedByDriver)))
                continue;
            if (record.AgentHandle == target || record.ControllerHandle == target ||
                IsOpenedThrough(record.AgentHandle, target, visited))
                return true;
        }
    }
    return false;
}

bool IsManagedByHealthDriver(EFI_HANDLE handle)
{
    for (EFI_HANDLE driver : LocateHandles(EFI_DRIVER_HEALTH_PROTOCOL::Guid)) {
        Vector<EFI_HANDLE> visited;
        if (IsOpenedThrough(driver, handle, visited))
            return true;
    }
    return false;
}

} // namespace

WideString DriverHealthStatusText(uint32_t status)
{
    return status < StatusTexts.size() ? GetHiiString(OwnPackageList(), StatusTexts[status]) : WideString{};
}

WideString GetDriverHealthName(uint16_t driver)
{
    EFI_DRIVER_HEALTH_PROTOCOL* health = nullptr;
    EFI_HANDLE handle = NthHealthDriver(driver, health);
    if (!handle)
        return {};
    EFI_DRIVER_HEALTH_STATUS status{};
    const EFI_STATUS asked = health->GetHealthStatus(health, nullptr, nullptr, &status, nullptr, nullptr);
    const WideString name = DriverName(handle);
    if (!name)
        return FormatText(GetHiiString(OwnPackageList(), Str::DriverAtHandle), reinterpret_cast<uintptr_t>(handle));
    const WideString text = DriverHealthStatusText(status);
    if (EFI_ERROR(asked) || text.IsEmpty())
        return name.Clone();
    return FormatText(u"%s     %s", name, text);
}

EFI_STATUS RefreshDriverHealthList(uint16_t driver)
{
    FreeDriverHealthList();
    const uint64_t count = CollectDriverHealthEntries(driver);
    return WriteVariable(u"DrvHealthCtrlCnt", HealthCountVendor, BootServiceAccess, BytesOf(count));
}

size_t DriverHealthEntryCount()
{
    return Health.entries.size();
}

DRIVER_HEALTH_ENTRY* DriverHealthEntry(size_t index)
{
    return index < Health.entries.size() ? &Health.entries[index] : nullptr;
}

WideString GetDriverHealthItemText(DRIVER_HEALTH_ENTRY& entry)
{
    if (!Health.health)
        return {};
    EFI_DRIVER_HEALTH_STATUS status{};
    if (EFI_ERROR(
            Health.health->GetHealthStatus(Health.health, entry.controller, entry.child, &status, nullptr, nullptr)))
        return {};
    entry.status = status;
    WideString name;
    if (auto* names = HandleProtocol<EFI_COMPONENT_NAME2_PROTOCOL>(Health.driver)) {
        const AsciiString language = FirstLanguage(names->SupportedLanguages);
        char16_t* found = nullptr;
        if (language &&
            !EFI_ERROR(names->GetControllerName(names, entry.controller, entry.child, language.CStr(), &found)))
            name = CopyName(found);
    }
    if (!name)
        name = FormatText(GetHiiString(OwnPackageList(), Str::ControllerChild),
                          reinterpret_cast<uintptr_t>(entry.controller), reinterpret_cast<uintptr_t>(entry.child));
    const WideString text = DriverHealthStatusText(status);
    return text.IsEmpty() ? std::move(name) : FormatText(u"%s     %s", name, text);
}

void RunDriverHealthAction(const SETUP_CONTROL_RECORD& control, size_t index)
{
    if (!LocateProtocol<POST_MANAGER_PROTOCOL>() || !Health.health)
        return;
    DRIVER_HEALTH_ENTRY* found = DriverHealthEntry(index);
    if (!found)
        return;
    const DRIVER_HEALTH_ENTRY entry = *found;
    uint8_t answer = 1;
    switch (entry.status) {
    case EfiDriverHealthStatusHealthy:
    case EfiDriverHealthStatusFailed: {
        HealthAnswer asked;
        AskHealth(entry, asked);
        if (!EFI_ERROR(asked.status))
            ShowDriverHealthMessages(asked.messages);
        return;
    }
    case EfiDriverHealthStatusRepairRequired: {
        if (EFI_ERROR(Health.health->Repair(Health.health, entry.controller, entry.child, nullptr)))
            return;
        HealthAnswer asked;
        AskHealth(entry, asked);
        if (EFI_ERROR(asked.status))
            return;
        ShowDriverHealthMessages(asked.messages);
        if (asked.health == EfiDriverHealthStatusConfigurationRequired && asked.form)
            OpenConfigurationForm(control, asked.form);
        return;
    }
    case EfiDriverHealthStatusConfigurationRequired: {
        // Asked every time: the list keeps no form handle and no messages.
        HealthAnswer asked;
        AskHealth(entry, asked);
        if (EFI_ERROR(asked.status) || !asked.form)
            return;
        ShowDriverHealthMessages(asked.messages);
        OpenConfigurationForm(control, asked.form);
        return;
    }
    case EfiDriverHealthStatusReconnectRequired:
        if (!AskHealthQuestion(Str::ReconnectControllerQuestion, OkCancelBox, answer) || answer != 0)
            return;
        BootServices->DisconnectController(entry.controller, nullptr, nullptr);
        BootServices->ConnectController(entry.controller, nullptr, nullptr, true);
        return;
    case EfiDriverHealthStatusRebootRequired:
        if (!AskHealthQuestion(Str::SystemRebootQuestion, OkCancelBox, answer) || answer != 0)
            return;
        RepairAndReset();
        return;
    default:
        return;
    }
}

EFI_STATUS CheckBootDeviceHealth(const EFI_DEVICE_PATH_PROTOCOL* path)
{
    EFI_HANDLE device = nullptr;
    const EFI_DEVICE_PATH_PROTOCOL* remaining = path;
    if (const EFI_STATUS status = BootServices->LocateDevicePath(&EFI_DEVICE_PATH_PROTOCOL::Guid, &remaining, &device);
        EFI_ERROR(status))
        return status;
    if (!IsManagedByHealthDriver(device))
        return EFI_UNSUPPORTED;
    auto* health = HandleProtocol<EFI_DRIVER_HEALTH_PROTOCOL>(device);
    if (!health)
        return EFI_UNSUPPORTED;
    EFI_DRIVER_HEALTH_STATUS status{};
    EFI_HII_HANDLE form = nullptr;
    if (const EFI_STATUS asked = health->GetHealthStatus(health, device, nullptr, &status, nullptr, &form);
        EFI_ERROR(asked))
        return asked;
    if (!LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>())
        return EFI_NOT_FOUND;
    if (status == EfiDriverHealthStatusRepairRequired && EFI_ERROR(health->Repair(health, device, nullptr, nullptr)))
        return EFI_UNSUPPORTED;
    if (EFI_ERROR(health->GetHealthStatus(health, device, nullptr, &status, nullptr, nullptr)) ||
        status != EfiDriverHealthStatusHealthy)
        return EFI_UNSUPPORTED;
    return EFI_SUCCESS;
}

void FreeDriverHealthList()
{
    Health.entries = {};
}
