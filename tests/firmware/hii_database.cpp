/*
 * Keeps package lists in a std::list and uses the address of each element as its HII handle. A new
 * or updated list is split into packages; string packages go to AddStringPackage, which turns them
 * into texts, and the others are stored as raw bytes. Listeners that registered for a package's
 * type and the kind of change are called as packages come and go. Removing a list only marks it,
 * so lookups pass over it while its address is never given to another list.
 */
#include "tests/firmware/hii_database.h"

#include "common/byte_reader.h"
#include "common/services.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/hii_font.h"
#include "tests/firmware/memory.h"
#include "uefi/hii_database.h"
#include "uefi/hii_image.h"

namespace sim {
namespace {

using Self = const EFI_HII_DATABASE_PROTOCOL*;
using Package = std::vector<uint8_t>;

// One registration; its address in the list of listeners is the registration handle.
struct Listener {
    uint8_t packageType;
    size_t notifyType;
    EFI_HII_DATABASE_NOTIFY notify;
};

// Must stay a container whose elements do not move, since callers hold their addresses as handles.
std::list<PackageList>& Lists()
{
    return Lasting<std::list<PackageList>>();
}

std::list<Listener>& Listeners()
{
    return Lasting<std::list<Listener>>();
}

const EFI_HII_PACKAGE_HEADER& HeaderOf(const Package& package)
{
    return *reinterpret_cast<const EFI_HII_PACKAGE_HEADER*>(package.data());
}

// Copies each package, header included, out of the list and leaves out the end package.
std::vector<Package> SplitPackages(const EFI_HII_PACKAGE_LIST_HEADER* list)
{
    std::vector<Package> packages;
    ByteReader reader{{reinterpret_cast<const uint8_t*>(list), list->PackageLength}};
    reader.Skip(sizeof(*list));
    for (;;) {
        // Peek does not move the reader, so ReadBytes starts at the package's header again, which
        // its length includes.
        const auto header = reader.Peek<EFI_HII_PACKAGE_HEADER>();
        const ByteSpan package = reader.ReadBytes(header.Length);
        // A package shorter than its own header also ends the list. Without this test a length of
        // zero would keep the loop on the same spot for ever.
        if (package.size() < sizeof(header) || header.Type == EFI_HII_PACKAGE_END)
            return packages;
        packages.emplace_back(package.begin(), package.end());
    }
}

void Notify(PackageList& list, const Package& package, size_t notifyType)
{
    // Walks a copy, so a listener may register or unregister during the call without breaking the
    // loop. One that is unregistered meanwhile is still called in this round.
    for (const Listener& listener : std::list{Listeners()}) {
        if (listener.packageType == HeaderOf(package).Type && listener.notifyType == notifyType)
            listener.notify(listener.packageType, nullptr, &HeaderOf(package), &list, notifyType);
    }
}

// Each package is stored before its listeners hear of it, so they find it in the database. The
// notify type tells them whether the list is new or extended.
void AddPackages(PackageList& list, const std::vector<Package>& packages, size_t notifyType)
{
    for (const Package& package : packages) {
        if (HeaderOf(package).Type == EFI_HII_PACKAGE_STRINGS)
            AddStringPackage(list, package);
        else
            list.packages.push_back(package);
        Notify(list, package, notifyType);
    }
}

void RemovePackages(PackageList& list, uint8_t type)
{
    // Listeners are called while the package is still in the list, just before it is erased.
    list.packages.remove_if([&](const Package& package) {
        const bool goes = type == EFI_HII_PACKAGE_TYPE_ALL || HeaderOf(package).Type == type;
        if (goes)
            Notify(list, package, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
        return goes;
    });
    // String packages are not among the raw packages, so their texts have to be dropped
    // separately. The last string id stays, and later ids go on from there.
    if (type == EFI_HII_PACKAGE_STRINGS)
        list.strings.clear();
}

EFI_STATUS NewPackageList(Self, const EFI_HII_PACKAGE_LIST_HEADER* header, EFI_HANDLE driver, EFI_HII_HANDLE* handle)
{
    // The same GUID is refused only for the same driver. Removed lists are not looked at, so a
    // driver can register its list again after removing it.
    for (const auto* list : PackageLists()) {
        if (list->guid == header->PackageListGuid && list->driver == driver)
            return EFI_INVALID_PARAMETER;
    }
    // The list enters the database before its packages are added, so a listener can already look
    // up the handle it is given.
    auto& list = Lists().emplace_back(PackageList{header->PackageListGuid, driver});
    AddPackages(list, SplitPackages(header), EFI_HII_DATABASE_NOTIFY_NEW_PACK);
    *handle = &list;
    return EFI_SUCCESS;
}

EFI_STATUS RemovePackageList(Self, EFI_HII_HANDLE handle)
{
    auto* list = FindPackageList(handle);
    if (!list)
        return EFI_NOT_FOUND;
    // The list is marked only after this, so FindPackageList still knows the handle while the
    // listeners run.
    RemovePackages(*list, EFI_HII_PACKAGE_TYPE_ALL);
    list->removed = true;
    return EFI_SUCCESS;
}

EFI_STATUS UpdatePackageList(Self, EFI_HII_HANDLE handle, const EFI_HII_PACKAGE_LIST_HEADER* header)
{
    auto* list = FindPackageList(handle);
    if (!list)
        return EFI_NOT_FOUND;
    const auto packages = SplitPackages(header);
    // All the types in the update are cleared before anything is added. In a single loop, the
    // second of two packages of one type would remove the first. Types that the update does not
    // contain are left alone.
    for (const Package& package : packages)
        RemovePackages(*list, HeaderOf(package).Type);
    AddPackages(*list, packages, EFI_HII_DATABASE_NOTIFY_ADD_PACK);
    return EFI_SUCCESS;
}

EFI_STATUS ListPackageLists(Self, uint8_t type, const EFI_GUID*, size_t* size, EFI_HII_HANDLE* handles)
{
    auto lists = PackageLists();
    // Drops the lists without a package of the wanted type. Strings are looked for in their own
    // member, because string packages are not kept with the others.
    std::erase_if(lists, [&](const PackageList* list) {
        if (type == EFI_HII_PACKAGE_STRINGS)
            return list->strings.empty();
        return type != EFI_HII_PACKAGE_TYPE_ALL &&
               std::ranges::none_of(list->packages, [&](const Package& each) { return HeaderOf(each).Type == type; });
    });
    // The remaining pointers are themselves the handles, so they are copied out as they are.
    return lists.empty() ? EFI_NOT_FOUND : CopyToCaller(BytesOfRange(lists), handles, size);
}

void Export(const PackageList& list, std::vector<uint8_t>& bytes)
{
    constexpr EFI_HII_PACKAGE_HEADER end{sizeof(end), EFI_HII_PACKAGE_END};
    // The length starts with the list header and the end package, 20 and 4 bytes, and then grows
    // by each package. Packages of 10 and 6 bytes make it 40.
    EFI_HII_PACKAGE_LIST_HEADER header{list.guid, sizeof(header) + sizeof(end)};
    for (const Package& package : list.packages)
        header.PackageLength += package.size();
    const auto append = [&](ByteSpan piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); };
    append(BytesOf(header));
    std::ranges::for_each(list.packages, append);
    append(BytesOf(end));
}

EFI_STATUS ExportPackageLists(Self, EFI_HII_HANDLE handle, size_t* size, EFI_HII_PACKAGE_LIST_HEADER* buffer)
{
    std::vector<uint8_t> bytes;
    for (const auto* list : PackageLists()) {
        // A null handle exports every live list, one behind the other. Even a list without
        // packages yields a header and an end, so no bytes at all means that no list matched.
        if (!handle || handle == list)
            Export(*list, bytes);
    }
    return bytes.empty() ? EFI_NOT_FOUND : CopyToCaller(bytes, buffer, size);
}

EFI_STATUS RegisterPackageNotify(Self, uint8_t type, const EFI_GUID*, EFI_HII_DATABASE_NOTIFY notify, size_t notifyType,
                                 EFI_HANDLE* registration)
{
    *registration = &Listeners().emplace_back(Listener{type, notifyType, notify});
    return EFI_SUCCESS;
}

EFI_STATUS UnregisterPackageNotify(Self, EFI_HANDLE registration)
{
    // Compares addresses, and remove_if returns how many entries it erased, so an unknown
    // registration gives EFI_NOT_FOUND.
    return Listeners().remove_if([&](const Listener& each) { return &each == registration; }) ? EFI_SUCCESS
                                                                                              : EFI_NOT_FOUND;
}

EFI_STATUS GetPackageListHandle(Self, EFI_HII_HANDLE handle, EFI_HANDLE* driver)
{
    const auto* list = FindPackageList(handle);
    if (list)
        *driver = list->driver;
    return list ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

// Filled by position in the order of the protocol's members. The null entries are not served.
EFI_HII_DATABASE_PROTOCOL Database{
    NewPackageList,        RemovePackageList,       UpdatePackageList, ListPackageLists, ExportPackageLists,
    RegisterPackageNotify, UnregisterPackageNotify, nullptr,           nullptr,          nullptr,
    GetPackageListHandle};
// Can be located like the other protocols, but has no functions to call.
EFI_HII_IMAGE_PROTOCOL Images{};

} // namespace

void InstallHiiDatabase()
{
    EFI_HANDLE handle = nullptr;
    InstallProtocol(handle, EFI_HII_DATABASE_PROTOCOL::Guid, &Database);
    InstallProtocol(handle, EFI_HII_IMAGE_PROTOCOL::Guid, &Images);
    InstallHiiStrings(handle);
    InstallHiiFont(handle);
    InstallHiiConfigRouting(handle);
}

std::vector<PackageList*> PackageLists()
{
    std::vector<PackageList*> live;
    for (auto& list : Lists()) {
        if (!list.removed)
            live.push_back(&list);
    }
    return live;
}

PackageList* FindPackageList(EFI_HII_HANDLE handle)
{
    const auto found =
        std::ranges::find_if(Lists(), [&](const auto& list) { return &list == handle && !list.removed; });
    return found == Lists().end() ? nullptr : &*found;
}

} // namespace sim
