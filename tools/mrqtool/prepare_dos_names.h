// DOS names for prepared pictures: an 8.3 name made from the original's
// name, unique in the folder it goes to, and the file created under it.
#pragma once

#include <string>

// Up to 8 characters for the name part: the original's name without its
// folder and extension, in capitals, accents dropped, Greek and Cyrillic
// letters in Latin ones, other characters than letters, digits, '-' and '_'
// turned into '_' (spaces and dots left out); PIC and the picture's number
// in the run (PIC0003) when no letter or digit is left, and a '_' after a
// DOS device name (CON, NUL, COM1 and so on), which would mean the device
// instead of a file.
std::string DosNameStem(const std::string& originalPath, int pictureNumber);

// The n-th candidate for stem with extension (".BMP"): STEM.BMP for n = 0,
// then the stem cut short for "~n": STEM~1.BMP, ST~1234.BMP.
std::string CandidateDosName(const std::string& stem, int n, const std::string& extension);

// Creates a new file in hostFolder under the first candidate that no entry
// of the folder has, ignoring case as DOS does; an existing file is never
// replaced. The open descriptor, or -1 with a short reason.
int CreateUniqueDosFile(const std::string& hostFolder, const std::string& originalPath, int pictureNumber,
                        const std::string& extension, std::string* name, std::string* reason);
