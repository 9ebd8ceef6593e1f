// Reading event keys with their checks.
#include "objects/events/eventkeys.h"

#include <cmath>
#include <cstdio>

#include "engine/data/kvnode.h"
#include "platform/text.h"

namespace eventkeys {

namespace {

// Looks up only the first child block named by the key; a null section gives null, so each reader
// below returns false for a null section and leaves its output as it was.
const KVNode* Block(const KVNode* section, std::u16string_view key) {
  return section ? section->GetChild(0, key) : nullptr;
}

}  // namespace

void Report(const std::u16string& event, std::u16string_view what, std::u16string_view subject) {
  std::fprintf(stderr, "events.evt: event \"%s\": %s \"%s\"\n", platform::U16ToUtf8(event).c_str(),
               platform::U16ToUtf8(std::u16string(what)).c_str(),
               platform::U16ToUtf8(std::u16string(subject)).c_str());
}

// Only the first value counts; a block with no values counts as absent, so `out` keeps its
// default.
bool Read(const KVNode* section, std::u16string_view key, bool& out) {
  const KVNode* block = Block(section, key);
  if (!block || block->GetValueCount() == 0) return false;
  out = block->GetValue(0)->AsBool();
  return true;
}

// An index past the block's values returns false with `out` untouched, so a caller can read the
// later values of a key one at a time.
bool Read(const KVNode* section, std::u16string_view key, int32_t& out, unsigned index) {
  const KVNode* block = Block(section, key);
  if (!block || index >= block->GetValueCount()) return false;
  out = block->GetValue(index)->AsInt();
  return true;
}

// Infinity or NaN returns false exactly like a missing key, so the default stands.
bool Read(const KVNode* section, std::u16string_view key, double& out, unsigned index) {
  const KVNode* block = Block(section, key);
  if (!block || index >= block->GetValueCount()) return false;
  const double v = block->GetValue(index)->AsDouble();
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

bool Read(const KVNode* section, std::u16string_view key, std::u16string& out) {
  const KVNode* block = Block(section, key);
  if (!block || block->GetValueCount() == 0) return false;
  out = block->GetValue(0)->Text();
  return true;
}

// An absent key returns false without a report. A key that is present but has one value, or a
// value that is not finite, is reported and changes neither output. For example, "1" alone leaves
// both defaults.
bool ReadTwo(const KVNode* section, std::u16string_view key, double& first, double& second,
             const std::u16string& event) {
  const KVNode* block = Block(section, key);
  if (!block) return false;
  double a = 0.0, b = 0.0;
  if (block->GetValueCount() < 2 || !Read(section, key, a, 0) || !Read(section, key, b, 1)) {
    Report(event, u"needs two numbers; the default stands for", key);
    return false;
  }
  first = a;
  second = b;
  return true;
}

bool ReadTwo(const KVNode* section, std::u16string_view key, int32_t& first, int32_t& second,
             const std::u16string& event) {
  double a = 0.0, b = 0.0;
  if (!ReadTwo(section, key, a, b, event)) return false;
  // Numbers are truncated towards zero, and kept within the 32-bit range.
  auto toInt = [](double v) {
    // Clamped before truncating so the cast never overflows: 3e10 gives 2147483647 and -2.7 gives
    // -2.
    return int32_t(std::trunc(std::fmax(-2147483648.0, std::fmin(v, 2147483647.0))));
  };
  first = toInt(a);
  second = toInt(b);
  return true;
}

// An absent key gives an empty list.
std::vector<std::u16string> ReadTexts(const KVNode* section, std::u16string_view key) {
  std::vector<std::u16string> out;
  if (const KVNode* block = Block(section, key))
    for (unsigned i = 0; i < block->GetValueCount(); ++i) out.push_back(block->GetValue(i)->Text());
  return out;
}

std::vector<double> ReadWeights(const KVNode* section, std::u16string_view key, size_t limit) {
  std::vector<double> out;
  if (const KVNode* block = Block(section, key))
    for (unsigned i = 0; i < block->GetValueCount() && out.size() < limit; ++i) {
      const double v = block->GetValue(i)->AsDouble();
      // Replacing a bad value with 1.0 instead of dropping it keeps each weight at the same
      // position as the name it belongs to.
      out.push_back(std::isfinite(v) ? v : 1.0);
    }
  return out;
}

DistanceRamp ReadRamp(const KVNode* section, std::u16string_view key) {
  return DistanceRamp::Read(Block(section, key));
}

}  // namespace eventkeys
