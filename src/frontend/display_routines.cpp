/*
 * Picks and sets the graphics mode of the POST screen, and refreshes the cached drive-security
 * record. SelectEdidPreferredMode finds the graphics handle, gets the monitor's size from
 * PreferredSizeOfEdid, collects the sizes of the modes and lets ChooseDisplayMode pick one by
 * index, which is also the mode number given to SetMode. The two helpers touch no hardware and
 * keep no state.
 */
#include "frontend/display_routines.h"

#include "common/services.h"
#include "common/variables.h"
#include "common/vector.h"
#include "engine/post/console_setup.h"
#include "engine/security/drive_passwords.h"
#include "engine/variables/variable_cache.h"
#include "uefi/device_path.h"
#include "uefi/edid.h"
#include "uefi/graphics_output.h"

namespace {

constexpr size_t EdidBlockSize = 128;
constexpr size_t FeatureByte = 24;
constexpr uint8_t PreferredTimingFirst = 0x02;
constexpr size_t FirstTiming = 54;
constexpr EFI_GUID DisplaySettingsGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
constexpr size_t DisplaySettingsSize = 81;
constexpr size_t DisplayChoiceByte = 80;
constexpr uint8_t DisplayFollowsMonitor = 2;
constexpr DisplaySize DesignSize{1024, 768};

} // namespace

std::optional<DisplaySize> PreferredSizeOfEdid(ByteSpan edid)
{
    // Only a whole base block is read; a shorter one names no timing.
    if (edid.size() < EdidBlockSize || !(edid[FeatureByte] & PreferredTimingFirst))
        return std::nullopt;
    // A detailed timing keeps the low eight bits of a size in one byte and its high four bits in
    // the upper half of another. With bytes 2 and 4 at 0x80 and 0x70 the width is 128 + 256 * 7 =
    // 1920.
    const ByteSpan timing = edid.subspan(FirstTiming, 18);
    const uint32_t width = timing[2] + 256u * (timing[4] >> 4);
    const uint32_t height = timing[5] + 256u * (timing[7] >> 4);
    if (width == 0 || height == 0)
        return std::nullopt;
    return DisplaySize{width, height};
}

std::optional<uint32_t> ChooseDisplayMode(std::span<const DisplaySize> modes, std::optional<DisplaySize> wanted)
{
    std::optional<uint32_t> exact, sameRatio, design;
    for (uint32_t mode = 0; mode < modes.size(); ++mode) {
        const DisplaySize size = modes[mode];
        if (wanted && size == *wanted)
            exact = mode;
        // Cross products compare the ratios without rounding, in 64 bits so that they can't
        // overflow: 1600 x 900 fits a wanted 1920 x 1080, as both products are 1728000.
        if (wanted && uint64_t{size.width} * wanted->height == uint64_t{size.height} * wanted->width)
            sameRatio = mode;
        if (size == DesignSize)
            design = mode;
    }
    if (exact)
        return exact;
    if (sameRatio)
        return sameRatio;
    return design;
}

void SelectEdidPreferredMode()
{
    EFI_HANDLE handle = nullptr;
    for (EFI_HANDLE each : LocateHandles(EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid)) {
        if (HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(each)) {
            handle = each;
            break;
        }
    }
    auto* graphics = handle ? HandleProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(handle) : nullptr;
    if (!graphics || !graphics->Mode)
        return;
    std::optional<DisplaySize> wanted;
    if (auto* active = HandleProtocol<EFI_EDID_ACTIVE_PROTOCOL>(handle)) {
        const Bytes settings = ReadVariableToPool(u"TyvUxeSetup", DisplaySettingsGuid);
        // With an active EDID, any other setting keeps the current mode and just clears the
        // screen. Without one the setting is not read and wanted stays empty, which leaves 1024 x
        // 768.
        if (settings.size() < DisplaySettingsSize || settings[DisplayChoiceByte] != DisplayFollowsMonitor) {
            ClearGraphicsScreen();
            return;
        }
        if (active->Edid)
            wanted = PreferredSizeOfEdid({active->Edid, active->SizeOfEdid});
    }
    Vector<DisplaySize> modes;
    for (uint32_t mode = 0; mode < graphics->Mode->MaxMode; ++mode) {
        EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
        size_t size = 0;
        DisplaySize found{};
        if (!EFI_ERROR(graphics->QueryMode(graphics, mode, &size, &info)) && info)
            found = {info->HorizontalResolution, info->VerticalResolution};
        FreePoolBuffer(info);
        // A mode whose query failed still takes a slot, so that an index in the list stays the
        // mode number.
        if (!modes.Append(found))
            return;
    }
    if (const auto mode = ChooseDisplayMode(modes, wanted)) {
        graphics->SetMode(graphics, *mode);
        ClearGraphicsScreen();
    }
}

void RefreshHddSecurityItems()
{
    if (VariableCount() <= DriveSecurityVariable)
        return;
    HDD_SECURITY_STATUS status{};
    // The query works on a copy of the cached record, which is then written back whole.
    CopyBytes(WritableBytesOf(status), CopyCachedVariable(DriveSecurityVariable));
    GetHddSecurityStatus(status, ShownHddDriveIndex());
    SetControlValue(DriveSecurityVariable, 0, sizeof(status), &status);
}
