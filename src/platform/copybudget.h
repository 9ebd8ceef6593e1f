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

// A budget held to what the frames are seen to use. A bound worked out ahead (what a screen
// may draw at most at a zoom, say) must count everything a frame might draw; the frames
// themselves draw less (what lies hidden, or drawn at a smaller size, is left out). For each
// key (a zoom step), the budget is the most two frames running at that key were seen to use,
// never above the bound; at a key not seen yet, the bound.
class SeenUseBudget {
 public:
  // The budget for a frame at `key`. `usedLately`: what the copies used in the last frame
  // presented and the one before it took (see BytesUsedLately; 0: not known). It counts for
  // the key only when the frame before was at the same key too.
  size_t For(int32_t key, size_t bound, size_t usedLately);
  // Forgets what was seen (another world, another screen).
  void Clear();

 private:
  bool m_any = false;
  int32_t m_lastKey = 0;
  std::map<int32_t, size_t> m_most;
};

}  // namespace platform
