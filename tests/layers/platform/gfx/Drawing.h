#pragma once

// A header of the second layer using the first, as it may.
#include "platform/core/Own.h"
