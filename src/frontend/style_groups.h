// The groups of style rows that the pages' tables are written in, each for one lookup id: a box in the design, a
// fill, a bordered panel, a label's colour and size, a picture, and the look of a push button. A table reads as the
// screen it makes; what a group leaves out (the group's end among it) the table writes itself.
#pragma once

#include "frontend/style_list.h"
#include "toolkit/image_cache.h"
#include "toolkit/widgets/theme.h"

#define STYLE_BOX(L, X, Y, W, H)                                                                                       \
    StyleRow(L, LayoutAttr::LAYOUT_ATTR_X, X), StyleRow(L, LayoutAttr::LAYOUT_ATTR_Y, Y),                              \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_WIDTH, W), StyleRow(L, LayoutAttr::LAYOUT_ATTR_HEIGHT, H)

#define STYLE_FILLED(L, COLOUR)                                                                                        \
    StyleRow(L, LayoutAttr::LAYOUT_ATTR_BACKGROUND_COLOR, COLOUR), StyleRow(L, LayoutAttr::LAYOUT_ATTR_FILL, 1)

// A panel with a one-pixel border in the line colour.
#define STYLE_FRAMED(L)                                                                                                \
    STYLE_FILLED(L, Theme::Panel), StyleRow(L, LayoutAttr::LAYOUT_ATTR_BORDER, 1),                                     \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line)

#define STYLE_LABEL(L, COLOUR, SIZE)                                                                                   \
    StyleRow(L, LayoutAttr::LAYOUT_ATTR_FOREGROUND_COLOR, COLOUR), StyleRow(L, LayoutAttr::LAYOUT_ATTR_FONT_SIZE, SIZE)

// A dialog's title, in the middle of the bar it lies on.
#define STYLE_TITLE(L)                                                                                                 \
    STYLE_LABEL(L, Theme::Text, Theme::TitleSize), StyleRow(L, LayoutAttr::LAYOUT_ATTR_VERTICAL_ALIGNMENT, 1u)

// A picture of the front end's image package, the same in every state.
#define STYLE_PICTURE(L, ID)                                                                                           \
    StyleRow(L, LayoutAttr::LAYOUT_ATTR_STATE_IMAGE_PACKAGE, CImageCache::FrontEndPackage),                            \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_STATE_IMAGE_ID, uint32_t{ID})

// A row or button whose dim text lights up, on a panel that is raised under the focus and the pointer.
#define STYLE_LIT_ON_RAISED(L)                                                                                         \
    StyleRow(L, LayoutAttr::LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),                                                 \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_TEXT_FOCUSED, Theme::Text),                                                \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_TEXT_HOVERED, Theme::Text),                                                \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_TEXT_HOVERED_FOCUSED, Theme::Text),                                        \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Panel),                                           \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Raised),                                        \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Raised),                                        \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Theme::Raised)

// A button of fixed size with its text in the middle: raised, lit in the accent when focused.
#define STYLE_PUSH_BUTTON(L)                                                                                           \
    StyleRow(L, LayoutAttr::LAYOUT_ATTR_ALIGNMENT, 1u), StyleRow(L, LayoutAttr::LAYOUT_ATTR_AUTO_SIZE, 0u),            \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),                                          \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),                                        \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),                                          \
        StyleRow(L, LayoutAttr::LAYOUT_ATTR_TEXT_FOCUSED, Theme::OnAccent)
