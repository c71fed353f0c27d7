// The update utility on a simulated board: a stick with capsules, the running update service, and images whose
// drivers the platform accepts or refuses.
#include "common/services.h"
#include "engine/text/languages.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/files/volume_list.h"
#include "frontend/widget_events.h"
#include "tests/firmware/file_systems.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/test.h"
#include "toolkit/application.h"
#include "uefi/firmware_volume.h"
#include "uefi/hob.h"
#include "update/utility/update_utility.h"
#include "update/volume/section_search.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Blob = std::vector<uint8_t>;

constexpr EFI_GUID CapsuleGuid = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"_guid;
constexpr EFI_GUID BoardItemControlVendor = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;

// A service as an update driver installs it: its facts, and what its check and flash answer.
struct Service {
    FW_UPDATE_PROTOCOL protocol{};
    FW_UPDATE_INFO info{};
    uint32_t flags = 0;
    uint32_t remaining = 0;
    std::string model, version1, version2, date, error;
    uint32_t checkAnswer = 0, flashAnswer = 0;
    std::vector<uint32_t> flagsSeen;
    std::vector<uint64_t> modes;
    int progressCalls = 0;
    bool inputHeldInFlash = false;
    bool flashed = false;
};
Service* Current;

Service& Describe(Service& service, std::string model, std::string version2)
{
    service.model = std::move(model);
    service.version1 = "10";
    service.version2 = std::move(version2);
    service.date = "03/15/2027";
    service.info.ModelName = service.model.c_str();
    service.info.VersionPart1 = service.version1.c_str();
    service.info.VersionPart2 = service.version2.c_str();
    service.info.ReleaseDate = service.date.c_str();
    service.info.UpdateFlags = &service.flags;
    service.info.Remaining = &service.remaining;
    service.info.ErrorText = service.error.c_str();
    service.protocol.Info = &service.info;
    service.protocol.Check = [](const void*, FW_UPDATE_PROGRESS progress, uint64_t mode) {
        Current->flagsSeen.push_back(Current->flags);
        Current->modes.push_back(mode);
        progress();
        return Current->checkAnswer;
    };
    service.protocol.Flash = [](const void*, FW_UPDATE_PROGRESS progress, uint64_t mode) {
        Current->flagsSeen.push_back(Current->flags);
        Current->modes.push_back(mode);
        Current->inputHeldInFlash = CApplication::GetInstance()->inputHeld;
        if (Current->flashAnswer != 0)
            return Current->flashAnswer;
        while (Current->remaining > 0) {
            Current->remaining -= 25;
            progress();
            ++Current->progressCalls;
        }
        Current->flashed = true;
        return 0u;
    };
    return service;
}

// A capsule: the header, then a volume whose update driver file holds the driver's bytes.
Blob Capsule(const Blob& driver, bool withHeader = true)
{
    Blob volume(4096, 0xFF);
    std::memset(volume.data(), 0, 72);
    const uint64_t length = volume.size();
    std::memcpy(volume.data() + 32, &length, 8);
    std::memcpy(volume.data() + 40, "_FVH", 4);
    volume[48] = 72;
    const uint32_t sectionSize = static_cast<uint32_t>(4 + driver.size());
    const uint32_t fileSize = 24 + sectionSize;
    uint8_t* file = volume.data() + 72;
    std::memcpy(file, &UpdateDriverFileGuid, 16);
    file[18] = EFI_FV_FILETYPE_DRIVER;
    file[19] = 0;
    std::memcpy(file + 20, &fileSize, 3);
    file[23] = 0xF8;
    const uint32_t sectionHeader = sectionSize | uint32_t{EFI_SECTION_PE32} << 24;
    std::memcpy(file + 24, &sectionHeader, 4);
    std::memcpy(file + 28, driver.data(), driver.size());
    if (!withHeader)
        return volume;
    Blob capsule(32, 0);
    std::memcpy(capsule.data(), &CapsuleGuid, 16);
    const uint32_t size = static_cast<uint32_t>(32 + volume.size());
    std::memcpy(capsule.data() + 24, &size, 4);
    capsule[28] = 32;
    capsule.insert(capsule.end(), volume.begin(), volume.end());
    return capsule;
}

Blob Text(const char* text)
{
    return Blob(text, text + std::strlen(text));
}

std::u16string Shown(EFI_STRING_ID id)
{
    return std::u16string{GetHiiString(OwnPackageList(), id).View()};
}

// A screen of the dialogs that notes what was shown, and a user who answers each box in turn.
struct Utility {
    Service running;
    Service good, foreign, failing;
    sim::FileSystemVolume* stick = nullptr;
    std::u16string root;
    std::vector<bool> answers; // Yes or No for each box, in turn; a box past the end is answered No
    std::vector<std::u16string> boxes;
    size_t loops = 0;
    std::vector<PAGE_NODE*> shown;

    static Utility* current;

    Utility()
    {
        current = this;
        sim::StartBoard();
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        InitLanguageTable();
        DialogScreen = {};
        DialogScreen.showPage = [](PAGE_NODE* page, PAGE_ITEM*) { current->shown.push_back(page); };
        DialogScreen.showReturnPage = [](ReturnFocus) {};
        DialogScreen.endModal = [] {};
        DialogScreen.refreshPage = [](PAGE_NODE*) {};
        DialogScreen.runModal = [] { current->Answer(); };

        Describe(running, "VK-X570 Pro", "00");
        REQUIRE(InstallProtocolOnNewHandle(FW_UPDATE_PROTOCOL::Guid, &running.protocol) == EFI_SUCCESS);
        Current = &running;
        const size_t before = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid).size();
        stick = &sim::AddFileSystem(u"STICK", true);
        root = u"fs" + std::u16string(1, char16_t(u'0' + before)) + u":\\";
        AddImage(good, u"GOOD.CAP", "MZ-good-driver", "VK-X570 Pro", "01");
        AddImage(foreign, u"FOREIGN.CAP", "MZ-foreign-driver", "Other Board", "02").checkAnswer = 7;
        AddImage(failing, u"FAILING.CAP", "MZ-failing-driver", "VK-X570 Pro", "03").flashAnswer = 1;
        failing.error = "Flash part busy";
        failing.info.ErrorText = failing.error.c_str();
        stick->files[u"EMPTY.CAP"] = {};
        stick->files[u"RANDOM.CAP"] = Text("\x13\x37 nothing of a firmware image, only noise \x01\x02\x03");
        const Blob whole = Capsule(Text("MZ-good-driver"));
        stick->files[u"CUT.CAP"] = Blob(whole.begin(), whole.begin() + 90);
        const Blob unsigned_ = Text("MZ-unsigned-driver");
        stick->files[u"UNSIGNED.CAP"] = Capsule(unsigned_);
        sim::AddMemoryImage(unsigned_, [](EFI_LOADED_IMAGE_PROTOCOL&) { return EFI_SUCCESS; }).loadStatus =
            EFI_SECURITY_VIOLATION;
        stick->files[u"NOTES.TXT"] = Text("not listed");
    }

    ~Utility()
    {
        DialogScreen = {};
        current = nullptr;
    }

    Service& AddImage(Service& service, const char16_t* name, const char* driver, std::string model,
                      std::string version)
    {
        Describe(service, std::move(model), std::move(version));
        service.remaining = 100;
        const Blob bytes = Text(driver);
        stick->files[std::u16string(u"FW\\") + name] = Capsule(bytes);
        sim::AddMemoryImage(bytes, [&service](EFI_LOADED_IMAGE_PROTOCOL&) {
            Current = &service;
            return InstallProtocolOnNewHandle(FW_UPDATE_PROTOCOL::Guid, &service.protocol);
        });
        return service;
    }

    void Answer()
    {
        ++loops;
        REQUIRE(MessageBoxPage);
        PAGE_NODE* text = FindNodeByOwnId(MessageBoxPage, MessageBoxTextId);
        REQUIRE(text);
        boxes.push_back(Shown(text->item->Layout()->stringId));
        const bool yes = answers.size() >= boxes.size() && answers[boxes.size() - 1];
        PAGE_NODE* button = FindNodeByOwnId(MessageBoxPage, yes ? MessageBoxOkId : MessageBoxCancelId);
        if (!button)
            button = FindNodeByOwnId(MessageBoxPage, MessageBoxOkId);
        REQUIRE(button);
        LAYOUT_ITEM_PAYLOAD* payload = button->item->Layout();
        if (payload->action)
            payload->action(button->item);
        else if (payload->value)
            payload->value(button->item, nullptr);
    }

    std::vector<std::u16string> Rows(uint32_t ownId)
    {
        PAGE_NODE* node = FindNodeByOwnId(FlashUtility.StoragePage, ownId);
        REQUIRE(node);
        int32_t supply = -1;
        if (ownId == FlashDriveListId)
            node->item->Layout()->second(node->item, &supply);
        const auto* list = static_cast<const LIST_ITEM_PAYLOAD*>(node->item->payload);
        std::vector<std::u16string> rows;
        for (uint16_t i = 0; i < list->count; ++i)
            rows.emplace_back(list->texts[i]);
        return rows;
    }

    void Choose(uint32_t ownId, int32_t row)
    {
        PAGE_NODE* node = FindNodeByOwnId(FlashUtility.StoragePage, ownId);
        REQUIRE(node);
        node->item->Layout()->second(node->item, &row);
    }

    // Opens the stick's folder of capsules.
    void OpenStick()
    {
        EnterFlashUtility();
        REQUIRE(FlashUtility.StoragePage);
        const auto drives = Rows(FlashDriveListId);
        REQUIRE(drives.size() > static_cast<size_t>(root[2] - u'0'));
        Choose(FlashDriveListId, root[2] - u'0');
        REQUIRE(std::u16string{FlashUtility.CurrentPath} == root);
        Choose(FlashFolderListId, RowOf(u"FW"));
        REQUIRE(std::u16string{FlashUtility.CurrentPath} == root + u"FW\\");
    }

    int32_t RowOf(std::u16string_view name)
    {
        const auto rows = Rows(FlashFolderListId);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].ends_with(std::u16string(u"        ") + std::u16string(name)))
                return static_cast<int32_t>(i);
        FAIL("no row for the name");
        return -1;
    }
};
Utility* Utility::current = nullptr;

} // namespace

TEST_CASE("a capsule's header is skipped only when it is whole and names the file's own size")
{
    const Blob good = Capsule(Text("MZ"));
    uint64_t size = 0;
    CHECK(CapsuleImage(good.data(), good.size(), &size) == good.data() + 32);
    CHECK(size == good.size() - 32);

    Blob wrongSize = good;
    wrongSize[24] ^= 1;
    CHECK(CapsuleImage(wrongSize.data(), wrongSize.size(), &size) == wrongSize.data());
    CHECK(size == wrongSize.size());

    // 29 bytes hold the offset's first byte only: the file is a bare image.
    Blob short_(good.begin(), good.begin() + 29);
    const uint32_t shortSize = 29;
    std::memcpy(short_.data() + 24, &shortSize, 4);
    CHECK(CapsuleImage(short_.data(), short_.size(), &size) == short_.data());

    // An offset at or past the end leaves no image.
    Blob pastEnd(good.begin(), good.begin() + 32);
    const uint32_t pastSize = 32;
    std::memcpy(pastEnd.data() + 24, &pastSize, 4);
    pastEnd[28] = 32;
    CHECK(CapsuleImage(pastEnd.data(), pastEnd.size(), &size) == nullptr);
    CHECK(size == 0);
}

TEST_CASE("the storage page lists capsules and folders and walks them")
{
    Utility utility;
    utility.stick->files[u"FW\\OLD.CAP.bak"] = Text("old");
    utility.stick->files[u"FW\\mixed.Cap"] = Text("not listed");
    utility.OpenStick();
    const auto rows = utility.Rows(FlashFolderListId);
    const auto listed = [&](std::u16string_view name) {
        for (const auto& row : rows)
            if (row.ends_with(name))
                return true;
        return false;
    };
    CHECK(listed(u"GOOD.CAP"));
    CHECK(listed(u"OLD.CAP.bak"));
    CHECK_FALSE(listed(u"mixed.Cap"));
    CHECK(Shown(579) == u"Version:  1000");

    // No to reading the file changes nothing.
    utility.Choose(FlashFolderListId, utility.RowOf(u"GOOD.CAP"));
    CHECK(utility.boxes == std::vector<std::u16string>{u"Do you want to read this file?"});
    CHECK(std::u16string{FlashUtility.CurrentPath} == utility.root + u"FW\\");
    CHECK_FALSE(utility.good.flashed);
}

TEST_CASE("a file's path may take all 349 characters, and one that needs more is not chosen")
{
    Utility utility;
    const std::u16string folder(200, u'D');
    const std::u16string longest = std::u16string(139, u'L') + u".CAP"; // the path is 349 characters
    const std::u16string tooLong = std::u16string(140, u'T') + u".CAP";
    utility.stick->files[folder + u"\\" + longest] = Text("long");
    utility.stick->files[folder + u"\\" + tooLong] = Text("longer");
    utility.OpenStick();
    const std::u16string path = utility.root + folder + u"\\";
    REQUIRE(path.size() + longest.size() == 349);
    std::memcpy(FlashUtility.CurrentPath, path.c_str(), (path.size() + 1) * sizeof(char16_t));
    ListDriveFolder();

    utility.Choose(FlashFolderListId, utility.RowOf(tooLong));
    CHECK(utility.boxes.empty());
    utility.Choose(FlashFolderListId, utility.RowOf(longest));
    CHECK(utility.boxes == std::vector<std::u16string>{u"Do you want to read this file?"});
    CHECK(std::u16string{FlashUtility.CurrentPath} == path);
}

TEST_CASE("images that are empty, random, cut off, foreign, unsigned or failing are refused and nothing is reset")
{
    Utility utility;
    utility.OpenStick();
    struct Case {
        const char16_t* file;
        std::u16string message;
    };
    const Case cases[] = {
        {u"EMPTY.CAP", u"Reading failed!"},
        {u"RANDOM.CAP", u"Selected file is not a UEFI BIOS!"},
        {u"CUT.CAP", u"Selected file is not a UEFI BIOS!"},
        {u"UNSIGNED.CAP", u"Selected file is not a UEFI BIOS!"},
    };
    for (const Case& refused : cases) {
        CAPTURE(ToUtf8(refused.file));
        utility.boxes.clear();
        utility.answers = {true, true};
        std::memcpy(FlashUtility.CurrentPath, utility.root.c_str(), (utility.root.size() + 1) * 2);
        ListDriveFolder();
        utility.Choose(FlashFolderListId, utility.RowOf(refused.file));
        REQUIRE(utility.boxes.size() == 2);
        CHECK(utility.boxes[1] == refused.message);
        // The running service stays, whatever the image held.
        CHECK(LocateProtocol<FW_UPDATE_PROTOCOL>() == &utility.running.protocol);
    }
    CHECK(sim::StartedImages().empty());

    // The foreign image's driver runs, and its own check refuses the image.
    std::memcpy(FlashUtility.CurrentPath, (utility.root + u"FW\\").c_str(), (utility.root.size() + 4) * 2);
    ListDriveFolder();
    utility.boxes.clear();
    utility.answers = {true};
    utility.Choose(FlashFolderListId, utility.RowOf(u"FOREIGN.CAP"));
    REQUIRE(utility.boxes.size() == 2);
    CHECK(utility.foreign.flagsSeen == std::vector<uint32_t>{0x40101});
    CHECK(utility.foreign.modes == std::vector<uint64_t>{16});

    // The failing image is checked, described and confirmed, and its flash fails with the service's own words.
    utility.boxes.clear();
    utility.answers = {true, true, true};
    utility.Choose(FlashFolderListId, utility.RowOf(u"FAILING.CAP"));
    REQUIRE(utility.boxes.size() == 3);
    CHECK(utility.boxes[1].starts_with(u"BIOS information:\n  Model: VK-X570 Pro\n  Ver. 1003"));
    CHECK(utility.boxes[2] == u"Flash part busy");
    CHECK(utility.failing.inputHeldInFlash);
    CHECK_FALSE(CApplication::GetInstance()->inputHeld);
    CHECK(Shown(583) == u"Model: VK-X570 Pro");
    CHECK_FALSE(sim::RequestedReset());
}

TEST_CASE("a good capsule is flashed with a moving bar, and the machine resets")
{
    Utility utility;
    utility.OpenStick();
    utility.answers = {true, true, true, true};
    sim::Start([&] { utility.Choose(FlashFolderListId, utility.RowOf(u"GOOD.CAP")); });
    REQUIRE(sim::RunToEnd(20'000));
    CHECK(utility.good.flashed);
    CHECK(utility.good.flagsSeen == std::vector<uint32_t>{0x40101, 0x40101});
    CHECK(utility.good.modes == std::vector<uint64_t>{16, 16});
    CHECK(utility.good.progressCalls == 4);
    CHECK(utility.good.inputHeldInFlash);
    REQUIRE(utility.boxes.size() == 3);
    CHECK(utility.boxes[2] == u"Update successfully! System will be reset!");
    CHECK(Shown(572) == u"File Path: " + utility.root + u"FW\\VK-X570 Pro-VELK-1001.CAP");
    REQUIRE(sim::RequestedReset());
    CHECK(*sim::RequestedReset() == EfiResetCold);
}

TEST_CASE("leaving asks, and goes back to the page before or resets where there is none")
{
    Utility utility;
    PAGE_NODE before{};
    CurrentPageRoot = &before;
    EnterFlashUtility();
    REQUIRE(FlashUtility.StoragePage);
    CHECK(CurrentPageRoot == FlashUtility.StoragePage);

    OnExitButton();
    CHECK(utility.boxes == std::vector<std::u16string>{u"Do you want to leave Nimb Flash?"});
    CHECK(CurrentPageRoot == FlashUtility.StoragePage);

    utility.answers = {false, true};
    OnExitButton();
    CHECK(CurrentPageRoot == &before);
    CHECK_FALSE(sim::RequestedReset());

    // Entered with no page behind it, as at a flash-update boot, Yes starts the machine again.
    CurrentPageRoot = nullptr;
    EnterFlashUtility();
    utility.answers = {false, false, true};
    sim::Start([] { LeaveFlashUtility(); });
    REQUIRE(sim::RunToEnd());
    CHECK(sim::RequestedReset());
}

TEST_CASE("the method buttons mark on the first press and act on the second")
{
    Utility utility;
    static int opened = 0;
    static bool prepared = false;
    PrepareInternetUpdate = [] { return prepared; };
    OpenInternetPage = [] { ++opened; };
    EnterFlashUtility();
    REQUIRE(FlashUtility.StoragePage);
    BuildUpdateMethodPage();
    REQUIRE(FlashUtility.MethodPage);

    OnUpdateMethodEnter();
    CHECK(FlashUtility.MethodChoice == NoMethodChosen);
    OnViaStorageDevices();
    OnViaInternet();
    CHECK(FlashUtility.MethodChoice == MethodInternet);
    OnViaInternet(); // refused: the mark stays
    CHECK(FlashUtility.MethodChoice == MethodInternet);
    CHECK(opened == 0);
    prepared = true;
    OnUpdateMethodEnter();
    CHECK(opened == 1);
    CHECK(FlashUtility.MethodChoice == NoMethodChosen);
    OnViaStorageDevices();
    CHECK(FlashUtility.MethodChoice == MethodStorageDevices);
}

TEST_CASE("in recovery mode the method page is never offered, and leaving resets even with a page behind")
{
    Utility utility;
    struct {
        EFI_HOB_HANDOFF_INFO_TABLE handoff;
        EFI_HOB_GENERIC_HEADER end;
    } static hobs{};
    hobs.handoff.Header = {EFI_HOB_TYPE_HANDOFF, sizeof(EFI_HOB_HANDOFF_INFO_TABLE), 0};
    hobs.handoff.BootMode = BOOT_IN_RECOVERY_MODE;
    hobs.end = {EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER), 0};
    REQUIRE(BootServices->InstallConfigurationTable(&EFI_HOB_LIST_GUID, &hobs) == EFI_SUCCESS);
    PrepareInternetUpdate = [] { return true; };
    OpenInternetPage = [] {};
    uint8_t control[35] = {};
    control[24] = 1;
    REQUIRE(RuntimeServices->SetVariable(u"SIBoardItemControl", &BoardItemControlVendor, 7, sizeof(control), control) ==
            EFI_SUCCESS);

    PAGE_NODE before{};
    CurrentPageRoot = &before;
    EnterFlashUtility();
    REQUIRE(FlashUtility.StoragePage);
    CHECK(FlashUtility.OfferInternet == 1);
    CHECK(FindNodeByOwnId(FlashUtility.StoragePage, FlashInternetButtonId));
    CHECK(FlashUtility.MethodPage == nullptr);

    utility.answers = {true};
    sim::Start([] { LeaveFlashUtility(); });
    REQUIRE(sim::RunToEnd());
    CHECK(sim::RequestedReset());
}
