#include "board/drivers/form_sender.h"

#include "board/drivers/setup_forms.h"
#include "common/debug.h"
#include "common/device_path.h"
#include "common/services.h"
#include "common/variables.h"
#include "generated/sender_forms.h"
#include "uefi/form_browser.h"
#include "uefi/hii_config_access.h"
#include "uefi/hii_database.h"

#include <utility>

namespace board {
namespace {

constexpr EFI_GUID SetupFormSet = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;
constexpr uint8_t SendSetupForms = 1;
constexpr uint8_t SendOwnForms = 2;

// A package list that holds nothing but its end.
struct [[gnu::packed]] EmptyPackageList {
    EFI_HII_PACKAGE_LIST_HEADER header;
    EFI_HII_PACKAGE_HEADER end;
};
constexpr EmptyPackageList EmptyList(const EFI_GUID& guid)
{
    return {{guid, sizeof(EmptyPackageList)}, {sizeof(EFI_HII_PACKAGE_HEADER), EFI_HII_PACKAGE_END}};
}
constexpr EmptyPackageList Before = EmptyList("5A1F3D86-0C2B-4E79-8B64-D3A90E7C1F52"_guid);
constexpr EmptyPackageList After = EmptyList("E3B06F19-72D4-4A8C-9E15-0B8C4D27A6F3"_guid);

// The browser may be entered from a notification; the caller's TPL must be back when it returns.
EFI_TPL CurrentTpl()
{
    const EFI_TPL tpl = BootServices->RaiseTPL(TPL_HIGH_LEVEL);
    BootServices->RestoreTPL(tpl);
    return tpl;
}

// The sender's own forms: published on a handle of their own, with a device path that names the sender.
constexpr FormsHandlePath DevicePath = MakeFormsHandlePath(FormSenderVendor);
const BoardStores SenderStores{sender::BoardVarStores, &DevicePath.vendor.Header};
constexpr const char16_t* SenderVariable = u"SenderData";

// What the sender gives the browser to store while its form set is shown: one byte in the middle, which must land
// at its own offset, then texts that the browser must refuse without storing anything.
constexpr const char16_t* Stores[] = {
    u"OFFSET=1&WIDTH=1&VALUE=ab",
    u"OFFSET=2&WIDTH=2&VALUE=zz12", // not a number
    u"OFFSET=3&WIDTH=2&VALUE=ffff", // past the variable's end
    u"WIDTH=1&VALUE=01",            // no offset
    u"OFFSET=0&WIDTH=1",            // no value
    nullptr,
};

// The variable as the browser holds it, logged as its configuration text.
void LogBrowserCopy(const EFI_FORM_BROWSER2_PROTOCOL* browser)
{
    EFI_GUID vendor = FormSenderVendor;
    size_t size = 0;
    EFI_STATUS status = browser->BrowserCallback(browser, &size, nullptr, true, &vendor, SenderVariable);
    PrintDebugMessage("Board: the browser's copy needs %d bytes: %r\n", size, status);
    char16_t text[64]{};
    size = sizeof(text);
    status = browser->BrowserCallback(browser, &size, text, true, &vendor, SenderVariable);
    PrintDebugMessage("Board: the browser holds %s: %r\n", EFI_ERROR(status) ? u"nothing" : text, status);
}

// Runs inside the browser's callback, the only place where the browser takes these calls.
EFI_STATUS Exchange()
{
    const auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
    if (!browser)
        return EFI_NOT_FOUND;
    LogBrowserCopy(browser);
    EFI_GUID vendor = FormSenderVendor;
    for (const char16_t* text : Stores) {
        size_t size = 0;
        const EFI_STATUS status =
            browser->BrowserCallback(browser, &size, const_cast<char16_t*>(text), false, &vendor, SenderVariable);
        PrintDebugMessage("Board: storing %s: %r\n", text ? text : u"no text", status);
        LogBrowserCopy(browser);
    }
    // A browser that is showing forms cannot be asked to show others.
    const EFI_STATUS status = browser->SendForm(browser, nullptr, 0, nullptr, 0, nullptr, nullptr);
    PrintDebugMessage("Board: nested SendForm: %r\n", status);
    return EFI_SUCCESS;
}

EFI_STATUS ExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const char16_t* request, const char16_t** progress,
                         char16_t** results)
{
    return ExtractStores(SenderStores, request, progress, results);
}

EFI_STATUS RouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const char16_t* configuration, const char16_t** progress)
{
    return RouteStores(SenderStores, configuration, progress);
}

EFI_STATUS Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION action, EFI_QUESTION_ID question, uint8_t,
                    EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*)
{
    if (question != static_cast<EFI_QUESTION_ID>(sender::SenderQuestion::SenderExchange))
        return EFI_UNSUPPORTED;
    if (action == EFI_BROWSER_ACTION_CHANGING)
        return EFI_SUCCESS;
    return action == EFI_BROWSER_ACTION_CHANGED ? Exchange() : EFI_UNSUPPORTED;
}

const EFI_HII_CONFIG_ACCESS_PROTOCOL SenderConfigAccess{ExtractConfig, RouteConfig, Callback};

EFI_STATUS SendForms(const EFI_FORM_BROWSER2_PROTOCOL* browser, EFI_HII_HANDLE forms, const EFI_GUID& formSet,
                     const EFI_HII_DATABASE_PROTOCOL* database)
{
    EFI_HII_HANDLE first = nullptr;
    EFI_HII_HANDLE third = nullptr;
    EFI_STATUS status = database->NewPackageList(database, &Before.header, nullptr, &first);
    if (!EFI_ERROR(status))
        status = database->NewPackageList(database, &After.header, nullptr, &third);
    if (!EFI_ERROR(status)) {
        EFI_HII_HANDLE handles[] = {first, forms, third};
        auto request = static_cast<EFI_BROWSER_ACTION_REQUEST>(0xFFFFFFFF);
        const EFI_TPL before = BootServices->RaiseTPL(TPL_CALLBACK);
        PrintDebugMessage("Board: sending the %s form set\n", formSet == SetupFormSet ? u"setup" : u"sender's");
        status = browser->SendForm(browser, handles, std::size(handles), &formSet, 0, nullptr, &request);
        const EFI_TPL after = CurrentTpl();
        BootServices->RestoreTPL(before);
        PrintDebugMessage("Board: SendForm returned %r at TPL %d with action request %d\n", status, after, request);
    }
    for (EFI_HII_HANDLE list : {first, third}) {
        if (list)
            database->RemovePackageList(database, list);
    }
    return status;
}

// Publishes the sender's forms for as long as it shows them.
EFI_STATUS SendOwnFormSet(const EFI_FORM_BROWSER2_PROTOCOL* browser, const EFI_HII_DATABASE_PROTOCOL* database)
{
    // Outside a callback the browser has nothing to give.
    size_t size = 0;
    EFI_GUID vendor = FormSenderVendor;
    PrintDebugMessage("Board: BrowserCallback before any form is shown: %r\n",
                      browser->BrowserCallback(browser, &size, nullptr, true, &vendor, SenderVariable));
    EFI_HANDLE handle = nullptr;
    EFI_STATUS status = BootServices->InstallMultipleProtocolInterfaces(
        &handle, &EFI_DEVICE_PATH_PROTOCOL::Guid, &DevicePath, &EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid,
        &SenderConfigAccess, nullptr);
    if (EFI_ERROR(status))
        return status;
    const BoardFormSet& own = sender::BoardFormSets[0];
    EFI_HII_HANDLE forms = nullptr;
    status = database->NewPackageList(
        database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(own.packageList.data()), handle, &forms);
    if (!EFI_ERROR(status)) {
        status = SendForms(browser, forms, own.guid, database);
        database->RemovePackageList(database, forms);
    }
    BootServices->UninstallMultipleProtocolInterfaces(handle, &EFI_DEVICE_PATH_PROTOCOL::Guid, &DevicePath,
                                                      &EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid, &SenderConfigAccess,
                                                      nullptr);
    return status;
}

} // namespace

EFI_STATUS RunFormSender()
{
    const auto asked = ReadVariable<uint8_t>(u"FormSenderCheck", FormSenderVendor);
    if (!asked || (*asked != SendSetupForms && *asked != SendOwnForms))
        return EFI_SUCCESS;
    const auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
    const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    const auto lists = SetupFormsPackageLists();
    if (!browser || !database || lists.empty() || !lists[0]) {
        PrintDebugMessage("Board: no browser to send forms to\n");
        return EFI_NOT_FOUND;
    }
    if (*asked == SendOwnForms)
        return SendOwnFormSet(browser, database);
    return SendForms(browser, lists[0], SetupFormSet, database);
}

} // namespace board
