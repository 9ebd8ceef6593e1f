// The screens that leave and end a battle, drawn on OpenGL offscreen at the smallest and the
// largest of the game's sizes over a battle: the pause with the blurred battle behind it and
// the game-ended screen. The pictures are written beside the build ("battle_exits_*.png") for
// looking at; the test asserts that the blur changes the battle's picture and that each
// screen's buttons are drawn where they lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/level.h"
#include "engine/core/myglobals.h"
#include "engine/gui/guielement.h"
#include "engine/input/apiinput.h"
#include "frontend/mainmenu.h"
#include "frontend/menubattle.h"
#include "frontend/screens/menu_ended.h"
#include "frontend/screens/menu_levelpause.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "posteffects/mype_effectcombination.h"
#include "posteffects/mype_kinds.h"
#include "posteffects/myposteffect.h"
#include "posteffects/posteffectlibrary.h"
#include "support/gl_engine.h"
#include "support/menu_battle.h"

namespace {

constexpr uint8_t kEscape = 1;

struct Size {
  int32_t w, h;
};

class BattleExitsPictures : public ::testing::TestWithParam<Size> {};

// The menu on the screen with two teams in the roster, a battle of the menu level started and
// played for a second; its frames are stepped as the main loop steps them.
struct BattleOnScreen {
  explicit BattleOnScreen(Size size) : engine(size.w, size.h) {}
  // False, with the reason in the engine's error, without a screen, the menu world or a battle.
  bool Start() {
    if (!engine.Ready()) return false;
    engine.game->RegisterFonts();
    menu = std::make_unique<MainMenu>(engine.game, &engine.context);
    if (!menu->GetBattle()) {
      engine.error = "the menu world (KRUMBOLT_GOB)";
      return false;
    }
    WormManager& roster = *engine.game->GetWormManager();
    while (roster.Teams().size() < 2) roster.AddTeam(std::make_unique<Mannschaft>(roster, true));
    Frames(3);
    if (!StartMenuBattle(*menu, u"CPU_MITTEL", 5)) {
      engine.error = "the battle did not start";
      return false;
    }
    Frames(100);
    return true;
  }
  void Frames(int n) {
    engine.Step(n, [&] {
      engine.input->Update();
      menu->Update();
    });
  }
  GlEngine engine;
  std::unique_ptr<MainMenu> menu;
};

// How many pixels of the rectangle differ between two frames.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, const Rect& r) {
  int n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) n += a[size_t(y) * width + x] != b[size_t(y) * width + x];
  return n;
}

TEST_P(BattleExitsPictures, PauseAndGameEndedOverTheBattle) {
  const Size size = GetParam();
  BattleOnScreen rig(size);
  ASSERT_TRUE(rig.Start()) << rig.engine.error;
  GlEngine& engine = rig.engine;
  MainMenu& menu = *rig.menu;
  WormManager& roster = *engine.game->GetWormManager();
  auto frames = [&](int n) { rig.Frames(n); };
  platform::GraphicsDevice* device = engine.graphics->GetDevice();
  const int w = device->BackBufferWidth(), h = device->BackBufferHeight();
  const std::string suffix = "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
  auto picture = [&](const char* name) {
    menu.Render();
    std::vector<uint32_t> pixels = device->ReadPixels();
    WritePngBesideBuild((std::string("battle_exits_") + name + suffix).c_str(), pixels, w, h);
    return pixels;
  };
  const std::vector<uint32_t> battle = picture("battle");

  menu.GetScreen(Menu::kIngame)->OpenPause();
  frames(60);
  ASSERT_EQ(menu.GetCurrentId(), Menu::kPause);
  const std::vector<uint32_t> pause = picture("pause");
  Menu* pauseScreen = menu.GetScreen(Menu::kPause);
  for (int32_t id : {Menu_LevelPause::kContinueButton, Menu_LevelPause::kEndButton}) {
    const GUIElement* button = pauseScreen->FindElement(id);
    ASSERT_NE(button, nullptr);
    EXPECT_GT(Differing(battle, pause, w, button->GetRect().ToCorners()), 100) << id;
  }
  // The battle beside the panel is blurred, not only darkened: neighbouring pixels of the
  // blurred picture differ less than those of the sharp one.
  auto roughness = [&](const std::vector<uint32_t>& p) {
    long sum = 0;
    // Left of the panel, inside the reference layout.
    const double scale = std::min(w / 1024.0, h / 768.0), left = (w - 1024.0 * scale) / 2.0;
    for (int32_t y = h / 8; y < h * 7 / 8; y += 2)
      for (int32_t x = int32_t(left + 20 * scale); x < int32_t(left + 300 * scale); ++x)
        sum += std::abs(int(p[size_t(y) * w + x] & 0xFF) - int(p[size_t(y) * w + x - 1] & 0xFF));
    return sum;
  };
  const double darker = 0.7;
  EXPECT_LT(double(roughness(pause)), darker * double(roughness(battle)));

  // A decided game: the second team falls, and its screen follows.
  // Escape continues the battle, and the blur leaves.
  engine.keys->SetKey(kEscape, true);
  frames(5);
  engine.keys->SetKey(kEscape, false);
  frames(40);
  ASSERT_EQ(menu.GetCurrentId(), Menu::kIngame);
  const std::vector<uint32_t> resumed = picture("resumed");
  EXPECT_GT(double(roughness(resumed)), 1.25 * double(roughness(pause))) << "the battle drawn sharp again";
  const std::vector<Mannschaft*> playing = roster.PlayingTeams();
  ASSERT_GE(playing.size(), 2u);
  for (Worm* worm : playing[1]->PlayOrder()) worm->SetPendingDamage(worm->GetHealth() + 100.0);
  menu.GetBattle()->GetLevel().SetTurnTimeLeft(0.2);
  for (int i = 0; i < 3000 && menu.GetCurrentId() != Menu::kGameEnded; ++i) frames(1);
  ASSERT_EQ(menu.GetCurrentId(), Menu::kGameEnded);
  frames(30);
  const std::vector<uint32_t> ended = picture("game_ended");
  const GUIElement* button = menu.GetScreen(Menu::kGameEnded)->FindElement(Menu_Ended::kEndButton);
  ASSERT_NE(button, nullptr);
  EXPECT_GT(Differing(battle, ended, w, button->GetRect().ToCorners()), 100);
}

// A paused battle stands: after the blur has faded in, the effects' finished picture is kept
// and shown again, pixel for pixel what drawing the scene through the effects gives, until
// something the effects draw from moves or the battle goes on.
TEST(BattleStandingPicture, PausedBattleIsKeptOnlyWhileNothingMoves) {
  BattleOnScreen rig({1024, 768});
  ASSERT_TRUE(rig.Start()) << rig.engine.error;
  GlEngine& engine = rig.engine;
  MainMenu& menu = *rig.menu;
  auto frames = [&](int n) { rig.Frames(n); };
  PostEffectLibrary* effects = engine.game->GetPostEffects();
  ASSERT_NE(effects, nullptr);
  platform::GraphicsDevice* device = engine.graphics->GetDevice();
  struct Frame {
    std::vector<uint32_t> pixels;
    bool kept;
  };
  // One frame: the battle's update, then the picture.
  auto frame = [&] {
    frames(1);
    menu.Render();
    return Frame{device->ReadPixels(), effects->StillPictureShown()};
  };
  // Running, nothing is kept.
  EXPECT_FALSE(frame().kept);
  EXPECT_FALSE(frame().kept);

  menu.GetScreen(Menu::kIngame)->OpenPause();
  // The blur fades in over the standing battle: every frame is drawn.
  for (int i = 0; i < 20; ++i) ASSERT_FALSE(frame().kept) << i;
  ASSERT_EQ(menu.GetCurrentId(), Menu::kPause);
  // Faded in, the first standing frame is drawn and kept, the ones after it are shown again.
  frames(600);
  const Frame drawn = frame();
  EXPECT_FALSE(drawn.kept);
  const Frame second = frame();
  const Frame third = frame();
  EXPECT_TRUE(third.kept);
  EXPECT_TRUE(second.pixels == drawn.pixels);
  EXPECT_TRUE(third.pixels == drawn.pixels) << "the kept picture differs from the drawn one";

  // A number an effect draws from moves (the light rays' sun): drawn again, and differently;
  // set back, kept again.
  MyPostEffect* rays = effects->GetScatter();
  if (auto* combination = dynamic_cast<MyPE_EffectCombination*>(rays)) rays = combination->FindScatter();
  ASSERT_NE(rays, nullptr) << "the menu level's light rays";
  const PEVector4 sun = rays->ParamV4_1();
  rays->SetParamV4_1({sun.x + 0.3f, sun.y + 0.2f, sun.z, sun.w}, nullptr);
  const Frame moved = frame();
  EXPECT_FALSE(moved.kept);
  EXPECT_FALSE(moved.pixels == third.pixels);
  rays->SetParamV4_1(sun, nullptr);
  const Frame back = frame();
  EXPECT_FALSE(back.kept);
  EXPECT_TRUE(back.pixels == drawn.pixels);
  EXPECT_TRUE(frame().kept);

  // The battle goes on: drawn every frame again.
  engine.keys->SetKey(kEscape, true);
  frames(5);
  engine.keys->SetKey(kEscape, false);
  frames(40);
  ASSERT_EQ(menu.GetCurrentId(), Menu::kIngame);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(frame().kept) << i;
}

INSTANTIATE_TEST_SUITE_P(TwoSizes, BattleExitsPictures, ::testing::Values(Size{1024, 768}, Size{1920, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
