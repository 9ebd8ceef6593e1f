// Reading the campaign: the levels its file names, in its order, with the unreadable ones
// left out, and no level at all from a missing or empty file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/dataarchive.h"
#include "frontend/screens/menu_singleplayerstart.h"
#include "platform/text.h"
#include "support/temp_dir.h"
#include "world/level/levelinfo.h"

namespace {

using Entries = std::vector<std::pair<std::u16string, std::vector<uint8_t>>>;

// Prefixes the body with the same fixed header lines that every text file in these archives
// carries, and returns it as raw bytes with no terminator.
std::vector<uint8_t> Text(const std::string& body) {
  const std::string text = "<>\n \t<\\>\n" + body;
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Writes the given key into UNLOCKS, so the test can tell from each loaded level's unlocks which
// of the three files it came from.
std::vector<uint8_t> Level(const char* key) {
  return Text(std::string("<LEVEL> <UNLOCKS> \"") + key +
              "\" <\\UNLOCKS> <WORLD_RECT> \"-100\" \"-50\" \"100\" \"50\" "
              "<\\WORLD_RECT> <\\LEVEL>");
}

}  // namespace

TEST(CampaignFile, TheLevelsItNamesInItsOrderWithoutThoseThatCannotBeRead) {
  struct Case {
    const char* what;
    const char* campaign;  // null: no campaign file
    std::vector<std::u16string> keys;
  };
  // In the third case k\b.lvl sits inside the child node MEHR, so only the root's own values count
  // and B is not loaded.
  const Case cases[] = {
      {"every level", R"(<KAMPAGNE> "k\c.lvl" "k\a.lvl" "k\b.lvl" <\KAMPAGNE>)", {u"C", u"A", u"B"}},
      {"a missing level in the middle",
       R"(<KAMPAGNE> "k\a.lvl" "k\gone.lvl" "k\b.lvl" <\KAMPAGNE>)",
       {u"A", u"B"}},
      {"child nodes do not count, any root name does",
       R"(<LISTE> "k\a.lvl" <MEHR> "k\b.lvl" <\MEHR> "k\c.lvl" <\LISTE>)",
       {u"A", u"C"}},
      {"names in another letter case", R"(<KAMPAGNE> "K\A.LVL" <\KAMPAGNE>)", {u"A"}},
      {"no values", "<KAMPAGNE> <\\KAMPAGNE>", {}},
      {"no campaign file", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The same three levels are written for every case; k\gone.lvl is never written, so that name
    // cannot be read.
    Entries entries = {{u"k\\a.lvl", Level("A")}, {u"k\\b.lvl", Level("B")}, {u"k\\c.lvl", Level("C")}};
    if (c.campaign) entries.push_back({u"kampagne\\kampagne.kam", Text(c.campaign)});
    ASSERT_TRUE(WriteDataArchive(dir.File("test.gob"), entries));
    auto archive = DataArchive::Open(dir.File("test.gob"));
    ASSERT_NE(archive, nullptr);
    // Stderr is captured so the check below can see whether the unplayable campaign was reported.
    testing::internal::CaptureStderr();
    const auto levels = Menu_SinglePlayerStart::ReadCampaign(archive.get(), LevelSources{});
    const std::string said = testing::internal::GetCapturedStderr();
    std::vector<std::u16string> keys;
    // Mapping each loaded level back to its key shows both which files were read and their order.
    for (const auto& level : levels) keys.push_back(level->unlocks);
    EXPECT_EQ(keys, c.keys);
    // A campaign that cannot be played says so.
    EXPECT_EQ(said.find("holds no level") != std::string::npos, c.keys.empty()) << said;
  }
}
