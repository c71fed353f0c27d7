// The platform's image resources: pictures of an image package by id and frames of its image sets, as files the
// test gives, with a record of what was asked.
#pragma once

#include "protocols/image_resource.h"

#include <vector>

namespace sim {

struct ImageRequest {
    uint16_t imageId;
    uint32_t frameCount; // 0 for a single image
    uint32_t index;
};

void InstallImageResource();
void SetPackageImage(uint16_t imageId, std::vector<uint8_t> data);
// A frame of the set that begins at `firstId`.
void SetPackageFrame(uint16_t firstId, uint32_t index, std::vector<uint8_t> data);
std::vector<ImageRequest>& ImageRequests();

} // namespace sim
