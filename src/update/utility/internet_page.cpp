// The Internet page: a connection panel, the PPPoE and fixed-address panels, the panel that offers a newer release
// and the message panel, of which one is visible at a time.
#include "common/format.h"
#include "common/pool.h"
#include "engine/control_action.h"
#include "engine/text/strings.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/network_page_fields.h"
#include "frontend/page_display.h"
#include "frontend/style_groups.h"
#include "frontend/theme.h"
#include "toolkit/application.h"
#include "toolkit/widget.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "update/utility/internet_update.h"
#include "update/utility/update_utility.h"

#include <cstring>

INTERNET_UPDATE_STATE InternetUpdate{.currentPanel = ConnectionPanel};
PAGE_NODE* InternetPage = nullptr;

namespace {

enum : EFI_STRING_ID {
    ConnectionTitle = 600,
    ConnectionPrompt = 607,
    CableText = 608,
    PppoeText = 609,
    FixedIpText = 610,
    PppoeTitle = 611,
    PppoePrompt = 612,
    AccountLabel = 613,
    PasswordLabel = 614,
    FixedIpTitle = 615,
    FixedIpPrompt = 616,
    AddressLabel = 617,
    MaskLabel = 618,
    GatewayLabel = 619,
    DnsLabel = 620,
    OctetDot = 622,
    NoteTitle = 623,
    LatestFileLabel = 624,
    LatestFileName = 625,
    DownloadQuestion = 626,
    DownloadingNote = 627,
    MessageTitleString = 628,
    MessageTextString = 629,
    BackText = 630,
    NextText = 631,
    OkText = 632,
    CancelText = 633,
    DownloadOkText = 634,
};

constexpr uint32_t LookupOffset = 2048;

using V = ItemValueKind;
constexpr V NoText = V::ITEM_VALUE_NONE;
constexpr V Text = V::ITEM_VALUE_TEXT;

// Rows by lookup id; the own id is 2048 less. Panels, buttons, texts, separators and edit fields.
#define ROW(LOOKUP, STRING, KIND, TYPE, PARENT)                                                                        \
    {                                                                                                                  \
        nullptr, STRING, KIND, TYPE, (PARENT) ? (PARENT)-LookupOffset : 0, (LOOKUP)-LookupOffset, LOOKUP               \
    }
#define OCTETS(LABEL_LOOKUP, LABEL)                                                                                    \
    ROW(LABEL_LOOKUP, LABEL, Text, 1001, FixedIpPanel),                                                                \
        ROW((LABEL_LOOKUP) + 1, 0, V::ITEM_VALUE_INT16, 1006, FixedIpPanel),                                           \
        ROW((LABEL_LOOKUP) + 2, OctetDot, Text, 1001, FixedIpPanel),                                                   \
        ROW((LABEL_LOOKUP) + 3, 0, V::ITEM_VALUE_INT16, 1006, FixedIpPanel),                                           \
        ROW((LABEL_LOOKUP) + 4, OctetDot, Text, 1001, FixedIpPanel),                                                   \
        ROW((LABEL_LOOKUP) + 5, 0, V::ITEM_VALUE_INT16, 1006, FixedIpPanel),                                           \
        ROW((LABEL_LOOKUP) + 6, OctetDot, Text, 1001, FixedIpPanel),                                                   \
        ROW((LABEL_LOOKUP) + 7, 0, V::ITEM_VALUE_INT16, 1006, FixedIpPanel)
constexpr uint32_t ButtonGroup = 702521;
constexpr PAGE_LAYOUT_ROW Rows[] = {
    ROW(InternetRootLookup, 0, NoText, 2010, 0),
    ROW(702515, 0, NoText, 1005, InternetRootLookup),
    ROW(702516, 0, NoText, 1005, InternetRootLookup),
    // Connection type.
    ROW(ConnectionPanel, 0, NoText, 2001, InternetRootLookup),
    ROW(702518, ConnectionTitle, Text, 1001, ConnectionPanel),
    ROW(702519, ConnectionPrompt, Text, 1001, ConnectionPanel),
    ROW(702520, 0, NoText, 1018, ConnectionPanel),
    ROW(ButtonGroup, 0, NoText, 2001, ConnectionPanel),
    ROW(CableButton, CableText, Text, 1002, ButtonGroup),
    ROW(PppoeButton, PppoeText, Text, 1002, ButtonGroup),
    ROW(FixedIpButton, FixedIpText, Text, 1002, ButtonGroup),
    ROW(702525, NextText, Text, 1002, ConnectionPanel),
    ROW(702526, CancelText, Text, 1002, ConnectionPanel),
    // PPPoE account.
    ROW(PppoePanel, 0, NoText, 2001, InternetRootLookup),
    ROW(702528, PppoeTitle, Text, 1001, PppoePanel),
    ROW(702529, PppoePrompt, Text, 1001, PppoePanel),
    ROW(702530, 0, NoText, 1018, PppoePanel),
    ROW(702531, AccountLabel, Text, 1001, PppoePanel),
    ROW(AccountField, 0, Text, 1006, PppoePanel),
    ROW(702533, PasswordLabel, Text, 1001, PppoePanel),
    ROW(PasswordField, 0, V::ITEM_VALUE_PASSWORD, 1006, PppoePanel),
    ROW(702535, BackText, Text, 1002, PppoePanel),
    ROW(702536, OkText, Text, 1002, PppoePanel),
    // Fixed addresses: a label and four octets parted by dots per address.
    ROW(FixedIpPanel, 0, NoText, 2001, InternetRootLookup),
    ROW(702538, FixedIpTitle, Text, 1001, FixedIpPanel),
    ROW(702539, FixedIpPrompt, Text, 1001, FixedIpPanel),
    ROW(702540, 0, NoText, 1018, FixedIpPanel),
    OCTETS(702541, AddressLabel),
    OCTETS(702549, MaskLabel),
    OCTETS(702557, GatewayLabel),
    OCTETS(702565, DnsLabel),
    ROW(702575, BackText, Text, 1002, FixedIpPanel),
    ROW(702576, OkText, Text, 1002, FixedIpPanel),
    // The newer release.
    ROW(DownloadPanel, 0, NoText, 2001, InternetRootLookup),
    ROW(702578, 0, NoText, 1005, DownloadPanel),
    ROW(702579, NoteTitle, Text, 1001, DownloadPanel),
    ROW(702580, LatestFileLabel, Text, 1001, DownloadPanel),
    ROW(FileNameText, LatestFileName, Text, 1001, DownloadPanel),
    ROW(702582, DownloadQuestion, Text, 1001, DownloadPanel),
    ROW(DownloadingText, DownloadingNote, Text, 1001, DownloadPanel),
    ROW(DownloadOkButton, DownloadOkText, Text, 1002, DownloadPanel),
    ROW(702585, CancelText, Text, 1002, DownloadPanel),
    // A failure, or nothing newer.
    ROW(MessagePanel, 0, NoText, 2001, InternetRootLookup),
    ROW(MessageTitleText, MessageTitleString, Text, 1001, MessagePanel),
    ROW(MessageText, MessageTextString, Text, 1001, MessagePanel),
    ROW(MessageOkButton, OkText, Text, 1002, MessagePanel),
};
#undef OCTETS
#undef ROW
static_assert(std::size(Rows) == 74);

struct ButtonAction {
    uint32_t lookup;
    ItemDataAction action;
};

template <auto Callback>
void Run(PAGE_ITEM* item, void* data)
{
    Callback(item, data);
}

const ButtonAction Buttons[] = {
    {CableButton, Run<OnConnectionCable>},
    {PppoeButton, Run<OnConnectionPppoe>},
    {FixedIpButton, Run<OnConnectionStaticIp>},
    {702525, Run<OnConnectionTypeEnter>},
    {702526, Run<OnBackToPreviousPage>},
    {702535, Run<OnFocusConnectionList>},
    {702536, Run<OnConnectButton>},
    {702575, Run<OnFocusConnectionList>},
    {702576, Run<OnConnectButton>},
    {DownloadOkButton, Run<OnDownloadAndUpdate>},
    {702585, Run<OnBackToPreviousPage>},
    {MessageOkButton, Run<OnInternetPageEscape>},
};

using enum LayoutAttr;

#define SIZED_BUTTON(L, X, Y, W, H)                                                                                    \
    STYLE_BOX(L, X, Y, W, H), STYLE_LABEL(L, Theme::Text, Theme::TextSize), STYLE_PUSH_BUTTON(L), StyleEnd(L)
#define BUTTON(L, X, Y, W) SIZED_BUTTON(L, X, Y, W, 36)
#define TEXT(L, X, Y, W, H, COLOUR, SIZE) STYLE_BOX(L, X, Y, W, H), STYLE_LABEL(L, COLOUR, SIZE), StyleEnd(L)
#define PANEL(L) STYLE_BOX(L, 192, 168, 640, 392), StyleEnd(L)
#define HEADER(PANEL_LOOKUP, TITLE, PROMPT, LINE)                                                                      \
    TEXT(TITLE, 24, 8, 592, 32, Theme::Text, Theme::TitleSize),                                                        \
        TEXT(PROMPT, 32, 68, 576, 28, Theme::Dim, Theme::TextSize), STYLE_BOX(LINE, 32, 108, 576, 1),                  \
        STYLE_FILLED(LINE, Theme::Line), StyleEnd(LINE)
#define FIELD(L, X, Y, W)                                                                                              \
    STYLE_BOX(L, X, Y, W, 32), STYLE_FILLED(L, Theme::Background), STYLE_LABEL(L, Theme::Text, Theme::TextSize),       \
        StyleRow(L, LAYOUT_ATTR_BORDER, 1), StyleEnd(L)
#define ADDRESS(L, Y)                                                                                                  \
    TEXT(L, 32, Y, 200, 32, Theme::Dim, Theme::TextSize), FIELD((L) + 1, 240, Y, 64),                                  \
        TEXT((L) + 2, 308, Y, 16, 32, Theme::Dim, Theme::TextSize), FIELD((L) + 3, 328, Y, 64),                        \
        TEXT((L) + 4, 396, Y, 16, 32, Theme::Dim, Theme::TextSize), FIELD((L) + 5, 416, Y, 64),                        \
        TEXT((L) + 6, 484, Y, 16, 32, Theme::Dim, Theme::TextSize), FIELD((L) + 7, 504, Y, 64)

// A dialog of 640 x 392 in the middle of the design over the dimmed page: a title band that each panel writes its
// title into, and the panels, all in one place.
constexpr STYLE_TABLE_ROW Styles[] = {
    STYLE_BOX(InternetRootLookup, 0, 0, 1024, 768),
    STYLE_FILLED(InternetRootLookup, Theme::Shade),
    StyleEnd(InternetRootLookup),
    STYLE_BOX(702515, 192, 168, 640, 392),
    STYLE_FRAMED(702515),
    StyleEnd(702515),
    STYLE_BOX(702516, 192, 168, 640, 48),
    STYLE_FILLED(702516, Theme::Raised),
    StyleEnd(702516),
    PANEL(ConnectionPanel),
    HEADER(ConnectionPanel, 702518, 702519, 702520),
    STYLE_BOX(ButtonGroup, 32, 156, 576, 48),
    StyleEnd(ButtonGroup),
    SIZED_BUTTON(CableButton, 0, 0, 176, 48),
    SIZED_BUTTON(PppoeButton, 200, 0, 176, 48),
    SIZED_BUTTON(FixedIpButton, 400, 0, 176, 48),
    BUTTON(702525, 376, 336, 112),
    BUTTON(702526, 496, 336, 112),
    PANEL(PppoePanel),
    HEADER(PppoePanel, 702528, 702529, 702530),
    TEXT(702531, 32, 140, 160, 32, Theme::Dim, Theme::TextSize),
    FIELD(AccountField, 200, 140, 408),
    TEXT(702533, 32, 196, 160, 32, Theme::Dim, Theme::TextSize),
    FIELD(PasswordField, 200, 196, 408),
    BUTTON(702535, 376, 336, 112),
    BUTTON(702536, 496, 336, 112),
    PANEL(FixedIpPanel),
    HEADER(FixedIpPanel, 702538, 702539, 702540),
    ADDRESS(702541, 132),
    ADDRESS(702549, 180),
    ADDRESS(702557, 228),
    ADDRESS(702565, 276),
    BUTTON(702575, 376, 336, 112),
    BUTTON(702576, 496, 336, 112),
    PANEL(DownloadPanel),
    STYLE_BOX(702578, 560, 64, 48, 48),
    STYLE_PICTURE(702578, UpdateDownloadPicture),
    StyleEnd(702578),
    TEXT(702579, 24, 8, 584, 32, Theme::Text, Theme::TitleSize),
    TEXT(702580, 32, 80, 576, 28, Theme::Dim, Theme::TextSize),
    TEXT(FileNameText, 32, 112, 576, 28, Theme::Accent, Theme::TextSize),
    TEXT(702582, 32, 160, 576, 56, Theme::Text, Theme::TextSize),
    TEXT(DownloadingText, 32, 248, 576, 28, Theme::Accent, Theme::TextSize),
    BUTTON(DownloadOkButton, 376, 336, 112),
    BUTTON(702585, 496, 336, 112),
    PANEL(MessagePanel),
    TEXT(MessageTitleText, 24, 8, 592, 32, Theme::Text, Theme::TitleSize),
    TEXT(MessageText, 32, 80, 576, 160, Theme::Dim, Theme::TextSize),
    BUTTON(MessageOkButton, 264, 336, 112),
    StyleEnd(0),
};
#undef ADDRESS
#undef FIELD
#undef HEADER
#undef PANEL
#undef TEXT
#undef BUTTON
#undef SIZED_BUTTON

constexpr uint32_t HiddenPanels[] = {PppoePanel, FixedIpPanel, DownloadPanel, MessagePanel};

BuiltPage page;

CWidget* WidgetOf(uint32_t lookup)
{
    PAGE_NODE* node = InternetPage ? FindPageNode(InternetPage, lookup) : nullptr;
    return node ? NodeFrame(node) : nullptr;
}

PAGE_ITEM* ItemOf(uint32_t lookup)
{
    PAGE_NODE* node = InternetPage ? FindPageNode(InternetPage, lookup) : nullptr;
    return node && node->HasItem() ? node->item : nullptr;
}

// The octet fields, in the order of the address record.
uint32_t OctetLookup(size_t index)
{
    return FirstOctetField + static_cast<uint32_t>(index / 4 * 8 + index % 4 * 2);
}

} // namespace

void BuildInternetUpdatePage()
{
    FreeInternetUpdatePage();
    page = BuildPageFromRows(Rows, ItemClass::None, nullptr);
    PAGE_NODE* root = page.Root();
    if (!root)
        return;
    for (size_t i = 0; i < page.count; ++i) {
        PAGE_NODE& node = page.nodes[i];
        LAYOUT_ITEM_PAYLOAD* payload = node.item->Layout();
        if (node.widgetType == WidgetTextButton) {
            node.item->classCode = ItemClass::TextWithValue;
            node.actionFlag = 1;
        } else if (node.widgetType == WidgetStaticText && payload && payload->stringId != 0) {
            node.item->classCode = ItemClass::PlainText;
        }
    }
    root->item->classCode = ItemClass::DialogFrame;
    root->actionFlag = 1;
    for (const ButtonAction& button : Buttons)
        SetNodeValueAction(root, button.lookup - LookupOffset, button.action);
    for (const auto& [lookup, classCode] :
         {std::pair{AccountField, ItemClass::NetworkText1}, std::pair{PasswordField, ItemClass::NetworkText2}}) {
        PAGE_NODE* field = FindPageNode(root, lookup);
        field->item->classCode = classCode;
        field->layoutKind = LayoutKind::TextLimits;
        field->actionFlag = 1;
    }
    for (size_t i = 0; i < NetworkOctetCount; ++i) {
        PAGE_NODE* field = FindPageNode(root, OctetLookup(i));
        field->item->classCode = static_cast<ItemClass>(static_cast<uint32_t>(ItemClass::FirstOctet) + i);
        field->layoutKind = LayoutKind::NumericField;
        field->actionFlag = 1;
    }
    ApplyStyleTable(root, Styles);
    InternetPage = root;
}

void FreeInternetUpdatePage()
{
    if (InternetPage)
        ReleaseDialogPage(InternetPage);
    FreeBuiltPage(page);
    InternetPage = nullptr;
}

void HidePageNode(uint32_t lookup)
{
    if (CWidget* widget = WidgetOf(lookup))
        widget->SetVisible(false);
}

void ShowPageNode(uint32_t lookup)
{
    if (CWidget* widget = WidgetOf(lookup))
        widget->SetVisible(true);
}

void SwitchInternetPanel(uint32_t panel, uint32_t focus)
{
    if (CWidget* shown = WidgetOf(panel)) {
        shown->SetVisible(true);
        shown->BringToFront();
    }
    CWidget* target = WidgetOf(focus);
    if (CApplication* application = CApplication::GetInstance(); application && target)
        application->SetFocus(target);
    if (InternetUpdate.currentPanel != panel) {
        if (CWidget* hidden = WidgetOf(InternetUpdate.currentPanel)) {
            hidden->SetVisible(false);
            hidden->SendToBack();
        }
    }
    InternetUpdate.currentPanel = panel;
}

void SetNodeText(EFI_STRING_ID id, const char16_t* text, PAGE_NODE* root, uint32_t lookup)
{
    SetDialogString(id, text ? text : u"");
    PAGE_NODE* node = root ? FindPageNode(root, lookup) : nullptr;
    if (!node)
        return;
    MarkPageForRefresh(node);
    node->Raise(DirtyRebuild);
    if (node->widget || node->plain)
        SyncPageWidgets(node);
}

// The page with the connection panel alone, its DHCP button focused.
void ShowInternetPage()
{
    if (!InternetPage)
        return;
    InternetUpdate.currentPanel = ConnectionPanel;
    ShowDialogPage(InternetPage, ItemOf(CableButton));
    InternetUpdate.connectionMark = ConnectionKind::None;
    for (const uint32_t panel : HiddenPanels)
        HidePageNode(panel);
}

void BindInternetFields()
{
    NetworkPageFields.texts[0] = InternetUpdate.userName;
    NetworkPageFields.texts[1] = InternetUpdate.password;
    NetworkPageFields.textCapacity = static_cast<uint16_t>(NetworkTextBytes / sizeof(char16_t));
    NetworkPageFields.octets = InternetUpdate.octets;
}

// Gives the edit fields the confirm action, so that what is typed reaches the buffers behind them.
void ConfirmInternetFields(std::span<const uint32_t> lookups)
{
    if (!InternetPage)
        return;
    for (const uint32_t lookup : lookups) {
        PAGE_NODE* node = FindPageNode(InternetPage, lookup);
        if (!node || !node->widget)
            continue;
        if (DialogScreen.confirmField)
            DialogScreen.confirmField(node);
        else if (CWidget* frame = NodeFrame(node))
            frame->OnKey(CONTROL_ACTION::Select);
    }
}

void ConfirmOctetFields()
{
    uint32_t lookups[NetworkOctetCount];
    for (size_t i = 0; i < NetworkOctetCount; ++i)
        lookups[i] = OctetLookup(i);
    ConfirmInternetFields(lookups);
}
