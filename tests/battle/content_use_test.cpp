// What the shipped content defines, something of the game uses: every event is fired by a
// particle the game makes (a shell, a crate, a crumb of earth, a blast, a person, the menu's
// blast) or chained from one, every kind of event the file keeps is among them, and every
// post effect, animator and effect instance is shown by a level, a weapon, an event or a
// screen. Whatever falls, splashes into the water and sinks; the aimed shells pass through
// the gates; the gas grenade poisons.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/data/dataarchive.h"
#include "engine/data/kvnode.h"
#include "platform/text.h"
#include "support/null_engine.h"

namespace {

std::string U8(const std::u16string& s) { return platform::U16ToUtf8(s); }

using Names = std::set<std::u16string>;

// Every value of every `key` block at any depth below `node`; only the first value of each
// with `firstOnly`.
void Collect(const KVNode& node, const std::u16string& key, Names& into, bool firstOnly = false) {
  for (const auto& child : node.Children()) {
    if (child->Name() == key)
      for (unsigned i = 0; i < child->GetValueCount() && (!firstOnly || i == 0); ++i)
        into.insert(child->GetValue(i)->Text());
    Collect(*child, key, into, firstOnly);
  }
}

Names Values(const KVNode& node, const std::u16string& key, bool firstOnly = false) {
  Names names;
  Collect(node, key, names, firstOnly);
  return names;
}

// The sections of these kinds below `root` (at any depth), by their NAME.
std::map<std::u16string, const KVNode*> Sections(const KVNode& root, const Names& kinds) {
  std::map<std::u16string, const KVNode*> sections;
  std::function<void(const KVNode&)> walk = [&](const KVNode& node) {
    for (const auto& child : node.Children()) {
      std::u16string name;
      if (kinds.count(child->Name()) && child->Read(u"NAME", name)) sections[name] = child.get();
      walk(*child);
    }
  };
  walk(root);
  return sections;
}

// Adds to `to` the names that the sections named in `from` give under the keys.
bool Follow(const std::map<std::u16string, const KVNode*>& sections, const Names& from,
            const std::vector<std::u16string>& keys, Names& to) {
  const size_t before = to.size();
  for (const auto& name : from)
    if (auto it = sections.find(name); it != sections.end())
      for (const auto& key : keys) Collect(*it->second, key, to);
  return to.size() != before;
}

const std::vector<std::u16string> kEventKeys = {u"EVENT_CREATE",        u"EVENT_DELETE",
                                                u"EVENT_COLLIDE",       u"EVENT_KILL",
                                                u"EVENT_ENTER_WASSSER", u"EVENT_WORMCOLLIDE"};
const Names kEventKinds = {u"EXPLOSION_EVENT",     u"EXPLOSION_EVENT_ANI", u"ENTER_WASSER_EVENT",
                           u"KILL_EVENT",          u"UNKILL_EVENT",        u"PARTIKEL_CREATE_EVENT",
                           u"CREATE_NEW_ID_EVENT", u"GIFT_EVENT",          u"RENDEREFFECT_EVENT",
                           u"SETSPEED_EVENT",      u"ADDMUNI_EVENT",       u"ADDMEDIKIT_EVENT"};

class ContentUse : public testing::Test {
 protected:
  void SetUp() override {
    archive = OpenShippedArchive();
    ASSERT_TRUE(archive);
    for (const char16_t* file :
         {u"partikel.prt", u"events.evt", u"explosionen.exp", u"waffen.waf", u"Boni.bon", u"wind.wnd",
          u"Teleporter.tpt", u"worms_default.wrm", u"PostEffects.efx", u"WorldSetting.wst"}) {
      docs[file] = LoadKVFromArchive(file, archive.get());
      ASSERT_NE(docs[file], nullptr) << U8(file);
    }
    types = Sections(Doc(u"partikel.prt"), {u"PARTIKEL_INFO"});
    events = Sections(Doc(u"events.evt"), kEventKinds);
    explosions = Sections(Doc(u"explosionen.exp"), {u"EXPLOSION"});
    Walk();
  }

  const KVNode& Doc(const std::u16string& file) { return *docs[file]; }

  // From what the game makes by itself, everything it leads to: the particle types the
  // weapons fire, the crates, the winds' leaves, the earth, the gates and the persons; the
  // events those fire, the children and blasts they spawn, the events chained from them.
  void Walk() {
    Collect(Doc(u"waffen.waf"), u"PARTIKELINFO", usedTypes);
    Collect(Doc(u"Boni.bon"), u"KISTE_TYP", usedTypes);
    Collect(Doc(u"wind.wnd"), u"PARTIKEL_INFOS", usedTypes);
    Collect(Doc(u"partikel.prt"), u"ERDE_PARTIKEL", usedTypes);
    Collect(Doc(u"Teleporter.tpt"), u"PARTIKEL_INFO", usedTypes);
    Collect(Doc(u"worms_default.wrm"), u"PARTIKEL_INFO_INDIREKT", usedTypes);
    // The persons' own inline types (the car, the runners, the worm).
    for (const auto& key : kEventKeys) Collect(Doc(u"worms_default.wrm"), key, usedEvents);
    // The menu's first scene sets off its craters by this name.
    usedEvents.insert(u"Expl_Medium");
    for (bool grew = true; grew;) {
      grew = false;
      std::vector<std::u16string> typeKeys = kEventKeys;
      grew |= Follow(types, usedTypes, typeKeys, usedEvents);
      grew |= Follow(types, usedTypes, {u"PARTIKEL_INFOS"}, usedTypes);
      grew |= Follow(events, usedEvents, {u"EVENTS"}, usedEvents);
      grew |= Follow(events, usedEvents, {u"PARTIKEL_INFOS"}, usedTypes);
      grew |= Follow(events, usedEvents, {u"EXPLOSION_NAME"}, usedExplosions);
      grew |= Follow(explosions, usedExplosions, {u"PARTIKEL_NAMEN"}, usedTypes);
    }
  }

  std::map<std::u16string, std::unique_ptr<KVNode>> docs;
  std::unique_ptr<DataArchive> archive;
  std::map<std::u16string, const KVNode*> types, events, explosions;
  Names usedTypes, usedEvents, usedExplosions;
};

TEST_F(ContentUse, EveryEventIsFiredAndEveryKindKeptIsAmongThem) {
  for (const auto& [name, section] : events)
    EXPECT_TRUE(usedEvents.count(name))
        << U8(section->Name()) << " \"" << U8(name) << "\" is fired by nothing";

  // Of the twelve kinds, three have nothing in our content to do: a kill that calls itself
  // an unkill, a fresh id (it would only cut an object loose from the weapon and the camera
  // that follow it) and a speed set from outside (every particle takes its start speed from
  // its type). The file keeps none of them.
  const Names unused = {u"UNKILL_EVENT", u"CREATE_NEW_ID_EVENT", u"SETSPEED_EVENT"};
  std::map<std::u16string, int> fired;
  for (const auto& [name, section] : events)
    if (usedEvents.count(name)) ++fired[section->Name()];
  for (const auto& kind : kEventKinds) {
    SCOPED_TRACE(U8(kind));
    if (unused.count(kind))
      EXPECT_EQ(Doc(u"events.evt").CountChildren(kind), 0u);
    else
      EXPECT_GT(fired[kind], 0) << "no event of the kind is fired";
  }
}

TEST_F(ContentUse, EveryEffectAnimatorAndInstanceIsShown) {
  const KVNode& efx = Doc(u"PostEffects.efx");
  const auto effects =
      Sections(efx, {u"POST_EFFECT", u"PE_WOBBLE", u"PE_BRIGHT", u"PE_BLUR_BLOOM", u"PE_BLOOM_COMBINE",
                     u"PE_SATURATE", u"PE_LIGHT", u"PE_SCATTER", u"PE_DOF", u"PE_COMBINATION"});
  const auto animators =
      Sections(efx, {u"PEA_BLUR", u"PEA_WOBBLE", u"PEA_SATURATE", u"PEA_LIGHT", u"PEA_SCALING"});
  const auto instances = Sections(efx, {u"POSTEFFECT_INSTANZ"});

  // The weapons' instances, and those the fired render-effect events start on worms.
  Names usedInstances = Values(Doc(u"waffen.waf"), u"EFFECT_INSTANZ");
  Follow(events, usedEvents, {u"REDNEREFFECT_ISTANZEN"}, usedInstances);
  // The pause screen blurs the battle with this animator.
  Names usedAnimators = {u"BlurMenu"};
  Follow(instances, usedInstances, {u"ANIMATOR_NAME"}, usedAnimators);
  // The levels' settings, their light rays and depth of field, and what runs from the start.
  Names usedEffects = Values(Doc(u"WorldSetting.wst"), u"POST_EFFECT", true);
  Collect(Doc(u"WorldSetting.wst"), u"SCATTER_NAME", usedEffects);
  Collect(Doc(u"WorldSetting.wst"), u"DOF_EFFECT", usedEffects);
  Collect(efx, u"ACTIVE_POSTEFFECTS", usedEffects);
  Follow(animators, usedAnimators,
         {u"POSTEFFECT_NAME", u"POSTEFFECT_NEXT_NAME", u"POSTEFFECT_PREV_NAME", u"BLUR_NAME"}, usedEffects);
  while (Follow(effects, usedEffects, {u"POST_EFFECT_LISTE"}, usedEffects)) {
  }

  for (const auto& [kind, defined, used] :
       {std::tuple{"effect", &effects, &usedEffects}, std::tuple{"animator", &animators, &usedAnimators},
        std::tuple{"instance", &instances, &usedInstances}}) {
    EXPECT_FALSE(defined->empty()) << kind;
    for (const auto& [name, section] : *defined)
      EXPECT_TRUE(used->count(name)) << kind << " \"" << U8(name) << "\" is shown by nothing";
  }
  // The poisoned and the dazed views come from events, not only from the tool.
  for (const char16_t* name : {u"GIFT_WOBBLE", u"GIFT_FARBE", u"RAUSCH_WOBBLE", u"RAUSCH_BLUR"}) {
    Names fromEvents;
    Follow(events, usedEvents, {u"REDNEREFFECT_ISTANZEN"}, fromEvents);
    EXPECT_TRUE(fromEvents.count(name)) << U8(name);
  }
}

TEST_F(ContentUse, WhatFallsSplashesAndSinksTheAimedShellsPassGatesAndTheGasPoisons) {
  // The event kinds a name leads to, itself and its chain.
  auto kindsOf = [&](const std::u16string& first) {
    Names kinds, seen{first}, next{first};
    while (!next.empty()) {
      Names chained;
      for (const auto& name : next)
        if (auto it = events.find(name); it != events.end()) {
          kinds.insert(it->second->Name());
          Collect(*it->second, u"EVENTS", chained);
        }
      next.clear();
      for (const auto& name : chained)
        if (seen.insert(name).second) next.insert(name);
    }
    return kinds;
  };
  auto fires = [&](const std::u16string& type, const std::u16string& key) {
    Names names;
    if (auto it = types.find(type); it != types.end()) Collect(*it->second, key, names);
    return names;
  };

  // What the weapons fire and lay, the crates, the earth: each falls into the water with a
  // splash that makes particles and then slows it.
  Names falling = Values(Doc(u"waffen.waf"), u"PARTIKELINFO");
  Collect(Doc(u"Boni.bon"), u"KISTE_TYP", falling);
  Collect(Doc(u"partikel.prt"), u"ERDE_PARTIKEL", falling);
  EXPECT_GT(falling.size(), 12u);
  for (const auto& type : falling) {
    SCOPED_TRACE(U8(type));
    const Names water = fires(type, u"EVENT_ENTER_WASSSER");
    ASSERT_FALSE(water.empty()) << "no splash";
    for (const auto& name : water) {
      const Names kinds = kindsOf(name);
      EXPECT_TRUE(kinds.count(u"PARTIKEL_CREATE_EVENT")) << U8(name) << " throws up nothing";
      EXPECT_TRUE(kinds.count(u"ENTER_WASSER_EVENT")) << U8(name) << " does not slow it";
    }
  }
  // Only the big splash is heard: the many crumbs of a crater fall in silently.
  for (const auto& [name, quiet] : {std::pair{u"Splash", false}, std::pair{u"Splash_Klein", true}}) {
    ASSERT_TRUE(events.count(name)) << U8(name);
    EXPECT_EQ(Values(*events.at(name), u"SOUNDS").empty(), quiet) << U8(name);
  }

  // The shells the worm aims pass through the gates; the homing missile (it steers for its
  // mark), what falls from the air, the charges laid at the feet and the plane do not.
  Names gated;
  for (const auto& type : Values(Doc(u"waffen.waf"), u"PARTIKELINFO"))
    if (fires(type, u"CHECK_TELEPORTER") == Names{u"1"}) gated.insert(type);
  EXPECT_EQ(gated, (Names{u"RAKETE", u"GRANATE", u"GASGRANATE", u"KUGEL"}));

  // The gas grenade bursts into poison gas, whose cloud pales the view of who it reaches; the
  // big blasts and the mine's ragged one daze who stands near.
  EXPECT_EQ(kindsOf(u"Gas"), (Names{u"GIFT_EVENT", u"PARTIKEL_CREATE_EVENT", u"RENDEREFFECT_EVENT"}));
  EXPECT_EQ(fires(u"GASGRANATE", u"EVENT_KILL"), Names{u"Gas"});
  EXPECT_EQ(fires(u"MINE", u"EVENT_KILL"), Names{u"Expl_Ragged"});
  for (const char16_t* blast : {u"Expl_Big", u"Expl_Ragged"})
    EXPECT_TRUE(kindsOf(blast).count(u"RENDEREFFECT_EVENT")) << U8(blast);
}

}  // namespace
