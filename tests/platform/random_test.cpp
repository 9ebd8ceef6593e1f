// The game's generator and the streams of their own that draws may be taken from for a while.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Draws(uint32_t seed, int n) {
  platform::SRand(seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(platform::Rand());
  return out;
}

}  // namespace

TEST(Random, AStreamDrawsItsOwnSequenceAndLeavesTheThreadsStateAsItWas) {
  const std::vector<int> game = Draws(7, 6);
  const std::vector<int> own = Draws(99, 6);

  platform::SRand(7);
  platform::RandStream stream(99);
  std::vector<int> gameDrawn, ownDrawn;
  for (int i = 0; i < 3; ++i) {
    gameDrawn.push_back(platform::Rand());
    platform::DrawFrom use(stream);
    ownDrawn.push_back(platform::Rand());
    // A second use of the stream inside the first draws on from it.
    platform::DrawFrom again(stream);
    ownDrawn.push_back(platform::Rand());
  }
  for (int i = 0; i < 3; ++i) gameDrawn.push_back(platform::Rand());
  EXPECT_EQ(gameDrawn, game) << "the game's draws are the same as without the stream";
  EXPECT_EQ(ownDrawn, own) << "the stream's draws follow on from use to use";

  // Two streams in one another each keep their own place.
  platform::RandStream a(1), b(2);
  {
    platform::DrawFrom useA(a);
    platform::Rand();
    {
      platform::DrawFrom useB(b);
      platform::Rand();
      platform::Rand();
    }
    platform::Rand();
  }
  platform::SRand(1);
  platform::Rand();
  platform::Rand();
  EXPECT_EQ(a.State(), platform::RandState());
  platform::SRand(2);
  platform::Rand();
  platform::Rand();
  EXPECT_EQ(b.State(), platform::RandState());
}
