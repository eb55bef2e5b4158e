/*
 * Defines the shared drawing state, which starts with its declared defaults.
 */
#include "player/base/graphics_state.h"

GraphicsState Graphics;
