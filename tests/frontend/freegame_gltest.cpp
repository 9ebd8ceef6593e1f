// The free game's setup screen drawn on OpenGL offscreen at 1024 x 768 and 1920 x 1080, with
// three teams in its slots and then with the team chooser open; the pictures are written
// beside the build (freegame_<width>.png, freegame_chooser_<width>.png) to be looked at.
#include <gtest/gtest.h>

#include <set>

#include "engine/gui/guielement.h"
#include "frontend/levelpreview.h"
#include "frontend/mainmenu.h"
#include "frontend/screens/menu_startgame.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/wormmanager.h"
#include "support/gl_engine.h"

namespace {

// The distinct colours of the picture inside the rectangle.
size_t ColoursIn(const std::vector<uint32_t>& pixels, int width, const Rect& r) {
  std::set<uint32_t> seen;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) seen.insert(pixels[size_t(y) * size_t(width) + size_t(x)]);
  return seen.size();
}

TEST(FreeGameScreen, DrawsItsSettingsTeamsAndPreview) {
  for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{1920, 1080}}) {
    GlEngine engine(w, h);
    ASSERT_TRUE(engine.Ready()) << engine.error;
    engine.game->RegisterFonts();
    MainMenu menu(engine.game, &engine.context);
    WormManager& roster = *engine.game->GetWormManager();
    for (int i = 0; i < 4; ++i) roster.AddTeam(std::make_unique<Mannschaft>(roster, true));
    roster.Teams()[1]->SetSteuerung(u"CPU_SCHWER");
    menu.SwitchMenu(Menu::kFreeGame);
    auto* setup = static_cast<Menu_StartGame*>(menu.GetScreen(Menu::kFreeGame));
    for (int i = 0; i < 3; ++i) menu.GetMatchTeams().push_back({roster.Teams()[size_t(i)].get(), 2 + i, {}});
    setup->EnableRows();
    engine.Step(3, [&] { menu.Update(); });
    menu.Render();
    platform::GraphicsDevice* device = engine.graphics->GetDevice();
    std::vector<uint32_t> pixels = device->ReadPixels();
    WritePngBesideBuild(("freegame_" + std::to_string(w) + ".png").c_str(), pixels, w, h);
    // The landscape fills the preview's inner area.
    ASSERT_NE(setup->GetPreview()->GetWorld(), nullptr);
    EXPECT_GT(ColoursIn(pixels, w, setup->GetPreview()->GetInner()), 100u);

    Menu::SetElementVisible(setup->FindElement(Menu_StartGame::kChooser), true);
    engine.Step(2, [&] { menu.Update(); });
    menu.Render();
    pixels = device->ReadPixels();
    WritePngBesideBuild(("freegame_chooser_" + std::to_string(w) + ".png").c_str(), pixels, w, h);
  }
}

}  // namespace
