/*
 * Simulates the handle database: the protocols on each handle, the notices of new ones, and the
 * configuration tables. It rests on one list of installations in the order they were made; a
 * handle is a number that occurs in it, and is gone with its last protocol. Add is the one way
 * into the list and gives each installation a serial number, by which TakeNextNew knows what a
 * registration has not yet seen. Add also raises the priority level and signals events, so the
 * event services must be installed before the first protocol.
 */
#include "tests/firmware/handles.h"

#include "common/device_path.h"
#include "common/event.h"
#include "common/services.h"
#include "tests/firmware/events.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/memory.h"

#include <cstdarg>
#include <list>
#include <vector>

namespace sim {
namespace {

struct Installation {
    EFI_HANDLE handle;
    EFI_GUID guid;
    void* interface;
    // Grows with each Add, so a reinstalled interface counts as new.
    size_t serial;
};

struct OpenRecord {
    EFI_HANDLE handle;
    EFI_GUID guid;
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY entry;
};

struct Registration {
    EFI_GUID guid;
    EFI_EVENT event;
    // Serial numbers start at 1, so a new registration also finds what was installed before it.
    size_t lastSeen = 0;
};

// A handle is a number that is never used again, and lives as long as a protocol is on it.
struct Database {
    std::vector<Installation> installed;
    // A list, because the address of a registration is the key its caller keeps, and a vector
    // would move it.
    std::list<Registration> registrations;
    std::vector<std::function<void(const EFI_GUID&)>> watchers;
    std::vector<EFI_CONFIGURATION_TABLE> tables;
    std::vector<OpenRecord> opened;
    uintptr_t lastHandle = 0xA0000;
    size_t lastSerial = 0;
};

Database& State()
{
    return Lasting<Database>();
}

// The pointer leads into a vector, so it holds until the next install or uninstall.
template <typename Predicate>
Installation* FindIf(Predicate predicate)
{
    const auto found = std::ranges::find_if(State().installed, predicate);
    return found == State().installed.end() ? nullptr : &*found;
}

Installation* Find(EFI_HANDLE handle, const EFI_GUID& guid)
{
    return FindIf([&](const Installation& each) { return each.handle == handle && each.guid == guid; });
}

bool IsHandle(EFI_HANDLE handle)
{
    return FindIf([&](const Installation& each) { return each.handle == handle; });
}

// Gives each installation once for a registration, oldest first, and remembers it as seen. Add
// appends and Uninstall keeps the order, so the first match has the lowest serial number.
Installation* TakeNextNew(void* key)
{
    auto& registration = *static_cast<Registration*>(key);
    auto* next =
        FindIf([&](const auto& each) { return each.guid == registration.guid && each.serial > registration.lastSeen; });
    if (next)
        registration.lastSeen = next->serial;
    return next;
}

void Add(EFI_HANDLE handle, const EFI_GUID& guid, void* interface)
{
    // Notify functions up to this level wait until Add is done, so they cannot change the lists it
    // walks. Watchers are called at once, when the protocol can already be found.
    const RaisedTpl locked{TPL_NOTIFY};
    State().installed.push_back({handle, guid, interface, ++State().lastSerial});
    for (const auto& watcher : State().watchers)
        watcher(guid);
    for (const auto& registration : State().registrations) {
        // A registration outlives its event, and signalling a closed one would end the process.
        if (registration.guid == guid && IsOpenEvent(registration.event))
            BootServices->SignalEvent(registration.event);
    }
}

// A null handle gets a new number, which the caller receives. A handle given must exist and not
// have the protocol yet.
EFI_STATUS Install(EFI_HANDLE* handle, const EFI_GUID* guid, EFI_INTERFACE_TYPE, void* interface)
{
    if (!*handle)
        *handle = reinterpret_cast<EFI_HANDLE>(++State().lastHandle);
    else if (!IsHandle(*handle) || Find(*handle, *guid))
        return EFI_INVALID_PARAMETER;
    Add(*handle, *guid, interface);
    return EFI_SUCCESS;
}

EFI_STATUS Uninstall(EFI_HANDLE handle, const EFI_GUID* guid, void* interface)
{
    const auto* found = Find(handle, *guid);
    // The interface must match as well as the GUID. The status tells a handle without this
    // protocol from one that does not exist.
    if (!found || found->interface != interface)
        return IsHandle(handle) ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
    State().installed.erase(State().installed.begin() + (found - State().installed.data()));
    return EFI_SUCCESS;
}

// The new interface goes to the end of the list with a new serial number, and watchers and
// registrations hear of it. The handle survives even if this was its last protocol, because Add
// does not ask whether it exists.
EFI_STATUS Reinstall(EFI_HANDLE handle, const EFI_GUID* guid, void* oldInterface, void* newInterface)
{
    const EFI_STATUS status = Uninstall(handle, guid, oldInterface);
    if (!EFI_ERROR(status))
        Add(handle, *guid, newInterface);
    return status;
}

template <typename Action>
EFI_STATUS ForEachPair(va_list pairs, Action action)
{
    // Held over all pairs, so a notify function sees the handle after the last of them and not
    // half done.
    const RaisedTpl notifiesWait{TPL_NOTIFY};
    EFI_STATUS status = EFI_SUCCESS;
    // A null GUID ends the pairs. It is read before its interface, and must be, as the arguments
    // come in that order.
    for (const EFI_GUID* guid; !EFI_ERROR(status) && (guid = va_arg(pairs, const EFI_GUID*));)
        status = action(guid, va_arg(pairs, void*));
    return status;
}

EFI_STATUS InstallMultiple(EFI_HANDLE* handle, ...)
{
    va_list pairs;
    va_start(pairs, handle);
    // All pairs share the handle variable: if it is null, the first pair creates the handle and
    // the others join it.
    const EFI_STATUS status = ForEachPair(
        pairs, [&](auto* guid, void* interface) { return Install(handle, guid, EFI_NATIVE_INTERFACE, interface); });
    va_end(pairs);
    return status;
}

EFI_STATUS UninstallMultiple(EFI_HANDLE handle, ...)
{
    va_list pairs;
    va_start(pairs, handle);
    const EFI_STATUS status =
        ForEachPair(pairs, [&](auto* guid, void* interface) { return Uninstall(handle, guid, interface); });
    va_end(pairs);
    return status;
}

EFI_STATUS GetInterface(EFI_HANDLE handle, const EFI_GUID* guid, void** interface)
{
    const auto* found = Find(handle, *guid);
    if (!found)
        return IsHandle(handle) ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;
    // CloseProtocol passes null here, to learn just whether the protocol is there.
    if (interface)
        *interface = found->interface;
    return EFI_SUCCESS;
}

EFI_STATUS Locate(const EFI_GUID* guid, void* key, void** interface)
{
    // With a key the registration decides and the GUID is not looked at; without one, the oldest
    // installation is taken.
    const auto* found = key ? TakeNextNew(key) : FindIf([&](const Installation& each) { return each.guid == *guid; });
    *interface = found ? found->interface : nullptr;
    return found ? EFI_SUCCESS : EFI_NOT_FOUND;
}

std::vector<EFI_HANDLE> Search(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* guid, void* key)
{
    if (search == ByRegisterNotify) {
        // One handle at most, and it then counts as seen for this key.
        const auto* next = TakeNextNew(key);
        return next ? std::vector{next->handle} : std::vector<EFI_HANDLE>{};
    }
    std::vector<EFI_HANDLE> handles;
    for (const auto& each : State().installed) {
        // A handle with several protocols is listed once, at its first place. For AllHandles the
        // GUID is not read, so it may be null.
        if ((search == AllHandles || each.guid == *guid) && std::ranges::count(handles, each.handle) == 0)
            handles.push_back(each.handle);
    }
    return handles;
}

EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* guid, void* key, size_t* size,
                        EFI_HANDLE* buffer)
{
    const auto handles = Search(search, guid, key);
    return handles.empty() ? EFI_NOT_FOUND : CopyToCaller(BytesOfRange(handles), buffer, size);
}

EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* guid, void* key, size_t* count,
                              EFI_HANDLE** buffer)
{
    const auto handles = Search(search, guid, key);
    *buffer = handles.empty() ? nullptr : static_cast<EFI_HANDLE*>(CopyToPool(BytesOfRange(handles)));
    *count = *buffer ? handles.size() : 0;
    // Without a buffer, the list tells the reason: nothing was found, or the pool had no room for
    // the copy.
    return *buffer ? EFI_SUCCESS : handles.empty() ? EFI_NOT_FOUND : EFI_OUT_OF_RESOURCES;
}

// The handle with the protocol whose own path is the longest start of the given one.
EFI_STATUS LocateDevicePath(const EFI_GUID* guid, const DevicePath** path, EFI_HANDLE* device)
{
    const ByteSpan wanted = DevicePathBytes(*path);
    const uint8_t* rest = nullptr;
    for (EFI_HANDLE handle : Search(ByProtocol, guid, nullptr)) {
        const ByteSpan own = DevicePathBytes(HandleProtocol<DevicePath>(handle));
        // An empty path has no end node to take off, and the subtraction below would wrap around.
        if (own.empty() || own.size() > wanted.size())
            continue;
        // Compared without the end node, since the wanted path may go on there. A path of 6 + 6 +
        // 4 bytes is compared over 12, and the rest then starts at byte 12. A longer match leaves
        // a later rest, so the greater address wins.
        const size_t length = own.size() - sizeof(EndOfDevicePath);
        if (std::memcmp(own.data(), wanted.data(), length) == 0 && (!rest || wanted.data() + length > rest)) {
            rest = wanted.data() + length;
            *device = handle;
        }
    }
    // The caller's path moves on to what the device did not cover, which is the end node after a
    // full match. If nothing matches, it stays as it was.
    if (rest)
        *path = reinterpret_cast<const DevicePath*>(rest);
    return rest ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS InstallConfigurationTable(const EFI_GUID* guid, void* table)
{
    auto& tables = State().tables;
    // The old entry goes first, so a GUID has one table at most. A null table just removes, and
    // fails if there was nothing to remove.
    const size_t removed = std::erase_if(tables, [&](const auto& each) { return each.VendorGuid == *guid; });
    if (table)
        tables.push_back({*guid, table});
    // The vector may have moved its entries, so the system table gets the address anew after each
    // change.
    System().ConfigurationTable = tables.data();
    System().NumberOfTableEntries = tables.size();
    return table || removed != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

} // namespace

void InstallHandleServices()
{
    auto& boot = *BootServices;
    boot.InstallProtocolInterface = Install;
    boot.ReinstallProtocolInterface = Reinstall;
    boot.UninstallProtocolInterface = Uninstall;
    boot.InstallMultipleProtocolInterfaces = InstallMultiple;
    boot.UninstallMultipleProtocolInterfaces = UninstallMultiple;
    boot.HandleProtocol = GetInterface;
    boot.LocateProtocol = Locate;
    boot.LocateHandle = LocateHandle;
    boot.LocateHandleBuffer = LocateHandleBuffer;
    boot.LocateDevicePath = LocateDevicePath;
    boot.InstallConfigurationTable = InstallConfigurationTable;
    boot.RegisterProtocolNotify = [](const EFI_GUID* guid, EFI_EVENT event, void** key) {
        *key = &State().registrations.emplace_back(Registration{*guid, event});
        return EFI_SUCCESS;
    };

    // There are no bus drivers: every device is there from the start, and nobody holds a protocol open.
    boot.OpenProtocol = [](EFI_HANDLE handle, const EFI_GUID* guid, void** interface, EFI_HANDLE, EFI_HANDLE,
                           uint32_t) { return GetInterface(handle, guid, interface); };
    boot.CloseProtocol = [](EFI_HANDLE handle, const EFI_GUID* guid, EFI_HANDLE, EFI_HANDLE) {
        return GetInterface(handle, guid, nullptr);
    };
    // The array is a pool copy for the caller, but the GUIDs it points to are those in the
    // database.
    boot.ProtocolsPerHandle = [](EFI_HANDLE handle, EFI_GUID*** guids, size_t* count) {
        std::vector<EFI_GUID*> found;
        for (Installation& each : State().installed) {
            if (each.handle == handle)
                found.push_back(&each.guid);
        }
        if (found.empty())
            return EFI_INVALID_PARAMETER;
        *count = found.size();
        *guids = static_cast<EFI_GUID**>(
            CopyToPool({reinterpret_cast<const uint8_t*>(found.data()), found.size() * sizeof(EFI_GUID*)}));
        return *guids ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    };
    boot.OpenProtocolInformation = [](EFI_HANDLE handle, const EFI_GUID* guid,
                                      EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entries, size_t* count) {
        if (!Find(handle, *guid))
            return EFI_NOT_FOUND;
        std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> found;
        for (const OpenRecord& each : State().opened) {
            if (each.handle == handle && each.guid == *guid)
                found.push_back(each.entry);
        }
        *count = found.size();
        *entries = static_cast<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY*>(
            CopyToPool({reinterpret_cast<const uint8_t*>(found.data()), found.size() * sizeof(found[0])}));
        // With no records, success does not depend on the pointer that came back.
        return *entries || found.empty() ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    };
    boot.ConnectController = [](EFI_HANDLE, EFI_HANDLE*, const DevicePath*, bool) { return EFI_NOT_FOUND; };
    boot.DisconnectController = [](EFI_HANDLE, EFI_HANDLE, EFI_HANDLE) { return EFI_SUCCESS; };
}

void RecordOpenProtocol(EFI_HANDLE handle, const EFI_GUID& guid, EFI_HANDLE agent, EFI_HANDLE controller,
                        uint32_t attributes)
{
    // The last value is the open count. Recording the same opening twice gives two entries, not a
    // count of 2.
    State().opened.push_back({handle, guid, {agent, controller, attributes, 1}});
}

// Counts interfaces, so a handle with three protocols adds 3.
size_t InstalledProtocolCount()
{
    return State().installed.size();
}

// A watcher stays for the life of the process, so what it refers to must last as long. It must not
// add another watcher while it is called, since Add is walking this list then.
void WatchProtocolInstalls(std::function<void(const EFI_GUID&)> watcher)
{
    State().watchers.push_back(std::move(watcher));
}

} // namespace sim
