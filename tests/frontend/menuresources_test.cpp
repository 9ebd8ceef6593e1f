// The menus' sprite tables and click sounds: filled once behind the loading screen, one step
// a sprite, each sprite at its fixed index.
#include "frontend/menuresources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/graphics/texturdefcache.h"
#include "engine/sound/soundset.h"
#include "platform/text.h"
#include "support/engine_run.h"

TEST(MenuResources, SpritesLoadOnceWithOneLoadingStepEachAtTheirIndexes) {
  EngineRun run;
  ClearMenuResources();
  TexturDefCache* cache = run.graphics->GetTexturDefCache();
  const DataArchive* archive = run.globals->GetArchive();
  ASSERT_NE(archive, nullptr) << "KRUMBOLT_GOB";
  platform::GraphicsDevice* device = run.graphics->GetDevice();
  device->ClearRecordedDraws();
  int steps = 0;
  const auto step = [&steps] { ++steps; };
  LoadMenuSprites(cache, step, archive);
  EXPECT_EQ(steps, 141);
  // The steps come far faster than frames: whether one draws is the step's to decide, and
  // the tables draw nothing of their own.
  EXPECT_TRUE(device->RecordedDraws().empty());
  ASSERT_EQ(MenuSprites.size(), size_t(kMenuSpriteCount));
  ASSERT_EQ(MenuSpritesNeu.size(), size_t(kMenuSpriteNeuCount));
  // Every sprite the archive holds sits at the index of its name.
  for (int32_t i = 1; i < kMenuSpriteCount; ++i)
    if (const TexturPart* part = MenuSprites[size_t(i)]) {
      EXPECT_EQ(part->GetNameId(), kMenuSpriteNames[i]) << i;
    }
  int found = 0;
  for (int32_t i = 0; i < kMenuSpriteNeuCount; ++i)
    if (const TexturPart* part = MenuSpritesNeu[size_t(i)]) {
      EXPECT_EQ(part->GetNameId(), kMenuSpriteNeuNames[i]) << i;
      ++found;
    }
  EXPECT_GT(found, 0);
  // A second filling changes nothing and takes no step.
  const std::vector<const TexturPart*> before = MenuSpritesNeu;
  LoadMenuSprites(cache, step, archive);
  EXPECT_EQ(steps, 141);
  EXPECT_EQ(MenuSpritesNeu, before);
  // Past the end of a table, or before it, there is nothing.
  EXPECT_EQ(GetMenuSpriteNeu(kMenuSpriteNeuCount), nullptr);
  EXPECT_EQ(GetMenuSprite(-1), nullptr);
  ClearMenuResources();
}

TEST(MenuResources, TheSecondTableLoadsInItsOwnOrderIntoItsIndexes) {
  // Each index once; the free game's backdrop after the three it is loaded behind, and the
  // OK button right after the exit button's hover look.
  std::set<int32_t> seen(std::begin(kMenuSpriteNeuLoadOrder), std::end(kMenuSpriteNeuLoadOrder));
  EXPECT_EQ(seen.size(), size_t(kMenuSpriteNeuCount));
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), kMenuSpriteNeuCount - 1);
  const auto at = [](int32_t index) {
    return std::find(std::begin(kMenuSpriteNeuLoadOrder), std::end(kMenuSpriteNeuLoadOrder), index) -
           std::begin(kMenuSpriteNeuLoadOrder);
  };
  EXPECT_EQ(at(kBgFreiesSpiel), 14);
  EXPECT_EQ(at(kButtonOk), at(kButtonXM) + 1);
  EXPECT_LT(at(kIconKi), at(kIconHuman2));
  EXPECT_EQ(std::u16string(kMenuSpriteNeuNames[kBgFreiesSpiel]), u"bg_freies_spiel");
  EXPECT_EQ(std::u16string(kMenuSpriteNeuNames[kButtonOk]), u"button_ok");
  EXPECT_EQ(std::u16string(kMenuSpriteNeuNames[kIconLock]), u"icon_lock");
  EXPECT_EQ(std::u16string(kMenuSpriteNames[kCopyrightEng]), u"Copyright_eng");
}

TEST(MenuResources, TheClickSoundsLoadOnceAndTakeNoStep) {
  EngineRun run;
  ClearMenuResources();
  LoadMenuSounds(&run.sound->Cache(), run.globals->GetArchive());
  ASSERT_EQ(KlickSounds.size(), 2u);
  ASSERT_NE(KlickSounds[kKlickMenu], nullptr);
  EXPECT_EQ(KlickSounds[kKlickMenu]->FileName(), u"klick_menu.wav");
  EXPECT_EQ(KlickSounds[kKlickGame]->FileName(), u"klick_game.wav");
  const size_t sets = run.sound->Cache().Size();
  LoadMenuSounds(&run.sound->Cache(), run.globals->GetArchive());
  EXPECT_EQ(run.sound->Cache().Size(), sets);
  ClearMenuResources();
}
