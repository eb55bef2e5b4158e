// The editor's side of the presentation file: the slides as they would be
// written, the save that replaces the file in one step, and the recovery
// file kept beside it when the window is closed on unsaved changes.
#pragma once

#include <string>

// The records of every slide but the blank last node, byte for byte as
// held in memory: what a save writes.
std::string SlideBytes();

// Writes SlideBytes to a new file beside the DOS path (the path with ".NEW"
// added), writes it through to the disk and renames it over the path.
// Empty on success; otherwise the reason (Kamenicky text for a message
// box), with the file at the path as it was and no new file left behind.
std::string SavePresentation(const std::string& dosPath);

// The recovery file of a presentation: its path with ".REC" added.
std::string RecoveryPath(const std::string& dosPath);

// True when the DOS path names a file (not a folder) that exists.
bool DosFileExists(const std::string& dosPath);
