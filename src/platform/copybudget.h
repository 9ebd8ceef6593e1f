// Which of the graphics device's copies of pictures go when those it could make again from
// memory must fit a budget: the least recently used first, never one the frame being
// presented draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace platform {

struct HeldCopy {
  size_t bytes = 0;
  // The frame (a count of presents) it was last drawn in, or kept for a draw ahead.
  uint64_t lastUse = 0;
  // Drawn in the frame being presented: it stays whatever the budget.
  bool drawnNow = false;
};

// The indices of the copies to let go so that the rest take no more than `budget` bytes,
// the least recently used first (the earlier in the list first among equals); where the
// copies drawn now take more than the budget alone, every other one goes.
std::vector<size_t> CopiesOverBudget(const std::vector<HeldCopy>& copies, size_t budget);

// The bytes of the copies used (drawn, or kept for a draw ahead) in the frame counted `now`
// or the one before it: what two frames running need held at once.
size_t BytesUsedLately(const std::vector<HeldCopy>& copies, uint64_t now);

// When the C heap's free pages go back to the system as the device lets go of copies. The
// driver keeps a copy in a block of its own bytes: one from `ownMappingFrom` up lies in a
// mapping of its own, which goes back with the copy; a smaller one (a tile drawn smaller,
// its level 0 left out) lies in the heap between blocks that stay, and its pages stay
// resident until the heap's free pages are handed back. That walks the whole heap, some
// milliseconds of the frame it lands in: it waits until `after` bytes of copies in the heap
// were let go since the last time, or `afterAll` bytes of copies of either kind. The heap
// holds more than copies (the driver's blocks for a busy frame's draws, say): while the
// camera roams, the pages those leave free go back now and then too.
class HeapGiveBack {
 public:
  static constexpr size_t kAfter = size_t(4) << 20;
  static constexpr size_t kAfterAll = size_t(16) << 20;

  explicit HeapGiveBack(size_t ownMappingFrom, size_t after = kAfter, size_t afterAll = kAfterAll)
      : m_ownMappingFrom(ownMappingFrom), m_after(after), m_afterAll(afterAll) {}

  // A copy of `bytes` let go. True when the heap's free pages are to go back now.
  bool LetGo(size_t bytes);
  // The bytes of copies in the heap let go since the pages last went back.
  size_t Pending() const { return m_pending; }

 private:
  size_t m_ownMappingFrom;
  size_t m_after;
  size_t m_afterAll;
  size_t m_pending = 0;
  size_t m_pendingAll = 0;
};

// A budget held to what the frames are seen to use. A bound worked out ahead (what a screen
// may draw at most at a zoom, say) must count everything a frame might draw; the frames
// themselves draw less (what lies hidden, or drawn at a smaller size, is left out). For each
// key (a zoom step), the budget is the most two frames running at that key were seen to use
// over its last `window` frames or so, never above the bound; at a key not seen yet, the
// bound. A while of greater use (a camera on its way across the world, the tiles along its
// way kept ahead; a view that draws larger copies for a while) raises the budget for as long
// as it lasts and a window after; then the budget is back at what the frames use now, and
// the copies it held beyond that go. Were the most ever seen kept, each such while would
// leave its copies held to the end of the battle, one on top of the other up to the bound.
class SeenUseBudget {
 public:
  // The window, in frames at the key (2 at least): a use counts for half of it at least and
  // for all of it at most. 256 frames are some 4 to 25 seconds of a battle.
  static constexpr uint32_t kWindow = 256;

  explicit SeenUseBudget(uint32_t window = kWindow) : m_half(window < 2 ? 1 : window / 2) {}

  // The budget for a frame at `key`. `usedLately`: what the copies used in the last frame
  // presented and the one before it took (see BytesUsedLately; 0: not known). It counts for
  // the key only when the frame before was at the same key too.
  size_t For(int32_t key, size_t bound, size_t usedLately);
  // Forgets what was seen (another world, another screen).
  void Clear();

 private:
  // What a key's frames used: the most over the frames counted since `frames` was last 0,
  // and over the half window of frames before those.
  struct Seen {
    size_t now = 0;
    size_t before = 0;
    uint32_t frames = 0;
  };

  uint32_t m_half;
  bool m_any = false;
  int32_t m_lastKey = 0;
  std::map<int32_t, Seen> m_seen;
};

}  // namespace platform
