#include "engine/setup_services.h"

#include "common/services.h"
#include "engine/setup_data.h"
#include "engine/text/strings.h"
#include "engine/variables/defaults.h"
#include "engine/variables/variable_cache.h"
#include "protocols/post_manager.h"

SetupServicesFrontEnd ServicesFrontEnd;

namespace {

POST_MANAGER_PROTOCOL* PostManager = nullptr;

EFI_STATUS GetVariableCache(SETUP_VARIABLE_CACHE_VIEW* view)
{
    if (!view)
        return EFI_INVALID_PARAMETER;
    // After teardown there is no cache to hand out.
    if (!VariableCache) {
        *view = {nullptr, nullptr};
        return EFI_NOT_FOUND;
    }
    *view = {VariableCache.get(), SetupData.variables.data()};
    return EFI_SUCCESS;
}

EFI_STATUS WriteById(uint32_t id, const void* buffer, size_t size)
{
    if (!buffer && size != 0)
        return EFI_INVALID_PARAMETER;
    return WriteVariableById(id, ByteSpan{static_cast<const uint8_t*>(buffer), size});
}

void* ReadById(uint32_t id, size_t* size)
{
    Bytes copy = ReadVariableById(id);
    if (size)
        *size = copy.size();
    return copy.empty() ? nullptr : copy.Release();
}

// The text of a string in the current language, in a pool buffer of its own.
char16_t* FetchText(EFI_HII_HANDLE handle, EFI_STRING_ID id)
{
    size_t size = 0;
    if (GetStringCurrentLanguage(handle, id, &size, nullptr) != EFI_BUFFER_TOO_SMALL || size == 0)
        return nullptr;
    auto* text = static_cast<char16_t*>(AllocZeroedPool(size + sizeof(char16_t)));
    if (text && EFI_ERROR(GetStringCurrentLanguage(handle, id, &size, text)))
        FreePoolAndNull(text);
    return text;
}

uint8_t ShowHiiMessageBox(const SETUP_SERVICES_MESSAGE* message, uint8_t type)
{
    if (!message)
        return 0xFF;
    if (!PostManager)
        PostManager = LocateProtocol<POST_MANAGER_PROTOCOL>();
    if (!PostManager || !PostManager->ShowPostMessageBox)
        return 0xFF;
    char16_t* title = FetchText(message->handle, message->title);
    char16_t* text = FetchText(message->handle, message->message);
    uint8_t answer = 0;
    const EFI_STATUS status = PostManager->ShowPostMessageBox(title ? title : u"", text ? text : u"", type, &answer);
    FreePoolBuffer(title);
    FreePoolBuffer(text);
    return EFI_ERROR(status) ? 0xFF : answer;
}

uint64_t GetTextInputFlags()
{
    return ServicesFrontEnd.textInputFlags ? ServicesFrontEnd.textInputFlags() : 0;
}

EFI_STATUS Reserved()
{
    return EFI_SUCCESS;
}

EFI_STATUS ShowServiceMessageBox(EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID prompt, char16_t* buffer,
                                 uint64_t length)
{
    if (!ServicesFrontEnd.showEditBox)
        return EFI_NOT_READY;
    return ServicesFrontEnd.showEditBox(handle, title, prompt, buffer, length);
}

EFI_STATUS LaunchOcProfile(void* handler)
{
    if (!ServicesFrontEnd.launchOcProfile)
        return EFI_NOT_READY;
    return ServicesFrontEnd.launchOcProfile(handler);
}

void LoadStandardDefaults()
{
    if (StandardDefaults)
        LoadDefaults(StandardDefaults.get(), nullptr);
}

EFI_STATUS FindCached(const char16_t* name, const EFI_GUID* guid, void** buffer, size_t* size)
{
    if (!guid)
        return EFI_INVALID_PARAMETER;
    return FindCachedVariable(name, *guid, buffer, size);
}

} // namespace

const SETUP_SERVICES_PROTOCOL SetupServices{
    GetVariableCache, WriteById,
    ReadById,         ShowHiiMessageBox,
    FindCached,       GetTextInputFlags,
    Reserved,         ShowServiceMessageBox,
    LaunchOcProfile,  LoadStandardDefaults,
};

void InstallSetupServices()
{
    // A second opening finds the protocol in place and only signals again.
    if (LocateProtocol<SETUP_SERVICES_PROTOCOL>() != &SetupServices) {
        EFI_HANDLE handle = ImageHandle;
        InstallProtocol(handle, SETUP_SERVICES_PROTOCOL::Guid, &SetupServices);
    }
    SignalProtocolGuid(SETUP_SERVICES_PROTOCOL::ReadyGroup);
}
