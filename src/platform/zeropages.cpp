// Page memory through anonymous private mappings: the kernel hands out zero pages on demand.
#include "platform/zeropages.h"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/largepages.h"

namespace platform {

namespace {

std::atomic<bool> g_largePages{false};
std::atomic<bool> g_largePageHeap{false};
// The large page of x86-64 and of most 64-bit ARM systems; a system with other sizes takes
// what the hint gives it.
constexpr size_t kLargePage = size_t(2) << 20;

}  // namespace

void GiveBackFreeHeapPages(size_t keepAtTop) {
#if defined(__GLIBC__)
  // A heap in large pages (UseLargePageHeap) keeps what it took: that is its point.
  if (!g_largePageHeap.load(std::memory_order_relaxed)) malloc_trim(keepAtTop);
#else
  (void)keepAtTop;
#endif
}

void SetLargePages(bool on) { g_largePages.store(on, std::memory_order_relaxed); }
bool LargePages() { return g_largePages.load(std::memory_order_relaxed); }

void UseLargePageHeap() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  static std::once_flag once;
  std::call_once(once, [] {
    g_largePageHeap.store(true, std::memory_order_relaxed);
    constexpr int kStep = 64 << 20;
    // Blocks up to half a step come from the heap, which grows a step beyond each need and
    // gives back only what lies beyond a step.
    mallopt(M_MMAP_THRESHOLD, kStep / 2);
    mallopt(M_TOP_PAD, kStep);
    mallopt(M_TRIM_THRESHOLD, kStep);
    // A block the heap's top cannot hold makes it grow by the step now; the large pages
    // inside what it then spans are asked for. Making the block wrote the heap's top just past
    // it, and a range written to before large pages are asked for keeps its ordinary pages:
    // they start above that.
    constexpr size_t kProbe = size_t(1) << 20;
    constexpr uintptr_t kHeader = 64;
    void* probe = std::malloc(kProbe);
    const uintptr_t first = (uintptr_t(probe) + kProbe + kHeader + kLargePage - 1) / kLargePage * kLargePage;
    const uintptr_t end = uintptr_t(sbrk(0)) / kLargePage * kLargePage;
    if (probe && end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    std::free(probe);
    // The heap below the first large page is in ordinary pages, and the blocks asked for next
    // would come from there, each new page of it a fault of its own: a block that reaches up to
    // the large pages takes it. Both blocks are kept (the untouched pages take no memory), where
    // the optimiser cannot drop them.
    [[maybe_unused]] static void* volatile next = nullptr;
    [[maybe_unused]] static void* volatile below = nullptr;
    next = std::malloc(1);
    const uintptr_t at = uintptr_t(next);
    if (probe && at && end > first && first > at + kHeader) below = std::malloc(first - at - kHeader);
  });
#endif
}

size_t ZeroPages::PageSize() {
  static const size_t size = [] {
    long s = sysconf(_SC_PAGESIZE);
    return s > 0 ? size_t(s) : size_t(4096);
  }();
  return size;
}

size_t ZeroPages::RoundUp(size_t n) {
  const size_t page = PageSize();
  return (n + page - 1) / page * page;
}

ZeroPages::ZeroPages(size_t bytes) {
  if (bytes == 0) return;
  m_size = RoundUp(bytes);
  // Huge pages would make one written pixel take two megabytes: the memory is sparse (unless
  // the process asked for them).
  const bool large = LargePages() && m_size >= kLargePage;
  m_mapped = large ? (m_size + kLargePage - 1) / kLargePage * kLargePage : m_size;
  m_data = MapAligned(m_mapped, large ? kLargePage : PageSize());
  madvise(m_data, m_mapped, large ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
}

void* ZeroPages::MapAligned(size_t bytes, size_t alignment) {
  // Wherever the system puts a mapping, a whole aligned range lies inside it when it is longer
  // by the alignment less a page; what lies before and after that range goes back.
  const size_t extra = alignment > PageSize() ? alignment - PageSize() : 0;
  void* p = mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = uintptr_t(p), aligned = (start + alignment - 1) / alignment * alignment;
  if (aligned > start) munmap(p, aligned - start);
  const uintptr_t end = start + bytes + extra;
  if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
  return reinterpret_cast<void*>(aligned);
}

ZeroPages::~ZeroPages() {
  if (m_data) munmap(m_data, m_mapped);
}

void ZeroPages::Zero(size_t offset, size_t bytes) {
  if (offset >= m_size) return;
  bytes = std::min(bytes, m_size - offset);
  auto* base = static_cast<uint8_t*>(m_data);
  const size_t page = PageSize();
  const size_t first = RoundUp(offset), end = (offset + bytes) / page * page;
  if (first >= end) {
    std::memset(base + offset, 0, bytes);
    return;
  }
  std::memset(base + offset, 0, first - offset);
  if (m_keepsMemory) {
    // Only the pages that hold memory are cleared: the others read as zeros already, and
    // writing them would give them memory.
    std::vector<unsigned char> touched;
    TouchedPages(base + first, end - first, touched);
    for (size_t i = 0; i < touched.size(); ++i)
      if (touched[i]) std::memset(base + first + i * page, 0, page);
  } else if (madvise(base + first, end - first, MADV_DONTNEED) != 0) {
    // Pages handed back read as zeros again; should the system refuse, they are cleared here.
    std::memset(base + first, 0, end - first);
  }
  std::memset(base + end, 0, offset + bytes - end);
}

namespace {

bool AllZero(const uint8_t* p, size_t n);

}  // namespace

void ZeroPages::Populate(size_t offset, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  if (offset >= m_size) return;
  bytes = std::min(bytes, m_size - offset);
  const size_t page = PageSize();
  const size_t first = RoundUp(offset), end = (offset + bytes) / page * page;
  // An older system refuses; the pages then come one fault at a time, as without this.
  if (first < end) madvise(static_cast<uint8_t*>(m_data) + first, end - first, MADV_POPULATE_WRITE);
#else
  (void)offset;
  (void)bytes;
#endif
}

void PopulatePages(void* start, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  if (!start || bytes == 0) return;
  const size_t page = ZeroPages::PageSize();
  const uintptr_t from = uintptr_t(start), first = (from + page - 1) / page * page,
                  end = (from + bytes) / page * page;
  if (LargePages() && first < end && end - first >= kLargePage)
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  // An older system refuses; the pages then come one fault at a time, as without this.
  if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

void ZeroPages::GiveBackZeroPages() {
  if (!m_data) return;
  auto* base = static_cast<uint8_t*>(m_data);
  const size_t page = PageSize();
  std::vector<unsigned char> touched;
  TouchedPages(base, m_size, touched);
  // Runs of clear pages go back in one call each.
  size_t run = 0, runStart = 0;
  auto flush = [&] {
    if (run) madvise(base + runStart * page, run * page, MADV_DONTNEED);
    run = 0;
  };
  for (size_t i = 0; i < touched.size(); ++i) {
    if (touched[i] && AllZero(base + i * page, page)) {
      if (!run) runStart = i;
      ++run;
    } else {
      flush();
    }
  }
  flush();
}

namespace {

bool AllZero(const uint8_t* p, size_t n) {
  // Word by word: untouched pages all map the one zero page, so this reads from the cache.
  const auto* w = reinterpret_cast<const uint64_t*>(p);
  size_t words = n / 8;
  for (size_t i = 0; i < words; ++i)
    if (w[i]) return false;
  for (size_t i = words * 8; i < n; ++i)
    if (p[i]) return false;
  return true;
}

}  // namespace

void TouchedPages(const void* start, size_t bytes, std::vector<unsigned char>& touched) {
  const size_t page = ZeroPages::PageSize();
  const size_t pages = ZeroPages::RoundUp(bytes) / page;
  touched.assign(pages, 1);
  // The kernel's page map: one word per page, bit 63 "present", bit 62 "swapped out". A page
  // that is neither was never given memory. (Residency alone would take a page that went to
  // swap for an untouched one.)
  static const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (pagemap < 0 || pages == 0) return;
  std::vector<uint64_t> entries(pages);
  const off_t at = off_t(reinterpret_cast<uintptr_t>(start) / page * sizeof(uint64_t));
  const ssize_t want = ssize_t(pages * sizeof(uint64_t));
  if (pread(pagemap, entries.data(), size_t(want), at) != want) return;
  for (size_t i = 0; i < pages; ++i) touched[i] = (entries[i] >> 62) != 0 ? 1 : 0;
}

void ForEachFilledRun(const void* source, size_t bytes, const std::function<void(size_t, size_t)>& run) {
  const auto* s = static_cast<const uint8_t*>(source);
  const size_t page = ZeroPages::PageSize();
  std::vector<unsigned char> touched;
  TouchedPages(source, bytes, touched);
  size_t start = 0, length = 0;
  for (size_t at = 0, i = 0; at < bytes; at += page, ++i) {
    const size_t n = std::min(page, bytes - at);
    if (touched[i] && !AllZero(s + at, n)) {
      if (!length) start = at;
      length += n;
    } else if (length) {
      run(start, length);
      length = 0;
    }
  }
  if (length) run(start, length);
}

void CopyIntoZeroed(void* destination, const void* source, size_t bytes) {
  auto* d = static_cast<uint8_t*>(destination);
  const auto* s = static_cast<const uint8_t*>(source);
  ForEachFilledRun(source, bytes, [&](size_t at, size_t n) {
    PopulatePages(d + at, n);
    std::memcpy(d + at, s + at, n);
  });
}

}  // namespace platform
