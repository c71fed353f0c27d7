// F12: a picture of the screen as it is, written after the user picks a USB flash drive as a 32-bit BMP named
// after the date and time, such as fs1:\261218031507.BMP.
#pragma once

#include "frontend/files/volume_list.h"
#include "frontend/page_tree.h"

// The screen when F12 was pressed, rows top-down without padding, and its size in bytes and pixels.
extern uint32_t* CaptureBuffer;
extern uint64_t CaptureSize;
extern uint32_t CaptureWidth;
extern uint32_t CaptureHeight;
extern PAGE_NODE* CapturePopupRoot;
extern PAGE_NODE* CaptureSavedPage;
extern PAGE_ITEM* CaptureSavedItem;
// 1 while one of the capture's own boxes is up; F12 does nothing then.
extern uint8_t CaptureBoxShown;
// The capture's own volume list, so that the profile page's and the update utility's stays as they left it.
extern VOLUME_LIST CaptureVolumes;

// Own ids of the drive popup's nodes.
enum : uint32_t {
    CaptureFrameId = 40960,
    CapturePanelId = 40963,
    CaptureTitleId = 40964,
    CaptureListId = 40967,
    CaptureCancelId = 40969,
};

// The size of the BMP file of a picture of that many pixels.
constexpr uint64_t BmpFileSize(uint64_t pixels)
{
    return pixels * 4 + 54;
}

void OnPrintScreenKey();
EFI_STATUS BuildCaptureDrivePage();
int OnCaptureDriveChosen(PAGE_ITEM* item, void* request);
// Writes the picture of `width` pixels a row, bottom row first. EFI_OUT_OF_RESOURCES without memory for the image,
// EFI_UNSUPPORTED when the file did not take it whole.
EFI_STATUS WriteScreenBmp(EFI_FILE_PROTOCOL* file, const uint32_t* pixels, uint64_t pixelCount, uint32_t width);
void OnCapturePopupKey();
int CloseCapturePopup();
void RefreshCapturePopup();
// The file name for a capture on that volume at that time; false for a time that makes no name of the form.
bool CaptureFileName(const char16_t* volume, const EFI_TIME& time, char16_t (&name)[101]);
