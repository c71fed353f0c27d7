#include "frontend/dialogs/progress_box.h"

#include "common/format.h"
#include "common/services.h"
#include "engine/forms/hii_access.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/style_groups.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"
#include "toolkit/widgets/item_text.h"
#include "toolkit/widgets/popup_state.h"
#include "toolkit/widgets/theme.h"
#include "uefi/system_table.h"

#include <algorithm>

PAGE_NODE* ProgressPage = nullptr;
uint32_t* ProgressValue = nullptr;
uint8_t ProgressDots = 0;

namespace {

BuiltPage builtPage;
MESSAGE_BOX_RECORD progressRecord{ProgressTitleString, ProgressMessageString};
// The percentage text, one id rewritten at each update.
EFI_STRING_ID percentageString = 0;

constexpr PAGE_LAYOUT_ROW Rows[] = {
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2001, 0, ProgressRootId, 4096},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, ProgressRootId, 70, 4097},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, ProgressRootId, 71, 4098},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_TEXT, 1001, ProgressRootId, ProgressTitleId, 4099},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_TEXT, 1001, ProgressRootId, ProgressMessageId, 4100},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_TEXT, 1001, ProgressRootId, ProgressTextId, 4101},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_INT64, 1012, ProgressRootId, ProgressBarId, 4102},
};

using enum LayoutAttr;

constexpr STYLE_TABLE_ROW Styles[] = {
    STYLE_BOX(4096, 0, 0, 1024, 768),
    STYLE_FILLED(4096, 0xA0000000u),
    StyleEnd(4096),
    STYLE_BOX(4097, 262, 274, 500, 200),
    STYLE_FRAMED(4097),
    StyleEnd(4097),
    STYLE_BOX(4098, 262, 274, 500, 44),
    STYLE_FILLED(4098, Theme::Raised),
    StyleEnd(4098),
    STYLE_BOX(4099, 286, 274, 452, 44),
    STYLE_TITLE(4099),
    StyleEnd(4099),
    STYLE_BOX(4100, 286, 330, 452, 48),
    STYLE_LABEL(4100, Theme::Dim, Theme::TextSize),
    StyleEnd(4100),
    STYLE_BOX(4101, 286, 382, 452, 24),
    STYLE_LABEL(4101, Theme::Text, Theme::LabelSize),
    StyleEnd(4101),
    STYLE_BOX(4102, 286, 418, 452, 16),
    StyleEnd(4102),
    StyleEnd(0),
};

void MarkBars()
{
    if (!ProgressPage)
        return;
    ForEachNode(ProgressPage, [](PAGE_NODE* node) {
        if (node->HasItem() && node->item->classCode == ItemClass::ProgressText)
            node->Raise(DirtyValue);
    });
}

void SetBoxTexts(const char16_t* title, const char16_t* message)
{
    SetDialogString(ProgressTitleString, title ? title : u"");
    SetDialogString(ProgressMessageString, message ? message : u"");
    progressRecord = {ProgressTitleString, ProgressMessageString};
}

void ShowAndPass()
{
    if (!ProgressPage)
        return;
    PrepareDialogPage(ProgressPage);
    ShowDialogPage(ProgressPage);
    RunDialogLoop();
}

} // namespace

EFI_STATUS BuildProgressPage()
{
    FreeProgressPage();
    builtPage = BuildPageFromRows(Rows, ItemClass::TextButton, nullptr);
    if (!builtPage.Root())
        return EFI_OUT_OF_RESOURCES;
    ProgressPage = builtPage.Root();
    ProgressPage->item->classCode = ItemClass::ProgressFrame;
    SetNodeClass(ProgressPage, 70, ItemClass::None);
    SetNodeClass(ProgressPage, 71, ItemClass::None);
    SetNodeClass(ProgressPage, ProgressBarId, ItemClass::ProgressText);
    if (PAGE_NODE* bar = FindNodeByOwnId(ProgressPage, ProgressBarId))
        bar->layoutKind = LayoutKind::ProgressBar;
    if (!ProgressValue)
        ProgressValue = static_cast<uint32_t*>(AllocZeroedPool(sizeof(uint32_t)));
    ApplyStyleTable(ProgressPage, Styles);
    return EFI_SUCCESS;
}

void FreeProgressPage()
{
    ReleaseDialogPage(ProgressPage);
    FreeBuiltPage(builtPage);
    ProgressPage = nullptr;
}

WideString FormatProgressText(uint32_t percentage, uint8_t dots)
{
    constexpr WideView Dots = u"...";
    const uint32_t shown = percentage < 99 ? (percentage & 0xFF) : 99;
    const size_t dotCount = percentage >= 100 ? std::min<size_t>(dots, Dots.size()) : 0;
    const WideString prefix = ItemText(Str::ProgressPrefix, u"Progress: ");
    return FormatText(u"%s%d%%%s", prefix, shown, Dots.substr(0, dotCount));
}

void UpdateProgressFields(const MESSAGE_BOX_RECORD& record, EFI_STRING_ID percentageText)
{
    if (!ProgressPage || !ProgressPage->HasItem() || ProgressPage->item->classCode != ItemClass::ProgressFrame)
        return;
    SetNodeText(ProgressPage, ProgressTitleId, record.title);
    SetNodeText(ProgressPage, ProgressMessageId, record.message);
    SetNodeText(ProgressPage, ProgressTextId, percentageText);
}

EFI_STATUS ShowProgressBox(uint8_t state, const char16_t* title, const char16_t* message, const char16_t*,
                           uint32_t percentage, void** handle)
{
    // Every way out gives the hot keys and option lists back.
    ModalDialogActive = 1;
    switch (state) {
    case ProgressOpen:
        MarkBars();
        SetBoxTexts(title, message);
        UpdateProgressFields(progressRecord, 0);
        if (ProgressValue)
            *ProgressValue = percentage;
        if (handle)
            *handle = &progressRecord;
        if (DialogScreen.setPointerVisible)
            DialogScreen.setPointerVisible(false);
        if (DialogScreen.setPointerOption)
            DialogScreen.setPointerOption(0);
        ShowAndPass();
        break;
    case ProgressUpdate: {
        MarkBars();
        SetBoxTexts(title, message);
        if (!handle) {
            ModalDialogActive = 0;
            return EFI_UNSUPPORTED;
        }
        if (ProgressValue)
            *ProgressValue = percentage;
        WideString text = FormatProgressText(percentage, ProgressDots);
        if (percentage >= 100)
            ProgressDots = static_cast<uint8_t>((ProgressDots + 1) % 4);
        if (text) {
            const EFI_STRING_ID id = SetDialogString(percentageString, text.View().data());
            if (id != 0xFFFF)
                percentageString = id;
        }
        UpdateProgressFields(progressRecord, percentageString);
        ShowAndPass();
        break;
    }
    case ProgressClose:
        if (DialogScreen.setPointerOption)
            DialogScreen.setPointerOption(2);
        if (DialogScreen.setPointerVisible)
            DialogScreen.setPointerVisible(true);
        ModalDialogActive = 0;
        ReturnToPage(ReturnFocus::CurrentItem);
        return EFI_SUCCESS;
    default:
        ModalDialogActive = 0;
        return EFI_SUCCESS;
    }
    ModalDialogActive = 0;
    return EFI_SUCCESS;
}

EFI_STATUS ProgressBoxService(uint8_t state, const char16_t* title, const char16_t* message, const char16_t* legend,
                              uint32_t percentage, void** handle)
{
    if (!SystemTable || !SystemTable->ConOut)
        return EFI_NOT_READY;
    // One pass of the event loop per call: the caller keeps control between updates.
    SinglePassModal = 1;
    const EFI_STATUS status = ShowProgressBox(state, title, message, legend, percentage, handle);
    SinglePassModal = 0;
    return status;
}
