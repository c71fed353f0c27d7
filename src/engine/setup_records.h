// The records of the setup model. The static setup data holds them byte for byte, and the form-set parser makes
// more of the same.
#pragma once

#include "common/bytes.h"
#include "uefi/ifr.h"

// A count, then that many offsets. What they count from depends on the list.
struct SETUP_RECORD_LIST {
    uint32_t count;
    uint32_t offsets[];
};

struct SETUP_DATA_HEADER {
    uint8_t reserved0[20];
    EFI_GUID rootFormSetGuid;
    uint32_t reserved36;
    uint32_t frameStringsOffset;
    uint32_t pageListOffset;
    uint32_t controlTableOffset;
    uint32_t variableListOffset;
    uint32_t packageLengthsOffset;
    uint32_t specialControlListOffset; // also ends the package lengths
    uint32_t formSetListOffset;
};
static_assert(sizeof(SETUP_DATA_HEADER) == 68);

struct SETUP_FRAME_STRINGS {
    uint8_t reserved[8];
    EFI_STRING_ID titleLine;
    EFI_STRING_ID versionLine;
    EFI_STRING_ID bannerLine;
};

// The length of the forms package that a static form set was made from.
struct FORMS_PACKAGE_LENGTH {
    uint32_t length;
    uint32_t reserved;
};

struct FORMSET_LIST_RECORD {
    EFI_GUID guid;
    uint16_t formSetClass;
    uint16_t subclass;
};
static_assert(sizeof(FORMSET_LIST_RECORD) == 20);

enum PageFlag : uint32_t {
    PageTopLevel = 0x01, // first page of its form set: reached by a link, and given no tab
    PageModal = 0x10,
    PageDynamic = 0x20, // hangs under the dynamic-parent page
    PageStandardFormMap = 0x40,
};

constexpr uint16_t NoPage = 0xFFFF;

// The handle of a page whose form set is gone and that awaits clean-up.
inline EFI_HII_HANDLE RemovedFormSetHandle()
{
    return reinterpret_cast<EFI_HII_HANDLE>(0xFFFF);
}

struct SETUP_PAGE_RECORD {
    EFI_HII_HANDLE handle; // null: no live form set
    uint16_t formSetIndex;
    EFI_FORM_ID formId;
    uint16_t reserved12;
    EFI_STRING_ID title;
    uint16_t pageId;
    uint16_t parentPageId; // 0: top level
    uint32_t flags;
    uint32_t reserved24;
    uint32_t controlCount;
    uint32_t controlOffsets[]; // into the control table, in display order
};
static_assert(sizeof(SETUP_PAGE_RECORD) == 32);

enum class ControlType : uint16_t {
    None = 0,
    Submenu = 1,
    Memo = 2,
    Text = 3,
    Date = 4,
    Time = 5,
    OneOf = 6,
    Subtitle = 8,
    InconsistentIf = 9,
    CheckBox = 10,
    Numeric = 11,
    Password = 13,
    Label = 14,
    OrderedList = 15,
    String = 19,
    NoSubmitIf = 22,
    Action = 27,
    ResetButton = 28,
    Rule = 29,
    StaticLink = 30, // like Submenu; only in the static data
    Switch = 31,     // a check box in all but its look
};

enum ControlFlag : uint32_t {
    ControlLoadable = 0x01,
    ControlAccessMask = 0x06,
    ControlGrayedForUser = 0x04,
    ControlHiddenForUser = 0x06,
    ControlResetRequired = 0x08,
    ControlReadOnly = 0x10,
    ControlInteractive = 0x20,
    ControlExpressionDefault = 0x40,
    ControlRefreshCountMask = 0xFF00,
    ControlInRefreshGroup = 0x10000,
    ControlFormMapExpressions = 0x20000,
};

// Followed by the manufacturing default, the standard default and the default-store entries. In the static data the
// two op pointers hold offsets: of the question op from the start of the forms package, and, signed, of the condition
// op from the question op, or from the package when there is no question op.
struct SETUP_CONTROL_RECORD {
    static constexpr unsigned RefreshCountShift = 8;

    EFI_HII_HANDLE handle; // null: not live; all ones: never sends callbacks
    uint32_t variableId;
    EFI_QUESTION_ID questionId;
    EFI_STRING_ID devicePath;
    uint8_t defaultStoreCount;
    uint8_t reserved17;
    EFI_QUESTION_ID destinationQuestionId;
    ControlType type;
    uint16_t pageId;
    uint16_t destinationPageId;
    uint16_t reserved26;
    uint32_t flags;
    EFI_STRING_ID help;
    uint16_t controlKey;
    uint16_t controlNumber; // unique on its page; favourites store it
    uint16_t reserved38;
    EFI_IFR_OP_HEADER* questionOp;
    EFI_IFR_OP_HEADER* conditionOp; // the outermost condition around the control
    uint16_t valueSize;
    uint16_t defaultSize;
    EFI_STRING_ID prompt;
    uint16_t reserved62;

    bool IsCheckBox() const { return type == ControlType::CheckBox || type == ControlType::Switch; }
    uint8_t RefreshCount() const { return static_cast<uint8_t>(flags >> RefreshCountShift); }
    ByteSpan ManufacturingDefault() const { return {reinterpret_cast<const uint8_t*>(this + 1), defaultSize}; }
    ByteSpan StandardDefault() const { return {ManufacturingDefault().data() + defaultSize, defaultSize}; }

    // With all that follows the record.
    size_t Size() const
    {
        return sizeof(*this) + size_t{2} * defaultSize + defaultStoreCount * (defaultSize + sizeof(uint16_t));
    }
};
static_assert(sizeof(SETUP_CONTROL_RECORD) == 64 && offsetof(SETUP_CONTROL_RECORD, questionOp) == 40);

enum VariableFlag : uint32_t {
    VariableReadOnly = 0x02,
    VariableCacheOnly = 0x04,
    VariableDirect = 0x1000,
    VariableNameValue = 0x2000,
};

struct SETUP_VARIABLE_RECORD {
    EFI_GUID guid;
    char16_t name[40];
    uint32_t attributes; // 0 stands for non-volatile with runtime access
    uint32_t varStoreId;
    uint32_t flags;
    EFI_STRING_ID nameId; // of a name/value variable
    uint16_t reserved110;
    EFI_HII_HANDLE handle; // null: not bound to a form set
    uint16_t size;
    uint8_t reserved122[6];
};
static_assert(sizeof(SETUP_VARIABLE_RECORD) == 128 && offsetof(SETUP_VARIABLE_RECORD, handle) == 112);

enum SpecialControlFlag : uint8_t {
    SpecialActsByKind = 0x01,
    SpecialBootsVolumeFile = 0x02,
    SpecialBootsFilePaths = 0x04,
    SpecialSendsChanged = 0x08,
};

enum class SpecialKind : uint32_t {
    None = 0,
    BootOrderEntry = 1,
    ExitAction = 2,
    FormSetCallback = 3,
    LanguageList = 5,
    LegacyGroup = 7,
    DriveSecurity = 8,
    FormSetEntry = 14,
    HealthDriver = 16,
    HealthController = 17,
    DriverOrderEntry = 18,
};

// Marks the controls whose condition tests a variable of this vendor GUID.
struct SPECIAL_CONTROL_RECORD {
    EFI_GUID guid;
    char16_t filePaths[40]; // separated by '|'
    uint8_t flags;
    uint8_t reserved97[3];
    SpecialKind kind;
};
static_assert(sizeof(SPECIAL_CONTROL_RECORD) == 104);
