#include "engine/forms/config_strings.h"

#include "common/device_path.h"
#include "common/format.h"
#include "common/services.h"
#include "engine/forms/hii_access.h"

namespace {

constexpr char16_t UpperDigits[] = u"0123456789ABCDEF";
constexpr char16_t LowerDigits[] = u"0123456789abcdef";

// Appends `count` digits of `number`, most significant first.
bool AppendDigits(WideString& text, uint64_t number, size_t count, const char16_t* digits)
{
    for (size_t i = count; i > 0; --i) {
        if (!text.Append(digits[(number >> (4 * (i - 1))) & 0xF]))
            return false;
    }
    return true;
}

size_t HexRun(WideView text)
{
    size_t length = 0;
    while (length < text.size() && HexDigitValue(text[length]) >= 0)
        ++length;
    return length;
}

} // namespace

WideString EncodeConfigHex(ByteSpan bytes, size_t digits)
{
    auto text = WideString::Copy(u"");
    for (size_t i = digits; text && i > 0; --i) {
        const size_t byte = (i - 1) / 2;
        const uint8_t value = byte < bytes.size() ? bytes[byte] : 0;
        if (!text.Append(UpperDigits[(i - 1) % 2 ? value >> 4 : value & 0xF]))
            return {};
    }
    return text;
}

WideString EncodeConfigBuffer(ByteSpan bytes)
{
    auto text = WideString::Copy(u"");
    for (const uint8_t byte : bytes) {
        if (!AppendDigits(text, byte, 2, LowerDigits))
            return {};
    }
    return text;
}

WideString EncodeConfigString(WideView text)
{
    auto encoded = WideString::Copy(u"");
    for (const char16_t c : text) {
        if (!AppendDigits(encoded, c, 4, LowerDigits))
            return {};
    }
    return encoded;
}

WideString EncodeConfigValue(ByteSpan bytes)
{
    if (bytes.size() <= sizeof(uint64_t))
        return EncodeConfigHex(bytes, 2 * bytes.size());
    auto encoded = WideString::Copy(u"");
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (c == 0)
            break;
        if (!AppendDigits(encoded, c, 4, UpperDigits))
            return {};
    }
    return encoded;
}

Bytes DecodeConfigNumber(WideView digits)
{
    digits = digits.substr(0, HexRun(digits));
    Bytes number;
    if (!number.Resize((digits.size() + 1) / 2))
        return {};
    for (size_t i = 0; i < digits.size(); ++i) {
        const size_t fromEnd = digits.size() - 1 - i;
        number[fromEnd / 2] |= static_cast<uint8_t>(HexDigitValue(digits[i]) << (fromEnd % 2 ? 4 : 0));
    }
    return number;
}

WideString DecodeConfigString(WideView digits)
{
    digits = digits.substr(0, HexRun(digits));
    auto text = WideString::WithRoomFor(digits.size() / 4);
    for (size_t i = 0; text && i + 4 <= digits.size(); i += 4) {
        uint16_t c = 0;
        for (size_t j = 0; j < 4; ++j)
            c = static_cast<uint16_t>(c << 4 | HexDigitValue(digits[i + j]));
        text.Data()[i / 4] = c;
    }
    return text;
}

EFI_STATUS BuildConfigHeader(const EFI_GUID& vendor, const char16_t* name, EFI_HANDLE driver, WideString& header)
{
    const auto* path = HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(driver);
    if (!path)
        return EFI_NOT_FOUND;
    const WideString guid = EncodeConfigBuffer(BytesOf(vendor));
    const WideString encodedName = EncodeConfigString(ViewOf(name));
    const WideString encodedPath = EncodeConfigBuffer(DevicePathBytes(path));
    auto built = FormatText(u"GUID=%s&NAME=%s&PATH=%s", guid, encodedName, encodedPath);
    if (!guid || !encodedName || !encodedPath || !built)
        return EFI_OUT_OF_RESOURCES;
    header = std::move(built);
    return EFI_SUCCESS;
}

EFI_STATUS BuildVariableConfigRequest(const SETUP_VARIABLE_RECORD& variable, WideString& request)
{
    if (const EFI_STATUS status = LocateHiiProtocols(); EFI_ERROR(status))
        return status;
    EFI_HANDLE driver = nullptr;
    if (const EFI_STATUS status = Hii.database->GetPackageListHandle(Hii.database, variable.handle, &driver);
        EFI_ERROR(status))
        return status;
    const auto name = WideString::Copy(ViewOf(variable.name, std::size(variable.name)));
    if (!name)
        return EFI_OUT_OF_RESOURCES;
    return BuildConfigHeader(variable.guid, name.CStr(), driver, request);
}

EFI_STATUS AppendOffsetWidth(WideString& request, uint64_t offset, uint64_t width)
{
    const WideString element = FormatText(u"&OFFSET=%lx&WIDTH=%lx", offset, width);
    return element && request.Append(element.View()) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

WideString FindStorageName(WideView answer, const EFI_GUID& vendor)
{
    constexpr WideView GuidKey = u"GUID=";
    constexpr WideView NameKey = u"&NAME=";
    const WideString wanted = EncodeConfigBuffer(BytesOf(vendor));
    if (!wanted)
        return {};
    WideString found;
    for (size_t at = answer.find(GuidKey); at != WideView::npos; at = answer.find(GuidKey, at + 1)) {
        if (at != 0 && answer[at - 1] != u'&')
            continue;
        const WideView block = answer.substr(at + GuidKey.size());
        const WideView guid = block.substr(0, HexRun(block));
        const WideView rest = block.substr(guid.size());
        if (!EqualIgnoringCase(guid, wanted.View()) || !rest.starts_with(NameKey))
            continue;
        const WideView digits = rest.substr(NameKey.size(), HexRun(rest.substr(NameKey.size())));
        // Values by name carry no block of bytes; those are not storage that a buffer varstore stands for.
        const WideView elements = rest.substr(NameKey.size() + digits.size());
        const size_t next = elements.find(GuidKey);
        if (digits.empty() || digits.size() % 4 || elements.substr(0, next).find(u"&OFFSET=") == WideView::npos)
            continue;
        WideString name = DecodeConfigString(digits);
        if (!name)
            return {};
        // A name that holds a terminator names no variable.
        if (name.View().size() != digits.size() / 4)
            continue;
        if (found && found.View() != name.View())
            return {};
        found = std::move(name);
    }
    return found;
}

EFI_STATUS CheckConfigResponse(WideView response, bool nameValue)
{
    if (!response.starts_with(u"GUID="))
        return EFI_NOT_FOUND;
    constexpr WideView Keys[] = {u"&NAME=", u"&PATH=", u"&OFFSET=", u"&WIDTH=", u"&VALUE="};
    size_t from = 0;
    for (const WideView key : std::span{Keys}.first(nameValue ? 2 : std::size(Keys))) {
        from = response.find(key, from);
        if (from == WideView::npos)
            return EFI_NOT_FOUND;
        from += key.size();
    }
    return EFI_SUCCESS;
}

EFI_STATUS DecodeConfigStringBuffer(WideView digits, size_t width, Bytes& value)
{
    Bytes decoded;
    if (width <= sizeof(uint64_t)) {
        decoded = DecodeConfigNumber(digits);
    } else {
        const WideString text = DecodeConfigString(digits);
        if (text && !decoded.AppendRange(BytesOfRange(text.View())))
            return EFI_OUT_OF_RESOURCES;
    }
    if (!decoded.Resize(width))
        return EFI_OUT_OF_RESOURCES;
    value = std::move(decoded);
    return EFI_SUCCESS;
}
