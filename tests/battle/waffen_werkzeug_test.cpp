// The placing and switching tools fired from a worm on a small ASCII-art world: teleporter
// chains of one to three gates, the teleport's two animations (and none), the worm switch,
// the shield turning a shell, and effects that start at the turn's end.
#include "battle/weapons/waffen_werkzeug.h"

#include "battle/weapon_world.h"
#include "engine/animation/animation.h"
#include "engine/animation/animationmanager.h"
#include "objects/fields/kraftfeldliste.h"
#include "objects/fields/teleporterliste.h"
#include "platform/text.h"
#include "posteffects/posteffectinstance.h"
#include "posteffects/posteffectlibrary.h"

namespace {

using weapon_test::WeaponWorld;

// Fixture that adds three things to the battle world: a zero-gravity particle type "Tor", a
// teleporter type "Beamer" built on it, and a push field "Schild" that acts on particle type 2.
class ToolTest : public WeaponWorld {
 protected:
  // The teleporter body names the particle type "Tor" and loads with the particle list as its
  // source, so the Type call comes before the Load.
  void SetUp() override {
    WeaponWorld::SetUp();
    Type(
        u"<NAME> \"Tor\" <\\NAME> <GRAVITATION> \"0\" <\\GRAVITATION> <SIZE> \"20\" \"40\" \"0\" \"0\" "
        u"<\\SIZE>");
    auto gates = ParseBody(
        u"<COLORS> \"FFFF0000\" \"FF0000FF\" <\\COLORS>"
        u"<TELEPORTER> <PARTIKEL_INFO> \"Tor\" <\\PARTIKEL_INFO> <NAME> \"Beamer\" <\\NAME> <\\TELEPORTER>",
        u"TELEPORTER");
    globals->GetTeleporterListe()->Load(gates.get(),
                                        LoadSources{globals->GetPartikelListe(), nullptr, nullptr, nullptr});
    auto fields = ParseBody(
        u"<SCHUBS_KRAFTFELD> <NAME> \"Schild\" <\\NAME> <RADIUS> \"0\" \"30\" \"0\" \"40\" <\\RADIUS>"
        u"  <TYPEN> \"2\" <\\TYPEN> <REIBUNG> \"0\" <\\REIBUNG> <ROUND> \"1\" \"1\" <\\ROUND> "
        u"<\\SCHUBS_KRAFTFELD>",
        u"KRAFTFELDER");
    globals->GetKraftfeldListe()->Create(fields.get(),
                                         LoadSources{globals->GetPartikelListe(), nullptr, nullptr, nullptr});
  }
  // The base TearDown resets globals, which owns both lists, so the gates and fields are cleared
  // first.
  void TearDown() override {
    globals->GetTeleporterListe()->Clear();
    globals->GetKraftfeldListe()->Clear();
    WeaponWorld::TearDown();
  }
  // Each frame of picture "0" lasts 0.1 s at SPEED 10, so 3 frames play for 0.3 s, or about 30
  // steps of the 0.01 s frame timer.
  void AddAnimation(const std::u16string& name, int frames, bool once) {
    // Frames without pictures: only the timing matters here. Without MAXFRAMES it has no
    // pass limit and never finishes.
    AnimationManager& animations = *globals->GetAnimationManager();
    std::u16string body = u"<NAME> \"" + name + u"\" <\\NAME> <SPEED> \"10\" <\\SPEED> <FRAMES>";
    for (int i = 0; i < frames; ++i) body += u" \"0\"";
    body += u" <\\FRAMES>";
    // With once, CLAMP and MAXFRAMES equal to the frame count end the animation after one pass.
    // For example, frames 3 gives <MAXFRAMES> "3".
    if (once)
      body += u"<PLAY_TYP> \"CLAMP\" <\\PLAY_TYP> <MAXFRAMES> \"" +
              platform::Utf8ToU16(std::to_string(frames)) + u"\" <\\MAXFRAMES>";
    animations.AddAnimation(
        std::make_unique<Animation>(ParseBody(body, u"ANIMATION").get(), nullptr, animations));
  }
};

// Each row sets the chain length (MAX_TELEPORTERS) and the clicks made after firing. It then
// checks how many gates are placed or still pending, whether the tool still places gates, and how
// many uses were counted.
TEST_F(ToolTest, BeamerChainsCloseAtTheirLengthOnTheActionKeyOrAtTheTurnsEnd) {
  TeleporterListe& gates = *globals->GetTeleporterListe();
  const struct {
    int chain, clicks;
    bool action;  // the action key after the clicks
    size_t placedAfter, pendingAfter;
    bool activeAfter;
    int uses;
  } cases[] = {
      {1, 1, false, 1, 0, false, 1},  // a chain of one closes at the first click
      {2, 2, false, 2, 0, false, 1},  // the second click completes it
      {3, 2, false, 0, 2, true, 0},   // one more to go
      {4, 2, true, 2, 0, false, 1},   // the action key closes a chain of two
      {3, 1, true, 0, 1, true, 0},    // ... but not of one
      {3, 3, true, 3, 0, false, 1},   // after the chain closed, the key counts no second use
  };
  for (const auto& c : cases) {
    // chain*10+clicks names the row; for example, 32 is a chain of three with two clicks. The six
    // rows give six distinct values.
    SCOPED_TRACE(c.chain * 10 + c.clicks);
    // Gates left from the previous row would otherwise add to this row's counts.
    gates.Clear();
    auto& beamer =
        Make<Beamer>(u"BEAMER", u"<TELEPORTER_NAME> \"Beamer\" <\\TELEPORTER_NAME> <MAX_TELEPORTERS> \"" +
                                    platform::Utf8ToU16(std::to_string(c.chain)) + u"\" <\\MAX_TELEPORTERS>");
    EXPECT_TRUE(beamer.TakesSteering());
    // A click before Fire must place nothing, so it is made while the tool is not yet active.
    beamer.OnClick({10.0f, 10.0f});
    EXPECT_TRUE(gates.GetPending().empty()) << "no gate before the tool is fired";
    ASSERT_EQ(Fire({50.0f, 120.0f}, {1.0f, 0.0f}), 1);
    EXPECT_TRUE(beamer.IsActive());
    // The clicks go at x = 60, 140, 220 on row 100, above the ground that starts at row 150.
    for (int i = 0; i < c.clicks; ++i) beamer.OnClick({60.0f + 80.0f * float(i), 100.0f});
    if (c.action) beamer.OnAction();
    EXPECT_EQ(gates.GetPlaced().size(), c.placedAfter);
    EXPECT_EQ(gates.GetPending().size(), c.pendingAfter);
    EXPECT_EQ(beamer.IsActive(), c.activeAfter);
    EXPECT_EQ(beamer.GetUsesThisTurn(), c.uses);
    // The gates of a group are linked with each other and stand where they were put.
    const auto& group = c.placedAfter ? gates.GetPlaced() : gates.GetPending();
    for (size_t i = 0; i < group.size(); ++i)
      EXPECT_EQ(*group[i]->GetPosition(), Vector2(60.0f + 80.0f * float(i), 100.0f));
    // The turn's end closes whatever is pending and ends placing.
    active->NewTurn();
    EXPECT_TRUE(gates.GetPending().empty());
    // After the turn ends, every clicked gate is placed. For example, chain 3 with one click and
    // the action key leaves one pending gate, and the new turn turns it into a placed group of
    // one.
    EXPECT_EQ(gates.GetPlaced().size(), size_t(c.clicks));
    EXPECT_FALSE(beamer.IsActive());
  }
  // Starting a new game must also drop the gates that were placed in earlier rounds.
  active->ResetForGame();
  EXPECT_TRUE(gates.GetPlaced().empty()) << "a new game round starts without gates";
}

// Because the fixture's language file maps each key to its own name, the expected texts show the
// keys. The gate count is appended to TELEPORTER_REST: 2 after one of three gates, 1 after two,
// and then CANCEL appears. Passing false gives only the TEXT_ID line.
TEST_F(ToolTest, BeamerDescriptionCountsTheGatesLeft) {
  auto& beamer = Make<Beamer>(u"BEAMER",
                              u"<TEXT_ID> \"W\" <\\TEXT_ID> <TELEPORTER_NAME> \"Beamer\" "
                              u"<\\TELEPORTER_NAME> <MAX_TELEPORTERS> \"3\" <\\MAX_TELEPORTERS>");
  EXPECT_EQ(*beamer.DescriptionText(true), u"W\nTELEPORTER_START");
  Fire({50.0f, 120.0f}, {1.0f, 0.0f});
  beamer.OnClick({60.0f, 100.0f});
  EXPECT_EQ(*beamer.DescriptionText(true), u"W\nTELEPORTER_REST2");
  beamer.OnClick({140.0f, 100.0f});
  EXPECT_EQ(*beamer.DescriptionText(true), u"W\nTELEPORTER_REST1\nTELEPORTER_CANCEL");
  EXPECT_EQ(*beamer.DescriptionText(false), u"W\n");
}

TEST_F(ToolTest, BeamerOfAnUnknownGateTypeCannotBeFired) {
  // Stderr is captured so the test can check that creating the tool reported the unknown gate type
  // "Nichts".
  testing::internal::CaptureStderr();
  auto& beamer = Make<Beamer>(u"BEAMER", u"<TELEPORTER_NAME> \"Nichts\" <\\TELEPORTER_NAME>");
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(beamer.IsUsable());
  EXPECT_EQ(Fire({50.0f, 120.0f}, {1.0f, 0.0f}), 0);
}

// Both animations are set to play once: AUS lasts 0.3 s and EIN 0.2 s. Two uses per round allow
// two teleports in one turn.
TEST_F(ToolTest, TeleportPlaysTheLeavingAnimationMovesTheWormThenPlaysTheArrivingOneEveryUse) {
  AddAnimation(u"AUS", 3, true);  // 0.3 s
  AddAnimation(u"EIN", 2, true);  // 0.2 s
  auto& teleport = Make<Teleport>(u"TELEPORT",
                                  u"<ANI_START> \"AUS\" <\\ANI_START> <ANI_ENDE> \"EIN\" <\\ANI_ENDE>"
                                  u"<USES_PER_ROUND> \"2\" <\\USES_PER_ROUND>");
  EXPECT_TRUE(teleport.NeedsTarget());
  const Vector2 home = *shooter->GetPosition();
  for (int use = 0; use < 2; ++use) {
    SCOPED_TRACE(use);
    const Vector2 target(100.0f + 50.0f * float(use), 60.0f);
    ASSERT_EQ(Fire({50.0f, 120.0f}, {1.0f, 0.0f}, target), 1);
    EXPECT_EQ(teleport.GetPhase(), 0);
    int frames = 0;
    // During the leaving phase the worm stays where it was: at home on the first use, and at the
    // first target (100, 60) on the second. The 100-frame cap stops a phase that never ends.
    while (teleport.GetPhase() == 0 && frames < 100) {
      EXPECT_EQ(*shooter->GetPosition(), use ? Vector2(100.0f, 60.0f) : home);
      Frame();
      ++frames;
    }
    // The 0.3 s leaving animation at 0.01 s per frame gives about 30 frames.
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_EQ(*shooter->GetPosition(), target);
    // The arriving animation plays again on the second use too.
    frames = 0;
    // Only the weapon is stepped here, not the particles, so the loop counts the arriving
    // animation alone: about 20 steps for 0.2 s.
    while (teleport.IsActive() && frames < 100) {
      active->Update(0.01);
      ++frames;
    }
    EXPECT_NEAR(frames, 20, 1);
    EXPECT_EQ(teleport.GetUsesThisTurn(), use + 1);
  }
}

TEST_F(ToolTest, TeleportWithoutEndingAnimationsMovesAtOnce) {
  // This animation has no MAXFRAMES, so it never finishes.
  AddAnimation(u"KREISEND", 3, false);  // loops: it never finishes
  for (const char16_t* keys :
       {u"", u"<ANI_START> \"KREISEND\" <\\ANI_START> <ANI_ENDE> \"KREISEND\" <\\ANI_ENDE>"}) {
    // Make replaces the weapon in each pass, so the use count starts from zero both times.
    auto& teleport = Make<Teleport>(u"TELEPORT", keys);
    *shooter->GetPosition() = Vector2(50.0f, 149.0f);
    ASSERT_EQ(Fire({50.0f, 120.0f}, {1.0f, 0.0f}, {200.0f, 100.0f}), 1);
    // Both with no animation keys and with the looping animation, the worm is at the target as
    // soon as Fire returns.
    EXPECT_EQ(*shooter->GetPosition(), Vector2(200.0f, 100.0f));
    EXPECT_FALSE(teleport.IsActive());
    EXPECT_EQ(teleport.GetUsesThisTurn(), 1);
  }
}

TEST_F(ToolTest, SwitchOpensWormSwitchingForTheTurnWithoutSpendingIt) {
  auto& tool = Make<SwitchWorm>(u"SWITCHWORM", u"");
  ASSERT_EQ(Fire({50.0f, 120.0f}, {1.0f, 0.0f}), 1);
  // The test checks that firing opens worm switching for the turn, while the use count stays at
  // zero.
  EXPECT_TRUE(turn.switchOpen);
  EXPECT_EQ(tool.GetUsesThisTurn(), 0);
  EXPECT_TRUE(tool.CanFire(*shooter)) << "the worm may still act after switching";
  active->NewTurn();
  EXPECT_FALSE(turn.switchOpen);
  EXPECT_EQ(tool.GetAmmoForTeam(own), 0) << "one unit for the turn it was used in";
}

// USES_PER_ROUND 3 lets the three armed fires below happen in one turn. USES_PER_GAME -1 is the
// same value the post-effect test uses.
TEST_F(ToolTest, ShieldStandsAtTheTargetForItsRoundsAndTurnsAShell) {
  auto& shield = Make<Schild>(u"SCHILD",
                              u"<SCHILDNAME> \"Schild\" <\\SCHILDNAME> <USES_PER_GAME> \"-1\" "
                              u"<\\USES_PER_GAME> <USES_PER_ROUND> \"3\" <\\USES_PER_ROUND>");
  KraftfeldListe& fields = *globals->GetKraftfeldListe();
  const struct {
    double arm;
    double limit;
  } cases[] = {{0.3, 2.0}, {3.0, 4.0}, {2.7, 3.0}};
  for (const auto& c : cases) {
    shield.Arm(c.arm);
    EXPECT_EQ(shield.GetStateByte(), 1);
    ASSERT_EQ(Fire({50.0f, 120.0f}, {1.0f, 0.0f}, {200.0f, 100.0f}), 1);
    EXPECT_DOUBLE_EQ(fields.GetActive().back()->GetRoundLimit(), c.limit) << c.arm;
  }
  EXPECT_EQ(*fields.GetActive().back()->GetPosition(), Vector2(200.0f, 100.0f));
  // After the loop, the busy time the shield leaves for the turn is 2.0 s.
  EXPECT_DOUBLE_EQ(turn.busyTime, 2.0);
  fields.Clear();

  // A shell flying right at the shield's centre turns back at its outer circle.
  shield.Arm(1.0);
  // The loop spent the three uses of this round, so a new turn comes before the next fire.
  active->NewTurn();
  ASSERT_EQ(Fire({50.0f, 120.0f}, {1.0f, 0.0f}, {200.0f, 100.0f}), 1);
  // Particle type 2 matches the field's TYPEN. Zero gravity keeps the shell on row 100, straight
  // at the centre of the field.
  const PartikelInfo* shellType = Type(
      u"<NAME> \"Geschoss\" <\\NAME> <GRAVITATION> \"0\" <\\GRAVITATION> <PARTIKELTYP> \"2\" "
      u"<\\PARTIKELTYP>");
  // The shell starts 100 px left of the field at 200 px/s to the right, so without the field it
  // would reach the centre within the 100 particle updates.
  const Vector2 start(100.0f, 100.0f), speed(200.0f, 0.0f);
  auto shell = std::make_unique<Partikel>(shellType, &start, &speed, 0xFFFFFFFF, 0);
  Partikel* flying = shell.get();
  globals->GetPartikelListe()->Add(std::move(shell));
  float nearest = 1e9f;
  for (int i = 0; i < 100; ++i) {
    globals->GetPartikelListe()->Update();
    // nearest records how close the shell comes to the field's centre line x = 200 over all
    // updates.
    nearest = std::min(nearest, std::abs(flying->GetPosition()->x - 200.0f));
  }
  EXPECT_LT(flying->GetSpeed()->x, 0.0f) << "turned back";
  EXPECT_GT(nearest, 35.0f) << "it never got inside";

  // Each use adds one field; a new game round removes them.
  active->ResetForGame();
  EXPECT_TRUE(fields.GetActive().empty());
}

TEST_F(ToolTest, ShieldOfAnUnknownFieldCountsNoUse) {
  testing::internal::CaptureStderr();
  auto& shield = Make<Schild>(u"SCHILD", u"<SCHILDNAME> \"Nichts\" <\\SCHILDNAME>");
  // The error text is read and discarded so it does not reach the test output.
  testing::internal::GetCapturedStderr();
  // Calling Fire directly gives its return value: 0 when the field name "Nichts" is unknown.
  EXPECT_EQ(shield.Fire(*shooter, {50.0f, 120.0f}, {1.0f, 0.0f}, 1.0, {200.0f, 100.0f}), 0);
  EXPECT_EQ(shield.GetUsesThisTurn(), 0);
  EXPECT_TRUE(globals->GetKraftfeldListe()->GetActive().empty());
}

TEST_F(ToolTest, EffectsOfAUseStartAtTheTurnsEndAndLastTheirRounds) {
  auto library = ParseBody(
      u"<POSTEFFECT_INSTANZ> <NAME> \"A\" <\\NAME> <TIMER_PARAMS> \"0\" \"0\" <\\TIMER_PARAMS>"
      u"  <ROUND_PARAMS> \"1\" \"1\" <\\ROUND_PARAMS> <\\POSTEFFECT_INSTANZ>"
      u"<POSTEFFECT_INSTANZ> <NAME> \"B\" <\\NAME> <TIMER_PARAMS> \"0\" \"0\" <\\TIMER_PARAMS>"
      u"  <ROUND_PARAMS> \"1\" \"1\" <\\ROUND_PARAMS> <\\POSTEFFECT_INSTANZ>",
      u"POSTEFFECTS");
  globals->GetPostEffects()->Load(library.get(), nullptr);
  auto& tool = Make<PostEffectWaffe>(u"POST_EFFECTS",
                                     u"<TEXT_ID> \"W\" <\\TEXT_ID> <USES_PER_GAME> \"-1\" "
                                     u"<\\USES_PER_GAME> <EFFECT_INSTANZ> \"A\" \"Keins\" \"B\" "
                                     u"<\\EFFECT_INSTANZ>");
  // Of the three names "A", "Keins" and "B", only the two found in the loaded library become
  // instances.
  ASSERT_EQ(tool.GetInstances().size(), 2u) << "unknown names are left out";
  EXPECT_EQ(tool.GetRounds(), 1);
  // Arming with 2.9 raises the rounds from 1 to 2, and the instances take 2 as their round limit.
  tool.Arm(2.9);
  EXPECT_EQ(tool.GetRounds(), 2);
  EXPECT_EQ(*tool.DescriptionText(true), u"W\nRUNDEN 2");
  for (const auto& instance : tool.GetInstances()) EXPECT_EQ(instance->GetRoundLimit(), 2);

  ASSERT_EQ(Fire({50.0f, 120.0f}, {1.0f, 0.0f}), 1);
  // A use of this tool leaves the turn busy for 1.0 s.
  EXPECT_DOUBLE_EQ(turn.busyTime, 1.0);
  // Ten frames within the same turn must not start the effects.
  Frames(10);
  for (const auto& instance : tool.GetInstances()) EXPECT_FALSE(instance->IsActive()) << "not in this turn";
  // The first turn end starts both effects. The second counts one of their two rounds, and the
  // third ends them.
  active->NewTurn();
  for (const auto& instance : tool.GetInstances()) EXPECT_TRUE(instance->IsActive());
  active->NewTurn();
  for (const auto& instance : tool.GetInstances()) EXPECT_TRUE(instance->IsActive()) << "one round counted";
  // Arming while the effects run leaves their limit at 2.
  tool.Arm(5.0);
  for (const auto& instance : tool.GetInstances()) EXPECT_EQ(instance->GetRoundLimit(), 2) << "running: kept";
  active->NewTurn();
  for (const auto& instance : tool.GetInstances()) EXPECT_FALSE(instance->IsActive()) << "two rounds: over";
}

}  // namespace
