// What the parts of the navigation graph share: the shelter probe's rays and the check of a
// plan's cancel flag.
#pragma once

#include <atomic>
#include <cstddef>

namespace navgraph {

inline constexpr double kRadiansPerDegree = 0.01745329238474369;
// The twenty rays of the shelter probe, 100 pixels long, fanned over all but the ground.
inline constexpr size_t kRays = 20;
inline constexpr double kRayLength = 100.0;

inline bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

}  // namespace navgraph
