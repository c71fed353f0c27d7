// The static setup data: the page, control and variable tables that were built with the driver and lie in a freeform
// section of its own firmware file.
#pragma once

#include "common/vector.h"
#include "engine/setup_records.h"

// Checked views of the tables; the records stay in the section's buffer.
struct StaticSetupData {
    Bytes section;
    EFI_GUID rootFormSetGuid{};
    SETUP_FRAME_STRINGS* frameStrings = nullptr;
    Vector<SETUP_PAGE_RECORD*> pages;
    uint8_t* controlTable = nullptr;
    Vector<SETUP_VARIABLE_RECORD*> variables;
    std::span<const FORMS_PACKAGE_LENGTH> packageLengths; // entry k - 1 is that of form set k
    Vector<SPECIAL_CONTROL_RECORD*> specialControls;
    Vector<FORMSET_LIST_RECORD*> formSets;

    SETUP_CONTROL_RECORD& ControlAt(uint32_t offset) const
    {
        return *reinterpret_cast<SETUP_CONTROL_RECORD*>(controlTable + offset);
    }
};

extern StaticSetupData SetupData;

// Reads the section into SetupData.
EFI_STATUS LoadSetupData(EFI_HANDLE image);

// Finds the tables in the section. EFI_VOLUME_CORRUPTED unless every record lies inside it.
EFI_STATUS LocateSetupTables(StaticSetupData& data = SetupData);
