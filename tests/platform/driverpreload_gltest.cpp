// The graphics driver's preload: started for a window on the display, it leaves the OpenGL
// library and the driver loaded, so the window's own load of them finds them there. And the
// software rasteriser's threads, chosen before the driver loads.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/driverpreload.h"
#include "platform/graphics.h"
#include "platform/window.h"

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

// The libraries the start asks for later (the sound mixer) are not loaded with the driver,
// where the window's own loads would wait behind them, but once asked for, after the driver.
// libGLX_mesa stands in for them: a window on the display loads it, the preload does not.
TEST(DriverPreload, LoadsTheLaterLibrariesOnlyOnceAskedFor) {
  static const char* const later[] = {"libGLX_mesa.so.0", nullptr};
  ASSERT_FALSE(platform::LibraryLoaded(later[0]));
  VideoDriverSetting x11("x11");
  platform::StartDriverPreload();
  platform::FinishDriverPreload();
  EXPECT_FALSE(platform::LibraryLoaded(later[0]));
  platform::PreloadLater(later);
  platform::FinishLaterPreload();
  EXPECT_TRUE(platform::LibraryLoaded(later[0]));
  for (const char* const* file = platform::PreloadedFiles(); *file; ++file)
    EXPECT_TRUE(platform::LibraryLoaded(*file)) << *file;
}

// Without a display to draw on (SDL's offscreen driver) nothing is preloaded, later or not:
// the libraries are left to their users, and waiting for them returns at once.
TEST(DriverPreload, LeavesTheLaterLibrariesToTheirUsersWithoutADisplay) {
  static const char* const later[] = {"libGLX_mesa.so.0", nullptr};
  VideoDriverSetting offscreen("offscreen");
  platform::StartDriverPreload();
  platform::PreloadLater(later);
  platform::FinishLaterPreload();
  EXPECT_FALSE(platform::LibraryLoaded(later[0]));
}

// A process limited to two cores drawing a small frame draws with no rasteriser thread besides
// its own: the driver takes the choice made before it draws first (each test runs in a process
// of its own, so it has not drawn yet), after the setting's place was reserved.
TEST(RasteriserThreads, OnTwoCoresTheDriverDrawsOnTheThreadThatAsks) {
  cpu_set_t allowed, two;
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  CPU_ZERO(&two);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);
  unsetenv("LP_NUM_THREADS");
  platform::ReserveRasteriserThreads();
  ASSERT_STREQ(platform::ChooseRasteriserThreads(64 * 48), "0");

  std::string error;
  auto window = platform::Window::Create(u"test", 64, 48, &error);
  ASSERT_NE(window, nullptr) << error;
  auto device = platform::GraphicsDevice::CreateOpenGL(*window, 64, 48, &error);
  ASSERT_NE(device, nullptr) << error;
  device->Clear(platform::kClearTarget, 0xFF336699, 1.0f, 0);
  // The read waits for the drawing: the picture is right, drawn without threads of the driver.
  const std::vector<uint32_t> pixels = device->ReadPixels();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels[0], 0xFF336699u);
  int rasterisers = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("llvmpipe", 0) == 0) ++rasterisers;
  }
  EXPECT_EQ(rasterisers, 0);
}
