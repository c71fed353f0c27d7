// The texts of the update utility, under their names, and the running firmware's build facts that it shows.
#pragma once

#include "uefi/base.h"

enum : EFI_STRING_ID {
    ResetNoticeText = 555,
    ConfirmFlashTitle = 556,
    NotUefiImageText = 557,
    ReadFailedText = 558,
    ReadQuestionText = 559,
    LeaveQuestionText = 563,
    ProcessingText = 564,
    StatusLine = 565,
    ExitButtonText = 568,
    UtilityTitleText = 569,
    FlashHeadingText = 570,
    PathLabelText = 571,
    PathLine = 572,
    DriveHeadingText = 573,
    FolderHeadingText = 574,
    FileHeadingText = 575,
    ModelLabelText = 576,
    CurrentModelLine = 577,
    VersionLabelText = 578,
    CurrentVersionLine = 579,
    DateLabelText = 580,
    CurrentDateLine = 581,
    ImageModelLine = 583,
    ImageVersionLine = 585,
    ImageDateLine = 586,
    HelpHeadingText = 587,
    HelpKeysText = 589,
    BoxTitleText = 591,
    UntitledText = 592,
    MethodTitleText = 593,
    MethodQuestionText = 594,
    ViaStorageText = 595,
    ViaInternetText = 596,
    InternetButtonText = 597,
    InternetOfflineText = 599,
    MethodNextText = 631,
    StorageHeadingText = 635,
    NoticeTitleText = 640,
    BitlockerNoticeText = 641,
};

// The running firmware, as this build was made.
inline constexpr const char* RunningFirmwareVersion1 = "10";
inline constexpr const char* RunningFirmwareVersion2 = "00";
inline constexpr const char16_t* RunningFirmwareDate = u"01/01/2026";
