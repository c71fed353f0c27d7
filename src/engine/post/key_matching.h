// Whether a key's shift state is the one a table row wants; the key table's own comparison.
#pragma once

#include "engine/post/key_actions.h"
