// CPU side of lockable textures.
#include "platform/texture.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/zeropages.h"

namespace platform {

namespace {

// From this size on a CPU copy takes pages of its own; below it, the rounding to whole
// pages and a mapping per texture would cost more than they save.
constexpr size_t kPagedBytes = 64 * 1024;

// The whole pages a picture's level 0 takes.
size_t PageBytes(int32_t width, int32_t height) {
  return ZeroPages::RoundUp(size_t(width) * size_t(height) * sizeof(uint32_t));
}

// Serialises reading dropped copies again: two threads that read one texture's pixels at
// once (stamping jobs) read its file once.
std::mutex g_readBackMutex;

// Level 0 of `words` pixels from its packed bytes; false when they do not hold it whole.
bool Unpack(const std::vector<uint8_t>& packed, uint32_t* pixels, size_t words) {
  const uLong bytes = uLong(words * sizeof(uint32_t));
  uLongf out = bytes;
  return uncompress(reinterpret_cast<Bytef*>(pixels), &out, packed.data(), uLong(packed.size())) == Z_OK &&
         out == bytes;
}

// The memory packed pictures are unpacked into for a draw: a few stores of a size are kept,
// their pages in place, from one unpacking to the next, rather than each being mapped,
// faulted in and given back to the system (a camera that comes to a part of the world not
// seen for a while has a dozen tiles or more unpacked at once). Never torn down: a texture
// may give its store back while the program ends.
class UnpackPool {
 public:
  static UnpackPool& Get() {
    static UnpackPool* pool = new UnpackPool;
    return *pool;
  }

  std::unique_ptr<ZeroPages> Take(size_t bytes) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if ((*it)->Size() != ZeroPages::RoundUp(bytes)) continue;
        std::unique_ptr<ZeroPages> pages = std::move(*it);
        m_kept.erase(it);
        return pages;
      }
    }
    auto pages = std::make_unique<ZeroPages>(bytes);
    pages->Populate(0, pages->Size());
    return pages;
  }

  void Give(std::unique_ptr<ZeroPages> pages) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (pages && m_kept.size() < kKept) m_kept.push_back(std::move(pages));
  }

 private:
  // Two tiles of each of a few layers: 2 MB of 256 x 256 tiles.
  static constexpr size_t kKept = 8;
  std::mutex m_mutex;
  std::vector<std::unique_ptr<ZeroPages>> m_kept;
};

}  // namespace

// A picture read on the reader thread, into memory of its own that the texture takes over;
// or a packed picture unpacked for looks (pooled: its memory comes from and goes back to the
// unpack pool).
struct Texture::AheadRead {
  ~AheadRead() {
    if (pooled && pages) UnpackPool::Get().Give(std::move(pages));
  }

  // Where the pixels were read to.
  const uint32_t* Pixels() const {
    return pages ? static_cast<const uint32_t*>(pages->Data()) : small.data();
  }

  // The memory to read into.
  uint32_t* Allocate() {
    if (words * sizeof(uint32_t) >= kPagedBytes) {
      if (pooled) {
        pages = UnpackPool::Get().Take(words * sizeof(uint32_t));
      } else {
        pages = std::make_unique<ZeroPages>(words * sizeof(uint32_t));
        pages->Populate(0, pages->Size());
      }
      return static_cast<uint32_t*>(pages->Data());
    }
    small.assign(words, 0u);
    return small.data();
  }

  // A read not begun is not begun at all; one under way goes on and ends unseen.
  void CallOff() {
    std::lock_guard<std::mutex> hold(mutex);
    if (state == State::kQueued) state = State::kCalledOff;
  }

  enum class State { kQueued, kReading, kRead, kCalledOff };

  // On the reader thread: reads the picture unless its texture called the read off first.
  void Read() {
    {
      std::lock_guard<std::mutex> hold(mutex);
      if (state != State::kQueued) return;
      state = State::kReading;
    }
    const bool read = refill(Allocate());
    refill = nullptr;
    {
      std::lock_guard<std::mutex> hold(mutex);
      ok = read;
      state = State::kRead;
    }
    finished.notify_all();
  }

  // On the texture's side: false for a read called off now; else waits for it to end.
  bool Finish() {
    std::unique_lock<std::mutex> hold(mutex);
    if (state == State::kQueued) {
      state = State::kCalledOff;
      return false;
    }
    finished.wait(hold, [this] { return state == State::kRead; });
    return true;
  }

  std::mutex mutex;
  std::condition_variable finished;
  State state = State::kQueued;
  std::function<bool(uint32_t*)> refill;
  size_t words = 0;
  // What was read: a large picture in pages of its own, a small one in a vector, as a CPU copy
  // made on the texture's side would be.
  std::unique_ptr<ZeroPages> pages;
  std::vector<uint32_t> small;
  bool ok = false;
  bool pooled = false;
};

namespace {

// The one thread that reads pictures ahead, in the order they were asked for; started with
// the first and joined when the program ends. A texture never waits for a read that has not
// begun (it calls it off and reads itself), so a queue left at the end holds nobody up.
class AheadReader {
 public:
  static AheadReader& Get() {
    static AheadReader reader;
    return reader;
  }

  ~AheadReader() {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  void Queue(std::shared_ptr<Texture::AheadRead> read) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_queue.push_back(std::move(read));
      if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      std::shared_ptr<Texture::AheadRead> read;
      {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_wake.wait(hold, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        read = std::move(m_queue.front());
        m_queue.pop_front();
      }
      read->Read();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::shared_ptr<Texture::AheadRead>> m_queue;
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace

Texture::Texture(int32_t width, int32_t height, int32_t levels, uint32_t usage)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_usage(usage) {
  int32_t full = FullMipCount(m_width, m_height);
  m_levels = (levels <= 0 || levels > full) ? full : levels;
  if (!IsRenderTarget()) MakeCpuCopy();
  // A new texture's content has never been uploaded.
  MarkAllDirty();
}

Texture::Texture(int32_t width, int32_t height, int32_t levels, uint32_t usage, uint32_t* zeroedPixels)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_usage(usage), m_pixels(zeroedPixels) {
  int32_t full = FullMipCount(m_width, m_height);
  m_levels = (levels <= 0 || levels > full) ? full : levels;
  MarkAllDirty();
}

std::atomic<TextureWatcher*> Texture::s_watcher{nullptr};

TextureWatcher* Texture::SetWatcher(TextureWatcher* watcher) { return s_watcher.exchange(watcher); }

Texture::~Texture() {
  NoteChange();
  // The refill of a read under way may reach what goes with the texture's owner.
  DropReadAhead();
}

void Texture::MakeCpuCopy() {
  const size_t words = size_t(m_width) * size_t(m_height);
  FreeCpuCopy();
  if (m_callerPages) {
    // The caller's memory again; its pages were given back and read as zeros.
    m_pixels = m_callerPixels;
    m_released = false;
    return;
  }
  if (words * sizeof(uint32_t) >= kPagedBytes) {
    m_ownedPages = std::make_unique<ZeroPages>(words * sizeof(uint32_t));
    m_pixels = static_cast<uint32_t*>(m_ownedPages->Data());
  } else {
    m_owned.assign(words, 0u);
    m_pixels = m_owned.data();
  }
  m_released = false;
}

void Texture::FreeCpuCopy() {
  if (HoldsCallerPages()) m_callerPages->Zero(m_callerOffset, PageBytes(m_width, m_height));
  std::vector<uint32_t>().swap(m_owned);
  m_ownedPages.reset();
  m_pixels = nullptr;
}

bool Texture::OwnsPixels() const {
  return m_pixels && (m_pixels == m_owned.data() || (m_ownedPages && m_pixels == m_ownedPages->Data()));
}

void Texture::Assign(const uint32_t* pixels) {
  uint32_t* to = MutablePixels();
  const size_t words = size_t(m_width) * size_t(m_height);
  if (!m_ownedPages || m_pixels != m_ownedPages->Data()) {
    std::copy(pixels, pixels + words, to);
    MarkAllDirty();
    return;
  }
  // The store starts on a page boundary, so each step of a page's words covers one page.
  const size_t pageWords = ZeroPages::PageSize() / sizeof(uint32_t);
  const size_t pages = (words + pageWords - 1) / pageWords;
  std::vector<unsigned char> touched, shown(pages);
  TouchedPages(to, words * sizeof(uint32_t), touched);
  for (size_t page = 0; page < pages; ++page) {
    const uint32_t* from = pixels + page * pageWords;
    shown[page] = std::any_of(from, from + std::min(pageWords, words - page * pageWords),
                              [](uint32_t p) { return p != 0; });
  }
  // The pages about to be written get their memory a run at a time, not a fault per page.
  for (size_t page = 0; page < pages;) {
    size_t end = page;
    while (end < pages && shown[end] && !touched[end]) ++end;
    if (end > page)
      m_ownedPages->Populate(page * pageWords * sizeof(uint32_t),
                             (end - page) * pageWords * sizeof(uint32_t));
    page = end + 1;
  }
  for (size_t page = 0; page < pages; ++page) {
    const size_t at = page * pageWords, n = std::min(pageWords, words - at);
    if (shown[page])
      std::copy(pixels + at, pixels + at + n, to + at);
    else if (touched[page])
      m_ownedPages->Zero(at * sizeof(uint32_t), n * sizeof(uint32_t));
  }
  MarkAllDirty();
}

void Texture::SetRefill(std::function<bool(uint32_t* pixels)> refill, RowRefill rows) {
  // What was dropped under the old refill can only be read again with it.
  if (CpuCopyDropped()) ReadDroppedCopy();
  m_refill = std::move(refill);
  m_matchesRefill = m_refill && m_pixels;
  ResetTopRows(m_refill ? std::move(rows) : nullptr);
}

void Texture::ResetTopRows(RowRefill rows) {
  std::lock_guard<std::mutex> lock(g_readBackMutex);
  m_topPages.reset();
  m_topRows = 0;
  m_rowRefill = std::move(rows);
}

const uint32_t* Texture::TopRows(int32_t rows) const {
  rows = std::clamp(rows, 0, m_height);
  const size_t rowBytes = size_t(m_width) * sizeof(uint32_t);
  // Small pictures are read whole: their reading costs little, and pages of their own more.
  if (rows > 0 && rows < m_height && rowBytes * size_t(m_height) >= kPagedBytes &&
      m_dropped.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(g_readBackMutex);
    // Only a copy dropped for the refill reads as the refill's rows.
    if (m_rowRefill && m_dropped.load(std::memory_order_relaxed) && !m_droppedToPacked &&
        !m_droppedToDevice) {
      if (!m_topPages) m_topPages = std::make_unique<ZeroPages>(rowBytes * size_t(m_height));
      auto* words = static_cast<uint32_t*>(m_topPages->Data());
      if (m_topRows >= rows) return words;
      // The rows read before are not written again: a reader of them may be reading now.
      m_topPages->Populate(size_t(m_topRows) * rowBytes, size_t(rows - m_topRows) * rowBytes);
      if (m_rowRefill(words, m_topRows, rows)) {
        m_topRows = rows;
        return words;
      }
    }
  }
  // Anything else, and rows that cannot be read on their own, as every reader gets them.
  return Pixels();
}

void Texture::LetDeviceKeep(ZeroPages* pages, size_t offset) {
  if (IsRenderTarget()) return;
  m_deviceMayKeep = true;
  if (pages && m_pixels && !OwnsPixels() && !m_callerPages) {
    m_callerPages = pages;
    m_callerOffset = offset;
    m_callerPixels = m_pixels;
  }
}

bool Texture::DropCpuCopy() {
  const bool byRefill = m_refill && m_matchesRefill && m_gpu && !IsDirty();
  // Nothing goes while a packer reads the copy. A packed copy that still holds level 0 lets
  // it go at no cost, with or without the device; else the device's copy may hold it.
  const bool toPacked = !byRefill && m_deviceMayKeep && !m_packPending &&
                        m_packedCurrent.load(std::memory_order_relaxed) && !m_packed.empty();
  const bool toDevice = !byRefill && !toPacked && m_deviceMayKeep && !m_packPending && m_gpu && !IsDirty() &&
                        m_gpu->HoldsLevelZero();
  // Reading a picture back from the device costs little: one written again (a crater in a
  // layer) goes again once the device holds its change.
  if ((!byRefill && !toPacked && !toDevice) || (byRefill && m_readBack) || m_released || IsRenderTarget() ||
      !(OwnsPixels() || HoldsCallerPages()))
    return false;
  FreeCpuCopy();
  // A packed copy from before a write holds nothing the device does not.
  if (toDevice) std::vector<uint8_t>().swap(m_packed);
  m_droppedToPacked = toPacked;
  m_droppedToDevice = toDevice;
  m_dropped.store(true, std::memory_order_release);
  return true;
}

std::vector<uint8_t> Texture::PackHeldPixels() const {
  std::vector<uint8_t> packed;
  if (!m_pixels) return packed;
  const uLong bytes = uLong(m_width) * uLong(m_height) * sizeof(uint32_t);
  packed.resize(compressBound(bytes));
  uLongf size = uLongf(packed.size());
  // The fastest level: a tile of terrain packs to about an eighth at it, and unpacks in a
  // fraction of the time it took.
  if (compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(m_pixels), bytes, 1) != Z_OK) return {};
  packed.resize(size);
  packed.shrink_to_fit();
  return packed;
}

bool Texture::AdoptPacked(std::vector<uint8_t> packed, uint64_t changeCount) {
  m_packPending = false;
  if (packed.empty() || changeCount != m_changeCount || !m_deviceMayKeep || !m_pixels ||
      m_dropped.load(std::memory_order_relaxed) || m_released || IsRenderTarget() ||
      !(OwnsPixels() || HoldsCallerPages()))
    return false;
  NoteChange();
  m_packed = std::move(packed);
  m_packedCurrent.store(true, std::memory_order_relaxed);
  FreeCpuCopy();
  m_droppedToPacked = true;
  m_droppedToDevice = false;
  m_dropped.store(true, std::memory_order_release);
  return true;
}

bool Texture::ReadDroppedInto(uint32_t* pixels) const {
  if (m_droppedToPacked) return Unpack(m_packed, pixels, size_t(m_width) * size_t(m_height));
  if (m_droppedToDevice) return m_gpu && m_gpu->ReadLevelZero(pixels);
  return m_refill(pixels);
}

void Texture::ReadDroppedCopy(bool forReader) const {
  std::lock_guard<std::mutex> lock(g_readBackMutex);
  if (!m_dropped.load(std::memory_order_relaxed)) return;
  // Textures are made as mutable objects: only such a texture can have dropped its copy.
  auto* self = const_cast<Texture*>(this);
  bool read = false;
  if (const std::shared_ptr<AheadRead> unpacked = TakeUnpacked()) {
    // Unpacked for looks: the copy takes those pixels.
    self->m_ahead.reset();
    self->MakeCpuCopy();
    if (self->m_ownedPages) self->m_ownedPages->Populate(0, self->m_ownedPages->Size());
    if (self->m_callerPages) self->m_callerPages->Populate(m_callerOffset, PageBytes(m_width, m_height));
    std::copy_n(unpacked->Pixels(), unpacked->words, self->m_pixels);
    read = true;
  } else if (!self->TakeReadAhead()) {
    self->MakeCpuCopy();
    if (self->m_ownedPages) self->m_ownedPages->Populate(0, self->m_ownedPages->Size());
    if (self->m_callerPages) self->m_callerPages->Populate(m_callerOffset, PageBytes(m_width, m_height));
    read = ReadDroppedInto(self->m_pixels);
  } else {
    read = self->m_pixels != nullptr;
    if (!read) self->MakeCpuCopy();
  }
  if (!read) {
    // Unreadable now: the texture holds clear pixels, as a released one that could not be
    // read again, and the device is sent them so that it shows what the texture holds.
    if (self->m_ownedPages)
      self->m_ownedPages->Zero(0, self->m_ownedPages->Size());
    else if (self->m_callerPages)
      self->m_callerPages->Zero(m_callerOffset, PageBytes(m_width, m_height));
    else
      std::fill(self->m_owned.begin(), self->m_owned.end(), 0u);
    self->m_matchesRefill = false;
    self->m_packedCurrent = false;
    self->MarkAllDirty();
  }
  if (self->m_deferred)
    self->m_deferred = false;
  else if (forReader)
    self->m_readBack = true;
  self->m_droppedToPacked = false;
  self->m_droppedToDevice = false;
  m_dropped.store(false, std::memory_order_release);
}

void Texture::LookAtPixels(const std::function<void(const uint32_t*)>& look, bool keepUnpacked) const {
  if (!m_dropped.load(std::memory_order_acquire) || m_deferred) {
    look(Pixels());
    return;
  }
  std::shared_ptr<AheadRead> unpacked;
  {
    std::lock_guard<std::mutex> lock(g_readBackMutex);
    if (m_dropped.load(std::memory_order_relaxed) && m_droppedToPacked) {
      unpacked = TakeUnpacked();
      if (!unpacked) {
        // Unpacked here, and kept for the looks that follow as if unpacked ahead.
        auto made = std::make_shared<AheadRead>();
        made->pooled = true;
        made->words = size_t(m_width) * size_t(m_height);
        made->state = AheadRead::State::kRead;
        made->ok = Unpack(m_packed, made->Allocate(), made->words);
        if (made->ok) m_ahead = unpacked = std::move(made);
      }
    }
  }
  if (unpacked) {
    look(unpacked->Pixels());
    if (!keepUnpacked) LetGoUnpacked();
    return;
  }
  const size_t words = size_t(m_width) * size_t(m_height);
  std::unique_ptr<ZeroPages> pages;
  std::vector<uint32_t> small;
  uint32_t* scratch = nullptr;
  // Large pictures take pages of their own, which go back to the system with the look.
  if (words * sizeof(uint32_t) >= kPagedBytes) {
    pages = std::make_unique<ZeroPages>(words * sizeof(uint32_t));
    pages->Populate(0, pages->Size());
    scratch = static_cast<uint32_t*>(pages->Data());
  } else {
    small.assign(words, 0u);
    scratch = small.data();
  }
  bool read = false;
  {
    std::lock_guard<std::mutex> lock(g_readBackMutex);
    // Another thread may have read the copy back for keeps meanwhile.
    if (m_dropped.load(std::memory_order_relaxed))
      read = ReadDroppedInto(scratch);
    else
      scratch = nullptr;
  }
  // A picture that cannot be read now is read as Pixels reads it (clear, and sent again).
  if (!scratch || !read) {
    look(Pixels());
    return;
  }
  look(scratch);
}

bool Texture::ReadAhead() {
  std::lock_guard<std::mutex> lock(g_readBackMutex);
  if (!IsDeferred() || m_ahead || !m_refill || m_callerPages) return false;
  m_ahead = std::make_shared<AheadRead>();
  m_ahead->refill = m_refill;
  m_ahead->words = size_t(m_width) * size_t(m_height);
  AheadReader::Get().Queue(m_ahead);
  return true;
}

bool Texture::IsReadingAhead() const {
  std::lock_guard<std::mutex> lock(g_readBackMutex);
  return m_ahead != nullptr && !m_ahead->pooled;
}

bool Texture::UnpackAhead() {
  std::lock_guard<std::mutex> lock(g_readBackMutex);
  if (!m_dropped.load(std::memory_order_relaxed) || !m_droppedToPacked || m_ahead) return false;
  auto ahead = std::make_shared<AheadRead>();
  ahead->pooled = true;
  ahead->words = size_t(m_width) * size_t(m_height);
  // The packed bytes go with the unpacking: the texture may change or go meanwhile.
  ahead->refill = [packed = m_packed, words = ahead->words](uint32_t* pixels) {
    return Unpack(packed, pixels, words);
  };
  m_ahead = ahead;
  AheadReader::Get().Queue(std::move(ahead));
  return true;
}

std::shared_ptr<Texture::AheadRead> Texture::TakeUnpacked() const {
  if (!m_ahead || !m_ahead->pooled) return nullptr;
  // Not begun: the caller unpacks it sooner itself.
  if (!m_ahead->Finish() || !m_ahead->ok) {
    m_ahead.reset();
    return nullptr;
  }
  return m_ahead;
}

void Texture::LetGoUnpacked() const {
  std::shared_ptr<AheadRead> ahead;
  {
    std::lock_guard<std::mutex> lock(g_readBackMutex);
    if (!m_ahead || !m_ahead->pooled) return;
    ahead = std::move(m_ahead);
    m_ahead.reset();
  }
  // Its memory goes back to the pool when the reader is done with it, if it reads it now.
  ahead->CallOff();
}

bool Texture::HoldsUnpacked() const {
  std::lock_guard<std::mutex> lock(g_readBackMutex);
  return m_ahead != nullptr && m_ahead->pooled;
}

bool Texture::TakeReadAhead() {
  const std::shared_ptr<AheadRead> ahead = std::move(m_ahead);
  m_ahead.reset();
  if (!ahead || !ahead->Finish()) return false;
  FreeCpuCopy();
  if (ahead->ok) {
    if (ahead->pages) {
      m_ownedPages = std::move(ahead->pages);
      m_pixels = static_cast<uint32_t*>(m_ownedPages->Data());
    } else {
      m_owned = std::move(ahead->small);
      m_pixels = m_owned.data();
    }
    m_released = false;
  }
  return true;
}

void Texture::DropReadAhead() {
  const std::shared_ptr<AheadRead> ahead = std::move(m_ahead);
  m_ahead.reset();
  if (ahead) ahead->Finish();
}

bool Texture::DeferPixels(std::function<bool(uint32_t*)> refill, RowRefill rows) {
  if (!refill || IsRenderTarget() || (m_pixels && !OwnsPixels())) return false;
  ResetTopRows(std::move(rows));
  NoteChange();
  DropReadAhead();
  FreeCpuCopy();
  m_gpu.reset();
  m_released = false;
  m_readBack = false;
  // Never sent to the device as it will read.
  MarkAllDirty();
  m_refill = std::move(refill);
  m_matchesRefill = true;
  m_deferred = true;
  m_droppedToPacked = false;
  m_droppedToDevice = false;
  m_packedCurrent = false;
  std::vector<uint8_t>().swap(m_packed);
  m_dropped.store(true, std::memory_order_release);
  return true;
}

bool Texture::ReleasePixels() {
  if (IsRenderTarget() || (m_pixels && !OwnsPixels())) return false;
  NoteChange();
  DropReadAhead();
  m_dropped.store(false, std::memory_order_release);
  m_deferred = false;
  m_droppedToPacked = false;
  m_droppedToDevice = false;
  m_packedCurrent = false;
  std::vector<uint8_t>().swap(m_packed);
  FreeCpuCopy();
  ResetTopRows(std::move(m_rowRefill));
  m_gpu.reset();
  m_released = true;
  // Whatever a reader learnt of the pixels no longer holds.
  MarkAllDirty();
  return true;
}

bool Texture::Refill() {
  if (!m_released) return m_pixels != nullptr || CpuCopyDropped();
  if (!m_refill) return false;
  MakeCpuCopy();
  // A refill writes the whole picture: its pages come in one call.
  if (m_ownedPages) m_ownedPages->Populate(0, m_ownedPages->Size());
  MarkAllDirty();
  m_matchesRefill = m_refill(m_pixels);
  if (m_matchesRefill) return true;
  // What could not be read again stays clear, as a released texture reads.
  if (m_ownedPages)
    m_ownedPages->Zero(0, m_ownedPages->Size());
  else
    std::fill(m_owned.begin(), m_owned.end(), 0u);
  return false;
}

int32_t Texture::FullMipCount(int32_t width, int32_t height) {
  int32_t n = 1;
  int32_t size = std::max(width, height);
  while (size > 1) {
    size >>= 1;
    ++n;
  }
  return n;
}

uint32_t* Texture::Lock(const Rect* rect, int32_t& pitchWords) {
  pitchWords = m_width;
  Rect r = rect ? *rect : Rect{0, 0, m_width, m_height};
  if (r.left < 0 || r.top < 0 || r.right > m_width || r.bottom > m_height || r.left >= r.right ||
      r.top >= r.bottom)
    return nullptr;
  MarkDirty(r.top, r.bottom);
  return MutablePixels() + size_t(r.top) * size_t(m_width) + size_t(r.left);
}

void Texture::Unlock() {}

void Texture::MarkDirty(int32_t firstRow, int32_t endRow) { MarkDirty(Rect{0, firstRow, m_width, endRow}); }

void Texture::MarkDirty(const Rect& changed) {
  const int32_t firstRow = std::clamp(changed.top, 0, m_height);
  const int32_t endRow = std::clamp(changed.bottom, 0, m_height);
  const int32_t left = std::clamp(changed.left, 0, m_width);
  const int32_t right = std::clamp(changed.right, 0, m_width);
  if (firstRow >= endRow || left >= right) return;
  NoteChange();
  ++m_changeCount;
  m_matchesRefill = false;
  m_packedCurrent = false;
  if (!IsDirty()) {
    m_dirtyBegin = firstRow;
    m_dirtyEnd = endRow;
    m_dirtyLeft = left;
    m_dirtyRight = right;
  } else {
    m_dirtyBegin = std::min(m_dirtyBegin, firstRow);
    m_dirtyEnd = std::max(m_dirtyEnd, endRow);
    m_dirtyLeft = std::min(m_dirtyLeft, left);
    m_dirtyRight = std::max(m_dirtyRight, right);
  }
}

namespace {

void MeasureRows(const uint32_t* pixels, int32_t width, int32_t left, int32_t right, int32_t top,
                 int32_t rows, AlphaRows& result) {
  bool seen = false;
  bool opaqueBelow = true;
  for (int32_t y = rows; y-- > 0;) {
    const uint32_t* row = pixels + size_t(top + y) * size_t(width);
    uint32_t any = 0, all = 0xFF000000u;
    for (int32_t x = left; x < right; ++x) {
      any |= row[x];
      all &= row[x];
    }
    if (opaqueBelow && (all >> 24) == 0xFF)
      result.opaqueFrom = y;
    else
      opaqueBelow = false;
    if (any >> 24) {
      if (!seen) result.endShown = y + 1;
      seen = true;
      result.firstShown = y;
    }
  }
  if (!seen) result.firstShown = result.endShown = 0;
}

}  // namespace

AlphaRows MeasureAlphaRows(const Texture& texture, const Rect& rect) {
  const int32_t left = std::clamp(rect.left, 0, texture.Width()),
                right = std::clamp(rect.right, left, texture.Width());
  const int32_t top = std::clamp(rect.top, 0, texture.Height()),
                bottom = std::clamp(rect.bottom, top, texture.Height());
  const int32_t rows = bottom - top;
  AlphaRows result{0, rows, rows};
  if (left == right) return result;
  texture.LookAtPixels([&](const uint32_t* pixels) {
    if (pixels) MeasureRows(pixels, texture.Width(), left, right, top, rows, result);
  });
  return result;
}

}  // namespace platform
