// The main scene on the running engine: the language file, Escape, and the title music.
#include "frontend/mainmenu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "battle/camera/cameramanager.h"
#include "engine/animation/animation.h"
#include "engine/animation/animationmanager.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/myloadscreen.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_main.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/namen.h"
#include "objects/persons/person.h"
#include "objects/persons/wormmanager.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "support/engine_run.h"
#include "support/temp_dir.h"
#include "world/battleworld/welt.h"
#include "world/elements/wassermanager.h"
#include "world/elements/wind.h"
#include "world/setting/ebeneneigenschaft.h"
#include "world/setting/renderextra.h"
#include "world/setting/settingkatalog.h"
#include "world/terrain/landschaft.h"

namespace {

using platform::MessageType;

constexpr uint8_t kEscape = 0x01;

// The scene driven by the main loop of a started engine.
struct Scene {
  explicit Scene(const KVNode* config = nullptr) : run(config), menu(run.globals, &run.context) {
    run.loop->updateScene = [this] { menu.Update(); };
    run.loop->renderScene = [this] { menu.Render(); };
    run.loop->updateMusic = [this] { menu.UpdateMusic(); };
  }
  MusikPlayer& Player() { return *run.globals->GetMusikPlayer(); }

  EngineRun run;
  MainMenu menu;
};

// Runs a test in a folder of its own that holds the archive too (a link to the build's): the
// songs are looked for where the archive lies, and so only those the test makes there are found.
class WorkingDirectory {
 public:
  WorkingDirectory() : m_old(std::filesystem::current_path()) {
    if (const char* gob = std::getenv("KRUMBOLT_GOB"); gob && *gob) {
      m_oldArchive = gob;
      const std::filesystem::path link = m_dir.Path() / "krumbolt.gob";
      std::filesystem::create_symlink(std::filesystem::absolute(gob), link);
      setenv("KRUMBOLT_GOB", link.c_str(), 1);
    }
    std::filesystem::current_path(m_dir.Path());
  }
  ~WorkingDirectory() {
    std::filesystem::current_path(m_old);
    if (!m_oldArchive.empty()) setenv("KRUMBOLT_GOB", m_oldArchive.c_str(), 1);
  }
  // A silent MP3 of about `seconds`: MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz, mono,
  // 1152 samples each, whose empty side information decodes to silence.
  void Song(const char* name, double seconds) const {
    constexpr size_t kFrameBytes = 144 * 128000 / 44100;
    size_t frames = size_t(seconds * 44100 / 1152) + 1;
    std::vector<char> bytes(frames * kFrameBytes, 0);
    for (size_t f = 0; f < frames; ++f) {
      char* h = &bytes[f * kFrameBytes];
      h[0] = char(0xFF);
      h[1] = char(0xFB);
      h[2] = char(0x90);
      h[3] = char(0xC0);
    }
    std::ofstream(m_dir.Path() / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }

 private:
  TempDir m_dir;
  std::filesystem::path m_old;
  std::string m_oldArchive;
};

class SceneMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::AcquireAudioOutput()) GTEST_SKIP() << "no audio output";
    m_acquired = true;
  }
  void TearDown() override {
    if (m_acquired) platform::ReleaseAudioOutput();
  }
  WorkingDirectory m_cwd;
  bool m_acquired = false;
};

}  // namespace

TEST(MainScene, LoadsTheLanguageFileInTheConfiguredLanguage) {
  struct Case {
    const char16_t* configured;  // null: no "Sprache" section
    const char16_t* text;
    const char16_t* saved;
  };
  const Case cases[] = {
      {nullptr, u"Main Menu", u"ENGLISCH"},
      {u"DEUTSCH", u"Hauptmenü", u"DEUTSCH"},
      {u"FRANZÖSISCH", u"Menu principal", u"FRANZÖSISCH"},
      {u"KLINGONISCH", u"Main Menu", u"ENGLISCH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::U16ToUtf8(c.saved));
    auto config = EngineRun::DisplayConfig(false);
    if (c.configured) config->AddChild(u"Sprache")->AddChildWith(u"Aktive_Sprache", c.configured);
    Scene scene(config.get());
    Sprache& language = *scene.run.context.language;
    EXPECT_TRUE(language.IsFileLoaded(u"sprache.lng"));
    const std::u16string* text = language.GetText(u"MAINMENU");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, c.text);

    KVNode root(u"Config");
    language.Save(&root);
    std::u16string active, loaded;
    root.GetChild(0, u"Sprache")->Read(u"Aktive_Sprache", active);
    root.GetChild(0, u"Sprache")->Read(u"Loaded_Files", loaded);
    EXPECT_EQ(active, c.saved);
    EXPECT_EQ(loaded, u"sprache.lng");
  }
}

TEST(MainScene, LoadsTheWorldDataIntoTheGameWideObject) {
  EngineRun run;
  MainMenu menu(run.globals, &run.context);
  MyGlobals& globals = *run.globals;
  EXPECT_NE(globals.GetAnimationManager()->FindBewegteAnimation(u"HIMMELSWOLKE"), nullptr);
  EXPECT_NE(globals.GetAnimationManager()->FindAnimation(u"EXPLOSION"), nullptr);
  EXPECT_EQ(globals.GetEbenenEigenschaften()->Find(u"MOND").name, u"MOND");
  EXPECT_GT(globals.GetRenderExtraListe()->GetCount(), 0u);
  EXPECT_FALSE(globals.GetNamen()->PersonNames().empty());
  // The roster's templates with their own particle types and animations.
  const Person* car = globals.GetWormManager()->FindPerson(u"Auto");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(globals.GetPartikelListe()->FindInfo(u"AutoKoerper"), car->GetInfo());
  EXPECT_NE(car->GetAnimation(Person::kAnimLaufen), nullptr);
  const SettingKatalog& katalog = *globals.GetSettingKatalog();
  ASSERT_GE(katalog.GetSettingCount(), 4);
  // The backdrops' pictures come from the texture cache and their clouds from the
  // animation manager; each lays its clouds out again after a device reset.
  int clouds = 0;
  for (const auto& backdrop : katalog.Hintergruende()) {
    SCOPED_TRACE(platform::U16ToUtf8(backdrop->GetName()));
    ASSERT_FALSE(backdrop->GetBackground().empty());
    for (const auto& picture : backdrop->GetBackground()) ASSERT_NE(picture.texture, nullptr);
    const auto& registered = run.graphics->ResetObjekte();
    EXPECT_NE(std::find(registered.begin(), registered.end(), backdrop.get()), registered.end());
    if (BewegteAnimation* cloud = backdrop->GetAnimation(0)) {
      ++clouds;
      EXPECT_EQ(cloud->GetName(), u"HIMMELSWOLKE");
      cloud->SetArea({0, 0, 1, 1});
      run.graphics->Reset();
      EXPECT_EQ(cloud->GetArea().right, 1280);
      // Its path is stretched over the band of sky.
      const Rect bounds = cloud->GetPath()->GetBounds();
      EXPECT_NEAR(bounds.left, 0, 1);
      EXPECT_NEAR(bounds.right, 1280, 1);
      EXPECT_NEAR(bounds.top, 51, 1);
    }
  }
  EXPECT_GT(clouds, 0);
  for (const auto& object : katalog.Objekte()) EXPECT_NE(object->texture, nullptr);
}

TEST_F(SceneMusic, ATitleSongPlaysPausesWhileInactiveAndResumes) {
  m_cwd.Song("Titlesong1.mp3", 5.0);
  m_cwd.Song("Titlesong2.mp3", 5.0);
  Scene scene(EngineRun::DisplayConfig(false).get());
  ASSERT_TRUE(scene.run.Pass());
  MusikPlayer& player = scene.Player();
  EXPECT_TRUE(player.IsRunning());
  EXPECT_TRUE(player.FileName() == u"Titlesong1.mp3" || player.FileName() == u"Titlesong2.mp3");
  std::u16string song = player.FileName();

  scene.run.Send(MessageType::FocusLost);
  EXPECT_TRUE(player.IsPaused());
  ASSERT_TRUE(scene.run.Pass());
  EXPECT_TRUE(player.IsPaused());
  scene.run.Send(MessageType::FocusGained);
  EXPECT_TRUE(player.IsRunning());
  // The same song goes on; nothing new was loaded.
  EXPECT_EQ(player.FileName(), song);
}

TEST_F(SceneMusic, AMissingSongGivesWayToTheOther) {
  m_cwd.Song("Titlesong2.mp3", 5.0);
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    platform::SRand(seed);
    Scene scene;
    ASSERT_TRUE(scene.run.Pass());
    EXPECT_TRUE(scene.Player().IsRunning()) << seed;
    EXPECT_EQ(scene.Player().FileName(), u"Titlesong2.mp3") << seed;
  }
}

TEST_F(SceneMusic, WithoutSongsTheSceneGoesOnSilentAndStopsLooking) {
  Scene scene;
  ASSERT_TRUE(scene.run.Pass());
  EXPECT_FALSE(scene.Player().IsLoaded());
  uint32_t state = platform::RandState();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(scene.run.Pass());
  EXPECT_EQ(platform::RandState(), state);
  EXPECT_FALSE(scene.Player().IsLoaded());
}

TEST_F(SceneMusic, AFinishedSongIsFollowedByAnother) {
  m_cwd.Song("Titlesong1.mp3", 0.05);
  m_cwd.Song("Titlesong2.mp3", 0.05);
  Scene scene;
  ASSERT_TRUE(scene.run.Pass());
  MusikPlayer& player = scene.Player();
  ASSERT_TRUE(player.IsRunning());
  // The limit only keeps a broken player from hanging the suite; the song lasts 0.05 s.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!player.IsFinished() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(player.IsFinished());
  ASSERT_TRUE(scene.run.Pass());
  EXPECT_TRUE(player.IsRunning());
  EXPECT_FALSE(player.IsFinished());
}

TEST(MainScene, TheSplashScreensPicturesAreReadAheadOfTheSceneInTheImagesItDraws) {
  EngineRun run;
  const auto archive = run.globals->GetArchive();
  const std::unique_ptr<KVNode> splash = LoadKVFromArchive(u"Splash.spl", archive);
  ASSERT_NE(splash, nullptr);
  // A screen over the same images shows what the scene's own splash screen will find.
  const MyLoadScreen look(splash->GetChild(0, u"SPLASH_MAIN"), archive, run.graphics.get());
  ASSERT_NE(look.Splash(), nullptr);
  EXPECT_FALSE(look.Splash()->texture->IsReadingAhead());
  MainMenu::ReadLoadingPicturesAhead(run.globals, &run.context);
  // 1280 x 1024: the top and bottom borders show too.
  for (const TexturPart* part : {look.Splash(), look.BarFull(), look.Notice(), look.Border(2)})
    EXPECT_TRUE(part->texture->IsReadingAhead());
  MainMenu menu(run.globals, &run.context);
  ASSERT_NE(menu.SplashScreen(), nullptr);
  EXPECT_EQ(menu.SplashScreen()->Splash(), look.Splash());
  EXPECT_EQ(menu.SplashScreen()->Border(2), look.Border(2));
}

TEST(MainScene, TheMainPageDrawsItsBackgroundsSheetAndSmallOnesOnly) {
  // Its first frame after the start then decodes and hands the driver its backdrop's picture
  // and little besides, where the exit button from the sheet of small parts made it a second
  // picture of 4 MB.
  EngineRun run;
  MainMenu menu(run.globals, &run.context);
  const TexturPart* background = GetMenuSpriteNeu(kBgMainmenu);
  ASSERT_NE(background, nullptr);
  const std::vector<int32_t> sprites = Menu_Main::FirstSprites();
  ASSERT_GT(sprites.size(), 1u);
  for (int32_t index : sprites) {
    const TexturPart* part = GetMenuSpriteNeu(index);
    ASSERT_NE(part, nullptr) << index;
    if (part->texture == background->texture) continue;
    EXPECT_LE(int64_t(part->texture->Width()) * part->texture->Height(), 256 * 256)
        << platform::U16ToUtf8(part->GetNameId()) << " lies on a picture of " << part->texture->Width()
        << " x " << part->texture->Height();
  }
}

TEST(MainScene, LoadsBehindTheSplashScreenWhoseBarGrowsToFull) {
  EngineRun run;
  platform::GraphicsDevice* device = run.graphics->GetDevice();
  device->ClearRecordedDraws();
  MainMenu menu(run.globals, &run.context);
  ASSERT_NE(menu.SplashScreen(), nullptr);
  ASSERT_NE(menu.StartScreen(), nullptr);
  ASSERT_NE(menu.PreviewScreen(), nullptr);
  EXPECT_TRUE(menu.PreviewScreen()->RendersToTexture());
  // "MAXIMUM" is the number of steps the scene takes.
  const MyLoadScreen& splash = *menu.SplashScreen();
  const double maximum = splash.Maximum();
  EXPECT_EQ(splash.Progress(), maximum);

  // Each frame starts with the top and bottom borders (on 1280 x 1024) and then draws the
  // splash, the empty bar, the full bar cut to the progress and the notice. The first frame
  // comes before any step, a frame follows a step at most once a refresh of the display, and
  // a last one shows the bar filled.
  const platform::Texture* border = splash.Border(2)->texture;
  const TexturPart* full = splash.BarFull();
  // The splash screen's frames end with its notice, and nothing follows them: the menu
  // level's world waits for its first need.
  auto draws = device->RecordedDraws();
  size_t end = 0;
  for (size_t i = 0; i < draws.size(); ++i)
    if (draws[i].texture == splash.Notice()->texture && draws[i].source == splash.Notice()->rect) end = i + 1;
  ASSERT_EQ(end, draws.size());
  std::vector<int32_t> widths;
  int frames = 0;
  for (const auto& draw : draws) {
    if (draw.texture == border && draw.source == splash.Border(2)->rect) ++frames;
    if (draw.texture == full->texture && draw.source.top == full->rect.top) {
      ASSERT_GE(frames, 2) << "no full bar before the first step";
      widths.push_back(draw.source.Width());
    }
  }
  ASSERT_GE(frames, 2);
  ASSERT_LE(frames, int(maximum) + 1);
  ASSERT_FALSE(widths.empty());
  for (size_t k = 0; k < widths.size(); ++k) {
    // A whole number of steps, never fewer than the frame before.
    bool whole = false;
    for (int32_t steps = 1; steps <= int32_t(maximum) && !whole; ++steps)
      whole = widths[k] == full->rect.Width() * steps / int32_t(maximum);
    EXPECT_TRUE(whole) << "frame " << k + 1 << ": " << widths[k];
    if (k > 0) {
      EXPECT_GE(widths[k], widths[k - 1]);
    }
  }
  EXPECT_EQ(widths.back(), full->rect.Width());
}
