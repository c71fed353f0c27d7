// The O.C. profile page: a board driver's overclocking settings saved to a USB flash drive as a .CMO file and
// loaded back, and a readable report of every setting written beside them. What a profile holds is the driver's
// business; the page only moves its bytes.
#pragma once

#include "frontend/dialogs/message_box.h"
#include "frontend/page_tree.h"

// Operation 0 loads the size bytes given (0 applied, -1 damaged, -2 another platform, -3 another processor
// family, anything else a failure); operation 1 sets the buffer and size to a new profile, which stays the
// driver's.
using OC_PROFILE_HANDLER = uint64_t (*)(uint64_t operation, uint64_t* size, void** buffer);

enum : uint32_t {
    OcProfileRootId = 700416,
    OcProfileFramePictureId = 700419,
    OcProfilePathId = 700426,
    OcProfileDriveListId = 700431,
    OcProfileFileListId = 700432,
    OcProfileExitId = 700438,
};

extern PAGE_NODE* OcProfilePopupRoot;
extern char16_t* OcProfilePath;
extern OC_PROFILE_HANDLER OcProfileHandler;
extern MESSAGE_BOX_RECORD OcProfileMessage;
// Set by the frame: the page then goes without the frame's picture.
extern uint8_t OcProfileHideFramePicture;

// Opens the page for the driver's handler and runs it until it is left; EFI_LOAD_ERROR without a USB drive.
EFI_STATUS LaunchOcProfilePage(void* handler);
void ShowOcProfilePage();
void BuildOcProfilePage();
void FillOcProfileFileList();
int OnOcProfileDrive(PAGE_ITEM* item, void* request);
EFI_STATUS LoadOcProfile(PAGE_ITEM* item, void* request);
int SaveOcProfile();
void ConfirmLeaveOcProfile();
// Frees the page's nodes and its path.
void FreeOcProfilePage();
