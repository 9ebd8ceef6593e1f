// The team manager with a team and a member chosen, drawn on OpenGL offscreen with the game's
// faces at 1024 x 768 and 1920 x 1080 and compared with its stored pictures
// (tests/golden/team_manager_*.png; a differing frame is written beside them).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gui/guielement.h"
#include "engine/input/apiinput.h"
#include "frontend/mainmenu.h"
#include "frontend/screens/menu_teammanager.h"
#include "frontend/screens/menu_teammanager_team.h"
#include "frontend/screens/menu_teammanager_worm.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "support/gl_engine.h"
#include "support/golden.h"

namespace {

// A left click on the centre of the element, handed to the screen as the scene hands it.
void ClickOn(Menu& screen, GUIElement* element) {
  // A missing element fails the test here, but ASSERT only returns from this helper, so the caller
  // goes on to its next step.
  ASSERT_NE(element, nullptr);
  InputState state;
  // The pointer goes to the middle of the element's corner rectangle; for example, left 100 and
  // right 300 give mouseX 200.
  const Rect r = element->GetRect().ToCorners();
  state.mouseX = (r.left + r.right) / 2;
  state.mouseY = (r.top + r.bottom) / 2;
  state.buttons[0] = 0x80;
  // HitTest runs before the button press, so the screen has already tested the pointer position
  // when OnLeftButtonDown handles the click.
  screen.HitTest(&state);
  screen.OnLeftButtonDown(&state);
}

// Builds a fresh engine at the given size and fills the roster with three teams. It opens the team
// manager on the second team and that team's second member, renders once and compares the whole
// back buffer with the stored picture named `golden`.
void LooksAsStored(int32_t width, int32_t height, const std::string& golden) {
  GlEngine engine(width, height);
  ASSERT_TRUE(engine.Ready()) << engine.error;
  engine.game->RegisterFonts();
  MainMenu menu(engine.game, &engine.context);
  WormManager& roster = *engine.game->GetWormManager();
  struct Made {
    const char16_t* name;
    Argb colour;
    const char16_t* control;
  };
  // The third name is in Cyrillic, so the stored picture also covers glyphs outside the Latin
  // range.
  const Made made[] = {{u"Die Roten", 0xFFD02020, u"DEFAULT"},
                       {u"Blue Thunder", 0xFF0330F3, u"CPU_MITTEL"},
                       {u"Морские котики", 0xFF20A040, u"CPU_SCHWER"}};
  for (const Made& m : made) {
    Mannschaft* team = roster.AddTeam(std::make_unique<Mannschaft>(roster, true));
    team->SetName(m.name);
    team->SetColour(m.colour);
    team->SetSteuerung(m.control);
    const char16_t* members[] = {u"Anna", u"Bert", u"Carla", u"Dieter", u"Emil", u"Frieda"};
    // Only as many names are set as the team has worms, and at most six; if the team has fewer
    // worms, the rest of the list goes unused.
    for (int i = 0; i < team->GetWormCount() && i < 6; ++i) team->GetWorm(i)->SetName(members[i]);
  }
  Mannschaft* chosen = roster.Teams()[1].get();
  // Fixed win, loss and time figures and fixed member sliders, so the drawn numbers are the same
  // on every run.
  chosen->wins = 12;
  chosen->losses = 7;
  chosen->time = 3725.6;
  Menu_TeamManager_Worm::SetTimeSide(*chosen->GetWorm(1), 0.3);
  Menu_TeamManager_Worm::SetSpeedSide(*chosen->GetWorm(1), 0.8);

  auto update = [&](int frames) {
    engine.Step(frames, [&] {
      engine.input->Update();
      menu.Update();
    });
  };
  update(2);
  menu.SwitchMenu(Menu::kTeamManager);
  update(3);
  auto* manager = dynamic_cast<Menu_TeamManager*>(menu.GetScreen(Menu::kTeamManager));
  ASSERT_NE(manager, nullptr);
  ClickOn(*manager, manager->FindElement(Menu_TeamManager::kFirstRow + 1));
  update(3);
  Menu_TeamManager_Team* editor = manager->GetTeamEditor();
  // This checks that clicking row kFirstRow + 1 opened the team taken from Teams()[1].
  ASSERT_EQ(editor->GetTeam(), chosen);
  ClickOn(*manager, editor->FindElement(Menu_TeamManager_Team::kFirstSlot + 1));
  update(3);
  ASSERT_EQ(editor->GetMemberEditor()->GetWorm(), chosen->GetWorm(1));
  // Exactly one render follows the last update, so the pixels read next are that frame.
  menu.Render();
  platform::GraphicsDevice* device = engine.graphics->GetDevice();
  const std::vector<uint32_t> pixels = device->ReadPixels();
  EXPECT_TRUE(MatchesGolden(pixels, device->BackBufferWidth(),
                            {0, 0, device->BackBufferWidth(), device->BackBufferHeight()}, golden, 3));
}

}  // namespace

// Each call builds and tears down its own engine; a failed ASSERT in the first call returns only
// from that call, so the 1920 x 1080 picture is still checked.
TEST(TeamManagerPicture, LooksAsStored) {
  LooksAsStored(1024, 768, "team_manager_1024");
  LooksAsStored(1920, 1080, "team_manager_1920");
}
