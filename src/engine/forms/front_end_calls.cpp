#include "engine/forms/front_end_calls.h"

FormsFrontEnd FrontEnd;
