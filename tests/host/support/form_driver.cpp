/*
 * Plays a driver with forms for the tests: it installs a device path and a configuration access
 * protocol on a handle and can publish package lists for it. Requests are answered from a byte
 * buffer when they name an offset and a width, and from a map of strings when they name a field.
 * Requests, routed configurations and callbacks are recorded in the driver object for a test to
 * look at. The three protocol functions find that object again from the access pointer they are
 * called with.
 */
#include "tests/host/support/form_driver.h"

#include "common/device_path.h"
#include "common/services.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/memory.h"
#include "uefi/hii_database.h"

namespace sim {
namespace {

// Packed so that the end node follows the vendor node without a gap, since a device path is walked
// by the length of each node.
struct [[gnu::packed]] VendorPath {
    VENDOR_DEVICE_PATH vendor;
    EFI_DEVICE_PATH_PROTOCOL end;
};

FormDriver& DriverOf(const EFI_HII_CONFIG_ACCESS_PROTOCOL* access)
{
    // The cast holds only while access is the first member of FormDriver, so that both share one
    // address.
    return *reinterpret_cast<FormDriver*>(const_cast<EFI_HII_CONFIG_ACCESS_PROTOCOL*>(access));
}

std::u16string_view Field(std::u16string_view text, std::u16string_view key)
{
    // Takes the first occurrence of the key and stops before the next ampersand. With OFFSET=0 and
    // WIDTH=2 in the text, the width key gives 2. A missing key gives an empty view, which Hex
    // turns into 0.
    const auto at = text.find(key);
    if (at == std::u16string_view::npos)
        return {};
    const auto rest = text.substr(at + key.size());
    return rest.substr(0, rest.find(u'&'));
}

uint64_t Hex(std::u16string_view digits)
{
    uint64_t value = 0;
    for (const char16_t c : digits)
        value = value << 4 | static_cast<uint64_t>(HexDigitValue(c));
    return value;
}

char16_t* ToPool(const std::u16string& text)
{
    // The size is in bytes: two for each character and two for the terminator, which c_str
    // guarantees. The copy comes from the pool because the caller of the protocol frees it.
    return static_cast<char16_t*>(CopyToPool({reinterpret_cast<const uint8_t*>(text.c_str()), 2 * text.size() + 2}));
}

// The header up to the first element: "GUID=...&NAME=...&PATH=...".
std::u16string HeaderOf(std::u16string_view request)
{
    // The second search starts one past the ampersand before PATH, so it finds the one that ends
    // the path. If nothing follows the path, the whole text is the header.
    const auto path = request.find(u"&PATH=");
    return std::u16string{request.substr(0, request.find(u'&', path + 1))};
}

// `count` lower-case digits of the number, most significant first.
std::u16string Digits(uint64_t number, size_t count)
{
    constexpr char16_t digits[] = u"0123456789abcdef";
    std::u16string text;
    // Short numbers get leading zeros and digits above the count are dropped, so 0x2a gives 002a
    // with four digits and 2a with two.
    for (size_t i = count; i > 0; --i)
        text += digits[(number >> (4 * (i - 1))) & 0xF];
    return text;
}

// GUID and path are written in memory order, unlike a VALUE, which is one number with its highest
// byte first.
std::u16string BytesInOrder(ByteSpan bytes)
{
    std::u16string text;
    for (const uint8_t byte : bytes)
        text += Digits(byte, 2);
    return text;
}

std::u16string ServedHeader(const FormDriver& driver)
{
    std::u16string name;
    // Each character of the name takes four digits, so A becomes 0041.
    for (const char16_t c : driver.servedName)
        name += Digits(c, 4);
    return u"GUID=" + BytesInOrder(BytesOf(ifr::TestVendor)) + u"&NAME=" + name + u"&PATH=" +
           BytesInOrder(DevicePathBytes(HandleProtocol<DevicePath>(driver.handle)));
}

// A driver that serves its store under a name of its own refuses a header that names another.
bool ServesHeader(const FormDriver& driver, std::u16string_view header)
{
    // With no served name set, every header is accepted.
    return driver.servedName.empty() || header.starts_with(ServedHeader(driver));
}

EFI_STATUS ExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL* access, const char16_t* request,
                         const char16_t** progress, char16_t** results)
{
    auto& driver = DriverOf(access);
    // Without a request the answer covers the whole store as one block. The bytes are added from
    // last to first, because the value is a single number and the store is little-endian. A driver
    // without a served name only counts the question and has nothing to give.
    if (!request) {
        ++driver.askedForAll;
        if (driver.servedName.empty())
            return EFI_NOT_FOUND;
        std::u16string whole;
        for (size_t i = driver.buffer.size(); i > 0; --i)
            whole += Digits(driver.buffer[i - 1], 2);
        *results =
            ToPool(ServedHeader(driver) + u"&OFFSET=0&WIDTH=" + Digits(driver.buffer.size(), 4) + u"&VALUE=" + whole);
        return EFI_SUCCESS;
    }
    const std::u16string_view text = request;
    driver.extracted.emplace_back(text);
    *progress = request;
    const std::u16string header = HeaderOf(text);
    // Without an offset the element is a field name, and all that follows the header is taken as
    // that one name. The header itself is not compared with the served one here.
    if (text.find(u"&OFFSET=") == std::u16string_view::npos) {
        const auto name = std::u16string{text.substr(header.size() + 1)};
        const auto found = driver.named.find(name);
        if (found == driver.named.end())
            return EFI_NOT_FOUND;
        *results = ToPool(header + u"&" + name + u"=" + found->second);
        return EFI_SUCCESS;
    }
    if (!ServesHeader(driver, header))
        return EFI_NOT_FOUND;
    const uint64_t offset = Hex(Field(text, u"&OFFSET="));
    const uint64_t width = Hex(Field(text, u"&WIDTH="));
    // Checked before the loop indexes the buffer. A block that ends exactly at the end of the
    // buffer is still allowed.
    if (offset + width > driver.buffer.size())
        return EFI_INVALID_PARAMETER;
    std::u16string value;
    // Runs from the highest byte down, so the stored bytes 34 12 are answered as 1234.
    for (size_t i = width; i > 0; --i) {
        constexpr char16_t digits[] = u"0123456789abcdef";
        value += digits[driver.buffer[offset + i - 1] >> 4];
        value += digits[driver.buffer[offset + i - 1] & 0xF];
    }
    *results = ToPool(std::u16string{text} + u"&VALUE=" + value);
    return EFI_SUCCESS;
}

EFI_STATUS RouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL* access, const char16_t* configuration,
                       const char16_t** progress)
{
    auto& driver = DriverOf(access);
    const std::u16string_view text = configuration;
    driver.routed.emplace_back(text);
    *progress = configuration;
    // The configuration is recorded above before this refusal, so a test can also see what was
    // sent to a driver set up to fail.
    if (EFI_ERROR(driver.routeStatus))
        return driver.routeStatus;
    const std::u16string header = HeaderOf(text);
    if (text.find(u"&OFFSET=") == std::u16string_view::npos) {
        const auto pair = text.substr(header.size() + 1);
        const auto equals = pair.find(u'=');
        // The value ends at the next ampersand. If there is none, the count becomes very large and
        // substr cuts it at the end of the text.
        driver.named[std::u16string{pair.substr(0, equals)}] =
            std::u16string{pair.substr(equals + 1, pair.find(u'&', equals) - equals - 1)};
        return EFI_SUCCESS;
    }
    if (!ServesHeader(driver, header))
        return EFI_NOT_FOUND;
    const uint64_t offset = Hex(Field(text, u"&OFFSET="));
    const uint64_t width = Hex(Field(text, u"&WIDTH="));
    const auto value = Field(text, u"&VALUE=");
    // The value must have two digits for each byte, because the loop below counts back from its
    // end by the width.
    if (offset + width > driver.buffer.size() || value.size() != 2 * width)
        return EFI_INVALID_PARAMETER;
    // The last two digits go to the first byte: 1234 at width 2 stores 34 and then 12, the reverse
    // of ExtractConfig.
    for (size_t i = 0; i < width; ++i)
        driver.buffer[offset + i] = static_cast<uint8_t>(Hex(value.substr(value.size() - 2 * (i + 1), 2)));
    return EFI_SUCCESS;
}

EFI_STATUS Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* access, EFI_BROWSER_ACTION action, EFI_QUESTION_ID question,
                    uint8_t type, EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request)
{
    auto& driver = DriverOf(access);
    CallbackCall call{action, question, type, value ? value->u64 : 0, {}};
    // The text is looked up during the call, since the string under this id may be changed later.
    if (value && type == EFI_IFR_TYPE_STRING)
        call.text = TextOf(driver.hii, value->string);
    // Numeric types 0 to 3 are 1, 2, 4 and 8 bytes wide, and bits above that width are masked off:
    // type 1 keeps 0xFFFF. Type 3 needs its own branch because shifting a 64-bit number by 64 is
    // undefined.
    if (type <= EFI_IFR_TYPE_NUM_SIZE_64 && value)
        call.value = value->u64 & (type == 3 ? ~0ull : (1ull << (8 << type)) - 1);
    // The answer runs before the call is recorded, so while it runs the list holds only earlier
    // calls.
    const EFI_STATUS status = driver.answer ? driver.answer(call, value, request) : EFI_SUCCESS;
    driver.calls.push_back(call);
    return status;
}

} // namespace

FormDriver::FormDriver(uint8_t instance) : access{ExtractConfig, RouteConfig, Callback}
{
    auto* own = new VendorPath{{{HARDWARE_DEVICE_PATH, HW_VENDOR_DP, sizeof(VENDOR_DEVICE_PATH)}, ifr::TestVendor},
                               EndOfDevicePath};
    // The instance number replaces the last byte of the GUID, so that drivers with different
    // numbers have different device paths.
    own->vendor.Guid.Data4[7] = instance;
    path = own;
    InstallProtocol(handle, EFI_DEVICE_PATH_PROTOCOL::Guid, path);
    InstallProtocol(handle, EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid, &access);
}

FormDriver::~FormDriver()
{
    // The package list goes first, while the handle it was published for still has its protocols.
    // The path is freed last, because the firmware refers to it until it is uninstalled.
    if (published)
        Remove();
    BootServices->UninstallProtocolInterface(handle, &EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid, &access);
    BootServices->UninstallProtocolInterface(handle, &EFI_DEVICE_PATH_PROTOCOL::Guid, path);
    // The path pointer no longer carries the type it was allocated with, so it is cast back before
    // the delete.
    delete static_cast<VendorPath*>(path);
}

EFI_HII_HANDLE FormDriver::Publish(const std::vector<uint8_t>& packageList)
{
    const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    database->NewPackageList(database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(packageList.data()), handle,
                             &hii);
    // Success is judged by the handle alone, and the destructor relies on this flag to decide
    // whether there is a list to remove.
    published = hii != nullptr;
    return hii;
}

void FormDriver::Update(const std::vector<uint8_t>& packageList)
{
    const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    // The list is replaced under the handle that Publish obtained, so Publish has to come first.
    database->UpdatePackageList(database, hii,
                                reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(packageList.data()));
}

void FormDriver::Remove()
{
    const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    database->RemovePackageList(database, hii);
    // Cleared so that the destructor does not remove the same list again.
    published = false;
}

std::u16string TextOf(EFI_HII_HANDLE handle, EFI_STRING_ID id)
{
    const auto* list = FindPackageList(handle);
    if (!list)
        return {};
    // Only the en-US package is searched. An unknown handle or an id without an English text gives
    // an empty string.
    for (const auto& package : list->strings) {
        if (package.language == "en-US" && package.texts.contains(id))
            return package.texts.at(id);
    }
    return {};
}

} // namespace sim
