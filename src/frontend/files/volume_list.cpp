/*
 * Lists the firmware's file system volumes, picks out those on USB, and reads and writes files on
 * them by names such as fs1:\name. InitVolumeList empties the list and BuildVolumeList fills it
 * with handles and texts; a volume's number is its place among the handles, and the USB arrays are
 * a second, shorter index into them. OpenVolumeFile turns the number in a name back into a handle,
 * so a name holds good just for the list it was made from. Texts and arrays belong to the list
 * until FreeVolumeList.
 */
#include "frontend/files/volume_list.h"

#include "common/device_path.h"
#include "common/format.h"
#include "common/pool.h"
#include "common/services.h"

#include <cstring>

VOLUME_LIST VolumeList{};

namespace {

// A device path longer than this many nodes is taken as damaged.
constexpr size_t MaximumPathNodes = 64;
constexpr size_t DirectoryEntrySize = 288;
constexpr size_t FileSystemInfoSize = 66;

void FreeTexts(char16_t**& texts, uint64_t count)
{
    if (texts)
        for (uint64_t i = 0; i < count; ++i)
            FreePoolBuffer(texts[i]);
    FreePoolAndNull(texts);
}

template <typename T>
T* NewArray(uint64_t count)
{
    return static_cast<T*>(AllocZeroedPool(static_cast<size_t>(count ? count : 1) * sizeof(T)));
}

char16_t* NewName(WideView format, uint64_t number)
{
    return FormatText(format, number).Release();
}

// The volume's size in MiB, or nothing when its root or its information cannot be read.
bool ReadVolumeSize(EFI_HANDLE handle, uint64_t& megabytes)
{
    auto* fileSystem = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(handle);
    EFI_FILE_PROTOCOL* root = nullptr;
    if (!fileSystem || EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root)) || !root)
        return false;
    alignas(8) uint8_t buffer[FileSystemInfoSize + 6] = {};
    size_t size = FileSystemInfoSize;
    const EFI_STATUS status = root->GetInfo(root, &EFI_FILE_SYSTEM_INFO::Guid, &size, buffer);
    root->Close(root);
    if (EFI_ERROR(status))
        return false;
    EFI_FILE_SYSTEM_INFO info{};
    // Just the fixed fields before the label are copied; the shift then turns bytes into MiB, so
    // 8589934592 bytes give 8192.
    std::memcpy(&info, buffer, offsetof(EFI_FILE_SYSTEM_INFO, VolumeLabel));
    megabytes = info.VolumeSize >> 20;
    return true;
}

// An empty or null pattern matches nothing, so a caller with one pattern can leave the other out.
bool Contains(const char16_t* text, const char16_t* pattern)
{
    if (!pattern || !*pattern)
        return false;
    return ViewOf(text).find(ViewOf(pattern)) != WideView::npos;
}

bool AppendEntry(DIRECTORY_LISTING& listing, const EFI_FILE_INFO& info, uint64_t& capacity)
{
    // The four arrays grow together, from 0 to 16, 32 and so on. When one cannot grow, capacity
    // keeps its old value, and those already moved are stored in the listing, so the caller can
    // still free them all.
    if (listing.Count == capacity) {
        const uint64_t grown = capacity ? capacity * 2 : 16;
        auto grow = [&](auto*& array) {
            using T = std::remove_reference_t<decltype(*array)>;
            void* moved = ResizePoolBuffer(array, capacity * sizeof(T), grown * sizeof(T));
            if (!moved)
                return false;
            array = static_cast<T*>(moved);
            return true;
        };
        if (!grow(listing.Names) || !grow(listing.IsFolder) || !grow(listing.Sizes) || !grow(listing.Times))
            return false;
        capacity = grown;
    }
    const uint64_t n = listing.Count;
    listing.Names[n] = WideString::Copy(ViewOf(info.FileName)).Release();
    if (!listing.Names[n])
        return false;
    listing.IsFolder[n] = (info.Attribute & EFI_FILE_DIRECTORY) ? 1 : 0;
    listing.Sizes[n] = listing.IsFolder[n] ? 0 : info.FileSize;
    listing.Times[n] = info.ModificationTime;
    // Count goes up last, so a name that could not be copied leaves an entry that is not counted.
    ++listing.Count;
    return true;
}

} // namespace

// Follows the device path until its end, a messaging node that is not USB, or the node limit. A
// USB node followed by a hard-drive node gives true; a USB node followed by a CD-ROM node gives
// false, so USB optical media are not taken for drives. A SATA node before any USB one gives
// false.
bool IsUsbDevicePath(const EFI_DEVICE_PATH_PROTOCOL* node)
{
    bool usb = false;
    for (size_t i = 0; i < MaximumPathNodes && !IsEndNode(node) && node->Type != END_DEVICE_PATH_TYPE;
         ++i, node = NextNode(node)) {
        if (node->Type == MESSAGING_DEVICE_PATH) {
            if (node->SubType != MSG_USB_DP)
                break;
            usb = true;
        } else if (node->Type == MEDIA_DEVICE_PATH && node->SubType == MEDIA_CDROM_DP) {
            return false;
        }
    }
    return usb;
}

// Expects an empty list, as UsbCount is counted up from what it holds. On false the list may be
// half filled, and the caller frees it, as InitVolumeList does.
bool BuildVolumeList(VOLUME_LIST& list)
{
    Vector<EFI_HANDLE> handles = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid);
    if (handles.empty())
        return false;
    const uint64_t count = handles.size();
    list.Handles = NewArray<EFI_HANDLE>(count);
    list.IsUsb = NewArray<uint8_t>(count);
    list.Names = NewArray<char16_t*>(count);
    list.SizedNames = NewArray<char16_t*>(count);
    if (!list.Handles || !list.IsUsb || !list.Names || !list.SizedNames)
        return false;
    // Set once the arrays exist, because FreeVolumeList goes by Count to walk them.
    list.Count = count;
    for (uint64_t n = 0; n < count; ++n) {
        list.Handles[n] = handles[n];
        if (IsUsbDevicePath(HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(handles[n]))) {
            list.IsUsb[n] = 1;
            ++list.UsbCount;
        }
    }
    if (list.UsbCount) {
        list.UsbIndex = NewArray<uint64_t>(list.UsbCount);
        list.UsbNames = NewArray<char16_t*>(list.UsbCount);
        list.UsbSizedNames = NewArray<char16_t*>(list.UsbCount);
        if (!list.UsbIndex || !list.UsbNames || !list.UsbSizedNames)
            return false;
    }
    uint64_t u = 0;
    for (uint64_t n = 0; n < count; ++n) {
        list.Names[n] = NewName(u"fs%d:\\", n);
        uint64_t megabytes = 0;
        const bool sized = ReadVolumeSize(list.Handles[n], megabytes);
        // A volume whose root does not open keeps its plain name in the lists that show sizes.
        list.SizedNames[n] = sized ? FormatText(u"fs%d:\\ [%d MB]", n, megabytes).Release() : NewName(u"fs%d:\\", n);
        if (!list.IsUsb[n])
            continue;
        // UsbIndex leads from the place among the USB volumes back to the volume's number: if
        // volume 2 is the first on USB, UsbIndex[0] is 2 and UsbNames[0] is fs2:\. The sized text
        // of that volume starts with fs0:\, so a path must be built from the plain name.
        list.UsbIndex[u] = n;
        list.UsbNames[u] = NewName(u"fs%d:\\", n);
        // The sized USB names count the USB volumes only.
        list.UsbSizedNames[u] =
            sized ? FormatText(u"fs%d:\\ [%s %d MB]", u, u"USB", megabytes).Release() : NewName(u"fs%d:\\", n);
        ++u;
    }
    for (uint64_t n = 0; n < count; ++n)
        if (!list.Names[n] || !list.SizedNames[n])
            return false;
    for (uint64_t i = 0; i < list.UsbCount; ++i)
        if (!list.UsbNames[i] || !list.UsbSizedNames[i])
            return false;
    return true;
}

// Works on an empty or half-built list too, and leaves it ready for a new build. The counts go
// last, since the texts are freed by them.
void FreeVolumeList(VOLUME_LIST& list)
{
    FreeTexts(list.Names, list.Count);
    FreeTexts(list.SizedNames, list.Count);
    FreeTexts(list.UsbNames, list.UsbCount);
    FreeTexts(list.UsbSizedNames, list.UsbCount);
    FreePoolAndNull(list.UsbIndex);
    FreePoolAndNull(list.IsUsb);
    FreePoolAndNull(list.Handles);
    FreePoolAndNull(list.Reserved);
    list.Count = 0;
    list.UsbCount = 0;
}

EFI_STATUS InitVolumeList(VOLUME_LIST& list)
{
    // A second call lets go of what the first one made.
    FreeVolumeList(list);
    if (!BuildVolumeList(list)) {
        FreeVolumeList(list);
        return EFI_UNSUPPORTED;
    }
    return EFI_SUCCESS;
}

EFI_STATUS InitVolumeList()
{
    return InitVolumeList(VolumeList);
}

int FreeVolumeList()
{
    FreeVolumeList(VolumeList);
    return 0;
}

// Works in place, at both ends of the text: trimming f from fs2 leaves s2. A text of nothing but
// that character becomes empty, since the second loop stops at start.
void TrimCharacter(char16_t* text, char16_t character)
{
    if (!text)
        return;
    size_t length = ViewOf(text).size();
    size_t start = 0;
    while (start < length && text[start] == character)
        ++start;
    while (length > start && text[length - 1] == character)
        --length;
    std::memmove(text, text + start, (length - start) * sizeof(char16_t));
    text[length - start] = 0;
}

// For fs12:\a.bmp the head is fs12; trimming f and then s leaves 12, which is read as the number
// 12. UINT64_MAX stands for no volume, and a caller that compares with Count turns it away without
// a test of its own.
uint64_t SplitVolumePath(const char16_t* name)
{
    if (!name)
        return UINT64_MAX;
    const WideView whole = ViewOf(name);
    const size_t colon = whole.find(u':');
    // A name without a volume part names no volume.
    if (colon == WideView::npos)
        return UINT64_MAX;
    WideString head = WideString::Copy(whole.substr(0, colon));
    if (!head)
        return UINT64_MAX;
    char16_t* text = head.Release();
    TrimCharacter(text, u'f');
    TrimCharacter(text, u's');
    const char16_t* digit = text;
    while (*digit == u' ')
        ++digit;
    uint64_t number = 0;
    bool any = false;
    for (; IsDigit(*digit); ++digit) {
        any = true;
        const uint64_t value = static_cast<uint64_t>(*digit - u'0');
        // Tested before multiplying, so a number too large for 64 bits becomes UINT64_MAX and does
        // not wrap round to a real volume.
        if (number > (UINT64_MAX - value) / 10) {
            number = UINT64_MAX;
            break;
        }
        number = number * 10 + value;
    }
    FreePoolBuffer(text);
    return any ? number : UINT64_MAX;
}

EFI_FILE_PROTOCOL* OpenVolumeFile(const VOLUME_LIST& list, const char16_t* name, uint64_t mode)
{
    if (!list.Count || !name)
        return nullptr;
    const uint64_t n = SplitVolumePath(name);
    if (n >= list.Count)
        return nullptr;
    auto* fileSystem = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(list.Handles[n]);
    EFI_FILE_PROTOCOL* root = nullptr;
    if (!fileSystem || EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root)) || !root)
        return nullptr;
    const WideView whole = ViewOf(name);
    const size_t slash = whole.find(u'\\');
    const char16_t* path = slash == WideView::npos ? u"" : name + slash;
    EFI_FILE_PROTOCOL* file = nullptr;
    const EFI_STATUS status = root->Open(root, &file, path, mode, 0);
    // The root is closed on every road, a failed open included.
    root->Close(root);
    if (EFI_ERROR(status) || !file)
        return nullptr;
    if (mode == EFI_FILE_MODE_READ)
        file->SetPosition(file, 0);
    return file;
}

// Returns the number of bytes read, with a buffer that the caller must free, or 0 for a failure
// and for an empty file. The two outputs are written just on success.
uint64_t ReadWholeFile(EFI_FILE_PROTOCOL* file, uint8_t** buffer, uint64_t* size, uint64_t sizeHint)
{
    if (!file || !buffer || !size || EFI_ERROR(file->SetPosition(file, 0)))
        return 0;
    size_t infoSize = sizeHint ? static_cast<size_t>(sizeHint) : DirectoryEntrySize;
    Owned<uint8_t> info{static_cast<uint8_t*>(AllocZeroedPool(infoSize))};
    if (!info)
        return 0;
    EFI_STATUS status = file->GetInfo(file, &EFI_FILE_INFO::Guid, &infoSize, info.get());
    if (status == EFI_BUFFER_TOO_SMALL) {
        info.reset(static_cast<uint8_t*>(AllocZeroedPool(infoSize)));
        if (!info)
            return 0;
        status = file->GetInfo(file, &EFI_FILE_INFO::Guid, &infoSize, info.get());
    }
    if (EFI_ERROR(status) || infoSize < offsetof(EFI_FILE_INFO, FileName))
        return 0;
    EFI_FILE_INFO record{};
    std::memcpy(&record, info.get(), offsetof(EFI_FILE_INFO, FileName));
    if (record.FileSize == 0 || record.FileSize > SIZE_MAX / 2)
        return 0;
    size_t length = static_cast<size_t>(record.FileSize);
    Owned<uint8_t> data{static_cast<uint8_t*>(AllocZeroedPool(length))};
    if (!data || EFI_ERROR(file->Read(file, &length, data.get())) || length == 0)
        return 0;
    *buffer = data.release();
    *size = length;
    return length;
}

// Writes from the start of the file and does not shorten it, so a longer old file keeps its tail;
// the written count is set even when the write falls short.
uint64_t WriteWholeFile(EFI_FILE_PROTOCOL* file, const void* buffer, uint64_t* written, uint64_t length)
{
    if (!file || !buffer || !written)
        return 0;
    *written = 0;
    if (EFI_ERROR(file->SetPosition(file, 0)))
        return 0;
    size_t size = static_cast<size_t>(length);
    const EFI_STATUS status = file->Write(file, &size, buffer);
    *written = size;
    // A short write is a failed one: the file does not hold what was asked.
    if (EFI_ERROR(status) || size != length)
        return 0;
    return length;
}

void FreeDirectoryListing(DIRECTORY_LISTING* listing)
{
    if (!listing)
        return;
    FreeTexts(listing->Names, listing->Count);
    FreePoolBuffer(listing->IsFolder);
    FreePoolBuffer(listing->Sizes);
    FreePoolBuffer(listing->Times);
    FreePoolBuffer(listing);
}

// Returns a listing that the caller frees with FreeDirectoryListing, or null when the folder does
// not open or memory runs out. Folders are listed whatever the patterns, files when their name
// contains one of the two; a folder with no match gives an empty listing.
DIRECTORY_LISTING* ReadVolumeDirectory(const VOLUME_LIST& list, const char16_t* folder, const char16_t* pattern1,
                                       const char16_t* pattern2)
{
    if (!list.Count)
        return nullptr;
    EFI_FILE_PROTOCOL* directory = OpenVolumeFile(list, folder, EFI_FILE_MODE_READ);
    if (!directory)
        return nullptr;
    auto* listing = static_cast<DIRECTORY_LISTING*>(AllocZeroedPool(sizeof(DIRECTORY_LISTING)));
    size_t bufferSize = DirectoryEntrySize;
    Owned<uint8_t> buffer{static_cast<uint8_t*>(AllocZeroedPool(bufferSize))};
    uint64_t capacity = 0;
    bool failed = !listing || !buffer;
    while (!failed) {
        size_t size = bufferSize;
        EFI_STATUS status = directory->Read(directory, &size, buffer.get());
        if (status == EFI_BUFFER_TOO_SMALL || size > bufferSize) {
            // The same entry is read again below, as a read that finds the buffer too small does
            // not move on in the directory. The extra character lies beyond the size given to
            // Read.
            buffer.reset(static_cast<uint8_t*>(AllocZeroedPool(size + sizeof(char16_t))));
            if (!buffer) {
                failed = true;
                break;
            }
            bufferSize = size;
            status = directory->Read(directory, &size, buffer.get());
        }
        // At the end of the directory Read gives a size of zero, which falls under this minimum.
        // The minimum also leaves room for the closing null written below.
        if (EFI_ERROR(status) || size < offsetof(EFI_FILE_INFO, FileName) + sizeof(char16_t))
            break;
        auto* info = reinterpret_cast<EFI_FILE_INFO*>(buffer.get());
        // The name ends inside what was read, whatever the entry says.
        reinterpret_cast<char16_t*>(buffer.get())[size / sizeof(char16_t) - 1] = 0;
        const WideView name = ViewOf(info->FileName);
        if (name == u".")
            continue;
        const bool folderEntry = (info->Attribute & EFI_FILE_DIRECTORY) != 0;
        if (!folderEntry && !Contains(info->FileName, pattern1) && !Contains(info->FileName, pattern2))
            continue;
        failed = !AppendEntry(*listing, *info, capacity);
    }
    directory->Close(directory);
    if (failed) {
        FreeDirectoryListing(listing);
        return nullptr;
    }
    return listing;
}
