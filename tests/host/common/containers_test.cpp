#include "common/byte_reader.h"
#include "common/device_path.h"
#include "common/hob_list.h"
#include "common/services.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/memory.h"
#include "tests/host/support/test.h"

TEST_CASE("containers keep their content when memory runs out and free it in the end")
{
    const size_t blocks = sim::PoolBlockCount();
    {
        Vector<WideString> texts;
        REQUIRE(texts.Append(WideString::Copy(u"first")));
        auto second = WideString::Copy(u"second");
        sim::FailAllocations(0, 2);
        CHECK(!texts.Insert(0, std::move(second)));
        CHECK(!texts[0].Append(u" and more"));
        REQUIRE(texts.size() == 1);
        CHECK(texts[0] == u"first");

        texts[0].Truncate(3);
        CHECK(texts[0].Append(u"m"));
        CHECK(texts[0] == u"firm");
        CHECK(!texts.Resize(SIZE_MAX));
    }
    CHECK(sim::PoolBlockCount() == blocks);
}

TEST_CASE("a byte reader fails for good at its end")
{
    constexpr uint8_t bytes[] = {1, 2, 3, 4, 5};
    ByteReader reader{bytes};
    CHECK(reader.ReadBig<uint16_t>() == 0x0102);
    CHECK(reader.Read<uint16_t>() == 0x0403);
    CHECK(reader.Read<uint16_t>() == 0);
    CHECK(reader.Seek(0).Read<uint8_t>() == 0);
    CHECK(!reader.Ok());
}

TEST_CASE("device paths are joined and described and damaged ones refused")
{
    const PCI_DEVICE_PATH pci{NodeHeader<PCI_DEVICE_PATH>(), 2, 0x1F};
    const auto path =
        JoinDevicePaths(JoinDevicePathNode(nullptr, pci.Header).get(), BuildFileDevicePath(nullptr, u"\\a.efi").get());
    CHECK(DescribeDevicePath(path.get()) == u"Pci(1F|2)/\\a.efi");

    const ByteSpan bytes = DevicePathBytes(path.get());
    CHECK(ParseDevicePath(bytes) == path.get());
    for (size_t size = 0; size < bytes.size(); ++size)
        CHECK(!ParseDevicePath(bytes.first(size)));
    path->Length = 0;
    CHECK(!ParseDevicePath(bytes));
}

TEST_CASE("the boot mode is read from the first hand-off block, and is an ordinary boot without one")
{
    sim::StartBoard();
    CHECK(!FindHobList());
    CHECK(GetBootMode() == BOOT_WITH_FULL_CONFIGURATION);

    // As the early phase leaves it: the hand-off block first, its boot mode at byte 12.
    alignas(8) uint8_t hobs[sizeof(EFI_HOB_HANDOFF_INFO_TABLE)]{};
    const uint32_t flashUpdate = 18;
    std::memcpy(hobs + 12, &flashUpdate, sizeof(flashUpdate));
    REQUIRE(BootServices->InstallConfigurationTable(&EFI_HOB_LIST_GUID, hobs) == EFI_SUCCESS);
    CHECK(FindHobList() == static_cast<const void*>(hobs));
    CHECK(GetBootMode() == 18);
}
