// Zeroed memory taken from the system in whole pages. Nothing of it is written or resident
// until it is written to: reading untouched memory sees zeros, so a large store that stays
// mostly empty costs only the pages that were drawn into, and none of it is zero-filled by
// the program.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace platform {

class ZeroPages {
 public:
  // At least `bytes` of zeros (none for 0). Throws std::bad_alloc when the system has no
  // room for the address range.
  explicit ZeroPages(size_t bytes);
  ~ZeroPages();
  ZeroPages(const ZeroPages&) = delete;
  ZeroPages& operator=(const ZeroPages&) = delete;

  void* Data() const { return m_data; }
  size_t Size() const { return m_size; }

  // Makes [offset, offset + bytes) zero again; the whole pages inside it go back to the
  // system and read as zeros from then on (unless the store keeps its memory, see below).
  void Zero(size_t offset, size_t bytes);
  // A store that keeps its memory has Zero clear the pages that hold memory in place and keep
  // them: for a store cleared and written again many times over a short life, whose pages
  // would otherwise each be taken anew, a fault and the system's mapping of it each time.
  bool KeepsMemory() const { return m_keepsMemory; }
  void SetKeepsMemory(bool keep) { m_keepsMemory = keep; }

  // Gives the whole pages of [offset, offset + bytes) their memory now, in one call, where
  // the system can. For a range about to be written nearly throughout: each page's first
  // touch is otherwise a fault of its own, and a page read before it is written is faulted
  // twice, the second time with every processor of the program told to forget the old one.
  void Populate(size_t offset, size_t bytes);
  // Whether the store's user populates what it takes (its own policy; true at first).
  bool TakesWhole() const { return m_takesWhole; }
  void SetTakesWhole(bool whole) { m_takesWhole = whole; }
  // Hands back every page that holds nothing but zeros (it reads as zeros from then on):
  // for after a populated range was written.
  void GiveBackZeroPages();

  static size_t PageSize();
  // n rounded up to a whole number of pages.
  static size_t RoundUp(size_t n);

 private:
  // `bytes` (whole pages) of fresh zeros starting at a multiple of `alignment` (a power of two).
  static void* MapAligned(size_t bytes, size_t alignment);

  void* m_data = nullptr;
  size_t m_size = 0;
  // What is mapped: with large pages the store starts and ends on a large page's boundary, so
  // that every part of it that is written takes large pages, none of it a fault a page.
  size_t m_mapped = 0;
  bool m_takesWhole = true;
  bool m_keepsMemory = false;
};

// For each page of [start, start + bytes) (start on a page boundary), whether it was ever
// touched: an untouched page reads as zeros. Looking does not touch the pages, where
// reading them might (some systems give a page its own memory on the first read). When the
// system cannot tell, every page counts as touched.
void TouchedPages(const void* start, size_t bytes, std::vector<unsigned char>& touched);

// Gives the whole pages that lie inside [start, start + bytes) their memory now, in one call,
// where the system can: for a fresh store about to be written throughout, whose pages would
// otherwise each come with a fault of their own. What the pages hold is not changed.
void PopulatePages(void* start, size_t bytes);

// Calls run(offset, length) for each run of pages of [source, source + bytes) that hold
// something: touched and not all zero. Runs come in order, each as long as it can be (the
// last may end inside a page, where `bytes` does). source must start on a page boundary; its
// untouched pages are not read.
void ForEachFilledRun(const void* source, size_t bytes, const std::function<void(size_t, size_t)>& run);

// Copies `bytes` from source to a destination that holds zeros, page by page, leaving out
// the pages of source that are all zero, so the destination's untouched pages stay
// untouched; those it fills get their memory a run at a time. Both must start on a page
// boundary; the source's untouched pages are not read.
void CopyIntoZeroed(void* destination, const void* source, size_t bytes);

// Blocks from this size up get a mapping of their own, which goes back to the system when the
// block is freed (the program sets the C heap's bound so at its start); smaller ones come from
// the heap, whose free pages stay resident until GiveBackFreeHeapPages hands them back.
constexpr size_t kOwnMappingFrom = size_t(128) << 10;

// Hands the whole pages inside the C heap's free blocks back to the system (they read as
// zeros and take memory again when next written), keeping `keepAtTop` free bytes at the top
// of the main heap for the blocks that come and go. For after a large share of the heap's
// blocks were freed at once: freed blocks between used ones keep their memory otherwise, and
// the resident size stays where the most held put it. Each page handed back and taken again
// costs a fault: not for every frame.
void GiveBackFreeHeapPages(size_t keepAtTop);

}  // namespace platform
