// The shipped water and winds: "wasser.was" and "wind.wnd" read from the built archive with
// the shipped animations and render extras, every name resolving, every body drawing, and
// each level file handing its setting's water and wind to the managers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/animation/animation.h"
#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "platform/text.h"
#include "support/null_engine.h"
#include "world/battleworld/worldbounds.h"
#include "world/elements/wassermanager.h"
#include "world/elements/wind.h"
#include "world/level/levelinfo.h"
#include "world/setting/ebeneneigenschaft.h"
#include "world/setting/renderextra.h"
#include "world/setting/settingkatalog.h"

namespace {

// Converts UTF-16 names to UTF-8 so they can be streamed into gtest failure messages.
std::string U8(const std::u16string& s) { return platform::U16ToUtf8(s); }

// Each test gets everything freshly built from the shipped archive: a null graphics device, the
// animations and render extras that water types resolve against, a water manager loaded from
// wasser.was, and a wind manager loaded from wind.wnd.
class WaterContent : public ::testing::Test {
 protected:
  void SetUp() override {
    archive = OpenShippedArchive();
    // A fatal assertion in SetUp makes gtest skip the test body, but TearDown still runs, so
    // TearDown must cope with partly built members.
    ASSERT_TRUE(archive) << "the content archive is built with the tests";
    // The graphics object is created before the animation manager because that manager is handed
    // its pointer.
    graphics = MakeNullGraphics(context);
    ASSERT_EQ(graphics->Create(), kResultOk);
    context.graphics = graphics.get();
    // Each test gets a fresh timer; the update loop below writes its realStep and gameStep before
    // every water update.
    context.timer = std::make_unique<FrameTimer>();
    animations = std::make_unique<AnimationManager>(graphics.get());
    animations->LoadFile(LoadKVFromArchive(u"animationen.ani", archive.get()).get(), archive.get());
    extras.Load(LoadKVFromArchive(u"RenderExtra.ree", archive.get()).get());
    water = std::make_unique<WasserManager>(&context);
    // The sources are handed over before wasser.was is loaded, and that is the order the setup
    // keeps.
    water->SetSources({animations.get(), &extras, &world});
    waterFile = LoadKVFromArchive(u"wasser.was", archive.get());
    ASSERT_TRUE(waterFile);
    water->Load(waterFile.get());
    windFile = LoadKVFromArchive(u"wind.wnd", archive.get());
    ASSERT_TRUE(windFile);
    wind.Load(windFile.get());
  }
  // Water is released while context.graphics still points at the live device. The context is
  // declared first, so it is destroyed last, after graphics; clearing its pointer keeps it from
  // pointing at a freed device.
  void TearDown() override {
    water.reset();
    context.graphics = nullptr;
  }

  APIContext context;
  std::unique_ptr<DataArchive> archive;
  std::unique_ptr<APIGraphics> graphics;
  std::unique_ptr<AnimationManager> animations;
  RenderExtraListe extras;
  // A 2048 by 1024 world centred on the origin, which the water manager reads through its sources;
  // the level test overwrites rect for each level.
  FixedWorldBounds world{Rect{-1024, -512, 1024, 512}};
  std::unique_ptr<KVNode> waterFile, windFile;
  std::unique_ptr<WasserManager> water;
  WindManager wind;
};

}  // namespace

TEST_F(WaterContent, EveryBodyOfWaterResolvesAndDrawsAtItsDepths) {
  // Comparing against the raw child counts shows that every WASSER and GEWAESSER entry produces
  // exactly one object, with none dropped or merged.
  ASSERT_EQ(water->GetTypes().size(), waterFile->CountChildren(u"WASSER"));
  ASSERT_EQ(water->GetBodies().size(), waterFile->CountChildren(u"GEWAESSER"));
  std::set<std::u16string> names;
  for (const auto& type : water->GetTypes()) {
    const std::string where = U8(type->GetName());
    EXPECT_TRUE(names.insert(type->GetName()).second) << "two types named " << where;
    ASSERT_NE(type->GetWaterAnimation(), nullptr) << where;
    ASSERT_NE(type->GetWaveAnimation(), nullptr) << where;
    EXPECT_NE(type->GetWaveAnimation()->GetCurrentFrame(), nullptr) << where;
    EXPECT_GT(type->GetWaveSize().x, 0.0f) << where;
    // This is the same -2 to 1 range that the draw loop below sweeps, so a type outside it would
    // never be seen drawing.
    EXPECT_TRUE(type->GetDrawDepth() >= -2 && type->GetDrawDepth() <= 1) << where;
    for (const auto& extra : type->GetRenderExtraNames()) EXPECT_NE(extras.FindLast(extra), nullptr) << where;
  }
  std::set<std::u16string> bodies;
  for (const auto& body : water->GetBodies()) {
    const std::string where = U8(body->GetName());
    EXPECT_TRUE(bodies.insert(body->GetName()).second) << "two bodies named " << where;
    // The body is made active before its types are checked and drawn. Sixty updates of 1/60 s
    // advance one second of game time, so the animations have moved past their first frame.
    water->SetLevelWater(body.get());
    // Any type name that fails to resolve leaves the resolved list shorter than the list of names.
    ASSERT_EQ(body->GetTypes().size(), body->GetTypeNames().size()) << where << ": a type name is unknown";
    for (int i = 0; i < 60; ++i) {
      context.timer->realStep = context.timer->gameStep = 1.0 / 60.0;
      water->Update();
    }
    // Seen by a camera over the world's lower half.
    const Vector2 offset{1024.0f, -256.0f};
    std::set<int32_t> depths;
    for (const Wasser* type : body->GetTypes()) depths.insert(type->GetDrawDepth());
    // Each depth is drawn on its own. Draws must be recorded exactly at the depths some type of
    // this body uses; for example, a body with types at -1 and 1 draws at those two depths and at
    // neither -2 nor 0.
    for (int32_t depth = -2; depth <= 1; ++depth) {
      graphics->GetDevice()->ClearRecordedDraws();
      graphics->GetSpriteRenderer()->Begin(SpriteRenderer::kAlphaBlend);
      water->Draw(offset, {1.0f, 1.0f}, 0xFFFFFFFF, depth);
      graphics->GetSpriteRenderer()->End();
      EXPECT_EQ(graphics->GetDevice()->RecordedDraws().empty(), depths.count(depth) == 0)
          << where << " " << depth;
    }
  }
  // With no active body, nothing should still hold a render extra, which the user count below
  // checks.
  water->SetLevelWater(nullptr);
  // Lava is the one user of the heat shimmer; nothing holds it once no body is active.
  const std::u16string heat = u"HITZE";
  ASSERT_NE(extras.FindLast(heat), nullptr);
  EXPECT_EQ(extras.FindLast(heat)->GetUsers(), 0);
}

TEST_F(WaterContent, EveryWindBlowsWithinItsRange) {
  ASSERT_EQ(wind.GetWinds().size(), windFile->CountChildren(u"WIND"));
  std::set<std::u16string> names;
  for (const auto& w : wind.GetWinds()) {
    const std::string where = U8(w->GetName());
    EXPECT_TRUE(names.insert(w->GetName()).second) << "two winds named " << where;
    const Vector2 range = w->GetStrengthRange();
    EXPECT_LE(0.0f, range.x) << where;
    EXPECT_LT(range.x, range.y) << where;
    for (int turn = 0; turn < 20; ++turn) {
      w->NewRound(1.0);
      EXPECT_EQ(std::abs(w->GetSignedTarget()), w->GetStrength()) << where;
      EXPECT_TRUE(w->GetStrength() >= range.x && w->GetStrength() <= range.y) << where;
      EXPECT_NEAR(w->GetDirection().Length(), 1.0f, 1e-6f) << where;
    }
    // The particle types they name are checked with the particle types.
    EXPECT_EQ(w->GetParticleWeights().size(), w->GetParticleTypes().size()) << where;
  }
}

TEST_F(WaterContent, EveryLevelFileGetsItsSettingsWaterAndWind) {
  SettingKatalog katalog;
  katalog.Load(LoadKVFromArchive(u"WorldSetting.wst", archive.get()).get());
  EbenenEigenschaften properties;
  const LevelSources sources{&properties, &katalog, archive.get()};
  for (const char16_t* file :
       {u"mainmenu.lvl", u"rand_level.lvl", u"kampagne\\level01.lvl", u"kampagne\\level02.lvl",
        u"kampagne\\level03.lvl", u"kampagne\\level04.lvl", u"kampagne\\level05.lvl"}) {
    const std::string where = U8(file);
    auto document = LoadKVFromArchive(file, archive.get());
    ASSERT_TRUE(document) << where;
    LevelInfo level(document.get(), sources);
    ASSERT_NE(level.setting, nullptr) << where;
    world.rect = level.worldRect;
    level.ApplyToScene({water.get(), &wind, nullptr});
    const LevelWasser* body = water->GetLevelWater();
    ASSERT_NE(body, nullptr) << where;
    const auto& waters = level.setting->GetWaters().entries;
    EXPECT_NE(std::find(waters.begin(), waters.end(), body->GetName()), waters.end()) << where;
    EXPECT_EQ(water->GetSurfaceY(), level.worldRect.bottom - body->GetHeight()) << where;
    const auto& winds = level.setting->GetWinds().entries;
    EXPECT_NE(std::find(winds.begin(), winds.end(), wind.GetCurrentWind()->GetName()), winds.end()) << where;
  }
  // Every setting's names are known to the managers.
  for (const auto& setting : katalog.Settings()) {
    for (const auto& name : setting->GetWaters().entries)
      EXPECT_NE(water->FindByName(&name), nullptr) << U8(setting->GetNameId()) << " " << U8(name);
    for (const auto& name : setting->GetWinds().entries) {
      wind.SelectByName(&name);
      EXPECT_EQ(wind.GetCurrentWind()->GetName(), name) << U8(setting->GetNameId());
    }
  }
}
