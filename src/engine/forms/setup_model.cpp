#include "engine/forms/setup_model.h"

#include "common/debug.h"
#include "common/services.h"
#include "engine/forms/ifr_ops.h"
#include "engine/text/strings.h"
#include "generated/string_ids.h"
#include "protocols/post_manager.h"

SetupModel Model;
uint32_t CurrentPageIndex;
uint16_t DynamicParentPageId;

namespace {

constexpr size_t FormSetGuidOffset = 2;

} // namespace

size_t FORMSET_ENTRY::PackageLength() const
{
    EFI_HII_PACKAGE_HEADER header{};
    if (package)
        std::memcpy(&header, package, sizeof(header));
    return package ? header.Length : 0;
}

const EFI_IFR_OP_HEADER* FORMSET_ENTRY::FormSetOp() const
{
    if (PackageLength() < sizeof(EFI_HII_PACKAGE_HEADER) + sizeof(EFI_IFR_OP_HEADER))
        return nullptr;
    const auto* op = reinterpret_cast<const EFI_IFR_OP_HEADER*>(package + sizeof(EFI_HII_PACKAGE_HEADER));
    // Its fields are read by its own length, which must not lead out of the package.
    return IsOp(op, EFI_IFR_FORM_SET_OP) && op->Length <= PackageLength() - sizeof(EFI_HII_PACKAGE_HEADER) ? op
                                                                                                           : nullptr;
}

EFI_GUID FORMSET_ENTRY::FormSetGuid() const
{
    return OpField<EFI_GUID>(FormSetOp(), FormSetGuidOffset);
}

FORMSET_ENTRY* SetupModel::FindEntry(EFI_HII_HANDLE handle, bool withRoot)
{
    for (size_t i = 0; i < formSets.size(); ++i) {
        if (formSets[i].handle == handle && (withRoot || i != rootIndex))
            return &formSets[i];
    }
    return nullptr;
}

EFI_STATUS GetPageRecord(size_t pageIndex, SETUP_PAGE_RECORD** record)
{
    if (SetupData.pages.empty())
        return EFI_NOT_READY;
    if (pageIndex >= SetupData.pages.size())
        return EFI_INVALID_PARAMETER;
    *record = SetupData.pages[pageIndex];
    return EFI_SUCCESS;
}

bool IsPageInactive(size_t pageIndex)
{
    SETUP_PAGE_RECORD* page = nullptr;
    return !EFI_ERROR(GetPageRecord(pageIndex, &page)) && (page->flags & PageModal) != 0;
}

EFI_STATUS GetPageControl(size_t pageIndex, size_t controlIndex, SETUP_CONTROL_RECORD** control)
{
    SETUP_PAGE_RECORD* page = nullptr;
    if (const EFI_STATUS status = GetPageRecord(pageIndex, &page); EFI_ERROR(status))
        return status;
    if (!page->handle)
        return EFI_NOT_FOUND;
    if (controlIndex >= page->controlCount)
        return EFI_INVALID_PARAMETER;
    *control = &SetupData.ControlAt(page->controlOffsets[controlIndex]);
    return EFI_SUCCESS;
}

EFI_STATUS GetPageControlCount(size_t pageIndex, uint32_t* count)
{
    SETUP_PAGE_RECORD* page = nullptr;
    const EFI_STATUS status = GetPageRecord(pageIndex, &page);
    if (!EFI_ERROR(status))
        *count = page->controlCount;
    return status;
}

SETUP_VARIABLE_RECORD* VariableRecord(size_t variableId)
{
    return variableId < SetupData.variables.size() ? SetupData.variables[variableId] : nullptr;
}

EFI_IFR_OP_HEADER* CloneControlOps(size_t extraEntries, SETUP_CONTROL_RECORD& control)
{
    constexpr size_t QuestionRoom = 40;
    constexpr size_t OptionRoom = 28;

    const auto* condition = reinterpret_cast<const uint8_t*>(control.conditionOp);
    const auto* question = reinterpret_cast<const uint8_t*>(control.questionOp);
    const size_t questionLength = std::max(OpLength(control.questionOp), QuestionRoom);
    // The conditions lie before the question op in the same package; anything else has no conditions to copy.
    const size_t conditionsLength = condition && question && condition < question &&
                                            IfrBytesFrom(condition).size() > static_cast<size_t>(question - condition)
                                        ? static_cast<size_t>(question - condition)
                                        : 0;
    const size_t size = conditionsLength + questionLength + OptionRoom * extraEntries;
    auto* copy = static_cast<uint8_t*>(AllocZeroedPool(size));
    if (!copy)
        return nullptr;
    if (conditionsLength != 0)
        std::memcpy(copy, condition, conditionsLength);
    if (question)
        std::memcpy(copy + conditionsLength, question, OpLength(control.questionOp));
    if (!RegisterIfrRegion({copy, size}) || !Model.clones.Append(copy)) {
        UnregisterIfrRegion(copy);
        FreePoolBuffer(copy);
        return nullptr;
    }
    if (conditionsLength != 0)
        control.conditionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(copy);
    control.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(copy + conditionsLength);
    return control.questionOp;
}

EFI_STATUS ShowUnrecoverableError(WideView text)
{
    PrintDebugMessage("Setup: %s\n", text);
    constexpr uint64_t ShownSeconds = 20;
    const auto line = WideString::Copy(text);
    const WideString title = GetHiiString(OwnPackageList(), Str::UnrecoverableErrorTitle);
    if (auto* postManager = LocateProtocol<POST_MANAGER_PROTOCOL>()) {
        void* box = nullptr;
        if (const EFI_STATUS status = postManager->ShowTimedInfoBox(title.CStr(), line.CStr(), ShownSeconds, &box);
            !EFI_ERROR(status))
            return status;
    }
    auto* console = SystemTable ? SystemTable->ConOut : nullptr;
    if (!console)
        return EFI_NOT_READY;
    console->OutputString(console, title.CStr());
    console->OutputString(console, u": ");
    console->OutputString(console, line.CStr());
    return console->OutputString(console, u"\r\n");
}

EFI_STATUS GetFormSetTitle(EFI_HII_HANDLE handle, EFI_STRING_ID* title, EFI_STRING_ID* help)
{
    const FORMSET_ENTRY* entry = handle ? Model.FindEntry(handle) : nullptr;
    const EFI_IFR_OP_HEADER* formSet = entry ? entry->FormSetOp() : nullptr;
    if (!formSet)
        return EFI_INVALID_PARAMETER;
    *title = OpField<EFI_STRING_ID>(formSet, 18);
    *help = OpField<EFI_STRING_ID>(formSet, 20);
    return EFI_SUCCESS;
}
