#include "board/update/flash_store.h"

#include "common/pool.h"
#include "common/services.h"
#include "common/sha256.h"
#include "uefi/pci_io.h"

#include <cstring>

namespace board {
namespace {

constexpr char Magic[16] = {'V', 'E', 'L', 'K', ' ', 'F', 'L', 'A', 'S', 'H', ' ', 'P', 'A', 'R', 'T', 0};
constexpr uint64_t DataOffset = 4096;
constexpr uint64_t StepBytes = 64 * 1024;

struct [[gnu::packed]] StoreHeader {
    char magic[16];
    uint64_t length;
    uint8_t digest[32];
};
static_assert(sizeof(StoreHeader) == 56);

bool ReadHeader(EFI_BLOCK_IO_PROTOCOL* store, StoreHeader& header, Bytes& block)
{
    const uint32_t size = store->Media->BlockSize;
    if (size < sizeof(StoreHeader) || DataOffset % size != 0 || !block.Resize(size))
        return false;
    if (EFI_ERROR(store->ReadBlocks(store, store->Media->MediaId, 0, size, block.data())))
        return false;
    std::memcpy(&header, block.data(), sizeof(header));
    return std::memcmp(header.magic, Magic, sizeof(Magic)) == 0;
}

uint64_t DeviceBytes(EFI_BLOCK_IO_PROTOCOL* store)
{
    return (store->Media->LastBlock + 1) * store->Media->BlockSize;
}

constexpr uint32_t ClassCodeOffset = 0x0B;
constexpr uint8_t MassStorageClass = 0x01;

// At the board's start the firmware has not connected the disks yet; the flash part is one of them.
void ConnectStorageControllers()
{
    for (EFI_HANDLE handle : LocateHandles(EFI_PCI_IO_PROTOCOL::Guid)) {
        auto* pci = HandleProtocol<EFI_PCI_IO_PROTOCOL>(handle);
        uint8_t classCode = 0;
        if (pci && !EFI_ERROR(pci->Pci.Read(pci, EfiPciIoWidthUint8, ClassCodeOffset, 1, &classCode)) &&
            classCode == MassStorageClass)
            BootServices->ConnectController(handle, nullptr, nullptr, true);
    }
}

} // namespace

EFI_BLOCK_IO_PROTOCOL* FindFlashStore()
{
    static bool connected;
    if (!connected) {
        connected = true;
        ConnectStorageControllers();
    }
    for (EFI_HANDLE handle : LocateHandles(EFI_BLOCK_IO_PROTOCOL::Guid)) {
        auto* store = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
        if (!store || !store->Media || !store->Media->MediaPresent || store->Media->LogicalPartition)
            continue;
        StoreHeader header;
        Bytes block;
        if (ReadHeader(store, header, block))
            return store;
    }
    return nullptr;
}

uint64_t FlashStoreCapacity(EFI_BLOCK_IO_PROTOCOL* store)
{
    if (!store)
        return 0;
    const uint64_t bytes = DeviceBytes(store);
    return bytes > DataOffset ? std::min(bytes - DataOffset, LargestFlashImage) : 0;
}

Bytes ReadFlashedVolume(EFI_BLOCK_IO_PROTOCOL* store)
{
    Bytes volume;
    StoreHeader header;
    Bytes block;
    if (!store || !ReadHeader(store, header, block) || header.length == 0 || header.length > FlashStoreCapacity(store))
        return volume;
    const uint32_t blockSize = store->Media->BlockSize;
    const uint64_t rounded = (header.length + blockSize - 1) / blockSize * blockSize;
    if (!volume.Resize(static_cast<size_t>(rounded)) ||
        EFI_ERROR(store->ReadBlocks(store, store->Media->MediaId, DataOffset / blockSize, rounded, volume.data()))) {
        volume.Truncate(0);
        return volume;
    }
    volume.Truncate(static_cast<size_t>(header.length));
    const Sha256Digest digest = ComputeSha256(BytesOfRange(volume));
    if (std::memcmp(digest.data(), header.digest, digest.size()) != 0)
        volume.Truncate(0);
    return volume;
}

uint32_t FlashSteps(uint64_t size)
{
    return static_cast<uint32_t>((size + StepBytes - 1) / StepBytes) + 1;
}

EFI_STATUS WriteFlashedVolume(EFI_BLOCK_IO_PROTOCOL* store, ByteSpan volume, void (*step)(void*), void* context)
{
    if (!store || volume.empty() || volume.size() > FlashStoreCapacity(store))
        return EFI_BAD_BUFFER_SIZE;
    const uint32_t blockSize = store->Media->BlockSize;
    StoreHeader header;
    Bytes block;
    if (!ReadHeader(store, header, block))
        return EFI_NOT_FOUND;
    Bytes chunk;
    if (!chunk.Resize(StepBytes))
        return EFI_OUT_OF_RESOURCES;
    for (uint64_t done = 0; done < volume.size(); done += StepBytes) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(StepBytes, volume.size() - done));
        std::memset(chunk.data(), 0xFF, chunk.size());
        std::memcpy(chunk.data(), volume.data() + done, length);
        const uint64_t rounded = (length + blockSize - 1) / blockSize * blockSize;
        const EFI_LBA lba = (DataOffset + done) / blockSize;
        if (const EFI_STATUS status = store->WriteBlocks(store, store->Media->MediaId, lba, rounded, chunk.data());
            EFI_ERROR(status))
            return status;
        step(context);
    }
    header.length = volume.size();
    const Sha256Digest digest = ComputeSha256(volume);
    std::memcpy(header.digest, digest.data(), digest.size());
    std::memcpy(block.data(), &header, sizeof(header));
    if (const EFI_STATUS status = store->WriteBlocks(store, store->Media->MediaId, 0, blockSize, block.data());
        EFI_ERROR(status))
        return status;
    step(context);
    if (store->FlushBlocks)
        store->FlushBlocks(store);
    return EFI_SUCCESS;
}

} // namespace board
