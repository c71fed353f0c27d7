#include "board/drivers/image_resources.h"

#include "common/byte_reader.h"
#include "common/services.h"

extern "C" const uint8_t BoardPictures[];
extern "C" const uint8_t BoardPicturesEnd[];

namespace board {
namespace {

constexpr uint32_t PackageTag = 0x43495056; // "VPIC"

// The picture of an id in the built-in package, or nothing.
ByteSpan FindPicture(uint16_t imageId)
{
    const ByteSpan package{BoardPictures, size_t(BoardPicturesEnd - BoardPictures)};
    ByteReader reader{package};
    if (reader.Read<uint32_t>() != PackageTag)
        return {};
    const uint32_t count = reader.Read<uint32_t>();
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        const uint16_t id = reader.Read<uint16_t>();
        reader.Skip(2);
        const uint32_t offset = reader.Read<uint32_t>();
        const uint32_t size = reader.Read<uint32_t>();
        if (reader.Ok() && id == imageId && offset <= package.size() && size <= package.size() - offset)
            return package.subspan(offset, size);
    }
    return {};
}

bool IsOurPackage(const EFI_GUID* package)
{
    return package && *package == FrontEndImagePackage;
}

EFI_STATUS GetImage(IMAGE_RESOURCE_PROTOCOL*, const EFI_GUID* package, uint16_t imageId, const void** data,
                    size_t* size)
{
    if (!data || !size)
        return EFI_INVALID_PARAMETER;
    const ByteSpan picture = IsOurPackage(package) ? FindPicture(imageId) : ByteSpan{};
    if (picture.empty())
        return EFI_NOT_FOUND;
    *data = picture.data();
    *size = picture.size();
    return EFI_SUCCESS;
}

// An image set is kept as its frames, one picture each under consecutive ids, so that the frame asked for is the
// picture of its own id.
EFI_STATUS GetImageFrame(IMAGE_RESOURCE_PROTOCOL* self, const EFI_GUID* package, uint16_t imageId, uint32_t frameCount,
                         uint32_t index, const void** data, size_t* size)
{
    if (!data || !size || index >= frameCount)
        return EFI_INVALID_PARAMETER;
    return GetImage(self, package, imageId, data, size);
}

IMAGE_RESOURCE_PROTOCOL Protocol{
    .Revision = 1,
    .Reserved = {},
    .OpenPackage = [](IMAGE_RESOURCE_PROTOCOL*,
                      const EFI_GUID* package) { return IsOurPackage(package) ? EFI_SUCCESS : EFI_NOT_FOUND; },
    .GetImage = GetImage,
    // The pictures are built into the board, so that nothing is loaded for an open and nothing goes at a close.
    .ClosePackage = [](IMAGE_RESOURCE_PROTOCOL*,
                       const EFI_GUID* package) { return IsOurPackage(package) ? EFI_SUCCESS : EFI_NOT_FOUND; },
    .GetImageFrame = GetImageFrame,
};

} // namespace

EFI_STATUS InstallImageResources()
{
    return InstallProtocolOnNewHandle(Protocol.Guid, &Protocol);
}

IMAGE_RESOURCE_PROTOCOL& ImageResources()
{
    return Protocol;
}

} // namespace board
