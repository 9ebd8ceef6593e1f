#include "platform/stage.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace platform {

void ReportStage(std::string_view name, std::string_view detail) {
  static const bool wanted = [] {
    const char* value = std::getenv("KRUMBOLT_STAGES");
    return value && *value;
  }();
  if (!wanted) return;
  static std::mutex lock;
  static std::set<std::string, std::less<>> reported;
  std::lock_guard<std::mutex> hold(lock);
  if (!reported.emplace(name).second) return;
  std::string line = "stage: " + std::string(name);
  if (!detail.empty()) line += " " + std::string(detail);
  line += "\n";
  // Whoever reads it waits for it: it goes out at once, not when a buffer fills.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace platform
