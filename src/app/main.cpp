// The program's entry.
#include <malloc.h>

#include "app/shell.h"
#include "platform/window.h"

int main() {
  // First of all: a quit signal from now on ends the game in order, whatever it is doing.
  platform::InstallQuitSignals();
  // Every block from 128 KiB up (the driver's copies of the world's pictures above all) in a
  // mapping of its own, which goes back to the system when it is freed. By default the bound
  // rises to the size of each such block freed, and later ones come from the heap, which
  // keeps the memory of the pictures long gone: the resident size only grew while the camera
  // went over the world.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  return WinMain();
}
