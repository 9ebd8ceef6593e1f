#include "platform/copybudget.h"

#include <algorithm>

namespace platform {

std::vector<size_t> CopiesOverBudget(const std::vector<HeldCopy>& copies, size_t budget) {
  size_t total = 0;
  for (const HeldCopy& copy : copies) total += copy.bytes;
  std::vector<size_t> over;
  if (total <= budget) return over;
  std::vector<size_t> order;
  order.reserve(copies.size());
  for (size_t i = 0; i < copies.size(); ++i)
    if (!copies[i].drawnNow) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return copies[a].lastUse < copies[b].lastUse; });
  for (size_t i : order) {
    if (total <= budget) break;
    over.push_back(i);
    total -= copies[i].bytes;
  }
  return over;
}

}  // namespace platform
