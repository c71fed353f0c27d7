#include "frontend/favorites/favorites_layout.h"
#include "frontend/style_groups.h"
#include "frontend/theme.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "toolkit/widgets/tree_node_container.h"

namespace {

using Attr = LayoutAttr;
using namespace Theme;

// The page's columns: the forms, the tree map and the favourites; below them the help and the buttons.
constexpr int32_t HeaderBand = 64;
constexpr int32_t Margin = 24;
constexpr int32_t ColumnGap = 16;
constexpr int32_t ColumnY = HeaderBand + ColumnGap;
constexpr int32_t FormsWidth = 192;
constexpr int32_t TreeX = Margin + FormsWidth + ColumnGap;
constexpr int32_t FavoritesWidth = 256;
constexpr int32_t FavoritesX = DesignWidth - Margin - FavoritesWidth;
constexpr int32_t TreeWidth = FavoritesX - ColumnGap - TreeX;
constexpr int32_t ButtonsHeight = 40;
constexpr int32_t ColumnHeight = 520;
constexpr int32_t TreeHeight = ColumnHeight - ButtonsHeight - Grid;
constexpr int32_t FooterY = ColumnY + ColumnHeight + Grid;
constexpr int32_t BottomY = FooterY + ColumnGap;
constexpr int32_t BottomHeight = DesignHeight - BottomY - Margin;
constexpr int32_t SquareButton = 32;

#define BOX(lookup, x, y, width, height)                                                                               \
    StyleRow(lookup, Attr::LAYOUT_ATTR_X, x), StyleRow(lookup, Attr::LAYOUT_ATTR_Y, y),                                \
        StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, height)

#define FILLED(lookup, x, y, width, height, colour)                                                                    \
    BOX(lookup, x, y, width, height), StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, colour),                    \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FILL, 1), StyleEnd(lookup)

#define TEXT(lookup, x, y, width, height, size, colour)                                                                \
    BOX(lookup, x, y, width, height), StyleRow(lookup, Attr::LAYOUT_ATTR_FONT_SIZE, size),                             \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, colour)

// A row of a list: dim text that lights up, on the focused and hovered row a raised background.
#define LIST_ROW(lookup, width, height)                                                                                \
    StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, height),              \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FONT_SIZE, LabelSize), StyleRow(lookup, Attr::LAYOUT_ATTR_LABEL_X, 16),     \
        STYLE_LIT_ON_RAISED(lookup)

#define BUTTON(lookup, x, y, width)                                                                                    \
    BOX(lookup, x, y, width, ButtonsHeight), StyleRow(lookup, Attr::LAYOUT_ATTR_FONT_SIZE, LabelSize),                 \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ALIGNMENT, 1u), StyleRow(lookup, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text), \
        StyleRow(lookup, Attr::LAYOUT_ATTR_TEXT_FOCUSED, Theme::OnAccent),                                             \
        StyleRow(lookup, Attr::LAYOUT_ATTR_TEXT_HOVERED, Text),                                                        \
        StyleRow(lookup, Attr::LAYOUT_ATTR_TEXT_HOVERED_FOCUSED, Theme::OnAccent),                                     \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Raised),                                                  \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Accent),                                                \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED, Line),                                                  \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Accent), StyleEnd(lookup)

// A square button that shows only a picture: normal, focused, hovered, and focused under the pointer.
#define PICTURE_BUTTON(lookup, x, normal, focused, hovered)                                                            \
    BOX(lookup, x, (ButtonsHeight - SquareButton) / 2, SquareButton, SquareButton),                                    \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Raised),                                                  \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Raised),                                                \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED, Line),                                                  \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Line),                                          \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_LAYOUT, 1u),                                                           \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_SIZE, SquareButton - 4),                                               \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_PACKAGE, SetupImagePackageGuid),                                       \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_ID, uint32_t{normal}),                                                 \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_ID + 1, uint32_t{focused}),                                            \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_ID + 2, uint32_t{hovered}),                                            \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_ID + 3, uint32_t{focused}), StyleEnd(lookup)

#define TREE_ENTRY(lookup, branch)                                                                                     \
    StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, TreeWidth - 2 * Grid - 8),                                               \
        StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, CTreeNodeContainer::RowHeight),                                     \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FONT_SIZE, LabelSize), StyleRow(lookup, Attr::LAYOUT_ATTR_AUTO_HEIGHT, 1u), \
        StyleRow(lookup, Attr::LAYOUT_ATTR_TREE_BRANCH, uint32_t{branch}),                                             \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text),                                                    \
        StyleRow(lookup, Attr::LAYOUT_ATTR_TEXT_DISABLED, Disabled),                                                   \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Raised),                                                \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED, Raised),                                                \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Raised), StyleEnd(lookup)

} // namespace

constexpr STYLE_TABLE_ROW FavoritesStyles[] = {
    // Esc and the keys that the rows leave reach the page.
    FILLED(LookupFavoritesPage, 0, 0, DesignWidth, DesignHeight, Background),
    FILLED(LookupFavoritesHeader, 0, 0, DesignWidth, HeaderBand, Panel),
    FILLED(LookupFavoritesHeaderLine, 0, HeaderBand, DesignWidth, 1, Line),
    FILLED(LookupFavoritesFooterLine, Margin, FooterY, DesignWidth - 2 * Margin, 1, Line),
    TEXT(LookupTreeMapTitle, Margin, 16, 400, 32, TitleSize, Text),
    StyleEnd(LookupTreeMapTitle),
    TEXT(LookupPinboardTitle, FavoritesX, 16, FavoritesWidth, 32, TitleSize, Text),
    StyleEnd(LookupPinboardTitle),

    FILLED(LookupFormListPanel, Margin, ColumnY, FormsWidth, ColumnHeight, Panel),
    BOX(LookupFormList, 0, Grid, FormsWidth, ColumnHeight - 2 * Grid),
    StyleEnd(LookupFormList),
    LIST_ROW(LookupFormButton, FormsWidth, ButtonsHeight),
    StyleRow(LookupFormButton, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleEnd(LookupFormButton),

    FILLED(LookupTreeMapArea, TreeX, ColumnY, TreeWidth, TreeHeight, Panel),
    BOX(LookupTreeRow, Grid, Grid, TreeWidth - 2 * Grid, TreeHeight - 2 * Grid),
    StyleEnd(LookupTreeRow),
    TREE_ENTRY(LookupTreeEntry, 0),
    TREE_ENTRY(LookupTreeBranch, 1),

    BOX(LookupTreeButtons, TreeX, ColumnY + TreeHeight + Grid, TreeWidth, ButtonsHeight),
    StyleEnd(LookupTreeButtons),
    PICTURE_BUTTON(LookupTreePageUp, 0, PageUpPicture, PageUpPicture, PageUpPicture),
    PICTURE_BUTTON(LookupTreePageDown, SquareButton + Grid, PageDownPicture, PageDownPicture, PageDownPicture),
    PICTURE_BUTTON(LookupTreeToggle, 2 * (SquareButton + Grid), ExpandPicture, ExpandFocusedPicture,
                   ExpandHoveredPicture),
    TEXT(LookupTreeToggleLabel, 3 * (SquareButton + Grid), 0, 200, ButtonsHeight, LabelSize, Dim),
    StyleRow(LookupTreeToggleLabel, Attr::LAYOUT_ATTR_VERTICAL_ALIGNMENT, 1u),
    StyleEnd(LookupTreeToggleLabel),

    FILLED(LookupFavoritesArea, FavoritesX, ColumnY, FavoritesWidth, ColumnHeight, Panel),
    BOX(LookupFavoritesList, 0, Grid, FavoritesWidth, ColumnHeight - 2 * Grid),
    StyleEnd(LookupFavoritesList),
    LIST_ROW(LookupFavoriteEntry, FavoritesWidth, 32),
    StyleEnd(LookupFavoriteEntry),
    BOX(LookupFavoritesSpare, 0, 0, 0, 0),
    StyleEnd(LookupFavoritesSpare),
    BOX(LookupFavoritesPicture, 0, 0, 0, 0),
    StyleEnd(LookupFavoritesPicture),

    // The help of the tree map, and the buttons under the favourites.
    TEXT(LookupTreeMapHelp, Margin, BottomY, FavoritesX - ColumnGap - Margin, BottomHeight, SmallSize, Dim),
    StyleRow(LookupTreeMapHelp, Attr::LAYOUT_ATTR_VERTICAL_ALIGNMENT, 0u),
    StyleEnd(LookupTreeMapHelp),
    BOX(LookupBottomButtons, FavoritesX, BottomY, FavoritesWidth, BottomHeight),
    StyleEnd(LookupBottomButtons),
    BUTTON(LookupRecoverDefault, 0, 0, (FavoritesWidth - Grid) / 2),
    BUTTON(LookupDeleteAll, (FavoritesWidth + Grid) / 2, 0, (FavoritesWidth - Grid) / 2),
    BUTTON(LookupFavoritesExit, 0, ButtonsHeight + Grid, FavoritesWidth),
    StyleEnd(0),
};

constexpr STYLE_TABLE_ROW CollapseButtonStyles[] = {
    PICTURE_BUTTON(LookupTreeToggle, 2 * (SquareButton + Grid), CollapsePicture, CollapseFocusedPicture,
                   CollapseHoveredPicture),
    StyleEnd(0),
};
