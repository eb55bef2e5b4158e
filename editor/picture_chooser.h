// The picture chooser: a dialog listing the subfolders, the PCX, GIF, TIF,
// TIFF and BMP files and the photos of a folder, sorted, with a scroll bar,
// a preview and the facts of the highlighted file, OK and "Zpět".
#pragma once

#include <cstdint>
#include <string>

#include "player/base/slide_list.h"

// Help topic of the chooser and its controls.
constexpr uint16_t HelpPictureChooser = 47;

// Runs the chooser from the folder (a DOS path; the current folder when it
// cannot be listed). On OK the chosen file's name and folder go into the
// record in DOS form (drive, backslashes, the folder ending in one) and the
// result is true; a name or folder longer than the record holds is refused
// with a message box and the chooser stays. A chosen photo is prepared into
// photoFolder (DOS form, with its backslash) under a new 8.3 name, which
// goes into the record. False after Esc or "Zpět".
bool ChoosePicture(const std::string& startFolder, const std::string& photoFolder, SlideRecord& record);

// The folder of a DOS path in DOS form with a trailing backslash ("C:\\SHOW\\").
std::string FolderOfDosPath(const std::string& dosPath);
