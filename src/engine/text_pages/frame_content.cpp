#include "engine/text_pages/frame_content.h"

#include "engine/forms/controls/memo_control.h"
#include "engine/forms/ifr_ops.h"
#include "engine/forms/setup_model.h"
#include "engine/post/post_hot_keys.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/text_pages/frame.h"

#include <algorithm>

namespace {

// The text ops of the memos, one for each kind of frame that shows text; SetFrameText writes their prompts.
MEMO_TEXT_OP TitleLineOp = MemoTextOp(0);
MEMO_TEXT_OP HelpOp = MemoTextOp(0);
MEMO_TEXT_OP KeyHelpOp = MemoTextOp(0);
constexpr EFI_STRING_ID VersionLineText = 4;
MEMO_TEXT_OP StatusLineOp = MemoTextOp(VersionLineText);

// The tab bar's record names a FORM_SET op of no length but its header.
uint8_t TabBarOp[2] = {EFI_IFR_FORM_SET_OP, 2};

// The fixed entries of the root page: prompt and help of each, behind a header that no IFR op has (op code 0), whose
// length lets the fields be read as an op's.
struct [[gnu::packed]] RootEntryOp {
    uint8_t opCode;
    uint8_t length;
    EFI_STRING_ID prompt;
    EFI_STRING_ID help;
    uint16_t reserved6;
};
static_assert(sizeof(RootEntryOp) == 8);

constexpr RootEntryOp RootEntry(EFI_STRING_ID prompt, EFI_STRING_ID help)
{
    return {0, sizeof(RootEntryOp), prompt, help, 0};
}

RootEntryOp RootEntries[] = {
    RootEntry(0x22, 0x23), // Load Fail-Safe Defaults
    RootEntry(0x25, 0x26), // Load Optimized Defaults
    RootEntry(0x28, 0x29), // Save & Exit Setup
    RootEntry(0x30, 0x99), // Exit Without Saving
    RootEntry(0x2B, 0x2C), // Save & reset
    RootEntry(0x32, 0x9A), // Reset Without Saving
};

constexpr ControlType SelectButtonType = ControlType::Memo;
constexpr ControlType TabBarType = ControlType::Label;
constexpr ControlType MemoType = ControlType::Subtitle;

SETUP_CONTROL_RECORD OwnRecord(ControlType type, void* op)
{
    SETUP_CONTROL_RECORD record{};
    record.handle = OwnPackageList();
    record.flags = ControlLoadable;
    record.type = type;
    record.questionOp = static_cast<EFI_IFR_OP_HEADER*>(op);
    return record;
}

const FRAME_METHOD_TABLE& Methods(FRAME_OBJECT& frame)
{
    return *static_cast<const FRAME_METHOD_TABLE*>(frame.methods);
}

EFI_STATUS BuildMainFrameControls(FRAME_OBJECT& frame, const SETUP_PAGE_RECORD& page)
{
    EFI_STATUS status = EFI_SUCCESS;
    const auto build = [&](const SETUP_CONTROL_RECORD& record) {
        status = Methods(frame).PopulateControls(&frame, &record);
        if (!EFI_ERROR(status) && frame.focusIndex == NoFocus)
            FocusControlAt(frame, frame.controlCount - 1);
    };
    if (frame.ownerPage != 0) {
        ForEachPageControl(page, [&](const SETUP_CONTROL_RECORD& record) {
            build(record);
            return true;
        });
        return EFI_SUCCESS;
    }
    // The root page shows the exit actions in place of its own controls.
    for (uint32_t i = 0; i < frame.controlCount; ++i)
        frame.controls[i]->methods->Release(frame.controls[i], true);
    frame.controlCount = 0;
    frame.focusIndex = NoFocus;
    for (RootEntryOp& entry : RootEntries)
        build(OwnRecord(SelectButtonType, &entry));
    return status;
}

MEMO_TEXT_OP* TextOpOf(uint32_t kind)
{
    switch (kind) {
    case FrameTitle:
        return &TitleLineOp;
    case FrameHelp:
        return &HelpOp;
    case FrameKeyHelp:
        return &KeyHelpOp;
    case FrameStatusLine:
        return &StatusLineOp;
    default:
        return nullptr;
    }
}

EFI_STATUS BuildTextMemo(FRAME_OBJECT& frame)
{
    MEMO_TEXT_OP* op = TextOpOf(frame.layout.kind);
    if (!op)
        return EFI_UNSUPPORTED;
    // NOLINTBEGIN(bugprone-sizeof-expression): an array of pointers
    auto* grown = static_cast<UI_OBJECT**>(ResizePoolBuffer(frame.controls, frame.controlCount * sizeof(UI_OBJECT*),
                                                            (frame.controlCount + 1) * sizeof(UI_OBJECT*)));
    // NOLINTEND(bugprone-sizeof-expression)
    if (!grown)
        return EFI_OUT_OF_RESOURCES;
    frame.controls = grown;
    UI_OBJECT* memo = nullptr;
    if (const EFI_STATUS status = ConstructMemo(&memo); EFI_ERROR(status))
        return status;
    const SETUP_CONTROL_RECORD record = OwnRecord(MemoType, op);
    if (const EFI_STATUS status = memo->methods->LoadRecord(memo, &record); EFI_ERROR(status)) {
        memo->methods->Release(memo, true);
        return status;
    }
    const int32_t inset = frame.layout.border ? 1 : 0;
    int32_t width = frame.layout.width - (frame.layout.kind == FrameHelp ? 1 : 0) - 2 * inset;
    const int32_t height = frame.layout.height - 2 * inset;
    auto& control = *static_cast<CONTROL_OBJECT*>(memo);
    ControlMethods(memo).MoveTo(memo, static_cast<uint16_t>(frame.layout.left + inset),
                                static_cast<uint16_t>(frame.layout.top + inset));
    ControlMethods(memo).Resize(memo, static_cast<uint16_t>(std::max(width, 1)),
                                static_cast<uint16_t>(std::max(height, 1)));
    ControlMethods(memo).SetColors(memo, frame.layout.foreground, frame.layout.background);
    control.foreground = frame.layout.foreground;
    control.background = frame.layout.background;
    control.frameKind = frame.layout.kind;
    const bool line = frame.layout.kind == FrameTitle || frame.layout.kind == FrameStatusLine;
    MemoControlMethods.SetTextAlignment(memo, static_cast<uint8_t>(line ? TextAlignment::Centre : TextAlignment::Left));
    frame.controls[frame.controlCount++] = memo;
    frame.lastVisible = 0;
    return EFI_SUCCESS;
}

EFI_STATUS BuildTabBar(FRAME_OBJECT& frame, const SETUP_PAGE_RECORD& page)
{
    EngineControlColors[2] = 0x70;
    EngineControlColors[3] = 0x01;
    EngineControlColors[14] = 0x10;
    EngineControlColors[13] = 0x07;
    SETUP_CONTROL_RECORD record = OwnRecord(TabBarType, TabBarOp);
    record.pageId = page.pageId;
    return Methods(frame).PopulateControls(&frame, &record);
}

} // namespace

EFI_STATUS LoadFrameContent(FRAME_OBJECT& frame, const SETUP_PAGE_RECORD& page)
{
    // Controls built now take the frame's background.
    const auto saved = EngineControlColors;
    for (const size_t position : {1, 3, 5, 7, 9, 15})
        EngineControlColors[position - 1] = frame.layout.background;
    EFI_STATUS status = EFI_SUCCESS;
    switch (frame.layout.kind) {
    case FrameMain:
        status = BuildMainFrameControls(frame, page);
        break;
    case FrameTitle:
    case FrameStatusLine:
    case FrameHelp:
    case FrameKeyHelp:
        status = BuildTextMemo(frame);
        break;
    case FrameMenuLine:
        status = BuildTabBar(frame, page);
        break;
    default:
        status = EFI_INVALID_PARAMETER;
        break;
    }
    EngineControlColors = saved;
    return status;
}

void SetMemoText(CONTROL_OBJECT& control, EFI_STRING_ID id)
{
    if (control.record.type != MemoType || !IsOp(control.record.questionOp, EFI_IFR_SUBTITLE_OP))
        return;
    auto* op = reinterpret_cast<MEMO_TEXT_OP*>(control.record.questionOp);
    op->prompt = id;
}
