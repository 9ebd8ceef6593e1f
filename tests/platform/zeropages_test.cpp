// Page memory: zeros that cost nothing until written, ranges made zero again (whole pages
// handed back, the rest cleared), and copies that leave the source's clear pages out.
#include "platform/zeropages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/largepages.h"
#include "support/resident.h"

using platform::ZeroPages;
using test_support::PagesCanBeTold;
using test_support::TouchedBytes;

namespace {

constexpr size_t kMiB = size_t(1) << 20;

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

}  // namespace

TEST(ZeroPages, ReadsAsZerosAndIsResidentOnlyWhereWritten) {
  EXPECT_EQ(ZeroPages(0).Data(), nullptr);
  const size_t page = ZeroPages::PageSize();
  EXPECT_EQ(ZeroPages(1).Size(), page);
  EXPECT_EQ(ZeroPages::RoundUp(page + 1), 2 * page);

  ZeroPages pages(64 * kMiB);
  auto* bytes = static_cast<uint8_t*>(pages.Data());
  // One byte in each of 16 pages; those are the pages touched, and all that holds memory.
  for (size_t i = 0; i < 16; ++i) bytes[i * 4 * kMiB + 5] = uint8_t(i + 1);
  std::vector<unsigned char> touched;
  platform::TouchedPages(bytes, pages.Size(), touched);
  ASSERT_EQ(touched.size(), pages.Size() / page);
  if (PagesCanBeTold()) {
    EXPECT_EQ(TouchedBytes(bytes, pages.Size()), 16 * page);
    for (size_t p = 0; p < touched.size(); ++p) ASSERT_EQ(touched[p] != 0, p % (4 * kMiB / page) == 0) << p;
  }
  // Untouched memory reads as zeros.
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(bytes[i * 4 * kMiB + 5], i + 1);
  bytes[5] = 0;
  EXPECT_TRUE(AllZero(bytes, 4 * kMiB));
}

TEST(ZeroPages, ZeroClearsExactlyTheRangeAndHandsWholePagesBack) {
  const size_t page = ZeroPages::PageSize();
  struct Case {
    size_t offset, bytes;
  };
  const Case cases[] = {
      {0, 0},                // nothing
      {10, 20},              // inside one page
      {page - 3, 6},         // across a page border, no whole page
      {page / 2, 3 * page},  // parts of two pages around two whole ones
      {page, 2 * page},      // whole pages only
      {7 * page, 5 * page},  // past the end: up to the end
  };
  // The same bytes whether the store hands its pages back or keeps them.
  for (const bool keep : {false, true})
    for (const Case& c : cases) {
      ZeroPages pages(8 * page);
      pages.SetKeepsMemory(keep);
      auto* bytes = static_cast<uint8_t*>(pages.Data());
      std::memset(bytes, 0xAB, pages.Size());
      pages.Zero(c.offset, c.bytes);
      const size_t end = std::min(c.offset + c.bytes, pages.Size());
      for (size_t i = 0; i < pages.Size(); ++i)
        ASSERT_EQ(bytes[i], (i >= c.offset && i < end) ? 0 : 0xAB)
            << c.offset << "+" << c.bytes << " at " << i << (keep ? ", kept" : "");
    }

  // Pages handed back hold no memory any more; the parts of pages at the ends keep theirs.
  ZeroPages large(64 * kMiB);
  std::memset(large.Data(), 1, large.Size());
  if (PagesCanBeTold()) {
    EXPECT_EQ(TouchedBytes(large.Data(), large.Size()), large.Size());
  }
  large.Zero(page / 2, large.Size() - page);
  if (PagesCanBeTold()) {
    EXPECT_EQ(TouchedBytes(large.Data(), large.Size()), 2 * page);
  }
  large.Zero(0, large.Size());
  if (PagesCanBeTold()) {
    EXPECT_EQ(TouchedBytes(large.Data(), large.Size()), 0u);
  }
  EXPECT_TRUE(AllZero(static_cast<uint8_t*>(large.Data()), large.Size()));

  // A store that keeps its memory clears the pages written in place, holds on to them, and
  // gives none to the pages never written.
  ZeroPages kept(64 * kMiB);
  kept.SetKeepsMemory(true);
  auto* k = static_cast<uint8_t*>(kept.Data());
  std::memset(k + 16 * kMiB, 7, 8 * kMiB);
  kept.Zero(0, kept.Size());
  if (PagesCanBeTold()) {
    EXPECT_EQ(TouchedBytes(kept.Data(), kept.Size()), 8 * kMiB);
  }
  EXPECT_TRUE(AllZero(k, kept.Size()));
  // Once it no longer keeps them, they go back.
  kept.SetKeepsMemory(false);
  kept.Zero(0, kept.Size());
  if (PagesCanBeTold()) {
    EXPECT_EQ(TouchedBytes(kept.Data(), kept.Size()), 0u);
  }
}

TEST(ZeroPages, CopiesLeaveClearPagesOut) {
  const size_t page = ZeroPages::PageSize();
  ZeroPages source(4096 * page), destination(4096 * page);
  auto* s = static_cast<uint8_t*>(source.Data());
  // Every 64th page has a byte, the rest stays clear; an odd length ends in part of a page.
  for (size_t p = 0; p < 4096; p += 64) s[p * page + p % page] = uint8_t(p / 64 + 1);
  const size_t length = 4095 * page + 100;
  s[length - 1] = 0x5A;
  // Neither the source's untouched pages nor the destination's pages for them take memory:
  // the destination holds the 64 pages written and the last one, and the source still only
  // those.
  platform::CopyIntoZeroed(destination.Data(), source.Data(), length);
  if (PagesCanBeTold()) {
    EXPECT_EQ(TouchedBytes(destination.Data(), destination.Size()), 65 * page);
    EXPECT_EQ(TouchedBytes(source.Data(), source.Size()), 65 * page);
  }
  EXPECT_EQ(std::memcmp(destination.Data(), source.Data(), destination.Size()), 0);
}

// The runs a copy takes: pages that hold a byte, adjacent ones joined, pages never touched and
// pages written back to zeros left out, and the last run cut where the length ends.
TEST(ZeroPages, FilledRunsJoinNeighboursAndLeaveClearPagesOut) {
  const size_t page = ZeroPages::PageSize();
  struct Case {
    const char* what;
    std::vector<size_t> written;  // pages given a byte
    std::vector<size_t> zeroed;   // pages written and cleared again
    size_t length;
    std::vector<std::pair<size_t, size_t>> runs;  // offset, length
  };
  const Case cases[] = {
      {"nothing written", {}, {}, 16 * page, {}},
      {"one page", {3}, {}, 16 * page, {{3 * page, page}}},
      {"neighbours join", {3, 4, 5, 9}, {}, 16 * page, {{3 * page, 3 * page}, {9 * page, page}}},
      {"a cleared page splits a run", {3, 5}, {4}, 16 * page, {{3 * page, page}, {5 * page, page}}},
      {"first and last", {0, 15}, {}, 16 * page, {{0, page}, {15 * page, page}}},
      {"the length ends inside a page", {14, 15}, {}, 15 * page + 100, {{14 * page, page + 100}}},
  };
  for (const Case& c : cases) {
    ZeroPages pages(16 * page);
    auto* bytes = static_cast<uint8_t*>(pages.Data());
    // Each written page's byte lies within the length.
    for (size_t p : c.written) bytes[p * page + 50] = uint8_t(p + 1);
    for (size_t p : c.zeroed) {
      bytes[p * page + 9] = 1;
      bytes[p * page + 9] = 0;
    }
    std::vector<std::pair<size_t, size_t>> runs;
    platform::ForEachFilledRun(bytes, c.length, [&](size_t at, size_t n) { runs.emplace_back(at, n); });
    EXPECT_EQ(runs, c.runs) << c.what;
  }
}

TEST(ZeroPages, PopulatedPagesReadAsZerosAndTheClearOnesGoBackAfterwards) {
  const size_t page = ZeroPages::PageSize();
  ZeroPages pages(64 * kMiB);
  auto* bytes = static_cast<uint8_t*>(pages.Data());
  // Half a page in, a little over 32 MiB: the whole pages inside get their memory at once,
  // the partial ones at the ends do not.
  pages.Populate(page / 2, 32 * kMiB + page);
  const bool told = PagesCanBeTold();
  std::vector<unsigned char> touched;
  platform::TouchedPages(bytes, pages.Size(), touched);
  const size_t firstWhole = 1, endWhole = (page / 2 + 32 * kMiB + page) / page;
  // A system without the populating call gives the pages one fault at a time instead.
#ifdef MADV_POPULATE_WRITE
  const bool populates = told && touched[firstWhole];
#else
  const bool populates = false;
#endif
  if (populates) {
    EXPECT_EQ(TouchedBytes(bytes, pages.Size()), (endWhole - firstWhole) * page);
    for (size_t p = 0; p < touched.size(); ++p)
      ASSERT_EQ(touched[p] != 0, p >= firstWhole && p < endWhole) << "page " << p;
  }
  EXPECT_TRUE(AllZero(bytes, pages.Size()));

  // Written: one byte in every 16th page, and a page far outside the populated range.
  for (size_t p = firstWhole; p < endWhole; p += 16) bytes[p * page + 7] = uint8_t(p);
  bytes[60 * kMiB] = 0xEE;
  // Written and then cleared again counts as clear.
  bytes[(firstWhole + 1) * page] = 1;
  bytes[(firstWhole + 1) * page] = 0;
  pages.GiveBackZeroPages();
  platform::TouchedPages(bytes, pages.Size(), touched);
  size_t writtenPages = 0;
  for (size_t p = 0; p < touched.size(); ++p) {
    const bool written =
        (p >= firstWhole && p < endWhole && (p - firstWhole) % 16 == 0) || p == 60 * kMiB / page;
    writtenPages += written ? 1 : 0;
    if (told) {
      ASSERT_EQ(touched[p] != 0, written) << "page " << p;
    }
  }
  if (told) {
    EXPECT_EQ(TouchedBytes(bytes, pages.Size()), writtenPages * page);
  }
  for (size_t p = firstWhole; p < endWhole; ++p)
    ASSERT_EQ(bytes[p * page + 7], (p - firstWhole) % 16 == 0 ? uint8_t(p) : 0) << "page " << p;
  EXPECT_EQ(bytes[60 * kMiB], 0xEE);
}

// With large pages asked for, a store's bytes are what was written to them: ranges made zero
// across a large page's borders (the system splits the page), pages handed back, and a
// buffer of the heap given its memory keeps what it held.
TEST(ZeroPages, LargePagesKeepEveryByte) {
  struct Restore {
    ~Restore() { platform::SetLargePages(false); }
  } restore;
  platform::SetLargePages(true);
  ASSERT_TRUE(platform::LargePages());
  const size_t page = ZeroPages::PageSize();
  ZeroPages pages(9 * kMiB);
  auto* bytes = static_cast<uint8_t*>(pages.Data());
  EXPECT_TRUE(AllZero(bytes, pages.Size()));
  pages.Populate(0, pages.Size());
  for (size_t i = 0; i < pages.Size(); i += 997) bytes[i] = uint8_t(i % 251 + 1);
  // From inside the first large page to inside the fourth (wherever they lie in the range).
  const size_t from = kMiB + page / 3, to = 7 * kMiB + 5;
  pages.Zero(from, to - from);
  pages.GiveBackZeroPages();
  for (size_t i = 0; i < pages.Size(); ++i)
    ASSERT_EQ(bytes[i], (i % 997 == 0 && (i < from || i >= to)) ? uint8_t(i % 251 + 1) : 0) << i;

  std::vector<uint8_t> heap(6 * kMiB + 123);
  for (size_t i = 0; i < heap.size(); ++i) heap[i] = uint8_t(i * 7 + 3);
  platform::PopulatePages(heap.data(), heap.size());
  for (size_t i = 0; i < heap.size(); ++i) ASSERT_EQ(heap[i], uint8_t(i * 7 + 3)) << i;
}

// With large pages asked for, a store of a large page or more starts on a large page's
// boundary (otherwise its head up to the first boundary is ordinary pages, each written with a
// fault of its own); a smaller store, or any store without large pages, starts on a page. Every
// byte up to the size is the store's to write, the last included.
TEST(ZeroPages, LargePageStoresStartOnALargePage) {
  struct Restore {
    ~Restore() { platform::SetLargePages(false); }
  } restore;
  constexpr uintptr_t kLarge = 2 * kMiB;
  const struct {
    bool large;
    size_t bytes;
    uintptr_t alignment;
  } cases[] = {{true, 2 * kMiB, kLarge},
               {true, 9 * kMiB + 123, kLarge},
               {true, 37 * kMiB + 4096, kLarge},
               {true, kMiB, 0},
               {false, 9 * kMiB + 123, 0},
               {false, 3, 0},
               {true, 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "large " << c.large << ", " << c.bytes << " bytes");
    platform::SetLargePages(c.large);
    // Stores made one after the other land wherever the system puts them.
    std::vector<std::unique_ptr<ZeroPages>> stores;
    for (int i = 0; i < 3; ++i) {
      stores.push_back(std::make_unique<ZeroPages>(c.bytes));
      const ZeroPages& store = *stores.back();
      const uintptr_t at = uintptr_t(store.Data());
      EXPECT_EQ(at % ZeroPages::PageSize(), 0u);
      EXPECT_EQ(c.alignment ? at % c.alignment : 0u, 0u);
      ASSERT_GE(store.Size(), c.bytes);
      auto* bytes = static_cast<uint8_t*>(store.Data());
      EXPECT_EQ(bytes[store.Size() - 1], 0);
      bytes[0] = 1, bytes[store.Size() - 1] = 2;
      EXPECT_EQ(bytes[0] + bytes[store.Size() - 1], 3);
    }
  }
}
