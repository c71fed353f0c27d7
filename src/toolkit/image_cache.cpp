/*
 * Answers each request from one of three hash tables, and on a miss decodes the picture and stores
 * it under its key. The decoding functions return null on failure, which the cache turns into the
 * fallback picture without storing anything. No entry is ever removed here, so pointers handed out
 * stay valid. Firmware-volume files and raw pixel blocks share one table, so a GUID used for both
 * names a single picture.
 */
#include "toolkit/image_cache.h"

#include "common/firmware_files.h"
#include "common/services.h"
#include "common/text.h"
#include "protocols/image_resource.h"
#include "toolkit/file_stream.h"
#include "toolkit/hash_table.h"
#include "toolkit/image_decoder_factory.h"

#include <cstring>

// Each entry keeps its key in full, whatever its length.
struct PathEntry {
    // The table refers to this copy instead of holding the characters itself, so it must live as
    // long as the entry.
    char* path;
    gfx::Bitmap* bitmap;
    UT_hash_handle hh;
};

struct GuidEntry {
    EFI_GUID guid;
    gfx::Bitmap* bitmap;
    UT_hash_handle hh;
};

struct ImageIdEntry {
    uint16_t imageId;
    gfx::Bitmap* bitmap;
    UT_hash_handle hh;
};

namespace {

// The image ids that stand for frames of the package's two sets of 28.
constexpr uint16_t FirstSetStart = 2385;
// The sets cover ids 2385 to 2412 and 2415 to 2442; 2413 and 2414 are ordinary images.
constexpr uint16_t SecondSetStart = 2415;
constexpr uint32_t FramesPerSet = 28;

gfx::Bitmap* DecodeBytes(std::span<const uint8_t> data)
{
    if (data.empty())
        return nullptr;
    gfx::MemoryStream stream{data};
    auto* bitmap = new gfx::Bitmap;
    // The bitmap passes to the caller only when decoding succeeds; otherwise it is deleted below.
    if (bitmap && DecodeStream(stream, *bitmap))
        return bitmap;
    delete bitmap;
    return nullptr;
}

} // namespace

gfx::Bitmap* DecodeImageFile(const char* path)
{
    CFileStream stream{path};
    if (!stream.IsOpen())
        return nullptr;
    auto* bitmap = new gfx::Bitmap;
    if (bitmap && DecodeStream(stream, *bitmap))
        return bitmap;
    delete bitmap;
    return nullptr;
}

gfx::Bitmap* DecodeFirmwareVolumeImage(const EFI_GUID& file)
{
    // The section's bytes are needed only while decoding, so they may go when this function
    // returns.
    const Bytes data = ReadFvRawSection(file);
    return DecodeBytes(data);
}

gfx::Bitmap* DecodePackageImage(const EFI_GUID& package, uint16_t imageId)
{
    auto* images = LocateProtocol<IMAGE_RESOURCE_PROTOCOL>();
    if (!images)
        return nullptr;
    const void* data = nullptr;
    size_t size = 0;
    // Stays an error when the protocol offers neither function that could serve the id.
    EFI_STATUS status = EFI_NOT_FOUND;
    // Id 2390 asks for frame 5 of 28. Without a frame function the same id falls through to the
    // plain image request, but a frame request that fails is not tried as a plain image.
    if (imageId >= FirstSetStart && imageId < FirstSetStart + FramesPerSet && images->GetImageFrame)
        status = images->GetImageFrame(images, &package, imageId, FramesPerSet, imageId - FirstSetStart, &data, &size);
    else if (imageId >= SecondSetStart && imageId < SecondSetStart + FramesPerSet && images->GetImageFrame)
        status = images->GetImageFrame(images, &package, imageId, FramesPerSet, imageId - SecondSetStart, &data, &size);
    else if (images->GetImage)
        status = images->GetImage(images, &package, imageId, &data, &size);
    if (EFI_ERROR(status) || !data || size == 0)
        return nullptr;
    return DecodeBytes({static_cast<const uint8_t*>(data), size});
}

CImageCache* CImageCache::GetInstance()
{
    // The initialiser runs once, at the first call. The fallback is therefore decoded a single
    // time, and if that fails it stays null for good.
    static CImageCache* instance = [] {
        auto* cache = new CImageCache;
        if (cache)
            cache->fallback = DecodeImageFile(FallbackPath);
        return cache;
    }();
    return instance;
}

const gfx::Bitmap* CImageCache::GetByPath(const char* path)
{
    const std::string_view key = ViewOf(path);
    // An empty path goes straight to the fallback, without a lookup or an attempt to open a file.
    if (key.empty())
        return fallback;
    PathEntry* entry = nullptr;
    HASH_FIND(hh, byPath, key.data(), key.size(), entry);
    if (entry)
        return entry->bitmap;
    gfx::Bitmap* bitmap = DecodeImageFile(path);
    if (!bitmap)
        return fallback;
    entry = static_cast<PathEntry*>(AllocZeroedPool(sizeof(PathEntry)));
    // The extra byte copies the terminating zero; the key length given to the table leaves it out.
    char* copy = static_cast<char*>(AllocCopiedPool(key.data(), key.size() + 1));
    if (!entry || !copy) {
        FreePoolBuffer(entry);
        FreePoolBuffer(copy);
        return bitmap; // shown, though not kept: it is decoded again next time
    }
    entry->path = copy;
    entry->bitmap = bitmap;
    HASH_ADD_KEYPTR(hh, byPath, entry->path, key.size(), entry);
    // The table did not take the entry, so entry and path copy are freed while the picture is
    // still returned.
    if (HashAddFailed()) {
        FreePoolBuffer(copy);
        FreePoolBuffer(entry);
    }
    return bitmap;
}

const gfx::Bitmap* CImageCache::GetByImageId(const EFI_GUID& package, uint32_t, uint16_t imageId)
{
    // With id 0 the GUID is itself the key and names a file, so the package protocol is not
    // involved.
    if (imageId == 0) {
        GuidEntry* entry = nullptr;
        HASH_FIND(hh, byGuid, &package, sizeof(EFI_GUID), entry);
        if (entry)
            return entry->bitmap;
        gfx::Bitmap* bitmap = DecodeFirmwareVolumeImage(package);
        if (!bitmap)
            return fallback;
        // Storing is optional: if the entry cannot be allocated or added, the picture is returned
        // all the same and decoded anew at the next request.
        if ((entry = static_cast<GuidEntry*>(AllocZeroedPool(sizeof(GuidEntry)))) != nullptr) {
            entry->guid = package;
            entry->bitmap = bitmap;
            HASH_ADD(hh, byGuid, guid, sizeof(EFI_GUID), entry);
            if (HashAddFailed())
                FreePoolBuffer(entry);
        }
        return bitmap;
    }
    ImageIdEntry* entry = nullptr;
    HASH_FIND(hh, byImageId, &imageId, sizeof(imageId), entry);
    if (entry)
        return entry->bitmap;
    gfx::Bitmap* bitmap = DecodePackageImage(package, imageId);
    // The failure is not recorded, so the next request for this id asks the package again.
    if (!bitmap)
        return fallback;
    if ((entry = static_cast<ImageIdEntry*>(AllocZeroedPool(sizeof(ImageIdEntry)))) != nullptr) {
        entry->imageId = imageId;
        entry->bitmap = bitmap;
        HASH_ADD(hh, byImageId, imageId, sizeof(uint16_t), entry);
        if (HashAddFailed())
            FreePoolBuffer(entry);
    }
    return bitmap;
}

const gfx::Bitmap* CImageCache::GetByMemory(const void* pixels, size_t length, int32_t width, int32_t height,
                                            const EFI_GUID& key)
{
    if (!pixels || length == 0)
        return fallback;
    auto* bitmap = new gfx::Bitmap;
    // Raw pixels carry no alpha that anyone set: they count as opaque.
    if (bitmap)
        bitmap->SetOpaque(true);
    if (!bitmap || !bitmap->Allocate(width, height)) {
        delete bitmap;
        return fallback;
    }
    const size_t rowBytes = size_t(width) * 4;
    // Pixels are copied only if the block covers the whole picture at four bytes each: 100 x 50
    // needs 20,000 bytes. Anything beyond that is ignored.
    if (length >= rowBytes * size_t(height)) {
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(bitmap->Row(y), static_cast<const uint8_t*>(pixels) + size_t(y) * rowBytes, rowBytes);
        bitmap->MarkChanged();
    }
    GuidEntry* entry = nullptr;
    HASH_FIND(hh, byGuid, &key, sizeof(EFI_GUID), entry);
    if (entry) {
        // Widgets may still show the picture kept under the key: it takes the new pixels in place, so every
        // pointer handed out for the key stays valid and shows the latest picture.
        entry->bitmap->Swap(*bitmap);
        // Only the temporary object goes; the address that widgets hold is the one in the entry.
        delete bitmap;
        return entry->bitmap;
    }
    // First use of this key: the new bitmap itself becomes the one that later calls update.
    if ((entry = static_cast<GuidEntry*>(AllocZeroedPool(sizeof(GuidEntry)))) != nullptr) {
        entry->guid = key;
        entry->bitmap = bitmap;
        HASH_ADD(hh, byGuid, guid, sizeof(EFI_GUID), entry);
        if (HashAddFailed())
            FreePoolBuffer(entry);
    }
    return bitmap;
}
