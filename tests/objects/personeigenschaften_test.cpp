// Person properties: how the range keys and the two ratios give the current values, the
// landing ramp, the written block reading back, and unusable sets falling back safely.
#include "objects/persons/personeigenschaften.h"

#include <gtest/gtest.h>

#include "engine/data/kvnode.h"
#include "support/kv_fixture.h"

namespace {

// Parses the body under a root named PERSONENEIGENSCHAFTEN and builds the set from that node, the
// same way a set read from data would be built.
PersonEigenschaften Read(std::u16string_view body) {
  auto root = ParseBody(body, u"PERSONENEIGENSCHAFTEN");
  return PersonEigenschaften(root.get());
}

}  // namespace

// With no block, every value comes from the built-in set, and both ratios sit at 0.5.
TEST(PersonEigenschaften, BuiltInSetWithoutBlock) {
  PersonEigenschaften p;
  EXPECT_EQ(p.name, u"DEFAULT");
  EXPECT_EQ(p.maxStep, 10);
  EXPECT_EQ(p.size, Vector2(50, 50));
  EXPECT_EQ(p.centre, Vector2(0, -25));
  EXPECT_DOUBLE_EQ(p.walkSpeed, 40.0);
  EXPECT_DOUBLE_EQ(p.runSpeed, 60.0);
  EXPECT_DOUBLE_EQ(p.jumpSpeed, 100.0);
  EXPECT_DOUBLE_EQ(p.fallSpeed[0], 400.0);
  EXPECT_DOUBLE_EQ(p.fallSpeed[1], 100.0);
  EXPECT_DOUBLE_EQ(p.GetSpeedRatio(), 0.5);
  EXPECT_DOUBLE_EQ(p.GetSizeRatio(), 0.5);
}

TEST(PersonEigenschaften, RangesAndRatiosGiveTheCurrentValues) {
  struct Case {
    const char16_t* body;
    int32_t step;
    Vector2 size, centre;
    double walk, run, jump;
  };
  // Second case worked: size ratio 0.25 between (20, 30) and (40, 50) gives (25, 35); centre -10
  // to -30 gives -15; speed ratio 0.75 gives walk 10 + 0.75 * 10 = 17.5, run 35 and jump 60; step
  // 4 + 5 * 0.25 = 5.25 truncates to 5, so the step height follows the size ratio.
  const Case cases[] = {
      // Two SIZE values and three SPEED values fix the values whatever the ratio.
      {u"<SIZE> \"20\" \"30\" <\\SIZE> <SPEED> \"10\" \"20\" \"30\" <\\SPEED> <SIZE_VERH> \"1\" "
       u"<\\SIZE_VERH>",
       10,
       {20, 30},
       {0, -25},
       10,
       20,
       30},
      // Four and six values: the ratios slide between minimum and maximum.
      {u"<SIZE> \"20\" \"30\" \"40\" \"50\" <\\SIZE> <CENTER> \"0\" \"-10\" \"0\" \"-30\" <\\CENTER>"
       u"<SPEED> \"10\" \"20\" \"30\" \"20\" \"40\" \"70\" <\\SPEED> <MAX_STEP_SIZE> \"4\" \"9\" "
       u"<\\MAX_STEP_SIZE>"
       u"<SIZE_VERH> \"0.25\" <\\SIZE_VERH> <SPEED_VERH> \"0.75\" <\\SPEED_VERH>",
       5,
       {25, 35},
       {0, -15},
       17.5,
       35,
       60},
      // The step height truncates towards zero: 4 + 5 * 0.5 = 6.5.
      {u"<MAX_STEP_SIZE> \"4\" \"9\" <\\MAX_STEP_SIZE>", 6, {50, 50}, {0, -25}, 40, 60, 100},
      // One step value sets both ends; fewer SPEED values leave the later speeds alone.
      {u"<MAX_STEP_SIZE> \"3\" <\\MAX_STEP_SIZE> <SPEED> \"12\" <\\SPEED>",
       3,
       {50, 50},
       {0, -25},
       12,
       60,
       100},
      // Five SPEED values: the fifth sets only the run maximum.
      {u"<SPEED> \"10\" \"20\" \"30\" \"30\" \"40\" <\\SPEED> <SPEED_VERH> \"1\" <\\SPEED_VERH>",
       10,
       {50, 50},
       {0, -25},
       30,
       40,
       30},
  };
  for (const Case& c : cases) {
    // The bodies are UTF-16 and cannot be streamed into the trace, so each case is told apart by
    // its body's length.
    SCOPED_TRACE(std::u16string(c.body).size());
    PersonEigenschaften p = Read(c.body);
    EXPECT_EQ(p.maxStep, c.step);
    EXPECT_EQ(p.size, c.size);
    EXPECT_EQ(p.centre, c.centre);
    EXPECT_DOUBLE_EQ(p.walkSpeed, c.walk);
    EXPECT_DOUBLE_EQ(p.runSpeed, c.run);
    EXPECT_DOUBLE_EQ(p.jumpSpeed, c.jump);
  }
}

TEST(PersonEigenschaften, SettingRatiosLaterMovesTheCurrentValues) {
  PersonEigenschaften p = Read(
      u"<SPEED> \"10\" \"20\" \"30\" \"20\" \"40\" \"70\" <\\SPEED>"
      u"<SIZE> \"20\" \"30\" \"40\" \"50\" <\\SIZE>");
  // Jump runs from 30 to 70, so ratio 0 gives the minimum and ratio 1 the maximum; the current
  // values are recomputed at once, without reading the block again.
  p.SetSpeedRatio(0.0);
  EXPECT_DOUBLE_EQ(p.jumpSpeed, 30.0);
  p.SetSpeedRatio(1.0);
  EXPECT_DOUBLE_EQ(p.jumpSpeed, 70.0);
  p.SetSizeRatio(1.0);
  EXPECT_EQ(p.size, Vector2(40, 50));
  EXPECT_DOUBLE_EQ(p.GetSpeedRatio(), 1.0);
  EXPECT_DOUBLE_EQ(p.GetSizeRatio(), 1.0);
}

TEST(PersonEigenschaften, LandingDamageRamp) {
  // The ramp is linear from (200, 1) to (300, 25) and gives nothing at or below 200. 250 is the
  // midpoint and costs 13; 400 extrapolates to 1 + 2 * 24 = 49, because speeds above the upper end
  // are not capped.
  PersonEigenschaften p;  // 200 .. 300 pixels per second give 1 .. 25
  const struct {
    double speed, damage;
  } cases[] = {{0, 0}, {199.9, 0}, {200, 0}, {250, 13}, {300, 25}, {400, 49}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(p.LandingDamage(c.speed), c.damage) << c.speed;

  // A ramp read from the block: 125 lies halfway between 100 and 150, so it costs halfway between
  // 0 and 10, which is 5.
  PersonEigenschaften q = Read(
      u"<AUFKLATSCH_SPEED> \"100\" \"150\" <\\AUFKLATSCH_SPEED>"
      u"<AUFKLATSCH_SCHADEN> \"0\" \"10\" <\\AUFKLATSCH_SCHADEN>");
  EXPECT_DOUBLE_EQ(q.LandingDamage(125), 5.0);
}

TEST(PersonEigenschaften, WrittenBlockReadsBackTheSameSet) {
  PersonEigenschaften p = Read(
      u"<NAME> \"Flink\" <\\NAME> <SIZE> \"20\" \"30\" \"40\" \"50\" <\\SIZE>"
      u"<CENTER> \"1\" \"-10\" \"2\" \"-30\" <\\CENTER> <SPEED> \"10\" \"20\" \"30\" \"20\" \"40\" \"70\" "
      u"<\\SPEED>"
      u"<FALLSPEED> \"300\" \"50\" <\\FALLSPEED> <AUFKLATSCH_SPEED> \"150\" \"250\" <\\AUFKLATSCH_SPEED>"
      u"<AUFKLATSCH_SCHADEN> \"2\" \"30\" <\\AUFKLATSCH_SCHADEN> <MAX_STEP_SIZE> \"4\" \"9\" "
      u"<\\MAX_STEP_SIZE>"
      u"<SIZE_VERH> \"0.25\" <\\SIZE_VERH> <SPEED_VERH> \"0.75\" <\\SPEED_VERH>");
  KVNode block(u"PERSONENEIGENSCHAFTEN");
  p.Write(&block);

  std::vector<std::u16string> keys;
  for (const auto& child : block.Children()) keys.push_back(child->Name());
  // Write emits each key once, in this fixed order, including the two ratios, so reading the block
  // back restores the current values as well as the ranges.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"NAME", u"SIZE", u"CENTER", u"SPEED", u"FALLSPEED",
                                               u"AUFKLATSCH_SPEED", u"AUFKLATSCH_SCHADEN", u"MAX_STEP_SIZE",
                                               u"SIZE_VERH", u"SPEED_VERH"}));
  // The index picks a value within a key. The step height is written as an integer, and speeds are
  // written with six decimals; index 3 of SPEED is the walk maximum.
  EXPECT_EQ(block.Find(u"MAX_STEP_SIZE", 1)->Text(), u"9");
  EXPECT_EQ(block.Find(u"SPEED", 3)->Text(), u"20.000000");

  // The block goes through text and is parsed again, so the check also covers the number
  // formatting.
  auto reread = ParseKVText(WriteKVText(block));
  PersonEigenschaften q(reread.get());
  EXPECT_EQ(q.name, u"Flink");
  EXPECT_EQ(q.maxStep, p.maxStep);
  EXPECT_EQ(q.size, p.size);
  EXPECT_EQ(q.centre, p.centre);
  EXPECT_DOUBLE_EQ(q.walkSpeed, p.walkSpeed);
  EXPECT_DOUBLE_EQ(q.runSpeed, p.runSpeed);
  EXPECT_DOUBLE_EQ(q.jumpSpeed, p.jumpSpeed);
  EXPECT_DOUBLE_EQ(q.fallSpeed[0], 300.0);
  // Both sets are compared at 200, the written ramp's lower speed, rather than by reading the
  // ramp's fields directly.
  EXPECT_DOUBLE_EQ(q.LandingDamage(200), p.LandingDamage(200));
  EXPECT_DOUBLE_EQ(q.GetSizeRatio(), 0.25);
  EXPECT_DOUBLE_EQ(q.GetSpeedRatio(), 0.75);
}

TEST(PersonEigenschaften, UnusableRangesKeepTheirDefaultsWithAMessage) {
  const PersonEigenschaften defaults;
  enum Field { kSize, kStep, kWalk, kRun, kLanding };
  struct Case {
    const char16_t* body;
    const char* message;
    Field field;
  };
  // Each body breaks one rule: a zero size, a minimum above its maximum, a negative walk speed, a
  // run maximum below the run minimum, a reversed or negative step, and a landing ramp with no
  // width.
  const Case cases[] = {
      {u"<SIZE> \"0\" \"30\" <\\SIZE>", "SIZE", kSize},
      {u"<SIZE> \"40\" \"50\" \"20\" \"30\" <\\SIZE>", "SIZE", kSize},
      {u"<SPEED> \"-10\" \"20\" \"30\" <\\SPEED>", "walk", kWalk},
      {u"<SPEED> \"10\" \"20\" \"30\" \"20\" \"10\" \"70\" <\\SPEED>", "run", kRun},
      {u"<MAX_STEP_SIZE> \"9\" \"4\" <\\MAX_STEP_SIZE>", "MAX_STEP_SIZE", kStep},
      {u"<MAX_STEP_SIZE> \"-3\" <\\MAX_STEP_SIZE>", "MAX_STEP_SIZE", kStep},
      {u"<AUFKLATSCH_SPEED> \"300\" \"300\" <\\AUFKLATSCH_SPEED>", "AUFKLATSCH_SPEED", kLanding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Capture starts before the set is read, because the messages are written while the block is
    // parsed.
    testing::internal::CaptureStderr();
    PersonEigenschaften p = Read(std::u16string(u"<NAME> \"Kaputt\" <\\NAME>") + c.body);
    std::string err = testing::internal::GetCapturedStderr();
    // Each message names the set and the key or speed that failed, and only that field falls back
    // to its default.
    EXPECT_NE(err.find("Kaputt"), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    switch (c.field) {
      case kSize:
        EXPECT_EQ(p.size, defaults.size);
        break;
      case kStep:
        EXPECT_EQ(p.maxStep, defaults.maxStep);
        break;
      case kWalk:
        EXPECT_DOUBLE_EQ(p.walkSpeed, defaults.walkSpeed);
        break;
      case kRun:
        EXPECT_DOUBLE_EQ(p.runSpeed, defaults.runSpeed);
        break;
      case kLanding:
        // A rejected landing ramp leaves the built-in one in force, where 300 costs 25.
        EXPECT_DOUBLE_EQ(p.LandingDamage(300), 25.0);
        break;
    }
  }
  // A key with too few values is absent, quietly.
  testing::internal::CaptureStderr();
  // SIZE has one value and CENTER none. Both are treated as missing keys, so no message is written
  // and the defaults stay.
  PersonEigenschaften p = Read(u"<SIZE> \"20\" <\\SIZE> <CENTER> <\\CENTER>");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(p.size, defaults.size);
  EXPECT_EQ(p.centre, defaults.centre);
}
