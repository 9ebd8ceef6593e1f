// The round-ended screen drawn on OpenGL offscreen at the smallest and the largest of the
// game's sizes, over the booked battle, with the next round's landscape in its preview. The
// pictures are written beside the build ("battle_exits_round_ended_*.png") for looking at.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/level.h"
#include "engine/core/myglobals.h"
#include "engine/input/apiinput.h"
#include "frontend/levelpreview.h"
#include "frontend/mainmenu.h"
#include "frontend/matchsetup.h"
#include "frontend/menubattle.h"
#include "frontend/screens/menu_roundended.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "support/gl_engine.h"

namespace {

// One back-buffer size in pixels; each value below runs the test once at that width and height.
struct Size {
  int32_t w, h;
};

class RoundEndedPicture : public ::testing::TestWithParam<Size> {};

TEST_P(RoundEndedPicture, WithTheNextRoundsPreview) {
  const Size size = GetParam();
  GlEngine engine(size.w, size.h);
  ASSERT_TRUE(engine.Ready()) << engine.error;
  engine.game->RegisterFonts();
  MainMenu menu(engine.game, &engine.context);
  ASSERT_NE(menu.GetBattle(), nullptr) << "the menu world (KRUMBOLT_GOB)";
  WormManager& roster = *engine.game->GetWormManager();
  while (roster.Teams().size() < 2) roster.AddTeam(std::make_unique<Mannschaft>(roster, true));
  // Steps the engine n times, updating input before the menu in each step.
  auto frames = [&](int n) {
    engine.Step(n, [&] {
      engine.input->Update();
      menu.Update();
    });
  };
  frames(3);
  std::vector<MatchTeam>& match = menu.GetMatchTeams();
  for (size_t i = 0; i < 2; ++i) match.push_back({roster.Teams()[i].get(), 0, {}});
  MatchSetup setup;
  setup.teams = match;
  setup.wins = 2;
  setup.level = menu.GetMenuLevel();
  ASSERT_TRUE(menu.StartLevel(setup, true));
  frames(50);
  // Each worm of the second team gets pending damage beyond its health, and the short turn time
  // left then ends the turn so the damage lands and the round can end.
  for (Worm* worm : roster.Teams()[1]->PlayOrder()) worm->SetPendingDamage(worm->GetHealth() + 100.0);
  menu.GetBattle()->GetLevel().SetTurnTimeLeft(0.2);
  // Up to 3000 single frames are waited for the round-ended screen; if it never appears, the
  // assert below stops the test.
  for (int i = 0; i < 3000 && menu.GetCurrentId() != Menu::kRoundEnded; ++i) frames(1);
  ASSERT_EQ(menu.GetCurrentId(), Menu::kRoundEnded);
  frames(30);
  platform::GraphicsDevice* device = engine.graphics->GetDevice();
  const int w = device->BackBufferWidth(), h = device->BackBufferHeight();
  menu.Render();
  const std::vector<uint32_t> pixels = device->ReadPixels();
  WritePngBesideBuild(
      ("battle_exits_round_ended_" + std::to_string(w) + "x" + std::to_string(h) + ".png").c_str(), pixels, w,
      h);
  // The preview shows a landscape: its panel is not one flat colour.
  const auto* screen = static_cast<Menu_RoundEnded*>(menu.GetScreen(Menu::kRoundEnded));
  ASSERT_NE(screen->GetPreview()->GetWorld(), nullptr);
  const Rect inner = screen->GetPreview()->GetInner();
  std::set<uint32_t> colours;
  // Every third pixel of the preview's inner rectangle is sampled from the row-major read-back
  // (index y * w + x); more than 50 distinct colours is taken as a drawn landscape.
  for (int32_t y = inner.top; y < inner.bottom; y += 3)
    for (int32_t x = inner.left; x < inner.right; x += 3) colours.insert(pixels[size_t(y) * w + x]);
  EXPECT_GT(colours.size(), 50u);
}

INSTANTIATE_TEST_SUITE_P(TwoSizes, RoundEndedPicture, ::testing::Values(Size{1024, 768}, Size{1920, 1080}),
                         [](const auto& info) {
                           // Names each instance by its size, so the two run as 1024x768 and
                           // 1920x1080.
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
