// Inserting and deleting slides in the list the slide list view shows,
// keeping the view's counters, its scroll bar and its current node in step.
#pragma once

#include <cstdint>
#include <string>

#include "player/base/slide_list.h"

// A new slide (blank record, marked, effects 1, 5 seconds, as mrqtool make
// gives a picture without settings) linked before the
// view's current node, which it becomes; nullptr when memory has run out.
SlideNode* InsertSlideBeforeCurrent();

// Unlinks and frees the view's current node, unless it is the blank last
// node; the next node becomes current. False when nothing was deleted.
bool DeleteCurrentSlide();


// Makes the list hold the records (a whole number of slide records, the
// blank last node after them), reusing its nodes, and makes the slide at the
// position (kept within the list) current. False, with the list as it was,
// when memory runs out for more nodes. The table is not drawn.
bool SetSlides(const std::string& records, int16_t position);

// Makes the slide at the position (kept within the list) current, the
// view's counters and scroll bar following; the table is not drawn.
void ShowSlideAt(int16_t position);
