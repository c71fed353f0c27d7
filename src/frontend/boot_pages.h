// The pages that start things: the start page (five large buttons in an order that the user arranges and NVRAM
// keeps), the boot priority page (the boot order with a device icon each, reorderable), the BBS menu (a button per
// boot entry), the Boot Menu popup of the simple mode, and the boot override popup that F8 at POST asks for.
#pragma once

#include "frontend/page_tree.h"

extern PAGE_NODE* StartPageRoot;
extern PAGE_NODE* BootPriorityRoot;
extern PAGE_NODE* BbsMenuRoot;
extern PAGE_NODE* BootMenuRoot;

// Row indices of the start page's buttons in display order; held from the build until it is saved.
extern uint16_t* StartPageOrder;
extern uint16_t StartButtonCount;
// The boot order as the user dragged it on the boot priority page, and its size in bytes; null until then.
extern uint16_t* EditedPriorityOrder;
extern size_t EditedPrioritySize;

// The board's "SIBoardItemControl"; byte 1 lets F8 open the Boot Menu on the simple-mode page.
inline constexpr EFI_GUID BoardItemControlGuid = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;
constexpr size_t BoardItemControlSize = 35;

// The start, boot priority and BBS menu pages of a session, each with its widgets made and bound.
void BuildBootPages();
void BuildStartPage();
void BuildBootPriorityPage();
void BuildBbsMenuPage();
void BuildBootMenuPopup();
// Writes "FPLayoutOrder" and lets the order go; an order that could not be written is kept for the next save.
EFI_STATUS SaveStartPageOrder();

EFI_STATUS AddBootPriorityItems();

// Runs a launch with the screen captured and the pointer withdrawn, and brings both back when it returns.
void RunWithScreenKept(void (*launch)(void* context), void* context);

enum BootDeviceIcon : uint8_t {
    IconFloppy = 1,
    IconHardDisk = 2,
    IconOptical = 3,
    IconUsb = 5,
};
BootDeviceIcon GetBootDeviceIcon(uint16_t optionNumber);
// The same judgement over the first node of a device path.
BootDeviceIcon BootDeviceIconOfPath(ByteSpan devicePath);

// The start page's buttons.
void SwitchToAdvancedMode(PAGE_ITEM* item);
void QuitEventLoop(PAGE_ITEM* item);
void RunShellFromFirmware(PAGE_ITEM* item);
void ShowBootPriorityPage(PAGE_ITEM* item);
void ShowBbsMenuPage(PAGE_ITEM* item);
// The pages' save buttons ask before they write.
void OnBootPriorityButton(PAGE_ITEM* item);
void OnBbsMenuButton(PAGE_ITEM* item);

// F8 in the graphical setup: the Boot Menu, on the simple-mode page only and when the board allows it.
void OnBootMenuKey();
void ShowBootMenu();
// The Boot Menu popup's list: -1 fills the rows, a row number boots the entry it stands for.
void ListBootMenuOptions(PAGE_ITEM* item, void* request);
void OnBackToPreviousPage(PAGE_ITEM* item);

// The entry index of a Boot Menu row: the rows leave out the entries that are disabled or have no name.
size_t BootMenuRowToEntry(size_t row, std::span<const uint16_t> leftOut);

// The engine's boot list through the popup list, with "Enter Setup" last; the choice becomes the boot-menu choice.
EFI_STATUS ShowBootOverridePopup();

// What the reorder panels of these pages show; null for other nodes.
void* NewBootPageOrderArray(const PAGE_NODE* node);
// The confirms of these pages' items: a drag's new order, or the boot of a BBS entry. False for other items.
bool RunBootPageItem(PAGE_ITEM* item, const void* data);
