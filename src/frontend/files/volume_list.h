// The front end's file layer: every file-system volume under a name "fsN:\", N its place in the list (not the
// shell's mapping), with a mark for those on USB devices; whole-file reads and writes and folder listings by
// "fsN:\path" names. The screen capture, the profile page and the update utility go through it.
#pragma once

#include "uefi/device_path.h"
#include "uefi/simple_file_system.h"

struct VOLUME_LIST {
    uint64_t Count;
    uint64_t UsbCount;
    uint64_t* UsbIndex;
    uint8_t* IsUsb;
    EFI_HANDLE* Handles;
    char16_t** Names;
    char16_t** SizedNames;
    char16_t** UsbNames;
    char16_t** UsbSizedNames;
    void* Reserved; // freed with the others, never filled
};

struct DIRECTORY_LISTING {
    uint64_t Count;
    char16_t** Names;
    uint8_t* IsFolder;
    uint64_t* Sizes;
    EFI_TIME* Times;
};

// The one list that the profile page and the update utility share.
extern VOLUME_LIST VolumeList;

EFI_STATUS InitVolumeList();
EFI_STATUS InitVolumeList(VOLUME_LIST& list);
int FreeVolumeList();
void FreeVolumeList(VOLUME_LIST& list);
bool BuildVolumeList(VOLUME_LIST& list);
// True when a device path leads through a USB node, and not to a CD-ROM behind it.
bool IsUsbDevicePath(const EFI_DEVICE_PATH_PROTOCOL* path);

EFI_FILE_PROTOCOL* OpenVolumeFile(const VOLUME_LIST& list, const char16_t* name, uint64_t mode);
// The bytes read, 0 on failure; the buffer is the caller's pool block.
uint64_t ReadWholeFile(EFI_FILE_PROTOCOL* file, uint8_t** buffer, uint64_t* size, uint64_t sizeHint);
// The bytes written: the whole length, or 0 when the buffer, the output or any part of the write failed.
uint64_t WriteWholeFile(EFI_FILE_PROTOCOL* file, const void* buffer, uint64_t* written, uint64_t length);
uint64_t SplitVolumePath(const char16_t* name);
DIRECTORY_LISTING* ReadVolumeDirectory(const VOLUME_LIST& list, const char16_t* folder, const char16_t* pattern1,
                                       const char16_t* pattern2);
void FreeDirectoryListing(DIRECTORY_LISTING* listing);
void TrimCharacter(char16_t* text, char16_t character);
