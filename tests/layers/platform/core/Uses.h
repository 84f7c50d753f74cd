#pragma once

// A header of the first layer that uses one of the second: the layering check must name it.
#include "platform/core/Own.h"
#include "platform/gfx/Drawing.h"
