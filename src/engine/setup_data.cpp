#include "engine/setup_data.h"

#include "common/byte_reader.h"
#include "common/device_path.h"
#include "common/firmware_files.h"
#include "common/services.h"
#include "uefi/loaded_image.h"

StaticSetupData SetupData;

namespace {

constexpr EFI_GUID SetupDataTag = "FE612B72-203C-47B1-8560-A66D946EB371"_guid;

class Blob {
public:
    explicit Blob(WritableByteSpan bytes) : bytes{bytes} {}

    // Null unless `size` bytes lie there, aligned for the record.
    template <typename Record>
    Record* At(size_t offset, size_t size = sizeof(Record)) const
    {
        const bool inside = offset % alignof(Record) == 0 && ByteReader{bytes}.Seek(offset).Skip(size).Ok();
        return inside ? reinterpret_cast<Record*>(bytes.data() + offset) : nullptr;
    }

    template <typename Record>
    EFI_STATUS ReadList(size_t listOffset, size_t base, Vector<Record*>& records) const
    {
        records.Clear();
        ByteReader list{bytes};
        for (auto count = list.Seek(listOffset).Read<uint32_t>(); count > 0; --count) {
            auto* record = At<Record>(base + list.Read<uint32_t>());
            if (!list.Ok() || !record)
                return EFI_VOLUME_CORRUPTED;
            if (!records.Append(record))
                return EFI_OUT_OF_RESOURCES;
        }
        return list.Ok() ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED;
    }

    bool HoldsControlsOf(const SETUP_PAGE_RECORD& page, size_t controlTable) const
    {
        const auto listOffset =
            static_cast<size_t>(reinterpret_cast<const uint8_t*>(page.controlOffsets) - bytes.data());
        return At<uint32_t>(listOffset, page.controlCount * sizeof(uint32_t)) &&
               std::all_of(page.controlOffsets, page.controlOffsets + page.controlCount, [&](uint32_t offset) {
                   const auto* control = At<SETUP_CONTROL_RECORD>(controlTable + offset);
                   return control && At<SETUP_CONTROL_RECORD>(controlTable + offset, control->Size());
               });
    }

private:
    WritableByteSpan bytes;
};

EFI_STATUS ReadLists(const Blob& blob, const SETUP_DATA_HEADER& header, StaticSetupData& data)
{
    EFI_STATUS status = blob.ReadList(header.pageListOffset, 0, data.pages);
    if (!EFI_ERROR(status))
        status = blob.ReadList(header.variableListOffset, header.variableListOffset, data.variables);
    if (!EFI_ERROR(status))
        status = blob.ReadList(header.specialControlListOffset, header.specialControlListOffset, data.specialControls);
    if (!EFI_ERROR(status))
        status = blob.ReadList(header.formSetListOffset, header.formSetListOffset, data.formSets);
    return status;
}

} // namespace

EFI_STATUS LoadSetupData(EFI_HANDLE image)
{
    const auto* loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image);
    const auto* volume = loaded ? HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(loaded->DeviceHandle) : nullptr;
    const auto* file = volume ? NodeAs<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>(loaded->FilePath) : nullptr;
    if (!file)
        return EFI_UNSUPPORTED;

    for (size_t instance = 0;; ++instance) {
        Bytes section;
        const EFI_STATUS status =
            ReadFvSection(*volume, file->FvFileName, EFI_SECTION_FREEFORM_SUBTYPE_GUID, instance, section);
        if (EFI_ERROR(status))
            return status;
        if (ByteReader{section}.Read<EFI_GUID>() == SetupDataTag) {
            SetupData.section = std::move(section);
            return EFI_SUCCESS;
        }
    }
}

EFI_STATUS LocateSetupTables(StaticSetupData& data)
{
    const Blob blob{std::span{data.section}.subspan(std::min(sizeof(SetupDataTag), data.section.size()))};
    const auto* header = blob.At<SETUP_DATA_HEADER>(0);
    if (!header)
        return EFI_VOLUME_CORRUPTED;
    if (const EFI_STATUS status = ReadLists(blob, *header, data); EFI_ERROR(status))
        return status;

    const size_t lengthsSize = header->specialControlListOffset - header->packageLengthsOffset;
    const auto* lengths = blob.At<FORMS_PACKAGE_LENGTH>(header->packageLengthsOffset, lengthsSize);
    data.rootFormSetGuid = header->rootFormSetGuid;
    data.frameStrings = blob.At<SETUP_FRAME_STRINGS>(header->frameStringsOffset);
    data.controlTable = blob.At<uint8_t>(header->controlTableOffset, 0);
    data.packageLengths = {lengths, lengths ? lengthsSize / sizeof(*lengths) : 0};

    const auto isSound = [&](const SETUP_PAGE_RECORD* page) {
        return page->formSetIndex < data.formSets.size() && blob.HoldsControlsOf(*page, header->controlTableOffset);
    };
    const bool complete = data.frameStrings && data.controlTable && !data.pages.empty() &&
                          data.packageLengths.size() + 1 >= data.formSets.size() &&
                          std::ranges::all_of(data.pages, isSound);
    return complete ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED;
}
