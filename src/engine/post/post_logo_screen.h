// The handlers of HOOK_DRAW_POST_SCREEN that draw the quiet-boot logo screen with its prompt.
#pragma once

void DrawPostLogoScreen();
// Screens of 3840 x 2160 and more: the prompt comes as a picture of its own.
void DrawLogoForLargeScreen();
// There, without a prompt, the picture is covered in black.
void DrawLargeScreenPicture();
