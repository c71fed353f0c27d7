#include "frontend/profiles/settings_report.h"

#include "common/format.h"
#include "common/pool.h"
#include "common/services.h"
#include "common/vector.h"
#include "engine/forms/conditions.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"
#include "engine/forms/setup_model.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/variables/variable_cache.h"
#include "frontend/dialogs/change_log.h"
#include "uefi/runtime_services.h"

#include <algorithm>
#include <cstring>

char16_t** ReportLines = nullptr;
size_t ReportLineCount = 0;
char16_t* SettingsReportText = nullptr;
size_t SettingsReportSize = 0;

namespace {

// Pages that hold no settings of their own: the exit, boot, security and information pages and their kin.
constexpr EFI_FORM_ID SkippedForms[] = {0x2762, 0x2715, 0x2761, 0x2736, 0x2729, 0x2726, 0x2727,
                                        0x2728, 0x2812, 0x2822, 0x272A, 0x272B, 0x2904};
constexpr uint32_t DynamicPageFlag = 0x20;
constexpr size_t LineCharacters = 99;
constexpr size_t TimeCharacters = 49;
constexpr char16_t ByteOrderMark = 0xFEFF;

// The setup's own form sets: the engine's, and those that the static setup data describes, which are the board's
// setup forms. Other drivers' forms are theirs to report.
bool OwnFormSet(const EFI_GUID& guid)
{
    if (guid == ENGINE_FORMSET_GUID)
        return true;
    const auto& statics = Model.statics.saved ? Model.statics.formSets : SetupData.formSets;
    return std::any_of(statics.begin(), statics.end(),
                       [&](const auto* record) { return record && record->guid == guid; });
}

bool PageTaken(const SETUP_PAGE_RECORD& page)
{
    if (!page.handle || page.formId == 0 || (page.flags & DynamicPageFlag))
        return false;
    if (page.formSetIndex >= SetupData.formSets.size() || !SetupData.formSets[page.formSetIndex])
        return false;
    if (!OwnFormSet(SetupData.formSets[page.formSetIndex]->guid))
        return false;
    return std::find(std::begin(SkippedForms), std::end(SkippedForms), page.formId) == std::end(SkippedForms);
}

bool ControlTaken(const SETUP_CONTROL_RECORD& control)
{
    switch (control.type) {
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Numeric:
    case ControlType::String:
        break;
    default:
        return false;
    }
    return IsListedSetting(control);
}

// The option whose value the setting holds; the first when none does.
size_t FindOptionIndex(const OptionList& options, uint64_t value)
{
    for (size_t i = 0; i < options.Count(); ++i)
        if (options.values[i] == value)
            return i;
    return 0;
}

WideString ValueText(const SETUP_CONTROL_RECORD& control)
{
    const uint16_t width = GetQuestionStorageWidth(control.questionOp);
    if (width == 0)
        return {};
    const bool isString = control.type == ControlType::String;
    const size_t room = isString ? width / 2 * 2 + 2 : std::max<size_t>(width, sizeof(uint64_t));
    Bytes value;
    if (!value.Resize(room) ||
        EFI_ERROR(GetControlValue(control.variableId, GetQuestionVarOffset(control), width, value.data())))
        return {};
    uint64_t number = 0;
    std::memcpy(&number, value.data(), std::min<size_t>(width, sizeof(number)));
    switch (control.type) {
    case ControlType::OneOf:
    case ControlType::CheckBox: {
        OptionList options;
        if (EFI_ERROR(GetOptionList(control, options)) || options.Count() == 0)
            return {};
        const EFI_HII_HANDLE package = control.IsCheckBox() ? OwnPackageList() : control.handle;
        return StripColorCodes(GetHiiString(package, options.ids[FindOptionIndex(options, number)]));
    }
    case ControlType::Numeric: {
        const bool numeric = control.questionOp && control.questionOp->OpCode == EFI_IFR_NUMERIC_OP;
        const uint8_t display = numeric ? OpField<uint8_t>(control.questionOp, IfrOffset::Flags) & 0x30 : 0x20;
        return StripColorCodes(FormatNumberText(display == 0x20 ? 16 : 10, number, width, numeric && display == 0));
    }
    case ControlType::String:
        return StripColorCodes(
            WideString::Copy(ViewOf(reinterpret_cast<const char16_t*>(value.data()), room / sizeof(char16_t))));
    default:
        return {};
    }
}

bool AppendReportLine(WideView line)
{
    WideString copy = WideString::Copy(line);
    auto* grown = static_cast<char16_t**>(AllocZeroedPool((ReportLineCount + 1) * sizeof(char16_t*)));
    if (!copy || !grown) {
        FreePoolBuffer(grown);
        return false;
    }
    if (ReportLines)
        std::memcpy(grown, ReportLines, ReportLineCount * sizeof(char16_t*));
    FreePoolBuffer(ReportLines);
    ReportLines = grown;
    ReportLines[ReportLineCount++] = copy.Release();
    return true;
}

void MakeReportText()
{
    FreePoolAndNull(SettingsReportText);
    SettingsReportSize = 0;
    EFI_TIME now{};
    if (RuntimeServices && RuntimeServices->GetTime)
        RuntimeServices->GetTime(&now, nullptr);
    char16_t time[TimeCharacters + 1] = {};
    FormatWideString(std::span{time}, u"[%04d/%02d/%02d %02d:%02d:%02d]", now.Year, now.Month, now.Day, now.Hour,
                     now.Minute, now.Second);
    Vector<char16_t> text;
    bool complete = text.Append(ByteOrderMark) && text.AppendRange(ViewOf(time)) && text.AppendRange(WideView{u"\r\n"});
    for (size_t i = 0; complete && i < ReportLineCount; ++i)
        complete = text.AppendRange(ViewOf(ReportLines[i])) && text.AppendRange(WideView{u"\r\n"});
    if (!complete)
        return;
    SettingsReportSize = text.size() * sizeof(char16_t);
    SettingsReportText = text.Release();
}

} // namespace

void BuildSettingsReport()
{
    for (const SETUP_PAGE_RECORD* page : SetupData.pages) {
        if (!page || !PageTaken(*page))
            continue;
        ForEachPageControl(*page, [](const SETUP_CONTROL_RECORD& control) {
            if (!ControlTaken(control))
                return true;
            const WideString prompt = ControlPromptText(control);
            const WideString value = ValueText(control);
            if (!prompt || !value)
                return true;
            char16_t line[LineCharacters + 1] = {};
            FormatWideString(std::span{line}, u"%s [%s]", prompt, value);
            return AppendReportLine(ViewOf(line));
        });
    }
    if (ReportLineCount > 0)
        MakeReportText();
}

void FreeSettingsReport()
{
    FreePoolAndNull(SettingsReportText);
    SettingsReportSize = 0;
    for (size_t i = 0; ReportLines && i < ReportLineCount; ++i)
        FreePoolBuffer(ReportLines[i]);
    FreePoolAndNull(ReportLines);
    ReportLineCount = 0;
}
