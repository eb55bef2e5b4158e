#include "platform/dos/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/test_support.h"

namespace {

const std::string BuiltCatalogue = std::string(MRQ_BIN_DIR) + "/locale/en/LC_MESSAGES/mrq.mo";

class Messages : public ::testing::Test {
 protected:
  void TearDown() override { UseCzechMessages(); }
};

TEST_F(Messages, TheLocaleVariablesChooseTheLanguageAsGettextReadsThem) {
  const MessageLanguage cs = MessageLanguage::Czech, en = MessageLanguage::English;
  const struct {
    const char *language, *lcAll, *lcMessages, *lang;
    MessageLanguage expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, cs},             // no locale at all
      {"", "", "", "", cs},                                 // set but empty is unset
      {nullptr, nullptr, nullptr, "C", cs},
      {nullptr, nullptr, nullptr, "POSIX", cs},
      {nullptr, nullptr, nullptr, "C.UTF-8", cs},
      {nullptr, nullptr, nullptr, "cs_CZ.UTF-8", cs},
      {nullptr, nullptr, nullptr, "cs", cs},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
      {nullptr, nullptr, nullptr, "en_GB", en},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8@euro", en},  // no catalogue of its own: English
      {nullptr, nullptr, "cs_CZ.UTF-8", "en_US.UTF-8", cs},  // LC_MESSAGES before LANG
      {nullptr, "en_US.UTF-8", "cs_CZ.UTF-8", "cs_CZ", en},  // LC_ALL before both
      {nullptr, "C", nullptr, "en_US.UTF-8", cs},
      {"cs", nullptr, nullptr, "en_US.UTF-8", cs},           // LANGUAGE over the locale ...
      {"en_US:cs", nullptr, nullptr, "cs_CZ.UTF-8", en},     // ... its first entry
      {":cs", nullptr, nullptr, "en_US.UTF-8", en},          // an empty first entry does not count
      {"en", nullptr, nullptr, "C", cs},                     // ... but not under the C locale
      {"en", nullptr, nullptr, nullptr, cs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("LANGUAGE=") + (c.language ? c.language : "(unset)") + " LC_ALL=" +
                 (c.lcAll ? c.lcAll : "(unset)") + " LC_MESSAGES=" + (c.lcMessages ? c.lcMessages : "(unset)") +
                 " LANG=" + (c.lang ? c.lang : "(unset)"));
    EXPECT_EQ(LanguageOfLocale(c.language, c.lcAll, c.lcMessages, c.lang), c.expected);
  }
}

TEST_F(Messages, TheBuiltCatalogueGivesEnglishAndCzechComesBack) {
  EXPECT_EQ(CurrentMessageLanguage(), MessageLanguage::Czech);
  EXPECT_STREQ(Translate("Zpět"), "Zpět");
  ASSERT_TRUE(UseMessageCatalogue(BuiltCatalogue));
  EXPECT_EQ(CurrentMessageLanguage(), MessageLanguage::English);
  EXPECT_STREQ(Translate("Zpět"), "Back");
  EXPECT_STREQ(_("Od ~s~tředu"), "From ~c~entre");
  EXPECT_STREQ(Translate("no such message"), "no such message");
  EXPECT_STREQ(Translate(""), "");  // not the catalogue's header
  UseCzechMessages();
  EXPECT_EQ(CurrentMessageLanguage(), MessageLanguage::Czech);
  EXPECT_STREQ(Translate("Zpět"), "Zpět");
}

// A catalogue in the GNU .mo layout with the given entries (sorted by the
// caller), in the byte order of this machine or swapped.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& entries, bool swapped) {
  auto word = [swapped](uint32_t value) {
    if (swapped) value = __builtin_bswap32(value);
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
  };
  const uint32_t n = static_cast<uint32_t>(entries.size());
  const uint32_t originals = 28, translations = originals + 8 * n;
  uint32_t at = translations + 8 * n;
  std::string tables, texts;
  for (int side = 0; side < 2; ++side) {
    for (const auto& entry : entries) {
      const std::string& text = side == 0 ? entry.first : entry.second;
      tables += word(static_cast<uint32_t>(text.size())) + word(at);
      texts += text + '\0';
      at += static_cast<uint32_t>(text.size()) + 1;
    }
  }
  return word(0x950412de) + word(0) + word(n) + word(originals) + word(translations) + word(0) + word(0) + tables +
         texts;
}

TEST_F(Messages, CataloguesOfEitherByteOrderAreRead) {
  ScratchFolder folder;
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "native");
    WriteHostFile(folder.File("x.mo"), MoFile({{"", "header"}, {"Ano", "Yes"}, {"Ne", ""}}, swapped));
    ASSERT_TRUE(UseMessageCatalogue(folder.File("x.mo")));
    EXPECT_STREQ(Translate("Ano"), "Yes");
    EXPECT_STREQ(Translate("Ne"), "Ne");  // an empty translation keeps the message
  }
}

TEST_F(Messages, ABrokenCatalogueLeavesTheCzechTexts) {
  ScratchFolder folder;
  const std::string good = MoFile({{"Ano", "Yes"}}, false);
  std::string badMagic = good, pastEnd = good, unterminated = good, hugeCount = good;
  badMagic[0] = 'x';
  pastEnd[28 + 4] = '\x7f';                         // the message's offset beyond the file
  unterminated[unterminated.size() - 1] = 'x';     // the last text runs off the end
  std::memset(hugeCount.data() + 8, 0xff, 4);      // more entries than the file can hold
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""}, {"short", good.substr(0, 12)}, {"bad magic", badMagic},
      {"offset past the end", pastEnd}, {"unterminated", unterminated}, {"huge count", hugeCount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(UseMessageCatalogue(BuiltCatalogue));
    WriteHostFile(folder.File("bad.mo"), c.bytes);
    EXPECT_FALSE(UseMessageCatalogue(folder.File("bad.mo")));
    EXPECT_EQ(CurrentMessageLanguage(), MessageLanguage::Czech);
    EXPECT_STREQ(Translate("Zpět"), "Zpět");
  }
  EXPECT_FALSE(UseMessageCatalogue(folder.File("missing.mo")));
}

// Numbers go into a translated message in the order of its "%d"s; a faulty
// translation with more or fewer of them neither reads past the numbers
// nor leaves a "%d" on the screen.
TEST(WithNumbers, FillsEachPlaceInOrder) {
  const struct {
    const char* text;
    std::initializer_list<long> numbers;
    const char* expected;
  } cases[] = {
      {"%d x %d bodů", {640, 480}, "640 x 480 bodů"},
      {"no number", {7}, "no number"},
      {"%d and %d", {1}, "1 and "},
      {"100%", {}, "100%"},
      {"%s %d%%d", {-3, 4}, "%s -3%4"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithNumbers(c.text, c.numbers), c.expected) << c.text;
}

}  // namespace
