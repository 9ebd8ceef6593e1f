// The battle moments of the object tests drawn on OpenGL offscreen through the battle's own
// drawing pass and post effects, written beside the build for looking at: a worm and two
// gates before and after it is sent through (a gate shows from its first frame on), a shield
// with a rocket turned off it, a poisoned worm's turn (the wobble moves the picture against
// the same frame without it), a crate sailing down after a turn passed to the other team, a
// splash and a cloud of gas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "battle/camera/cameramanager.h"
#include "battle/display/levelrender.h"
#include "battle_moments.h"
#include "engine/graphics/apigraphics.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "objects/bonus/bonussettings.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/text.h"
#include "support/gl_engine.h"
#include "support/menu_battle.h"

namespace {

using namespace battle_moments;

class Camera {
 public:
  Camera(HeadlessBattle& battle, LevelRenderer& renderer) : m_battle(battle), m_renderer(renderer) {}
  // The frame centred on the point, through the post effects when any are on; written as
  // `name` beside the build.
  std::vector<uint32_t> Shoot(const char* name, const Vector2& centre) {
    m_battle.Globals().GetCamera()->SetView(ViewRect{centre.x - 512.0f, centre.y - 384.0f, 1024.0f, 768.0f});
    platform::GraphicsDevice* device = m_battle.Context().graphics->GetDevice();
    device->Clear(platform::kClearTarget | platform::kClearZBuffer | platform::kClearStencil, 0xFF000000,
                  1.0f, 0);
    PostEffectLibrary* effects = m_battle.Globals().GetPostEffects();
    effects->SetLevel(&m_renderer);
    if (effects->HasActiveEffects()) {
      effects->RenderActive();
    } else if (device->BeginScene()) {
      m_renderer.RenderPass();
      device->EndScene();
    }
    std::vector<uint32_t> pixels = device->ReadPixels();
    WritePngBesideBuild(name, pixels, 1024, 768);
    return pixels;
  }

 private:
  HeadlessBattle& m_battle;
  LevelRenderer& m_renderer;
};

TEST(BattleMoments, GatesShieldPoisonAndCratesAsTheyAreSeen) {
  HeadlessBattle battle(IdleBattle(7, 20.0, true));
  ASSERT_TRUE(battle.Start()) << platform::U16ToUtf8(battle.Result().error);
  LevelRenderer renderer(&battle.Context(), &battle.Globals(), nullptr, nullptr);
  Camera camera(battle, renderer);
  Level& level = battle.GetLevel();
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return level.GetActiveWorm() != nullptr; }));
  StepUntil(battle, 100, [] { return false; });

  // Gates at the worm and 400 pixels away.
  Worm* worm = level.GetActiveWorm();
  const Vector2 start = *worm->GetPosition();
  const Vector2 far = start + Vector2(start.x < 0.0f ? 400.0f : -400.0f, -200.0f);
  ASSERT_TRUE(PlaceGates(battle, {start + Vector2(0.0f, -30.0f), far}));
  const Vector2 middle = (start + far) * 0.5f;
  camera.Shoot("battle_gates_before.png", middle);
  StepUntil(battle, 60, [] { return false; });
  camera.Shoot("battle_gates_after.png", middle);
  // The worm stands in the partner gate (gates draw over worms).
  Teleporter* partner = battle.Globals().GetTeleporterListe()->GetPlaced()[1].get();
  EXPECT_NEAR(worm->GetPosition()->x, partner->GetPosition()->x, 1.0f);

  // A shield high above, a rocket turning off it.
  const Vector2 shieldAt = *worm->GetPosition() + Vector2(0.0f, -320.0f);
  ASSERT_NE(RaiseShield(battle, shieldAt), nullptr);
  FireRocket(battle, shieldAt - Vector2(220.0f, 0.0f), {600.0f, 0.0f});
  StepUntil(battle, 30, [] { return false; });
  camera.Shoot("battle_shield.png", shieldAt);

  // The waiting team breathes gas; in its turn its worm's view sways.
  Mannschaft* playing = level.GetActiveTeam();
  Mannschaft* poisoned = battle.Teams()[0] == playing ? battle.Teams()[1] : battle.Teams()[0];
  GasAt(battle, *poisoned);
  ASSERT_TRUE(StepUntil(battle, 4000, [&] { return level.GetActiveTeam() == poisoned; }));
  StepUntil(battle, 150, [] { return false; });
  MyPostEffect* wobble = ListedWobble(battle);
  ASSERT_NE(wobble, nullptr);
  const Vector2 seen = *level.GetActiveWorm()->GetPosition() + Vector2(0.0f, -150.0f);
  const std::vector<uint32_t> swaying = camera.Shoot("battle_poisoned.png", seen);
  PostEffectLibrary& effects = *battle.Globals().GetPostEffects();
  effects.DeactivateEffect(wobble);
  const std::vector<uint32_t> steady = camera.Shoot("battle_poisoned_steady.png", seen);
  effects.ActivateEffect(wobble);
  size_t moved = 0;
  for (size_t i = 0; i < swaying.size(); ++i) moved += swaying[i] != steady[i];
  EXPECT_GT(moved, swaying.size() / 10) << "the wobble moves the picture";

  // Crates at the next turn changes, sailing down.
  BonusSettings& crates = *battle.Globals().GetBonusSettings();
  const size_t before = crates.GetCurrent().droppedIds.size();
  ASSERT_TRUE(StepUntil(battle, 20000, [&] { return crates.GetCurrent().droppedIds.size() > before; }));
  StepUntil(battle, 250, [] { return false; });
  Objekt* crate = battle.Globals().FindObject(crates.GetCurrent().droppedIds.back());
  ASSERT_NE(crate, nullptr);
  camera.Shoot("battle_crate.png", *crate->GetPosition() + Vector2(0.0f, 200.0f));
  effects.SetLevel(nullptr);
}

// The menu level's depth of field blurring the background: the battle writes each part's key
// into the captured picture's alpha as it draws (the background layers', the game layers' and
// the sky's), and draws the backdrop and the background layers at a half or a quarter of the
// size, which moves the picture a little there and nowhere much; once the effects have
// stepped down, at a quarter where they would be at half.
TEST(BattleMoments, TheDepthOfFieldsKeyAndTheReducedBackgroundAsTheyAreDrawn) {
  HeadlessBattle battle(IdleBattle(7, 20.0, true));
  ASSERT_TRUE(battle.Start()) << platform::U16ToUtf8(battle.Result().error);
  LevelRenderer renderer(&battle.Context(), &battle.Globals(), nullptr, nullptr);
  Level& level = battle.GetLevel();
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return level.GetActiveWorm() != nullptr; }));
  PostEffectLibrary& effects = *battle.Globals().GetPostEffects();
  ASSERT_NE(effects.GetDepthOfField(), nullptr);
  effects.SetLevel(&renderer);
  // Zoomed in: a blur that shows half of the blurred picture over the background layers.
  effects.SetFocalPlane(2.0f);
  effects.UpdateActive(0.01);
  float focal = 0.0f, blur = 0.0f;
  ASSERT_TRUE(effects.DepthOfField(focal, blur));
  // The whole world: the background layers' hills below the sky and the islands.
  const Rect world = battle.Globals().GetWelt()->GetWorldRect();
  battle.Globals().GetCamera()->SetView(
      ViewRect{float(world.left), float(world.top), float(world.Width()), float(world.Height())});
  platform::GraphicsDevice* device = battle.Context().graphics->GetDevice();
  auto frame = [&](float halfFrom, float quarterFrom, std::vector<uint32_t>* keys) {
    renderer.SetHalfBackgroundFrom(halfFrom);
    renderer.SetQuarterBackgroundFrom(quarterFrom);
    // A standing scene's finished picture stays in ORG, with the keys in its alpha; a running
    // one's is handed to the back buffer.
    effects.RenderActive(0xFF000000u, keys != nullptr);
    std::vector<uint32_t> pixels = device->ReadPixels();
    if (keys) {
      EXPECT_TRUE(device->SetRenderTarget(effects.GetRenderData().Org()));
      *keys = device->ReadPixels();
      device->SetRenderTarget(nullptr);
    }
    return pixels;
  };
  std::vector<uint32_t> keys;
  const std::vector<uint32_t> half = frame(0.25f, 0.75f, &keys);
  EXPECT_EQ(renderer.BackgroundDivisor(), 2);
  const std::vector<uint32_t> quarter = frame(0.25f, 0.4f, nullptr);
  EXPECT_EQ(renderer.BackgroundDivisor(), 4);
  const std::vector<uint32_t> whole = frame(0.0f, 0.0f, nullptr);
  EXPECT_EQ(renderer.BackgroundDivisor(), 1);
  // Frames that ran long for three seconds: the effects step down, and the quarter size
  // takes over from the half.
  for (int i = 0; i < 60; ++i) effects.NoteFrameTime(0.05, 0.05);
  ASSERT_GE(effects.DrawStep(), 1);
  const std::vector<uint32_t> stepped = frame(0.25f, 0.75f, nullptr);
  EXPECT_EQ(renderer.BackgroundDivisor(), 4);
  EXPECT_EQ(stepped, quarter) << "stepped down, the background is drawn as at a quarter";
  effects.GetStepDown().Reset();
  WritePngBesideBuild("battle_dof_half.png", half, 1024, 768);
  WritePngBesideBuild("battle_dof_quarter.png", quarter, 1024, 768);
  WritePngBesideBuild("battle_dof_whole.png", whole, 1024, 768);
  std::vector<uint32_t> grey(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) grey[i] = 0xFF000000u | (keys[i] >> 24) * 0x010101u;
  WritePngBesideBuild("battle_dof_keys.png", grey, 1024, 768);
  // The keys of the depth of field's render extra: sky 0, background layers 0x40, game layers
  // and what is in them 0x80.
  size_t sky = 0, background = 0, game = 0;
  for (uint32_t p : keys) {
    const int a = int(p >> 24);
    sky += a <= 2;
    background += std::abs(a - 0x40) <= 2;
    game += std::abs(a - 0x80) <= 2;
  }
  const size_t n = keys.size();
  EXPECT_GT(background, n / 20) << "background layers";
  EXPECT_GT(game, n / 50) << "game layers";
  EXPECT_GT(sky + background + game, n * 8 / 10) << "keys of other kinds, or none";
  // Against the whole-sized background: how many pixels moved, the mean and the largest
  // difference of a channel.
  struct Difference {
    size_t moved = 0;
    double mean = 0.0;
    int largest = 0;
  };
  auto compare = [&](const std::vector<uint32_t>& picture) {
    Difference d;
    uint64_t sum = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
      d.moved += (picture[i] & 0xFFFFFF) != (whole[i] & 0xFFFFFF);
      for (int shift : {16, 8, 0}) {
        const int c = std::abs(int(picture[i] >> shift & 0xFF) - int(whole[i] >> shift & 0xFF));
        sum += uint64_t(c);
        d.largest = std::max(d.largest, c);
      }
    }
    d.mean = double(sum) / double(3 * picture.size());
    return d;
  };
  const Difference halfDiff = compare(half), quarterDiff = compare(quarter);
  std::printf("against the whole-sized background: half mean %.3f largest %d, quarter mean %.3f largest %d\n",
              halfDiff.mean, halfDiff.largest, quarterDiff.mean, quarterDiff.largest);
  EXPECT_GT(halfDiff.moved, 0u) << "the background was drawn at half the size";
  EXPECT_GT(quarterDiff.moved, 0u) << "the background was drawn at a quarter of the size";
  EXPECT_NE(half, quarter);
  for (const std::vector<uint32_t>* picture : {&half, &quarter})
    for (uint32_t p : *picture) ASSERT_EQ(p >> 24, 0xFFu) << "the screen's picture is opaque";
  EXPECT_LT(halfDiff.mean, 3.0) << "soft where the blur softens it anyway";
  EXPECT_LT(quarterDiff.mean, 3.0) << "soft where the blur softens it anyway";
  effects.SetLevel(nullptr);
}

// The background drawn at a reduced size is stretched over the captured picture only where
// the game layers do not paint over it whole: the picture and the keys in its alpha are those
// of the background stretched over all of it (everything drawn) but for a few steps, whatever the capture
// held before, at a half and at a quarter of the size, over the whole world and close to the ground.
TEST(BattleMoments, TheReducedBackgroundIsStretchedOnlyWhereItShows) {
  HeadlessBattle battle(IdleBattle(7, 20.0, true));
  ASSERT_TRUE(battle.Start()) << platform::U16ToUtf8(battle.Result().error);
  LevelRenderer renderer(&battle.Context(), &battle.Globals(), nullptr, nullptr);
  Level& level = battle.GetLevel();
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return level.GetActiveWorm() != nullptr; }));
  PostEffectLibrary& effects = *battle.Globals().GetPostEffects();
  effects.SetLevel(&renderer);
  effects.SetFocalPlane(2.0f);
  effects.UpdateActive(0.01);
  Welt& world = *battle.Globals().GetWelt();
  platform::GraphicsDevice* device = battle.Context().graphics->GetDevice();
  auto frame = [&](bool leaveOut, std::vector<uint32_t>& keys) {
    world.SetLeavesOutHidden(leaveOut);
    // A loud colour, and a key of no kind, left in the capture from before.
    if (platform::Texture* org = effects.GetRenderData().Org(); org && device->SetRenderTarget(org)) {
      device->Clear(platform::kClearTarget, 0x33FF00FFu, 1.0f, 0);
      device->SetRenderTarget(nullptr);
    }
    effects.RenderActive(0xFF000000u);
    std::vector<uint32_t> pixels = device->ReadPixels();
    // Its keys: the same frame of a standing scene, whose finished picture stays in ORG.
    if (platform::Texture* org = effects.GetRenderData().Org(); org && device->SetRenderTarget(org)) {
      device->Clear(platform::kClearTarget, 0x33FF00FFu, 1.0f, 0);
      device->SetRenderTarget(nullptr);
    }
    effects.RenderActive(0xFF000000u, true);
    EXPECT_TRUE(device->SetRenderTarget(effects.GetRenderData().Org()));
    keys = device->ReadPixels();
    device->SetRenderTarget(nullptr);
    return pixels;
  };
  const Rect whole = world.GetWorldRect();
  const Vector2 ground = *level.GetActiveWorm()->GetPosition();
  const ViewRect views[] = {
      {float(whole.left), float(whole.top), float(whole.Width()), float(whole.Height())},
      {ground.x - 512.0f, ground.y - 200.0f, 1024.0f, 768.0f},
  };
  std::vector<uint32_t> unused;
  frame(true, unused);
  for (const ViewRect& view : views) {
    battle.Globals().GetCamera()->SetView(view);
    for (const auto& [quarterFrom, divisor] : {std::pair{0.75f, 2}, std::pair{0.4f, 4}}) {
      renderer.SetHalfBackgroundFrom(0.25f);
      renderer.SetQuarterBackgroundFrom(quarterFrom);
      std::vector<uint32_t> shownKeys, wholeKeys;
      const std::vector<uint32_t> shown = frame(true, shownKeys);
      EXPECT_EQ(renderer.BackgroundDivisor(), divisor);
      const std::vector<uint32_t> stretched = frame(false, wholeKeys);
      EXPECT_EQ(renderer.BackgroundDivisor(), divisor);
      // The pieces are placed as the whole picture's texels, but the driver works out their
      // filter weights from other corners (and the background's own pieces were left out
      // already): a few steps, never what the capture held before.
      int largest = 0, largestKey = 0;
      for (size_t i = 0; i < shown.size(); ++i) {
        for (int shift : {16, 8, 0})
          largest =
              std::max(largest, std::abs(int(shown[i] >> shift & 0xFF) - int(stretched[i] >> shift & 0xFF)));
        largestKey = std::max(largestKey, std::abs(int(shownKeys[i] >> 24) - int(wholeKeys[i] >> 24)));
      }
      EXPECT_LE(largest, 4) << "at 1/" << divisor << " of the size, view at " << view.x << "," << view.y;
      EXPECT_LE(largestKey, 4) << "at 1/" << divisor << " of the size, view at " << view.x << "," << view.y;
    }
  }
  world.SetLeavesOutHidden(true);
  effects.SetLevel(nullptr);
}

// A rocket falling into open water throws up drops and spray, and a gas grenade's cloud rises
// beside a worm: light pixels over the water and green ones over the worm that the frame
// before did not have.
TEST(BattleMoments, ASplashAndAGasCloudAsTheyAreSeen) {
  HeadlessBattle battle(IdleBattle(5, 30.0, true));
  ASSERT_TRUE(battle.Start()) << platform::U16ToUtf8(battle.Result().error);
  LevelRenderer renderer(&battle.Context(), &battle.Globals(), nullptr, nullptr);
  Camera camera(battle, renderer);
  Level& level = battle.GetLevel();
  ASSERT_TRUE(StepUntil(battle, 200, [&] { return level.GetActiveWorm() != nullptr; }));
  StepUntil(battle, 100, [] { return false; });
  battle.Globals().GetPostEffects()->StopLevelEffects();

  // Pixels of a box of the frame (centred on `centre`) that the test takes, counted.
  auto count = [](const std::vector<uint32_t>& pixels, const Vector2& centre, const Vector2& p, int halfX,
                  int top, int bottom, auto&& test) {
    const int cx = int(p.x - centre.x) + 512, cy = int(p.y - centre.y) + 384;
    int n = 0;
    for (int y = std::max(0, cy + top); y < std::min(768, cy + bottom); ++y)
      for (int x = std::max(0, cx - halfX); x < std::min(1024, cx + halfX); ++x) {
        const uint32_t c = pixels[size_t(y) * 1024 + size_t(x)];
        n += test(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF));
      }
    return n;
  };
  auto light = [](int r, int g, int b) { return r > 200 && g > 215 && b > 225; };
  auto green = [](int r, int g, int b) { return g > r + 40 && g > b + 40; };

  const std::optional<Vector2> water = OpenWater(battle);
  ASSERT_TRUE(water);
  const Vector2 view = *water - Vector2(0.0f, 60.0f);
  const std::vector<uint32_t> calm = camera.Shoot("battle_water_calm.png", view);
  FireRocket(battle, *water - Vector2(0.0f, 150.0f), {0.0f, 400.0f});
  ASSERT_TRUE(StepUntil(battle, 100, [&] { return CountParticles(battle.Globals(), u"Wassertropfen") > 0; }));
  StepUntil(battle, 25, [] { return false; });
  const std::vector<uint32_t> splash = camera.Shoot("battle_splash.png", view);
  EXPECT_GT(count(splash, view, *water, 80, -110, -10, light),
            count(calm, view, *water, 80, -110, -10, light) + 30)
      << "drops and spray over the water";

  Mannschaft* playing = level.GetActiveTeam();
  Mannschaft* other = battle.Teams()[0] == playing ? battle.Teams()[1] : battle.Teams()[0];
  const Worm& victim = *other->PlayOrder().front();
  const Vector2 at = *const_cast<Worm&>(victim).GetPosition();
  const std::vector<uint32_t> clear = camera.Shoot("battle_gas_before.png", at);
  GasGrenadeAt(battle.Globals(), victim);
  StepUntil(battle, 120, [] { return false; });
  const std::vector<uint32_t> gas = camera.Shoot("battle_gas.png", at);
  EXPECT_GT(count(gas, at, at, 70, -110, -20, green), count(clear, at, at, 70, -110, -20, green) + 200)
      << "a green cloud over the worm";
  battle.Globals().GetPostEffects()->SetLevel(nullptr);
}

// The first scene's hot-seat battle shows the gates and the shield its weapons put up: the
// frame with them differs from the same frame once they are gone, where they stand.
TEST(BattleMoments, TheFirstScenesBattleShowsGatesAndShields) {
  GlEngine engine;
  ASSERT_TRUE(engine.Ready()) << engine.error;
  MainMenu menu(engine.game, &engine.context);
  ASSERT_NE(menu.GetBattle(), nullptr) << "the menu world (KRUMBOLT_GOB)";
  MyGlobals& game = *engine.game;
  if (PostEffectLibrary* library = game.GetPostEffects()) library->StopLevelEffects();
  auto frames = [&](int n) {
    engine.Step(n, [&] {
      engine.input->Update();
      menu.Update();
    });
  };
  frames(30);
  ASSERT_TRUE(StartMenuBattle(menu, MenuBattle::kOpponent, 7));
  frames(10);
  MenuBattle& battle = *menu.GetBattle();
  ASSERT_TRUE(battle.IsRunning()) << platform::U16ToUtf8(battle.GetError());
  Level& level = battle.GetLevel();
  ASSERT_NE(level.GetActiveWorm(), nullptr);
  frames(200);

  platform::GraphicsDevice* device = engine.graphics->GetDevice();
  Vector2 at = *level.GetActiveWorm()->GetPosition();
  const Vector2 gate = at + Vector2(-150.0f, -60.0f), shield = at + Vector2(150.0f, -150.0f);
  ASSERT_TRUE(PlaceGates(level, game, {gate, at + Vector2(200.0f, -400.0f)}));
  ASSERT_NE(RaiseShield(level, game, shield), nullptr);
  frames(20);
  auto picture = [&](const char* name) {
    game.GetCamera()->SetView(ViewRect{at.x - 512.0f, at.y - 384.0f, 1024.0f, 768.0f});
    menu.Render();
    std::vector<uint32_t> pixels = device->ReadPixels();
    WritePngBesideBuild(name, pixels, 1024, 768);
    return pixels;
  };
  const std::vector<uint32_t> with = picture("menubattle_gates_shield.png");
  const Vector2 gateNow = *game.GetTeleporterListe()->GetPlaced()[0]->GetPosition();
  game.GetTeleporterListe()->Clear();
  game.GetKraftfeldListe()->Clear();
  const std::vector<uint32_t> without = picture("menubattle_without.png");
  // Pixels that changed within a box around a point of the world.
  auto changed = [&](const Vector2& p, int half) {
    const int cx = int(p.x - at.x) + 512, cy = int(p.y - at.y) + 384;
    int n = 0;
    for (int y = std::max(0, cy - half); y < std::min(768, cy + half); ++y)
      for (int x = std::max(0, cx - half); x < std::min(1024, cx + half); ++x)
        n += with[size_t(y) * 1024 + size_t(x)] != without[size_t(y) * 1024 + size_t(x)];
    return n;
  };
  EXPECT_GT(changed(gateNow + Vector2(0.0f, -44.0f), 20), 200) << "the gate shows";
  EXPECT_GT(changed(shield, 70), 2000) << "the shield shows";

  // The waiting team breathes gas: in its turn the scene sways (the level's own effects are
  // off here, so the wobble is the only effect).
  const auto& teams = game.GetWormManager()->PlayingTeams();
  ASSERT_EQ(teams.size(), 2u);
  const Mannschaft* poisoned = teams[0] == level.GetActiveTeam() ? teams[1] : teams[0];
  GasAt(game, *poisoned);
  for (int i = 0; i < 120 && level.GetActiveTeam() != poisoned; ++i) frames(50);
  ASSERT_EQ(level.GetActiveTeam(), poisoned);
  frames(150);
  MyPostEffect* wobble = ListedWobble(game);
  ASSERT_NE(wobble, nullptr);
  at = *level.GetActiveWorm()->GetPosition();
  const std::vector<uint32_t> swaying = picture("menubattle_poisoned.png");
  PostEffectLibrary& effects = *game.GetPostEffects();
  effects.DeactivateEffect(wobble);
  const std::vector<uint32_t> steady = picture("menubattle_poisoned_steady.png");
  effects.ActivateEffect(wobble);
  size_t moved = 0;
  for (size_t i = 0; i < swaying.size(); ++i) moved += swaying[i] != steady[i];
  EXPECT_GT(moved, swaying.size() / 10) << "the wobble moves the picture";
}

}  // namespace
