// The slide the effect menus and the time dialog edit: the current node of
// the one slide list view.
#pragma once

#include "player/base/slide_list.h"

// The record of the slide list view's current node; nullptr without a view
// or a current node.
SlideRecord* CurrentSlide();
