#include "engine/forms/controls/frame_layout.h"

SCREEN_LAYOUT_CONSTANTS ScreenLayout;
