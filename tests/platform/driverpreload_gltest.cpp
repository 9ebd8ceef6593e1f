// The graphics driver's preload: started for a window on the display, it leaves the OpenGL
// library and the driver loaded, so the window's own load of them finds them there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/driverpreload.h"

namespace {

// Sets $SDL_VIDEODRIVER for the scope and puts back what was there.
struct VideoDriverSetting {
  explicit VideoDriverSetting(const char* value) {
    if (const char* old = std::getenv("SDL_VIDEODRIVER")) saved = old;
    setenv("SDL_VIDEODRIVER", value, 1);
  }
  ~VideoDriverSetting() {
    if (saved)
      setenv("SDL_VIDEODRIVER", saved->c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }
  std::optional<std::string> saved;
};

}  // namespace

TEST(DriverPreload, LoadsTheOpenGlLibraryAndTheDriverTheWindowWillAskFor) {
  const char* const* files = platform::PreloadedFiles();
  ASSERT_NE(files[0], nullptr);
  ASSERT_NE(files[1], nullptr);
  // The driver lies where the preload looks (the system's Mesa, which the tests draw with).
  ASSERT_EQ(access(files[1], R_OK), 0) << files[1];
  {
    VideoDriverSetting x11("x11");
    platform::StartDriverPreload();
    platform::FinishDriverPreload();
  }
  for (int i = 0; files[i]; ++i) EXPECT_TRUE(platform::LibraryLoaded(files[i])) << files[i];
  // Waiting again, or for a preload that never started, returns at once.
  platform::FinishDriverPreload();
}
