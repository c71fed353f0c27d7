// The board's pointer service, which the graphical setup reads the pointer through. The engine only waits for it.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID POINTER_SERVICE_PROTOCOL_GUID = "C7A7030C-C3D8-45EE-BED9-5D9E76762953"_guid;
