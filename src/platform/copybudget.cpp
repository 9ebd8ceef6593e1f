/*
 * Chooses which held copies to drop to meet a byte budget, sums the bytes of the last two frames,
 * decides when freed heap pages go back to the system, and keeps a budget per key from the use
 * seen over a rolling pair of half windows.
 */
#include "platform/copybudget.h"

#include <algorithm>

namespace platform {

// Sorted by lastUse and dropped until the total fits. Example: bytes 10, 20, 30 with lastUse 5, 3,
// 3, none drawn now, budget 35: total 60, order 1, 2, 0 (the stable sort keeps 1 before 2), so 1
// goes (40 left) and 2 goes (10 left), giving {1, 2}.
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

size_t BytesUsedLately(const std::vector<HeldCopy>& copies, uint64_t now) {
  size_t bytes = 0;
  for (const HeldCopy& copy : copies)
    if (copy.drawnNow || copy.lastUse + 1 >= now) bytes += copy.bytes;
  return bytes;
}

// Each copy counts towards m_pendingAll, and only one smaller than ownMappingFrom counts towards
// m_pending. Both reset together once either reaches its threshold; with the defaults a single 5
// MiB heap copy returns true at once.
bool HeapGiveBack::LetGo(size_t bytes) {
  m_pendingAll += bytes;
  if (bytes < m_ownMappingFrom) m_pending += bytes;
  if (m_pending < m_after && m_pendingAll < m_afterAll) return false;
  m_pending = m_pendingAll = 0;
  return true;
}

// A use is recorded only when the call before was at the same key and usedLately is not 0, so the
// first frame after a key change records nothing.
size_t SeenUseBudget::For(int32_t key, size_t bound, size_t usedLately) {
  if (m_any && key == m_lastKey && usedLately > 0) {
    Seen& seen = m_seen[key];
    // Half a window at a time, the older half goes: a use stays counted for half a window at
    // least and a whole one at most.
    if (seen.frames == m_half) {
      seen.before = seen.now;
      seen.now = 0;
      seen.frames = 0;
    }
    seen.now = std::max(seen.now, usedLately);
    ++seen.frames;
  }
  m_any = true;
  m_lastKey = key;
  const auto seen = m_seen.find(key);
  return seen == m_seen.end() ? bound : std::min(bound, std::max(seen->second.now, seen->second.before));
}

// m_any false keeps the next call from recording under the old m_lastKey.
void SeenUseBudget::Clear() {
  m_any = false;
  m_seen.clear();
}

}  // namespace platform
