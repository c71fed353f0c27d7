// The drivers that report their health: their names and statuses, the list of their controllers, and what each
// status asks the setup to do.
#include "common/device_path.h"
#include "common/pool.h"
#include "common/services.h"
#include "engine/security/driver_health.h"
#include "engine/text/languages.h"
#include "engine/text/strings.h"
#include "protocols/post_manager.h"
#include "tests/firmware/handles.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/test.h"
#include "uefi/component_name.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr EFI_GUID CountVendor = "58279C2D-FB19-466E-B42E-CD437016DC25"_guid;
constexpr EFI_GUID DeviceGuid = "1B0C3F61-27A8-4B7B-8D5E-0C9A4C3E7D21"_guid;

// A driver that reports on the controllers it was given, repairs those that ask for it, and names them when it
// has Component Name 2.
struct HealthDriver {
    EFI_DRIVER_HEALTH_PROTOCOL health{GetHealthStatus, Repair};
    EFI_COMPONENT_NAME2_PROTOCOL names{};
    EFI_HANDLE handle = nullptr;
    std::map<EFI_HANDLE, EFI_DRIVER_HEALTH_STATUS> controllers;
    EFI_DRIVER_HEALTH_STATUS overall = EfiDriverHealthStatusHealthy;
    std::vector<EFI_HANDLE> repaired;
    // Message strings, given in turn as a list that ends with a null handle.
    std::vector<EFI_DRIVER_HEALTH_HII_MESSAGE> messages;

    static HealthDriver* current;

    explicit HealthDriver(bool named)
    {
        current = this;
        names.GetDriverName = [](EFI_COMPONENT_NAME2_PROTOCOL*, const char* language, char16_t** name) {
            *name = const_cast<char16_t*>(u"Disk");
            return std::string_view{language} == "en-US" ? EFI_SUCCESS : EFI_UNSUPPORTED;
        };
        names.GetControllerName = [](EFI_COMPONENT_NAME2_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                                     const char*, char16_t** name) {
            static std::u16string text;
            text = child ? u"Child" : u"Disk " + std::u16string(1, char16_t(u'0' + current->Index(controller)));
            *name = text.data();
            return EFI_SUCCESS;
        };
        names.SupportedLanguages = "en-US;fr-FR";
        REQUIRE(InstallProtocol(handle, EFI_DRIVER_HEALTH_PROTOCOL::Guid, &health) == EFI_SUCCESS);
        if (named)
            REQUIRE(InstallProtocol(handle, EFI_COMPONENT_NAME2_PROTOCOL::Guid, &names) == EFI_SUCCESS);
    }

    EFI_HANDLE AddController(EFI_DRIVER_HEALTH_STATUS status)
    {
        EFI_HANDLE controller = nullptr;
        static int marker;
        REQUIRE(InstallProtocol(controller, DeviceGuid, &marker) == EFI_SUCCESS);
        controllers[controller] = status;
        order.push_back(controller);
        return controller;
    }

    int Index(EFI_HANDLE controller) const
    {
        return static_cast<int>(std::find(order.begin(), order.end(), controller) - order.begin()) + 1;
    }

    std::vector<EFI_HANDLE> order;

    static EFI_STATUS GetHealthStatus(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                                      EFI_DRIVER_HEALTH_STATUS* status, EFI_DRIVER_HEALTH_HII_MESSAGE** messages,
                                      EFI_HII_HANDLE* form)
    {
        if (!controller && !child) {
            *status = current->overall;
            return EFI_SUCCESS;
        }
        const auto found = current->controllers.find(controller);
        if (found == current->controllers.end() || child)
            return EFI_UNSUPPORTED;
        *status = found->second;
        if (form)
            *form = nullptr;
        if (messages && !current->messages.empty()) {
            std::vector<EFI_DRIVER_HEALTH_HII_MESSAGE> list = current->messages;
            list.push_back({});
            *messages = static_cast<EFI_DRIVER_HEALTH_HII_MESSAGE*>(
                sim::CopyToPool({reinterpret_cast<const uint8_t*>(list.data()), list.size() * sizeof(list[0])}));
        }
        return EFI_SUCCESS;
    }

    static EFI_STATUS Repair(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE,
                             EFI_DRIVER_HEALTH_REPAIR_NOTIFY)
    {
        current->repaired.push_back(controller);
        current->controllers[controller] = EfiDriverHealthStatusHealthy;
        return EFI_SUCCESS;
    }
};

HealthDriver* HealthDriver::current = nullptr;

// What the POST manager's message box was asked to show, and the answer the user gives.
struct Boxes {
    struct Shown {
        std::u16string title, message;
        uint32_t type;
    };
    std::vector<Shown> shown;
    uint8_t answer = 0;
    static Boxes* current;

    Boxes()
    {
        current = this;
        auto* manager = LocateProtocol<POST_MANAGER_PROTOCOL>();
        REQUIRE(manager);
        manager->ShowPostMessageBox = [](const char16_t* title, const char16_t* message, uint32_t type,
                                         uint8_t* result) {
            current->shown.push_back({title ? title : u"", message ? message : u"", type});
            if (result)
                *result = current->answer;
            return EFI_SUCCESS;
        };
    }
};

Boxes* Boxes::current = nullptr;

void Start()
{
    sim::StartBoard();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
}

std::u16string Text(const WideString& text)
{
    return std::u16string{text.View()};
}

uint64_t ControllerCount()
{
    const auto* variable = sim::FindVariable(u"DrvHealthCtrlCnt", CountVendor);
    REQUIRE(variable);
    REQUIRE(variable->data.size() == 8);
    uint64_t count = 0;
    std::memcpy(&count, variable->data.data(), 8);
    return count;
}

} // namespace

TEST_CASE("a driver with two controllers needing repair is listed, counted, repaired and heard")
{
    Start();
    Boxes boxes;
    HealthDriver driver(true);
    driver.overall = EfiDriverHealthStatusRepairRequired;
    driver.AddController(EfiDriverHealthStatusRepairRequired);
    const EFI_HANDLE second = driver.AddController(EfiDriverHealthStatusRepairRequired);
    driver.messages = {{OwnPackageList(), 123, 0}};

    CHECK(Text(GetDriverHealthName(0)) == u"Disk     Repair Required");
    CHECK(RefreshDriverHealthList(0) == EFI_SUCCESS);
    CHECK(ControllerCount() == 2);
    REQUIRE(DriverHealthEntryCount() == 2);
    CHECK(Text(GetDriverHealthItemText(*DriverHealthEntry(1))) == u"Disk 2     Repair Required");

    SETUP_CONTROL_RECORD control{};
    RunDriverHealthAction(control, 1);
    CHECK(driver.repaired == std::vector<EFI_HANDLE>{second});
    REQUIRE(boxes.shown.size() == 1);
    CHECK(boxes.shown[0].title == u"Driver Health");
    CHECK(boxes.shown[0].message == u"Driver Health\n");
    CHECK(Text(GetDriverHealthItemText(*DriverHealthEntry(1))) == u"Disk 2     Healthy");
    // An index beyond the list does nothing.
    RunDriverHealthAction(control, 2);
    CHECK(driver.repaired.size() == 1);
}

TEST_CASE("names fall back to the handle, and a status without a text gives the name alone")
{
    Start();
    HealthDriver driver(false);
    const std::u16string alone = Text(GetDriverHealthName(0));
    CHECK(alone.starts_with(u"Driver At Handle "));
    CHECK(alone.find(u"Healthy") == std::u16string::npos);
    driver.AddController(static_cast<EFI_DRIVER_HEALTH_STATUS>(7));
    REQUIRE(RefreshDriverHealthList(0) == EFI_SUCCESS);
    const std::u16string item = Text(GetDriverHealthItemText(*DriverHealthEntry(0)));
    CHECK(item.starts_with(u"Controller "));
    CHECK(item.find(u"Child 0") != std::u16string::npos);
    std::strcpy(CurrentLanguageCode, "ru-RU");
    CHECK(Text(GetDriverHealthName(0)).starts_with(u"Драйвер дескриптора "));
    CHECK(Text(GetDriverHealthItemText(*DriverHealthEntry(0))).starts_with(u"Контроллер "));
    // No driver at that position: nothing is listed, and the count says so.
    CHECK(RefreshDriverHealthList(1) == EFI_SUCCESS);
    CHECK(ControllerCount() == 0);
    CHECK(GetDriverHealthName(1).IsEmpty());
}

TEST_CASE("Reboot Required asks first: Cancel does nothing, Ok repairs what needs it and resets cold")
{
    Start();
    Boxes boxes;
    HealthDriver driver(true);
    const EFI_HANDLE broken = driver.AddController(EfiDriverHealthStatusRepairRequired);
    driver.AddController(EfiDriverHealthStatusRebootRequired);
    REQUIRE(RefreshDriverHealthList(0) == EFI_SUCCESS);
    SETUP_CONTROL_RECORD control{};

    boxes.answer = 1;
    RunDriverHealthAction(control, 1);
    REQUIRE(boxes.shown.size() == 1);
    CHECK(boxes.shown[0].message == u"Proceed with Sytem Reboot");
    CHECK(boxes.shown[0].type == 2);
    CHECK(driver.repaired.empty());
    CHECK_FALSE(sim::RequestedReset());

    boxes.answer = 0;
    RunDriverHealthAction(control, 1);
    CHECK(driver.repaired == std::vector<EFI_HANDLE>{broken});
    CHECK(sim::RequestedReset() == EfiResetCold);
    CHECK(DriverHealthEntryCount() == 0);
}

TEST_CASE("a boot device is retried only once its health driver reports it healthy, and cycles end the search")
{
    Start();
    HealthDriver driver(true);
    const EFI_HANDLE device = driver.AddController(EfiDriverHealthStatusRepairRequired);
    static const uint8_t vendorPath[] = {0x01, 0x04, 0x14, 0x00, 0x61, 0x3F, 0x0C, 0x1B, 0xA8, 0x27, 0x7B, 0x4B,
                                         0x8D, 0x5E, 0x0C, 0x9A, 0x4C, 0x3E, 0x7D, 0x21, 0x7F, 0xFF, 0x04, 0x00};
    EFI_HANDLE pathHandle = device;
    REQUIRE(InstallProtocol(pathHandle, EFI_DEVICE_PATH_PROTOCOL::Guid, vendorPath) == EFI_SUCCESS);
    // The device answers for its own health too.
    EFI_HANDLE onDevice = device;
    REQUIRE(InstallProtocol(onDevice, EFI_DRIVER_HEALTH_PROTOCOL::Guid, &driver.health) == EFI_SUCCESS);
    const auto* path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(vendorPath);

    // Not yet managed, and the open records form a cycle that leads elsewhere.
    EFI_HANDLE other = nullptr;
    static int marker;
    REQUIRE(InstallProtocol(other, DeviceGuid, &marker) == EFI_SUCCESS);
    sim::RecordOpenProtocol(driver.handle, EFI_DRIVER_HEALTH_PROTOCOL::Guid, other, other, 0x10);
    sim::RecordOpenProtocol(other, DeviceGuid, driver.handle, driver.handle, 0x10);
    CHECK(CheckBootDeviceHealth(path) == EFI_UNSUPPORTED);
    CHECK(driver.repaired.empty());

    // The driver manages the device: it is repaired and then reported healthy.
    sim::RecordOpenProtocol(other, DeviceGuid, device, device, 0x08);
    CHECK(CheckBootDeviceHealth(path) == EFI_SUCCESS);
    CHECK(driver.repaired == std::vector<EFI_HANDLE>{device});
}
