// The options screen as a player uses it, headless: every setting at its bounds, the values
// the configuration holds after a restart, a display change that lays every screen out
// again at the new size, a change the display refuses, the language, and the way back.
#include <gtest/gtest.h>

#include <vector>

#include "battle/level.h"
#include "e2e/menudriver.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "engine/sound/apisound.h"
#include "frontend/menu.h"
#include "frontend/menubattle.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_main.h"
#include "frontend/screens/menu_optionen.h"
#include "platform/graphics.h"
#include "platform/text.h"
#include "support/engine_run.h"

namespace {

using O = Menu_Optionen;
constexpr uint8_t kEscape = 0x01;

int32_t Minus(int32_t row) { return O::RowElement(row, O::kRowMinus); }
int32_t Plus(int32_t row) { return O::RowElement(row, O::kRowPlus); }
int32_t Value(int32_t row) { return O::RowElement(row, O::kRowValue); }

Menu_Optionen& Options(MenuDriver& game) { return *static_cast<Menu_Optionen*>(game.screen(Menu::kOptions)); }

void OpenOptions(MenuDriver& game) {
  game.click(Menu_Main::kOptionsButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kOptions; }, 5));
  game.step();
}

// Every sound finishes and the sounds still waiting for a free copy play, until none is
// left: a click after this finds a free copy of its sound.
void Settle(MenuDriver& game) {
  for (int i = 0; i < 4; ++i) {
    game.engine().speaker->FinishAll();
    game.step(2);
  }
  game.engine().speaker->FinishAll();
}

int ClicksPlayed(MenuDriver& game) {
  int plays = 0;
  for (const auto* buffer : game.engine().speaker->Buffers()) plays += buffer->PlayCount();
  return plays;
}

std::string Shown(MenuDriver& game, int32_t id) { return platform::U16ToUtf8(Options(game).ElementText(id)); }

}  // namespace

TEST(Options, EachSettingStopsAtItsBoundsAndEveryButtonClicks) {
  MenuDriver game(1024, 768, {}, {1920, 1080});
  OpenOptions(game);
  APIGraphics& graphics = *game.context().graphics;
  ASSERT_EQ(graphics.GetModeCount(), 5u);
  EXPECT_EQ(Options(game).GetPendingModeIndex(), 0);
  EXPECT_EQ(Shown(game, Value(O::kRowMode)), "1024x768 60Hz");

  // Display mode: minus on the first keeps it, plus runs to the last and stays.
  game.click(Minus(O::kRowMode));
  EXPECT_EQ(Options(game).GetPendingModeIndex(), 0);
  for (int i = 0; i < 6; ++i) game.click(Plus(O::kRowMode));
  EXPECT_EQ(Options(game).GetPendingModeIndex(), 4);
  EXPECT_EQ(Shown(game, Value(O::kRowMode)), "1920x1080 60Hz");
  // Still pending: the display is as it was.
  EXPECT_EQ(graphics.GetScreenWidth(), 1024u);

  // Volumes: 95 + 10 gives 100, 5 - 10 gives 0.
  struct VolumeCase {
    int32_t row;
    int start;
    bool plus;
    int expected;
  };
  APISound& sound = *game.context().sound;
  MyGlobals& globals = game.globals();
  for (const VolumeCase& c :
       {VolumeCase{O::kRowSound, 95, true, 100}, VolumeCase{O::kRowSound, 5, false, 0},
        VolumeCase{O::kRowSound, 50, true, 60}, VolumeCase{O::kRowMusic, 95, true, 100},
        VolumeCase{O::kRowMusic, 5, false, 0}, VolumeCase{O::kRowMusic, 50, false, 40}}) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " from " << c.start);
    if (c.row == O::kRowSound)
      sound.SetVolume(c.start);
    else
      globals.SetMusicVolume(c.start);
    game.click(c.plus ? Plus(c.row) : Minus(c.row));
    EXPECT_EQ(c.row == O::kRowSound ? sound.GetVolume() : globals.GetMusicVolume(), c.expected);
    EXPECT_EQ(Shown(game, Value(c.row)), std::to_string(c.expected) + "%");
  }

  // Particles: the presets and the label of the first value.
  struct ParticleCase {
    int32_t earthStep, maximum;
    bool plus;
    O::ParticlePreset expected;
    const char* labelBefore;
  };
  game.context().language->SetLanguage(u"ENGLISCH");
  for (const ParticleCase& c :
       {ParticleCase{5, 1500, true, O::kMany, "Many"}, ParticleCase{15, 750, false, O::kFew, "Few"},
        ParticleCase{8, 1000, false, O::kFew, "Normal"}, ParticleCase{10, 2000, true, O::kMany, "Normal"},
        ParticleCase{15, 750, true, O::kNormal, "Few"}, ParticleCase{6, 1500, false, O::kNormal, "Many"},
        ParticleCase{12, 1500, false, O::kFew, "Few"}}) {
    SCOPED_TRACE(testing::Message() << "from " << c.earthStep << (c.plus ? " plus" : " minus"));
    globals.SetEarthStep(c.earthStep);
    globals.SetParticleMaximum(c.maximum);
    EXPECT_EQ(Shown(game, Value(O::kRowParticles)), c.labelBefore);
    game.click(c.plus ? Plus(O::kRowParticles) : Minus(O::kRowParticles));
    EXPECT_EQ((O::ParticlePreset{globals.GetEarthStep(), globals.GetParticleMaximum()}), c.expected);
  }

  // Every button plays the click; a label, a value and the backdrop do nothing.
  Settle(game);
  int before = ClicksPlayed(game);
  game.click(Plus(O::kRowSound));
  game.step(2);
  EXPECT_GT(ClicksPlayed(game), before);
  Settle(game);
  before = ClicksPlayed(game);
  game.click(O::RowElement(O::kRowSound, O::kRowLabel));
  game.click(Value(O::kRowSound));
  game.step(2);
  EXPECT_EQ(ClicksPlayed(game), before);
  EXPECT_EQ(game.currentScreen(), Menu::kOptions);
}

TEST(Options, FullScreenToggledTwiceAppliesNothingAndTheValuesOutliveARestart) {
  MenuDriver game(1024, 768, {}, {1920, 1080});
  OpenOptions(game);
  platform::GraphicsDevice& device = *game.context().graphics->GetDevice();
  const int resets = device.ResetCount();
  EXPECT_EQ(Shown(game, Value(O::kRowFullscreen)),
            platform::U16ToUtf8(*game.context().language->GetText(u"ON")));
  game.click(Minus(O::kRowFullscreen));
  EXPECT_FALSE(Options(game).GetPendingFullscreen());
  EXPECT_EQ(Shown(game, Value(O::kRowFullscreen)),
            platform::U16ToUtf8(*game.context().language->GetText(u"OFF")));
  game.click(Plus(O::kRowFullscreen));
  const GUIElement* rootBefore = game.screen(Menu::kMain)->GetRoot();
  game.click(O::kOkButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 5));
  EXPECT_EQ(device.ResetCount(), resets);
  EXPECT_EQ(game.screen(Menu::kMain)->GetRoot(), rootBefore) << "the screens were built again";

  // German, few particles, sound 30, music 70, then out.
  OpenOptions(game);
  game.click(O::kGermanButton);
  game.context().sound->SetVolume(40);
  game.click(Minus(O::kRowSound));
  game.globals().SetMusicVolume(60);
  game.click(Plus(O::kRowMusic));
  game.click(Minus(O::kRowParticles));
  game.finish();

  auto config = LoadKVFile(platform::Utf8ToU16(game.userFile("config.cfg").string()));
  ASSERT_TRUE(config);
  EngineRun restart(config.get());
  restart.context.language->LoadArchiveFile(u"sprache.lng", restart.globals->GetArchive());
  EXPECT_EQ(restart.context.language->GetActiveLanguageName(), u"DEUTSCH");
  EXPECT_EQ(restart.sound->GetVolume(), 30);
  EXPECT_EQ(restart.globals->GetMusicVolume(), 70);
  EXPECT_EQ(restart.globals->GetEarthStep(), O::kFew.earthStep);
  EXPECT_EQ(restart.globals->GetParticleMaximum(), O::kFew.maximum);
}

// Escape backs out of the display change the player did not confirm with OK: the display
// stays, nothing is laid out again, and the next visit shows the display as it is. What the
// screen applies at once (here the sound volume) stays as chosen.
TEST(Options, EscapeLeavesWithoutTheDisplayChangeNotConfirmed) {
  MenuDriver game(1024, 768, {}, {1920, 1080});
  APIGraphics& graphics = *game.context().graphics;
  const bool fullscreen = graphics.IsFullscreen();
  const int resets = graphics.GetDevice()->ResetCount();
  OpenOptions(game);
  for (int i = 0; i < 4; ++i) game.click(Plus(O::kRowMode));
  game.click(Plus(O::kRowFullscreen));
  game.context().sound->SetVolume(50);
  game.click(Minus(O::kRowSound));
  ASSERT_EQ(Options(game).GetPendingModeIndex(), 4);
  const GUIElement* rootBefore = game.screen(Menu::kMain)->GetRoot();
  game.key(kEscape);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 5));
  EXPECT_EQ(graphics.GetScreenWidth(), 1024u);
  EXPECT_EQ(graphics.IsFullscreen(), fullscreen);
  EXPECT_EQ(graphics.GetDevice()->ResetCount(), resets);
  EXPECT_EQ(game.screen(Menu::kMain)->GetRoot(), rootBefore) << "the screens were built again";
  EXPECT_EQ(game.context().sound->GetVolume(), 40);

  OpenOptions(game);
  EXPECT_EQ(Options(game).GetPendingModeIndex(), 0);
  EXPECT_EQ(Options(game).GetPendingFullscreen(), fullscreen);
  // OK after that applies nothing either: the change was dropped, not kept pending.
  game.click(O::kOkButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 5));
  EXPECT_EQ(graphics.GetScreenWidth(), 1024u);
  EXPECT_EQ(graphics.GetDevice()->ResetCount(), resets);

  game.finish();
  auto config = LoadKVFile(platform::Utf8ToU16(game.userFile("config.cfg").string()));
  ASSERT_TRUE(config);
  int32_t width = 0;
  ASSERT_NE(config->GetChild(0, u"Display"), nullptr);
  config->GetChild(0, u"Display")->Read(u"Resolution", width, 0);
  EXPECT_EQ(width, 1024);
}

TEST(Options, ADisplayChangeLaysEveryScreenOutAgainAtTheNewSize) {
  MenuDriver game(1024, 768, {}, {1920, 1080});
  OpenOptions(game);
  for (int i = 0; i < 4; ++i) game.click(Plus(O::kRowMode));
  game.click(O::kOkButton);
  APIGraphics& graphics = *game.context().graphics;
  EXPECT_EQ(graphics.GetScreenWidth(), 1920u);
  EXPECT_EQ(graphics.GetScreenHeight(), 1080u);
  EXPECT_EQ(graphics.GetDevice()->BackBufferWidth(), 1920);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 5));
  EXPECT_EQ(Options(game).GetPendingModeIndex(), 4);

  // Each screen with a backdrop: 1024 x 768 scaled by 1080 / 768 and centred.
  const Rect scaled{240, 0, 1680, 1080};
  for (const auto& screen : game.scene().Screens()) {
    // The in-game screen has no elements of its own.
    const GUIElement* root = screen->GetRoot();
    if (!root) continue;
    const Rect r = root->GetRect().ToCorners();
    EXPECT_LE(r.right, 1920) << "screen " << screen->GetId();
    EXPECT_LE(r.bottom, 1080) << "screen " << screen->GetId();
    const TexturPart* backdrop = GetMenuSpriteNeu(root->GetId().value1);
    if (backdrop && backdrop->GetWidth() == 1024) {
      EXPECT_EQ(r, scaled) << "screen " << screen->GetId();
    }
  }

  // The main page's backdrop is drawn over the new layout.
  platform::GraphicsDevice& device = *graphics.GetDevice();
  device.ClearRecordedDraws();
  game.step(2);
  const TexturPart* backdrop = GetMenuSpriteNeu(kBgMainmenu);
  ASSERT_NE(backdrop, nullptr);
  bool drawn = false;
  for (const platform::DrawRecord& draw : device.RecordedDraws()) {
    if (draw.texture != backdrop->GetTexture().get() || draw.source != backdrop->GetSourceRect()) continue;
    drawn = true;
    EXPECT_NEAR(draw.corners[0].x, 240.0f, 1.0f);
    EXPECT_NEAR(draw.corners[0].y, 0.0f, 1.0f);
    EXPECT_NEAR(draw.corners[3].x, 1680.0f, 1.0f);
    EXPECT_NEAR(draw.corners[3].y, 1080.0f, 1.0f);
  }
  EXPECT_TRUE(drawn);
  // A click lands where the new layout put the button.
  game.click(Menu_Main::kOptionsButton);
  EXPECT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kOptions; }, 5));

  // The next start asks for the new mode.
  game.finish();
  auto config = LoadKVFile(platform::Utf8ToU16(game.userFile("config.cfg").string()));
  ASSERT_TRUE(config);
  const KVNode* display = config->GetChild(0, u"Display");
  ASSERT_NE(display, nullptr);
  int32_t width = 0, height = 0;
  display->Read(u"Resolution", width, 0);
  display->Read(u"Resolution", height, 1);
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(height, 1080);
}

TEST(Options, AModeTheDisplayRefusesKeepsTheOldOne) {
  MenuDriver game(1024, 768, {}, {1920, 1080});
  OpenOptions(game);
  game.click(Plus(O::kRowMode));
  game.context().graphics->GetDevice()->FailNextResets(1);
  testing::internal::CaptureStderr();
  game.click(O::kOkButton);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("refused"), std::string::npos) << said;
  APIGraphics& graphics = *game.context().graphics;
  EXPECT_TRUE(game.running());
  EXPECT_EQ(graphics.GetScreenWidth(), 1024u);
  EXPECT_EQ(graphics.GetDevice()->BackBufferWidth(), 1024);
  EXPECT_EQ(Options(game).GetPendingModeIndex(), 0);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kMain; }, 5));
}

// Every language of the table has its button; a click makes it active, every label follows,
// and only the active language's flag is lit.
TEST(Options, TheLanguageButtonsSwitchEveryLabelAndMarkTheActiveLanguage) {
  MenuDriver game;
  OpenOptions(game);
  Sprache& language = *game.context().language;
  ASSERT_EQ(language.LanguageNames().size(), 4u);
  ASSERT_EQ(Options(game).LanguageElements().size(), 4u);
  const struct {
    int32_t button;
    const char16_t* name;
    const char* resolution;
  } languages[] = {{O::kGermanButton, u"DEUTSCH", "Auflösung"},
                   {O::kEnglishButton, u"ENGLISCH", "Resolution"},
                   {O::kRussianButton, u"RUSSISCH", "Разрешение"},
                   {O::kFrenchButton, u"FRANZÖSISCH", "Résolution"}};
  for (const auto& chosen : languages) {
    SCOPED_TRACE(chosen.resolution);
    game.click(chosen.button);
    EXPECT_EQ(language.GetActiveLanguageName(), chosen.name);
    EXPECT_EQ(Shown(game, O::RowElement(O::kRowMode, O::kRowLabel)), chosen.resolution);
    for (const O::LanguageButton& button : O::kLanguageButtons) {
      const GUIElement* element = game.element(button.id).element;
      ASSERT_NE(element, nullptr);
      const int32_t look = button.id == chosen.button ? button.litSprite : button.sprite;
      EXPECT_EQ(element->GetId().value1, look) << button.id;
      EXPECT_EQ(element->GetId().value2, look) << button.id;
    }
  }
  // The flags stand in a row, each on the screen and apart from the others.
  for (size_t i = 1; i < Options(game).LanguageElements().size(); ++i) {
    const Rect left = Options(game).LanguageElements()[i - 1]->GetRect().ToCorners();
    const Rect right = Options(game).LanguageElements()[i]->GetRect().ToCorners();
    EXPECT_LT(left.right, right.left);
    EXPECT_EQ(left.top, right.top);
  }
}

TEST(Options, OpenedFromThePauseItReturnsThereWithTheBattleStillStanding) {
  MenuDriver game;
  ASSERT_TRUE(game.startFreeGame(2));
  game.scene().GetBattle()->GetDisplay().OpenPauseScreen();
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kPause; }, 5));
  game.scene().SwitchMenu(Menu::kOptions);
  game.step();
  game.click(O::kOkButton);
  ASSERT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kPause; }, 5));
  EXPECT_FALSE(game.level().GetState() & Level::kRunning);
  EXPECT_TRUE(game.screen(Menu::kPause)->IsActive());
  // Escape leaves too.
  game.scene().SwitchMenu(Menu::kOptions);
  game.step();
  game.key(kEscape);
  EXPECT_TRUE(game.runUntil([&] { return game.currentScreen() == Menu::kPause; }, 5));
}
