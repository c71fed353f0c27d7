#include "engine/boot/boot_choices.h"

#include "engine/boot/boot_options.h"
#include "engine/forms/hii_access.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"
#include "engine/forms/setup_model.h"
#include "engine/text/languages.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"

#include <cstring>

namespace {

constexpr uint8_t OptionDefault = 0x10;
constexpr size_t OptionLength = 8; // with a 16-bit value
constexpr size_t GroupEntriesOffset = 6;

// The ids of the options' names, by list index, and the package they were made in.
struct OptionStrings {
    EFI_HII_HANDLE packages = nullptr;
    Vector<EFI_STRING_ID> ids;
};
OptionStrings BootStrings;
OptionStrings DriverStrings;

struct Choice {
    EFI_STRING_ID text;
    uint16_t value;
};

// The first one-of option of the question, which the new ones copy.
const IfrOp* TemplateOption(const SETUP_CONTROL_RECORD& control)
{
    if (!IsOp(control.questionOp, EFI_IFR_ONE_OF_OP))
        return nullptr;
    const IfrOp* found = nullptr;
    ForEachOpInScope(control.questionOp, [&found](const IfrOp* op, size_t) {
        if (op->OpCode != EFI_IFR_ONE_OF_OPTION_OP)
            return true;
        found = op;
        return false;
    });
    return found && OpLength(found) >= GroupEntriesOffset ? found : nullptr;
}

// Writes the choices, each a 16-bit option, behind the copied question op, and closes its scope.
EFI_STATUS WriteChoices(SETUP_CONTROL_RECORD& control, std::span<const Choice> choices, size_t defaultIndex,
                        bool hasDefault)
{
    const IfrOp* option = TemplateOption(control);
    if (!option)
        return EFI_NOT_FOUND;
    uint8_t templateBytes[OptionLength] = {};
    std::memcpy(templateBytes, option, std::min(OpLength(option), OptionLength));
    IfrOp* question = CloneControlOps(choices.size() + 1, control);
    if (!question)
        return EFI_OUT_OF_RESOURCES;
    uint8_t* at = reinterpret_cast<uint8_t*>(question) + OpLength(question);
    for (size_t i = 0; i < choices.size(); ++i) {
        auto* op = reinterpret_cast<IfrOp*>(at);
        std::memcpy(at, templateBytes, OptionLength);
        op->Length = OptionLength;
        op->Scope = 0;
        SetOpField<EFI_STRING_ID>(op, 2, choices[i].text);
        SetOpField<uint8_t>(op, 4, hasDefault && i == defaultIndex ? OptionDefault : 0);
        SetOpField<uint8_t>(op, 5, EFI_IFR_TYPE_NUM_SIZE_16);
        SetOpField<uint16_t>(op, 6, choices[i].value);
        at += OptionLength;
    }
    const IfrOp end{EFI_IFR_END_OP, sizeof(IfrOp), 0};
    std::memcpy(at, &end, sizeof(end));
    question->Scope = 1;
    control.help = GetHelpToken(question);
    return EFI_SUCCESS;
}

EFI_STRING_ID OptionStringId(OptionStrings& strings, EFI_HII_HANDLE packages, size_t index, WideView name)
{
    if (strings.packages != packages) {
        strings.ids.Reset();
        strings.packages = packages;
    }
    while (strings.ids.size() <= index) {
        if (!strings.ids.Append(NoString))
            return NoString;
    }
    EFI_STRING_ID& id = strings.ids[index];
    if (id != NoString && !ValuesEdited) {
        const WideString shown = GetHiiString(packages, id);
        if (!shown || WideView{shown} != name) {
            const WideString text = WideString::Copy(name);
            if (text)
                SetStringInAllLanguages(packages, id, text.CStr());
        }
        return id;
    }
    id = AddStringInAllLanguages(packages, name);
    return id;
}

EFI_STRING_ID DisabledText(EFI_HII_HANDLE packages)
{
    const WideString text = GetHiiString(OwnPackageList(), CheckBoxDisabledString);
    return text ? SharedStringInAllLanguages(packages, text) : NoString;
}

EFI_STATUS BuildOptionChoices(SETUP_CONTROL_RECORD& control, size_t defaultIndex, const Vector<BOOT_OPTION>& list,
                              uint16_t marker, EFI_STRING_ID (*stringId)(EFI_HII_HANDLE, size_t))
{
    if (!TemplateOption(control))
        return EFI_NOT_FOUND;
    Vector<Choice> choices;
    for (size_t i = 0; i < list.size(); ++i) {
        if (HideHiddenBootOptions && list[i].IsHidden())
            continue;
        if (!choices.Append({stringId(control.handle, i), list[i].number}))
            return EFI_OUT_OF_RESOURCES;
    }
    const size_t defaultChoice = choices.size() > defaultIndex ? defaultIndex : choices.size();
    if (!choices.Append({DisabledText(control.handle), marker}))
        return EFI_OUT_OF_RESOURCES;
    return WriteChoices(control, choices, defaultChoice, defaultIndex < list.size());
}

// The text of the package in the program's own package, in every language.
EFI_STRING_ID CopyToOwnPackage(EFI_HII_HANDLE packages, EFI_STRING_ID id)
{
    const WideString text = GetHiiString(packages, id);
    return text ? SharedStringInAllLanguages(OwnPackageList(), text) : NoString;
}

} // namespace

EFI_STRING_ID GetBootOptionStringId(EFI_HII_HANDLE packages, size_t index)
{
    if (index >= BootOptions.size())
        return NoString;
    return OptionStringId(BootStrings, packages, index, GetBootOptionName(BootOptions[index]));
}

EFI_STRING_ID GetDriverOptionStringId(EFI_HII_HANDLE packages, size_t index)
{
    if (index >= DriverOptions.size())
        return NoString;
    return OptionStringId(DriverStrings, packages, index, DriverOptions[index].description);
}

EFI_STATUS BuildBootOptionChoices(SETUP_CONTROL_RECORD& control, size_t defaultIndex)
{
    return BuildOptionChoices(control, defaultIndex, BootOptions, BootDisabledMarker, GetBootOptionStringId);
}

EFI_STATUS BuildDriverOptionChoices(SETUP_CONTROL_RECORD& control, size_t defaultIndex)
{
    return BuildOptionChoices(control, defaultIndex, DriverOptions, DriverDisabledMarker, GetDriverOptionStringId);
}

EFI_STATUS BuildBbsDeviceChoices(SETUP_CONTROL_RECORD& control, size_t defaultIndex)
{
    if (!CurrentLegacyGroup || !TemplateOption(control))
        return EFI_NOT_FOUND;
    Vector<Choice> choices;
    for (const LEGACY_DEVICE_ENTRY& device : CurrentLegacyGroup->devices) {
        if (!choices.Append({AddStringInAllLanguages(control.handle, device.name), device.bbsIndex}))
            return EFI_OUT_OF_RESOURCES;
    }
    const size_t count = CurrentLegacyGroup->devices.size();
    if (!choices.Append({DisabledText(control.handle), BootDisabledMarker}))
        return EFI_OUT_OF_RESOURCES;
    if (const EFI_STATUS status = WriteChoices(control, choices, defaultIndex, defaultIndex < count); EFI_ERROR(status))
        return status;
    // Position 0 of the question is the group's first entry.
    const uint64_t offset = GetQuestionVarOffset(control) + CurrentLegacyGroup->groupOffset + GroupEntriesOffset;
    SetOpField<uint16_t>(control.questionOp, IfrOffset::VarStoreInfo, static_cast<uint16_t>(offset));
    return EFI_SUCCESS;
}

EFI_STATUS BuildLanguageOptions(SETUP_CONTROL_RECORD& control)
{
    if (!TemplateOption(control))
        return EFI_NOT_FOUND;
    Vector<Choice> choices;
    for (size_t i = 0; i < LanguageTable.size(); ++i) {
        LANGUAGE_ENTRY& language = LanguageTable[i];
        language.nameId = language.nameId == NoString
                              ? AddStringInAllLanguages(OwnPackageList(), language.name)
                              : SetStringInAllLanguages(OwnPackageList(), language.nameId, language.name.CStr());
        if (!choices.Append({language.nameId, static_cast<uint16_t>(i)}))
            return EFI_OUT_OF_RESOURCES;
    }
    PublishLanguageTable();
    const EFI_HII_HANDLE packages = control.handle;
    const EFI_STRING_ID prompt = CopyToOwnPackage(packages, GetPromptToken(control.questionOp));
    const EFI_STRING_ID help = CopyToOwnPackage(packages, GetHelpToken(control.questionOp));
    if (const EFI_STATUS status = WriteChoices(control, choices, 0, false); EFI_ERROR(status))
        return status;
    SetOpField<EFI_STRING_ID>(control.questionOp, IfrOffset::Prompt, prompt);
    SetOpField<EFI_STRING_ID>(control.questionOp, IfrOffset::Help, help);
    control.prompt = prompt;
    control.help = help;
    control.handle = OwnPackageList();
    return EFI_SUCCESS;
}
