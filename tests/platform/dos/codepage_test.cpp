/*
 * Checks the conversion between Kamenicky bytes, Unicode and UTF-8 in both directions, and the
 * capital letters of the code page. A round trip over all byte values shows that the mapping is
 * one to one, and tables pin single letters and the handling of text that has no Kamenicky form.
 */
#include "platform/dos/codepage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Codepage, EveryByteGoesToUnicodeAndBack) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t c = KamenickyToUnicode(static_cast<unsigned char>(byte));
    // Insertion reports false for a character seen before, so two bytes can't share one.
    EXPECT_TRUE(seen.insert(c).second) << "byte " << byte << " shares its character";
    EXPECT_EQ(UnicodeToKamenicky(c), byte) << "byte " << byte;
    // Built by length, so byte 0 gives a string of one character and not an empty one.
    std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Utf8ToKamenicky(KamenickyToUtf8(one)), one) << "byte " << byte;
  }
}

TEST(Codepage, CzechLettersSitWhereTheCodePageHasThem) {
  const struct {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x80, "Č"}, {0x81, "ü"}, {0x82, "é"}, {0x87, "č"}, {0x88, "ě"}, {0x8F, "Á"}, {0x91, "ž"}, {0x92, "Ž"},
      {0x96, "ů"}, {0x9B, "Š"}, {0x9E, "Ř"}, {0xA0, "á"}, {0xA1, "í"}, {0xA4, "ň"}, {0xA6, "Ů"}, {0xA8, "š"},
      {0xA9, "ř"}, {0xAB, "Ŕ"}, {0xAD, "§"}, {0xB0, "░"}, {0xC4, "─"}, {0xE1, "ß"}, {0xF9, "∙"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KamenickyToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int{c.byte};
    EXPECT_EQ(Utf8ToKamenicky(c.utf8), std::string(1, static_cast<char>(c.byte))) << c.utf8;
  }
  EXPECT_EQ(KamenickyToUtf8("Nesmaz\xA0vat"), "Nesmazávat");
  EXPECT_EQ(Utf8ToKamenicky("Chceš spustit hru?"), "Chce\xA8 spustit hru?");
}

TEST(Codepage, CharactersWithoutKamenickyFormBecomeQuestionMarks) {
  // A hex escape takes in every hex digit after it, so literals are split where a letter such as
  // 'd' or 'b' follows one.
  const struct {
    const char* utf8;
    const char* kamenicky;
  } cases[] = {
      {"€uro", "?uro"},          // no euro sign in the code page
      {"Łódź", "?\xA2" "d?"},    // ó is there, Ł and ź are not
      {"a\xC3", "a?"},           // a sequence cut short
      {"\xC0\x80", "??"},        // an overlong NUL
      {"\xED\xA0\x80", "???"},   // a surrogate
      {"\xFF" "b", "?b"},        // not a lead byte
      {"\xF0\x9F\x98\x80!", "?!"},  // outside the basic plane
  };
  // A malformed sequence gives one question mark per byte, three for the surrogate, while a
  // well-formed character without a Kamenicky form gives a single one.
  for (const auto& c : cases) EXPECT_EQ(Utf8ToKamenicky(c.utf8), c.kamenicky) << c.utf8;
  // The lookup of a single character answers 0 where the string conversion writes a question mark.
  EXPECT_EQ(UnicodeToKamenicky(0x20AC), 0);
}

TEST(Codepage, UpperCaseOfTheCzechAndSlovakLetters) {
  const char* lower = "abcxyzáčďéěíĺľňóôöäŕřšťúůüýž";
  const char* upper = "ABCXYZÁČĎÉĚÍĹĽŇÓÔÖÄŔŘŠŤÚŮÜÝŽ";
  std::string k = Utf8ToKamenicky(lower);
  std::string expected = Utf8ToKamenicky(upper);
  // Each letter is one byte after conversion, so the same index pairs a small letter with its
  // capital.
  ASSERT_EQ(k.size(), expected.size());
  for (size_t i = 0; i < k.size(); ++i) {
    EXPECT_EQ(KamenickyUpperCase(static_cast<unsigned char>(k[i])), static_cast<unsigned char>(expected[i])) << i;
    EXPECT_EQ(KamenickyUpperCase(static_cast<unsigned char>(expected[i])), static_cast<unsigned char>(expected[i]));
  }
  // The Czech and Slovak letters fill 128 to 171; everything above stays.
  for (int byte = 172; byte < 256; ++byte) EXPECT_EQ(KamenickyUpperCase(static_cast<unsigned char>(byte)), byte);
  EXPECT_EQ(KamenickyUpperCase(0xE1), 0xE1);  // ß has no capital here
}

}  // namespace
