// Counts read from content files, held to their limits.
#include "engine/data/contentlimits.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include "engine/data/kvnode.h"
#include "platform/text.h"

namespace content {

namespace {

// Top of this thread's chain of open FileScopes. Each scope links to the one it hides, so scopes
// must end in the reverse of the order they began, as automatic objects do.
thread_local const FileScope* t_current = nullptr;
std::mutex g_faultMutex;
// In the order first told.
std::vector<std::u16string> g_faults;

}  // namespace

FileScope::FileScope(std::u16string_view name) : m_name(name), m_outer(t_current) { t_current = this; }

FileScope::~FileScope() { t_current = m_outer; }

std::u16string_view FileScope::Current() { return t_current ? std::u16string_view(t_current->m_name) : u"?"; }

// Only the first reason given for a file is printed. Later faults for the same file are dropped,
// so ReportedFaults lists each file once.
void ReportFault(std::u16string_view file, std::string_view reason) {
  std::lock_guard lock(g_faultMutex);
  if (std::find(g_faults.begin(), g_faults.end(), file) != g_faults.end()) return;
  g_faults.emplace_back(file);
  std::fprintf(stderr, "Krumbolt: %s could not be loaded: %.*s\n", platform::U16ToUtf8(file).c_str(),
               int(reason.size()), reason.data());
}

std::vector<std::u16string> ReportedFaults() {
  std::lock_guard lock(g_faultMutex);
  return g_faults;
}

bool HasFault(std::u16string_view file) {
  std::lock_guard lock(g_faultMutex);
  return std::find(g_faults.begin(), g_faults.end(), file) != g_faults.end();
}

void ReportMissing(std::u16string_view file) { ReportFault(file, "the archive has no such entry"); }

// Example: Clamp(5000, 1, 4096, u"ANZ_PUNKTE") returns 4096 and prints only the first time that
// key is clamped while the current file is read. An in-range value returns at once without taking
// the lock.
int32_t Clamp(int32_t value, int32_t min, int32_t max, std::u16string_view key) {
  if (value >= min && value <= max) return value;
  const int32_t held = value < min ? min : max;
  static std::mutex mutex;
  static std::set<std::pair<std::u16string, std::u16string>> told;
  std::lock_guard lock(mutex);
  if (told.emplace(std::u16string(FileScope::Current()), std::u16string(key)).second)
    std::fprintf(stderr, "Krumbolt: %s: %s %d is outside %d .. %d; %d is used\n",
                 platform::U16ToUtf8(FileScope::Current()).c_str(), platform::U16ToUtf8(key).c_str(), value,
                 min, max, held);
  return held;
}

bool ReadCount(const KVNode& node, std::u16string_view key, int32_t& out, int32_t min, int32_t max,
               unsigned index) {
  int32_t value = out;
  if (!node.Read(key, value, index)) return false;
  // Only a value that was found is clamped. On a missing key, out keeps what the caller put there.
  out = Clamp(value, min, max, key);
  return true;
}

}  // namespace content
