// The program's entry.
#include <malloc.h>

#include "app/shell.h"
#include "platform/driverpreload.h"
#include "platform/window.h"
#include "platform/zeropages.h"

int main() {
  // First of all: a quit signal from now on ends the game in order, whatever it is doing.
  platform::InstallQuitSignals();
  // Every block from 128 KiB up (the driver's copies of the world's pictures above all) in a
  // mapping of its own, which goes back to the system when it is freed. By default the bound
  // rises to the size of each such block freed, and later ones come from the heap, which
  // keeps the memory of the pictures long gone: the resident size only grew while the camera
  // went over the world.
  mallopt(M_MMAP_THRESHOLD, int(platform::kOwnMappingFrom));
  // Setting that bound also fixes the heap's trim bound at its default of 128 KiB: the heap's
  // top then went back to the system and was taken again every frame (the drawing's buffers
  // come and go), and each time the kernel made every core the process runs on drop its
  // address cache. On a software rasteriser with the machine busy, that took half the main
  // thread's time and cut the frame rate to a quarter. A few MiB kept at the top end it.
  mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
  // Before any thread starts: how many threads the software rasteriser draws with is chosen
  // once the display mode is known, where that is left to the game.
  platform::ReserveRasteriserThreads();
  return WinMain();
}
