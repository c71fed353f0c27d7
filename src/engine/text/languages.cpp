#include "engine/text/languages.h"

#include "common/services.h"
#include "common/variables.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "generated/string_ids.h"
#include "uefi/form_browser.h"
#include "uefi/hii_config_routing.h"
#include "uefi/hii_string.h"

Vector<LANGUAGE_ENTRY> LanguageTable;
SHARED_LANGUAGE_ENTRY* SharedLanguageTable;
size_t SharedLanguageCount;
char CurrentLanguageCode[40];

namespace {

constexpr std::string_view FallbackLanguage = "en-US";

// The layer's copy of "PlatformLang"; always an owned, terminated text once read.
AsciiString PlatformLangCopy;

template <typename Protocol>
Protocol* LocateOnce()
{
    static Protocol* found;
    if (!found)
        found = LocateProtocol<Protocol>();
    return found;
}

// Calls `each` with every code of a ';'-separated list, empty ones left out.
template <typename Each>
void ForEachCode(std::string_view list, Each each)
{
    while (!list.empty()) {
        const size_t end = std::min(list.find(';'), list.size());
        if (end > 0)
            each(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
}

AsciiString ReadCodeList(const char16_t* name)
{
    const Bytes value = ReadVariableToPool(name, EFI_GLOBAL_VARIABLE);
    return AsciiString::Copy(ViewOf(reinterpret_cast<const char*>(value.data()), value.size()));
}

bool AppendRow(std::string_view code)
{
    LANGUAGE_ENTRY row;
    row.code = AsciiString::Copy(code);
    row.wideCode = WidenString(code);
    return row.code && row.wideCode && LanguageTable.Append(std::move(row));
}

void NameRow(LANGUAGE_ENTRY& row)
{
    row.name = GetHiiString(OwnPackageList(), Str::LanguageName, row.wideCode.CStr());
    row.nameId = AddStringInAllLanguages(OwnPackageList(), row.name);
}

// How far a candidate and a supported entry agree: whether they match, and whether the candidate was used up.
struct LanguageMatch {
    bool matches;
    bool candidateConsumed;
};

LanguageMatch CompareLanguage(std::string_view candidate, std::string_view entry)
{
    candidate = candidate.substr(0, candidate.find(';'));
    size_t agreed = 0;
    bool dashReached = false;
    while (agreed < candidate.size()) {
        if (candidate[agreed] == '-')
            dashReached = true;
        if (agreed >= entry.size() || candidate[agreed] != entry[agreed])
            break;
        ++agreed;
    }
    const bool consumed = agreed == candidate.size();
    return {agreed > 0 && (dashReached || consumed), consumed};
}

} // namespace

void InitLanguageTable()
{
    AsciiString codes = ReadCodeList(u"PlatformLangCodes");
    if (codes.IsEmpty())
        codes = ReadCodeList(u"PlatformLang");
    if (codes.IsEmpty())
        codes = AsciiString::Copy(FallbackLanguage);

    LanguageTable.Reset();
    bool complete = !codes.IsEmpty();
    ForEachCode(codes, [&](std::string_view code) { complete = complete && AppendRow(code); });
    // Half a table would offer the user languages by the wrong index.
    if (!complete)
        LanguageTable.Reset();
    for (auto& row : LanguageTable)
        NameRow(row);
    PublishLanguageTable();
}

void PublishLanguageTable()
{
    static Vector<SHARED_LANGUAGE_ENTRY> rows;
    rows.Clear();
    for (const LANGUAGE_ENTRY& row : LanguageTable) {
        if (!rows.Append({row.code.CStr(), row.wideCode.CStr(), row.name ? row.name.CStr() : nullptr, row.nameId})) {
            rows.Clear();
            break;
        }
    }
    SharedLanguageTable = rows.empty() ? nullptr : rows.data();
    SharedLanguageCount = rows.size();
}

const char* GetCurrentPlatformLang(bool reread)
{
    if (!PlatformLangCopy || reread) {
        AsciiString read = ReadCodeList(u"PlatformLang");
        if (read.IsEmpty())
            read = AsciiString::Copy(FallbackLanguage);
        // When even that copy cannot be made, the old one stays.
        if (read)
            PlatformLangCopy = std::move(read);
    }
    return PlatformLangCopy ? PlatformLangCopy.CStr() : FallbackLanguage.data();
}

AsciiString GetSupportedLanguages(EFI_HII_HANDLE handle)
{
    const auto* strings = LocateOnce<EFI_HII_STRING_PROTOCOL>();
    if (!strings)
        return {};
    if (handle == OwnPackageList())
        handle = ProgramHiiHandle;
    size_t size = 0;
    if (strings->GetLanguages(strings, handle, nullptr, &size) != EFI_BUFFER_TOO_SMALL)
        return {};
    AsciiString languages = AsciiString::WithRoomFor(size);
    if (!languages || EFI_ERROR(strings->GetLanguages(strings, handle, languages.Data(), &size)))
        return {};
    return languages;
}

AsciiString FindBestLanguage(std::string_view supported, std::initializer_list<std::string_view> candidates)
{
    for (const std::string_view candidate : candidates) {
        if (!candidate.data())
            break;
        std::string_view recorded;
        bool found = false;
        bool stop = false;
        ForEachCode(supported, [&](std::string_view entry) {
            if (stop)
                return;
            const auto match = CompareLanguage(candidate, entry);
            if (match.matches) {
                recorded = entry;
                found = true;
            }
            stop = match.candidateConsumed;
        });
        if (found)
            return AsciiString::Copy(recorded);
    }
    return {};
}

EFI_STATUS GetStringInAnyLanguage(std::string_view supported, EFI_HII_HANDLE handle, EFI_STRING_ID id, size_t* size,
                                  char16_t* buffer)
{
    const auto* strings = LocateOnce<EFI_HII_STRING_PROTOCOL>();
    if (!strings)
        return EFI_NOT_FOUND;
    EFI_STATUS status = EFI_INVALID_LANGUAGE;
    bool answered = false;
    ForEachCode(supported, [&](std::string_view entry) {
        if (answered)
            return;
        const AsciiString language = AsciiString::Copy(entry);
        status = language ? strings->GetString(strings, language.CStr(), handle, id, buffer, size, nullptr)
                          : EFI_OUT_OF_RESOURCES;
        answered = status != EFI_INVALID_LANGUAGE;
    });
    return status;
}

void StripConfigValues(std::span<char16_t> config)
{
    constexpr WideView valueKey = u"&VALUE=";
    const WideView text = ViewOf(config.data(), config.size());
    size_t kept = 0;
    for (size_t at = 0; at < text.size();) {
        if (text.substr(at, valueKey.size()) == valueKey) {
            const size_t next = text.find(u'&', at + 1);
            at = next == WideView::npos ? text.size() : next;
            continue;
        }
        config[kept++] = text[at++];
    }
    std::fill(config.begin() + static_cast<ptrdiff_t>(kept), config.begin() + static_cast<ptrdiff_t>(text.size()),
              u'\0');
}

EFI_STATUS SetBrowserData(ByteSpan block, const EFI_GUID& vendor, const char16_t* name)
{
    const auto* browser = LocateOnce<EFI_FORM_BROWSER2_PROTOCOL>();
    const auto* routing = LocateOnce<EFI_HII_CONFIG_ROUTING_PROTOCOL>();
    if (!browser || !routing)
        return EFI_NOT_FOUND;

    size_t resultsSize = 0;
    EFI_STATUS status = browser->BrowserCallback(browser, &resultsSize, nullptr, true, &vendor, name);
    if (status != EFI_BUFFER_TOO_SMALL)
        return status;
    // The browser leaves out the header, which routing needs but which it ignores here.
    constexpr WideView header = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&";
    WideString request = WideString::WithRoomFor(header.size() + resultsSize / sizeof(char16_t));
    if (!request)
        return EFI_OUT_OF_RESOURCES;
    std::copy(header.begin(), header.end(), request.Data());
    status = browser->BrowserCallback(browser, &resultsSize, request.Data() + header.size(), true, &vendor, name);
    if (EFI_ERROR(status))
        return status;
    StripConfigValues({request.Data(), request.Length() + 1});

    char16_t* configuration = nullptr;
    const char16_t* progress = nullptr;
    status = routing->BlockToConfig(routing, request.CStr(), block.data(), block.size(), &configuration, &progress);
    if (!EFI_ERROR(status)) {
        WideString owned = WideString::Adopt(configuration);
        size_t size = (owned.Length() + 1) * sizeof(char16_t);
        status = browser->BrowserCallback(browser, &size, owned.Data(), false, &vendor, name);
    }
    return status;
}
