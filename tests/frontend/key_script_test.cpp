#include <gtest/gtest.h>

#include "frontend/key_script.h"
#include "frontend/keys.h"

namespace {

using frontend::ScriptItem;

std::vector<pc::KeyPair> Keys(std::string_view script) {
  std::vector<ScriptItem> items;
  std::string error;
  EXPECT_TRUE(frontend::ParseKeyScript(script, items, error)) << error;
  std::vector<pc::KeyPair> keys;
  for (const auto& item : items) {
    if (item.kind == ScriptItem::Kind::Key) keys.insert(keys.end(), item.count, item.key);
  }
  return keys;
}

TEST(Keys, NamesGiveBiosPairs) {
  struct Case {
    const char* name;
    pc::KeyPair key;
  };
  for (const Case& c : {Case{"Enter", {13, 0x1C}}, Case{"Esc", {27, 0x01}}, Case{"Tab", {9, 0x0F}},
                        Case{"Bksp", {8, 0x0E}}, Case{"Space", {32, 0x39}}, Case{"Up", {0, 72}},
                        Case{"Down", {0, 80}}, Case{"Left", {0, 75}}, Case{"Right", {0, 77}},
                        Case{"Home", {0, 71}}, Case{"End", {0, 79}}, Case{"PgUp", {0, 73}},
                        Case{"PgDn", {0, 81}}, Case{"Ins", {0, 82}}, Case{"Del", {0, 83}},
                        Case{"F1", {0, 59}}, Case{"F10", {0, 68}}, Case{"Alt-X", {0, 0x2D}},
                        Case{"Alt-1", {0, 0x78}}, Case{"Alt-0", {0, 0x81}}, Case{"Ctrl-Y", {25, 0x15}},
                        Case{"Ctrl-A", {1, 0x1E}}}) {
    EXPECT_EQ(frontend::NamedKey(c.name), c.key) << c.name;
  }
  EXPECT_EQ(frontend::NamedKey("F11"), std::nullopt);
  EXPECT_EQ(frontend::NamedKey("Alt-!"), std::nullopt);
}

TEST(Keys, CharactersCarryTheirKeysScanCode) {
  EXPECT_EQ(frontend::CharKey('a'), (pc::KeyPair{'a', 0x1E}));
  EXPECT_EQ(frontend::CharKey('P'), (pc::KeyPair{'P', 0x19}));
  EXPECT_EQ(frontend::CharKey('!'), (pc::KeyPair{'!', 0x02}));
  EXPECT_EQ(frontend::CharKey('/'), (pc::KeyPair{'/', 0x35}));
  EXPECT_EQ(frontend::CharKey(0xCD), (pc::KeyPair{0xCD, 0}));
}

TEST(KeyScript, LiteralsNamesRepeatsAndBraces) {
  const auto keys = Keys("aB{Down*3}{{x}}{Enter}═");
  ASSERT_EQ(keys.size(), 10u);
  EXPECT_EQ(keys[0].ch, 'a');
  EXPECT_EQ(keys[1].ch, 'B');
  EXPECT_EQ(keys[2], (pc::KeyPair{0, 80}));
  EXPECT_EQ(keys[4], (pc::KeyPair{0, 80}));
  EXPECT_EQ(keys[5].ch, '{');
  EXPECT_EQ(keys[6].ch, 'x');
  EXPECT_EQ(keys[7].ch, '}');
  EXPECT_EQ(keys[8].ch, 13);
  EXPECT_EQ(keys[9].ch, 0xCD);
}

TEST(KeyScript, WaitsTimesAndDumps) {
  std::vector<ScriptItem> items;
  std::string error;
  ASSERT_TRUE(frontend::ParseKeyScript("{wait 250}{dump}x{at 1500}{Down}", items, error));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].kind, ScriptItem::Kind::Wait);
  EXPECT_EQ(items[0].ms, 250u);
  EXPECT_EQ(items[1].kind, ScriptItem::Kind::Dump);
  EXPECT_EQ(items[3].kind, ScriptItem::Kind::At);
  EXPECT_EQ(items[3].ms, 1500u);
  EXPECT_FALSE(frontend::ParseKeyScript("{at}", items, error));
  EXPECT_NE(error.find("{at} at position 1 needs a number of milliseconds"), std::string::npos) << error;
}

TEST(KeyScript, RepeatsStayOneItemWithACount) {
  std::vector<ScriptItem> items;
  std::string error;
  ASSERT_TRUE(frontend::ParseKeyScript("{Down*100000}{Up*0}{wait 3600000}", items, error)) << error;
  ASSERT_EQ(items.size(), 2u);  // no keys at all for a count of 0
  EXPECT_EQ(items[0].key, (pc::KeyPair{0, 80}));
  EXPECT_EQ(items[0].count, 100000u);
  EXPECT_EQ(items[1].ms, 3600000u);
}

TEST(KeyScript, MistakesNameWhereTheyAre) {
  for (auto [script, expected] : {std::pair{"ab{Foo}", "unknown key {Foo} at position 3"},
                                  {"{Enter", "never closed"}, {"x}", "lone '}' at position 2"},
                                  {"{wait x}", "needs a number"}, {"{Up*}", "repeat count"},
                                  {"{wait}", "needs a number"}, {"{wait -5}", "needs a number"},
                                  {"{wait  5}", "needs a number"}, {"{Up*+2}", "repeat count"},
                                  {"ab{Down*4000000000}", "at position 3: at most 100000 repeats"},
                                  {"{Down*100001}", "at most 100000 repeats"},
                                  {"{Down*99999999999999999999999}", "at most 100000 repeats"},
                                  {"{wait 3600001}", "at most 3600000 milliseconds"},
                                  {"€", "no code in code page 437"}}) {
    std::vector<ScriptItem> items;
    std::string error;
    EXPECT_FALSE(frontend::ParseKeyScript(script, items, error)) << script;
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}

}  // namespace
