// Distance ramps: reading and the value at a distance.
#include "objects/base/distanceramp.h"

#include <algorithm>
#include <cmath>

#include "engine/data/kvnode.h"

DistanceRamp DistanceRamp::Read(const KVNode* block) {
  DistanceRamp ramp;
  if (!block) return ramp;
  // The pointer table sends block value i to the field in declaration order, so a block of two
  // values sets only nearValue and farValue and leaves both distances at 0.0.
  double* fields[4] = {&ramp.nearValue, &ramp.farValue, &ramp.nearDistance, &ramp.farDistance};
  for (unsigned i = 0; i < 4 && i < block->GetValueCount(); ++i) {
    const double v = block->GetValue(i)->AsDouble();
    if (std::isfinite(v)) *fields[i] = v;
  }
  return ramp;
}

double DistanceRamp::Interpolate(double d) const {
  const double span = farDistance - nearDistance;
  // Equal distances would divide by zero, so the near value is returned instead.
  if (span == 0.0) return nearValue;
  return nearValue + (d - nearDistance) / span * (farValue - nearValue);
}

std::optional<double> DistanceRamp::At(double d) const {
  // Written negated so that a NaN distance, for which every comparison is false, also gives
  // nothing.
  if (!(nearDistance <= d && d <= farDistance)) return std::nullopt;
  // Example: 100 at distance 0 and 0 at distance 50 give 50 at d = 25; the clamp keeps rounding
  // inside the two values.
  return std::clamp(Interpolate(d), std::min(nearValue, farValue), std::max(nearValue, farValue));
}
