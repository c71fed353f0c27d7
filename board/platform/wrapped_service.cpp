#include "board/platform/wrapped_service.h"

#include "common/event.h"
#include "common/services.h"

namespace board {
namespace {

struct WrappedSlot {
    void** slot;
    void* original;
};

Vector<WrappedSlot> WrappedSlots;
Event ExitBootEvent;

void RenewChecksum(EFI_TABLE_HEADER& table)
{
    uint32_t checksum = 0;
    table.Crc32 = 0;
    BootServices->CalculateCrc32(&table, table.HeaderSize, &checksum);
    table.Crc32 = checksum;
}

void RenewChecksums()
{
    RenewChecksum(BootServices->Hdr);
    RenewChecksum(RuntimeServices->Hdr);
}

// Frees nothing: the memory map must not change during ExitBootServices.
void UnwrapServices(EFI_EVENT, void*)
{
    for (size_t i = WrappedSlots.size(); i-- > 0;)
        *WrappedSlots[i].slot = WrappedSlots[i].original;
    RenewChecksums();
}

} // namespace

void UnwrapServicesAtExitBoot()
{
    ExitBootEvent.CreateInGroup(EFI_EVENT_GROUP_EXIT_BOOT_SERVICES, UnwrapServices);
}

void* WrapServiceSlot(void** slot, void* replacement)
{
    void* original = *slot;
    if (ExitBootEvent && WrappedSlots.Append({slot, original})) {
        *slot = replacement;
        RenewChecksums();
    }
    return original;
}

} // namespace board
