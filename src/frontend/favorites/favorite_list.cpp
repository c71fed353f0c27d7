/*
 * Holds the favourites as a list of small records in memory and moves it to and from NVRAM.
 * LoadStoredFavorites fills the list, LoadFavoriteRecords adds the defaults, and the append and
 * remove functions change it and raise FavoritesChanged. SaveFavoriteRecords writes the whole list
 * back. Records hold ids, not pointers, so FindFavoriteControl looks the control up afresh in the
 * parsed pages and can fail for a record that stays listed. The cleared flag is a variable of its
 * own, written at once.
 */
#include "frontend/favorites/favorite_list.h"

#include "common/services.h"
#include "common/variables.h"
#include "engine/forms/conditions.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "frontend/control_binding.h"
#include "frontend/pages/advanced_frame.h"

#include <algorithm>
#include <cstring>

Vector<FAVORITE_RECORD> FavoriteRecords;
// Starts set, so that the first reader takes the list as changed.
uint8_t FavoritesChanged = 1;
uint8_t FavoriteDefaultsState;
uint8_t FavoriteRecoverMode;

namespace {

constexpr uint16_t SpecialListTest = 0xFFFF;
// Room for additions beyond the stored records before the list has to grow.
constexpr size_t SpareRecords = 100;

enum class DefaultsState : uint8_t { Undecided = 0, NewList = 1, StoredList = 2 };

// The default favourites: a control is one when its page has the form id and its prompt has the string id. The
// string ids are those of the platform's own form sets.
struct DefaultFavorite {
    EFI_STRING_ID prompt;
    EFI_FORM_ID formId;
};
constexpr DefaultFavorite DefaultFavorites[] = {
    {2016, 10009}, {2062, 10009}, {1872, 10009}, {1876, 10009}, {1875, 10009}, {1879, 10009},
    {1882, 10009}, {1979, 10009}, {195, 10037},  {537, 10010},  {3043, 10010}, {38, 10015},
    {2475, 10015}, {36, 10089},   {1805, 10089}, {1250, 10015},
};

bool IsDefaultFavorite(const SETUP_CONTROL_RECORD& control, EFI_FORM_ID formId)
{
    if (!control.questionOp)
        return false;
    const EFI_STRING_ID prompt = GetPromptToken(control.questionOp);
    return std::ranges::any_of(DefaultFavorites, [&](const DefaultFavorite& row) {
        return row.formId == formId && row.prompt == prompt && row.prompt != 0;
    });
}

bool IsExcludedFirstForm(const SETUP_PAGE_RECORD& page)
{
    if (page.formId != 1)
        return false;
    bool found = false;
    const EFI_GUID guid = PageFormSetGuid(page, &found);
    return found && guid == EXCLUDED_FORMSET_GUID;
}

bool StoredListExists()
{
    // A zero size with no buffer just asks whether the variable is there: a stored one answers
    // that the buffer is too small. Other results, failures included, count as no stored list.
    size_t size = 0;
    return RuntimeServices->GetVariable(FavoritesVariableName, &FavoritesVariableGuid, nullptr, &size, nullptr) ==
           EFI_BUFFER_TOO_SMALL;
}

} // namespace

bool IsSpecialListControl(const SETUP_CONTROL_RECORD& control)
{
    return control.conditionOp && GetConditionTestValue(control, nullptr) == SpecialListTest;
}

// A null page skips the loop and gives NoPage.
uint16_t PageIndexOfRecord(const SETUP_PAGE_RECORD* page)
{
    for (size_t i = 0; page && i < SetupData.pages.size(); ++i) {
        if (SetupData.pages[i] == page)
            return static_cast<uint16_t>(i);
    }
    return NoPage;
}

FAVORITE_RECORD FavoriteRecordOf(const SETUP_CONTROL_RECORD& control, EFI_FORM_ID formId)
{
    return {control.controlNumber, control.controlKey, formId};
}

bool IsFavorite(const FAVORITE_RECORD& record)
{
    return std::ranges::find(FavoriteRecords, record) != FavoriteRecords.end();
}

// A list loaded with 30 records has room for 130; when it reaches 100 the room goes to 200, so
// appending does not have to grow the list one record at a time.
bool AppendFavoriteRecord(const FAVORITE_RECORD& record)
{
    if (IsFavorite(record))
        return false;
    // The list grows by the same spare room each time it is full.
    if (FavoriteRecords.size() % SpareRecords == 0 && !FavoriteRecords.Reserve(FavoriteRecords.size() + SpareRecords))
        return false;
    if (!FavoriteRecords.Append(record))
        return false;
    FavoritesChanged = 1;
    return true;
}

bool RemoveFavoriteRecord(const FAVORITE_RECORD& record)
{
    const auto found = std::ranges::find(FavoriteRecords, record);
    if (found == FavoriteRecords.end())
        return false;
    FavoriteRecords.RemoveAt(static_cast<size_t>(found - FavoriteRecords.begin()));
    FavoritesChanged = 1;
    return true;
}

SETUP_CONTROL_RECORD* FindFavoriteControl(const FAVORITE_RECORD& record, uint16_t* pageIndex)
{
    SETUP_PAGE_RECORD* page = FindControlByKey(record.formId);
    if (!IsLivePage(page))
        return nullptr;
    SETUP_CONTROL_RECORD* found = nullptr;
    ForEachPageControl(*page, [&](SETUP_CONTROL_RECORD& control) {
        if (control.controlNumber != record.controlNumber || control.controlKey != record.controlKey)
            return true;
        found = &control;
        return false;
    });
    // Judged after the search: if the first match stands for a list the result is null, and later
    // controls are not tried.
    if (!found || IsSpecialListControl(*found))
        return nullptr;
    if (pageIndex)
        *pageIndex = PageIndexOfRecord(page);
    return found;
}

void LoadFavoriteRecords()
{
    // The defaults make a new list once; only "Recover Default" applies them again.
    if (static_cast<DefaultsState>(FavoriteDefaultsState) == DefaultsState::NewList && !FavoriteRecoverMode)
        return;
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        const SETUP_PAGE_RECORD* page = SetupData.pages[i];
        if (!IsLivePage(page) || IsExcludedFirstForm(*page) || page->formId == NeverShownFormId ||
            page->formId == RootFormId)
            continue;
        bool stop = false;
        ForEachPageControl(*page, [&](SETUP_CONTROL_RECORD& control) {
            if (IsSpecialListControl(control))
                return true;
            auto state = static_cast<DefaultsState>(FavoriteDefaultsState);
            // The choice is made at the first usable control and kept in FavoriteDefaultsState, so
            // the variable is not asked for again at the next one. The pass that decides on a new
            // list goes on over the remaining pages; the check at the top ends later calls.
            if (state == DefaultsState::Undecided) {
                state = StoredListExists() ? DefaultsState::StoredList : DefaultsState::NewList;
                FavoriteDefaultsState = static_cast<uint8_t>(state);
            }
            if (state == DefaultsState::StoredList && !FavoriteRecoverMode) {
                // The flag ends the page loop too; the callback's false ends just the walk over
                // this page's controls.
                stop = true;
                return false;
            }
            // A control already listed is not listed again: a second entry into setup finds its defaults there.
            if (IsDefaultFavorite(control, page->formId))
                AppendFavoriteRecord(FavoriteRecordOf(control, page->formId));
            return true;
        });
        if (stop)
            return;
    }
}

void LoadStoredFavorites()
{
    // Storage, not length, marks the list as loaded, and room is reserved below even for zero
    // records. A list with nothing in it is thus not read a second time.
    if (FavoriteRecords.data())
        return;
    Bytes stored;
    const EFI_STATUS status = ReadVariableGrowBuffer(FavoritesVariableName, FavoritesVariableGuid, stored);
    // A failed read counts as no records. Bytes beyond the last whole record are dropped: 20 bytes
    // give 3 records of 6 and leave 2 behind.
    const size_t count = EFI_ERROR(status) ? 0 : stored.size() / sizeof(FAVORITE_RECORD);
    if (!FavoriteRecords.Reserve(count + SpareRecords) || !FavoriteRecords.Resize(count)) {
        // Without storage the list counts as not loaded, so the next call tries again.
        FavoriteRecords.Reset();
        return;
    }
    if (count)
        std::memcpy(FavoriteRecords.data(), stored.data(), count * sizeof(FAVORITE_RECORD));
}

EFI_STATUS SaveFavoriteRecords()
{
    if (FavoriteRecords.empty()) {
        const EFI_STATUS status = DeleteVariable(FavoritesVariableName, FavoritesVariableGuid);
        // No variable to delete is already the wanted state.
        return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
    }
    return WriteVariable(FavoritesVariableName, FavoritesVariableGuid, StoredRuntimeVariable,
                         ByteSpan{reinterpret_cast<const uint8_t*>(FavoriteRecords.data()),
                                  FavoriteRecords.size() * sizeof(FAVORITE_RECORD)});
}

bool FavoritesWereCleared()
{
    // A variable that is absent or unreadable counts as not cleared.
    const auto cleared = ReadVariable<uint8_t>(FavoritesClearedVariableName, FavoritesVariableGuid);
    return cleared && *cleared != 0;
}

void SetFavoritesCleared(bool cleared)
{
    const uint8_t value = cleared ? 1 : 0;
    WriteVariable(FavoritesClearedVariableName, FavoritesVariableGuid, StoredVariable, BytesOf(value));
}
