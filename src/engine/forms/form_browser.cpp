#include "engine/forms/form_browser.h"

#include "common/pool.h"
#include "common/services.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/firmware_version.h"
#include "engine/forms/callback_context.h"
#include "engine/forms/config_strings.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/hii_access.h"
#include "engine/forms/package_notify.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_display.h"
#include "engine/post/post_state.h"
#include "engine/setup_data.h"
#include "engine/setup_entry.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "generated/string_ids.h"
#include "protocols/post_manager.h"

#include <algorithm>

namespace {

constexpr uint32_t VariableKeptInNvram = 0x1000;
constexpr uint32_t VariableNameValue = 0x2000;
constexpr uint32_t LegacyDeviceOrderVariable = 8;

void RefuseNestedSendForm()
{
    auto* manager = LocateProtocol<POST_MANAGER_PROTOCOL>();
    if (!manager)
        return;
    const WideString title = GetHiiString(OwnPackageList(), Str::SendFormUnsupportedTitle);
    const WideString message = GetHiiString(OwnPackageList(), Str::SendFormUnsupportedMessage);
    manager->ShowPostMessageBox(title.CStr(), message.CStr(), 1, nullptr);
}

void DropQueuedNotifications()
{
    if (PackageNotificationsQueued) {
        DropPackageNotifyQueue();
        PackageNotificationsQueued = false;
    }
    FreeOriginalVariables();
}

// The handles whose package lists hold a form set.
bool TakeFormHandles(EFI_HII_HANDLE* handles, size_t count)
{
    SendFormHandles = {};
    if (!SendFormHandles.Reserve(count))
        return false;
    for (size_t i = 0; i < count; i++) {
        // The database exports every package list for a null handle.
        if (!handles[i])
            continue;
        if (uint8_t* package = GetFormsPackage(handles[i])) {
            FreePoolBuffer(package);
            (void)SendFormHandles.Append(handles[i]);
        }
    }
    return !SendFormHandles.empty();
}

EFI_STATUS SendForm(const EFI_FORM_BROWSER2_PROTOCOL*, EFI_HII_HANDLE* handles, size_t handleCount,
                    const EFI_GUID* formSet, EFI_FORM_ID, const EFI_SCREEN_DESCRIPTOR*,
                    EFI_BROWSER_ACTION_REQUEST* request)
{
    if (request)
        *request = EFI_BROWSER_ACTION_REQUEST_NONE;
    if (SetupRunning) {
        RefuseNestedSendForm();
        return EFI_UNSUPPORTED;
    }
    if (!handles || handleCount == 0) {
        DropQueuedNotifications();
        return EFI_INVALID_PARAMETER;
    }
    if (!IsPostConsoleReady())
        InitPostConsole();
    SendFormFormSet = formSet ? *formSet : EFI_GUID{};
    if (!TakeFormHandles(handles, handleCount)) {
        SendFormHandles = {};
        SendFormFormSet = {};
        DropQueuedNotifications();
        return EFI_NOT_FOUND;
    }
    if (!VariableCache) {
        FreeOriginalVariables();
        LoadVariableCache();
    }
    // The graphical setup runs at the application level, whatever level the caller called at.
    const EFI_TPL callerTpl = BootServices->RaiseTPL(TPL_HIGH_LEVEL);
    BootServices->RestoreTPL(TPL_APPLICATION);
    FillVersionStrings();
    if (auto* input = SystemTable->ConIn)
        input->Reset(input, false);
    const uint8_t setupRequested = SetupEntryRequested;
    ClosePostKeyTimer();
    const EFI_STATUS status = EnterGraphicalSetup();
    SetupEntryRequested = setupRequested;
    SendFormHandles = {};
    SendFormFormSet = {};
    DropQueuedNotifications();
    if (callerTpl > TPL_APPLICATION)
        BootServices->RaiseTPL(callerTpl);
    return status;
}

// The variable that a BrowserCallback names; null for none, with the status to answer.
SETUP_VARIABLE_RECORD* ChooseVariable(const EFI_GUID* vendor, const char16_t* name, uint32_t& id, EFI_STATUS& status)
{
    const CallbackContext context = CurrentCallbackContext();
    status = EFI_NOT_FOUND;
    if (!vendor) {
        id = context.variableId;
        status = EFI_SUCCESS;
        return FindVariableRecord(id);
    }
    const size_t count = VariableCount();
    SETUP_VARIABLE_RECORD* last = nullptr;
    bool first = true;
    for (uint32_t each = 0; each < count; each++) {
        SETUP_VARIABLE_RECORD* variable = FindVariableRecord(each);
        if (!variable || variable->guid != *vendor || (variable->flags & (VariableKeptInNvram | VariableNameValue)))
            continue;
        if (first && !name)
            return nullptr;
        first = false;
        if (ViewOf(variable->name) != WideView{name})
            continue;
        if (variable->handle == context.handle) {
            id = each;
            return variable;
        }
        last = variable;
        id = each;
    }
    return last;
}

EFI_STATUS BuildVariableConfigResponse(const SETUP_VARIABLE_RECORD& variable, ByteSpan value, const WideString& header,
                                       size_t* size, char16_t* results)
{
    WideString request = header.Clone();
    if (!request)
        return EFI_OUT_OF_RESOURCES;
    if (const EFI_STATUS status = AppendOffsetWidth(request, 0, variable.size); EFI_ERROR(status))
        return status;
    if (variable.flags & VariableNameValue)
        return EFI_UNSUPPORTED;
    if (const EFI_STATUS status = LocateHiiProtocols(); EFI_ERROR(status))
        return status;
    // A shorter cached copy reads as zeros up to the variable's size.
    Bytes block;
    if (!block.Resize(variable.size))
        return EFI_OUT_OF_RESOURCES;
    CopyBytes(block, value);
    char16_t* configuration = nullptr;
    const char16_t* progress = nullptr;
    const EFI_STATUS status =
        Hii.routing->BlockToConfig(Hii.routing, request.CStr(), block.data(), block.size(), &configuration, &progress);
    if (EFI_ERROR(status)) {
        FreePoolBuffer(configuration);
        return status;
    }
    const WideString response = WideString::Adopt(configuration);
    WideView text = response.View();
    const size_t skip = std::min(text.size(), header.Length() + 1);
    text.remove_prefix(skip);
    const size_t needed = (text.size() + 1) * sizeof(char16_t);
    const bool fits = *size >= needed;
    *size = needed;
    if (!fits)
        return EFI_BUFFER_TOO_SMALL;
    std::copy(text.begin(), text.end(), results);
    results[text.size()] = 0;
    return status;
}

// The hexadecimal value of a key in `text` at `at`, which must start with it; nothing when malformed.
std::optional<uint64_t> ReadNumber(WideView text, size_t& at, WideView key)
{
    if (text.substr(at, key.size()) != key)
        return std::nullopt;
    at += key.size();
    uint64_t number = 0;
    size_t digits = 0;
    for (; at < text.size() && HexDigitValue(text[at]) >= 0; at++, digits++) {
        if (digits == 16)
            return std::nullopt;
        number = number << 4 | static_cast<uint64_t>(HexDigitValue(text[at]));
    }
    return digits ? std::optional{number} : std::nullopt;
}

// Each OFFSET=..&WIDTH=..&VALUE=.. block of the text into its place of `value`. A block that is malformed or lies
// outside the variable refuses the whole text, which then changes nothing.
EFI_STATUS StoreConfigValue(WritableByteSpan value, WideView text)
{
    Bytes result;
    if (!result.Assign(ByteSpan{value}))
        return EFI_OUT_OF_RESOURCES;
    size_t at = 0;
    bool any = false;
    while (at < text.size()) {
        const size_t start = text.find(u"OFFSET=", at);
        if (start == WideView::npos)
            break;
        at = start;
        const auto offsetField = ReadNumber(text, at, u"OFFSET=");
        if (!offsetField)
            return EFI_INVALID_PARAMETER;
        const auto widthField = ReadNumber(text, at, u"&WIDTH=");
        if (!widthField || text.substr(at, 7) != WideView{u"&VALUE="})
            return EFI_INVALID_PARAMETER;
        const uint64_t offset = *offsetField;
        const uint64_t width = *widthField;
        at += 7;
        const size_t digitsStart = at;
        while (at < text.size() && HexDigitValue(text[at]) >= 0)
            at++;
        const WideView digits = text.substr(digitsStart, at - digitsStart);
        if (digits.empty() || offset > value.size() || width > value.size() - offset || digits.size() > 2 * width)
            return EFI_INVALID_PARAMETER;
        // The last digit is the low nibble of the block's first byte.
        Bytes decoded = DecodeConfigNumber(digits);
        if (decoded.empty() && !digits.empty())
            return EFI_OUT_OF_RESOURCES;
        std::fill_n(result.begin() + offset, width, 0);
        CopyBytes(WritableByteSpan{result}.subspan(offset, width), decoded);
        any = true;
    }
    if (!any)
        return EFI_INVALID_PARAMETER;
    CopyBytes(value, result);
    return EFI_SUCCESS;
}

bool CurrentLegacyGroupIsListed()
{
    return std::any_of(BootOptions.begin(), BootOptions.end(),
                       [](const BOOT_OPTION& option) { return &option == CurrentLegacyGroup; });
}

EFI_STATUS Store(uint32_t id, const SETUP_VARIABLE_RECORD& variable, Bytes& value, const char16_t* results)
{
    if (!results)
        return EFI_INVALID_PARAMETER;
    if (variable.flags & VariableNameValue)
        return EFI_UNSUPPORTED;
    if (const EFI_STATUS status = StoreConfigValue(value, WideView{results}); EFI_ERROR(status))
        return status;
    if (id == LegacyDeviceOrderVariable && !CurrentLegacyGroupIsListed()) {
        CurrentLegacyGroup = FindBootOption(0);
        if (!CurrentLegacyGroup)
            return EFI_SUCCESS;
    }
    return SetControlValue(id, 0, static_cast<uint32_t>(value.size()), value.data());
}

EFI_STATUS BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL*, size_t* size, char16_t* results, bool retrieve,
                           const EFI_GUID* vendor, const char16_t* name)
{
    if (!CallbacksRunning && !ConfigInCallback)
        return EFI_UNSUPPORTED;
    if (!size || (*size != 0 && !results))
        return EFI_INVALID_PARAMETER;
    if (vendor && VariableCount() == 0)
        return EFI_NOT_FOUND;
    uint32_t id = 0;
    EFI_STATUS status = EFI_SUCCESS;
    const SETUP_VARIABLE_RECORD* variable = ChooseVariable(vendor, name, id, status);
    if (!variable)
        return status;
    if (variable->flags & VariableKeptInNvram)
        return EFI_INVALID_PARAMETER;
    Bytes value = CopyCachedVariable(id);
    if (value.empty())
        return EFI_SUCCESS;
    WideString header;
    if (const EFI_STATUS built = BuildVariableConfigRequest(*variable, header); EFI_ERROR(built))
        return built;
    return retrieve ? BuildVariableConfigResponse(*variable, value, header, size, results)
                    : Store(id, *variable, value, results);
}

} // namespace

const EFI_FORM_BROWSER2_PROTOCOL FormBrowser{SendForm, BrowserCallback};

void RemoveOtherFormBrowser()
{
    const Vector<EFI_HANDLE> handles = LocateHandles(EFI_FORM_BROWSER2_PROTOCOL::Guid);
    if (handles.empty())
        return;
    void* other = nullptr;
    if (EFI_ERROR(BootServices->LocateProtocol(&EFI_FORM_BROWSER2_PROTOCOL::Guid, nullptr, &other)))
        return;
    UninstallProtocol(handles[0], EFI_FORM_BROWSER2_PROTOCOL::Guid, other);
}

EFI_STATUS InstallFormBrowser(EFI_HANDLE handle)
{
    RemoveOtherFormBrowser();
    return InstallProtocol(handle, EFI_FORM_BROWSER2_PROTOCOL::Guid, &FormBrowser);
}

void UninstallFormBrowser(EFI_HANDLE handle)
{
    if (handle)
        UninstallProtocol(handle, EFI_FORM_BROWSER2_PROTOCOL::Guid, &FormBrowser);
}
