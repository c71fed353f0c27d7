/*
 * Saves the screen to a USB drive as a bitmap when F12 is pressed. OnPrintScreenKey keeps the
 * current page and the state of a waiting message box, lists the volumes, copies the compositor's
 * pixels and opens a popup with the USB drives. The popup's list reports to OnCaptureDriveChosen,
 * which writes the file, while Cancel and Esc go to CloseCapturePopup. Both end in EndCapture,
 * which puts the old state back. Picture, volume list and popup are globals shared by these steps,
 * and the copy must be taken before the popup is drawn.
 */
#include "frontend/files/screen_capture.h"

#include "common/byte_writer.h"
#include "common/debug.h"
#include "common/format.h"
#include "common/pool.h"
#include "common/services.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/page_display.h"
#include "frontend/style_groups.h"
#include "frontend/widget_events.h"
#include "toolkit/application.h"
#include "toolkit/compositor.h"
#include "toolkit/screen_buffer.h"
#include "toolkit/widget.h"
#include "toolkit/widgets/theme.h"
#include "uefi/runtime_services.h"

#include <cstring>

uint32_t* CaptureBuffer = nullptr;
uint64_t CaptureSize = 0;
uint32_t CaptureWidth = 0;
uint32_t CaptureHeight = 0;
PAGE_NODE* CapturePopupRoot = nullptr;
// EndCapture goes back to this page and item; RestoreWaitingBox may put the waiting message box in
// their place first.
PAGE_NODE* CaptureSavedPage = nullptr;
PAGE_ITEM* CaptureSavedItem = nullptr;
uint8_t CaptureBoxShown = 0;
VOLUME_LIST CaptureVolumes{};

namespace {

enum : EFI_STRING_ID {
    CaptureSucceededTitle = 413,
    CaptureFailedTitle = 415,
    NoUsbDriveText = 416,
    SelectDriveText = 417,
    CancelText = 57,
    CannotCreateText = 8704,
    OutOfResourcesText = 8705,
    ImageSavedInText = 8706,
    NoClockText = 8707,
};

constexpr uint16_t EscapeKeyCode = 23;
constexpr uint32_t BmpHeaderSize = 54;
constexpr uint32_t BmpInfoSize = 40;

// Owns the popup's nodes; CapturePopupRoot points into it, so FreeCapturePopup lets go of both
// together.
BuiltPage builtPage;

// A box that was waiting for an answer when F12 came: the capture's own boxes replace its answer and its loop state, so
// what it needs to go on waiting is kept here and put back when the capture ends.
struct WaitingBox {
    bool active = false;
    bool shown = false;
    uint8_t modalActive = 0;
    uint32_t answer = 1;
    bool modalExit = false;
};
WaitingBox waiting;

// Must run before the first box of the capture, since those overwrite MessageBoxAnswer and the
// modal flags. The box counts as shown when its page is the one on the screen now.
void KeepWaitingBox()
{
    CApplication* application = CApplication::GetInstance();
    waiting = {};
    waiting.active = true;
    waiting.modalActive = ModalDialogActive;
    waiting.answer = MessageBoxAnswer;
    waiting.modalExit = application && application->modalExit;
    waiting.shown = MessageBoxPage && ShownPage == MessageBoxPage;
}

// Does nothing unless a state was kept, and clears it at the end, so a second call changes
// nothing. When the message box was on the screen, its page is prepared again and becomes the page
// to return to, with no saved item.
void RestoreWaitingBox()
{
    if (!waiting.active)
        return;
    ModalDialogActive = waiting.modalActive;
    MessageBoxAnswer = waiting.answer;
    if (CApplication* application = CApplication::GetInstance())
        application->modalExit = waiting.modalExit;
    // The capture's own boxes had pages of their own: the waiting box kept its page, texts and buttons.
    if (waiting.shown && MessageBoxPage) {
        PrepareDialogPage(MessageBoxPage);
        CaptureSavedPage = MessageBoxPage;
        CaptureSavedItem = nullptr;
    }
    waiting = {};
}

// Back to the page of F12, as it was.
void EndCapture()
{
    // Comes first because it can replace the page and item that the next line reads.
    RestoreWaitingBox();
    ShowDialogPage(CaptureSavedPage, CaptureSavedItem);
}

void OnListEvent(PAGE_ITEM* item, void* data)
{
    OnCaptureDriveChosen(item, data);
}

void OnFrameKey(PAGE_ITEM*, void*)
{
    OnCapturePopupKey();
}

constexpr auto None = ItemValueKind::ITEM_VALUE_NONE;
constexpr auto Text = ItemValueKind::ITEM_VALUE_TEXT;

struct Row {
    PAGE_LAYOUT_ROW layout;
    ItemClass classCode;
};

// The second picture has the first one's own id, as the table was drawn up; nothing looks either up by it.
constexpr Row Table[] = {
    {{nullptr, 0, None, 2010, 0, CaptureFrameId, 40970}, ItemClass::EscKeys3},
    {{nullptr, 0, None, 1005, CaptureFrameId, 40961, 40971}, ItemClass::None},
    {{nullptr, 0, None, 1005, CaptureFrameId, 40961, 40972}, ItemClass::None},
    {{nullptr, 0, None, 2004, CaptureFrameId, CapturePanelId, 40973}, ItemClass::None},
    {{nullptr, SelectDriveText, Text, 1001, CapturePanelId, CaptureTitleId, 40974}, ItemClass::PlainText},
    {{nullptr, 0, None, 1018, CapturePanelId, 40966, 40976}, ItemClass::None},
    {{nullptr, 0, ItemValueKind::ITEM_VALUE_OPTION, 1004, CapturePanelId, CaptureListId, 40977}, ItemClass::CancelList},
    {{nullptr, CancelText, Text, 1002, CaptureFrameId, CaptureCancelId, 40979}, ItemClass::TextWithValue},
};

// Splits the layouts off at compile time in the order of Table, because BuildCaptureDrivePage
// later matches node i with Table[i].
constexpr auto MakeRows()
{
    std::array<PAGE_LAYOUT_ROW, std::size(Table)> rows{};
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = Table[i].layout;
    return rows;
}
constexpr auto Rows = MakeRows();

using enum LayoutAttr;

// A panel of 480 x 300 in the middle of the design: the title on its bar, the drives under it, Cancel at the foot.
constexpr STYLE_TABLE_ROW Styles[] = {
    STYLE_BOX(40970, 0, 0, 1024, 768),
    STYLE_FILLED(40970, 0xA0000000u),
    StyleEnd(40970),
    STYLE_BOX(40971, 272, 234, 480, 300),
    STYLE_FRAMED(40971),
    StyleEnd(40971),
    STYLE_BOX(40972, 272, 234, 480, 44),
    STYLE_FILLED(40972, Theme::Raised),
    StyleEnd(40972),
    STYLE_BOX(40973, 272, 234, 480, 240),
    StyleEnd(40973),
    STYLE_BOX(40974, 24, 0, 432, 44),
    STYLE_TITLE(40974),
    StyleEnd(40974),
    STYLE_BOX(40976, 24, 56, 432, 1),
    STYLE_FILLED(40976, Theme::Line),
    StyleEnd(40976),
    STYLE_BOX(40977, 24, 68, 432, 164),
    StyleRow(40977, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleEnd(40977),
    STYLE_BOX(40979, 640, 482, 88, 36),
    StyleRow(40979, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    STYLE_PUSH_BUTTON(40979),
    StyleEnd(40979),
    StyleEnd(0),
};

// The order in which the popup's fields take the focus when it opens: the drives, then Cancel.
constexpr uint32_t FocusOrder[] = {CaptureListId, CaptureCancelId};

PAGE_ITEM* FirstFocusItem()
{
    for (const uint32_t ownId : FocusOrder) {
        PAGE_NODE* node = FindNodeByOwnId(CapturePopupRoot, ownId);
        if (node && node->HasItem())
            return node->item;
    }
    return nullptr;
}

// The class is checked before the cast, since the payload's type depends on it; anything but a
// drive list with a payload gives null.
LIST_ITEM_PAYLOAD* ListOf(PAGE_ITEM* item)
{
    if (!HasItem(item) || item->classCode != ItemClass::CancelList || !item->payload)
        return nullptr;
    return static_cast<LIST_ITEM_PAYLOAD*>(item->payload);
}

// Rows follow the USB order of CaptureVolumes, so the row number that the list reports is the
// index SaveToDrive expects. The texts are copies that belong to the list, which lets
// FreeVolumeList run while the popup still exists.
void FillDriveRows(LIST_ITEM_PAYLOAD& list)
{
    FreeListEntries(list);
    // The list counts in 16 bits, so the number of rows is held at 65535.
    const uint64_t count = CaptureVolumes.UsbCount < 0xFFFF ? CaptureVolumes.UsbCount : 0xFFFF;
    list.texts = static_cast<char16_t**>(AllocZeroedPool((count ? count : 1) * sizeof(char16_t*)));
    if (!list.texts)
        return;
    for (uint64_t u = 0; u < count; ++u)
        list.texts[u] = WideString::Copy(ViewOf(CaptureVolumes.UsbSizedNames[u])).Release();
    list.count = static_cast<uint16_t>(count);
    list.selected = 0;
}

void FreeCapturePopup()
{
    if (!CapturePopupRoot)
        return;
    // The page and the list entries are released while builtPage still holds the nodes; the root
    // is cleared last because the lookup needs it.
    ReleaseDialogPage(CapturePopupRoot);
    if (PAGE_NODE* node = FindNodeByOwnId(CapturePopupRoot, CaptureListId))
        if (LIST_ITEM_PAYLOAD* list = ListOf(node->item))
            FreeListEntries(*list);
    FreeBuiltPage(builtPage);
    CapturePopupRoot = nullptr;
}

// The compositor's screen as it is now, before anything of the capture is drawn.
bool TakeScreen()
{
    // Cleared before the checks, so a capture that fails here leaves a null buffer and a size of
    // zero and not the last picture.
    FreePoolAndNull(CaptureBuffer);
    CaptureSize = 0;
    CCompositor* compositor = CCompositor::GetInstance();
    if (!compositor || !compositor->ScreenBitmap().HasPixels())
        return false;
    const gfx::Bitmap& screen = compositor->ScreenBitmap();
    // The file takes the display mode's size; a bitmap of another size gives what the two have in common.
    uint32_t width = static_cast<uint32_t>(screen.Width());
    uint32_t height = static_cast<uint32_t>(screen.Height());
    if (CScreenBuffer* display = CScreenBuffer::GetInstance(); display && display->screenWidth) {
        width = std::min(width, display->screenWidth);
        height = std::min(height, display->screenHeight);
    }
    const uint64_t size = uint64_t{width} * height * 4;
    CaptureBuffer = static_cast<uint32_t*>(AllocPoolBuffer(static_cast<size_t>(size)));
    if (!CaptureBuffer)
        return false;
    // Rows are copied one at a time because the bitmap may be wider than the picture; the buffer
    // then has no gaps between rows.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(CaptureBuffer + size_t{y} * width, screen.Row(static_cast<int32_t>(y)), size_t{width} * 4);
    CaptureSize = size;
    CaptureWidth = width;
    CaptureHeight = height;
    return true;
}

// Opens the file anew and empty: a file of that name from before must not keep a tail past the new picture.
EFI_FILE_PROTOCOL* CreateEmptyFile(const char16_t* name)
{
    constexpr uint64_t mode = EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
    EFI_FILE_PROTOCOL* file = OpenVolumeFile(CaptureVolumes, name, mode);
    if (!file)
        return nullptr;
    alignas(8) uint8_t buffer[sizeof(EFI_FILE_INFO) + 256] = {};
    size_t size = sizeof(buffer);
    EFI_FILE_INFO info{};
    if (!EFI_ERROR(file->GetInfo(file, &EFI_FILE_INFO::Guid, &size, buffer)))
        std::memcpy(&info, buffer, offsetof(EFI_FILE_INFO, FileName));
    if (info.Attribute & EFI_FILE_DIRECTORY) {
        file->Close(file);
        return nullptr;
    }
    if (info.FileSize == 0)
        return file;
    // Delete closes the handle whether or not it succeeds, so neither road calls Close. The name
    // is then opened again to create the file new.
    if (EFI_ERROR(file->Delete(file)))
        return nullptr;
    return OpenVolumeFile(CaptureVolumes, name, mode);
}

// The capture's own boxes: F12 on one of them would start a capture inside this one, which frees the popup whose
// list is still answering and the picture being saved.
template <typename Show>
void ShowCaptureBox(Show show)
{
    CaptureBoxShown = 1;
    show();
    CaptureBoxShown = 0;
}

void ShowFailure(EFI_STRING_ID text)
{
    ShowCaptureBox([&] { ShowMessageBoxByIds(CaptureFailedTitle, text, MessageBoxOk, nullptr); });
}

// Writes the picture to USB drive u and tells the user how it went. UsbIndex turns u into the
// volume's number: with USB volumes 1 and 3, u = 1 gives 3 and the name starts with fs3:\.
void SaveToDrive(uint64_t u)
{
    EFI_TIME time{};
    char16_t name[101] = {};
    const char16_t* volume = CaptureVolumes.Names[CaptureVolumes.UsbIndex[u]];
    if (!RuntimeServices || EFI_ERROR(RuntimeServices->GetTime(&time, nullptr)) ||
        !CaptureFileName(volume, time, name)) {
        PrintDebugMessage("Setup: screen capture has no time to name its file by\n");
        ShowFailure(NoClockText);
        return;
    }
    EFI_FILE_PROTOCOL* file = CreateEmptyFile(name);
    if (!file) {
        PrintDebugMessage("Setup: screen capture cannot create %s\n", name);
        ShowFailure(CannotCreateText);
        return;
    }
    const EFI_STATUS status =
        CaptureBuffer ? WriteScreenBmp(file, CaptureBuffer, CaptureSize / 4, CaptureWidth) : EFI_UNSUPPORTED;
    // A picture that did not go on whole leaves no file behind that looks like one.
    if (EFI_ERROR(status))
        file->Delete(file);
    else
        file->Close(file);
    ReturnToPage(ReturnFocus::CurrentItem);
    PrintDebugMessage("Setup: screen capture to %s: %r\n", name, status);
    if (EFI_ERROR(status)) {
        ShowFailure(OutOfResourcesText);
        return;
    }
    WideString prefix = GetHiiString(OwnPackageList(), ImageSavedInText);
    // A missing string falls back to the English words, and a text that cannot be made falls back
    // to the bare file name.
    WideString text = FormatText(u"%s %s", prefix ? prefix.View() : WideView{u"Image saved in"}, name);
    ShowCaptureBox([&] {
        ShowMessageBoxByIdAndText(CaptureSucceededTitle, text ? text.View().data() : name, MessageBoxOk, nullptr);
    });
}

} // namespace

bool CaptureFileName(const char16_t* volume, const EFI_TIME& time, char16_t (&name)[101])
{
    if (!volume || time.Year < 2000 || time.Year > 2099 || time.Month < 1 || time.Month > 12 || time.Day < 1 ||
        time.Day > 31 || time.Hour > 23 || time.Minute > 59 || time.Second > 59)
        return false;
    const size_t length = FormatWideString(name, u"%s%02d%02d%02d%02d%02d%02d.BMP", volume, time.Year - 2000,
                                           time.Month, time.Day, time.Hour, time.Minute, time.Second);
    // A name cut short by the limit would name another file.
    return length + 1 < std::size(name);
}

EFI_STATUS WriteScreenBmp(EFI_FILE_PROTOCOL* file, const uint32_t* pixels, uint64_t pixelCount, uint32_t width)
{
    // The pixels must fill whole rows, and the limit keeps the file size within the header's
    // 32-bit field. A picture of 1024 x 768 has 786432 pixels and makes a file of 3145782 bytes.
    if (!file || !pixels || !width || pixelCount % width != 0 || pixelCount > (UINT32_MAX - BmpHeaderSize) / 4)
        return EFI_UNSUPPORTED;
    const uint64_t fileSize = BmpFileSize(pixelCount);
    Owned<uint8_t> image{static_cast<uint8_t*>(AllocZeroedPool(static_cast<size_t>(fileSize)))};
    if (!image)
        return EFI_OUT_OF_RESOURCES;
    const uint32_t height = static_cast<uint32_t>(pixelCount / width);
    // Fields go in file order: 14 bytes of file header, then the 40-byte information header. The
    // writes below fill the first 24 bytes of the latter, and its last 16 keep the zeros of the
    // allocation.
    ByteWriter header{{image.get(), BmpHeaderSize}};
    header.WriteBytes(ByteSpan{reinterpret_cast<const uint8_t*>("BM"), 2});
    header.Write<uint32_t>(static_cast<uint32_t>(fileSize));
    header.Write<uint32_t>(0);
    header.Write<uint32_t>(BmpHeaderSize);
    header.Write<uint32_t>(BmpInfoSize);
    header.Write<uint32_t>(width);
    // A positive height tells readers that the bottom row comes first, which is why the copy below
    // runs upwards.
    header.Write<uint32_t>(height);
    header.Write<uint16_t>(1);
    header.Write<uint16_t>(32);
    header.Write<uint32_t>(0);
    header.Write<uint32_t>(static_cast<uint32_t>(pixelCount * 4));
    file->SetPosition(file, 0);
    uint8_t* out = image.get() + BmpHeaderSize;
    // The test comes before the decrement, so the unsigned counter stops after row 0. Rows of
    // four-byte pixels already end on the four-byte boundary that BMP asks for.
    for (uint32_t row = height; row-- > 0; out += size_t{width} * 4)
        std::memcpy(out, pixels + size_t{row} * width, size_t{width} * 4);
    uint64_t written = 0;
    return WriteWholeFile(file, image.get(), &written, fileSize) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

void OnPrintScreenKey()
{
    // A key press during the capture's own popup or box is dropped, or it would replace the saved
    // page and the picture in use.
    if (CaptureBoxShown == 1 || (CapturePopupRoot && ShownPage == CapturePopupRoot))
        return;
    CaptureSavedPage = ShownPage;
    CaptureSavedItem = CurrentItem;
    KeepWaitingBox();
    if (EFI_ERROR(InitVolumeList(CaptureVolumes)) || CaptureVolumes.UsbCount == 0) {
        FreeVolumeList(CaptureVolumes);
        PrintDebugMessage("Setup: screen capture finds no USB drive\n");
        ShowFailure(NoUsbDriveText);
        EndCapture();
        return;
    }
    if (!TakeScreen()) {
        FreeVolumeList(CaptureVolumes);
        ShowFailure(OutOfResourcesText);
        EndCapture();
        return;
    }
    if (EFI_ERROR(BuildCaptureDrivePage())) {
        FreeVolumeList(CaptureVolumes);
        EndCapture();
        return;
    }
    PrintDebugMessage("Setup: screen capture of %dx%d, %d USB drives\n", CaptureWidth, CaptureHeight,
                      CaptureVolumes.UsbCount);
    ShowDialogPage(CapturePopupRoot, FirstFocusItem());
}

EFI_STATUS BuildCaptureDrivePage()
{
    // The popup of an earlier capture is freed here and not on closing, because the handlers that
    // close it run on its own items.
    FreeCapturePopup();
    builtPage = BuildPageFromRows(Rows, ItemClass::None, nullptr);
    if (!builtPage.Root())
        return EFI_OUT_OF_RESOURCES;
    CapturePopupRoot = builtPage.Root();
    for (size_t i = 0; i < builtPage.count; ++i) {
        builtPage.nodes[i].item->classCode = Table[i].classCode;
        builtPage.nodes[i].layoutKind = LayoutKind::OptionArray;
    }
    CapturePopupRoot->actionFlag = 1;
    CapturePopupRoot->item->Layout()->value = OnFrameKey;
    SetNodeAction(CapturePopupRoot, CaptureCancelId, ItemClass::TextWithValue,
                  [](PAGE_ITEM*, void*) { CloseCapturePopup(); });
    PAGE_NODE* list = FindNodeByOwnId(CapturePopupRoot, CaptureListId);
    auto* payload = static_cast<LIST_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LIST_ITEM_PAYLOAD)));
    if (!list || !payload) {
        FreePoolBuffer(payload);
        FreeCapturePopup();
        return EFI_OUT_OF_RESOURCES;
    }
    payload->layout.second = OnListEvent;
    // The payload that the builder gave the node is freed before the new one takes its place; from
    // here the item holds the new one.
    FreePoolBuffer(list->item->payload);
    list->item->payload = payload;
    list->actionFlag = 1;
    ApplyStyleTable(CapturePopupRoot, Styles);
    return EFI_SUCCESS;
}

// The list calls this with a 32-bit request: -1 asks for the rows, -2 reports a key, and a value
// from zero up is the chosen row. Other numbers, and items that are not the list, are ignored.
int OnCaptureDriveChosen(PAGE_ITEM* item, void* data)
{
    LIST_ITEM_PAYLOAD* list = ListOf(item);
    if (!list || !data)
        return 0;
    int32_t request = 0;
    std::memcpy(&request, data, sizeof(request));
    if (request == -1) {
        FillDriveRows(*list);
        return 0;
    }
    if (request == -2) {
        CApplication* application = CApplication::GetInstance();
        if (application && application->lastKey.Key.ScanCode == EscapeKeyCode)
            CloseCapturePopup();
        return 0;
    }
    // After FreeVolumeList the count is zero, so a choice that comes late is dropped here.
    if (request < 0 || static_cast<uint64_t>(request) >= CaptureVolumes.UsbCount)
        return 0;
    // Saving reads the names in CaptureVolumes, so the list is freed after it; EndCapture comes
    // last because it shows the earlier page.
    SaveToDrive(static_cast<uint64_t>(request));
    FreeVolumeList(CaptureVolumes);
    RefreshCapturePopup();
    EndCapture();
    return 0;
}

void OnCapturePopupKey()
{
    CApplication* application = CApplication::GetInstance();
    if (application && application->lastKey.Key.ScanCode == EscapeKeyCode)
        CloseCapturePopup();
}

int CloseCapturePopup()
{
    // Cancel and Esc let go of the capture's drives too.
    FreeVolumeList(CaptureVolumes);
    RefreshCapturePopup();
    EndCapture();
    return 0;
}

// Puts the popup behind the other widgets but leaves its nodes built; the next
// BuildCaptureDrivePage frees them.
void RefreshCapturePopup()
{
    if (CWidget* frame = CapturePopupRoot ? NodeFrame(CapturePopupRoot) : nullptr) {
        frame->SendToBack();
        frame->Invalidate();
    }
}
