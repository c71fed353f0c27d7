// The lookup ids of the favourites page and the style tables that place and colour it in the 1024 x 768 design.
#pragma once

#include "frontend/style_list.h"

#include <cstdint>

enum FavoritesLookup : uint32_t {
    LookupFavoritesPage = 38912,
    LookupFavoritesHeader = 38913,
    LookupFavoritesHeaderLine = 38914,
    LookupFavoritesFooterLine = 38915,
    LookupTreeMapTitle = 38916,
    LookupPinboardTitle = 38917,
    LookupFormListPanel = 38918,
    LookupFormList = 38919,
    LookupFormButton = 38920,
    LookupTreeMapArea = 38921,
    LookupTreeRow = 38922,
    LookupFavoritesArea = 38923,
    LookupFavoritesList = 38924,
    LookupFavoriteEntry = 38925,
    LookupTreeButtons = 38926,
    LookupFavoritesSpare = 38927,
    LookupTreePageUp = 38928,
    LookupTreePageDown = 38929,
    LookupTreeToggle = 38930,
    LookupTreeToggleLabel = 38931,
    LookupBottomButtons = 38937,
    LookupTreeMapHelp = 38938,
    LookupRecoverDefault = 38939,
    LookupDeleteAll = 38940,
    LookupFavoritesExit = 38941,
    LookupTreeBranch = 38942, // an entry whose sub-form is opened under it
    LookupTreeEntry = 38943,
    LookupFavoritesPicture = 38944,
};

// The pictures of the expand/collapse button, each in its normal, focused and hovered look.
enum TreeTogglePicture : uint16_t {
    ExpandPicture = 522,
    ExpandHoveredPicture = 523,
    ExpandFocusedPicture = 524,
    CollapsePicture = 525,
    CollapseHoveredPicture = 526,
    CollapseFocusedPicture = 527,
    PageUpPicture = 2611,
    PageDownPicture = 2612,
};

extern const STYLE_TABLE_ROW FavoritesStyles[];
// The toggle button's group while the tree is expanded.
extern const STYLE_TABLE_ROW CollapseButtonStyles[];
