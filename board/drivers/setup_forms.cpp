/*
 * Publishes the board's form sets in the HII database and serves the browser's access to the
 * variables behind them. StartSetupForms first makes or resizes the variables, then installs the
 * device path and the configuration access on one handle and registers the package lists against
 * it. Reads turn variables into configuration strings; writes are parsed into pending copies,
 * which are stored once the whole string has been accepted. The extract and route functions take
 * their set of stores as a parameter, so they are not tied to the setup's own variables.
 */
#include "board/drivers/setup_forms.h"

#include "board/drivers/config_strings.h"
#include "board/drivers/oc_profile_client.h"
#include "common/debug.h"
#include "common/device_path.h"
#include "common/services.h"
#include "common/variables.h"
#include "generated/board_forms.h"
#include "uefi/hii_database.h"

namespace board {
namespace {

constexpr EFI_GUID SetupFormsDeviceGuid = "6D747D51-C7C3-4170-B2D1-F4276AA3BF67"_guid;
constexpr EFI_GUID SetupVariableGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr uint32_t VariableAttributes = StoredRuntimeVariable;

// Must outlive the handle, since the firmware keeps the pointer to an installed interface.
// Configuration headers are compared with the same path.
constexpr FormsHandlePath DevicePath = MakeFormsHandlePath(SetupFormsDeviceGuid);

// A package list has the index of its form set in BoardFormSets; a null entry is one that is not
// registered, which Unpublish relies on.
struct SetupForms {
    EFI_HANDLE handle = nullptr;
    EFI_HII_HANDLE packageLists[std::size(BoardFormSets)]{};
};

SetupForms Published;

// A variable whose stored size differs, as after a firmware update that grew it, keeps the bytes that still fit and
// takes the defaults for the rest. A direct one is only made when it is missing.
EFI_STATUS MakeVariable(const BoardVarStore& store)
{
    Bytes value;
    const EFI_STATUS status = ReadVariableGrowBuffer(store.name, store.guid, value);
    if (!EFI_ERROR(status) && (value.size() == store.defaults.size() || store.direct))
        return EFI_SUCCESS;
    // Any other read error leaves the variable alone, because it may well exist and the defaults
    // would overwrite it.
    if (EFI_ERROR(status) && status != EFI_NOT_FOUND)
        return status;
    Bytes renewed;
    if (!renewed.Assign(store.defaults))
        return EFI_OUT_OF_RESOURCES;
    // Stored bytes go over the defaults from the start: with 10 bytes stored and 12 in the
    // defaults, the last 2 keep their defaults; with 14 stored, the last 2 are dropped.
    CopyBytes(renewed, value);
    PrintDebugMessage("Board: %s %a\n", store.name, EFI_ERROR(status) ? "made with its defaults" : "resized");
    return WriteVariable(store.name, store.guid, VariableAttributes, renewed);
}

// Returns a pointer into `stores`, not a copy; RouteOne uses that address as the store's identity.
const BoardVarStore* FindVarStore(std::span<const BoardVarStore> stores, const EFI_GUID& guid, WideView name)
{
    for (const BoardVarStore& store : stores) {
        if (store.guid == guid && name == ViewOf(store.name))
            return &store;
    }
    return nullptr;
}

// The store that a header names, when it names the publishing handle's device path too.
const BoardVarStore* FindVarStore(const BoardStores& set, const ConfigHeader& header)
{
    const BoardVarStore* store = FindVarStore(set.stores, header.guid, header.name);
    // Direct stores are read by the browser itself, so a configuration string that names one is
    // answered as not found.
    if (!store || store->direct || !SameDevicePath(ParseDevicePath(header.path), set.path))
        return nullptr;
    return store;
}

ConfigHeader HeaderOf(const BoardStores& set, const BoardVarStore& store)
{
    ConfigHeader header{store.guid, WideString::Copy(ViewOf(store.name)), {}};
    // There is no status to return, so a failed allocation for the path is signalled by an empty
    // name.
    if (!header.path.Assign(DevicePathBytes(set.path)))
        header.name = {};
    return header;
}

// The stored value, or the defaults of a variable that is not there.
EFI_STATUS ReadStore(const BoardVarStore& store, Bytes& value)
{
    const EFI_STATUS status = ReadVariableGrowBuffer(store.name, store.guid, value);
    if (status == EFI_NOT_FOUND)
        return value.Assign(store.defaults) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    return status;
}

// Compares without adding offset and width, which could overflow. With size 10, a block at 8 of
// width 4 fails because 4 is more than the 2 bytes left; the first test keeps the subtraction from
// wrapping.
bool InsideStore(const ConfigBlock& block, size_t size)
{
    return block.offset <= size && block.width <= size - block.offset;
}

// The whole variable, or the blocks that the request names.
EFI_STATUS ExtractOne(const BoardStores& set, ConfigReader& reader, WideString& results)
{
    const auto header = reader.ReadHeader();
    if (!header)
        return EFI_INVALID_PARAMETER;
    const BoardVarStore* store = FindVarStore(set, *header);
    if (!store)
        return EFI_NOT_FOUND;

    Bytes value;
    if (const EFI_STATUS status = ReadStore(*store, value); EFI_ERROR(status))
        return status;
    // Joins the answers of several stores; the first one gets no separator.
    if (!results.IsEmpty() && !results.Append(u'&'))
        return EFI_OUT_OF_RESOURCES;
    if (!AppendConfigHeader(results, *header))
        return EFI_OUT_OF_RESOURCES;
    if (store->nameValue) {
        // A request names the value; without a name it asks for the whole store, which is this value.
        if (!reader.AtEnd() && !reader.AtNextHeader() && !reader.ReadNameRequest(ViewOf(store->name)))
            return EFI_INVALID_PARAMETER;
        return AppendNamedValue(results, ViewOf(store->name), value) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    }

    // ReadBlock gives nothing both at the end of the blocks and on a malformed one, and `failed`
    // tells the two apart. The first argument is false because blocks in a request carry no value.
    bool failed = false, any = false;
    for (auto block = reader.ReadBlock(false, failed); block; block = reader.ReadBlock(false, failed)) {
        if (!InsideStore(*block, value.size()))
            return EFI_INVALID_PARAMETER;
        if (!AppendConfigBlock(results, block->offset, ByteSpan{value}.subspan(block->offset, block->width)))
            return EFI_OUT_OF_RESOURCES;
        any = true;
    }
    if (failed)
        return EFI_INVALID_PARAMETER;
    // A header without blocks asks for everything, which is answered as one block from offset 0
    // over the whole value.
    if (!any && !AppendConfigBlock(results, 0, value))
        return EFI_OUT_OF_RESOURCES;
    return EFI_SUCCESS;
}

// There is no request to echo here, so each header is built by HeaderOf.
EFI_STATUS ExtractEverything(const BoardStores& set, WideString& results)
{
    for (const BoardVarStore& store : set.stores) {
        Bytes value;
        if (store.direct)
            continue;
        if (const EFI_STATUS status = ReadStore(store, value); EFI_ERROR(status))
            return status;
        if (!results.IsEmpty() && !results.Append(u'&'))
            return EFI_OUT_OF_RESOURCES;
        if (!AppendConfigHeader(results, HeaderOf(set, store)))
            return EFI_OUT_OF_RESOURCES;
        const bool appended = store.nameValue ? AppendNamedValue(results, ViewOf(store.name), value)
                                              : AppendConfigBlock(results, 0, value);
        if (!appended)
            return EFI_OUT_OF_RESOURCES;
    }
    return EFI_SUCCESS;
}

} // namespace

// A null request asks for all stores that are not direct. On success the caller owns the string in
// *results; on an error it is null.
EFI_STATUS ExtractStores(const BoardStores& set, const char16_t* request, const char16_t** progress, char16_t** results)
{
    if (!progress || !results)
        return EFI_INVALID_PARAMETER;
    *results = nullptr;
    *progress = request;
    WideString text;
    if (!request)
        return EFI_ERROR(ExtractEverything(set, text)) ? EFI_OUT_OF_RESOURCES
                                                       : (*results = text.Release(), EFI_SUCCESS);

    const WideView whole = ViewOf(request);
    ConfigReader reader{whole};
    // Runs at least once, so that an empty request reaches ReadHeader instead of passing as
    // nothing to do. Each turn handles one header with its blocks.
    do {
        if (const EFI_STATUS status = ExtractOne(set, reader, text); EFI_ERROR(status)) {
            *progress = request + reader.LastStart();
            return status;
        }
    } while (!reader.AtEnd());
    *progress = request + whole.size();
    *results = text.Release();
    return *results ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

namespace {

// A variable as a configuration changes it, before it is written.
struct PendingWrite {
    const BoardVarStore* store;
    // Starts as the current contents, so bytes that no block names are written back unchanged.
    Bytes value;
};

// Changes only `pending`; RouteStores does the writing.
EFI_STATUS RouteOne(const BoardStores& set, ConfigReader& reader, Vector<PendingWrite>& pending)
{
    const auto header = reader.ReadHeader();
    if (!header)
        return EFI_INVALID_PARAMETER;
    const BoardVarStore* store = FindVarStore(set, *header);
    if (!store)
        return EFI_NOT_FOUND;

    // A configuration may name one store several times. Later strings must add to the same copy:
    // if one sets offset 0 and the next offset 4, two separate copies would each start from the
    // stored value and the second write would undo the first.
    auto* write = std::ranges::find(pending, store, &PendingWrite::store);
    if (write == pending.end()) {
        Bytes value;
        if (const EFI_STATUS status = ReadStore(*store, value); EFI_ERROR(status))
            return status;
        if (!pending.Append({store, std::move(value)}))
            return EFI_OUT_OF_RESOURCES;
        // Taken after the append, because growing the vector may move its elements and make the
        // earlier pointer invalid.
        write = &pending.back();
    }
    // A named value replaces the whole variable instead of patching blocks of it.
    if (store->nameValue) {
        auto value = reader.ReadNamedValue(ViewOf(store->name), write->value.size());
        if (!value)
            return EFI_INVALID_PARAMETER;
        write->value = std::move(*value);
        return EFI_SUCCESS;
    }
    bool failed = false;
    // Here each block must bring its value, hence true. Where blocks overlap, the later one wins.
    for (auto block = reader.ReadBlock(true, failed); block; block = reader.ReadBlock(true, failed)) {
        if (!InsideStore(*block, write->value.size()))
            return EFI_INVALID_PARAMETER;
        CopyBytes(WritableByteSpan{write->value}.subspan(block->offset), block->value);
    }
    return failed ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}

} // namespace

// Every string and block is checked before a variable is written, so that a refused configuration changes nothing.
EFI_STATUS RouteStores(const BoardStores& set, const char16_t* configuration, const char16_t** progress)
{
    if (!configuration || !progress)
        return EFI_INVALID_PARAMETER;
    const WideView whole = ViewOf(configuration);
    ConfigReader reader{whole};
    Vector<PendingWrite> pending;
    do {
        if (const EFI_STATUS status = RouteOne(set, reader, pending); EFI_ERROR(status)) {
            *progress = configuration + reader.LastStart();
            return status;
        }
    } while (!reader.AtEnd());
    *progress = configuration + whole.size();
    // *progress already points past the whole string, so an error from here on means a failed
    // write and not a refused string.
    for (const PendingWrite& write : pending) {
        const EFI_STATUS status = WriteVariable(write.store->name, write.store->guid, VariableAttributes, write.value);
        if (EFI_ERROR(status))
            return status;
    }
    return EFI_SUCCESS;
}

namespace {

// The pointer to the vendor node's header is the start of the whole path, as the end node follows
// it directly in the packed struct.
const BoardStores SetupStores{BoardVarStores, &DevicePath.vendor.Header};

EFI_STATUS ExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const char16_t* request, const char16_t** progress,
                         char16_t** results)
{
    return ExtractStores(SetupStores, request, progress, results);
}

EFI_STATUS RouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const char16_t* configuration, const char16_t** progress)
{
    return RouteStores(SetupStores, configuration, progress);
}

// "Restore Fan Defaults" writes the fans' variable as the board ships it, and has the form read it again.
EFI_STATUS Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION action, EFI_QUESTION_ID question, uint8_t,
                    EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request)
{
    // "Velk O.C. Profile" opens the setup's profile page with the board's own profiles.
    if (question == static_cast<EFI_QUESTION_ID>(SetupQuestion::OcProfile))
        return action == EFI_BROWSER_ACTION_CHANGED ? LaunchBoardOcProfile() : EFI_SUCCESS;
    if (question != static_cast<EFI_QUESTION_ID>(SetupQuestion::RestoreFans))
        return EFI_UNSUPPORTED;
    // The browser asks before it takes the change, and an error here would make it reject it; the
    // work is done at CHANGED.
    if (action == EFI_BROWSER_ACTION_CHANGING)
        return EFI_SUCCESS;
    if (action != EFI_BROWSER_ACTION_CHANGED)
        return EFI_UNSUPPORTED;
    if (!value || !request)
        return EFI_INVALID_PARAMETER;
    const BoardVarStore* fans = FindVarStore(BoardVarStores, SetupVariableGuid, u"Ventu");
    if (!fans)
        return EFI_UNSUPPORTED;
    const EFI_STATUS status = WriteVariable(fans->name, fans->guid, VariableAttributes, fans->defaults);
    // The browser still holds the old fan values, and a later save would write them back over the
    // defaults. It is told to discard them only when the write has succeeded.
    if (!EFI_ERROR(status))
        *request = EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD;
    return status;
}

// Also undoes a Publish that stopped halfway: entries that are still null are skipped, and what is
// removed is set to null, so a second call does nothing. The package lists go before the handle
// they were registered with.
void Unpublish()
{
    const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    for (EFI_HII_HANDLE& list : Published.packageLists) {
        if (database && list)
            database->RemovePackageList(database, std::exchange(list, nullptr));
    }
    if (Published.handle) {
        BootServices->UninstallMultipleProtocolInterfaces(Published.handle, &EFI_DEVICE_PATH_PROTOCOL::Guid,
                                                          &DevicePath, &EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid,
                                                          &SetupConfigAccess, nullptr);
        Published.handle = nullptr;
    }
}

EFI_STATUS Publish()
{
    const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    if (!database)
        return EFI_NOT_READY;
    // A null handle has the firmware create one. This must come before the package lists, which
    // are registered against that handle and whose forms reach their variables through the
    // configuration access on it.
    EFI_STATUS status = BootServices->InstallMultipleProtocolInterfaces(
        &Published.handle, &EFI_DEVICE_PATH_PROTOCOL::Guid, &DevicePath, &EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid,
        &SetupConfigAccess, nullptr);
    // Stops at the first list that is refused; StartSetupForms then takes down what was published.
    for (size_t i = 0; i < std::size(BoardFormSets) && !EFI_ERROR(status); ++i) {
        const auto* list = reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(BoardFormSets[i].packageList.data());
        status = database->NewPackageList(database, list, Published.handle, &Published.packageLists[i]);
    }
    return status;
}

} // namespace

// The extern declaration in the header gives this constant external linkage, which a const at
// namespace scope would otherwise lack.
const EFI_HII_CONFIG_ACCESS_PROTOCOL SetupConfigAccess{ExtractConfig, RouteConfig, Callback};

EFI_STATUS StartSetupForms()
{
    // The variables that the browser reads itself belong to the firmware and the setup driver, which make them;
    // the board only gives those it ships defaults for their first value. Their layout is the setup driver's, which
    // extends an older one itself.
    for (const BoardVarStore& store : BoardVarStores) {
        if (store.direct && !store.made)
            continue;
        // A failure is only printed and the forms are still published, since ReadStore answers
        // with the defaults for a missing variable.
        if (const EFI_STATUS status = MakeVariable(store); EFI_ERROR(status))
            PrintDebugMessage("Board: cannot make %s: %r\n", store.name, status);
    }
    const EFI_STATUS status = Publish();
    if (EFI_ERROR(status))
        Unpublish();
    PrintDebugMessage("Board: %d setup form sets published: %r\n", EFI_ERROR(status) ? 0 : std::size(BoardFormSets),
                      status);
    return status;
}

// Null before the forms are published and again after a failed start.
EFI_HANDLE SetupFormsHandle()
{
    return Published.handle;
}

std::span<const EFI_HII_HANDLE> SetupFormsPackageLists()
{
    return Published.packageLists;
}

} // namespace board
