// The shipped weapon file: it loads without a message, every weapon has its icon, the
// categories hold what they name, and every text the weapons show exists in each language.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/weapons/waffenset.h"
#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/core/myglobals.h"
#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "objects/events/eventhost.h"
#include "objects/events/eventtable.h"
#include "objects/particles/partikel.h"
#include "objects/particles/partikelinfo.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/wormmanager.h"
#include "objects/weapon/waffe.h"
#include "objects/weapon/waffenteams.h"
#include "platform/text.h"
#include "support/null_engine.h"
#include "support/user_folder.h"
#include "world/battleworld/welt.h"
#include "world/terrain_art.h"

namespace {

// Turns a UTF-16 name into UTF-8 so gtest failure messages can print it.
std::string U8(const std::u16string& s) { return platform::U16ToUtf8(s); }

}  // namespace

TEST(WaffenContent, ShippedWeaponsLoadWithIconsCategoriesAndTexts) {
  auto archive = OpenShippedArchive();
  ASSERT_TRUE(archive);
  UserFolder folder;
  APIContext context;
  StartGameContext(context);
  // The icons need a graphics device, here one with a single display mode.
  APIGraphics graphics(context, OneModeDisplay());
  context.graphics = &graphics;
  Sprache language(context.configuration.get());
  language.LoadArchiveFile(u"sprache.lng", archive.get());

  auto root = LoadKVFromArchive(u"waffen.waf", archive.get());
  ASSERT_TRUE(root);
  MyGlobals globals(&context);
  // The weapons and the loaders below read their files through the globals' archive.
  ASSERT_NE(globals.GetArchive(), nullptr);
  // The weapons name animations and particle types, read before them as the game does.
  globals.GetAnimationManager()->LoadFile(LoadKVFromArchive(u"animationen.ani", archive.get()).get(),
                                          archive.get());
  PartikelInfo::LoadAll(LoadKVFromArchive(u"partikel.prt", archive.get()).get(), *globals.GetPartikelListe(),
                        globals.GetAnimationManager());
  // The car is a person of the roster.
  globals.GetWormManager()->Load(LoadKVFromArchive(u"worms_default.wrm", archive.get()).get());
  WaffenSet set(&globals, &context);
  // The load reports problems on stderr, so an empty capture means the file loaded without a
  // message.
  testing::internal::CaptureStderr();
  set.Load(root.get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  std::vector<std::u16string> names;
  for (const Waffe* w : set.Weapons()) names.push_back(w->GetName());
  // All 21 kinds, in the order of their keywords; the gas grenade is a second grenade.
  EXPECT_EQ(names,
            (std::vector<std::u16string>{
                u"Bazooka",    u"Flammenwerfer", u"Lenkrakete",  u"Gewehr",  u"Flugzeug", u"Luftschlag",
                u"Armageddon", u"Granate",       u"Gasgranate",  u"Dynamit", u"Mine",     u"Auto",
                u"Laeufer",    u"Bauen",         u"Erosion",     u"Rausch",  u"Jetpack",  u"Schild",
                u"Beamer",     u"Schlaeger",     u"Wurmwechsel", u"Teleport"}));
  // Texts every weapon screen needs; the loop below adds each weapon's own keys.
  std::vector<std::u16string> keys = {u"BAZOOKA_BESCHREIBUNG",
                                      u"SHOTS_LEFT",
                                      u"HOMING_BESCHREIBUNG",
                                      u"AUFSCHALTZEIT",
                                      u"SEKUNDEN",
                                      u"SEKUNDE",
                                      u"AB_RUNDE",
                                      u"TIMER",
                                      u"DYNAMIT_R\u00DCCKZUG",
                                      u"MINE_R\u00DCCKZUG",
                                      u"MINE_BESCHREIBUNG",
                                      u"AIRSTRIKE_BESCHREIBUNG",
                                      u"ARMAGEDDON_BESCHREIBUNG",
                                      u"FLUGZEUG_START",
                                      u"FLUGZEUG_CANCEL",
                                      u"AUTO_START",
                                      u"AUTO_BESCHREIBUNG",
                                      u"JETPACK_START",
                                      u"JETPACK_BESCHREIBUNG",
                                      u"OBJEKTE_START",
                                      u"OBJEKTE_BESCHREIBUNG",
                                      u"TELEPORTER_START",
                                      u"TELEPORTER_REST",
                                      u"TELEPORTER_CANCEL",
                                      u"TELEPORT_BESCHREIBUNG",
                                      u"SWITCH_BESCHREIBUNG",
                                      u"SCHILD_BESCHREIBUNG",
                                      u"RUNDEN",
                                      u"NAHKAMPFWAFFE_BESCHREIBUNG",
                                      u"FLAMMENWERFER_START",
                                      u"EROSION_BESCHREIBUNG",
                                      u"Laeufer_START",
                                      u"Laeufer_BESCHREIBUNG"};
  for (const Waffe* w : set.Weapons()) {
    EXPECT_TRUE(w->IsUsable()) << U8(w->GetName());
    ASSERT_NE(w->GetPreview(), nullptr) << U8(w->GetName());
    // Every icon must be 64 pixels wide.
    EXPECT_EQ(w->GetPreview()->rect.Width(), 64) << U8(w->GetName());
    // The loading leaves the icons' sheet to be decoded where it is first drawn.
    ASSERT_NE(w->GetPreview()->texture, nullptr) << U8(w->GetName());
    EXPECT_TRUE(w->GetPreview()->texture->IsDeferred()) << U8(w->GetName());
    // Every weapon must have at least one shot position.
    EXPECT_FALSE(w->GetShotPositions().empty()) << U8(w->GetName());
    // The worm holds the weapons it aims in its own pose, body and team layer, for holding
    // and firing; the air attacks and the devices it does not hold in its hand.
    const std::vector<std::u16string> inHand = {u"Bazooka", u"Lenkrakete",    u"Gewehr",
                                                u"Granate", u"Gasgranate",    u"Dynamit",
                                                u"Mine",    u"Flammenwerfer", u"Schlaeger"};
    // A held weapon needs four animations, one for each combination of holding or firing and body
    // or team layer.
    if (std::find(inHand.begin(), inHand.end(), w->GetName()) != inHand.end()) {
      for (bool held : {true, false})
        for (bool team : {false, true}) EXPECT_NE(w->GetAnimationId(held, team), nullptr) << U8(w->GetName());
    }
    // These are the weapon's name text and the two ammunition-message keys that Waffe builds from
    // its text id.
    for (const char16_t* suffix : {u"", u"_CHANGE_ANZAHL1", u"_CHANGE_ANZAHL"})
      keys.push_back(w->GetTextId() + suffix);
  }
  ASSERT_EQ(set.GetCategoryCount(), 5);
  int listed = 0;
  for (int c = 0; c < set.GetCategoryCount(); ++c) {
    keys.push_back(set.GetCategory(c)->GetTextId());
    listed += set.GetCategory(c)->GetWeaponCount();
  }
  // The category listings together must count exactly as many entries as there are weapons.
  EXPECT_EQ(listed, int(set.Weapons().size())) << "every weapon stands in one category";

  // Every event the weapons' particle types fire is one of events.evt.
  auto events = LoadKVFromArchive(u"events.evt", archive.get());
  ASSERT_TRUE(events);
  std::vector<std::u16string> eventNames;
  // Only top-level blocks with a NAME count as events; blocks without one are skipped.
  for (const auto& block : events->Children()) {
    std::u16string name;
    if (block->Read(u"NAME", name)) eventNames.push_back(name);
  }
  for (const Waffe* w : set.Weapons()) {
    // The car and the runners are persons of the roster; the tools and the club fire nothing.
    const PartikelInfo* type = w->GetProjectile();
    const std::vector<std::u16string> noShell = {u"Auto",        u"Laeufer", u"Bauen",  u"Rausch",
                                                 u"Jetpack",     u"Schild",  u"Beamer", u"Schlaeger",
                                                 u"Wurmwechsel", u"Teleport"};
    // The listed weapons must have no projectile type; every other weapon must have one.
    if (std::find(noShell.begin(), noShell.end(), w->GetName()) != noShell.end()) {
      EXPECT_EQ(type, nullptr) << U8(w->GetName());
      continue;
    }
    ASSERT_NE(type, nullptr) << U8(w->GetName());
    // Every event named in the six event lists of the projectile type must appear in events.evt.
    for (const PartikelInfo::WeightedNames* list :
         {&type->eventCreate, &type->eventDelete, &type->eventCollide, &type->eventKill,
          &type->eventEnterWater, &type->eventWormCollide})
      for (const auto& name : list->names)
        EXPECT_NE(std::find(eventNames.begin(), eventNames.end(), name), eventNames.end())
            << U8(w->GetName()) << ": " << U8(name);
    // Erosion's crumbs settle back as earth; everything else a weapon sends out goes off.
    if (w->GetName() != u"Erosion") {
      EXPECT_FALSE(type->eventKill.names.empty()) << U8(w->GetName()) << " goes off when it dies";
    }
  }

  // What the end of a turn tells of a worm, every death with its kind.
  for (const char16_t* key : {u"NEXT_ROUND_WORM", u"NEXT_ROUND_WORM_GIFT", u"NEXT_ROUND_WORM_HEALING",
                              u"NEXT_ROUND_WORM_TOT", u"NEXT_ROUND_WORM_ERTRUNKEN", u"NEXT_ROUND_WORM_WEG"})
    keys.push_back(key);
  // The shipped language file must hold exactly four languages, and each key must have a non-empty
  // text in every one.
  ASSERT_EQ(language.LanguageNames().size(), 4u);
  for (int l = 0; l < 4; ++l) {
    language.SetLanguageIndex(l);
    for (const auto& key : keys) {
      const std::u16string* text = language.GetText(key);
      EXPECT_TRUE(text && !text->empty()) << U8(key) << " in language " << l;
    }
  }
}

namespace {

// The one team identity, a fixed address that OneTeam only returns.
Mannschaft* const kRange = reinterpret_cast<Mannschaft*>(0x10);

// Puts every object in the one team in round 1, so the bazooka's team and round checks pass.
struct OneTeam final : WaffenTeams {
  Mannschaft* TeamOf(const Objekt&) const override { return kRange; }
  Argb TeamColour(const Mannschaft*) const override { return 0xFFFFFFFF; }
  int32_t RoundNumber() const override { return 1; }
};

struct Stand : Partikel {
  // A particle at the given point with zero for the second vector, and with no name body.
  explicit Stand(Vector2 at) : Partikel(nullptr, &at, &kStill, 0xFFFFFFFF, 0) {}
  static constexpr Vector2 kStill{0.0f, 0.0f};
};

}  // namespace

TEST(WaffenContent, ShippedBazookaBlastsACraterWhereItHits) {
  auto archive = OpenShippedArchive();
  ASSERT_TRUE(archive);
  UserFolder folder;
  APIContext context;
  StartGameContext(context);
  // Sets up the battle stepping so the particle updates below move the shot.
  UseBattleStep(context);
  MyGlobals globals(&context);
  globals.LoadSettings();
  auto load = [&](const char16_t* name) { return LoadKVFromArchive(name, archive.get()); };
  globals.GetAnimationManager()->LoadFile(load(u"animationen.ani").get(), archive.get());
  PartikelInfo::LoadAll(load(u"partikel.prt").get(), *globals.GetPartikelListe(),
                        globals.GetAnimationManager());
  // The bazooka's blast runs through the explosion and event tables, so both are loaded before the
  // weapons.
  globals.GetExplosionTable()->Load(load(u"explosionen.exp").get(), globals.GetPartikelListe());
  globals.GetEventTable()->Load(load(u"events.evt").get(), *globals.GetEventHost());
  WaffenSet set(&globals, &context);
  set.Load(load(u"waffen.waf").get());

  // Ground from row 150, a wall from column 300.
  std::vector<std::string> art;
  for (int y = 0; y < 200; ++y) {
    std::string row(400, y >= 150 ? '#' : '.');
    for (int x = 300; x < 400; ++x) row[size_t(x)] = '#';
    art.push_back(row);
  }
  auto land = terrain_test::ArtStore(art);
  const Rect rect = land->GetRect();
  auto world = std::make_unique<Welt>(&rect);
  world->SetGameLayers(std::move(land), 0, 0.0f, 0.0f, 0xFFFFFFFF);
  globals.SetWelt(std::move(world));
  // Counts the solid pixels in the 61 by 61 square around a point. At (300, 112) the square spans
  // x 270..330 and y 82..142, so before the shot only the 31 wall columns are solid: 31 * 61 =
  // 1891.
  auto solidNear = [&](int32_t cx, int32_t cy) {
    int n = 0;
    for (int32_t y = cy - 30; y <= cy + 30; ++y)
      for (int32_t x = cx - 30; x <= cx + 30; ++x)
        n += globals.GetWelt()->GetGameLandschaft()->IsSolidAt(x, y);
    return n;
  };
  const int before = solidNear(300, 112);

  OneTeam teams;
  // The shooter stands just above the ground row 150.
  Stand shooter({50.0f, 149.0f});
  Waffe* bazooka = set.FindByName(u"Bazooka");
  ASSERT_NE(bazooka, nullptr);
  bazooka->SetTeams(&teams);
  // Without a record for the team, Fire would be refused.
  bazooka->AddTeamRecord(kRange);
  // Fires rightward from (60, 100) toward the wall.
  ASSERT_EQ(bazooka->Fire(shooter, {60.0f, 100.0f}, {1.0f, 0.0f}, 1.0, {0.0f, 0.0f}), 1);
  // One hundred steps let the shell reach the wall and go off.
  for (int i = 0; i < 100; ++i) globals.GetPartikelListe()->Update();
  // 500 px/s falling under 100 px/s²: the wall after about half a second, some 12 px lower.
  EXPECT_LT(solidNear(300, 112), before - 1000) << "a crater in the wall";
  // The square around the launch point was open air in the map and must still hold no solid pixel.
  EXPECT_EQ(solidNear(60, 100), 0);
  // Removes the remaining particles while the world and tables they use still exist.
  globals.GetPartikelListe()->Clear();
}
