// Counts read from content files are held to their limits, with one message naming the file
// and the key: one extreme value must not make start-up allocate without end.
#include "engine/data/contentlimits.h"

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/animation/pfadanimation.h"
#include "engine/data/kvnode.h"
#include "platform/text.h"
#include "support/kv_fixture.h"
#include "world/setting/levelsetting.h"
#include "world/setting/settingkatalog.h"

namespace {

// Counts the places where part occurs in text. Each search starts one character after the last
// hit, so overlapping matches count too.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// Each case parses a body whose counts are INT32_MAX, a huge float or a large negative value. It
// reads that body twice through its reader and checks two things: the count comes out at its
// limit, and stderr names the file and key exactly once.
TEST(ContentLimits, ExtremeCountsAreHeldAndNamedOnce) {
  struct Case {
    const char* file;
    std::u16string body;
    const char* key;
    // What the reader made of it, measured once the document is read.
    std::function<size_t(const KVNode&)> made;
    size_t expected;
  };
  const Case cases[] = {
      {"sheet.ani",
       u"<ANIMATIONFILE> <FIRST_FRAME> \"0\" \"0\" \"8\" \"8\" <\\FIRST_FRAME> <ANZAHL> \"2147483647\" \"2\" "
       u"<\\ANZAHL> <OFFSET> \"2147483647\" <\\OFFSET> <\\ANIMATIONFILE>",
       "ANZAHL",
       [](const KVNode& root) {
         // The expected count is kMaxSheetSide times 2: the first ANZAHL value held at
         // kMaxSheetSide, multiplied by the second value, 2.
         AnimationFrames frames(&root, nullptr, nullptr);
         // The last frame's number did not wrap round.
         EXPECT_GT(frames.GetFrame(frames.GetCount() - 1)->number, 0);
         return size_t(frames.GetCount());
       },
       size_t(content::kMaxSheetSide) * 2},
      {"rows.ani",
       u"<ANIMATIONFILE> <FIRST_FRAME> \"0\" \"0\" \"2147483647\" \"8\" <\\FIRST_FRAME> <ANZAHL> \"3\" "
       u"\"2147483647\" <\\ANZAHL> <\\ANIMATIONFILE>",
       "ANZAHL",
       [](const KVNode& root) {
         // Here the first FIRST_FRAME coordinate is INT32_MAX, and ANZAHL puts 3 against
         // INT32_MAX. The expected count is 3 times kMaxSheetSide.
         AnimationFrames frames(&root, nullptr, nullptr);
         // Cells far to the right end at the largest coordinate instead of overflowing.
         EXPECT_EQ(frames.GetFrame(frames.GetCount() - 1)->rect.right, INT32_MAX);
         return size_t(frames.GetCount());
       },
       size_t(content::kMaxSheetSide) * 3},
      {"cloud.ani",
       u"<CREATE_RANDOM_RAND> <RECT> \"0\" \"0\" \"9\" \"9\" <\\RECT> <ANZ_PUNKTE> \"2147483647\" "
       u"<\\ANZ_PUNKTE> <\\CREATE_RANDOM_RAND>",
       "ANZ_PUNKTE", [](const KVNode& root) { return PfadAnimation(&root).GetPoints().size(); },
       size_t(content::kMaxPathPoints)},
      {"band.ani",
       u"<CREATE_RANDOM_WOLKE> <ANZ_PUNKTE> \"2147483647\" <\\ANZ_PUNKTE> <\\CREATE_RANDOM_WOLKE>",
       "ANZ_PUNKTE", [](const KVNode& root) { return size_t(PfadAnimation(&root).GetCount()); },
       size_t(content::kMaxPathPoints)},
      {"outline.ani",
       u"<CREATE_RANDOM_PERLIN> <RECT> \"0\" \"0\" \"9\" \"9\" <\\RECT> <ANZ_PUNKTE> \"4\" "
       u"<\\ANZ_PUNKTE> <ANZ_SPLIT> \"1e9\" <\\ANZ_SPLIT> <ANZ_SMOOTH> \"0\" <\\ANZ_SMOOTH> "
       u"<\\CREATE_RANDOM_PERLIN>",
       "ANZ_SPLIT", [](const KVNode& root) { return PfadAnimation(&root).GetPoints().size(); },
       size_t(4) << content::kMaxPathPasses},
      {"WorldSetting.wst",
       u"<WOLKEN> <ANZ_WOLKEN> \"2147483647\" \"2147483647\" <\\ANZ_WOLKEN> <\\WOLKEN> "
       u"<ANIMS> <ANZ_ANIMS> \"-2147483647\" \"7\" <\\ANZ_ANIMS> <\\ANIMS>"
       u"<RANDOM_POS_ANIMS> <RANDOM_POS_ANZ_ANIMS> \"2\" \"2147483647\" <\\RANDOM_POS_ANZ_ANIMS> "
       u"<\\RANDOM_POS_ANIMS>",
       "ANZ_WOLKEN",
       [](const KVNode& root) {
         // The block is read against an empty katalog, and only its counts are checked.
         SettingKatalog katalog;
         LayerKindBlock block(&root, katalog);
         // A negative minimum is held at the negative limit. The maximum of 7 beside it stays as
         // written.
         EXPECT_EQ(block.animCountMin, -content::kMaxLayerObjects);
         EXPECT_EQ(block.animCountMax, 7);
         // Only the second RANDOM_POS_ANZ_ANIMS value exceeds the limit. The 2 before it does not
         // change the maximum checked here.
         EXPECT_EQ(block.randomPosAnimCountMax, content::kMaxLayerObjects);
         // The cloud maximum is what the case returns, because ANZ_WOLKEN is the key whose message
         // is counted. Both of its values are INT32_MAX, yet one line is expected.
         return size_t(block.cloudCountMax);
       },
       size_t(content::kMaxLayerObjects)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The file name in each message comes from this scope, which lasts for one case.
    auto root = ParseBody(c.body);
    content::FileScope file(platform::Utf8ToU16(c.file));
    // Capture starts after parsing, so only messages from the reader are counted.
    testing::internal::CaptureStderr();
    // Read twice: the second reading says nothing more.
    EXPECT_EQ(c.made(*root), c.expected);
    // Over the two readings, any message printed again would raise the count above one.
    EXPECT_EQ(c.made(*root), c.expected);
    const std::string said = testing::internal::GetCapturedStderr();
    // The pattern "file: KEY " ends in a space, so a key that only begins with KEY does not match.
    EXPECT_EQ(Occurrences(said, std::string(c.file) + ": " + c.key + " "), 1u) << said;
  }
}
