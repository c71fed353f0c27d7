/*
 * Turns the setup's cached tuning settings into a profile file and back. One handler serves both
 * directions and is passed to the setup service that opens the profile page. Making a profile
 * fills a static buffer and sums it; applying one checks the whole file before it touches the
 * cache. Neither direction writes a variable, so an applied profile is a change in the setup's
 * cache.
 */
#include "board/drivers/oc_profile_client.h"

#include "common/debug.h"
#include "common/services.h"
#include "protocols/setup_services.h"

#include <cstring>

namespace board {
namespace {

constexpr EFI_GUID TuningSettingsGuid = "C05FBA7D-7A92-49E0-BCEE-233B14DCA803"_guid;
constexpr char16_t TuningSettingsName[] = u"VARSTORE_OCMR_SETTINGS_NAME";
constexpr size_t TuningSettingsSize = 64;

constexpr uint8_t Magic[4] = {'V', 'K', 'O', 'C'};
// Apply reports any other version as damaged, so raising this shuts out the files already made.
constexpr uint16_t LayoutVersion = 1;
constexpr uint16_t BoardId = 0x0570;
constexpr uint32_t ProcessorFamily = 0x19;

constexpr uint64_t Damaged = static_cast<uint64_t>(-1);
constexpr uint64_t OtherBoard = static_cast<uint64_t>(-2);
constexpr uint64_t OtherProcessor = static_cast<uint64_t>(-3);
constexpr uint64_t NotApplied = 1;

// The file: magic, layout version, board, processor family, settings length, the settings, and a sum of every
// byte before it.
struct [[gnu::packed]] ProfileFile {
    // Packed, the fields before the sum take 4 + 2 + 2 + 4 + 4 + 64 = 80 bytes and the whole file
    // 84.
    uint8_t magic[4];
    uint16_t version;
    uint16_t board;
    uint32_t family;
    uint32_t length;
    uint8_t settings[TuningSettingsSize];
    uint32_t sum;
};

// Export hands out this buffer itself, so the caller must not free it, and the next export
// overwrites it.
ProfileFile Saved;

uint32_t SumOf(const void* bytes, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += static_cast<const uint8_t*>(bytes)[i];
    return sum;
}

// The settings as the setup holds them now, changes not yet saved included.
uint8_t* CachedSettings()
{
    auto* services = LocateProtocol<SETUP_SERVICES_PROTOCOL>();
    void* buffer = nullptr;
    size_t size = 0;
    if (!services || !services->FindCachedVariable ||
        EFI_ERROR(services->FindCachedVariable(TuningSettingsName, &TuningSettingsGuid, &buffer, &size)) || !buffer ||
        size < TuningSettingsSize)
        return nullptr;
    // Points into the setup's cache, not at a copy, which is how Apply's write reaches the setup.
    // A larger variable is accepted, but only its first 64 bytes are used.
    return static_cast<uint8_t*>(buffer);
}

uint64_t Apply(const void* bytes, uint64_t size)
{
    ProfileFile file{};
    if (!bytes || size != sizeof(file))
        return Damaged;
    std::memcpy(&file, bytes, sizeof(file));
    // The sum is checked before board and processor, so OtherBoard and OtherProcessor are reported
    // only for an intact file.
    if (std::memcmp(file.magic, Magic, sizeof(Magic)) != 0 || file.version != LayoutVersion ||
        file.length != TuningSettingsSize || file.sum != SumOf(&file, offsetof(ProfileFile, sum)))
        return Damaged;
    if (file.board != BoardId)
        return OtherBoard;
    if (file.family != ProcessorFamily)
        return OtherProcessor;
    uint8_t* settings = CachedSettings();
    if (!settings)
        return NotApplied;
    std::memcpy(settings, file.settings, TuningSettingsSize);
    PrintDebugMessage("Board: O.C. profile applied\n");
    return 0;
}

} // namespace

// Operation 0 applies the file in buffer and 1 makes one; any other value returns NotApplied and
// leaves the outputs alone. For 1 the outputs are cleared first, so a failure leaves null and 0.
uint64_t HandleOcProfile(uint64_t operation, uint64_t* size, void** buffer)
{
    if (!size || !buffer)
        return NotApplied;
    if (operation == 0)
        return Apply(*buffer, *size);
    if (operation != 1)
        return NotApplied;
    *buffer = nullptr;
    *size = 0;
    const uint8_t* settings = CachedSettings();
    if (!settings)
        return NotApplied;
    Saved = {};
    std::memcpy(Saved.magic, Magic, sizeof(Magic));
    Saved.version = LayoutVersion;
    Saved.board = BoardId;
    Saved.family = ProcessorFamily;
    Saved.length = TuningSettingsSize;
    std::memcpy(Saved.settings, settings, TuningSettingsSize);
    // Must come last, since it covers the 80 bytes filled in above.
    Saved.sum = SumOf(&Saved, offsetof(ProfileFile, sum));
    *buffer = &Saved;
    *size = sizeof(Saved);
    PrintDebugMessage("Board: O.C. profile of %d bytes made\n", sizeof(Saved));
    return 0;
}

EFI_STATUS LaunchBoardOcProfile()
{
    auto* services = LocateProtocol<SETUP_SERVICES_PROTOCOL>();
    if (!services || !services->LaunchOcProfile)
        return EFI_NOT_READY;
    // The cast hides the handler's type from the compiler, so its signature must be kept in step
    // with what the service calls.
    const EFI_STATUS status = services->LaunchOcProfile(reinterpret_cast<void*>(&HandleOcProfile));
    PrintDebugMessage("Board: O.C. profile page closed: %r\n", status);
    return status;
}

} // namespace board
