// The memory a test's own store holds, page by page: counted on the store's own mapping, so
// that what other code of the process, the allocator, a sanitizer's shadow or the system's
// huge pages do elsewhere cannot move the figure.
#pragma once

#include <cstddef>

namespace test_support {

// Whether this system tells touched pages from untouched ones (some sandboxes hide the page
// map); where it cannot, every page counts as touched and a count says nothing.
bool PagesCanBeTold();
// Bytes of the whole pages of [start, start + bytes) that hold memory (written, or read and
// given a page of their own); start lies on a page boundary.
size_t TouchedBytes(const void* start, size_t bytes);

}  // namespace test_support
