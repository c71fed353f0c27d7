#include "common/device_path.h"

#include "common/byte_reader.h"
#include "common/byte_writer.h"
#include "common/format.h"
#include "common/services.h"

#include <initializer_list>

namespace {

ByteSpan NodesOf(const DevicePath* path)
{
    size_t size = 0;
    for (const DevicePath& node : DevicePathNodes{path})
        size += node.Length;
    return {reinterpret_cast<const uint8_t*>(path), size};
}

OwnedDevicePath Assemble(std::initializer_list<ByteSpan> pieces)
{
    size_t size = sizeof(EndOfDevicePath);
    for (const ByteSpan piece : pieces)
        size += piece.size();
    Bytes bytes;
    if (!bytes.Resize(size))
        return {};
    ByteWriter writer{bytes};
    for (const ByteSpan piece : pieces)
        writer.WriteBytes(piece);
    writer.Write(EndOfDevicePath);
    return OwnedDevicePath{reinterpret_cast<DevicePath*>(bytes.Release())};
}

WideString DescribePartition(const HARDDRIVE_DEVICE_PATH& partition)
{
    ByteReader signature{partition.Signature};
    if (partition.SignatureType == SIGNATURE_TYPE_GUID)
        return FormatText(u"HD(Part%d,Sig%g)", +partition.PartitionNumber, signature.Read<EFI_GUID>());
    return FormatText(u"HD(Part%d,Sig%08X)", +partition.PartitionNumber, signature.Read<uint32_t>());
}

WideString DescribeNode(const DevicePath& node)
{
    constexpr uint16_t pnpVendor = 0x41D0;
    if (const auto* pci = NodeAs<PCI_DEVICE_PATH>(&node))
        return FormatText(u"Pci(%X|%X)", pci->Device, pci->Function);
    if (const auto* vendor = NodeAs<VENDOR_DEVICE_PATH>(&node))
        return FormatText(u"VenHw(%g)", vendor->Guid);
    if (const auto* acpi = NodeAs<ACPI_HID_DEVICE_PATH>(&node)) {
        if (static_cast<uint16_t>(acpi->Hid) == pnpVendor)
            return FormatText(u"Acpi(PNP%04X,%X)", acpi->Hid >> 16, +acpi->Uid);
        return FormatText(u"Acpi(%08X,%X)", +acpi->Hid, +acpi->Uid);
    }
    if (const auto* ata = NodeAs<ATAPI_DEVICE_PATH>(&node))
        return FormatText(u"Ata(%a,%a)", ata->PrimarySecondary ? "Secondary" : "Primary",
                          ata->SlaveMaster ? "Slave" : "Master");
    if (const auto* usb = NodeAs<USB_DEVICE_PATH>(&node))
        return FormatText(u"Usb(%X,%X)", usb->ParentPortNumber, usb->InterfaceNumber);
    if (const auto* sata = NodeAs<SATA_DEVICE_PATH>(&node))
        return FormatText(u"Sata(%X,%X,%X)", +sata->HbaPortNumber, +sata->PortMultiplierPortNumber, +sata->Lun);
    if (const auto* partition = NodeAs<HARDDRIVE_DEVICE_PATH>(&node))
        return DescribePartition(*partition);
    if (const auto* file = NodeAs<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>(&node))
        return FormatText(u"FvFile(%g)", file->FvFileName);
    if (node.Type == MEDIA_DEVICE_PATH && node.SubType == MEDIA_FILEPATH_DP)
        return ReadWideString(NodeData(node));
    if (node.Type == MEDIA_DEVICE_PATH && node.SubType == MEDIA_CDROM_DP)
        return FormatText(u"CDROM(Entry%X)", ByteReader{NodeData(node)}.Read<uint32_t>());
    if (node.Type == MESSAGING_DEVICE_PATH && node.SubType == MSG_MAC_ADDR_DP) {
        ByteReader address{NodeData(node)};
        const auto high = address.ReadBig<uint32_t>();
        return FormatText(u"Mac(%08X%04X)", high, address.ReadBig<uint16_t>());
    }
    return FormatText(u"Path(%d,%d)", node.Type, node.SubType);
}

} // namespace

const DevicePath* ParseDevicePath(ByteSpan bytes)
{
    ByteReader reader{bytes};
    for (;;) {
        const auto node = reader.Read<DevicePath>();
        if (node.Length < sizeof(node) || !reader.Skip(node.Length - sizeof(node)).Ok())
            return nullptr;
        if (IsEndNode(&node))
            return reinterpret_cast<const DevicePath*>(bytes.data());
    }
}

const DevicePath* FindNode(const DevicePath* path, uint8_t type, uint8_t subType)
{
    for (const DevicePath& node : DevicePathNodes{path}) {
        if (node.Type == type && node.SubType == subType)
            return &node;
    }
    return nullptr;
}

const DevicePath* LastNode(const DevicePath* path)
{
    const DevicePath* last = nullptr;
    for (const DevicePath& node : DevicePathNodes{path})
        last = &node;
    return last;
}

ByteSpan DevicePathBytes(const DevicePath* path)
{
    const ByteSpan nodes = NodesOf(path);
    return {nodes.data(), path ? nodes.size() + sizeof(EndOfDevicePath) : 0};
}

bool SameDevicePath(const DevicePath* a, const DevicePath* b)
{
    return std::ranges::equal(NodesOf(a), NodesOf(b));
}

OwnedDevicePath CloneDevicePath(const DevicePath* path)
{
    return Assemble({NodesOf(path)});
}

OwnedDevicePath JoinDevicePaths(const DevicePath* first, const DevicePath* second)
{
    return Assemble({NodesOf(first), NodesOf(second)});
}

OwnedDevicePath JoinDevicePathNode(const DevicePath* path, const DevicePath& node)
{
    return Assemble({NodesOf(path), BytesOf(node), NodeData(node)});
}

OwnedDevicePath BuildFileDevicePath(EFI_HANDLE device, WideView fileName)
{
    constexpr char16_t terminator = 0;
    const size_t length = sizeof(DevicePath) + (fileName.size() + 1) * sizeof(char16_t);
    if (length > UINT16_MAX)
        return {};
    const DevicePath header{MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, static_cast<uint16_t>(length)};
    const DevicePath* devicePath = device ? HandleProtocol<DevicePath>(device) : nullptr;
    return Assemble({NodesOf(devicePath), BytesOf(header), BytesOfRange(fileName), BytesOf(terminator)});
}

WideString DescribeDevicePath(const DevicePath* path)
{
    auto text = WideString::Copy({});
    for (const DevicePath& node : DevicePathNodes{path}) {
        const WideString description = DescribeNode(node);
        if (!description || (&node != path && !text.Append(u'/')) || !text.Append(description))
            return {};
    }
    return text;
}
