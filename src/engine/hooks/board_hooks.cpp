#include "engine/hooks/board_hooks.h"

#include "common/event.h"
#include "common/hardware.h"
#include "common/pool.h"
#include "common/services.h"
#include "common/sha256.h"
#include "common/variables.h"
#include "engine/forms/callback_context.h"
#include "engine/forms/variable_commit.h"
#include "engine/setup_data.h"
#include "engine/text/languages.h"
#include "engine/variables/variable_cache.h"
#include "protocols/board_digest.h"
#include "protocols/board_platform_register.h"
#include "protocols/board_storage_bus.h"
#include "protocols/board_tpm_info.h"
#include "uefi/pci_io.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr EFI_GUID SetupVendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID SecureBootSetupVendor = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;
constexpr EFI_GUID AdvancedFormSet = "941BC855-BF7E-4FCB-882F-7AEAD15C9D47"_guid;
constexpr EFI_GUID DefaultBootOrderVendor = "45CF35F6-0D6E-4D04-856A-0370A5B16F53"_guid;
constexpr EFI_GUID DefaultLegacyOrderVendor = "3C4EAD08-45AE-4315-8D15-A60EAA8CAF69"_guid;
constexpr EFI_GUID SaveCounterVendor = "81C76078-BFDE-4368-9790-570914C01A65"_guid;
constexpr EFI_GUID PcrBitmapVendor = "70FFF0FF-A543-45B9-8BE3-1BDB90412080"_guid;
constexpr EFI_GUID ImageSecurityDatabase = "D719B2CB-3D3A-4596-A3BC-DAD00E67656F"_guid;

constexpr size_t SetupSize = 455;
constexpr uint32_t SetupVariableId = 0;

// One row of the page tables; an all-zero row ends a table and is compared like the others.
struct PageRow {
    EFI_GUID formSet;
    EFI_FORM_ID form;
    EFI_HII_HANDLE handle;
};

constexpr PageRow TopLevelForms[] = {
    {SecureBootSetupVendor, 0x2713, nullptr},
    {SecureBootSetupVendor, 0x2714, nullptr},
    {SecureBootSetupVendor, 0x2719, nullptr},
    {SecureBootSetupVendor, 0x271A, nullptr},
    {SecureBootSetupVendor, 0x271D, nullptr},
    {SecureBootSetupVendor, 0x271F, nullptr},
    {SecureBootSetupVendor, 0x2721, nullptr},
    {SecureBootSetupVendor, 0x2722, nullptr},
    {},
};
constexpr PageRow RootEntries[] = {
    {SecureBootSetupVendor, 0x2711, nullptr},
    {SecureBootSetupVendor, 0x2723, nullptr},
    {AdvancedFormSet, 0, nullptr},
    {},
};

// The key variables in the order of "SecureVarPresent", with their defaults.
struct KeyVariable {
    const char16_t* name;
    const EFI_GUID* vendor;
    const char16_t* defaultName;
};
const KeyVariable KeyVariables[] = {
    {u"dbx", &ImageSecurityDatabase, u"dbxDefault"}, {u"dbt", &ImageSecurityDatabase, u"dbtDefault"},
    {u"dbr", &ImageSecurityDatabase, u"dbrDefault"}, {u"db", &ImageSecurityDatabase, u"dbDefault"},
    {u"KEK", &EFI_GLOBAL_VARIABLE, u"KEKDefault"},   {u"PK", &EFI_GLOBAL_VARIABLE, u"PKDefault"},
};

enum KeyState : uint8_t { KeyAbsent = 0, KeyOwn = 1, KeyDefault = 2, KeyDefaultAndMore = 3, KeyKnownCertificate = 4 };

constexpr EFI_GUID SignatureTypes[] = {
    "3BD2A492-96C0-4079-B420-FCF98EF103ED"_guid, "7076876E-80C2-4EE6-AAD2-28B349A6865B"_guid,
    "446DBF63-2502-4CDA-BCFA-2465D2B0FE9D"_guid, "C1C41626-504C-4092-ACA9-41F936934328"_guid,
    "A5C059A1-94E4-4AA7-87B5-AB155C2BF072"_guid, "3C5766E8-269C-4E34-AA14-ED776E85B3B6"_guid,
    "E2B36190-879B-4A3D-AD8D-F2E7BBA32784"_guid, "67F8444F-8743-48F1-A328-1EAAB8736080"_guid,
    "452E8CED-DFFF-4B8C-AE01-5118862E682C"_guid,
};
constexpr EFI_GUID X509Type = "A5C059A1-94E4-4AA7-87B5-AB155C2BF072"_guid;
constexpr EFI_GUID Rsa2048Type = "3C5766E8-269C-4E34-AA14-ED776E85B3B6"_guid;

struct [[gnu::packed]] SignatureList {
    EFI_GUID type;
    uint32_t listSize;
    uint32_t headerSize;
    uint32_t signatureSize;
};
static_assert(sizeof(SignatureList) == 28);

constexpr uint32_t MaximumListSize = 0x20000;
constexpr uint32_t MinimumListSize = 45;
constexpr uint32_t MinimumCertificateListSize = 76;
constexpr size_t OwnerSize = 16;

constexpr std::string_view KnownCertificates[] = {KNOWN_CERTIFICATE_DIGEST_1, KNOWN_CERTIFICATE_DIGEST_2};

struct BoardHookState {
    Event beforeSave;
    uint8_t bootModeAtEntry = 1;
    bool forceCsmAtEntry = false;
};

BoardHookState State;

SignatureList ListAt(const uint8_t* data)
{
    SignatureList list;
    std::memcpy(&list, data, sizeof(list));
    return list;
}

bool Matches(const PageRow& row, const SETUP_PAGE_RECORD& page)
{
    if (page.formId != row.form || (row.handle && row.handle != page.handle))
        return false;
    const size_t index = page.formSetIndex;
    const EFI_GUID guid = index < SetupData.formSets.size() ? SetupData.formSets[index]->guid : EFI_GUID{};
    return guid == row.formSet;
}

// A cached variable with at least `size` bytes; a shorter one counts as missing.
uint8_t* FindCached(const char16_t* name, const EFI_GUID& vendor, size_t size)
{
    void* buffer = nullptr;
    size_t found = 0;
    if (EFI_ERROR(FindCachedVariable(name, vendor, &buffer, &found)) || !buffer || found < size)
        return nullptr;
    return static_cast<uint8_t*>(buffer);
}

void AdjustBootModeBeforeSave(EFI_EVENT, void*)
{
    State.beforeSave.Close();
    uint8_t* setup = FindCached(u"Setup", SetupVendor, SetupSize);
    const uint8_t* secureBoot = FindCached(u"SecureBootSetup", SecureBootSetupVendor, 1);
    if (!setup || !secureBoot)
        return;
    uint8_t& choice = setup[437];
    uint8_t& mode = setup[438];
    if (choice != 0) {
        mode = choice;
    } else {
        mode = secureBoot[0] == 1 ? 2 : 1;
        constexpr uint8_t Automatic[] = {0, 5, 5, 2, 5};
        std::copy(std::begin(Automatic), std::end(Automatic), setup + 443);
    }
    if (choice == 0 && State.forceCsmAtEntry)
        mode = 1;
    if (State.bootModeAtEntry == 2 && mode == 1) {
        DeleteVariable(u"DefaultBootOrder", DefaultBootOrderVendor);
        DeleteVariable(u"DefaultLegacyDevOrder", DefaultLegacyOrderVendor);
    }
}

bool IsKnownType(const EFI_GUID& type)
{
    return std::find(std::begin(SignatureTypes), std::end(SignatureTypes), type) != std::end(SignatureTypes);
}

// The state of one key variable from its bytes and its default's.
uint8_t CompareWithDefault(const Bytes& value, const Bytes& defaults)
{
    uint8_t state = KeyOwn;
    for (size_t at = 0; at + sizeof(SignatureList) <= value.size();) {
        const SignatureList list = ListAt(value.data() + at);
        if (list.listSize < MinimumListSize || list.listSize > MaximumListSize)
            break;
        const size_t remaining = value.size() - at;
        if (!defaults.empty() && defaults.size() <= remaining &&
            std::memcmp(value.data() + at, defaults.data(), defaults.size()) == 0) {
            state = value.size() > defaults.size() ? KeyDefaultAndMore : KeyDefault;
            break;
        }
        at += list.listSize;
    }
    return state;
}

bool DigestIsKnown(const uint8_t (&digest)[32])
{
    for (const std::string_view hex : KnownCertificates) {
        if (hex.size() != 64)
            continue;
        bool same = true;
        for (size_t i = 0; i < 32 && same; i++)
            same = digest[i] == (HexDigitValue(hex[2 * i]) << 4 | HexDigitValue(hex[2 * i + 1]));
        if (same)
            return true;
    }
    return false;
}

bool HoldsKnownCertificate(const Bytes& value)
{
    auto* digests = LocateProtocol<BOARD_DIGEST_PROTOCOL>();
    if (!digests)
        return false;
    for (size_t at = 0; at + sizeof(SignatureList) <= value.size();) {
        const SignatureList list = ListAt(value.data() + at);
        if (list.listSize < MinimumCertificateListSize || list.listSize > MaximumListSize ||
            list.listSize > value.size() - at)
            break;
        if ((list.type == X509Type || list.type == Rsa2048Type) && list.signatureSize > OwnerSize &&
            sizeof(SignatureList) + list.headerSize + list.signatureSize <= list.listSize) {
            const uint8_t* data = value.data() + at + sizeof(SignatureList) + list.headerSize + OwnerSize;
            const size_t length = list.signatureSize - OwnerSize;
            uint8_t digest[32] = {};
            if (!EFI_ERROR(digests->Hash(digests, &HashAlgorithmSha256, 1, &data, &length, digest)) &&
                DigestIsKnown(digest))
                return true;
        }
        at += list.listSize;
    }
    return false;
}

} // namespace

void AdjustSetupItemsDefault()
{
    for (SETUP_PAGE_RECORD* page : SetupData.pages) {
        for (const PageRow& row : TopLevelForms) {
            if (Matches(row, *page))
                page->parentPageId = 0;
        }
        for (const PageRow& row : RootEntries) {
            if (Matches(row, *page))
                page->flags = (page->flags | PageTopLevel) & ~PageDynamic;
        }
    }
}

void RegisterVgaNotFoundNotify()
{
    DeleteVariable(u"VgaNotFoundFlag", SetupVendor);
    uint8_t setup[SetupSize];
    State.bootModeAtEntry = ReadVariableExactly(u"Setup", SetupVendor, setup) ? setup[438] : 1;
    uint8_t forceCsm = 0;
    State.forceCsmAtEntry = ReadVariableExactly(u"ForceCsmEnable", SetupVendor, WritableBytesOf(forceCsm));
    State.beforeSave.Close();
    State.beforeSave.CreateProtocolNotify(SIGNAL_BEFORE_SAVE, AdjustBootModeBeforeSave);
}

void CountSetupSaves()
{
    uint32_t count = 0;
    ReadVariableExactly(u"SetUpdateCountVar", SaveCounterVendor, WritableBytesOf(count));
    count++;
    WriteVariable(u"SetUpdateCountVar", SaveCounterVendor, StoredRuntimeVariable, BytesOf(count));
}

EFI_STATUS CheckSignatureLists(const uint8_t* data, size_t size, uint32_t* count)
{
    if (!data || size == 0 || size > MaximumListSize)
        return EFI_SECURITY_VIOLATION;
    uint32_t signatures = 0;
    size_t at = 0;
    while (at < size) {
        // Every list, not only the first, must lie inside the data.
        if (size - at < sizeof(SignatureList))
            return EFI_SECURITY_VIOLATION;
        const SignatureList list = ListAt(data + at);
        if (!IsKnownType(list.type) || list.listSize < MinimumListSize || list.listSize > MaximumListSize ||
            list.listSize > size - at || list.headerSize != 0 || list.signatureSize <= OwnerSize ||
            list.signatureSize > list.listSize - sizeof(SignatureList))
            return EFI_SECURITY_VIOLATION;
        signatures += (list.listSize - sizeof(SignatureList) + list.signatureSize - 1) / list.signatureSize;
        at += list.listSize;
    }
    if (count)
        *count = signatures;
    return EFI_SUCCESS;
}

void ApplySecureBootKeyDefaults()
{
    uint8_t states[std::size(KeyVariables)] = {};
    for (size_t i = 0; i < std::size(KeyVariables); i++) {
        const KeyVariable& key = KeyVariables[i];
        const Bytes value = ReadVariableToPool(key.name, *key.vendor);
        if (value.empty())
            continue;
        if (EFI_ERROR(CheckSignatureLists(value.data(), value.size(), nullptr)))
            return;
        const Bytes defaults = ReadVariableToPool(key.defaultName, EFI_GLOBAL_VARIABLE);
        states[i] = CompareWithDefault(value, defaults);
        if (HoldsKnownCertificate(value))
            states[i] = KeyKnownCertificate;
    }
    WriteVariable(u"SecureVarPresent", SecureBootSetupVendor, VolatileVariable, states);
    PublishSecureBootState();
}

EFI_STATUS PublishSecureBootState()
{
    // Runs outside any callback, where the browser takes no data unless told that one runs.
    const bool wasRunning = std::exchange(CallbacksRunning, true);
    uint8_t present[std::size(KeyVariables)] = {};
    EFI_STATUS status = EFI_NOT_FOUND;
    if (ReadVariableExactly(u"SecureVarPresent", SecureBootSetupVendor, present))
        status = SetBrowserData(present, SecureBootSetupVendor, u"SecureVarPresent");
    for (const char16_t* name : {u"SetupMode", u"SecureBoot", u"VendorKeys", u"AuditMode", u"DeployedMode"}) {
        uint8_t value = 0;
        if (ReadVariableExactly(name, EFI_GLOBAL_VARIABLE, WritableBytesOf(value)))
            SetBrowserData(BytesOf(value), EFI_GLOBAL_VARIABLE, name);
    }
    CallbacksRunning = wasRunning;
    return status;
}

void ApplyTpmPcrBankDefaults()
{
    const uint8_t* setup = FindCached(u"Setup", SetupVendor, SetupSize);
    const auto* tpm = LocateProtocol<const BOARD_TPM_INFO_PROTOCOL>();
    if (!setup || !tpm)
        return;
    const uint8_t testByte = setup[40] != 0 && hardware::ReadMemory8(0xFED40000) == 0xFF ? 1 : 0;
    auto set = [](uint32_t offset, uint8_t value) { SetControlValue(SetupVariableId, offset, 1, &value); };
    const uint8_t* info = tpm->bytes;
    set(20, info[19]);
    set(17, info[3]);
    set(9, info[4]);
    set(16, info[8]);
    set(10, info[9]);
    set(11, info[10]);
    set(12, info[11]);
    set(14, info[12]);
    set(15, info[13]);
    set(19, info[14]);
    set(18, testByte);
    // Without the bitmap the bank questions keep their values.
    uint8_t bitmap[20] = {};
    if (ReadVariableExactly(u"PCRBitmap", PcrBitmapVendor, bitmap)) {
        uint32_t banks = 0;
        std::memcpy(&banks, bitmap, sizeof(banks));
        for (uint32_t k = 0; k < 5; k++)
            set(28 + k, static_cast<uint8_t>(banks & (1u << k)));
    }
    set(25, info[23]);
    for (uint32_t k = 0; k < 4; k++)
        set(33 + k, static_cast<uint8_t>(tpm->banks & (1u << k)));
    set(37, (tpm->banks >> 4) & 1);
}

void ClearCmosFlagBit()
{
    hardware::WritePort8(0x72, 0x84);
    hardware::WritePort8(0x73, hardware::ReadPort8(0x73) & ~0x02);
}

void NotifyBoardNodes()
{
    for (const EFI_HANDLE handle : LocateHandles(BOARD_STORAGE_BUS_PROTOCOL::Guid)) {
        auto* bus = HandleProtocol<BOARD_STORAGE_BUS_PROTOCOL>(handle);
        if (!bus)
            continue;
        // The list links the devices by a field inside each record; the walk ends at the head again or at null.
        auto* link = static_cast<uint8_t*>(bus->deviceList);
        for (size_t guard = 0; link && guard < 256; guard++) {
            uint8_t* device = link - BOARD_STORAGE_DEVICE::LinkOffset;
            uint16_t port = 0;
            uint16_t flags = 0;
            std::memcpy(&port, device + BOARD_STORAGE_DEVICE::PortOffset, sizeof(port));
            std::memcpy(&flags, device + BOARD_STORAGE_DEVICE::FlagsOffset, sizeof(flags));
            const uint8_t status = device[BOARD_STORAGE_DEVICE::StatusOffset];
            if (port != 0xFFFF && (status & 0x40) && (flags & 0x2) && !(flags & 0x4)) {
                BOARD_STORAGE_COMMAND command{};
                command.bytes[12] = 0x90;
                command.bytes[14] = 6;
                command.bytes[23] = 0xEF;
                bus->SendCommand(device, &command);
            }
            void* next = nullptr;
            std::memcpy(&next, link, sizeof(next));
            link = static_cast<uint8_t*>(next);
            if (link == bus->deviceList)
                break;
        }
    }
}

EFI_STATUS ReadPlatformVariant(uint8_t* variant, uint8_t* flag)
{
    auto* registers = LocateProtocol<BOARD_PLATFORM_REGISTER_PROTOCOL>();
    uint8_t value = 0;
    const EFI_STATUS status = registers ? registers->Read(registers, 0x83B0, &value) : EFI_NOT_FOUND;
    if (variant)
        *variant = value & 0x0F;
    if (flag)
        *flag = (value >> 7) & 1;
    return status;
}

uint8_t ClassifyStorageController(const EFI_DEVICE_PATH_PROTOCOL* path)
{
    // The chipset's own SATA functions, which the board counts as its own ports.
    constexpr uint32_t ChipsetSata[] = {0x43B51022, 0x43B61022, 0x43B71022, 0x43B81022, 0x43C81022, 0x43BD1022};
    constexpr uint16_t SataClass = 0x0106;
    constexpr uint16_t NonVolatileClass = 0x0108;
    EFI_HANDLE handle = nullptr;
    const EFI_DEVICE_PATH_PROTOCOL* rest = path;
    if (!path || EFI_ERROR(BootServices->LocateDevicePath(&EFI_PCI_IO_PROTOCOL::Guid, &rest, &handle)))
        return 0;
    auto* pci = HandleProtocol<EFI_PCI_IO_PROTOCOL>(handle);
    size_t segment = 0, bus = 0, device = 0, function = 0;
    if (!pci || EFI_ERROR(pci->GetLocation(pci, &segment, &bus, &device, &function)) || bus > 0xFF || device > 31 ||
        function > 7)
        return 0;
    const uint64_t config = 0xF8000000 + (uint64_t{bus} << 20) + (uint64_t{device} << 15) + (uint64_t{function} << 12);
    const uint32_t id = hardware::ReadMemory32(config);
    if (device == 0 && function == 1 && std::ranges::find(ChipsetSata, id) != std::end(ChipsetSata))
        return 0;
    const uint16_t classWord = static_cast<uint16_t>(hardware::ReadMemory32(config + 0x08) >> 16);
    return classWord == SataClass || classWord == NonVolatileClass ? 1 : 0;
}

bool CheckCpuSignature()
{
    return (hardware::Cpuid(0x80000001).eax & 0x00FF0FF0) == 0x00800F80;
}
