// Which of the graphics device's copies of pictures go when those it could make again from
// memory must fit a budget: the least recently used first, never one the frame being
// presented draws.
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace platform
