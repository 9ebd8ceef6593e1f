// The battle viewer on the menu level: both screen sizes side by side in one picture, each
// frame showing the battle world under the level's effects (not a blank or a single colour),
// the row without the effects close to it, its figures printed per size; a level the
// archive lacks is refused without a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "platform/files.h"
#include "platform/image.h"
#include "support/temp_dir.h"

namespace {

struct ToolRun {
  int code = -1;
  std::string out;
};

ToolRun RunTool(const std::string& arguments) {
  const std::string command = "'" KRUMBOLT_BATTLEVIEW_TOOL "' " + arguments + " 2>&1";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Figures of one frame of the sheet: how far its brightness spreads, the share of its most
// common colour, and its mean brightness.
struct Frame {
  double spread = 0, commonest = 0, mean = 0;
};

Frame Look(const platform::Image& sheet, int32_t left, int32_t top, int32_t width, int32_t height) {
  std::map<uint32_t, int64_t> counts;
  double sum = 0, squares = 0;
  for (int32_t y = top; y < top + height; ++y)
    for (int32_t x = left; x < left + width; ++x) {
      const uint32_t p = sheet.At(x, y) & 0xFFFFFF;
      ++counts[p];
      const double l = 0.299 * double(p >> 16) + 0.587 * double(p >> 8 & 0xFF) + 0.114 * double(p & 0xFF);
      sum += l;
      squares += l * l;
    }
  const double n = double(width) * double(height);
  Frame f;
  f.mean = sum / n;
  f.spread = std::sqrt(std::max(0.0, squares / n - f.mean * f.mean));
  int64_t most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  f.commonest = double(most) / n;
  return f;
}

double MeanDifference(const platform::Image& sheet, int32_t left, int32_t top, int32_t otherTop,
                      int32_t width, int32_t height) {
  double sum = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = left; x < left + width; ++x) {
      const uint32_t a = sheet.At(x, top + y), b = sheet.At(x, otherTop + y);
      for (int shift : {16, 8, 0}) sum += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
    }
  return sum / (3.0 * double(width) * double(height));
}

}  // namespace

TEST(BattleViewTool, ShowsTheBattleAtBothSizesWithAndWithoutTheEffects) {
  TempDir dir;
  const std::string png = (dir.Path() / "battle.png").string();
  const ToolRun run = RunTool("'" + png + "' --time 0.5 --plain");
  ASSERT_EQ(run.code, 0) << run.out;
  // A line of figures per size, and every effect the level switched on was drawn.
  for (const char* size : {"mainmenu.lvl 1024x768 effects: ", "mainmenu.lvl 1920x1080 effects: "})
    EXPECT_NE(run.out.find(size), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("BloomFarbe"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("(not drawn)"), std::string::npos) << run.out;

  auto bytes = platform::ReadFileOs(png);
  ASSERT_TRUE(bytes);
  auto sheet = platform::DecodeImage(bytes->data(), bytes->size());
  ASSERT_TRUE(sheet);
  // Both frames side by side with a gap of 8 around them, each with its caption below; the
  // row without the effects under the first.
  constexpr int32_t kGap = 8, kCaption = 18;
  ASSERT_EQ(sheet->width, kGap + 1024 + kGap + 1920 + kGap);
  ASSERT_EQ(sheet->height, kGap + 2 * (1080 + kCaption + kGap));
  const int32_t plainTop = kGap + 1080 + kCaption + kGap;
  struct Place {
    int32_t left, width, height;
  };
  const Place places[] = {{kGap, 1024, 768}, {kGap + 1024 + kGap, 1920, 1080}};
  Frame frames[2];
  for (int i = 0; i < 2; ++i) {
    const Place& p = places[i];
    SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height));
    // The world, its worms and the HUD: many colours and shades, no colour covering the
    // frame (a blank, cleared or unfinished frame is one colour).
    frames[i] = Look(*sheet, p.left, kGap, p.width, p.height);
    EXPECT_GT(frames[i].spread, 25.0);
    EXPECT_LT(frames[i].commonest, 0.1);
    const Frame plain = Look(*sheet, p.left, plainTop, p.width, p.height);
    EXPECT_GT(plain.spread, 25.0);
    // The effects change the picture, but it stays the same picture.
    const double difference = MeanDifference(*sheet, p.left, kGap, plainTop, p.width, p.height);
    EXPECT_GT(difference, 1.0);
    EXPECT_LT(difference, 40.0);
  }
  // Both sizes look at the same battle from the same worm.
  EXPECT_NEAR(frames[0].mean, frames[1].mean, 20.0);
}

TEST(BattleViewTool, RefusesALevelTheArchiveLacks) {
  TempDir dir;
  const std::string png = (dir.Path() / "none.png").string();
  const ToolRun run = RunTool("'" + png + "' --level kampagne/no_such_level.lvl --time 0");
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.out.find("no level"), std::string::npos) << run.out;
  EXPECT_FALSE(platform::ReadFileOs(png));
}
