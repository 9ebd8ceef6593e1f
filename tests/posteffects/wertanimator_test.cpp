// The post effects' value animator: call sequences and what they leave, as a table.
#include "posteffects/wertanimator.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Anim = pe::WertAnimator<float>;

// One row of the table: the name printed with a failure, the calls run on a fresh animator, and
// the value and done flag those calls must leave behind.
struct Case {
  const char* name;
  std::function<void(Anim&)> calls;
  float value;
  bool done;
};

// Blend times are passed by address, so they are kept as named constants whose addresses stay
// valid for every row.
const double kNone = 0.0;
const double kTwo = 2.0;
const double kNegative = -1.0;

// Places the value with no blend: current and target are equal and the blend time is null, so the
// animator is done at once.
void SetAt(Anim& a, float v) {
  a.SetNow(v);
  a.SetTarget(v);
  a.SetBlendTime(nullptr);
}

// StartFromCurrent comes before the new target, so the blend starts from wherever the value
// stands. For example, 0 to 10 over 2 s is at 5 after 1 s; a blend back to 0 over 2 s is then at
// 2.5 after another second.
void Blend(Anim& a, float to, const double* t) {
  a.StartFromCurrent();
  a.SetTarget(to);
  a.SetBlendTime(t);
}

TEST(WertAnimator, CallSequences) {
  const std::vector<Case> cases = {
      {"set at once is done and stays",
       [](Anim& a) {
         SetAt(a, 3.0f);
         a.Update(5.0);
       },
       3.0f, true},
      {"zero time counts as over",
       [](Anim& a) {
         SetAt(a, 1.0f);
         Blend(a, 4.0f, &kNone);
       },
       1.0f, true},
      {"quarter of a 2 s blend",
       [](Anim& a) {
         SetAt(a, 0.0f);
         Blend(a, 10.0f, &kTwo);
         // 0.5 s of a 2 s blend is a quarter of the way, and 10 * 0.25 gives 2.5.
         a.Update(0.5);
       },
       2.5f, false},
      {"half way",
       [](Anim& a) {
         SetAt(a, 0.0f);
         Blend(a, 10.0f, &kTwo);
         a.Update(0.5);
         a.Update(0.5);
       },
       5.0f, false},
      {"exactly at the end by the formula",
       [](Anim& a) {
         SetAt(a, 0.0f);
         Blend(a, 10.0f, &kTwo);
         a.Update(2.0);
       },
       10.0f, true},
      {"past the end lands on the target",
       [](Anim& a) {
         SetAt(a, 0.0f);
         Blend(a, 10.0f, &kTwo);
         a.Update(3.0);
       },
       10.0f, true},
      {"a new target mid-blend starts where the value stands",
       [](Anim& a) {
         SetAt(a, 0.0f);
         Blend(a, 10.0f, &kTwo);
         a.Update(1.0);
         Blend(a, 0.0f, &kTwo);
         a.Update(1.0);
       },
       2.5f, false},
      {"a target alone jumps back towards the old start",
       [](Anim& a) {
         SetAt(a, 0.0f);
         Blend(a, 10.0f, &kTwo);
         a.Update(1.0);
         // Only the target changes here, without StartFromCurrent; after an update of zero the
         // value is expected at the old start of 0, not at the 5 it had reached.
         a.SetTarget(20.0f);
         a.Update(0.0);
       },
       0.0f, false},
      {"without stop at target it runs on",
       [](Anim& a) {
         a.SetStopAtTarget(false);
         SetAt(a, 0.0f);
         Blend(a, 10.0f, &kTwo);
         // 3 s of a 2 s blend is 1.5 times the way, and 10 * 1.5 gives 15; the animator still
         // reports done.
         a.Update(3.0);
       },
       15.0f, true},
      {"a negative time lands at the first update",
       [](Anim& a) {
         SetAt(a, 1.0f);
         Blend(a, 7.0f, &kNegative);
         a.Update(0.0);
       },
       7.0f, true},
      {"an exponent shapes the blend",
       [](Anim& a) {
         // With exponent 2, 1 s of a 2 s blend gives 0.5 squared, which is 0.25, and 8 * 0.25
         // gives 2.
         a.SetExponent(2.0);
         SetAt(a, 0.0f);
         Blend(a, 8.0f, &kTwo);
         a.Update(1.0);
       },
       2.0f, false},
  };
  for (const Case& c : cases) {
    // Each row gets a new animator, so no state carries over from one row to the next.
    Anim a;
    c.calls(a);
    EXPECT_FLOAT_EQ(a.Current(), c.value) << c.name;
    EXPECT_EQ(a.IsDone(), c.done) << c.name;
  }
}

TEST(WertAnimator, VectorsBlendComponentByComponentAndCopiesKeepTheirBlend) {
  pe::WertAnimator<platform::Vector4> v;
  v.BlendOrSet({0.0f, 10.0f, -4.0f, 1.0f}, nullptr);
  const double t = 4.0;
  // After 1 s of this 4 s blend each component is a quarter of the way: 0 to 4 gives 1, 10 to 0
  // gives 7.5, and -4 to 4 gives -2.
  v.BlendOrSet({4.0f, 0.0f, 4.0f, 1.0f}, &t);
  v.Update(1.0);
  EXPECT_EQ(v.Current(), (platform::Vector4{1.0f, 7.5f, -2.0f, 1.0f}));
  // The copy moves to half way (2, 5, 0) while the original stays at its quarter, so each copy
  // keeps its own blend state.
  pe::WertAnimator<platform::Vector4> copy = v;
  copy.Update(1.0);
  EXPECT_EQ(copy.Current(), (platform::Vector4{2.0f, 5.0f, 0.0f, 1.0f}));
  EXPECT_EQ(v.Current(), (platform::Vector4{1.0f, 7.5f, -2.0f, 1.0f}));
}

}  // namespace
