// Pictures decoded once and shared: by path (the file port), by firmware-volume file GUID, by image id of the
// image package, and raw pixel blocks by a key GUID. What cannot be decoded gives the fallback picture, which is
// itself null when it is missing; a failure is tried again at the next request.
#pragma once

#include "common/pool.h"
#include "toolkit/graphics/bitmap.h"
#include "uefi/base.h"

struct PathEntry;
struct GuidEntry;
struct ImageIdEntry;

class CImageCache : public PoolObject {
public:
    // The front end's image package, which holds the pointer pictures.
    static constexpr EFI_GUID FrontEndPackage = "CC5840D2-D8EA-459E-BAF4-349AC710EBBE"_guid;
    static constexpr const char* FallbackPath = "file://invalid.png";

    static CImageCache* GetInstance();

    const gfx::Bitmap* GetByPath(const char* path);
    // Image id 0: a firmware-volume file named by the GUID; otherwise an image of the package.
    const gfx::Bitmap* GetByImageId(const EFI_GUID& package, uint32_t mode, uint16_t imageId);
    // A bitmap of width x height from the pixels. Under a key already kept, the kept bitmap takes the new pixels
    // and size in place and is returned again, so widgets that show it never hold a freed picture.
    const gfx::Bitmap* GetByMemory(const void* pixels, size_t length, int32_t width, int32_t height,
                                   const EFI_GUID& key);
    const gfx::Bitmap* Fallback() const { return fallback; }

private:
    CImageCache() = default;

    gfx::Bitmap* fallback = nullptr;
    PathEntry* byPath = nullptr;
    GuidEntry* byGuid = nullptr;
    ImageIdEntry* byImageId = nullptr;
};

gfx::Bitmap* DecodeImageFile(const char* path);
gfx::Bitmap* DecodeFirmwareVolumeImage(const EFI_GUID& file);
gfx::Bitmap* DecodePackageImage(const EFI_GUID& package, uint16_t imageId);
