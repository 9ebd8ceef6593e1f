#include "platform/driverpreload.h"

#include <dlfcn.h>
#include <sched.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#ifndef KRUMBOLT_DRI_DIR
#define KRUMBOLT_DRI_DIR "/usr/lib/dri"
#endif

namespace platform {
namespace {

// Joined at the latest when the program ends, however early it returns.
struct Preloader {
  ~Preloader() {
    if (thread.joinable()) thread.join();
  }
  std::thread thread;
};

std::mutex g_lock;
std::condition_variable g_driverIn;
bool g_started = false;
bool g_driverLoaded = false;
// What PreloadLater was given, and whether the preload's thread has loaded it.
const char* const* g_later = nullptr;
bool g_laterLoaded = false;
// After the state above: the thread is joined before the state it reads goes.
Preloader g_preloader;

// Mesa's drivers are one file under many names (swrast_dri.so, iris_dri.so, ...), so the
// software one is the same object the hardware names load; the loader knows a file it has
// loaded by its identity, whatever name asks for it again.
std::string DriverFile() {
  std::string folder = KRUMBOLT_DRI_DIR;
  if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path && *path) {
    folder = path;
    folder = folder.substr(0, folder.find(':'));
  }
  return folder + "/swrast_dri.so";
}

bool WantsOpenGlLibrary() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!driver || !*driver) return true;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void Preload() {
  // The handles are kept for the whole run: the window's own loads take the same objects.
  dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  const std::string driver = DriverFile();
  dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_driverLoaded = true;
  }
  g_driverIn.notify_all();
}

}  // namespace

const char* const* PreloadedFiles() {
  static const std::string driver = DriverFile();
  static const char* const files[] = {"libGL.so.1", driver.c_str(), nullptr};
  return files;
}

void StartDriverPreload() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_started || !WantsOpenGlLibrary()) return;
  g_started = true;
  g_preloader.thread = std::thread(Preload);
}

void FinishDriverPreload() {
  std::unique_lock<std::mutex> hold(g_lock);
  g_driverIn.wait(hold, [] { return !g_started || g_driverLoaded; });
}

void PreloadLater(const char* const* libraries) {
  std::thread driverThread;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_started || g_later || !libraries) return;
    g_later = libraries;
    driverThread = std::move(g_preloader.thread);
  }
  // The later loads follow the driver's on a thread of their own (the driver's may still run:
  // it is joined there first, so the loads keep their order).
  g_preloader.thread = std::thread([libraries, driverThread = std::move(driverThread)]() mutable {
    if (driverThread.joinable()) driverThread.join();
    for (const char* const* name = libraries; *name; ++name) dlopen(*name, RTLD_NOW | RTLD_LOCAL);
    {
      std::lock_guard<std::mutex> hold(g_lock);
      g_laterLoaded = true;
    }
    g_driverIn.notify_all();
  });
}

void FinishLaterPreload() {
  std::unique_lock<std::mutex> hold(g_lock);
  g_driverIn.wait(hold, [] { return !g_later || g_laterLoaded; });
}

const char* RasteriserThreadsFor(int cores, int64_t backBufferPixels, const char* given) {
  if (given && *given) return nullptr;
  return cores > 0 && cores <= 2 && backBufferPixels > 0 && backBufferPixels <= kSmallFramePixels ? "0"
                                                                                                  : nullptr;
}

namespace {
// Whether ReserveRasteriserThreads found the setting unset and the choice is the game's.
bool g_threadsReserved = false;
}  // namespace

void ReserveRasteriserThreads() {
  const char* given = std::getenv("LP_NUM_THREADS");
  if (given && *given) return;
  if (!given) setenv("LP_NUM_THREADS", "", 1);
  g_threadsReserved = true;
}

const char* ChooseRasteriserThreads(int64_t backBufferPixels) {
  if (!g_threadsReserved) return nullptr;
  // The cores the process may run on (taskset, a container's share), as the driver counts them.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int cores = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
  const char* value = RasteriserThreadsFor(cores, backBufferPixels, nullptr);
  // The name is in the environment already: its value is replaced where it stands, which
  // other threads reading the environment meanwhile see whole, one value or the other.
  if (value) setenv("LP_NUM_THREADS", value, 1);
  return value;
}

bool LibraryLoaded(const char* file) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

}  // namespace platform
