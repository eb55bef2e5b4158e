// Inserting and deleting slides in the list the slide list view shows,
// keeping the view's counters, its scroll bar and its current node in step.
#pragma once

#include "player/base/slide_list.h"

// A new slide (blank record, marked, effects 1, 5 seconds, as mrqtool make
// gives a picture without settings) linked before the
// view's current node, which it becomes; nullptr when memory has run out.
SlideNode* InsertSlideBeforeCurrent();

// Unlinks and frees the view's current node, unless it is the blank last
// node; the next node becomes current. False when nothing was deleted.
bool DeleteCurrentSlide();

