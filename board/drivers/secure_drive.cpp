/*
 * Emulates a SATA drive with ATA passwords by answering the port and password protocols from one
 * state in memory. InstallSecureDrive fills that state from the "SecureDrive" variable, derives
 * the lock from its flags and puts the protocols on a new handle. After that the protocol
 * functions work on the shared state: setting or removing a password also writes the variable
 * back, while the lock, the freeze and the count of failures live in memory alone and start afresh
 * at the next power-on.
 */
#include "board/drivers/secure_drive.h"

#include "common/debug.h"
#include "common/device_path.h"
#include "common/pool.h"
#include "common/services.h"
#include "common/sha256.h"
#include "common/variables.h"
#include "protocols/hdd_password.h"

#include <cstring>

namespace board {
namespace {

constexpr uint16_t DrivePort = 2;
// Unlock stops comparing at this count: the fifth wrong password is still examined and refused,
// the sixth call is denied before its password is looked at.
constexpr uint32_t TriesUntilPowerOff = 5;
// Copied into the protocol's modelNumber without a length check, so it must fit that field.
constexpr char DriveModel[] = "VELK VIRTUAL SSD 480G";

// `stored` is the exact image of the variable; the other fields are never written to it.
struct DriveState {
    SECURE_DRIVE_STATE stored{};
    bool locked = false;
    bool frozen = false;
    uint32_t failures = 0;
    uint32_t attributes = StoredVariable; // those of the variable as it was found, which a write must keep
};

DriveState Drive;

// Packed because a reader steps from node to node by the length in each header, so padding between
// nodes would be taken for a node.
struct [[gnu::packed]] DrivePath {
    ACPI_HID_DEVICE_PATH root;
    PCI_DEVICE_PATH controller;
    SATA_DEVICE_PATH port;
    EFI_DEVICE_PATH_PROTOCOL end;
};

// PciRoot(0)/Pci(0x1F,0x2)/Sata(2,0xFFFF,0): a port of the board's SATA controller.
DrivePath Path{
    {NodeHeader<ACPI_HID_DEVICE_PATH>(), 0x0A0341D0, 0},
    {NodeHeader<PCI_DEVICE_PATH>(), 2, 0x1F},
    {NodeHeader<SATA_DEVICE_PATH>(), DrivePort, 0xFFFF, 0},
    EndOfDevicePath,
};

// Reads HddPasswordBytes from `password` whatever the length of the text in it, so the caller's
// buffer must be that long. The loop covers the whole digest instead of stopping at the first
// difference.
bool Matches(const uint8_t* password, const uint8_t (&digest)[32])
{
    const Sha256Digest given = ComputeSha256({password, HddPasswordBytes});
    uint8_t difference = 0;
    for (size_t i = 0; i < given.size(); i++)
        difference |= given[i] ^ digest[i];
    return difference == 0;
}

// SetVariable refuses to rewrite an existing variable under other attributes, hence the ones that
// InstallSecureDrive read.
EFI_STATUS Store()
{
    return WriteVariable(u"SecureDrive", SecureDriveVendor, Drive.attributes, BytesOf(Drive.stored));
}

EFI_STATUS GetSecurityStatus(HDD_PASSWORD_PROTOCOL*, uint16_t* status)
{
    if (!status)
        return EFI_INVALID_PARAMETER;
    *status = HDD_PASSWORD_PROTOCOL::SecuritySupported;
    // Enabled follows the stored flag and locked the state in memory: after power-on with a user
    // password both are set, after Unlock only enabled remains. A master password alone sets
    // neither.
    if (Drive.stored.flags & SECURE_DRIVE_STATE::UserSet)
        *status |= HDD_PASSWORD_PROTOCOL::SecurityEnabled;
    if (Drive.locked)
        *status |= HDD_PASSWORD_PROTOCOL::SecurityLocked;
    if (Drive.frozen)
        *status |= HDD_PASSWORD_PROTOCOL::SecurityFrozen;
    // Once shown, this lasts until power-off, since only a successful Unlock clears the count and
    // Unlock refuses from here on.
    if (Drive.failures >= TriesUntilPowerOff)
        *status |= HDD_PASSWORD_PROTOCOL::SecurityCountExpired;
    return EFI_SUCCESS;
}

// A new user password does not lock the drive at once; `locked` is derived from the flag at the
// next power-on.
EFI_STATUS SetPassword(HDD_PASSWORD_PROTOCOL*, uint32_t kind, const uint8_t* password, size_t)
{
    if (!password || kind > HDD_PASSWORD_PROTOCOL::Master)
        return EFI_INVALID_PARAMETER;
    if (Drive.locked || Drive.frozen)
        return EFI_ACCESS_DENIED;
    const Sha256Digest digest = ComputeSha256({password, HddPasswordBytes});
    const bool user = kind == HDD_PASSWORD_PROTOCOL::User;
    std::memcpy(user ? Drive.stored.userDigest : Drive.stored.masterDigest, digest.data(), digest.size());
    Drive.stored.flags |= user ? SECURE_DRIVE_STATE::UserSet : SECURE_DRIVE_STATE::MasterSet;
    const EFI_STATUS status = Store();
    PrintDebugMessage("Board: secure drive %a password set: %r\n", user ? "user" : "master", status);
    return status;
}

EFI_STATUS Unlock(HDD_PASSWORD_PROTOCOL*, uint32_t kind, const uint8_t* password)
{
    if (!password || kind > HDD_PASSWORD_PROTOCOL::Master)
        return EFI_INVALID_PARAMETER;
    if (Drive.frozen || Drive.failures >= TriesUntilPowerOff)
        return EFI_ACCESS_DENIED;
    const bool user = kind == HDD_PASSWORD_PROTOCOL::User;
    const bool known = Drive.stored.flags & (user ? SECURE_DRIVE_STATE::UserSet : SECURE_DRIVE_STATE::MasterSet);
    // The flag is tested first, because a digest means nothing without it. Asking with a kind that
    // was never set counts as a failure too.
    if (!known || !Matches(password, user ? Drive.stored.userDigest : Drive.stored.masterDigest)) {
        Drive.failures++;
        PrintDebugMessage("Board: secure drive refused a %a password\n", user ? "user" : "master");
        return EFI_SECURITY_VIOLATION;
    }
    // UserSet stays stored, so the drive is locked again at the next power-on.
    Drive.locked = false;
    Drive.failures = 0;
    PrintDebugMessage("Board: secure drive unlocked with the %a password\n", user ? "user" : "master");
    return EFI_SUCCESS;
}

// Takes the user password off the drive; either password may ask for it.
EFI_STATUS DisablePassword(HDD_PASSWORD_PROTOCOL*, uint32_t kind, const uint8_t* password)
{
    if (!password || kind > HDD_PASSWORD_PROTOCOL::Master)
        return EFI_INVALID_PARAMETER;
    if (Drive.locked || Drive.frozen)
        return EFI_ACCESS_DENIED;
    const bool user = kind == HDD_PASSWORD_PROTOCOL::User;
    const bool known = Drive.stored.flags & (user ? SECURE_DRIVE_STATE::UserSet : SECURE_DRIVE_STATE::MasterSet);
    if (!known || !Matches(password, user ? Drive.stored.userDigest : Drive.stored.masterDigest))
        return EFI_SECURITY_VIOLATION;
    // The complement is computed as an int, and the cast brings it back to a byte: 0xFE turns
    // flags 0x03 into 0x02, which keeps the master password.
    Drive.stored.flags &= static_cast<uint8_t>(~SECURE_DRIVE_STATE::UserSet);
    std::memset(Drive.stored.userDigest, 0, sizeof(Drive.stored.userDigest));
    const EFI_STATUS status = Store();
    PrintDebugMessage("Board: secure drive user password removed: %r\n", status);
    return status;
}

// Nothing here clears the freeze, so it holds until power-off. Repeated calls succeed, but only
// the first is printed.
EFI_STATUS FreezeLock(HDD_PASSWORD_PROTOCOL*)
{
    if (!Drive.frozen)
        PrintDebugMessage("Board: secure drive frozen\n");
    Drive.frozen = true;
    return EFI_SUCCESS;
}

// Passwords may change; the master password is offered once one is set.
EFI_STATUS GetPasswordFlags(HDD_PASSWORD_PROTOCOL*, uint32_t* flags)
{
    if (!flags)
        return EFI_INVALID_PARAMETER;
    *flags = HDD_PASSWORD_PROTOCOL::PasswordChangeAllowed;
    if (Drive.stored.flags & SECURE_DRIVE_STATE::MasterSet)
        *flags |= HDD_PASSWORD_PROTOCOL::MasterPasswordUsable;
    return EFI_SUCCESS;
}

EFI_STATUS GetPortNumber(HDD_PORT_PROTOCOL*, uint16_t* port)
{
    if (!port)
        return EFI_INVALID_PARAMETER;
    *port = DrivePort;
    return EFI_SUCCESS;
}

// Not const, because InstallSecureDrive fills in the model number before the protocol is
// installed.
HDD_PASSWORD_PROTOCOL Protocol{
    GetSecurityStatus,
    SetPassword,
    Unlock,
    DisablePassword,
    FreezeLock,
    nullptr,
    GetPasswordFlags,
    HDD_PASSWORD_PROTOCOL::BusWithPort,
    0,
    nullptr,
    nullptr,
    {},
};
HDD_PORT_PROTOCOL Port{GetPortNumber};

} // namespace

EFI_STATUS InstallSecureDrive()
{
    // The drive is plugged in by its variable, which a machine test makes; zero flags are a drive without passwords.
    const Bytes stored = ReadVariableToPool(u"SecureDrive", SecureDriveVendor, &Drive.attributes);
    if (stored.size() != sizeof(Drive.stored))
        return EFI_NOT_FOUND;
    std::memcpy(&Drive.stored, stored.data(), sizeof(Drive.stored));
    // Power-on locks a drive that has a user password.
    Drive.locked = Drive.stored.flags & SECURE_DRIVE_STATE::UserSet;
    // Blanks fill the field first, then the 21 characters of the name go in without their
    // terminator, so the rest stays padded with spaces as in ATA identify data.
    std::memset(Protocol.modelNumber, ' ', sizeof(Protocol.modelNumber));
    std::memcpy(Protocol.modelNumber, DriveModel, sizeof(DriveModel) - 1);

    EFI_HANDLE handle = nullptr;
    EFI_STATUS status = InstallProtocol(handle, EFI_DEVICE_PATH_PROTOCOL::Guid, &Path);
    if (!EFI_ERROR(status))
        status = InstallProtocol(handle, HDD_PORT_PROTOCOL::Guid, &Port);
    if (!EFI_ERROR(status))
        status = InstallProtocol(handle, HDD_PASSWORD_PROTOCOL::Guid, &Protocol);
    // Installed last and without an interface, as a mere signal: a driver that is notified by it
    // finds the path, the port and the password protocol already on the handle.
    if (!EFI_ERROR(status))
        status = InstallProtocol(handle, DRIVE_SECURITY_PROTOCOL_GUID, nullptr);
    PrintDebugMessage("Board: secure drive on port %d, %a: %r\n", DrivePort, Drive.locked ? "locked" : "open", status);
    return status;
}

} // namespace board
