// Walking, checking, building and describing device paths.
#pragma once

#include "common/text.h"
#include "uefi/device_path.h"

using DevicePath = EFI_DEVICE_PATH_PROTOCOL;
using OwnedDevicePath = Owned<DevicePath>;

constexpr DevicePath EndOfDevicePath{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, sizeof(DevicePath)};

// The path at the start of outside bytes, or null unless every node lies inside them and an end node follows.
// Everything else here takes a path that the firmware made or that has passed this check; null is the empty path.
const DevicePath* ParseDevicePath(ByteSpan bytes);

inline bool IsEndNode(const DevicePath* node)
{
    return !node || node->Length < sizeof(DevicePath) ||
           (node->Type == END_DEVICE_PATH_TYPE && node->SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE);
}

inline const DevicePath* NextNode(const DevicePath* node)
{
    return reinterpret_cast<const DevicePath*>(reinterpret_cast<const uint8_t*>(node) + node->Length);
}

// What follows the node's header.
inline ByteSpan NodeData(const DevicePath& node)
{
    return {reinterpret_cast<const uint8_t*>(&node + 1), node.Length - sizeof(DevicePath)};
}

// for (const DevicePath& node : DevicePathNodes{path}), without the end node.
struct DevicePathNodes {
    const DevicePath* node;

    DevicePathNodes begin() const { return *this; }
    std::nullptr_t end() const { return nullptr; }
    bool operator!=(std::nullptr_t) const { return !IsEndNode(node); }
    void operator++() { node = NextNode(node); }
    const DevicePath& operator*() const { return *node; }
};

// The node as the given record, or null when it is of another kind or too short.
template <typename Node>
const Node* NodeAs(const DevicePath* node)
{
    const bool matches =
        node && node->Type == Node::Type && node->SubType == Node::SubType && node->Length >= sizeof(Node);
    return matches ? reinterpret_cast<const Node*>(node) : nullptr;
}

template <typename Node>
constexpr DevicePath NodeHeader()
{
    return {Node::Type, Node::SubType, sizeof(Node)};
}

// The first node of a kind, or null.
const DevicePath* FindNode(const DevicePath* path, uint8_t type, uint8_t subType);

template <typename Node>
const Node* FindNode(const DevicePath* path)
{
    return NodeAs<Node>(FindNode(path, Node::Type, Node::SubType));
}

const DevicePath* LastNode(const DevicePath* path);

// The whole path with its end node; empty for null.
ByteSpan DevicePathBytes(const DevicePath* path);
bool SameDevicePath(const DevicePath* a, const DevicePath* b);

// These give null when out of memory.
OwnedDevicePath CloneDevicePath(const DevicePath* path);
OwnedDevicePath JoinDevicePaths(const DevicePath* first, const DevicePath* second);
OwnedDevicePath JoinDevicePathNode(const DevicePath* path, const DevicePath& node);

// The path of a file on a device; with a null device, the file node alone.
OwnedDevicePath BuildFileDevicePath(EFI_HANDLE device, WideView fileName);

// For display, such as "Acpi(PNP0A03,0)/Pci(1F|2)/Sata(0,FFFF,0)".
WideString DescribeDevicePath(const DevicePath* path);
