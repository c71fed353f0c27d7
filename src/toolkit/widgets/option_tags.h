// The two small tags that a board's option texts may carry in band.
//
//   [:C,nn,AAAAAAAA,BBBBBBBB,text    nn characters of text in colour A on background B
//   [:S,ll,R,000]status text         on the third of three options: the selector shows ll characters of the status
//                                    text in the colour named by the letter (R red, else white); mode N is normal
//
// A text too short to hold its tag is plain text, and the lengths are cut to the characters that exist.
#pragma once

#include "common/text.h"

#include <optional>

struct ColourTag {
    WideView text;
    uint32_t textColour;
    uint32_t background;
};

struct StatusTag {
    bool statusMode; // false: the selector shows its options as usual
    WideView text;
    uint32_t colour;
};

// Nothing when the text carries no colour tag or gives it the length 0 (the text is then shown as it stands).
std::optional<ColourTag> ReadColourTag(WideView option);

// Nothing when the text carries no status tag.
std::optional<StatusTag> ReadStatusTag(WideView option);

// The selector shows at most this many characters of a status text.
constexpr size_t MaximumStatusTextLength = 128;
