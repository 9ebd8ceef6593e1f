/*
 * Counts the memory a region holds from the platform's map of touched pages, and checks once
 * whether that map can be read at all.
 */
#include "support/resident.h"

#include <vector>

#include "platform/zeropages.h"

namespace test_support {

bool PagesCanBeTold() {
  // Fresh zero pages must count as untouched; the check runs once and is cached in the static.
  static const bool told = [] {
    platform::ZeroPages untouched(4 * platform::ZeroPages::PageSize());
    return TouchedBytes(untouched.Data(), untouched.Size()) == 0;
  }();
  return told;
}

size_t TouchedBytes(const void* start, size_t bytes) {
  std::vector<unsigned char> touched;
  platform::TouchedPages(start, bytes, touched);
  size_t pages = 0;
  for (unsigned char t : touched) pages += t ? 1 : 0;
  // For example, 3 touched entries out of 4 pages of 4096 bytes give 12288.
  return pages * platform::ZeroPages::PageSize();
}

}  // namespace test_support
