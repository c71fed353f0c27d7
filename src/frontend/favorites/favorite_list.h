// The user's favourite setup controls: the working list kept in "PinBd", the default favourites applied while the
// user has no list of his own, and "CheckFavDelAll", which remembers that the user emptied the list on purpose.
// A record names a control by its page's form id and the number and key that the parser gave it.
#pragma once

#include "common/vector.h"
#include "engine/setup_records.h"

struct FAVORITE_RECORD {
    uint16_t controlNumber;
    uint16_t controlKey;
    EFI_FORM_ID formId;

    bool operator==(const FAVORITE_RECORD&) const = default;
};
static_assert(sizeof(FAVORITE_RECORD) == 6);

inline constexpr EFI_GUID FavoritesVariableGuid = "4034591C-48EA-4CDC-864F-E7CB61CFD0F2"_guid;
inline constexpr const char16_t* FavoritesVariableName = u"PinBd";
inline constexpr const char16_t* FavoritesClearedVariableName = u"CheckFavDelAll";

// The working list; it grows as the user adds to it, and reaches NVRAM only when the setup saves.
extern Vector<FAVORITE_RECORD> FavoriteRecords;
// Set by every change of the list; the favourites tab builds its page again when it finds it set.
extern uint8_t FavoritesChanged;
// 0 not decided, 1 the defaults make a new list, 2 a stored list exists.
extern uint8_t FavoriteDefaultsState;
// Set while "Recover Default" applies the defaults over a stored list.
extern uint8_t FavoriteRecoverMode;

// Appends the default favourites found on the setup's pages, each once; with a stored list only when recovering.
void LoadFavoriteRecords();
// Takes the stored list when there is no working list yet. A stored list whose size is no whole number of
// records keeps its whole records.
void LoadStoredFavorites();
// Writes the working list as "PinBd"; an empty list removes the variable.
EFI_STATUS SaveFavoriteRecords();
// "CheckFavDelAll": true after "Delete All" until the next addition or recovery.
bool FavoritesWereCleared();
void SetFavoritesCleared(bool cleared);

// The record of a control on the page of that form.
FAVORITE_RECORD FavoriteRecordOf(const SETUP_CONTROL_RECORD& control, EFI_FORM_ID formId);
bool IsFavorite(const FAVORITE_RECORD& record);
// False when the control is listed already or memory ran out.
bool AppendFavoriteRecord(const FAVORITE_RECORD& record);
// False when no record matched.
bool RemoveFavoriteRecord(const FAVORITE_RECORD& record);

// The control that a record names, with the index of its page: the first control of the form's page with that
// number and key, never a control that stands for a list. Null when the form or the control is gone.
SETUP_CONTROL_RECORD* FindFavoriteControl(const FAVORITE_RECORD& record, uint16_t* pageIndex = nullptr);
// Controls that stand for a list of entries get their rows when their page opens; no favourite names one.
bool IsSpecialListControl(const SETUP_CONTROL_RECORD& control);
// The page index of a page record, or NoPage.
uint16_t PageIndexOfRecord(const SETUP_PAGE_RECORD* page);
