// Every weapon of the shipped weapon file played in a battle by scripted worms: two teams
// take turns on the menu level, each turn a worm takes the next weapon and plays it with the
// keys and the mouse as a player would (aim and charge, click a target, steer what was sent
// out, place gates and pictures, switch worms). Shared by the battle test and the pictures
// taken of it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/headlessbattle.h"
#include "battle/level.h"
#include "battle/weapons/waffen_werkzeug.h"
#include "battle/weapons/waffenset.h"
#include "engine/myglobals.h"
#include "objects/kraftfeldliste.h"
#include "objects/mannschaft.h"
#include "objects/partikel.h"
#include "objects/partikelinfo.h"
#include "objects/partikelliste.h"
#include "objects/teleporterliste.h"
#include "objects/waffe.h"
#include "objects/worm.h"
#include "objects/wormeigenschaften.h"
#include "platform/text.h"
#include "posteffects/posteffectinstance.h"
#include "support/battle_harness.h"
#include "support/user_folder.h"
#include "world/landschaft.h"
#include "world/welt.h"

namespace battle_weapons {

inline constexpr uint8_t kSpace = 57, kLeft = 203, kRight = 205, kUp = 200, kTab = 15, kThree = 4;

inline std::string U8(const std::u16string& s) { return platform::U16ToUtf8(s); }

// The order the worms use them in: the tools first, while every worm lives, the heavy
// weapons last.
inline const char16_t* const kOrder[] = {u"Wurmwechsel", u"Teleport", u"Beamer",     u"Schild",      u"Rausch",
                                  u"Jetpack",     u"Bauen",    u"Schlaeger",  u"Flammenwerfer", u"Erosion",
                                  u"Auto",        u"Laeufer",  u"Flugzeug",   u"Gewehr",      u"Bazooka",
                                  u"Lenkrakete",  u"Granate",  u"Dynamit",    u"Mine",        u"Luftschlag",
                                  u"Armageddon"};
inline constexpr size_t kWeapons = sizeof kOrder / sizeof kOrder[0];

// What was seen of a weapon during its turn.
struct Seen {
  bool selected = false, active = false, used = false;
  int32_t turn = -1;
  Vector2 start{0.0f, 0.0f}, target{0.0f, 0.0f}, end{0.0f, 0.0f};
  float highest = 1e9f;
  size_t gatesBefore = 0, gatesAfter = 0, fieldsAfter = 0;
  int flames = 0;
  int32_t solidBefore = 0, solidAfter = 0;
  bool switched = false;
  bool dazzledInItsTurn = false;
  // Runners by id with the life they had left when last seen; one gone with time to spare
  // met something.
  std::map<uint32_t, double> runnerLife;
  bool runnerMetSomething = false;
  // The nearest enemy when the turn began.
  Vector2 foe{0.0f, 0.0f};
  // The game layer sampled every kGroundStep pixels when the turn began; at its end, how
  // many solid samples were cleared and their middle (where it struck).
  std::vector<uint8_t> groundBefore;
  int32_t cleared = 0;
  Vector2 clearedMiddle{0.0f, 0.0f};
  // Every worm's place when the turn began, and the farthest any other worm was moved.
  std::map<uint32_t, Vector2> wormsBefore;
  float othersMoved = 0.0f;
  // The damage every worm took in the round, when the turn began and when it ended.
  double damageBefore = 0.0, damageAfter = 0.0;
  // The worm placed before the club, where, and how far from there it went.
  uint32_t victim = 0;
  Vector2 victimPlaced{0.0f, 0.0f};
  float clubSide = 1.0f;
  // The bazooka: the frame its worm, out of reach of every gate, begins to aim (-1 while it
  // walks out).
  int64_t aimFrom = -1;
  float victimMoved = 0.0f;
  // Particles of the weapon's own type lying in the world when its turn ended, and the
  // nearest of them to where the worm stood.
  int32_t ownLying = 0;
  float ownNearest = 1e9f;
  // The steered plane: how far from the worm it flew, how far it was turned, and whether it
  // was gone (went off) when the turn ended.
  float planeFarthest = 0.0f;
  double headingFirst = 0.0, headingLast = 0.0;
  bool planeSeen = false, planeGone = false;
};

inline constexpr int32_t kGroundStep = 2;

inline std::vector<uint8_t> SampleGround(MyGlobals& g) {
  std::vector<uint8_t> out;
  Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr;
  if (!land) return out;
  const Rect r = land->GetRect();
  for (int32_t y = r.top; y < r.bottom; y += kGroundStep)
    for (int32_t x = r.left; x < r.right; x += kGroundStep)
      out.push_back(land->IsSolidAt(float(x), float(y)));
  return out;
}

// The solid samples of `before` that are clear now, and their middle.
inline int32_t ClearedSince(MyGlobals& g, const std::vector<uint8_t>& before, Vector2& middle) {
  Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr;
  const std::vector<uint8_t> now = SampleGround(g);
  if (!land || now.size() != before.size()) return 0;
  const Rect r = land->GetRect();
  const int32_t columns = (r.right - r.left + kGroundStep - 1) / kGroundStep;
  int32_t n = 0;
  double sx = 0.0, sy = 0.0;
  for (size_t i = 0; i < now.size(); ++i)
    if (before[i] && !now[i]) {
      ++n;
      sx += double(r.left + int32_t(i) % columns * kGroundStep);
      sy += double(r.top + int32_t(i) / columns * kGroundStep);
    }
  if (n > 0) middle = Vector2(float(sx / n), float(sy / n));
  return n;
}

inline double DamageTaken(HeadlessBattle& battle) {
  double sum = 0.0;
  for (Mannschaft* team : battle.Teams())
    for (Worm* w : team->Worms()) sum += w->GetEigenschaften().damageTaken[WormEigenschaften::kRound];
  return sum;
}

inline Worm* WormById(HeadlessBattle& battle, uint32_t id) {
  for (Mannschaft* team : battle.Teams())
    for (Worm* w : team->Worms())
      if (w->GetId() == id) return w;
  return nullptr;
}

struct Plan {
  HeadlessBattle* battle = nullptr;
  int32_t turn = -1;
  int64_t start = 0;
  size_t next = 0;
  Waffe* weapon = nullptr;
  const Worm* firstWorm = nullptr;
  bool turnOver = false;
  double clockLeft = 0.0;
  // The dazzle's effects were seen running (they start when its turn ends).
  bool dazzled = false;
  std::map<std::u16string, Seen> seen;
  bool armed = false;
};

inline Vector2 At(const Worm& worm) { return *const_cast<Worm&>(worm).GetPosition(); }

inline int32_t SolidAround(MyGlobals& g, const Vector2& c, int32_t r) {
  Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr;
  int32_t n = 0;
  for (int32_t y = int32_t(c.y) - r; land && y <= int32_t(c.y) + r; ++y)
    for (int32_t x = int32_t(c.x) - r; x <= int32_t(c.x) + r; ++x) n += land->IsSolidAt(float(x), float(y));
  return n;
}

inline const Worm* NearestEnemy(HeadlessBattle& battle, const Worm& worm) {
  const Worm* best = nullptr;
  float bestD = 1e30f;
  for (Mannschaft* team : battle.Teams())
    for (Worm* w : team->Worms())
      if (!w->IsDead() && w->GetTeam() != worm.GetTeam()) {
        const float d = (At(*w) - At(worm)).LengthSq();
        if (d < bestD) bestD = d, best = w;
      }
  return best;
}

inline void Key(InputState& in, uint8_t key, bool down = true) { in.keyboard.keys[key] = down ? 0x80 : 0; }

// The keys and the mouse of one frame of a weapon's turn, `t` frames after it began.
inline void Play(Plan& p, const std::u16string& name, InputState& in, const Worm& worm, int64_t t) {
  MyGlobals& g = p.battle->Globals();
  Seen& s = p.seen[name];
  const Vector2 me = At(worm);
  const Worm* enemy = NearestEnemy(*p.battle, worm);
  const Vector2 foe = enemy ? At(*enemy) : me + Vector2(200.0f, 0.0f);
  auto tap = [&](uint8_t key, int64_t from, int64_t length = 5) {
    if (t >= from && t < from + length) Key(in, key);
  };
  auto click = [&](const Vector2& where, int64_t from) {
    g.cursorPoint = where;
    if (t >= from && t < from + 5) in.buttons[0] = 0x80;
  };
  // The club's blow throws up and ahead: it is swung to the side where the air is open that
  // way, so the worm it meets can fly (against a wall or a tree it goes nowhere).
  if (name == u"Schlaeger" && t == 0) {
    Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr;
    auto open = [&](float side) {
      int32_t solid = 0;
      for (float d = 12.0f; d <= 90.0f; d += 6.0f)
        solid += land && land->IsSolidAt(me.x + side * (16.0f + d), me.y - 8.0f - d);
      return solid;
    };
    const float towards = foe.x > me.x ? 1.0f : -1.0f;
    s.clubSide = open(-towards) < open(towards) ? -towards : towards;
  }
  // Face the enemy first (for the club, the side it is swung to).
  const bool right = name == u"Schlaeger" ? s.clubSide > 0.0f : foe.x > me.x;
  if (t < 3 && right != worm.IsFacingRight()) Key(in, right ? kRight : kLeft);
  if (name == u"Wurmwechsel") {
    tap(kSpace, 20);
    tap(kTab, 60);
  } else if (name == u"Teleport") {
    if (t == 0) s.target = me + Vector2(me.x > foe.x ? 120.0f : -120.0f, -100.0f);
    click(s.target, 10);
    tap(kSpace, 30);
  } else if (name == u"Beamer") {
    tap(kSpace, 10);
    for (int i = 0; i < 3; ++i)
      if (t >= 40 + 40 * i && t < 80 + 40 * i) click(me + Vector2(-150.0f + 150.0f * float(i), -60.0f), 40 + 40 * i);
  } else if (name == u"Schild") {
    tap(kThree, 5);
    click(me, 10);
    tap(kSpace, 30);
  } else if (name == u"Rausch") {
    tap(kThree, 5);
    tap(kSpace, 20);
  } else if (name == u"Jetpack") {
    tap(kSpace, 10);
    if (t >= 30 && t < 120) Key(in, kUp);
    if (t >= 120 && t < 160) Key(in, kRight);
    tap(kSpace, 260);
  } else if (name == u"Bauen") {
    if (t == 0) s.target = me + Vector2(0.0f, -90.0f);
    tap(kSpace, 10);
    if (t >= 30 && t < 60) Key(in, kUp);
    if (t >= 80) click(s.target, 80);
  } else if (name == u"Schlaeger") {
    // The nearest enemy stands right before him, so the blow meets someone: at his height,
    // or on the ground there where it rises (on a slope or beside a stone his height would
    // put it into the ground, where no blow moves it).
    if (t == 0 && enemy)
      if (Worm* victim = WormById(*p.battle, enemy->GetId())) {
        const float side = 16.0f * s.clubSide;
        float rise = 0.0f;
        if (Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr) {
          int32_t mine = 0, theirs = 0;
          if (land->FindSurfaceY(int32_t(me.x), int32_t(me.y), 60, mine) &&
              land->FindSurfaceY(int32_t(me.x + side), int32_t(me.y), 60, theirs))
            rise = float(std::min(0, theirs - mine));
        }
        *victim->GetPosition() = me + Vector2(side, rise);
        s.victimPlaced = me + Vector2(side, rise);
        *victim->GetSpeed() = Vector2(0.0f, 0.0f);
        s.victim = victim->GetId();
      }
    tap(kSpace, 10);
  } else if (name == u"Dynamit" || name == u"Mine" || name == u"Armageddon") {
    tap(kSpace, 10);
  } else if (name == u"Flammenwerfer") {
    if (t >= 5 && t < 60) Key(in, kUp);
    tap(kSpace, 65);
    if (t >= 80 && t < 140) Key(in, kUp);
  } else if (name == u"Erosion") {
    if (t == 0) s.target = foe + Vector2(0.0f, 8.0f);
    click(s.target, 10);
    tap(kSpace, 30);
  } else if (name == u"Auto") {
    tap(kSpace, 10);
    if (t >= 30 && t < 200) Key(in, foe.x > me.x ? kRight : kLeft);
    tap(kSpace, 260);
  } else if (name == u"Laeufer") {
    // Sent off, they go off at whatever they meet.
    tap(kSpace, 10);
  } else if (name == u"Flugzeug") {
    tap(kSpace, 10);
    if (t >= 60 && t < 120) Key(in, foe.x > me.x ? kRight : kLeft);
    tap(kSpace, 200);
  } else if (name == u"Gewehr") {
    tap(kSpace, 10);
    tap(kSpace, 100);
  } else if (name == u"Luftschlag") {
    // The bombs fall from the sky: the enemy clicked is one with open air above it (under an
    // island they would strike the island), the nearest of those.
    if (t == 0) {
      Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr;
      float best = 1e30f;
      for (Mannschaft* team : p.battle->Teams())
        for (Worm* w : team->Worms()) {
          if (w->IsDead() || w->GetTeam() == worm.GetTeam() || !land) continue;
          const Vector2 at = At(*w);
          bool open = true;
          for (float x = at.x - 30.0f; open && x <= at.x + 30.0f; x += 6.0f)
            for (float y = at.y - 20.0f; open && y > float(land->GetRect().top); y -= 2.0f)
              open = !land->IsSolidAt(x, y);
          const float d = (at - me).LengthSq() + (open ? 0.0f : 1e20f);
          if (d < best) best = d, s.target = at;
        }
    }
    click(s.target, 10);
    tap(kSpace, 30);
  } else if (name == u"Bazooka") {
    // A gate within reach of the worm would send the rocket off as it leaves the barrel: it
    // first walks away from any gate, then turns to the enemy, charges a second and lets go.
    const TeleporterListe* gates = g.GetTeleporterListe();
    if (s.aimFrom < 0) {
      Teleporter* near = nullptr;
      for (const auto& gate : gates->GetPlaced())
        if ((gate->GetCentre() - me).Length() < 90.0f) near = gate.get();
      if (near && t < 800)
        Key(in, near->GetCentre().x > me.x ? kLeft : kRight);
      else
        s.aimFrom = t + 20;
      return;
    }
    const int64_t a = t - s.aimFrom;
    if (a >= 0 && a < 3 && (foe.x > me.x) != worm.IsFacingRight()) Key(in, foe.x > me.x ? kRight : kLeft);
    if (a >= 10 && a < 20) Key(in, kUp);
    if (a >= 30 && a < 130) Key(in, kSpace);
  } else if (name == u"Lenkrakete") {
    click(foe, 10);
    tap(kSpace, 30, name == u"Lenkrakete" ? 80 : 5);
  } else {
    // The grenade: charge a second and let go.
    if (t >= 10 && t < 20) Key(in, kUp);
    if (t >= 30 && t < 130) Key(in, kSpace);
  }
}


// The script of both teams: each turn takes the next weapon of kOrder.
inline ScriptedSteuerung::Script WeaponScript(std::shared_ptr<Plan> plan) {
  return [plan](InputState& in, const Worm* worm, int64_t frame) {
    std::memset(in.keyboard.keys, 0, sizeof in.keyboard.keys);
    in.buttons[0] = 0;
    HeadlessBattle* battle = plan->battle;
    if (!worm || !battle) return;
    Level& level = battle->GetLevel();
    MyGlobals& g = battle->Globals();
    if (!plan->armed) {
      // Every weapon from the first round on and without running out; worms that last.
      plan->armed = true;
      for (Waffe* w : g.GetWaffenSet()->Weapons())
        for (Mannschaft* team : battle->Teams())
          if (WaffenTeamRecord* r = w->FindTeamRecord(team)) r->availabilityOverride = 1;
      for (Mannschaft* team : battle->Teams())
        for (Worm* w : team->Worms()) w->SetHealth(1000.0);
    }
    if (level.GetTurnCount() != plan->turn) {
      plan->turn = level.GetTurnCount();
      plan->start = frame;
      plan->weapon = nullptr;
      plan->firstWorm = worm;
      plan->turnOver = false;
      if (plan->next < kWeapons) {
        const std::u16string name = kOrder[plan->next++];
        plan->weapon = g.GetWaffenSet()->FindByName(name);
        if (plan->weapon) {
          Seen& s = plan->seen[name];
          s.turn = plan->turn;
          s.start = At(*worm);
          s.gatesBefore = g.GetTeleporterListe()->GetPlaced().size();
          level.GetActiveWorm()->SetWeapon(plan->weapon);
          level.SetSelectedWeapon(plan->weapon);
          s.selected = level.GetActiveWorm()->GetWeapon() == plan->weapon;
          const Vector2 builder = At(*worm) + Vector2(0.0f, -90.0f);
          s.solidBefore = name == u"Bauen" ? SolidAround(g, builder, 40) : 0;
        }
      }
    }
    if (!plan->weapon) return;
    Play(*plan, plan->weapon->GetName(), in, *worm, frame - plan->start);
  };
}

inline HeadlessBattleConfig WeaponBattle(std::shared_ptr<Plan> plan, bool openGL = false) {
  HeadlessBattleConfig config;
  config.level = u"mainmenu.lvl";
  config.seed = 5;
  config.wormsPerTeam = 3;
  config.roundTime = 20.0;
  config.maxTurns = int32_t(kWeapons) + 3;
  HeadlessBattleConfig::Team team;
  team.control = HeadlessBattleConfig::Control::kScripted;
  team.script = WeaponScript(plan);
  config.teams = {team, team};
  config.openGL = openGL;
  return config;
}

}  // namespace battle_weapons
