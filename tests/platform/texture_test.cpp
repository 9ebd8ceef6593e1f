#include "platform/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "platform/zeropages.h"
#include "support/resident.h"

using platform::AlphaRows;
using platform::MeasureAlphaRows;
using platform::Rect;
using platform::Texture;

TEST(Texture, LockMarksRowsForUploadAndRefusesRectsOutside) {
  Texture t(16, 8);
  EXPECT_EQ(t.Levels(), 1);
  // New content has never been uploaded.
  EXPECT_TRUE(t.IsDirty());
  t.ClearDirty();
  int32_t pitch = 0;
  Rect r{2, 3, 5, 6};
  uint32_t* p = t.Lock(&r, pitch);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pitch, 16);
  p[0] = 0xFF112233;
  p[pitch + 2] = 0x80FFFFFF;
  t.Unlock();
  EXPECT_EQ(t.PixelAt(2, 3), 0xFF112233u);
  EXPECT_EQ(t.PixelAt(4, 4), 0x80FFFFFFu);
  EXPECT_EQ(t.DirtyBegin(), 3);
  EXPECT_EQ(t.DirtyEnd(), 6);
  Rect low{0, 7, 1, 8};
  t.Lock(&low, pitch);
  EXPECT_EQ(t.DirtyBegin(), 3);
  EXPECT_EQ(t.DirtyEnd(), 8);

  for (Rect bad :
       {Rect{-1, 0, 2, 2}, Rect{0, 0, 17, 1}, Rect{0, 0, 1, 9}, Rect{3, 3, 3, 4}, Rect{4, 4, 2, 6}})
    EXPECT_EQ(t.Lock(&bad, pitch), nullptr)
        << bad.left << "," << bad.top << "," << bad.right << "," << bad.bottom;
}

TEST(Texture, LevelCountsAndPowersOfTwo) {
  EXPECT_EQ(Texture::FullMipCount(1, 1), 1);
  EXPECT_EQ(Texture::FullMipCount(256, 16), 9);
  EXPECT_EQ(Texture(64, 32, 0).Levels(), 7);
  EXPECT_EQ(Texture(64, 32, 99).Levels(), 7);
  EXPECT_EQ(Texture(64, 32, 3).Levels(), 3);
  for (auto [n, p] : {std::pair{1, 1}, {2, 2}, {3, 4}, {100, 128}, {128, 128}, {129, 256}})
    EXPECT_EQ(platform::NextPowerOfTwo(n), p);
}

// Rows counted from the rectangle's top; '.' is transparent, 'o' opaque, '+' partly covered.
TEST(Texture, AlphaRowsFindTransparentTopsAndOpaqueBottoms) {
  struct Case {
    const char* name;
    std::vector<const char*> rows;
    Rect rect;
    int32_t firstShown, endShown, opaqueFrom;
  };
  const Case cases[] = {
      {"hills over the sky", {"....", "..+.", ".oo+", "oooo", "oooo"}, {0, 0, 4, 5}, 1, 5, 3},
      {"a gap in the last row", {"oooo", "oooo", "oo.o"}, {0, 0, 4, 3}, 0, 3, 3},
      {"all clear", {"....", "...."}, {0, 0, 4, 2}, 0, 0, 2},
      {"all opaque", {"oo", "oo"}, {0, 0, 2, 2}, 0, 2, 0},
      {"shown in the middle", {"..", "+.", ".."}, {0, 0, 2, 3}, 1, 2, 3},
      // Only the rectangle counts: the clear column and the top row lie outside it.
      {"a part", {"....", ".ooo", ".ooo"}, {1, 1, 4, 3}, 0, 2, 0},
      {"clipped to the texture", {"..", "oo"}, {-5, -5, 9, 9}, 1, 2, 1},
      {"empty rectangle", {"oo"}, {1, 0, 1, 1}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    const int32_t w = int32_t(std::strlen(c.rows[0])), h = int32_t(c.rows.size());
    Texture texture(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const char k = c.rows[size_t(y)][x];
        texture.MutablePixels()[size_t(y) * size_t(w) + size_t(x)] = k == 'o'   ? 0xFF336699u
                                                                     : k == '+' ? 0x80336699u
                                                                                : 0x00FFFFFFu;
      }
    const AlphaRows rows = MeasureAlphaRows(texture, c.rect);
    EXPECT_EQ(rows.firstShown, c.firstShown) << c.name;
    EXPECT_EQ(rows.endShown, c.endShown) << c.name;
    EXPECT_EQ(rows.opaqueFrom, c.opaqueFrom) << c.name;
  }
}

TEST(Texture, ARenderTargetGetsItsCpuCopyOnlyWhenAskedAndThenReadsClear) {
  // Its content lives on the device: no pixel memory until something asks for it.
  Texture target(64, 32, 1, platform::kUsageRenderTarget);
  EXPECT_FALSE(target.HasCpuCopy());
  EXPECT_EQ(target.Pixels(), nullptr);
  int32_t pitch = 0;
  Rect r{1, 2, 3, 4};
  uint32_t* p = target.Lock(&r, pitch);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(target.HasCpuCopy());
  EXPECT_EQ(pitch, 64);
  EXPECT_EQ(p, target.Pixels() + 2 * 64 + 1);
  for (int32_t i = 0; i < 64 * 32; ++i) ASSERT_EQ(target.Pixels()[i], 0u) << i;

  Texture other(8, 8, 1, platform::kUsageRenderTarget);
  EXPECT_EQ(other.MutablePixels()[63], 0u);
  // Any other texture holds its pixels from the start.
  EXPECT_TRUE(Texture(8, 8).HasCpuCopy());
}

TEST(Texture, ReleasedPixelsGiveTheirMemoryBackAndReadClearUntilWrittenAgain) {
  Texture picture(16, 8, 0);
  picture.MutablePixels()[5] = 0xFF123456;
  picture.ClearDirty();
  const uint64_t before = picture.ChangeCount();
  ASSERT_TRUE(picture.ReleasePixels());
  EXPECT_TRUE(picture.IsReleased());
  EXPECT_FALSE(picture.HasCpuCopy());
  EXPECT_EQ(picture.Pixels(), nullptr);
  EXPECT_EQ(picture.Width(), 16);
  EXPECT_EQ(picture.Levels(), 5);
  // Readers that remembered what the pixels held learn that it changed; the next upload
  // sends the whole texture.
  EXPECT_GT(picture.ChangeCount(), before);
  EXPECT_EQ(picture.DirtyBegin(), 0);
  EXPECT_EQ(picture.DirtyEnd(), 8);
  const platform::AlphaRows rows = platform::MeasureAlphaRows(picture, {0, 0, 16, 8});
  EXPECT_EQ(rows.firstShown, 0);
  EXPECT_EQ(rows.opaqueFrom, 8);

  // A writer gets a cleared copy, and the texture holds pixels again.
  int32_t pitch = 0;
  Rect r{0, 0, 16, 8};
  uint32_t* p = picture.Lock(&r, pitch);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(picture.IsReleased());
  for (int32_t i = 0; i < 16 * 8; ++i) ASSERT_EQ(p[i], 0u) << i;

  // What a texture does not own, or keeps on the device, is not given back.
  Texture target(8, 8, 1, platform::kUsageRenderTarget);
  EXPECT_FALSE(target.ReleasePixels());
  EXPECT_FALSE(target.IsReleased());
  std::vector<uint32_t> borrowed(64, 0u);
  Texture over(8, 8, 1, platform::kUsageNone, borrowed.data());
  EXPECT_FALSE(over.ReleasePixels());
  EXPECT_EQ(over.Pixels(), borrowed.data());
}

TEST(Texture, ARefillBringsAReleasedTextureBackOrLeavesItClear) {
  struct Case {
    const char* name;
    bool withRefill;
    bool refillSucceeds;
    bool holdsPixels;
    uint32_t firstPixel;
  };
  const Case cases[] = {
      {"read again", true, true, true, 0xFF00FF00u},
      {"the file is gone", true, false, false, 0u},
      {"nothing to read it from", false, false, false, 0u},
  };
  // A small texture keeps its copy in one block, a large one in pages of its own.
  for (const int32_t side : {4, 256})
    for (const Case& c : cases) {
      SCOPED_TRACE(side);
      Texture picture(side, side, 0);
      const size_t words = size_t(side) * size_t(side);
      int calls = 0;
      if (c.withRefill)
        picture.SetRefill([&](uint32_t* pixels) {
          ++calls;
          if (!c.refillSucceeds) {
            // A half-read file leaves nothing behind.
            pixels[0] = 0xFFFFFFFFu;
            pixels[words - 1] = 0xFFFFFFFFu;
            return false;
          }
          std::fill(pixels, pixels + words, 0xFF00FF00u);
          return true;
        });
      EXPECT_TRUE(picture.Refill()) << c.name << ": holding its pixels, nothing is read";
      EXPECT_EQ(calls, 0) << c.name;
      ASSERT_TRUE(picture.ReleasePixels());
      const uint64_t change = picture.ChangeCount();
      EXPECT_EQ(picture.Refill(), c.holdsPixels) << c.name;
      EXPECT_EQ(calls, c.withRefill ? 1 : 0) << c.name;
      if (c.withRefill) {
        // Read once: after a failed read the texture holds clear pixels and is asked no more.
        EXPECT_FALSE(picture.IsReleased()) << c.name;
        EXPECT_GT(picture.ChangeCount(), change) << c.name;
        EXPECT_EQ(picture.PixelAt(0, 0), c.firstPixel) << c.name;
        EXPECT_EQ(picture.PixelAt(side - 1, side - 1), c.firstPixel) << c.name;
        picture.Refill();
        EXPECT_EQ(calls, 1) << c.name;
      } else {
        EXPECT_TRUE(picture.IsReleased()) << c.name;
        EXPECT_EQ(picture.Pixels(), nullptr) << c.name;
      }
    }
}

TEST(Texture, AnAssignedPictureHoldsMemoryOnlyForThePagesThatAreNotClear) {
  // 2048 x 2048 (16 MiB): its top half clear but for one pixel, its bottom half opaque; and
  // the same at a size small enough for one block. The memory is counted on the texture's
  // own pages, so nothing else the process holds can move the figures.
  for (const int32_t side : {2048, 16}) {
    SCOPED_TRACE(side);
    const size_t words = size_t(side) * size_t(side);
    std::vector<uint32_t> picture(words, 0u);
    std::fill(picture.begin() + words / 2, picture.end(), 0xFF336699u);
    picture[size_t(side) * 3 + 7] = 0x80FFFFFFu;
    std::vector<uint32_t> clear(words, 0u);

    Texture texture(side, side, 0);
    texture.ClearDirty();
    const bool countPages = side == 2048 && test_support::PagesCanBeTold();
    const size_t page = platform::ZeroPages::PageSize(), bytes = words * 4;
    if (countPages) {
      EXPECT_EQ(test_support::TouchedBytes(texture.Pixels(), bytes), 0u) << "a new texture";
    }
    texture.Assign(picture.data());
    // The opaque half, and the one page of the clear half that holds the lone pixel.
    if (countPages) {
      EXPECT_EQ(test_support::TouchedBytes(texture.Pixels(), bytes), bytes / 2 + page);
    }
    ASSERT_TRUE(std::equal(picture.begin(), picture.end(), texture.Pixels()));
    EXPECT_EQ(texture.DirtyBegin(), 0);
    EXPECT_EQ(texture.DirtyEnd(), side);

    // A clear picture over it clears it, and the large copy gives all its pages back.
    texture.Assign(clear.data());
    if (countPages) {
      EXPECT_EQ(test_support::TouchedBytes(texture.Pixels(), bytes), 0u);
    }
    ASSERT_TRUE(std::equal(clear.begin(), clear.end(), texture.Pixels()));

    // A writer reaches the clear parts as before.
    int32_t pitch = 0;
    const Rect r{side - 2, 1, side, 2};
    uint32_t* p = texture.Lock(&r, pitch);
    ASSERT_NE(p, nullptr);
    p[1] = 0xFF0000FFu;
    EXPECT_EQ(texture.PixelAt(side - 1, 1), 0xFF0000FFu);
    EXPECT_EQ(texture.PixelAt(side - 2, 1), 0u);
  }
}

namespace {

// Stands in for a device copy: a texture with one counts as held by the device.
class HeldByDevice final : public platform::TextureGpu {};

// A picture whose refill paints it (0xFF000000 | index) and counts its calls, uploaded: the
// state the device leaves a loaded picture in after a frame.
struct Uploaded {
  explicit Uploaded(int32_t side) : texture(side, side, 0) {
    Paint(texture.MutablePixels());
    texture.MarkAllDirty();
    texture.SetRefill([this](uint32_t* pixels) {
      ++reads;
      if (!readable) return false;
      Paint(pixels);
      return true;
    });
    texture.SetGpu(std::make_unique<HeldByDevice>());
    texture.ClearDirty();
  }
  void Paint(uint32_t* pixels) const {
    for (size_t i = 0; i < size_t(texture.Width()) * size_t(texture.Height()); ++i)
      pixels[i] = 0xFF000000u | uint32_t(i);
  }
  Texture texture;
  int reads = 0;
  bool readable = true;
};

}  // namespace

TEST(Texture, ADroppedCopyIsReadAgainForItsFirstReaderOrWriterAndKeptFromThen) {
  // A small copy in one block and a large one in pages of its own.
  for (const int32_t side : {4, 256}) {
    SCOPED_TRACE(side);
    const uint32_t last = 0xFF000000u | uint32_t(side * side - 1);
    {
      Uploaded up(side);
      const uint64_t change = up.texture.ChangeCount();
      ASSERT_TRUE(up.texture.DropCpuCopy());
      EXPECT_TRUE(up.texture.CpuCopyDropped());
      EXPECT_FALSE(up.texture.HasCpuCopy());
      EXPECT_EQ(up.texture.HeldPixels(), nullptr);
      EXPECT_FALSE(up.texture.IsReleased());
      EXPECT_TRUE(up.texture.Refill()) << "it holds its picture";
      EXPECT_EQ(up.reads, 0);
      // A reader sees the picture, read once; nothing changed for readers or the device.
      EXPECT_EQ(up.texture.PixelAt(side - 1, side - 1), last);
      EXPECT_EQ(up.texture.PixelAt(1, 0), 0xFF000001u);
      EXPECT_EQ(up.reads, 1);
      EXPECT_EQ(up.texture.ChangeCount(), change);
      EXPECT_FALSE(up.texture.IsDirty());
      EXPECT_NE(up.texture.Gpu(), nullptr);
      // Read back for a reader, it is kept: that reader is likely to come back.
      EXPECT_FALSE(up.texture.DropCpuCopy());
      EXPECT_TRUE(up.texture.HasCpuCopy());
    }
    {
      // A writer gets the picture first: what it does not write stays.
      Uploaded up(side);
      ASSERT_TRUE(up.texture.DropCpuCopy());
      int32_t pitch = 0;
      Rect row{0, 0, side, 1};
      uint32_t* p = up.texture.Lock(&row, pitch);
      ASSERT_NE(p, nullptr);
      p[0] = 0xFFABCDEFu;
      EXPECT_EQ(up.reads, 1);
      EXPECT_EQ(up.texture.PixelAt(0, 0), 0xFFABCDEFu);
      EXPECT_EQ(up.texture.PixelAt(side - 1, side - 1), last);
      EXPECT_EQ(up.texture.DirtyBegin(), 0);
      EXPECT_EQ(up.texture.DirtyEnd(), 1);
    }
    {
      // A refill put in place of another reads what was dropped with the one it was dropped
      // under, before it goes.
      Uploaded up(side);
      ASSERT_TRUE(up.texture.DropCpuCopy());
      up.texture.SetRefill(nullptr);
      EXPECT_EQ(up.reads, 1);
      EXPECT_FALSE(up.texture.CpuCopyDropped());
      EXPECT_EQ(up.texture.PixelAt(side - 1, side - 1), last);
    }
    {
      // Gone when it was wanted: the texture holds clear pixels and sends them to the device,
      // so that the device shows what the texture holds.
      Uploaded up(side);
      ASSERT_TRUE(up.texture.DropCpuCopy());
      up.readable = false;
      EXPECT_EQ(up.texture.PixelAt(side - 1, side - 1), 0u);
      EXPECT_EQ(up.texture.PixelAt(0, 0), 0u);
      EXPECT_EQ(up.reads, 1);
      EXPECT_EQ(up.texture.DirtyBegin(), 0);
      EXPECT_EQ(up.texture.DirtyEnd(), side);
    }
    {
      // Released after it was dropped, it is released like any other and read again whole.
      Uploaded up(side);
      ASSERT_TRUE(up.texture.DropCpuCopy());
      ASSERT_TRUE(up.texture.ReleasePixels());
      EXPECT_FALSE(up.texture.CpuCopyDropped());
      EXPECT_EQ(up.texture.Pixels(), nullptr);
      EXPECT_TRUE(up.texture.Refill());
      EXPECT_EQ(up.texture.PixelAt(side - 1, side - 1), last);
      EXPECT_TRUE(up.texture.IsDirty());
    }
  }
}

TEST(Texture, ALookAtADroppedCopyReadsItForTheLookAloneAndLeavesItGivenBack) {
  for (const int32_t side : {4, 256}) {
    SCOPED_TRACE(side);
    const uint32_t last = 0xFF000000u | uint32_t(side * side - 1);
    const size_t lastAt = size_t(side) * size_t(side) - 1;
    {
      Uploaded up(side);
      ASSERT_TRUE(up.texture.DropCpuCopy());
      const uint64_t change = up.texture.ChangeCount();
      for (int look = 1; look <= 2; ++look) {
        uint32_t seen = 0;
        up.texture.LookAtPixels([&](const uint32_t* pixels) {
          ASSERT_NE(pixels, nullptr);
          seen = pixels[lastAt];
        });
        EXPECT_EQ(seen, last);
        EXPECT_EQ(up.reads, look) << "each look reads the picture";
        // Nothing is kept and nothing changed: the copy stays given back.
        EXPECT_TRUE(up.texture.CpuCopyDropped());
        EXPECT_EQ(up.texture.HeldPixels(), nullptr);
        EXPECT_EQ(up.texture.ChangeCount(), change);
        EXPECT_FALSE(up.texture.IsDirty());
      }
      // A reader after the looks still gets the picture, and keeps it.
      EXPECT_EQ(up.texture.PixelAt(side - 1, side - 1), last);
      EXPECT_TRUE(up.texture.HasCpuCopy());
      EXPECT_FALSE(up.texture.DropCpuCopy());
    }
    {
      // A copy in memory is shown as it is, without reading anything.
      Uploaded up(side);
      const uint32_t* held = up.texture.HeldPixels();
      up.texture.LookAtPixels([&](const uint32_t* pixels) { EXPECT_EQ(pixels, held); });
      EXPECT_EQ(up.reads, 0);
      // The look keeps it droppable: a measure is no reader coming back.
      EXPECT_TRUE(up.texture.DropCpuCopy());
    }
    {
      // Unreadable when looked at: read as a reader would read it (clear, sent to the device).
      Uploaded up(side);
      ASSERT_TRUE(up.texture.DropCpuCopy());
      up.readable = false;
      uint32_t seen = 1;
      up.texture.LookAtPixels([&](const uint32_t* pixels) { seen = pixels ? pixels[lastAt] : 1; });
      EXPECT_EQ(seen, 0u);
      EXPECT_FALSE(up.texture.CpuCopyDropped());
      EXPECT_TRUE(up.texture.IsDirty());
    }
    {
      // The alpha measure looks: it leaves a dropped copy given back.
      Uploaded up(side);
      ASSERT_TRUE(up.texture.DropCpuCopy());
      const platform::AlphaRows rows = platform::MeasureAlphaRows(up.texture, Rect{0, 0, side, side});
      EXPECT_EQ(rows.firstShown, 0);
      EXPECT_EQ(rows.endShown, side);
      EXPECT_EQ(rows.opaqueFrom, 0);
      EXPECT_TRUE(up.texture.CpuCopyDropped());
    }
    {
      // A picture never read yet is read for keeps by a look, as by any first reader: its
      // upload gives it back.
      int reads = 0;
      Texture texture(side, side, 0);
      ASSERT_TRUE(texture.DeferPixels([&](uint32_t* pixels) {
        ++reads;
        pixels[lastAt] = last;
        return true;
      }));
      uint32_t seen = 0;
      texture.LookAtPixels([&](const uint32_t* pixels) { seen = pixels[lastAt]; });
      EXPECT_EQ(seen, last);
      EXPECT_TRUE(texture.HasCpuCopy());
      EXPECT_EQ(texture.PixelAt(side - 1, side - 1), last);
      EXPECT_EQ(reads, 1);
    }
  }
  // A released texture and a render target without a copy show nothing.
  Texture released(8, 8, 1);
  ASSERT_TRUE(released.ReleasePixels());
  Texture target(8, 8, 1, platform::kUsageRenderTarget);
  for (const Texture* texture : {&released, &target})
    texture->LookAtPixels([](const uint32_t* pixels) { EXPECT_EQ(pixels, nullptr); });
}

TEST(Texture, OnlyAPictureTheDeviceHoldsAsItsRefillReadsItDropsItsCopy) {
  struct Case {
    const char* name;
    void (*change)(Uploaded&);
    bool drops;
  };
  const Case cases[] = {
      {"uploaded, as read", [](Uploaded&) {}, true},
      {"written through a lock since",
       [](Uploaded& up) {
         int32_t pitch = 0;
         Rect r{1, 1, 2, 2};
         up.texture.Lock(&r, pitch)[0] = 0xFF0000FFu;
         up.texture.ClearDirty();
       },
       false},
      {"written directly since",
       [](Uploaded& up) {
         up.texture.MutablePixels()[3] = 0u;
         up.texture.MarkAllDirty();
         up.texture.ClearDirty();
       },
       false},
      {"rows not yet uploaded", [](Uploaded& up) { up.texture.MarkDirty(2, 3); }, false},
      {"no device copy", [](Uploaded& up) { up.texture.DropGpu(); }, false},
      {"nothing to read it from", [](Uploaded& up) { up.texture.SetRefill(nullptr); }, false},
      {"released", [](Uploaded& up) { up.texture.ReleasePixels(); }, false},
      {"read again after a release",
       [](Uploaded& up) {
         up.texture.ReleasePixels();
         up.texture.Refill();
         up.texture.SetGpu(std::make_unique<HeldByDevice>());
         up.texture.ClearDirty();
       },
       true},
      {"cleared after a failed read",
       [](Uploaded& up) {
         up.texture.ReleasePixels();
         up.readable = false;
         up.texture.Refill();
         up.texture.SetGpu(std::make_unique<HeldByDevice>());
         up.texture.ClearDirty();
       },
       false},
  };
  for (const Case& c : cases) {
    Uploaded up(8);
    c.change(up);
    EXPECT_EQ(up.texture.DropCpuCopy(), c.drops) << c.name;
    EXPECT_EQ(up.texture.CpuCopyDropped(), c.drops) << c.name;
  }

  // What a texture does not own, or keeps on the device alone, has no copy to drop.
  std::vector<uint32_t> borrowed(64, 0u);
  Texture over(8, 8, 1, platform::kUsageNone, borrowed.data());
  Texture target(8, 8, 1, platform::kUsageRenderTarget);
  for (Texture* t : {&over, &target}) {
    t->SetRefill([](uint32_t*) { return true; });
    t->SetGpu(std::make_unique<HeldByDevice>());
    t->ClearDirty();
    EXPECT_FALSE(t->DropCpuCopy());
  }
  EXPECT_EQ(over.Pixels(), borrowed.data());
}

// A deferred picture whose refill counts its reads, notes the thread it ran on and, when
// asked, waits for the test's word before it reads (a read held under way).
struct Deferred {
  explicit Deferred(int32_t side, bool readable = true, std::shared_future<void> go = {})
      : side(side), texture(side, side, 1) {
    EXPECT_TRUE(texture.DeferPixels([this, readable, go](uint32_t* pixels) {
      started = true;
      if (go.valid()) go.wait();
      reader = std::this_thread::get_id();
      ++reads;
      if (!readable) return false;
      for (size_t i = 0; i < size_t(this->side) * size_t(this->side); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i);
      return true;
    }));
  }
  uint32_t Last() const { return 0xFF000000u | uint32_t(side * side - 1); }
  int32_t side;
  std::atomic<int> reads{0};
  std::atomic<bool> started{false};
  std::thread::id reader;
  // Last, so that it goes first: it waits for a read under way, which counts here.
  Texture texture;
};

TEST(Texture, APictureReadAheadIsReadOnceBesideTheCallerAndTakenAtItsFirstNeed) {
  // A small picture (in a vector) and a large one (in pages of its own).
  for (const int32_t side : {4, 256}) {
    SCOPED_TRACE(side);
    {
      Deferred d(side);
      ASSERT_TRUE(d.texture.ReadAhead());
      EXPECT_FALSE(d.texture.ReadAhead()) << "one read ahead at a time";
      EXPECT_TRUE(d.texture.IsReadingAhead());
      // Once begun, the read is waited for and taken (one not begun is read by the need).
      while (!d.started) std::this_thread::yield();
      EXPECT_EQ(d.texture.PixelAt(side - 1, side - 1), d.Last());
      EXPECT_EQ(d.texture.PixelAt(1, 0), 0xFF000001u);
      EXPECT_EQ(d.reads, 1);
      EXPECT_NE(d.reader, std::this_thread::get_id());
      EXPECT_FALSE(d.texture.IsReadingAhead());
      EXPECT_FALSE(d.texture.IsDeferred());
      EXPECT_TRUE(d.texture.IsDirty()) << "what was read is still to be sent to the device";
      EXPECT_FALSE(d.texture.ReadAhead()) << "read already";
    }
    {
      // Unreadable: it reads clear, and its first need does not try again.
      Deferred d(side, false);
      ASSERT_TRUE(d.texture.ReadAhead());
      while (!d.started) std::this_thread::yield();
      EXPECT_EQ(d.texture.PixelAt(side - 1, side - 1), 0u);
      EXPECT_EQ(d.reads, 1);
    }
    {
      // Released while the read is under way: the read ends, and what it read goes.
      std::promise<void> go;
      Deferred d(side, true, go.get_future().share());
      ASSERT_TRUE(d.texture.ReadAhead());
      while (!d.started) std::this_thread::yield();
      std::thread word([&go] { go.set_value(); });
      ASSERT_TRUE(d.texture.ReleasePixels());
      word.join();
      EXPECT_FALSE(d.texture.IsReadingAhead());
      EXPECT_EQ(d.texture.Pixels(), nullptr);
      EXPECT_EQ(d.reads, 1);
    }
  }
  // Nothing to read ahead: a picture that holds its pixels, and a render target.
  Texture held(8, 8, 1);
  Texture target(8, 8, 1, platform::kUsageRenderTarget);
  EXPECT_FALSE(held.ReadAhead());
  EXPECT_FALSE(target.ReadAhead());
}

TEST(Texture, APictureWhoseReadAheadHasNotBegunIsReadByItsFirstNeedAndNotAgain) {
  // The reader is held on a first picture, so the second one's read waits behind it.
  std::promise<void> go;
  std::shared_future<void> word = go.get_future().share();
  struct Release {
    std::promise<void>& go;
    bool done = false;
    void operator()() {
      if (!done) go.set_value();
      done = true;
    }
    ~Release() { (*this)(); }
  } release{go};
  Deferred first(64, true, word), second(64), third(64);
  ASSERT_TRUE(first.texture.ReadAhead());
  while (!first.started) std::this_thread::yield();
  ASSERT_TRUE(second.texture.ReadAhead());
  EXPECT_EQ(second.texture.PixelAt(63, 63), second.Last());
  EXPECT_EQ(second.reader, std::this_thread::get_id()) << "read by its first need";
  EXPECT_FALSE(second.texture.IsReadingAhead());
  release();
  // The reader goes through its queue in order: once the third is read, the second's turn
  // has passed.
  ASSERT_TRUE(third.texture.ReadAhead());
  while (!third.started) std::this_thread::yield();
  EXPECT_EQ(third.texture.PixelAt(0, 0), 0xFF000000u);
  EXPECT_NE(third.reader, std::this_thread::get_id());
  EXPECT_EQ(first.texture.PixelAt(63, 63), first.Last());
  EXPECT_EQ(second.reads, 1);
  EXPECT_EQ(first.reads, 1);
  EXPECT_EQ(third.reads, 1);
}

TEST(Texture, ThreadsReadingADroppedCopyAtOnceReadItOnce) {
  Uploaded up(256);
  ASSERT_TRUE(up.texture.DropCpuCopy());
  constexpr int kThreads = 8;
  std::vector<const uint32_t*> seen(kThreads);
  std::vector<uint32_t> last(kThreads);
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        seen[size_t(i)] = up.texture.Pixels();
        last[size_t(i)] = up.texture.PixelAt(255, 255);
      });
    for (std::thread& t : threads) t.join();
  }
  EXPECT_EQ(up.reads, 1);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[size_t(i)], up.texture.HeldPixels()) << i;
    EXPECT_EQ(last[size_t(i)], 0xFF000000u | 0xFFFFu) << i;
  }
}

TEST(Texture, ADeferredPictureIsReadAtItsFirstNeedOnlyAndMayBeGivenBackAfterItsUpload) {
  for (const int32_t side : {4, 256}) {
    SCOPED_TRACE(side);
    const uint32_t last = 0xFF000000u | uint32_t(side * side - 1);
    int reads = 0;
    bool readable = true;
    auto paint = [&](uint32_t* pixels) {
      ++reads;
      if (!readable) return false;
      for (size_t i = 0; i < size_t(side) * size_t(side); ++i) pixels[i] = 0xFF000000u | uint32_t(i);
      return true;
    };
    {
      Texture texture(side, side, 0);
      ASSERT_TRUE(texture.DeferPixels(paint));
      EXPECT_TRUE(texture.IsDeferred());
      EXPECT_EQ(texture.HeldPixels(), nullptr);
      EXPECT_TRUE(texture.IsDirty()) << "the device has never been sent it";
      EXPECT_TRUE(texture.Refill()) << "it counts as holding its picture";
      EXPECT_EQ(reads, 0);
      // The first reader (the device's upload among them) reads it, once.
      EXPECT_EQ(texture.PixelAt(side - 1, side - 1), last);
      EXPECT_EQ(texture.PixelAt(1, 0), 0xFF000001u);
      EXPECT_EQ(reads, 1);
      EXPECT_FALSE(texture.IsDeferred());
      // Sent to the device whole, it may give its copy back like any picture its refill reads,
      // and is read again for the next reader.
      texture.SetGpu(std::make_unique<HeldByDevice>());
      texture.ClearDirty();
      EXPECT_TRUE(texture.DropCpuCopy());
      EXPECT_EQ(texture.PixelAt(side - 1, side - 1), last);
      EXPECT_EQ(reads, 2);
    }
    {
      // A writer gets the picture under what it writes.
      reads = 0;
      Texture texture(side, side, 0);
      ASSERT_TRUE(texture.DeferPixels(paint));
      int32_t pitch = 0;
      const Rect row{0, 0, side, 1};
      uint32_t* p = texture.Lock(&row, pitch);
      ASSERT_NE(p, nullptr);
      p[0] = 0xFFABCDEFu;
      EXPECT_EQ(reads, 1);
      EXPECT_EQ(texture.PixelAt(0, 0), 0xFFABCDEFu);
      EXPECT_EQ(texture.PixelAt(side - 1, side - 1), last);
    }
    {
      // Unreadable when wanted: it reads clear, as a picture that could not be read again.
      reads = 0;
      readable = false;
      Texture texture(side, side, 0);
      ASSERT_TRUE(texture.DeferPixels(paint));
      EXPECT_EQ(texture.PixelAt(side - 1, side - 1), 0u);
      EXPECT_EQ(reads, 1);
      readable = true;
    }
    {
      // Released before it was ever read: released like any other, read whole when drawn.
      reads = 0;
      Texture texture(side, side, 0);
      ASSERT_TRUE(texture.DeferPixels(paint));
      ASSERT_TRUE(texture.ReleasePixels());
      EXPECT_FALSE(texture.IsDeferred());
      EXPECT_EQ(texture.Pixels(), nullptr);
      EXPECT_TRUE(texture.Refill());
      EXPECT_EQ(texture.PixelAt(side - 1, side - 1), last);
    }
  }
  // A render target has no picture to read.
  Texture target(8, 8, 1, platform::kUsageRenderTarget);
  EXPECT_FALSE(target.DeferPixels([](uint32_t*) { return true; }));
  EXPECT_FALSE(target.IsDeferred());
}

TEST(Texture, TopRowsOfAPictureNotInMemoryAreReadNoFurtherThanAskedAndLeaveItDropped) {
  // Large enough for pages of its own; each word tells its row and column.
  constexpr int32_t kWidth = 128, kHeight = 256;
  auto word = [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); };
  int wholeReads = 0;
  std::vector<std::pair<int32_t, int32_t>> bands;
  bool bandsReadable = true;
  auto whole = [&](uint32_t* pixels) {
    ++wholeReads;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) pixels[size_t(y) * kWidth + size_t(x)] = word(x, y);
    return true;
  };
  auto rows = [&](uint32_t* pixels, int32_t first, int32_t end) {
    bands.push_back({first, end});
    if (!bandsReadable) return false;
    for (int32_t y = first; y < end; ++y)
      for (int32_t x = 0; x < kWidth; ++x) pixels[size_t(y) * kWidth + size_t(x)] = word(x, y);
    return true;
  };
  {
    Texture texture(kWidth, kHeight, 1);
    ASSERT_TRUE(texture.DeferPixels(whole, rows));
    const uint32_t* top = texture.TopRows(40);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top[39 * kWidth + 7], word(7, 39));
    // Further down reads on from where the last band ended; rows read before stay where they were.
    const uint32_t* more = texture.TopRows(100);
    EXPECT_EQ(more, top);
    EXPECT_EQ(more[99 * kWidth + 127], word(127, 99));
    EXPECT_EQ(more[0], word(0, 0));
    EXPECT_EQ(texture.TopRows(60), top) << "rows already read are not read again";
    EXPECT_EQ(bands, (std::vector<std::pair<int32_t, int32_t>>{{0, 40}, {40, 100}}));
    EXPECT_EQ(wholeReads, 0);
    EXPECT_TRUE(texture.IsDeferred()) << "the picture itself is still to be read";
    EXPECT_EQ(texture.HeldPixels(), nullptr);
    // The whole height is the whole picture, read as every reader reads it.
    EXPECT_EQ(texture.TopRows(kHeight)[(kHeight - 1) * kWidth], word(0, kHeight - 1));
    EXPECT_EQ(wholeReads, 1);
    EXPECT_EQ(texture.TopRows(10), texture.HeldPixels()) << "a picture in memory is read there";
  }
  {
    // Written after its bands were read: the writer's pixels are what a reader gets.
    bands.clear();
    Texture texture(kWidth, kHeight, 1);
    ASSERT_TRUE(texture.DeferPixels(whole, rows));
    EXPECT_EQ(texture.TopRows(8)[0], word(0, 0));
    int32_t pitch = 0;
    const Rect first{0, 0, 1, 1};
    texture.Lock(&first, pitch)[0] = 0xFF123456u;
    EXPECT_EQ(texture.TopRows(8)[0], 0xFF123456u);
  }
  {
    // Bands that cannot be read alone leave the picture to be read whole.
    bandsReadable = false;
    wholeReads = 0;
    Texture texture(kWidth, kHeight, 1);
    ASSERT_TRUE(texture.DeferPixels(whole, rows));
    EXPECT_EQ(texture.TopRows(8)[7 * kWidth], word(0, 7));
    EXPECT_EQ(wholeReads, 1);
    bandsReadable = true;
  }
  {
    // Without a band reader, or with a new refill that has none, the picture is read whole.
    for (const bool replaced : {false, true}) {
      wholeReads = 0;
      bands.clear();
      Texture texture(kWidth, kHeight, 1);
      ASSERT_TRUE(replaced ? texture.DeferPixels(whole, rows) && texture.DeferPixels(whole)
                           : texture.DeferPixels(whole));
      EXPECT_EQ(texture.TopRows(8)[7 * kWidth], word(0, 7)) << replaced;
      EXPECT_EQ(wholeReads, 1) << replaced;
      EXPECT_TRUE(bands.empty()) << replaced;
    }
  }
}

namespace {

// A device copy that holds level 0 as it was handed over, and reads it back.
class KeepsLevelZero final : public platform::TextureGpu {
 public:
  explicit KeepsLevelZero(std::vector<uint32_t> pixels) : m_pixels(std::move(pixels)) {}
  bool HoldsLevelZero() const override { return true; }
  bool ReadLevelZero(uint32_t* pixels) override {
    std::copy(m_pixels.begin(), m_pixels.end(), pixels);
    return true;
  }

 private:
  std::vector<uint32_t> m_pixels;
};

}  // namespace

TEST(Texture, APicturePackedOnAnotherThreadReadsTheSameAndAWriteInBetweenKeepsItWhole) {
  // A world tile's way (over pages of its caller's, as large as a tile) and a small picture
  // in memory of its own.
  constexpr int32_t kTile = 256, kSmall = 16;
  for (const int32_t side : {kTile, kSmall}) {
    SCOPED_TRACE(side);
    const size_t words = size_t(side) * size_t(side), bytes = words * sizeof(uint32_t);
    // Clear sky over textured ground, as a layer's tile holds.
    std::vector<uint32_t> picture(words, 0u);
    for (int32_t y = side / 3; y < side; ++y)
      for (int32_t x = 0; x < side; ++x)
        picture[size_t(y) * size_t(side) + size_t(x)] =
            0xFF000000u | uint32_t((x * 7 + y * 3) % 61) << 8 | 0x30u;
    platform::ZeroPages pages(side == kTile ? bytes : 0);
    std::unique_ptr<Texture> made =
        side == kTile ? std::make_unique<Texture>(side, side, 0, platform::kUsageAutoGenMipmap,
                                                  static_cast<uint32_t*>(pages.Data()))
                      : std::make_unique<Texture>(side, side, 0);
    Texture& texture = *made;
    texture.Assign(picture.data());
    texture.LetDeviceKeep(side == kTile ? &pages : nullptr, 0);
    // The device holds it, but a packer reads it: the copy stays.
    texture.SetGpu(std::make_unique<KeepsLevelZero>(picture));
    texture.ClearDirty();
    auto packAside = [&] {
      texture.SetPackPending();
      const uint64_t change = texture.ChangeCount();
      std::vector<uint8_t> packed;
      std::thread packer([&] { packed = texture.PackHeldPixels(); });
      EXPECT_FALSE(texture.DropCpuCopy()) << "read by the packer";
      packer.join();
      return std::make_pair(std::move(packed), change);
    };
    auto holds = [&](const std::vector<uint32_t>& want) {
      return std::equal(want.begin(), want.end(), texture.Pixels());
    };

    auto [packed, change] = packAside();
    ASSERT_FALSE(packed.empty());
    if (side == kTile) {
      EXPECT_LT(packed.size(), bytes / 4);
    }
    ASSERT_TRUE(texture.AdoptPacked(std::move(packed), change));
    EXPECT_FALSE(texture.PackPending());
    EXPECT_TRUE(texture.IsPacked());
    EXPECT_FALSE(texture.HasCpuCopy());
    if (side == kTile && test_support::PagesCanBeTold()) {
      EXPECT_EQ(test_support::TouchedBytes(pages.Data(), bytes), 0u);
    }
    // A look unpacks for itself alone; a reader gets the picture back (a tile's in its
    // caller's pages), and it goes again at no cost, the packed copy still holding it.
    texture.LookAtPixels(
        [&](const uint32_t* seen) { EXPECT_TRUE(std::equal(picture.begin(), picture.end(), seen)); });
    EXPECT_TRUE(texture.IsPacked());
    EXPECT_TRUE(holds(picture));
    if (side == kTile) {
      EXPECT_EQ(texture.HeldPixels(), pages.Data());
    }
    ASSERT_TRUE(texture.DropCpuCopy());
    EXPECT_TRUE(texture.IsPacked());

    // Written while a packer read it (a crater): what it packed is refused, the write kept.
    EXPECT_TRUE(holds(picture));
    auto [stale, before] = packAside();
    int32_t pitch = 0;
    const Rect row{2, side - 1, 6, side};
    std::fill_n(texture.Lock(&row, pitch), 4, 0u);
    texture.Unlock();
    std::fill_n(picture.begin() + ptrdiff_t(words) - side + 2, 4, 0u);
    EXPECT_FALSE(texture.AdoptPacked(std::move(stale), before));
    EXPECT_FALSE(texture.PackPending());
    EXPECT_FALSE(texture.CpuCopyDropped());
    EXPECT_TRUE(holds(picture));
    // The packed copy is out of date: the copy goes to the device alone once it holds the
    // change, and the packed bytes with it.
    EXPECT_FALSE(texture.DropCpuCopy()) << "the device does not hold the write yet";
    texture.SetGpu(std::make_unique<KeepsLevelZero>(picture));
    texture.ClearDirty();
    ASSERT_TRUE(texture.DropCpuCopy());
    EXPECT_FALSE(texture.IsPacked());
    EXPECT_EQ(texture.PackedBytes(), 0u);
    EXPECT_TRUE(holds(picture));
  }
}

TEST(Texture, APackedPictureUnpackedAheadServesItsLooksReadersAndWritersAsItsPackedCopyWould) {
  // A tile's size over its caller's pages, as a layer's tile; and a small picture of its own.
  constexpr int32_t kTile = 256, kSmall = 16;
  for (const int32_t side : {kTile, kSmall}) {
    SCOPED_TRACE(side);
    const size_t words = size_t(side) * size_t(side), bytes = words * sizeof(uint32_t);
    std::vector<uint32_t> picture(words);
    uint32_t seed = 77u + uint32_t(side);
    for (uint32_t& p : picture) p = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
    platform::ZeroPages pages(side == kTile ? bytes : 0);
    auto packed = [&] {
      auto t = side == kTile ? std::make_unique<Texture>(side, side, 0, platform::kUsageAutoGenMipmap,
                                                         static_cast<uint32_t*>(pages.Data()))
                             : std::make_unique<Texture>(side, side, 0);
      t->Assign(picture.data());
      t->LetDeviceKeep(side == kTile ? &pages : nullptr, 0);
      t->SetPackPending();
      EXPECT_TRUE(t->AdoptPacked(t->PackHeldPixels(), t->ChangeCount()));
      return t;
    };
    auto sees = [&](const Texture& t, const std::vector<uint32_t>& want, bool keep) {
      bool same = false;
      t.LookAtPixels([&](const uint32_t* seen) { same = seen && std::equal(want.begin(), want.end(), seen); },
                     keep);
      return same;
    };

    // Looks, kept for the looks after until let go; the packed copy stays the texture's.
    auto texture = packed();
    EXPECT_TRUE(texture->UnpackAhead());
    EXPECT_FALSE(texture->UnpackAhead()) << "once under way";
    EXPECT_FALSE(texture->IsReadingAhead()) << "no picture read from its file";
    EXPECT_TRUE(sees(*texture, picture, true));
    EXPECT_TRUE(texture->HoldsUnpacked());
    EXPECT_TRUE(sees(*texture, picture, true));
    EXPECT_TRUE(texture->IsPacked());
    EXPECT_FALSE(texture->HasCpuCopy());
    texture->LetGoUnpacked();
    EXPECT_FALSE(texture->HoldsUnpacked());
    EXPECT_TRUE(sees(*texture, picture, false)) << "unpacked again for a look of its own";
    EXPECT_FALSE(texture->HoldsUnpacked());
    if (side == kTile && test_support::PagesCanBeTold()) {
      EXPECT_EQ(test_support::TouchedBytes(pages.Data(), bytes), 0u) << "the looks leave the tile's pages be";
    }

    // A reader takes the pixels unpacked as its copy, in the tile's own pages; a writer's
    // change is kept and the packed copy, now out of date, is not dropped to.
    EXPECT_TRUE(texture->UnpackAhead());
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), texture->Pixels()));
    EXPECT_FALSE(texture->HoldsUnpacked());
    if (side == kTile) {
      EXPECT_EQ(texture->HeldPixels(), pages.Data());
    }
    ASSERT_TRUE(texture->DropCpuCopy());
    EXPECT_TRUE(texture->UnpackAhead());
    int32_t pitch = 0;
    const Rect first{0, 0, 3, 1};
    std::fill_n(texture->Lock(&first, pitch), 3, 0u);
    texture->Unlock();
    std::fill_n(picture.begin(), 3, 0u);
    EXPECT_FALSE(texture->IsPacked());
    EXPECT_FALSE(texture->UnpackAhead()) << "not packed";
    EXPECT_TRUE(sees(*texture, picture, true));
    EXPECT_FALSE(texture->DropCpuCopy()) << "the device holds nothing, the packed copy is old";
    texture.reset();

    // Packed bytes that do not unpack read clear, as they did, however they were unpacked;
    // and a texture that goes while it is unpacked ahead leaves nothing behind.
    for (const bool ahead : {false, true}) {
      auto broken = side == kTile ? std::make_unique<Texture>(side, side, 1, platform::kUsageNone,
                                                              static_cast<uint32_t*>(pages.Data()))
                                  : std::make_unique<Texture>(side, side, 1);
      broken->Assign(picture.data());
      broken->LetDeviceKeep(side == kTile ? &pages : nullptr, 0);
      broken->SetPackPending();
      ASSERT_TRUE(broken->AdoptPacked(std::vector<uint8_t>(40, 0x5A), broken->ChangeCount()));
      if (ahead) {
        EXPECT_TRUE(broken->UnpackAhead());
      }
      EXPECT_TRUE(sees(*broken, std::vector<uint32_t>(words, 0u), true));
      EXPECT_FALSE(broken->HoldsUnpacked());
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(packed()->UnpackAhead());
  }
}
