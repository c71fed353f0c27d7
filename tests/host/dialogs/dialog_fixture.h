// A screen for the dialogs without widgets: it records what was shown, and the modal loop runs a scripted user.
#pragma once

#include "frontend/dialogs/dialog_host.h"

#include <functional>
#include <vector>

struct DialogFixture {
    DialogFixture();
    ~DialogFixture();

    // What the user does inside each modal loop, in turn; a loop without a step ends as Esc would.
    std::vector<std::function<void()>> steps;
    std::vector<PAGE_NODE*> shown;
    std::vector<PAGE_NODE*> refreshed;
    int returns = 0;
    int loops = 0;
    bool pointerVisible = true;

    static DialogFixture* current;
};

// Runs the action of the layout item of the node with that own id, as a click would.
void Press(PAGE_NODE* page, uint32_t ownId);
EFI_STRING_ID TextOf(PAGE_NODE* page, uint32_t ownId);
