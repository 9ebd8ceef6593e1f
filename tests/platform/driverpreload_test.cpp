// How many threads of its own the software rasteriser is given: none for a small frame on two
// cores or fewer, the driver's own choice otherwise, and whatever the player set always.
#include "platform/driverpreload.h"

#include <gtest/gtest.h>

#include <string>

TEST(RasteriserThreads, NoneOfItsOwnForASmallFrameOnTwoCoresOrFewerUnlessThePlayerSetThem) {
  constexpr int64_t k1024 = 1024 * 768, k1280 = 1280 * 720, k1920 = 1920 * 1080;
  struct Case {
    int cores;
    int64_t pixels;
    const char* given;
    const char* expected;  // null: left as it is
  } cases[] = {
      {1, k1024, nullptr, "0"},
      {2, k1024, nullptr, "0"},
      {2, k1280, nullptr, "0"},
      {2, platform::kSmallFramePixels, nullptr, "0"},
      // A larger frame keeps both cores drawing.
      {2, platform::kSmallFramePixels + 1, nullptr, nullptr},
      {2, k1920, nullptr, nullptr},
      {3, k1024, nullptr, nullptr},
      {8, k1024, nullptr, nullptr},
      // Nothing known of the cores or the frame: the driver's choice.
      {0, k1024, nullptr, nullptr},
      {2, 0, nullptr, nullptr},
      // The player's setting stands; set but empty, the driver reads it as unset.
      {2, k1024, "2", nullptr},
      {2, k1024, "0", nullptr},
      {2, k1024, "", "0"},
      {8, k1024, "", nullptr},
  };
  for (const Case& c : cases) {
    const char* value = platform::RasteriserThreadsFor(c.cores, c.pixels, c.given);
    const std::string label = std::to_string(c.cores) + " cores, " + std::to_string(c.pixels) +
                              " pixels, given " +
                              (c.given ? "\"" + std::string(c.given) + "\"" : std::string("nothing"));
    if (c.expected)
      EXPECT_STREQ(value, c.expected) << label;
    else
      EXPECT_EQ(value, nullptr) << label;
  }
}
