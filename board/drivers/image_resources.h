// The board's image resources: the pictures of the front end's image package, built into the board from SVG.
#pragma once

#include "protocols/image_resource.h"

namespace board {

// The package's id as the front end names it.
constexpr EFI_GUID FrontEndImagePackage = "CC5840D2-D8EA-459E-BAF4-349AC710EBBE"_guid;

EFI_STATUS InstallImageResources();
IMAGE_RESOURCE_PROTOCOL& ImageResources();

} // namespace board
