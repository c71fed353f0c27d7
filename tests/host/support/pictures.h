// Screens against reference pictures.
#pragma once

#include "tests/firmware/display.h"

#include <string>

void SavePicture(const std::string& path, const sim::Picture& picture = sim::Screen());

// Compares with tests/host/pictures/NAME.png, and after a mismatch leaves NAME.actual.png beside it.
// With RENEW_PICTURES=1 in the environment it writes the reference instead.
bool MatchesReference(const std::string& name, const sim::Picture& picture = sim::Screen());
