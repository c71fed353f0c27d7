// The host side of the output-window client: another driver draws a small window of its own through a graphics
// output that lands in a floating window of the setup, and reads the pointer only while it lies in that window.
#pragma once

#include "protocols/output_window_client.h"

class CEmbeddedOutputWindow;

// The located client, or null.
extern OUTPUT_WINDOW_CLIENT_PROTOCOL* OutputWindowClient;
// The window was shown by the toggle button.
extern bool OutputWindowToggledOn;
// A text edit showed the window and hides it when its editing ends.
extern bool OutputWindowEditOwned;

// Locates and starts the client and makes its window once; the locate status, or EFI_NOT_FOUND without a window.
EFI_STATUS StartOutputWindowClient();
void ShowOutputWindow();
EFI_STATUS ToggleOutputWindowClient();
// Hides a window that an edit showed, and turns the client's input mode off.
EFI_STATUS StopOutputWindowClient();
// True when the pointer at (x, y) belongs to the client: it then reads it through the program's pointer.
bool RoutePointerToClient(int32_t x, int32_t y);
// Hands the text edits their on-screen input and the exit actions the window's hiding; run when the setup starts.
void ConnectOutputWindowClient();
// A page is shown: a dialog page toggles a toggled-on window off until the next other page toggles it on again.
void FollowShownPage(bool dialog);
// At the end of the graphical setup: the client lets go of both interfaces, and the next run starts afresh.
void ReleaseOutputWindowClient();

CEmbeddedOutputWindow* OutputWindow();
// What the client draws through and reads the pointer from.
EFI_GRAPHICS_OUTPUT_PROTOCOL* ProgramGraphicsOutput();
POINTER_SERVICE_PROTOCOL* ProgramPointer();

// The window's pixels at screen coordinates, clipped to the window.
void DrawIntoOutputWindow(const uint32_t* buffer, size_t x, size_t y, size_t width, size_t height);
void CopyFromOutputWindow(uint32_t* buffer, size_t x, size_t y, size_t width, size_t height);
