#pragma once

#include "gfx/surface.h"
