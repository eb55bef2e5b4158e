/*
 * Converts text between 8-bit Kamenicky bytes and UTF-8 by way of Unicode code points, and finds
 * the capital of a single byte. One table serves both directions: indexing it decodes a byte and
 * searching it encodes a code point, so changing an entry affects both conversions and the
 * capitals. Values below 128 bypass the table. No state is kept between calls, and bad input gives
 * a substitute, not an error.
 */
#include "platform/dos/codepage.h"

namespace {

// Unicode code points of the Kamenicky bytes 128 to 255: Czech and Slovak
// letters in 128..171, the rest as in code page 437.
constexpr char16_t UpperHalf[128] = {
    0x010C, 0x00FC, 0x00E9, 0x010F, 0x00E4, 0x010E, 0x0164, 0x010D,  // 80
    0x011B, 0x011A, 0x0139, 0x00CD, 0x013E, 0x013A, 0x00C4, 0x00C1,  // 88
    0x00C9, 0x017E, 0x017D, 0x00F4, 0x00F6, 0x00D3, 0x016F, 0x00DA,  // 90
    0x00FD, 0x00D6, 0x00DC, 0x0160, 0x013D, 0x00DD, 0x0158, 0x0165,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0148, 0x0147, 0x016E, 0x00D4,  // A0
    0x0161, 0x0159, 0x0155, 0x0154, 0x00BC, 0x00A7, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Three bytes are enough because every table entry is below 0x10000. For example, 0x010C becomes
// C4 8C.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at text[*at]; a malformed one gives 0xFFFD and
// consumes one byte.
char32_t NextCodePoint(std::string_view text, size_t* at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(*at);
  // The lead byte's high bits give the length; 0 marks a stray continuation byte or a lead of 0xF8
  // and above.
  int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 1) {
    ++*at;
    return lead;
  }
  // The length check must come before the loop below, which reads the continuation bytes
  // unchecked. Only one byte is skipped, so a cut-off E2 82 at the end gives 0xFFFD twice.
  if (length == 0 || *at + static_cast<size_t>(length) > text.size()) {
    ++*at;
    return 0xFFFD;
  }
  char32_t c = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(*at + static_cast<size_t>(i));
    if ((next & 0xC0) != 0x80) {
      ++*at;
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // Indexed by length: a smaller value was encoded with too many bytes, as C0 80 for 0, and is
  // refused, as are surrogates.
  static const char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*at;
    return 0xFFFD;
  }
  *at += static_cast<size_t>(length);
  return c;
}

}  // namespace

char32_t KamenickyToUnicode(unsigned char byte) {
  return byte < 128 ? char32_t{byte} : char32_t{UpperHalf[byte - 128]};
}

unsigned char UnicodeToKamenicky(char32_t codePoint) {
  if (codePoint < 128) return static_cast<unsigned char>(codePoint);
  for (int i = 0; i < 128; ++i) {
    if (UpperHalf[i] == codePoint) return static_cast<unsigned char>(128 + i);
  }
  return 0;
}

unsigned char KamenickyUpperCase(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<unsigned char>(byte - 'a' + 'A');
  if (byte < 128) return byte;
  // Case pairs are worked out in Unicode, since the table's order has no fixed distance between
  // them: 0x9F is 0x0165, its capital 0x0164 is byte 0x86.
  char32_t c = KamenickyToUnicode(byte);
  char32_t upper = c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
    upper = c - 0x20;  // Latin-1 letters
  } else if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    if (c % 2 == 1) upper = c - 1;  // Latin Extended-A pairs: capital first
  } else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    if (c % 2 == 0) upper = c - 1;  // the pairs that start at an odd code point
  }
  unsigned char result = UnicodeToKamenicky(upper);
  return result != 0 ? result : byte;
}

std::string KamenickyToUtf8(std::string_view kamenicky) {
  std::string out;
  out.reserve(kamenicky.size());
  for (char c : kamenicky) AppendUtf8(KamenickyToUnicode(static_cast<unsigned char>(c)), &out);
  return out;
}

std::string Utf8ToKamenicky(std::string_view utf8) {
  std::string out;
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t c = NextCodePoint(utf8, &at);
    unsigned char byte = UnicodeToKamenicky(c);
    // Byte 0 means either no match or a real NUL; only c tells them apart, so a NUL is kept and
    // 0xFFFD becomes '?'.
    out.push_back(byte != 0 || c == 0 ? static_cast<char>(byte) : '?');
  }
  return out;
}
