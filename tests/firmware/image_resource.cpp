/*
 * Serves images to the board from two maps that tests fill, one for single images and one for the
 * frames of sets. Each request is recorded before it is looked up, so tests can also see those
 * that failed. The caller gets a pointer into the stored bytes, not a copy.
 */
#include "tests/firmware/image_resource.h"

#include "common/services.h"
#include "tests/firmware/firmware.h"

#include <map>

namespace sim {
namespace {

struct Images {
    std::map<uint16_t, std::vector<uint8_t>> single;
    std::map<std::pair<uint16_t, uint32_t>, std::vector<uint8_t>> frames;
    std::vector<ImageRequest> requests;
};

Images& State()
{
    return Lasting<Images>();
}

// The first ids of the frame sets. Frames stored under another first id are never found by
// GetImageFrame.
constexpr uint16_t SetStarts[] = {2385, 2415};

EFI_STATUS GetImage(IMAGE_RESOURCE_PROTOCOL*, const EFI_GUID*, uint16_t id, const void** data, size_t* size)
{
    // Count and index are zero for a request for a single image.
    State().requests.push_back({id, 0, 0});
    const auto found = State().single.find(id);
    if (found == State().single.end())
        return EFI_NOT_FOUND;
    *data = found->second.data();
    *size = found->second.size();
    return EFI_SUCCESS;
}

EFI_STATUS GetImageFrame(IMAGE_RESOURCE_PROTOCOL*, const EFI_GUID*, uint16_t id, uint32_t count, uint32_t index,
                         const void** data, size_t* size)
{
    State().requests.push_back({id, count, index});
    if (index >= count)
        return EFI_INVALID_PARAMETER;
    for (const uint16_t start : SetStarts) {
        // Any id within the set selects it, and the index alone chooses the frame: id 2387 with
        // count 30 and index 4 gives frame 4 of the set at 2385. The first set that matches
        // decides, even if it lacks the frame.
        if (id >= start && id < start + count) {
            const auto found = State().frames.find({start, index});
            if (found == State().frames.end())
                return EFI_NOT_FOUND;
            *data = found->second.data();
            *size = found->second.size();
            return EFI_SUCCESS;
        }
    }
    return EFI_NOT_FOUND;
}

IMAGE_RESOURCE_PROTOCOL Protocol{
    .Revision = 1,
    .Reserved = {},
    .OpenPackage = [](IMAGE_RESOURCE_PROTOCOL*, const EFI_GUID*) { return EFI_SUCCESS; },
    .GetImage = GetImage,
    .ClosePackage = [](IMAGE_RESOURCE_PROTOCOL*, const EFI_GUID*) { return EFI_SUCCESS; },
    .GetImageFrame = GetImageFrame,
};

} // namespace

void InstallImageResource()
{
    InstallProtocolOnNewHandle(Protocol.Guid, &Protocol);
}

// Replaces an earlier image of this id, after which pointers that GetImage gave out for it are no
// longer valid.
void SetPackageImage(uint16_t imageId, std::vector<uint8_t> data)
{
    State().single[imageId] = std::move(data);
}

void SetPackageFrame(uint16_t firstId, uint32_t index, std::vector<uint8_t> data)
{
    State().frames[{firstId, index}] = std::move(data);
}

// Returned by reference, so a test can clear the record between steps.
std::vector<ImageRequest>& ImageRequests()
{
    return State().requests;
}

} // namespace sim
