#include "board/drivers/form_sender.h"

#include "board/drivers/setup_forms.h"
#include "common/debug.h"
#include "common/services.h"
#include "common/variables.h"
#include "uefi/form_browser.h"
#include "uefi/hii_database.h"

#include <utility>

namespace board {
namespace {

constexpr EFI_GUID SetupFormSet = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;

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

} // namespace

EFI_STATUS RunFormSender()
{
    if (!ReadVariable<uint8_t>(u"FormSenderCheck", FormSenderVendor))
        return EFI_SUCCESS;
    const auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
    const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    const auto lists = SetupFormsPackageLists();
    if (!browser || !database || lists.empty() || !lists[0]) {
        PrintDebugMessage("Board: no browser to send forms to\n");
        return EFI_NOT_FOUND;
    }
    EFI_HII_HANDLE first = nullptr;
    EFI_HII_HANDLE third = nullptr;
    EFI_STATUS status = database->NewPackageList(database, &Before.header, nullptr, &first);
    if (!EFI_ERROR(status))
        status = database->NewPackageList(database, &After.header, nullptr, &third);
    if (!EFI_ERROR(status)) {
        EFI_HII_HANDLE handles[] = {first, lists[0], third};
        auto request = static_cast<EFI_BROWSER_ACTION_REQUEST>(0xFFFFFFFF);
        const EFI_TPL before = BootServices->RaiseTPL(TPL_CALLBACK);
        PrintDebugMessage("Board: sending the setup form set\n");
        status = browser->SendForm(browser, handles, std::size(handles), &SetupFormSet, 0, nullptr, &request);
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

} // namespace board
