// The binding of the engine's setup model to page trees: the node group of one control, the value kind, layout kind,
// widget type and lookup id of each node, and the texts, layout data and grey states that the widgets show.
#pragma once

#include "common/text.h"
#include "common/vector.h"
#include "engine/forms/option_list.h"
#include "engine/forms/setup_model.h"
#include "frontend/page_tree.h"

// Lookup ids of the nodes of an engine control; they double as style groups.
enum ControlLookup : uint32_t {
    LookupControlGroup = 0x10000,
    LookupPlainText = 0x10001,
    LookupLink = 0x10002,
    LookupCheckBoxValue = 0x10004,
    LookupSubtitle = 0x10005,
    LookupTextPrompt = 0x10006,
    LookupTextValue = 0x10007,
    LookupCheckBoxPrompt = 0x10009,
    LookupOneOfValue = 0x1000A,
    LookupOneOfPrompt = 0x1000B,
    LookupPasswordValue = 0x1000C,
    LookupDateValue = 0x1000F,
    LookupTimeValue = 0x10010,
    LookupEditValue = 0x10012,
};

// Widget type codes of the factory.
enum WidgetType : uint32_t {
    WidgetNone = 0,
    WidgetStaticText = 1001,
    WidgetTextButton = 1002,
    WidgetToggleSwitch = 1003,
    WidgetOptionList = 1004,
    WidgetStateImage = 1005,
    WidgetTextEdit = 1006,
    WidgetPlain = 1007,
    WidgetOptionSelector = 1008,
    WidgetTickScale = 1009,
    WidgetDateEditor = 1010,
    WidgetTimeEditor = 1011,
    WidgetProgressBar = 1012,
    WidgetClickableOptionRow = 1013,
    WidgetClock = 1015,
    WidgetFanCurvePreview = 1016,
    WidgetLabeledStateImage = 1017,
    WidgetShapeItem = 1018,
    WidgetAnimatedIcon = 1019,
    WidgetFadeImage = 1020,
    WidgetImageButton = 1021,
    WidgetTreeMapItem = 1022,
    WidgetPageContainer = 2001,
    WidgetVerticalList = 2002,
    WidgetHorizontalList = 2003,
    WidgetNavigationPanel = 2004,
    WidgetSlidingBar = 2005,
    WidgetFlowPanel = 2006,
    WidgetReorderPanel = 2007,
    WidgetTreeNode = 2008,
    WidgetFanCurveGraph = 2009,
    WidgetSlidingPageContainer = 2010,
    WidgetSetupPageContainer = 2011,
};

// The choices of a one-of as the item last built them, with the texts that the option array points into.
struct ItemOptions {
    OptionList list;
    Vector<WideString> texts;
};
void FreeItemOptions(ItemOptions*& options);

// What the value node of a control shows and how.
struct ControlMapping {
    ItemValueKind valueKind = ItemValueKind::ITEM_VALUE_NONE;
    LayoutKind layoutKind = LayoutKind::None;
    uint32_t widgetType = WidgetNone;
    uint32_t lookupId = 0;
    uint8_t actionFlag = 0;
};
ControlMapping MapControl(const SETUP_CONTROL_RECORD& control);
void MapControlToNode(PAGE_NODE* node, const SETUP_CONTROL_RECORD& control);

// Appends the group of one control (a prompt and, but for links and subtitles, a value) under the parent. False when
// memory runs out; what was made is then linked and freed with the tree.
bool BuildControlNodes(PAGE_NODE* parent, SETUP_CONTROL_RECORD* control);
// A node allocated on its own, with a new zeroed item; null without memory.
PAGE_NODE* NewNode(ItemOrigin origin, ItemClass classCode, void* payload);
bool BuildOptionList(PAGE_ITEM* item);

// New layout data for the node's widget, or null for none.
void* FormatNodeValue(PAGE_NODE* node);
// A new text (or value bytes) for the item, and its length in bytes; null for none.
char16_t* GetNodeTexts(PAGE_ITEM* item, uint32_t* length);
WideString GetFormPathText(uint16_t pageIndex);
uint8_t GetControlGreyState(const PAGE_ITEM* item);

// The live page of that form, looked for in the engine's own form set first, then in the others.
SETUP_PAGE_RECORD* FindControlByKey(EFI_FORM_ID formId);
struct FORM_KEY {
    EFI_GUID formSet;
    EFI_FORM_ID formId;
};
SETUP_PAGE_RECORD* FindControlByGuidKey(const FORM_KEY& key);
EFI_GUID PageFormSetGuid(const SETUP_PAGE_RECORD& page, bool* found = nullptr);
