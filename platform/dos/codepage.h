// The Kamenicky code page (the program's own 8-bit text) and its conversion
// to and from UTF-8 for host file names and terminal output.
#pragma once

#include <string>
#include <string_view>

// Unicode code point of a Kamenicky byte (0..255; bytes below 128 are ASCII).
char32_t KamenickyToUnicode(unsigned char byte);

// Kamenicky byte for a code point, or 0 when the code page has none.
unsigned char UnicodeToKamenicky(char32_t codePoint);

// The capital of a Kamenicky letter (ASCII and the Czech and Slovak letters),
// as DOS compares file names; other bytes are returned as they are.
unsigned char KamenickyUpperCase(unsigned char byte);

// Whole-string conversions. Characters without a Kamenicky form become '?';
// malformed UTF-8 bytes are taken one by one as '?'.
std::string KamenickyToUtf8(std::string_view kamenicky);
std::string Utf8ToKamenicky(std::string_view utf8);
