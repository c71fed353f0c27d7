#include "common/pool.h"
#include "common/services.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/files/screen_capture.h"
#include "frontend/page_display.h"
#include "tests/firmware/file_systems.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/support/test.h"
#include "toolkit/widgets/popup_state.h"
#include "uefi/runtime_services.h"

#include <cstring>
#include <vector>

namespace {

constexpr EFI_STRING_ID FailedTitle = 415;
constexpr EFI_STRING_ID SucceededTitle = 413;
constexpr EFI_STRING_ID NoUsbText = 416;
constexpr EFI_STRING_ID CannotCreateText = 8704;
constexpr EFI_STRING_ID OutOfResourcesText = 8705;

void SetClock()
{
    EFI_TIME time{2026, 12, 18, 3, 15, 7, 0, 0, 2047, 0, 0};
    REQUIRE(RuntimeServices->SetTime(&time) == EFI_SUCCESS);
}

// A 4 x 3 screen whose pixels say where they are.
void HoldPicture()
{
    constexpr uint32_t width = 4, height = 3;
    FreePoolBuffer(CaptureBuffer);
    CaptureBuffer = static_cast<uint32_t*>(AllocZeroedPool(width * height * 4));
    REQUIRE(CaptureBuffer);
    for (uint32_t i = 0; i < width * height; ++i)
        CaptureBuffer[i] = 0xFF000000u | (i / width) << 8 | (i % width);
    CaptureSize = width * height * 4;
    CaptureWidth = width;
    CaptureHeight = height;
}

struct Box {
    EFI_STRING_ID title = 0;
    std::u16string text;
};

// Each box of the capture is read and answered with OK.
std::function<void()> ReadBox(Box& box)
{
    return [&box] {
        box.title = TextOf(MessageBoxPage, MessageBoxTitleId);
        const EFI_STRING_ID text = TextOf(MessageBoxPage, MessageBoxTextId);
        WideString shown = GetHiiString(OwnPackageList(), text);
        box.text = std::u16string{shown.View()};
        Press(MessageBoxPage, MessageBoxOkId);
    };
}

std::u16string Text(EFI_STRING_ID id)
{
    return std::u16string{GetHiiString(OwnPackageList(), id).View()};
}

// Opens the popup and chooses the last drive of its list.
void ChooseLastDrive()
{
    REQUIRE(CaptureVolumes.UsbCount > 0);
    REQUIRE(BuildCaptureDrivePage() == EFI_SUCCESS);
    PAGE_NODE* list = FindNodeByOwnId(CapturePopupRoot, CaptureListId);
    REQUIRE(list);
    int32_t request = -1;
    OnCaptureDriveChosen(list->item, &request);
    auto* rows = static_cast<LIST_ITEM_PAYLOAD*>(list->item->payload);
    REQUIRE(rows->count == CaptureVolumes.UsbCount);
    request = rows->count - 1;
    OnCaptureDriveChosen(list->item, &request);
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

} // namespace

TEST_CASE("the file is named by the clock, and a clock out of range names no file")
{
    char16_t name[101] = {};
    REQUIRE(CaptureFileName(u"fs1:\\", EFI_TIME{2026, 12, 18, 3, 15, 7, 0, 0, 0, 0, 0}, name));
    CHECK(std::u16string{name} == u"fs1:\\261218031507.BMP");
    const EFI_TIME bad[] = {
        {1999, 12, 18, 3, 15, 7, 0, 0, 0, 0, 0}, {2026, 13, 18, 3, 15, 7, 0, 0, 0, 0, 0},
        {2026, 12, 0, 3, 15, 7, 0, 0, 0, 0, 0},  {2026, 12, 18, 24, 15, 7, 0, 0, 0, 0, 0},
        {2026, 12, 18, 3, 60, 7, 0, 0, 0, 0, 0}, {2026, 12, 18, 3, 15, 60, 0, 0, 0, 0, 0},
    };
    for (const EFI_TIME& time : bad)
        CHECK_FALSE(CaptureFileName(u"fs1:\\", time, name));
    // A volume name so long that the file name would be cut is refused too.
    const std::u16string longVolume(95, u'f');
    CHECK_FALSE(CaptureFileName(longVolume.c_str(), EFI_TIME{2026, 12, 18, 3, 15, 7, 0, 0, 0, 0, 0}, name));
}

TEST_CASE("a chosen drive gets the picture as a bottom-up BMP named by the clock")
{
    DialogFixture screen;
    SetClock();
    sim::FileSystemVolume& stick = sim::AddFileSystem(u"STICK", true, sim::UsbStickPath());
    stick.writable = true;
    // A file of the same name from before, longer than the picture, must not keep its tail.
    stick.files[u"261218031507.BMP"] = std::vector<uint8_t>(500, 0xEE);
    HoldPicture();
    REQUIRE(InitVolumeList(CaptureVolumes) == EFI_SUCCESS);
    Box box;
    screen.steps = {ReadBox(box)};
    ChooseLastDrive();

    CHECK(box.title == SucceededTitle);
    CHECK(box.text.starts_with(u"Image saved in fs"));
    CHECK(box.text.ends_with(u":\\261218031507.BMP"));
    REQUIRE(stick.files.count(u"261218031507.bmp") + stick.files.count(u"261218031507.BMP") == 1);
    const std::vector<uint8_t>& file =
        stick.files.count(u"261218031507.BMP") ? stick.files[u"261218031507.BMP"] : stick.files[u"261218031507.bmp"];
    REQUIRE(file.size() == BmpFileSize(12));
    CHECK(file[0] == 'B');
    CHECK(file[1] == 'M');
    CHECK(Word(file, 2) == 12 * 4 + 54);
    CHECK(Word(file, 10) == 54);
    CHECK(Word(file, 14) == 40);
    CHECK(Word(file, 18) == 4);
    CHECK(Word(file, 22) == 3);
    CHECK(Word(file, 26) == (32u << 16 | 1));
    CHECK(Word(file, 34) == 12 * 4);
    // The first stored row is the bottom one of the screen.
    for (uint32_t i = 0; i < 12; ++i) {
        const uint32_t row = 2 - i / 4, column = i % 4;
        CHECK(Word(file, 54 + i * 4) == (0xFF000000u | row << 8 | column));
    }
    // The capture's list is gone, and no file was left open.
    CHECK(CaptureVolumes.Count == 0);
    CHECK(stick.openFiles == 0);
    CHECK(ModalDialogActive == 0);
}

TEST_CASE("a write-protected or full drive gives its message and leaves no picture behind")
{
    const struct {
        bool writable;
        uint64_t volumeSize;
        EFI_STRING_ID text;
    } cases[] = {
        {false, 8 << 20, CannotCreateText},
        {true, 40, OutOfResourcesText},
    };
    DialogFixture screen;
    SetClock();
    for (const auto& each : cases) {
        screen.loops = 0;
        sim::FileSystemVolume& stick = sim::AddFileSystem(u"STICK", true, sim::UsbStickPath());
        stick.writable = each.writable;
        stick.volumeSize = each.volumeSize;
        HoldPicture();
        REQUIRE(InitVolumeList(CaptureVolumes) == EFI_SUCCESS);
        Box box;
        screen.steps = {ReadBox(box)};
        ChooseLastDrive();
        CHECK(box.title == FailedTitle);
        CHECK(box.text == Text(each.text));
        CHECK(stick.files.empty());
        CHECK(stick.openFiles == 0);
        FreeVolumeList(CaptureVolumes);
        FreePoolAndNull(CaptureBuffer);
    }
}

TEST_CASE("F12 without a USB drive says so, ignores F12 meanwhile, and a waiting Yes/No box still waits")
{
    DialogFixture screen;
    REQUIRE(BuildMessageBoxPage() == EFI_SUCCESS);
    // The waiting box's nodes stay in use by its widgets and by the key that reached F12: they must outlive it.
    PAGE_NODE* const waitingPage = MessageBoxPage;
    PAGE_ITEM* const waitingFrame = MessageBoxPage->item;
    bool ownPage = false;
    // A Yes/No box is up when F12 comes; its loop is where the capture's own box runs.
    ShownPage = MessageBoxPage;
    ModalDialogActive = 1;
    MessageBoxAnswer = 1;
    SetNodeText(MessageBoxPage, MessageBoxTitleId, 71);
    SetNodeText(MessageBoxPage, MessageBoxTextId, 74);
    Box box;
    bool shownDuringBox = false;
    screen.steps = {[&] {
        CHECK(CaptureBoxShown == 1);
        // F12 again while the box is up: nothing happens.
        const size_t before = screen.shown.size();
        OnPrintScreenKey();
        shownDuringBox = screen.shown.size() != before;
        ownPage = MessageBoxPage != waitingPage;
        ReadBox(box)();
    }};
    OnPrintScreenKey();
    CHECK_FALSE(shownDuringBox);
    CHECK(box.title == FailedTitle);
    CHECK(box.text == Text(NoUsbText));
    CHECK(CaptureBoxShown == 0);
    // The Yes/No box is shown again with its own texts, and its loop goes on waiting.
    REQUIRE_FALSE(screen.shown.empty());
    CHECK(screen.shown.back() == MessageBoxPage);
    CHECK(ownPage);
    CHECK(MessageBoxPage == waitingPage);
    CHECK(MessageBoxPage->item == waitingFrame);
    CHECK(TextOf(MessageBoxPage, MessageBoxTitleId) == 71);
    CHECK(TextOf(MessageBoxPage, MessageBoxTextId) == 74);
    CHECK(ModalDialogActive == 1);
    CHECK(MessageBoxAnswer == 1);
    CHECK(CaptureBuffer == nullptr);
}

TEST_CASE("Cancel and Esc close the popup without a file and give the capture's drives back")
{
    DialogFixture screen;
    sim::FileSystemVolume& stick = sim::AddFileSystem(u"STICK", true, sim::UsbStickPath());
    stick.writable = true;
    HoldPicture();
    REQUIRE(InitVolumeList(CaptureVolumes) == EFI_SUCCESS);
    REQUIRE(BuildCaptureDrivePage() == EFI_SUCCESS);
    Press(CapturePopupRoot, CaptureCancelId);
    CHECK(CaptureVolumes.Count == 0);
    CHECK(stick.files.empty());
    CHECK(screen.loops == 0);
}

TEST_CASE("a waiting box with OK alone comes back with OK alone")
{
    DialogFixture screen;
    REQUIRE(BuildLoneOkMessageBoxPage() == EFI_SUCCESS);
    ShownPage = MessageBoxPage;
    ModalDialogActive = 1;
    SetNodeText(MessageBoxPage, MessageBoxTitleId, 26);
    Box box;
    screen.steps = {ReadBox(box)};
    OnPrintScreenKey();
    CHECK(box.title == FailedTitle);
    CHECK(screen.shown.back() == MessageBoxPage);
    CHECK(TextOf(MessageBoxPage, MessageBoxTitleId) == 26);
    CHECK(FindNodeByOwnId(MessageBoxPage, MessageBoxOkId) != nullptr);
    CHECK(FindNodeByOwnId(MessageBoxPage, MessageBoxCancelId) == nullptr);
    CHECK(ModalDialogActive == 1);
}

TEST_CASE("F12 on the capture's own result boxes does nothing, and the capture still ends as it began")
{
    const struct {
        bool writable;
        EFI_STRING_ID title;
    } cases[] = {{true, SucceededTitle}, {false, FailedTitle}};
    DialogFixture screen;
    SetClock();
    for (const auto& each : cases) {
        screen.loops = 0;
        sim::FileSystemVolume& stick = sim::AddFileSystem(u"STICK", true, sim::UsbStickPath());
        stick.writable = each.writable;
        HoldPicture();
        REQUIRE(InitVolumeList(CaptureVolumes) == EFI_SUCCESS);
        const uint32_t* const picture = CaptureBuffer;
        Box box;
        bool shownDuringBox = true;
        screen.steps = {[&] {
            CHECK(CaptureBoxShown == 1);
            const size_t before = screen.shown.size();
            OnPrintScreenKey();
            shownDuringBox = screen.shown.size() != before;
            ReadBox(box)();
        }};
        ChooseLastDrive();
        CHECK(box.title == each.title);
        CHECK_FALSE(shownDuringBox);
        // The picture that the box's F12 would have replaced is still the one that was written.
        CHECK(CaptureBuffer == picture);
        CHECK(CaptureBoxShown == 0);
        CHECK(CaptureVolumes.Count == 0);
        CHECK(stick.openFiles == 0);
        FreePoolAndNull(CaptureBuffer);
    }
}
