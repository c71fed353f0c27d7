// The display's size against the 1024 x 768 of the design: every design length and font size is multiplied by the
// factor of its axis and truncated. The graphical setup sets them once at entry.
#pragma once

inline float DisplayScaleX = 1.0f;
inline float DisplayScaleY = 1.0f;
