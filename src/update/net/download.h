// What is fetched over the HTTP session: the release index, and a release with its unpacking and its copy to USB
// volumes.
#pragma once

#include "common/text.h"
#include "protocols/network_client.h"

// The name buffer behind the download interface's FileName.
extern char16_t DownloadFileName[ZipEntryNameCapacity];

EFI_STATUS HTTP_GET_Idx(VELK_HTTP_PROTOCOL*, HTTP_DATA* session, const char* host, const char* path);
EFI_STATUS Download_File(VELK_DOWNLOAD_PROTOCOL*, const char* host, const char* path, bool unzip, bool copyToUsb,
                         void** image, size_t* imageSize);
EFI_STATUS Download_GetProgress(VELK_DOWNLOAD_PROTOCOL*, uint64_t* total, uint64_t* received);

// Unpacks the session's body into its image and names; EFI_CRC_ERROR when the check fails.
EFI_STATUS Unzip_ROM(HTTP_DATA& session, char16_t* fileName, size_t fileNameCapacity);

// The part of an archive's entry name that may name a file in a volume's root; empty when none may.
WideView UsbFileName(WideView entryName);

// Writes the image, or the body when nothing was unpacked, to every USB volume.
EFI_STATUS CopyFileToUSB(const HTTP_DATA& session, bool unzipped, WideView fileName);
