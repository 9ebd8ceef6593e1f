// Which device copies go to keep those that can be made again within a budget: the least
// recently used first, never one the frame drew; and, over a camera's pan along a row of
// pictures, what a device that follows it keeps and sends again.
#include "platform/copybudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "platform/zeropages.h"

using platform::CopiesOverBudget;
using platform::HeldCopy;

TEST(CopyBudget, TheLeastRecentlyUsedGoUntilTheRestFitNeverOneDrawnNow) {
  const struct {
    const char* what;
    std::vector<HeldCopy> copies;
    size_t budget;
    std::vector<size_t> gone;
  } cases[] = {
      {"all fit", {{100, 1, false}, {100, 2, true}}, 200, {}},
      {"nothing held", {}, 0, {}},
      {"oldest first, and no more than needed",
       {{100, 5, false}, {100, 2, false}, {100, 9, true}, {100, 3, false}},
       250,
       {1, 3}},
      {"a large old copy makes room for several", {{50, 7, false}, {400, 1, false}, {50, 8, true}}, 120, {1}},
      {"among equals, the earlier in the list",
       {{100, 4, false}, {100, 4, false}, {100, 4, false}},
       200,
       {0}},
      {"the copies drawn now stay even beyond the budget",
       {{300, 9, true}, {100, 8, false}, {300, 9, true}, {100, 1, false}},
       400,
       {3, 1}},
      {"a budget of nothing keeps only what is drawn now",
       {{10, 3, false}, {10, 9, true}, {10, 9, false}},
       0,
       {0, 2}},
      {"kept ahead of a draw but not drawn may go, after older ones",
       {{100, 9, false}, {100, 6, false}, {100, 9, true}},
       150,
       {1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(CopiesOverBudget(c.copies, c.budget), c.gone) << c.what;
}

// A device that follows a camera over a row of pictures, as the world's tiles lie under a
// pan: each frame the pictures in view are drawn (sent first when the device holds no copy),
// then the budget is kept. Its copies never outgrow the budget, the view's pictures are
// never among those let go, and a picture let go is sent again when the camera comes back.
TEST(CopyBudget, ACameraPanningAndComingBackIsFollowedWithinTheBudget) {
  constexpr size_t kPictures = 40, kView = 6, kBytes = 1000;
  constexpr size_t kBudget = 10 * kBytes;
  struct Copy {
    uint64_t lastUse = 0;
  };
  std::map<size_t, Copy> held;  // picture -> its copy on the device
  std::vector<int> sends(kPictures, 0);
  uint64_t frame = 0;
  auto show = [&](size_t first) {
    ++frame;
    std::set<size_t> inView;
    for (size_t p = first; p < first + kView; ++p) {
      if (!held.count(p)) ++sends[p];
      held[p].lastUse = frame;
      inView.insert(p);
    }
    std::vector<size_t> order;
    std::vector<HeldCopy> copies;
    for (const auto& [picture, copy] : held) {
      order.push_back(picture);
      copies.push_back({kBytes, copy.lastUse, inView.count(picture) > 0});
    }
    for (size_t i : CopiesOverBudget(copies, kBudget)) {
      ASSERT_FALSE(inView.count(order[i])) << "picture " << order[i] << " in view at frame " << frame;
      held.erase(order[i]);
    }
    ASSERT_LE(held.size() * kBytes, kBudget) << "frame " << frame;
    for (size_t p : inView) ASSERT_TRUE(held.count(p));
  };
  // Out along the row a picture a frame, standing a while at the far end, and back.
  for (size_t first = 0; first + kView <= kPictures; ++first) show(first);
  for (int i = 0; i < 50; ++i) show(kPictures - kView);
  EXPECT_EQ(held.size(), kBudget / kBytes) << "below the budget nothing goes for standing still";
  for (size_t first = kPictures - kView + 1; first-- > 0;) show(first);

  // Every picture was sent on the way out; those the budget let go on the way out were sent
  // again on the way back, and those it kept at the far end were not.
  for (size_t p = 0; p < kPictures; ++p) {
    const bool keptAtFarEnd = p + kBudget / kBytes >= kPictures;
    EXPECT_EQ(sends[p], keptAtFarEnd ? 1 : 2) << "picture " << p;
  }
  // Back at the start, the copies held are the view and the pictures just passed.
  std::vector<size_t> kept;
  for (const auto& entry : held) kept.push_back(entry.first);
  EXPECT_EQ(kept, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(CopyBudget, WhatTwoFramesRunningUseIsCounted) {
  const std::vector<HeldCopy> copies = {
      {100, 7, true}, {20, 6, false}, {3, 5, false}, {1000, 7, false}, {50, 0, false}};
  EXPECT_EQ(platform::BytesUsedLately(copies, 7), 1120u)
      << "drawn now, used the frame before, kept ahead now";
  EXPECT_EQ(platform::BytesUsedLately(copies, 8), 1100u) << "drawn now counts whatever its count";
  EXPECT_EQ(platform::BytesUsedLately(copies, 6), 1123u);
  EXPECT_EQ(platform::BytesUsedLately({}, 3), 0u);
}

// The heap's free pages go back once `after` bytes of copies that lay in the heap were let go,
// or `afterAll` bytes of copies of any kind; copies in mappings of their own (from the bound
// up) went back with themselves and count towards the larger amount alone.
TEST(CopyBudget, TheHeapGivesBackAfterEnoughOfItsOwnCopiesWent) {
  constexpr size_t kBound = 128, kAfter = 400, kAfterAll = 2000;
  const struct {
    const char* what;
    std::vector<size_t> letGo;
    std::vector<size_t> givesBackAt;  // the copies whose letting go gives the pages back
    size_t pending;                   // heap bytes counted towards the next time at the end
  } cases[] = {
      {"copies in mappings of their own: once they reach the larger amount",
       {256, 256, 128, 1400, 256, 256, 256, 4096, 300},
       {3, 7},
       0},
      {"heap copies: at the one that reaches the amount, then counted afresh",
       {100, 100, 100, 100, 100, 100, 100, 100, 50},
       {3, 7},
       50},
      {"a mix: the heap's reach theirs first", {300, 127, 500, 127, 128, 127, 127, 100}, {6}, 100},
      {"a mix: all of them reach theirs first", {1000, 127, 800, 127, 127}, {3}, 127},
      {"just under the bound counts for the heap, the bound does not", {127, 128, 127, 128, 127}, {}, 381},
      {"nothing let go", {}, {}, 0},
  };
  for (const auto& c : cases) {
    platform::HeapGiveBack giveBack(kBound, kAfter, kAfterAll);
    std::vector<size_t> at;
    for (size_t i = 0; i < c.letGo.size(); ++i)
      if (giveBack.LetGo(c.letGo[i])) at.push_back(i);
    EXPECT_EQ(at, c.givesBackAt) << c.what;
    EXPECT_EQ(giveBack.Pending(), c.pending) << c.what;
  }
  // The program's bound is the one the heap was given: a tile's level 0 (256x256) lies in a
  // mapping of its own, the same tile drawn smaller (level 1 and down) in the heap.
  platform::HeapGiveBack program(platform::kOwnMappingFrom);
  EXPECT_FALSE(program.LetGo(size_t(256) * 256 * 4));
  EXPECT_EQ(program.Pending(), 0u);
  EXPECT_FALSE(program.LetGo(size_t(128) * 128 * 4 + 64 * 64 * 4));
  EXPECT_GT(program.Pending(), 0u);
}

TEST(CopyBudget, TheBudgetFollowsTheMostTheFramesOfAKeyUseWithinTheBound) {
  // Each step: the key (a zoom step), the bound and what the frames before used; the budget.
  struct Step {
    int32_t key;
    size_t bound, used, budget;
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"a key not seen yet gets the bound", {{0, 500, 120, 500}, {0, 500, 120, 120}}},
      {"the most seen holds; less use later does not lower it",
       {{0, 500, 0, 500}, {0, 500, 200, 200}, {0, 500, 90, 200}, {0, 500, 260, 260}}},
      {"never above the bound", {{0, 500, 0, 500}, {0, 500, 900, 500}, {0, 300, 100, 300}}},
      {"nothing known is no use", {{0, 500, 0, 500}, {0, 500, 0, 500}}},
      {"the first frame at a key may report the other key's frames: not counted",
       {{0, 500, 0, 500},
        {0, 500, 100, 100},
        {-1, 900, 100, 900},
        {-1, 900, 400, 400},
        {0, 500, 400, 100},
        {0, 500, 150, 150}}},
  };
  for (const auto& c : cases) {
    platform::SeenUseBudget budget;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      EXPECT_EQ(budget.For(s.key, s.bound, s.used), s.budget) << c.what << ", step " << i;
    }
  }
  // Over a window of 4 frames at a key: what was seen counts for 2 frames of the key at least
  // and 4 at most, then the budget is back at what the frames use.
  const struct {
    const char* what;
    std::vector<Step> steps;
  } windowed[] = {
      {"a while of greater use is forgotten a window after it ends",
       {{0, 500, 0, 500},
        {0, 500, 100, 100},
        {0, 500, 300, 300},
        {0, 500, 100, 300},
        {0, 500, 100, 300},
        {0, 500, 100, 100},
        {0, 500, 100, 100}}},
      {"a use that goes on holds the budget",
       {{0, 500, 0, 500},
        {0, 500, 200, 200},
        {0, 500, 200, 200},
        {0, 500, 200, 200},
        {0, 500, 200, 200},
        {0, 500, 200, 200},
        {0, 500, 200, 200},
        {0, 500, 120, 200},
        {0, 500, 120, 200}}},
      {"frames at another key leave a key's window as it was",
       {{0, 500, 0, 500},
        {0, 500, 300, 300},
        {1, 900, 300, 900},
        {1, 900, 100, 100},
        {1, 900, 100, 100},
        {1, 900, 100, 100},
        {1, 900, 100, 100},
        {0, 500, 100, 300},
        {0, 500, 100, 300},
        {0, 500, 100, 300},
        {0, 500, 100, 300},
        {0, 500, 100, 100}}},
  };
  for (const auto& c : windowed) {
    platform::SeenUseBudget budget(4);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      EXPECT_EQ(budget.For(s.key, s.bound, s.used), s.budget) << c.what << ", step " << i;
    }
  }
  platform::SeenUseBudget budget;
  budget.For(0, 500, 0);
  EXPECT_EQ(budget.For(0, 500, 100), 100u);
  budget.Clear();
  EXPECT_EQ(budget.For(0, 500, 100), 500u) << "forgotten: another world";
}

// A device whose budget follows what its frames use, over a camera that roams a row of
// pictures and then stands: a frame draws the view's pictures, every other frame draws a few
// more (a pass that runs at half the rate), and each frame keeps the next picture ahead of the
// view. Standing, nothing is sent again frame after frame, and the copies held stay within the
// most two frames running used, well below the bound worked out ahead.
TEST(CopyBudget, AStandingCameraSendsNothingAgainUnderABudgetThatFollowsTheUse) {
  constexpr size_t kPictures = 60, kBytes = 1000, kBound = 80 * kBytes;
  const struct {
    const char* what;
    size_t view, everyOther;
    bool ahead;
  } cases[] = {
      {"the view alone", 8, 0, false},
      {"a pass every other frame", 8, 3, false},
      {"a picture kept ahead", 8, 0, true},
      {"both, a wide view", 20, 5, true},
  };
  for (const auto& c : cases) {
    std::map<size_t, uint64_t> held;  // picture -> the frame it was last used in
    std::map<size_t, bool> drawnNow;
    platform::SeenUseBudget budget;
    size_t used = 0, mostUsed = 0, sends = 0;
    uint64_t frame = 0;
    auto show = [&](size_t first) {
      ++frame;
      drawnNow.clear();
      auto use = [&](size_t p, bool drawn) {
        if (!held.count(p)) ++sends;
        held[p] = frame;
        if (drawn) drawnNow[p] = true;
      };
      for (size_t p = first; p < first + c.view; ++p) use(p, true);
      if (frame % 2 == 0)
        for (size_t p = first + c.view; p < first + c.view + c.everyOther; ++p) use(p, true);
      if (c.ahead) use(first + c.view + c.everyOther, false);
      std::vector<size_t> order;
      std::vector<HeldCopy> copies;
      for (const auto& [picture, last] : held) {
        order.push_back(picture);
        copies.push_back({kBytes, last, drawnNow.count(picture) > 0});
      }
      const size_t now = budget.For(0, kBound, used);
      used = platform::BytesUsedLately(copies, frame);
      mostUsed = std::max(mostUsed, used);
      for (size_t i : CopiesOverBudget(copies, now)) held.erase(order[i]);
    };
    for (size_t first = 0; first + c.view + c.everyOther + 1 <= kPictures; first += 2) show(first);
    const size_t at = kPictures - c.view - c.everyOther - 1;
    for (int i = 0; i < 4; ++i) show(at);
    sends = 0;
    for (int i = 0; i < 40; ++i) show(at);
    EXPECT_EQ(sends, 0u) << c.what;
    EXPECT_LE(held.size() * kBytes, mostUsed) << c.what;
    EXPECT_LT(mostUsed, kBound / 2) << c.what;
  }
}

// The copies a device held through a while of greater use go once it has passed: the camera
// goes elsewhere for a while, on its way keeping the pictures along its way ahead, or with the
// effects stepped up drawing larger copies of its pictures, and comes back to stand where it
// stood. A budget that kept the most ever seen would hold the copies of that while for the
// rest of the battle, and a battle of many such whiles would grow to the bound; this one holds
// them through the while and a window after, no longer, and the standing camera's copies are
// not sent again.
TEST(CopyBudget, CopiesHeldForAWhileOfGreaterUseGoAWindowAfterIt) {
  constexpr size_t kBytes = 1000, kBound = 200 * kBytes, kView = 10, kAway = 100;
  constexpr uint32_t kWindow = 32;
  const struct {
    const char* what;
    size_t ahead;   // pictures kept ahead of the view on its way
    size_t larger;  // the view's copies take this many times the bytes meanwhile
    size_t travel;  // pictures the view moves a frame meanwhile
  } cases[] = {
      {"a camera on its way, twenty pictures kept ahead", 20, 1, 2},
      {"the view drawn larger for a while", 0, 4, 0},
      {"both", 12, 2, 1},
  };
  for (const auto& c : cases) {
    std::map<size_t, HeldCopy> held;  // picture -> its copy
    platform::SeenUseBudget budget(kWindow);
    size_t used = 0, sends = 0;
    uint64_t frame = 0;
    auto show = [&](size_t first, bool busy) {
      ++frame;
      for (auto& [picture, copy] : held) copy.drawnNow = false;
      auto use = [&](size_t p, bool drawn, size_t bytes) {
        auto found = held.find(p);
        if (found == held.end() || found->second.bytes < bytes) {
          ++sends;
          found = held.insert_or_assign(p, HeldCopy{bytes, frame, drawn}).first;
        }
        found->second.lastUse = frame;
        found->second.drawnNow = drawn;
      };
      for (size_t p = first; p < first + kView; ++p) use(p, true, busy ? kBytes * c.larger : kBytes);
      if (busy)
        for (size_t p = first + kView; p < first + kView + c.ahead; ++p) use(p, false, kBytes);
      std::vector<size_t> order;
      std::vector<HeldCopy> copies;
      for (const auto& [picture, copy] : held) {
        order.push_back(picture);
        copies.push_back(copy);
      }
      const size_t now = budget.For(0, kBound, used);
      used = platform::BytesUsedLately(copies, frame);
      for (size_t i : CopiesOverBudget(copies, now)) held.erase(order[i]);
    };
    auto heldBytes = [&] {
      size_t bytes = 0;
      for (const auto& [picture, copy] : held) bytes += copy.bytes;
      return bytes;
    };
    for (int i = 0; i < 40; ++i) show(0, false);
    const size_t standing = heldBytes();
    for (size_t i = 0; i < 12; ++i) show(kAway + i * c.travel, true);
    const size_t busyHeld = heldBytes();
    EXPECT_GT(busyHeld, standing + 5 * kBytes) << c.what << ": the while holds more";
    show(0, false);
    EXPECT_GE(heldBytes(), busyHeld) << c.what << ": kept right after the while";
    for (uint32_t i = 0; i < kWindow + 4; ++i) show(0, false);
    EXPECT_LE(heldBytes(), standing + 2 * kBytes) << c.what << ": back to what the standing view holds";
    sends = 0;
    for (int i = 0; i < 40; ++i) show(0, false);
    EXPECT_EQ(sends, 0u) << c.what << ": standing, nothing sent again";
    EXPECT_LE(heldBytes(), standing + 2 * kBytes) << c.what;
  }
}
