#include "frontend/dialogs/message_box.h"

#include "engine/forms/hii_access.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "frontend/confirm_actions.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/page_display.h"
#include "frontend/style_groups.h"
#include "toolkit/widgets/popup_state.h"
#include "toolkit/widgets/theme.h"

#include <algorithm>
#include <utility>

uint32_t MessageBoxAnswer = 1;
PAGE_NODE* MessageBoxPage = nullptr;

const MESSAGE_BOX_RECORD NoValidFileMessage{71, 176};

namespace {

constexpr EFI_STRING_ID OkText = 56;
constexpr EFI_STRING_ID CancelText = 57;
constexpr EFI_STRING_ID YesText = 58;
constexpr EFI_STRING_ID NoText = 59;

BuiltPage builtPage;

void OkButton(PAGE_ITEM* item)
{
    RunConfirmAction(item);
}

void CancelButton(PAGE_ITEM* item)
{
    HandleMessageBoxCancel(item);
}
// The record the text wrappers fill; its ids are made once and then rewritten.
MESSAGE_BOX_RECORD textRecord{0, 0};

constexpr PAGE_LAYOUT_ROW Rows[] = {
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2010, 0, MessageBoxRootId, 4096},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, MessageBoxRootId, MessageBoxPanelId, 4097},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, MessageBoxRootId, MessageBoxBarId, 4098},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_TEXT, 1001, MessageBoxRootId, MessageBoxTitleId, 4099},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_TEXT, 1001, MessageBoxRootId, MessageBoxTextId, 4100},
    {OkButton, OkText, ItemValueKind::ITEM_VALUE_TEXT, 1002, MessageBoxRootId, MessageBoxOkId, MessageBoxOkLookup},
    {CancelButton, CancelText, ItemValueKind::ITEM_VALUE_TEXT, 1002, MessageBoxRootId, MessageBoxCancelId, 4102},
};

using enum LayoutAttr;

// A panel of 500 x 220 in the middle of the 1024 x 768 design over a dimmed page. The first row of lookup 4101 is
// the OK button's x, which a box with OK alone moves.
STYLE_TABLE_ROW Styles[] = {
    STYLE_BOX(MessageBoxOkLookup, MessageBoxOkX, 428, 88, 36),
    StyleRow(MessageBoxOkLookup, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    STYLE_PUSH_BUTTON(MessageBoxOkLookup),
    StyleEnd(MessageBoxOkLookup),
    STYLE_BOX(4096, 0, 0, 1024, 768),
    STYLE_FILLED(4096, 0xA0000000u),
    StyleEnd(4096),
    STYLE_BOX(4097, 262, 264, 500, 220),
    STYLE_FRAMED(4097),
    StyleEnd(4097),
    STYLE_BOX(4098, 262, 264, 500, 44),
    STYLE_FILLED(4098, Theme::Raised),
    StyleEnd(4098),
    STYLE_BOX(4099, 286, 264, 452, 44),
    STYLE_TITLE(4099),
    StyleEnd(4099),
    STYLE_BOX(4100, 286, 324, 452, 92),
    STYLE_LABEL(4100, Theme::Dim, Theme::TextSize),
    StyleEnd(4100),
    STYLE_BOX(4102, 416, 428, 88, 36),
    StyleRow(4102, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    STYLE_PUSH_BUTTON(4102),
    StyleEnd(4102),
    StyleEnd(0),
};

void SetOkStyleX(int32_t x)
{
    Styles[0].value = StyleValue(x);
}

void SetStyle(uint32_t lookup, LayoutAttr code, int32_t value)
{
    for (STYLE_TABLE_ROW& row : Styles) {
        if (row.lookupId == lookup && row.code == static_cast<uint32_t>(code))
            row.value = StyleValue(value);
    }
}

// The box grows downwards and upwards alike, from the height that a question of a few lines takes.
constexpr int32_t DesignHeight = 768;
constexpr int32_t PanelHeight = 220;
constexpr int32_t TextTop = 60;
constexpr int32_t TextHeight = 92;
constexpr int32_t ButtonTop = 164;
constexpr int32_t LineHeight = 20;
constexpr size_t MostLines = 24;
int32_t shownExtra = 0;
// Boxes whose loop runs. F12 reaches its handler in every dialog, so its box can open over another one.
int boxDepth = 0;

void PlaceBox(int32_t extra)
{
    const int32_t top = (DesignHeight - PanelHeight - extra) / 2;
    for (const uint32_t lookup : {4097u, 4098u, 4099u})
        SetStyle(lookup, LAYOUT_ATTR_Y, top);
    SetStyle(4097, LAYOUT_ATTR_HEIGHT, PanelHeight + extra);
    SetStyle(4100, LAYOUT_ATTR_Y, top + TextTop);
    SetStyle(4100, LAYOUT_ATTR_HEIGHT, TextHeight + extra);
    SetStyle(MessageBoxOkLookup, LAYOUT_ATTR_Y, top + ButtonTop + extra);
    SetStyle(4102, LAYOUT_ATTR_Y, top + ButtonTop + extra);
}

// Gives a button item room for its confirmation code.
bool WidenButtonPayload(PAGE_NODE* node)
{
    if (!node || !node->HasItem() || !node->item->Layout())
        return false;
    auto* payload = static_cast<MESSAGE_BUTTON_PAYLOAD*>(AllocZeroedPool(sizeof(MESSAGE_BUTTON_PAYLOAD)));
    if (!payload)
        return false;
    payload->layout = *node->item->Layout();
    payload->code = ConfirmAnswer;
    FreePoolBuffer(node->item->payload);
    node->item->payload = payload;
    return true;
}

void SetButton(uint32_t ownId, EFI_STRING_ID text, uint32_t code)
{
    PAGE_NODE* node = FindNodeByOwnId(MessageBoxPage, ownId);
    if (!node || !node->HasItem() || !node->item->payload)
        return;
    auto* payload = static_cast<MESSAGE_BUTTON_PAYLOAD*>(node->item->payload);
    payload->layout.stringId = text;
    payload->code = code;
    node->Raise(DirtyText);
}

} // namespace

EFI_STATUS BuildMessageBoxPage()
{
    FreeMessageBoxPage();
    builtPage = BuildPageFromRows(Rows, ItemClass::TextButton, nullptr);
    if (!builtPage.Root())
        return EFI_OUT_OF_RESOURCES;
    MessageBoxPage = builtPage.Root();
    MessageBoxPage->item->classCode = ItemClass::DialogFrame;
    MessageBoxPage->actionFlag = 1;
    SetNodeClass(MessageBoxPage, MessageBoxPanelId, ItemClass::None);
    SetNodeClass(MessageBoxPage, MessageBoxBarId, ItemClass::None);
    if (!WidenButtonPayload(FindNodeByOwnId(MessageBoxPage, MessageBoxOkId)) ||
        !WidenButtonPayload(FindNodeByOwnId(MessageBoxPage, MessageBoxCancelId))) {
        FreeMessageBoxPage();
        return EFI_OUT_OF_RESOURCES;
    }
    ApplyStyleTable(MessageBoxPage, Styles);
    return EFI_SUCCESS;
}

EFI_STATUS BuildLoneOkMessageBoxPage()
{
    SetOkStyleX(MessageBoxLoneOkX);
    const EFI_STATUS status = BuildMessageBoxPage();
    SetOkStyleX(MessageBoxOkX);
    if (PAGE_NODE* cancel = EFI_ERROR(status) ? nullptr : FindNodeByOwnId(MessageBoxPage, MessageBoxCancelId))
        RemoveChildNode(cancel->parent, cancel);
    return status;
}

void FreeMessageBoxPage()
{
    ReleaseDialogPage(MessageBoxPage);
    FreeBuiltPage(builtPage);
    MessageBoxPage = nullptr;
}

int32_t MessageBoxOkStyleX()
{
    int32_t x = 0;
    for (int i = 3; i >= 0; --i)
        x = (x << 8) | Styles[0].value.bytes[i];
    return x;
}

void FitMessageBoxToText(EFI_STRING_ID message)
{
    // A box whose button runs this keeps its page: its widgets are in use.
    if (!MessageBoxPage || ShownPage == MessageBoxPage)
        return;
    const WideString text = GetHiiString(ProgramHiiHandle, message);
    size_t lines = 1;
    for (const char16_t c : text.View())
        lines += c == u'\n';
    lines = std::min(lines, MostLines);
    const int32_t extra = std::max<int32_t>(0, static_cast<int32_t>(lines) * LineHeight + 12 - TextHeight);
    if (extra == shownExtra)
        return;
    shownExtra = extra;
    PlaceBox(extra);
    BuildMessageBoxPage();
}

void FillMessageBoxPage(const MESSAGE_BOX_RECORD& record, uint32_t code)
{
    if (!MessageBoxPage || !MessageBoxPage->HasItem() || MessageBoxPage->item->classCode != ItemClass::DialogFrame)
        return;
    SetNodeText(MessageBoxPage, MessageBoxTitleId, record.title);
    SetNodeText(MessageBoxPage, MessageBoxTextId, record.message);
    SetButton(MessageBoxOkId, OkText, code);
    SetButton(MessageBoxCancelId, CancelText, code);
}

uint32_t ShowMessageBox(const MESSAGE_BOX_RECORD& record, uint32_t type)
{
    // A box over another box gets a page of its own: the outer box's widgets stay in use meanwhile, on the screen and
    // in the calls that led here.
    const bool nested = boxDepth > 0 || (MessageBoxPage && ShownPage == MessageBoxPage);
    PAGE_NODE* const outerPage = nested ? std::exchange(MessageBoxPage, nullptr) : nullptr;
    const BuiltPage outerBuilt = nested ? std::exchange(builtPage, BuiltPage{}) : BuiltPage{};
    const uint8_t outerModal = ModalDialogActive;
    ++boxDepth;
    ModalDialogActive = 1;
    MessageBoxAnswer = 1;
    if (type == MessageBoxOk) {
        SetOkStyleX(MessageBoxLoneOkX);
        if (!EFI_ERROR(BuildMessageBoxPage())) {
            if (PAGE_NODE* cancel = FindNodeByOwnId(MessageBoxPage, MessageBoxCancelId))
                RemoveChildNode(cancel->parent, cancel);
        }
        FillMessageBoxPage(record, ConfirmAnswer);
    } else if (type == MessageBoxYesNo) {
        if (!MessageBoxPage)
            BuildMessageBoxPage();
        SetNodeText(MessageBoxPage, MessageBoxTitleId, record.title);
        SetNodeText(MessageBoxPage, MessageBoxTextId, record.message);
        SetButton(MessageBoxOkId, YesText, ConfirmAnswer);
        SetButton(MessageBoxCancelId, NoText, ConfirmAnswer);
    } else {
        if (!MessageBoxPage)
            BuildMessageBoxPage();
        FillMessageBoxPage(record, ConfirmAnswer);
    }
    if (MessageBoxPage) {
        PrepareDialogPage(MessageBoxPage);
        ShowDialogPage(MessageBoxPage);
        RunDialogLoop();
    }
    --boxDepth;
    ModalDialogActive = 0;
    ReturnToPage(ReturnFocus::CurrentItem);
    if (type == MessageBoxOk)
        SetOkStyleX(MessageBoxOkX);
    if (nested) {
        FreeMessageBoxPage();
        MessageBoxPage = outerPage;
        builtPage = outerBuilt;
        ModalDialogActive = outerModal;
    } else if (type == MessageBoxOk) {
        BuildMessageBoxPage();
    }
    return MessageBoxAnswer;
}

EFI_STATUS ShowMessageBoxByIdAndText(EFI_STRING_ID title, const char16_t* message, uint32_t type, uint8_t* answer)
{
    const EFI_STRING_ID id = SetDialogString(textRecord.message, message ? message : u"");
    if (id != 0xFFFF)
        textRecord.message = id;
    const MESSAGE_BOX_RECORD record{title, textRecord.message};
    const uint32_t result = ShowMessageBox(record, type);
    if (answer)
        *answer = static_cast<uint8_t>(result);
    return EFI_SUCCESS;
}

EFI_STATUS ShowMessageBoxByIds(EFI_STRING_ID title, EFI_STRING_ID message, uint32_t type, uint8_t* answer)
{
    const uint32_t result = ShowMessageBox({title, message}, type);
    if (answer)
        *answer = static_cast<uint8_t>(result);
    return EFI_SUCCESS;
}

EFI_STATUS ShowMessageBoxByTexts(const char16_t* title, const char16_t* message, uint32_t type, uint8_t* answer)
{
    EFI_STRING_ID id = SetDialogString(textRecord.title, title ? title : u"");
    if (id != 0xFFFF)
        textRecord.title = id;
    id = SetDialogString(textRecord.message, message ? message : u"");
    if (id != 0xFFFF)
        textRecord.message = id;
    const uint32_t result = ShowMessageBox(textRecord, type);
    if (answer)
        *answer = static_cast<uint8_t>(result);
    return EFI_SUCCESS;
}
