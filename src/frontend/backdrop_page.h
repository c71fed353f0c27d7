// The black full-screen page behind the boot menu and the advanced mode while it starts.
#pragma once

#include "frontend/page_tree.h"

extern PAGE_NODE BackdropPage;

void BuildBackdropPage();
