// A lockable 32-bit texture: the CPU copy of level 0 is the texture's content (terrain
// stamping and collision masks read and write it directly); the graphics device creates
// its GPU copy the first time the texture is drawn and uploads changed rows before a draw.
// A texture that is never drawn never gets a GPU copy. A render target's content lives on
// the device: it gets a CPU copy (all zeros) only when something asks for its pixels, as
// the null device does. A picture that can be read again from where it came (a refill) may
// give its CPU copy back while the device holds it (DropCpuCopy), and one that nothing
// writes for long may keep it packed (compressed) in memory instead (AdoptPacked): whoever
// reads or writes its pixels next gets them read again first, so to every reader it holds
// its pixels.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rect.h"

namespace platform {

class ZeroPages;
class Texture;

// Told, on the thread that does it, just before a texture's pixels may change in memory, its
// device copy goes or the texture itself goes: a graphics device that holds back the draws of
// a frame (to show nothing new when nothing changed) draws those that read the texture first,
// as they would have been drawn at once.
class TextureWatcher {
 public:
  virtual ~TextureWatcher() = default;
  virtual void BeforeChange(const Texture& texture) = 0;
};

// The device-side copy of a texture; owned by the texture, made by a graphics backend.
class TextureGpu {
 public:
  virtual ~TextureGpu() = default;
  // Whether the device holds level 0 as the texture had it at its last upload, and reads it
  // back into width x height words (false when it cannot, on this thread or at all).
  virtual bool HoldsLevelZero() const { return false; }
  virtual bool ReadLevelZero(uint32_t* /*pixels*/) { return false; }
};

enum TextureUsage : uint32_t {
  kUsageNone = 0,
  kUsageRenderTarget = 1,  // drawn into by the device; the CPU copy is not kept in step
  kUsageAutoGenMipmap = 0x400,
  kUsageDynamic = 0x200,
};

class Texture {
 public:
  // A refill that reads the picture no further than it must: it writes the rows
  // [firstRow, endRow) of level 0 where the whole picture has them, and no other word.
  using RowRefill = std::function<bool(uint32_t* pixels, int32_t firstRow, int32_t endRow)>;

  // Pixels are 32-bit words 0xAARRGGBB (bytes B, G, R, A in memory), rows top first, all 0.
  // levels 0 means the full mip chain down to 1x1.
  Texture(int32_t width, int32_t height, int32_t levels = 1, uint32_t usage = kUsageNone);
  // The same over pixel memory the caller owns: width x height words that outlive the
  // texture, which shows them as they are (zeros for a clear texture; a caller that changes
  // them marks the rows). Nothing is written to them here, so memory that is never drawn
  // into costs nothing (see ZeroPages).
  Texture(int32_t width, int32_t height, int32_t levels, uint32_t usage, uint32_t* zeroedPixels);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  // Number of mip levels, level 0 included.
  int32_t Levels() const { return m_levels; }
  uint32_t Usage() const { return m_usage; }
  bool IsRenderTarget() const { return (m_usage & kUsageRenderTarget) != 0; }
  // A render target may hold only the top-left corner of a larger picture, its canvas:
  // draws into it take their positions in the canvas's pixels (what falls outside the
  // target is not drawn), and effects read it at the canvas's texture coordinates (u_SrcFrame
  // scales them). The picture's own pixels keep their places. As made, the canvas is the
  // texture itself; a canvas smaller than the texture is taken as the texture's size.
  void SetCanvas(int32_t width, int32_t height) {
    m_canvasWidth = width > m_width ? width : m_width;
    m_canvasHeight = height > m_height ? height : m_height;
  }
  int32_t CanvasWidth() const { return m_canvasWidth > 0 ? m_canvasWidth : m_width; }
  int32_t CanvasHeight() const { return m_canvasHeight > 0 ? m_canvasHeight : m_height; }
  static int32_t FullMipCount(int32_t width, int32_t height);

  // Locks level 0: returns the first pixel of rect (the whole texture when null) and the
  // row pitch in words; the rectangle's rows are uploaded before the texture is next drawn.
  // Null when the rectangle lies outside the texture.
  uint32_t* Lock(const Rect* rect, int32_t& pitchWords);
  void Unlock();

  // Direct access to level 0. Writers that bypass Lock must call MarkDirty. Pixels is null
  // for a render target that has no CPU copy yet; MutablePixels makes it. A copy that was
  // dropped is read again first (on any thread: one reads it, the others wait for it).
  const uint32_t* Pixels() const {
    if (m_dropped.load(std::memory_order_acquire)) ReadDroppedCopy();
    return m_pixels;
  }
  uint32_t* MutablePixels() {
    NoteChange();
    if (m_dropped.load(std::memory_order_acquire)) ReadDroppedCopy();
    if (!m_pixels) MakeCpuCopy();
    // Workers write rows of one texture side by side, each through here: the flag is
    // written only while it is set, and is atomic for the rare case that two clear it.
    if (m_matchesRefill.load(std::memory_order_relaxed))
      m_matchesRefill.store(false, std::memory_order_relaxed);
    if (m_packedCurrent.load(std::memory_order_relaxed))
      m_packedCurrent.store(false, std::memory_order_relaxed);
    return m_pixels;
  }
  // Shows level 0 to `look` as Pixels gives it, but keeps no copy read again for it: where
  // the device holds the picture and its copy was given back, the picture is read into
  // memory of the look's own, which goes when the look ends. For readers that look once and
  // remember what they learnt (a measure, the smaller levels made once), so that the copy
  // does not stay as for a reader that comes back. A picture never read yet (DeferPixels) is
  // read for keeps, as Pixels would: its first upload gives it back.
  // A packed copy (IsPacked) is unpacked for the look, or taken from UnpackAhead; with
  // keepUnpacked it stays for the looks that follow until LetGoUnpacked (a device's upload
  // and the smaller levels it makes then), else it is let go after the look.
  void LookAtPixels(const std::function<void(const uint32_t* pixels)>& look, bool keepUnpacked = false) const;
  // Level 0 as Pixels gives it, for a reader of its first `rows` rows alone (the words
  // further on are not to be read). A large picture whose copy was dropped for a refill that
  // can stop early (see SetRefill) is read only that far, into rows the texture keeps beside
  // its dropped copy and reads on from for a reader of more rows: a frame near the top of a
  // large sheet is read without the rest of the sheet, and the texture stays dropped.
  const uint32_t* TopRows(int32_t rows) const;
  // Whether level 0 is in memory now (false while released or dropped).
  bool HasCpuCopy() const { return m_pixels != nullptr; }
  // Writes a whole picture (width x height words) to level 0 and marks it all for upload.
  // Where the CPU copy is large, its pages that would hold nothing but zeros (the clear
  // parts of a picture) are left unwritten and take no memory.
  void Assign(const uint32_t* pixels);
  // Gives back the pixels' memory, the CPU copy and the device copy, for a picture that is
  // not drawn for a while. The texture keeps its size and reads as holding nothing: Pixels
  // is null and a draw shows it clear, until a writer fills it again (MutablePixels or Lock
  // make a cleared copy). False, and nothing given back, for a render target or a texture
  // over memory its caller owns.
  bool ReleasePixels();
  // Since ReleasePixels, until the pixels were written again.
  bool IsReleased() const { return m_released; }
  // How a released texture gets its pixels back: the function fills the cleared level 0
  // (width x height words) and says whether it could. Kept across releases. Setting one
  // says that the pixels held now are what it reads; a dropped copy is read again with the
  // function it was dropped under before another takes its place.
  // `rows`, when given, reads the same picture a band of rows at a time (see TopRows).
  void SetRefill(std::function<bool(uint32_t* pixels)> refill, RowRefill rows = nullptr);
  bool HasRefill() const { return static_cast<bool>(m_refill); }
  // Leaves the picture to be read at its first need: the texture gives back what it holds and
  // reads as holding what the refill makes, as a dropped copy does (a reader of Pixels, a
  // writer or a draw reads it then). Once read, its copy may be given back after an upload
  // as any picture its refill reads. False, and nothing changed, for a render target or a
  // texture over memory its caller owns.
  bool DeferPixels(std::function<bool(uint32_t* pixels)> refill, RowRefill rows = nullptr);
  // Whether the picture of DeferPixels has not been read yet.
  bool IsDeferred() const { return m_deferred && CpuCopyDropped(); }
  // Starts reading the picture of DeferPixels now, through its refill, on a thread that reads
  // pictures one after another beside the caller's: for a picture about to be drawn while the
  // caller still has other work (the first page's pictures while the game loads). Its first
  // need takes what was read, waiting for a read under way, or reads it itself if the read has
  // not begun. The refill must be safe to call on another thread. False, and nothing started,
  // for a picture not deferred or already being read ahead.
  bool ReadAhead();
  // Whether a read ahead was started that the picture's first need has not taken yet.
  bool IsReadingAhead() const;
  // Starts unpacking a packed copy (IsPacked) on the thread that reads pictures ahead, for a
  // draw about to upload it: the next look (LookAtPixels) takes the pixels unpacked, waiting
  // for an unpacking under way, or unpacks the picture itself if it has not begun. A reader
  // or writer of the pixels takes them as its copy. False, and nothing started, for a
  // picture not packed or already being read or unpacked.
  bool UnpackAhead();
  // Lets go of the pixels unpacked for looks (back to a small pool the unpacking takes its
  // memory from), and calls off an unpacking not begun.
  void LetGoUnpacked() const;
  // Whether pixels unpacked for looks are held, or an unpacking was started.
  bool HoldsUnpacked() const;
  // A read ahead, as the reading thread holds it (texture.cpp).
  struct AheadRead;
  // A released texture with a refill gets its pixels again (the graphics device asks before
  // it uploads one); true when the texture holds its pixels (a dropped copy counts).
  bool Refill();
  uint32_t PixelAt(int32_t x, int32_t y) const { return Pixels()[size_t(y) * size_t(m_width) + size_t(x)]; }

  // A picture that is written seldom and read back seldom, if ever (a background layer's
  // tile once built, a game layer's copy between craters): its CPU copy may go whenever the
  // device holds it whole, and it is read back from the device copy when asked for, on the
  // thread that draws (the device copy stays while the CPU copy is gone; a texture whose
  // device copy goes reads it back first); or it may be packed (PackHeldPixels, AdoptPacked)
  // and unpacked for whoever asks for it, on any thread, the device copy then going while it
  // is not drawn. For a texture over memory its caller owns, `pages` from `offset` hold that
  // memory: its pages are given back and taken again. Kept across drops.
  void LetDeviceKeep(ZeroPages* pages = nullptr, size_t offset = 0);
  bool DeviceMayKeep() const { return m_deviceMayKeep; }

  // Gives back the CPU copy of a picture the device holds whole (a device copy and nothing
  // left to upload) and that its refill reads as it is: nothing wrote it since the refill
  // was set or last read it; or of one LetDeviceKeep was asked for, whose packed copy still
  // holds level 0 or, while no packer reads it, whose device copy holds level 0. The texture
  // keeps reading as holding its pixels (see Pixels). A copy that had to be read again
  // through its refill because someone asked for it is kept from then on: its reader is
  // likely to come back. False, and nothing given back, otherwise.
  bool DropCpuCopy();
  bool CpuCopyDropped() const { return m_dropped.load(std::memory_order_acquire); }

  // Packing level 0 off the thread that draws. SetPackPending, on that thread, keeps the CPU
  // copy in memory (DropCpuCopy leaves it) while another thread packs it with PackHeldPixels,
  // which reads level 0 as it is in memory and nothing else (empty when there is none or it
  // cannot be packed). AdoptPacked, on the drawing thread again, ends the pending and, when
  // the texture was not changed since ChangeCount gave `changeCount` and still holds its copy,
  // keeps the packed bytes instead of it: true then.
  void SetPackPending() { m_packPending = true; }
  bool PackPending() const { return m_packPending; }
  std::vector<uint8_t> PackHeldPixels() const;
  bool AdoptPacked(std::vector<uint8_t> packed, uint64_t changeCount);
  // The CPU copy was dropped into a packed copy, which reads it again without the device.
  bool IsPacked() const { return CpuCopyDropped() && m_droppedToPacked; }
  // The bytes the packed copy takes (0 without one).
  size_t PackedBytes() const { return m_packed.size(); }
  // Level 0 as it is in memory, without reading a dropped copy again (null then).
  const uint32_t* HeldPixels() const { return m_pixels; }
  void MarkDirty(int32_t firstRow, int32_t endRow);
  // Only the columns [left, right) of the rectangle's rows changed: the upload may leave the
  // rest of those rows out. Marks join into the rectangle that holds them all.
  void MarkDirty(const Rect& changed);
  void MarkAllDirty() { MarkDirty(0, m_height); }
  // Grows with every MarkDirty (and so every Lock): a reader that remembers it knows whether
  // what it learnt of the pixels may still hold.
  uint64_t ChangeCount() const { return m_changeCount; }

  // For graphics backends: the GPU copy and the rows [dirtyBegin, dirtyEnd) not yet uploaded.
  TextureGpu* Gpu() const { return m_gpu.get(); }
  void SetGpu(std::unique_ptr<TextureGpu> gpu) { m_gpu = std::move(gpu); }
  // A copy the device alone held (LetDeviceKeep) is read back first.
  void DropGpu() {
    NoteChange();
    LetGoUnpacked();
    if (m_droppedToDevice && m_dropped.load(std::memory_order_acquire)) ReadDroppedCopy(false);
    m_gpu.reset();
  }
  bool IsDirty() const { return m_dirtyBegin < m_dirtyEnd; }
  int32_t DirtyBegin() const { return m_dirtyBegin; }
  int32_t DirtyEnd() const { return m_dirtyEnd; }
  // The columns [DirtyLeft, DirtyRight) of those rows hold every change (the whole width
  // unless only rectangles were marked).
  int32_t DirtyLeft() const { return m_dirtyLeft; }
  int32_t DirtyRight() const { return m_dirtyRight; }
  void ClearDirty() { m_dirtyBegin = m_dirtyEnd = m_dirtyLeft = m_dirtyRight = 0; }

  // The one watcher of every texture's changes (null: none); the previous one is returned.
  static TextureWatcher* SetWatcher(TextureWatcher* watcher);
  static TextureWatcher* Watcher() { return s_watcher.load(std::memory_order_relaxed); }

 private:
  void NoteChange() const {
    if (TextureWatcher* watcher = s_watcher.load(std::memory_order_relaxed)) watcher->BeforeChange(*this);
  }
  static std::atomic<TextureWatcher*> s_watcher;

  void MakeCpuCopy();
  void FreeCpuCopy();
  bool OwnsPixels() const;
  // The caller's memory that LetDeviceKeep may give back.
  bool HoldsCallerPages() const { return m_callerPages && m_pixels == m_callerPixels; }
  // Brings a dropped copy back through the refill or from the device; a reader may ask, so
  // it is const. forReader: asked for by someone who reads the pixels (else the device copy
  // goes), so the copy is kept from then on.
  void ReadDroppedCopy(bool forReader = true) const;
  // The read ahead, waited for where it is under way; true when it read the picture, which is
  // then the CPU copy. A read not begun yet is called off.
  bool TakeReadAhead();
  // Calls off a read ahead not begun, waits for one under way, and lets go of what it read.
  void DropReadAhead();
  // The unpacking ahead (UnpackAhead), waited for where it is under way, or null when there
  // is none or it was called off; on the caller's side of g_readBackMutex.
  std::shared_ptr<AheadRead> TakeUnpacked() const;
  // The dropped picture read again into the words, from where it was dropped to.
  bool ReadDroppedInto(uint32_t* pixels) const;
  // Forgets the rows TopRows read and takes the refill that reads them.
  void ResetTopRows(RowRefill rows);

  int32_t m_width;
  int32_t m_height;
  int32_t m_levels;
  uint32_t m_usage;
  // 0: the texture's own size.
  int32_t m_canvasWidth = 0;
  int32_t m_canvasHeight = 0;
  // The CPU copy when the texture owns it: a small one in a vector, a large one in pages
  // of its own, so that what is never written (or only ever cleared) stays unbacked.
  std::vector<uint32_t> m_owned;
  std::unique_ptr<ZeroPages> m_ownedPages;
  uint32_t* m_pixels = nullptr;
  int32_t m_dirtyBegin = 0;
  int32_t m_dirtyEnd = 0;
  int32_t m_dirtyLeft = 0;
  int32_t m_dirtyRight = 0;
  uint64_t m_changeCount = 0;
  bool m_released = false;
  // The CPU copy was given back while the device holds the picture (DropCpuCopy).
  mutable std::atomic<bool> m_dropped{false};
  // Level 0 holds what the refill reads (set with the refill, cleared by any write).
  std::atomic<bool> m_matchesRefill{false};
  // A dropped copy was read again for a reader: it is not dropped again.
  bool m_readBack = false;
  // The dropped copy is a picture never read yet (DeferPixels): its first reading is no
  // reader coming back.
  bool m_deferred = false;
  // LetDeviceKeep: the copy may be packed or go to the device alone, and the caller's pages
  // that hold it.
  bool m_deviceMayKeep = false;
  ZeroPages* m_callerPages = nullptr;
  size_t m_callerOffset = 0;
  uint32_t* m_callerPixels = nullptr;
  // The dropped copy is unpacked from m_packed, or read back from the device, rather than
  // read through the refill.
  bool m_droppedToPacked = false;
  bool m_droppedToDevice = false;
  // A packer reads the CPU copy now (SetPackPending).
  bool m_packPending = false;
  // Level 0 packed (zlib), and whether it still holds what level 0 holds (cleared by any
  // write, as m_matchesRefill is): a copy unpacked for a reader drops again at no cost.
  std::vector<uint8_t> m_packed;
  std::atomic<bool> m_packedCurrent{false};
  std::function<bool(uint32_t*)> m_refill;
  // The refill's first rows as TopRows read them: m_topRows of them in m_topPages, a store of
  // the whole picture's size whose further pages stay untouched.
  RowRefill m_rowRefill;
  mutable std::unique_ptr<ZeroPages> m_topPages;
  mutable int32_t m_topRows = 0;
  std::unique_ptr<TextureGpu> m_gpu;
  // The read ahead (ReadAhead) until the picture's first need takes it, or the unpacking
  // ahead (UnpackAhead) until it is let go.
  mutable std::shared_ptr<AheadRead> m_ahead;
};

using TexturePtr = std::shared_ptr<Texture>;

// What the alpha channel of a rectangle of a texture shows, row by row (rows counted from
// the rectangle's top).
struct AlphaRows {
  int32_t firstShown = 0;  // first row with a pixel that is not fully transparent
  int32_t endShown = 0;    // one past the last such row (firstShown == endShown: nothing shows)
  int32_t opaqueFrom = 0;  // every pixel from this row to the bottom is fully opaque
};
// The rectangle is clipped to the texture. A texture without pixels in memory counts as
// showing every row and hiding nothing.
AlphaRows MeasureAlphaRows(const Texture& texture, const Rect& rect);

}  // namespace platform
