// Drives with ATA security: unlocked at POST, their passwords changed from setup, frozen before a boot.
#include "common/device_path.h"
#include "common/services.h"
#include "engine/security/drive_passwords.h"
#include "engine/text/strings.h"
#include "protocols/hdd_password.h"
#include "protocols/setup_status.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/test.h"

#include <cstring>

namespace {

constexpr EFI_GUID IdeSecDev = "3DD0DE67-02D7-4129-914A-9F377CC34B0D"_guid;

// A drive whose user password is "ABC" and whose master password is "MASTER".
struct FakeDrive {
    HDD_PASSWORD_PROTOCOL protocol;
    HDD_PORT_PROTOCOL port;
    uint16_t status = HDD_PASSWORD_PROTOCOL::SecuritySupported | HDD_PASSWORD_PROTOCOL::SecurityEnabled |
                      HDD_PASSWORD_PROTOCOL::SecurityLocked;
    uint32_t flags = HDD_PASSWORD_PROTOCOL::PasswordChangeAllowed;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> sent;
    int freezes = 0;
    int tries = 0;
};

FakeDrive Drive;

std::vector<uint8_t> Password(std::string_view text)
{
    std::vector<uint8_t> bytes(HddPasswordBytes);
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

EFI_STATUS Unlock(HDD_PASSWORD_PROTOCOL*, uint32_t kind, const uint8_t* password)
{
    Drive.sent.emplace_back(kind, std::vector<uint8_t>(password, password + HddPasswordBytes));
    const auto wanted = Password(kind == HDD_PASSWORD_PROTOCOL::User ? "ABC" : "MASTER");
    if (std::memcmp(password, wanted.data(), HddPasswordBytes) != 0) {
        if (++Drive.tries >= 5)
            Drive.status |= HDD_PASSWORD_PROTOCOL::SecurityCountExpired;
        return EFI_DEVICE_ERROR;
    }
    Drive.status &= ~HDD_PASSWORD_PROTOCOL::SecurityLocked;
    return EFI_SUCCESS;
}

void InstallDrive()
{
    Drive.protocol = {};
    Drive.protocol.GetSecurityStatus = [](HDD_PASSWORD_PROTOCOL*, uint16_t* status) {
        *status = Drive.status;
        return EFI_SUCCESS;
    };
    Drive.protocol.SetPassword = [](HDD_PASSWORD_PROTOCOL*, uint32_t kind, const uint8_t* password, size_t) {
        Drive.sent.emplace_back(kind + 10, std::vector<uint8_t>(password, password + HddPasswordBytes));
        return EFI_SUCCESS;
    };
    Drive.protocol.Unlock = Unlock;
    Drive.protocol.DisablePassword = [](HDD_PASSWORD_PROTOCOL*, uint32_t kind, const uint8_t* password) {
        Drive.sent.emplace_back(kind + 20, std::vector<uint8_t>(password, password + HddPasswordBytes));
        return EFI_SUCCESS;
    };
    Drive.protocol.FreezeLock = [](HDD_PASSWORD_PROTOCOL*) {
        Drive.freezes++;
        return EFI_SUCCESS;
    };
    Drive.protocol.GetPasswordFlags = [](HDD_PASSWORD_PROTOCOL*, uint32_t* flags) {
        *flags = Drive.flags;
        return EFI_SUCCESS;
    };
    Drive.protocol.busKind = HDD_PASSWORD_PROTOCOL::BusWithPort;
    std::memcpy(Drive.protocol.modelNumber, "DISK                                    ", 40);
    Drive.port.GetPortNumber = [](HDD_PORT_PROTOCOL*, uint16_t* port) {
        *port = 2;
        return EFI_SUCCESS;
    };
    struct [[gnu::packed]] Path {
        PCI_DEVICE_PATH pci;
        EFI_DEVICE_PATH_PROTOCOL end;
    };
    static Path path{{NodeHeader<PCI_DEVICE_PATH>(), 0, 0x11}, EndOfDevicePath};
    EFI_HANDLE handle = nullptr;
    REQUIRE(InstallProtocol(handle, EFI_DEVICE_PATH_PROTOCOL::Guid, &path) == EFI_SUCCESS);
    REQUIRE(InstallProtocol(handle, HDD_PORT_PROTOCOL::Guid, &Drive.port) == EFI_SUCCESS);
    REQUIRE(InstallProtocol(handle, HDD_PASSWORD_PROTOCOL::Guid, &Drive.protocol) == EFI_SUCCESS);
    REQUIRE(InstallProtocol(handle, DRIVE_SECURITY_PROTOCOL_GUID, nullptr) == EFI_SUCCESS);
}

// The prompts run in the notification of the drive's arrival, on the processor.
void StartUnlock()
{
    sim::Start([] {
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        InstallDrive();
        StartDrivePasswordUnlock();
    });
}

void Enter(std::u16string_view text)
{
    sim::Type(text);
    sim::Tap(u'\r');
}

} // namespace

TEST_CASE("a locked drive is asked for under its port and name, and the password goes as upper-case bytes")
{
    StartUnlock();
    REQUIRE(sim::RunUntil([] { return sim::TextScreenContains(u"Enter User password:"); }));
    CHECK(sim::TextScreenContains(u"P2:DISK"));
    sim::RememberFreedPool();
    Enter(u"abc");
    REQUIRE(sim::RunToEnd());
    REQUIRE(Drive.sent.size() == 1);
    CHECK(Drive.sent[0] == std::pair{uint32_t{0}, Password("ABC")});
    CHECK(!(Drive.status & HDD_PASSWORD_PROTOCOL::SecurityLocked));
    const auto* status = sim::FindVariable(u"IDESecDev", IdeSecDev);
    REQUIRE(status);
    CHECK(status->data.size() == 146);
    CHECK((status->data[0] == 1 && status->data[1] == 0));

    // The freeze runs once, and the operating system finds no password in memory.
    auto* setupStatus = LocateProtocol<SETUP_STATUS_PROTOCOL>();
    REQUIRE(setupStatus);
    CHECK(setupStatus->FreezeHddSecurity() == EFI_SUCCESS);
    CHECK(setupStatus->FreezeHddSecurity() == EFI_SUCCESS);
    CHECK(Drive.freezes == 1);
    CHECK(!sim::PoolContains(Password("ABC")));
    const std::u16string typed = u"abc";
    CHECK(!sim::PoolContains({reinterpret_cast<const uint8_t*>(typed.data()), typed.size() * 2}));
}

TEST_CASE("after three wrong user tries the master password is asked for, a right fifth try unlocks silently")
{
    Drive.flags |= HDD_PASSWORD_PROTOCOL::MasterPasswordUsable;
    StartUnlock();
    REQUIRE(sim::RunUntil([] { return sim::TextScreenContains(u"Enter User password:"); }));
    for (int i = 0; i < 3; i++) {
        Enter(u"wrong");
        sim::Tap(u'\r');
    }
    REQUIRE(sim::RunUntil([] { return sim::TextScreenContains(u"Enter Master password:"); }));
    Enter(u"nope");
    sim::Tap(u'\r');
    Enter(u"master");
    REQUIRE(sim::RunToEnd());
    CHECK(!(Drive.status & HDD_PASSWORD_PROTOCOL::SecurityLocked));
    CHECK(!sim::LogContains("Error code 03051004"));

    // Unlocked with the master password: no changes until the next boot.
    HDD_SECURITY_STATUS status{};
    GetHddSecurityStatus(status, 0);
    CHECK(status.changeBlocked == 1);
    CHECK(status.masterUsable == 1);
}

TEST_CASE("five wrong tries leave the drive locked and say so, and POST goes on")
{
    Drive.flags |= HDD_PASSWORD_PROTOCOL::MasterPasswordUsable;
    StartUnlock();
    REQUIRE(sim::RunUntil([] { return sim::TextScreenContains(u"Enter User password:"); }));
    for (int i = 0; i < 4; i++) {
        Enter(u"wrong");
        sim::Tap(u'\r');
    }
    Enter(u"wrong"); // the last failure is not told apart from the locked drive
    REQUIRE(sim::RunUntil([] { return sim::TextScreenContains(u"Invalid Password. HDD is Locked"); }));
    sim::Tap(u'\r');
    REQUIRE(sim::RunToEnd());
    CHECK(sim::LogContains("Error code 03051004"));
    CHECK((Drive.status & HDD_PASSWORD_PROTOCOL::SecurityLocked) != 0);
}

TEST_CASE("setting a drive password sends 32 characters at most, and clearing sends the one that unlocked it")
{
    Drive.status &= ~HDD_PASSWORD_PROTOCOL::SecurityLocked;
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    InstallDrive();
    CHECK(SetHddPassword(0, u"abcdefghijklmnopqrstuvwxyzabcdefghij", true) == 1);
    REQUIRE(Drive.sent.size() == 1);
    CHECK(Drive.sent[0].first == 10);
    CHECK(Drive.sent[0].second == Password("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"));
    CHECK(SetHddPassword(0, u"", false) == 1);
    CHECK(Drive.sent[1] == std::pair{uint32_t{21}, std::vector<uint8_t>(HddPasswordBytes)});

    // A short "IDESecDev" starts from zeros.
    std::erase_if(sim::Variables(), [](const sim::Variable& each) { return each.name == u"IDESecDev"; });
    sim::Variables().push_back({u"IDESecDev", IdeSecDev, EFI_VARIABLE_BOOTSERVICE_ACCESS, {9, 9}});
    UpdateIdeSecDevVariable(0);
    const auto* status = sim::FindVariable(u"IDESecDev", IdeSecDev);
    REQUIRE(status->data.size() == 146);
    CHECK(status->data[0] == 9);
    CHECK(status->data[2] == 1); // supported
}

TEST_CASE("a drive's names go into the engine's own strings at the first try, in each of its languages")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    // The engine's own list is known to the firmware by its real handle only.
    const EFI_STRING_ID id = AddStringPerLanguage(OwnPackageList(), u"P2:DISK");
    REQUIRE(id != 0);
    CHECK(GetHiiString(OwnPackageList(), id, u"en-US").View() == u"P2:DISK");
    CHECK(GetHiiString(OwnPackageList(), id, u"de-DE").View() == u"P2:DISK");
}
