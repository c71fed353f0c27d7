#include "engine/security/drive_passwords.h"

#include "common/debug.h"
#include "common/device_path.h"
#include "common/format.h"
#include "common/pool.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/hooks.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_hot_keys.h"
#include "engine/post/post_manager.h"
#include "engine/security/password_prompt.h"
#include "engine/security/passwords.h"
#include "engine/startup.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "generated/string_ids.h"
#include "protocols/hdd_password.h"
#include "uefi/hii_string.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr EFI_GUID IdeSecDevVendor = "3DD0DE67-02D7-4129-914A-9F377CC34B0D"_guid;
constexpr EFI_GUID BoardItemControlVendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID UnlockPromptStartGroup = "8E8D584A-6E32-44BF-B96E-1D2707C4EB5C"_guid;
constexpr EFI_GUID UnlockPromptEndGroup = "E22AF903-FD6F-4D22-94CE-F849C614C345"_guid;
constexpr EFI_GUID DriveProcessedGuid = "1FD29BE6-70D0-42A4-A6E7-E5D10E6AC376"_guid;
constexpr EFI_GUID DrivesProcessedGuid = "6DE538E4-E391-4881-806C-C8F966FBEE35"_guid;

constexpr uint32_t MajorErrorCode = 0x80000002;
constexpr uint32_t DriveLockedCode = 0x03051004;
constexpr uint32_t PromptCharacters = 32;
constexpr uint32_t UserTries = 3;
constexpr uint32_t AllTries = 5;

struct DriveList {
    Vector<HDD_DRIVE_RECORD> records;
    Vector<EFI_HANDLE> recordHandles; // the handle of each record
    Vector<EFI_HANDLE> handles;       // of the last enumeration
    bool enumerated = false;
    uint16_t count = 0;
    size_t shownIndex = 0;
    bool frozen = false;
    bool firstNotification = false;
    Event notifyEvent;
    void* registration = nullptr;
    Owned<char> languages;
    const EFI_HII_STRING_PROTOCOL* strings = nullptr;
};

DriveList Drives;

void WipeRecords(Vector<HDD_DRIVE_RECORD>& records)
{
    WipeMemory(records.data(), records.size() * sizeof(HDD_DRIVE_RECORD));
    records = {};
}

bool Contains(const Vector<EFI_HANDLE>& handles, EFI_HANDLE handle)
{
    return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

// The low bytes of the upper-cased text, at most 32, zero-filled to 33.
void ToDrivePassword(const char16_t* text, uint8_t (&out)[HddPasswordBytes])
{
    std::memset(out, 0, sizeof(out));
    for (size_t i = 0; text && text[i] != 0 && i < HddPasswordBytes - 1; i++)
        out[i] = static_cast<uint8_t>(ToUpper(text[i]));
}

WideString ModelText(const HDD_PASSWORD_PROTOCOL& drive)
{
    const std::string_view model = ViewOf(drive.modelNumber, sizeof(drive.modelNumber));
    return WidenString(model.substr(0, model.find_last_not_of(' ') + 1));
}

bool HasPciNode(const DevicePath* path)
{
    return FindNode(path, HARDWARE_DEVICE_PATH, HW_PCI_DP) != nullptr;
}

// "P2:MODEL" for a drive on a numbered port, "HDD0:MODEL" by its place among the drives, or the model alone.
WideString DisplayName(const HDD_DRIVE_RECORD& record, EFI_HANDLE handle, size_t index)
{
    const HDD_PASSWORD_PROTOCOL& drive = *record.interface;
    const WideString model = ModelText(drive);
    if (drive.busKind == HDD_PASSWORD_PROTOCOL::BusNamedOnly)
        return FormatText(u"%s", model.CStr());
    uint16_t portNumber = 0;
    auto* port =
        drive.busKind == HDD_PASSWORD_PROTOCOL::BusWithPort ? HandleProtocol<HDD_PORT_PROTOCOL>(handle) : nullptr;
    if (port && !EFI_ERROR(port->GetPortNumber(port, &portNumber)))
        return FormatText(u"%s%d:%s", u"P", portNumber, model.CStr());
    const WideString prefix = GetHiiString(OwnPackageList(), Str::DriveNamePrefix);
    return FormatText(u"%s%d:%s", prefix ? prefix.CStr() : u"HDD", index, model.CStr());
}

// A new drive's record; false to skip the drive.
bool MakeRecord(EFI_HANDLE handle, uint16_t index, HDD_DRIVE_RECORD& record)
{
    void* opened = nullptr;
    if (EFI_ERROR(BootServices->OpenProtocol(handle, &HDD_PASSWORD_PROTOCOL::Guid, &opened, ImageHandle, nullptr,
                                             EFI_OPEN_PROTOCOL_GET_PROTOCOL)))
        return false;
    auto* drive = static_cast<HDD_PASSWORD_PROTOCOL*>(opened);
    drive->driveCount = &Drives.count;
    drive->driveRecords = &Drives.records;
    HDD_PORT_PROTOCOL* port = nullptr;
    if (drive->busKind == HDD_PASSWORD_PROTOCOL::BusWithPort) {
        port = HandleProtocol<HDD_PORT_PROTOCOL>(handle);
        if (!port)
            return false;
    }
    const auto* path = HandleProtocol<const DevicePath>(handle);
    if (!path || !HasPciNode(path))
        return false;
    uint16_t status = 0;
    if (EFI_ERROR(drive->GetSecurityStatus(drive, &status)))
        return false;
    record = {};
    record.interface = drive;
    record.locked = (status & HDD_PASSWORD_PROTOCOL::SecurityLocked) ? 1 : 0;
    record.hiiHandle = OwnPackageList();
    record.controller = handle;
    const WideString model = ModelText(*drive);
    record.modelId = AddStringToOwnPackage(model.View());
    record.nameId = AddStringToOwnPackage(DisplayName(record, handle, index).View());
    return true;
}

void WriteIdeSecDev(uint16_t count)
{
    HDD_SECURITY_STATUS status{};
    status.driveCount = count;
    WriteVariable(u"IDESecDev", IdeSecDevVendor, VolatileVariable, BytesOf(status));
}

WideString OwnString(EFI_STRING_ID id)
{
    return GetHiiString(OwnPackageList(), id);
}

void ShowOwnString(EFI_STRING_ID id, uint32_t column, uint32_t row, uint32_t width)
{
    const WideString text = OwnString(id);
    WriteTextAt(static_cast<int32_t>(column), static_cast<int32_t>(row), WideView{u""}, 0x1F);
    for (uint32_t i = 0; i < width; i++)
        WriteTextAt(static_cast<int32_t>(column + i), static_cast<int32_t>(row), u" ", 0x1F);
    if (text)
        WriteTextAt(static_cast<int32_t>(column), static_cast<int32_t>(row), text.View(), 0x1F);
    MarkRowsDirty(static_cast<uint16_t>(row), static_cast<uint16_t>(row));
    FlushScreenBuffer();
}

uint32_t PromptBoxWidth()
{
    uint32_t width = PromptCharacters;
    for (const EFI_STRING_ID id : {Str::EnterUserPassword, Str::DriveAttemptsExhausted, Str::EscForMasterPassword}) {
        if (const WideString text = OwnString(id))
            width = std::max(width, GetTextColumns(text.View()));
    }
    return width;
}

bool AttemptsExhausted(HDD_PASSWORD_PROTOCOL& drive)
{
    uint16_t status = 0;
    return !EFI_ERROR(drive.GetSecurityStatus(&drive, &status)) &&
           (status & HDD_PASSWORD_PROTOCOL::SecurityCountExpired);
}

enum class TryResult { Unlocked, Failed, Escaped, Exhausted };

TryResult TryPassword(const char16_t* title, HDD_DRIVE_RECORD& record, bool user, char16_t* entry, bool lastTry)
{
    const uint32_t width = PromptBoxWidth();
    uint32_t column = 0;
    uint32_t row = 0;
    DrawPasswordBoxWithTitle(title, width, &column, &row);
    if (AttemptsExhausted(*record.interface)) {
        ShowPasswordMessage(width, Str::DriveAttemptsExhausted, column, row, true);
        return TryResult::Exhausted;
    }
    ShowOwnString(user ? Str::EnterUserPassword : Str::EnterMasterPassword, column, row - 1, width);
    ShowOwnString(Str::EscForMasterPassword, column, row + 1, width);
    const EFI_STATUS read = ReadPasswordText(entry, PromptCharacters, column, row);
    if (read == EFI_ABORTED)
        return TryResult::Escaped;
    const EFI_STATUS unlocked = UnlockHddDrive(entry, record, user);
    WipeMemory(entry, (PromptCharacters + 1) * sizeof(char16_t));
    if (!EFI_ERROR(unlocked))
        return TryResult::Unlocked;
    if (!lastTry)
        ShowPasswordMessage(width, Str::InvalidPassword, column, row, true);
    return TryResult::Failed;
}

void DriveSecurityNotify(EFI_EVENT, void*)
{
    Bytes existing = ReadVariableToPool(u"IDESecDev", IdeSecDevVendor);
    if (existing.empty())
        WriteIdeSecDev(0);
    Vector<EFI_HANDLE> handles;
    if (Drives.firstNotification) {
        Drives.firstNotification = false;
        handles = LocateHandles(DRIVE_SECURITY_PROTOCOL_GUID);
    } else {
        for (;;) {
            EFI_HANDLE handle = nullptr;
            size_t size = sizeof(handle);
            if (EFI_ERROR(BootServices->LocateHandle(ByRegisterNotify, nullptr, Drives.registration, &size, &handle)))
                break;
            if (!handles.Append(handle))
                break;
        }
    }
    if (handles.empty())
        return;
    const uint16_t count = EnumerateHddDrives();
    bool prompt = false;
    for (size_t i = 0; i < count; i++)
        prompt = prompt || (Drives.records[i].locked && !Drives.records[i].prompted);
    if (prompt)
        RunDriveUnlockPrompts();
    else
        WriteIdeSecDev(Drives.count);
    for (size_t i = 0; i < Drives.count; i++)
        BootServices->ConnectController(Drives.records[i].controller, nullptr, nullptr, true);
    for (EFI_HANDLE handle : handles) {
        EFI_HANDLE target = handle;
        InstallProtocol(target, DriveProcessedGuid, nullptr);
    }
    const Vector<EFI_HANDLE> marked = LocateHandles(DrivesProcessedGuid);
    if (!marked.empty())
        BootServices->ReinstallProtocolInterface(marked[0], &DrivesProcessedGuid, nullptr, nullptr);
    else
        InstallProtocolOnNewHandle(DrivesProcessedGuid, nullptr);
}

} // namespace

uint8_t StartDrivePasswordUnlock()
{
    if (!Drives.notifyEvent && EFI_ERROR(Drives.notifyEvent.CreateProtocolNotify(
                                   DRIVE_SECURITY_PROTOCOL_GUID, DriveSecurityNotify, nullptr, &Drives.registration)))
        return 0;
    Drives.firstNotification = true;
    Drives.notifyEvent.Signal();
    return 0;
}

uint16_t EnumerateHddDrives()
{
    Vector<EFI_HANDLE> handles = LocateHandles(HDD_PASSWORD_PROTOCOL::Guid);
    if (Drives.enumerated) {
        const bool same = handles.size() == Drives.handles.size() &&
                          std::all_of(handles.begin(), handles.end(),
                                      [](EFI_HANDLE handle) { return Contains(Drives.handles, handle); });
        if (same)
            return Drives.count;
    }
    // The new array never grows, so no block of it is left behind with a password in it.
    Vector<HDD_DRIVE_RECORD> records;
    Vector<EFI_HANDLE> recordHandles;
    if (!records.Reserve(handles.size()) || !recordHandles.Reserve(handles.size()))
        return Drives.count;
    for (EFI_HANDLE handle : handles) {
        HDD_DRIVE_RECORD record{};
        const auto known = std::find(Drives.recordHandles.begin(), Drives.recordHandles.end(), handle);
        if (known != Drives.recordHandles.end()) {
            record = Drives.records[known - Drives.recordHandles.begin()];
        } else if (!MakeRecord(handle, static_cast<uint16_t>(records.size()), record)) {
            continue;
        }
        (void)recordHandles.Append(handle);
        (void)records.Append(record);
        WipeMemory(&record, sizeof(record));
    }
    WipeRecords(Drives.records);
    Drives.records = std::move(records);
    Drives.recordHandles = std::move(recordHandles);
    Drives.count = static_cast<uint16_t>(Drives.records.size());
    if (Drives.count == 0) {
        Drives.records = {};
        Drives.recordHandles = {};
    }
    Drives.handles = std::move(handles);
    Drives.enumerated = true;
    return Drives.count;
}

HDD_DRIVE_RECORD* GetHddDrive(size_t index)
{
    if (!Drives.enumerated)
        EnumerateHddDrives();
    return index < Drives.count ? &Drives.records[index] : nullptr;
}

EFI_STRING_ID AddStringToOwnPackage(WideView text)
{
    const EFI_STRING_ID id = AddStringPerLanguage(OwnPackageList(), text);
    return id != 0 ? id : AddStringInAllLanguages(OwnPackageList(), text);
}

EFI_STRING_ID AddStringPerLanguage(EFI_HII_HANDLE packages, WideView text)
{
    if (!Drives.strings)
        Drives.strings = LocateProtocol<const EFI_HII_STRING_PROTOCOL>();
    // The engine's own list goes by a stand-in handle that only the engine knows; the firmware reads through it.
    if (packages == OwnPackageList())
        packages = ProgramHiiHandle;
    if (!Drives.strings || !packages)
        return 0;
    if (!Drives.languages) {
        size_t size = 0;
        if (Drives.strings->GetLanguages(Drives.strings, packages, nullptr, &size) != EFI_BUFFER_TOO_SMALL)
            return 0;
        Owned<char> list{static_cast<char*>(AllocZeroedPool(size + 1))};
        if (!list || EFI_ERROR(Drives.strings->GetLanguages(Drives.strings, packages, list.get(), &size)))
            return 0;
        Drives.languages = std::move(list);
    }
    const WideString owned = FormatText(u"%s", text);
    if (!owned)
        return 0;
    EFI_STRING_ID id = 0;
    const char* cursor = Drives.languages.get();
    while (*cursor) {
        const char* end = cursor;
        while (*end && *end != ';')
            end++;
        char language[32] = {};
        std::memcpy(language, cursor, std::min<size_t>(end - cursor, sizeof(language) - 1));
        const EFI_STATUS status =
            id == 0 ? Drives.strings->NewString(Drives.strings, packages, &id, language, nullptr, owned.CStr(), nullptr)
                    : Drives.strings->SetString(Drives.strings, packages, id, language, owned.CStr(), nullptr);
        if (EFI_ERROR(status))
            return 0;
        cursor = *end ? end + 1 : end;
    }
    return id;
}

EFI_STATUS UnlockHddDrive(const char16_t* text, HDD_DRIVE_RECORD& record, bool user)
{
    uint8_t password[HddPasswordBytes];
    ToDrivePassword(text, password);
    auto* drive = record.interface;
    const EFI_STATUS status =
        drive->Unlock(drive, user ? HDD_PASSWORD_PROTOCOL::User : HDD_PASSWORD_PROTOCOL::Master, password);
    if (!EFI_ERROR(status)) {
        std::memcpy(record.lastPassword, password, sizeof(password));
        record.locked = 0;
        if (!user)
            record.unlockedWithMaster = 1;
    }
    WipeMemory(password, sizeof(password));
    return EFI_ERROR(status) ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}

void UnlockDriveAtPost(const char16_t* title, HDD_DRIVE_RECORD& record)
{
    RunHookWithArgs(HOOK_CHECK_POST_KEY, ReadPostHotKeys);
    if (auto* input = SystemTable->ConIn)
        input->Reset(input, false);
    SignalProtocolGuid(UnlockPromptStartGroup);
    auto* entry = static_cast<char16_t*>(AllocZeroedPool((PromptCharacters + 1) * sizeof(char16_t)));
    TryResult result = TryResult::Failed;
    uint32_t used = 0;
    if (entry) {
        while (used < UserTries) {
            result = TryPassword(title, record, true, entry, false);
            if (result != TryResult::Escaped)
                used++;
            if (result != TryResult::Failed)
                break;
        }
        uint32_t flags = 0;
        const bool masterUsable = !EFI_ERROR(record.interface->GetPasswordFlags(record.interface, &flags)) &&
                                  (flags & HDD_PASSWORD_PROTOCOL::MasterPasswordUsable);
        if (result != TryResult::Unlocked && result != TryResult::Exhausted && masterUsable) {
            while (used < AllTries) {
                ClearTextScreen();
                result = TryPassword(title, record, false, entry, used + 1 == AllTries);
                if (result != TryResult::Escaped)
                    used++;
                if (result != TryResult::Failed)
                    break;
            }
        }
        WipeMemory(entry, (PromptCharacters + 1) * sizeof(char16_t));
        FreePoolBuffer(entry);
    }
    // Only a drive that is still locked is reported, whichever try it was.
    if (record.locked && result != TryResult::Exhausted) {
        uint32_t column = 0;
        uint32_t row = 0;
        DrawPasswordBoxWithTitle(title, PromptBoxWidth(), &column, &row);
        ShowPasswordMessage(PromptBoxWidth(), Str::DriveLockedMessage, column, row, true);
        ReportStatusCodeValue(MajorErrorCode, DriveLockedCode);
    }
    SignalProtocolGuid(UnlockPromptEndGroup);
    if (auto* output = SystemTable->ConOut) {
        output->EnableCursor(output, false);
        output->SetAttribute(output, 0x0F);
        output->ClearScreen(output);
    }
}

void RunDriveUnlockPrompts()
{
    uint32_t width = 0;
    uint32_t height = 0;
    Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> screen = SaveGraphicsScreen(width, height);
    const uint16_t count = EnumerateHddDrives();
    if (!Drives.frozen) {
        for (size_t i = 0; i < count; i++) {
            HDD_DRIVE_RECORD& record = Drives.records[i];
            if (!record.locked || record.prompted)
                continue;
            record.prompted = 1;
            // Without room for a new string in the package the name is made again.
            WideString title = OwnString(record.nameId);
            if (!title)
                title = DisplayName(record, Drives.recordHandles[i], i);
            UnlockDriveAtPost(title ? title.CStr() : u"", record);
        }
    }
    WriteIdeSecDev(count);
    if (screen)
        RestoreGraphicsScreen(screen.get(), width, height);
}

uint8_t SetHddPassword(size_t index, const char16_t* text, bool user)
{
    HDD_DRIVE_RECORD* record = GetHddDrive(index);
    if (!record) {
        const WideString message = OwnString(Str::DrivePasswordNotSupported);
        uint8_t answer = 0;
        ShowPostMessageBox(nullptr, message ? message.CStr() : u"", 1, &answer);
        return 0;
    }
    auto* drive = record->interface;
    uint16_t status = 0;
    if (EFI_ERROR(drive->GetSecurityStatus(drive, &status)) || (status & HDD_PASSWORD_PROTOCOL::SecurityLocked))
        return 0;
    const uint32_t kind = user ? HDD_PASSWORD_PROTOCOL::User : HDD_PASSWORD_PROTOCOL::Master;
    EFI_STATUS result;
    if (text && text[0] != 0) {
        uint8_t password[HddPasswordBytes];
        ToDrivePassword(text, password);
        result = drive->SetPassword(drive, kind, password, 0);
        WipeMemory(password, sizeof(password));
    } else {
        result = drive->DisablePassword(drive, kind, record->lastPassword);
    }
    return EFI_ERROR(result) ? 0 : 1;
}

void GetHddSecurityStatus(HDD_SECURITY_STATUS& status, size_t index)
{
    Drives.shownIndex = index;
    HDD_DRIVE_RECORD* record = GetHddDrive(index);
    if (!record)
        return;
    auto* drive = record->interface;
    uint16_t bits = 0;
    if (EFI_ERROR(drive->GetSecurityStatus(drive, &bits)))
        bits = 0;
    status.supported = bits & HDD_PASSWORD_PROTOCOL::SecuritySupported ? 1 : 0;
    status.enabled = bits & HDD_PASSWORD_PROTOCOL::SecurityEnabled ? 1 : 0;
    status.locked = bits & HDD_PASSWORD_PROTOCOL::SecurityLocked ? 1 : 0;
    status.frozen = bits & HDD_PASSWORD_PROTOCOL::SecurityFrozen ? 1 : 0;
    uint32_t flags = 0;
    if (EFI_ERROR(drive->GetPasswordFlags(drive, &flags)))
        return;
    status.changeAllowed = flags & HDD_PASSWORD_PROTOCOL::PasswordChangeAllowed ? 1 : 0;
    status.masterUsable = flags & HDD_PASSWORD_PROTOCOL::MasterPasswordUsable ? 1 : 0;
    status.changeBlocked = status.locked || record->unlockedWithMaster || !status.changeAllowed ? 1 : 0;
    uint8_t boardItems[35] = {};
    if (ReadVariableExactly(u"SIBoardItemControl", BoardItemControlVendor, boardItems) && boardItems[21] == 1)
        status.boardMasterUsable = status.masterUsable;
}

size_t ShownHddDriveIndex()
{
    return Drives.shownIndex;
}

EFI_STRING_ID UpdateIdeSecDevVariable(size_t index)
{
    HDD_SECURITY_STATUS status{};
    Bytes stored = ReadVariableToPool(u"IDESecDev", IdeSecDevVendor);
    // A missing or short variable starts from zeros.
    CopyBytes(WritableBytesOf(status), stored);
    GetHddSecurityStatus(status, index);
    WriteVariable(u"IDESecDev", IdeSecDevVendor, VolatileVariable, BytesOf(status));
    const HDD_DRIVE_RECORD* record = GetHddDrive(index);
    return record ? record->nameId : 0;
}

EFI_STATUS FreezeHddSecurity()
{
    if (Drives.frozen)
        return EFI_SUCCESS;
    for (EFI_HANDLE handle : LocateHandles(HDD_PASSWORD_PROTOCOL::Guid)) {
        if (auto* drive = HandleProtocol<HDD_PASSWORD_PROTOCOL>(handle)) {
            if (!EFI_ERROR(drive->FreezeLock(drive)))
                Drives.frozen = true;
        }
    }
    // The operating system inherits this memory.
    for (HDD_DRIVE_RECORD& record : Drives.records)
        WipeMemory(record.lastPassword, sizeof(record.lastPassword));
    return EFI_SUCCESS;
}

void FreeHddDrives()
{
    WipeRecords(Drives.records);
    Drives = {};
}
