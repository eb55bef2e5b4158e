/*
 * Defines the shared screen rectangle, all zero until start-up sets it.
 */
#include "player/base/geometry.h"

Rect ScreenRect;
