// Every weapon of the shipped weapon file played in a battle by scripted worms: two teams
// take turns in an arena built over the menu level's world, each turn a worm takes the next
// weapon and plays it with the keys and the mouse as a player would (aim and charge, click a target, steer
// what was sent out, place gates and pictures, switch worms). Shared by the battle test and the pictures
// taken of it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/headlessbattle.h"
#include "battle/level.h"
#include "battle/weapons/waffen_luft.h"
#include "battle/weapons/waffen_werkzeug.h"
#include "battle/weapons/waffenset.h"
#include "engine/core/myglobals.h"
#include "objects/fields/kraftfeldliste.h"
#include "objects/fields/teleporterliste.h"
#include "objects/particles/partikel.h"
#include "objects/particles/partikelinfo.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormeigenschaften.h"
#include "objects/weapon/waffe.h"
#include "platform/text.h"
#include "posteffects/posteffectinstance.h"
#include "support/battle_harness.h"
#include "support/user_folder.h"
#include "world/battleworld/welt.h"
#include "world/elements/wassermanager.h"
#include "world/elements/wind.h"
#include "world/terrain/landschaft.h"

namespace battle_weapons {

inline constexpr uint8_t kSpace = 57, kLeft = 203, kRight = 205, kUp = 200, kDown = 208, kTab = 15,
                         kThree = 4;

inline std::string U8(const std::u16string& s) { return platform::U16ToUtf8(s); }

// The order the worms use them in: the tools first, while every worm lives, the heavy
// weapons last, and the mine at the very end: it lies where its worm stood, and every later
// turn would set that worm back on it (see the arena below).
inline const char16_t* const kOrder[] = {
    u"Wurmwechsel", u"Teleport",      u"Beamer",  u"Schild",  u"Rausch",     u"Jetpack",    u"Bauen",
    u"Schlaeger",   u"Flammenwerfer", u"Erosion", u"Auto",    u"Laeufer",    u"Flugzeug",   u"Gewehr",
    u"Bazooka",     u"Lenkrakete",    u"Granate", u"Dynamit", u"Luftschlag", u"Armageddon", u"Mine"};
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
  // The bazooka and the grenade: the frame their worm, out of reach of every gate, begins to
  // aim (-1 while it walks out).
  int64_t aimFrom = -1;
  // The bazooka's aim, reckoned when it begins: the angle and side, the enemy's centre it is
  // aimed at (target), where the reckoned flight ends (aimed) and whether it meets the enemy
  // there; set once the worm's aim has come round to it.
  double aimAngle = 0.0;
  bool aimRight = true, aimReckoned = false, aimMeets = false, aimHeld = false;
  Vector2 aimed{0.0f, 0.0f};
  // The air strike: whether the air was open along every warhead's path down to the enemy
  // clicked.
  bool lineOpen = false;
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

// The arena the worms fight in, built anew over the level's world when each weapon's turn
// begins: a flat floor well above the water across the whole width, a wall at each side, a
// raised block at the right (its face a wall a runner meets, its edge a drop for the club)
// and nothing else (the level's hills, islands and decorations cleared), with every living
// worm back at its own place on the floor, the two teams by turns, kArenaGap apart in the
// middle. What a weapon does then depends on the weapon and on how it is played, never on
// where a seed put the worms or where the weapons before threw them: on the level's own land
// worms were driven, blown or thrown off cliffs and out of the world's sides. A few weapons
// are played at the places their work needs (see WeaponScript).
inline constexpr float kArenaGap = 240.0f, kBlockFrom = 900.0f;
inline constexpr int32_t kFloorAboveWater = 300, kWallWidth = 64, kBlockHeight = 150;

struct Arena {
  // The world's middle and the left wall's face.
  float middle = 0.0f, leftWall = 0.0f;
  int32_t floor = 0;
  // How far above the ground under its feet a worm stands.
  int32_t above = 0;
  Vector2 Standing(float x, int32_t ground) const { return Vector2(x, float(ground - above)); }
};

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
  Arena arena;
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

// A shell's flight as the game moves its particles, a 0.01 s step at a time (speed first,
// then position) under a constant pull: it ends where a point of its 24-pixel box first
// meets the ground, where it comes within `reach` of `target` (met), or where it leaves the
// world, sinks below the water or comes near a gate, which would send it elsewhere (lost).
struct ShellFlight {
  Vector2 end{0.0f, 0.0f};
  bool met = false, lost = false;
};

inline ShellFlight FlyShell(const Landschaft& land, float waterY, const std::vector<Vector2>& gates,
                            Vector2 p, Vector2 v, const Vector2& pull, const Vector2& target, float reach) {
  const Rect r = land.GetRect();
  const Vector2 box[] = {{0.0f, 0.0f}, {-10.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, -10.0f}, {0.0f, 10.0f}};
  ShellFlight f;
  for (int i = 0; i < 800; ++i) {
    v += pull * 0.01f;
    p += v * 0.01f;
    f.end = p;
    if ((p - target).Length() < reach) {
      f.met = true;
      return f;
    }
    if (p.x < float(r.left) || p.x >= float(r.right) || p.y < float(r.top) ||
        p.y >= std::min(waterY, float(r.bottom))) {
      f.lost = true;
      return f;
    }
    for (const Vector2& gate : gates)
      if ((p - gate).Length() < 60.0f) {
        f.lost = true;
        return f;
      }
    for (const Vector2& d : box)
      if (land.IsSolidAt(p.x + d.x, p.y + d.y)) return f;
  }
  f.lost = true;
  return f;
}

// Reckons a shot's aim at full charge, as a player who reads the wind would: for every
// living enemy and every angle (half a degree apart) the shell's flight from where the
// weapon lets it go, under the world's gravity and this turn's wind as the shell takes them;
// the aim whose flight meets an enemy, or else ends nearest one, wins (the nearer enemy, then
// the flatter aim, on a
// tie).
inline void ReckonAim(Seen& s, HeadlessBattle& battle, const Waffe& weapon, const Worm& worm) {
  MyGlobals& g = battle.Globals();
  const Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr;
  if (!land) return;
  const Vector2 me = At(worm);
  const PartikelInfo* shell = weapon.GetProjectile();
  Vector2 pull = g.GetWelt()->GetGravity() * float(shell ? shell->gravity.base : 1.0);
  if (shell && shell->windFactor.base != 0.0 && g.GetWindManager())
    if (const Wind* wind = g.GetWindManager()->GetCurrentWind())
      pull += wind->ForceOnParticle(me) * float(shell->windFactor.base);
  const float waterY = g.GetWasserManager() ? float(g.GetWasserManager()->GetSurfaceY()) : 1e9f;
  const Vector2 size = *const_cast<Worm&>(worm).GetSize();
  const float speed = float(weapon.GetStrength());
  std::vector<Vector2> gates;
  for (const auto& gate : g.GetTeleporterListe()->GetPlaced()) gates.push_back(gate->GetCentre());
  float best = 1e30f;
  for (Mannschaft* team : battle.Teams())
    for (Worm* w : team->Worms()) {
      if (w->IsDead() || w->GetTeam() == worm.GetTeam()) continue;
      const Vector2 centre = At(*w) + w->GetPersonEigenschaften().centre;
      // A shell that does not meet worms flies on through them to the ground.
      const float reach = shell && shell->collisionWorm ? float(w->GetEigenschaften().radius) + 12.0f : 0.0f;
      const bool right = centre.x > me.x;
      for (double angle = -85.0; angle <= 85.0; angle += 0.5) {
        const double rad = angle * 3.14159265358979 / 180.0;
        const Vector2 direction(float(right ? std::cos(rad) : -std::cos(rad)), float(std::sin(rad)));
        const Vector2 from = weapon.GetShotPosition(me, size, !right, angle, false);
        const ShellFlight f = FlyShell(*land, waterY, gates, from, direction * speed, pull, centre, reach);
        if (f.lost) continue;
        // Of aims as good, the flattest: a lob that meets an enemy from above bursts over
        // its head, a direct shot by its side, at the ground it stands on.
        const float score = (f.met ? 0.0f : (f.end - centre).Length()) + 0.01f * (centre - me).Length() +
                            0.001f * float(std::fabs(angle));
        if (score < best) {
          best = score;
          s.aimAngle = angle;
          s.aimRight = right;
          s.target = centre;
          s.aimed = f.end;
          s.aimMeets = f.met;
          s.aimReckoned = true;
        }
      }
    }
}

// Whether the air strike's warheads, each falling along its own line of the row (the file's
// five, 250 pixels wide, at the row's slope through the target), find open air from the top
// of the world down to the target: down to the row's height at the target, raised by the
// warhead's distance from the row's middle (ground about the target may rise that much at a
// slope of 45 degrees) and a little more, across the warhead's own width.
inline bool StrikeLineOpen(const Landschaft& land, float top, const Vector2& target, bool fromLeft,
                           float slope) {
  constexpr int kWarheads = 5;
  constexpr float kRowWidth = 250.0f, kHalfWarhead = 12.0f;
  for (int k = 1; k <= kWarheads; ++k) {
    const float offset = kRowWidth / kWarheads * (float(k) - 0.5f) - kRowWidth / 2.0f;
    const float lowest = target.y - 40.0f - std::fabs(offset);
    for (float y = top; y < lowest; y += 2.0f) {
      const float x = target.x + offset + (fromLeft ? slope : -slope) * (y - target.y);
      for (float dx = -kHalfWarhead; dx <= kHalfWarhead; dx += 4.0f)
        if (land.IsSolidAt(x + dx, y)) return false;
    }
  }
  return true;
}

// The keys of a shot aimed by reckoning, `a` frames after its aiming began: it reckons the
// aim, turns to that side, brings the aim round to the angle and charges in full (a full
// charge lets the shot go by itself).
inline void AimAndCharge(Plan& p, Seen& s, InputState& in, const Worm& worm, int64_t a) {
  if (a < 0) return;
  if (a == 0) ReckonAim(s, *p.battle, *p.weapon, worm);
  if (a < 3) {
    Key(in, kLeft, false);
    Key(in, kRight, false);
    if (s.aimRight != worm.IsFacingRight()) Key(in, s.aimRight ? kRight : kLeft);
  }
  if (a < 10) return;
  const double off = worm.GetAimAngle() - s.aimAngle;
  if (!s.aimHeld && std::fabs(off) > 0.2) {
    Key(in, off > 0.0 ? kUp : kDown);
    return;
  }
  s.aimHeld = true;
  if (p.weapon->GetUsesThisTurn() == 0) Key(in, kSpace);
}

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
    p.battle->GetLevel().SetCursorPoint(where);
    if (t >= from && t < from + 5) in.buttons[0] = 0x80;
  };
  // The club's blow throws up and ahead, a short hop: it is swung to the side where the air
  // is open that way and the ground falls away beyond, so the worm it meets flies on down
  // the slope (against a wall, a tree or rising ground it goes nowhere); never over a drop
  // into the water.
  if (name == u"Schlaeger" && t == 0) {
    Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr;
    auto open = [&](float side) {
      int32_t solid = 0;
      for (float d = 12.0f; d <= 90.0f; d += 6.0f)
        solid += land && land->IsSolidAt(me.x + side * (16.0f + d), me.y - 8.0f - d);
      return solid;
    };
    auto drop = [&](float side) {
      const float x = me.x + side * 56.0f;
      for (float y = me.y - 30.0f; land && y < me.y + 300.0f; y += 1.0f)
        if (land->IsSolidAt(x, y)) return y - me.y;
      return -1000.0f;
    };
    auto score = [&](float side) { return float(open(side)) * 100.0f - drop(side); };
    const float towards = foe.x > me.x ? 1.0f : -1.0f;
    s.clubSide = score(-towards) < score(towards) ? -towards : towards;
  }
  // Face the enemy first (for the club, the side it is swung to).
  bool right = name == u"Schlaeger" ? s.clubSide > 0.0f : name == u"Laeufer" || foe.x > me.x;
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
    // On the block, out of the way: a gate stands where it is set down, and in the row it
    // would send worms and shots of later turns elsewhere.
    for (int i = 0; i < 3; ++i)
      if (t >= 40 + 40 * i && t < 80 + 40 * i)
        click(
            Vector2(p.arena.middle + kBlockFrom + 250.0f + 100.0f * float(i), float(p.arena.floor) - 250.0f),
            40 + 40 * i);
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
    // Sent off towards the block's face, they go off at whatever they meet.
    tap(kSpace, 10);
  } else if (name == u"Flugzeug") {
    // The plane leaves the way the worm faces: to the side with the more open air ahead
    // (into a hill beside him it crashes at once), then it is turned round.
    if (t == 0) {
      Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr;
      auto open = [&](float side) {
        int32_t clear = 0;
        for (float d = 20.0f; d <= 300.0f && land && !land->IsSolidAt(me.x + side * d, me.y - 30.0f);
             d += 4.0f)
          ++clear;
        return clear;
      };
      s.clubSide = open(1.0f) >= open(-1.0f) ? 1.0f : -1.0f;
    }
    if (t < 3) {
      Key(in, kLeft, false);
      Key(in, kRight, false);
      if ((s.clubSide > 0.0f) != worm.IsFacingRight()) Key(in, s.clubSide > 0.0f ? kRight : kLeft);
    }
    tap(kSpace, 10);
    if (t >= 60 && t < 120) Key(in, s.clubSide > 0.0f ? kLeft : kRight);
    tap(kSpace, 200);
  } else if (name == u"Gewehr") {
    // Aimed a little down towards the enemy, so both shots strike the ground (or a post)
    // on the enemy's side rather than fly off wherever the worm's last aim pointed.
    if (t < 10) return;
    const double off = worm.GetAimAngle() - 10.0;
    if (!s.aimHeld && std::fabs(off) > 0.2) {
      Key(in, off > 0.0 ? kUp : kDown);
      return;
    }
    if (!s.aimHeld) s.aimFrom = t;
    s.aimHeld = true;
    tap(kSpace, s.aimFrom + 10);
    tap(kSpace, s.aimFrom + 100);
  } else if (name == u"Luftschlag") {
    // The bombs fall from the sky along slanted lines, from the side the worm faces: the
    // enemy clicked is one with open air along the whole strike (under an island, or with a
    // hill's overhang over the row, they would strike that), the nearest of those; the worm
    // turns to it.
    if (t == 0) {
      Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr;
      const auto* strike = dynamic_cast<const AirStrike*>(p.weapon);
      const float slope = strike && strike->GetVelocity().y != 0.0f
                              ? std::fabs(strike->GetVelocity().x / strike->GetVelocity().y)
                              : 0.0f;
      const float top = g.GetWelt() ? float(g.GetWelt()->GetWorldRect().top) + 100.0f : 0.0f;
      float best = 1e30f;
      for (Mannschaft* team : p.battle->Teams())
        for (Worm* w : team->Worms()) {
          if (w->IsDead() || w->GetTeam() == worm.GetTeam() || !land) continue;
          const Vector2 at = At(*w);
          const bool open = StrikeLineOpen(*land, top, at, at.x > me.x, slope);
          const float d = (at - me).LengthSq() + (open ? 0.0f : 1e20f);
          if (d < best) best = d, s.target = at, s.lineOpen = open;
        }
    }
    right = s.target.x > me.x;
    if (t < 3) {
      Key(in, kLeft, false);
      Key(in, kRight, false);
      if (right != worm.IsFacingRight()) Key(in, right ? kRight : kLeft);
    }
    click(s.target, 10);
    tap(kSpace, 30);
  } else if (name == u"Bazooka" || name == u"Granate") {
    // A gate within reach of the worm would send the shell off as it leaves the barrel or
    // the hand: it first walks away from any gate. The rocket is then aimed by reckoning, at
    // full charge. The grenade is lobbed a short way towards the enemy (45 degrees up, a
    // third of the charge) on a fuse of three seconds: it goes off about where it lands
    // rather than rolling on for the five seconds it is given (off a slope into the water).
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
    const bool grenade = name == u"Granate";
    if (!grenade) {
      AimAndCharge(p, s, in, worm, t - s.aimFrom);
      return;
    }
    const int64_t a = t - s.aimFrom;
    tap(kThree, s.aimFrom, 5);
    const double off = worm.GetAimAngle() + 45.0;
    if (!s.aimHeld && std::fabs(off) > 0.2) {
      if (a >= 10) Key(in, off > 0.0 ? kUp : kDown);
      return;
    }
    s.aimHeld = true;
    if (p.weapon->GetUsesThisTurn() == 0 && worm.GetStrength() < 0.3) Key(in, kSpace);
  } else if (name == u"Lenkrakete") {
    click(foe, 10);
    tap(kSpace, 30, 80);
  } else {
    // The grenade: lobbed at 45 degrees up towards the enemy (the aim a worm last had may
    // roll it off into the water), half charged.
    if (t < 10) return;
    const double off = worm.GetAimAngle() + 45.0;
    if (!s.aimHeld && std::fabs(off) > 0.2) {
      Key(in, off > 0.0 ? kUp : kDown);
      return;
    }
    if (!s.aimHeld) s.aimFrom = t;
    s.aimHeld = true;
    if (t >= s.aimFrom + 20 && t < s.aimFrom + 120) Key(in, kSpace);
  }
}

// Builds the arena over the game layer (measuring the floor and the worms' stance the first
// time) and sets every living worm at its place.
inline Arena BuildArena(HeadlessBattle& battle, Arena arena) {
  MyGlobals& g = battle.Globals();
  Landschaft* land = g.GetWelt() ? g.GetWelt()->GetGameLandschaft() : nullptr;
  if (!land) return arena;
  const Rect r = land->GetRect();
  if (arena.floor == 0) {
    const int32_t water = g.GetWasserManager() ? int32_t(g.GetWasserManager()->GetSurfaceY()) : r.bottom;
    arena.floor = std::min(water, r.bottom) - kFloorAboveWater;
    arena.middle = 0.5f * float(r.left + r.right);
    arena.leftWall = float(r.left + kWallWidth);
    // Measured on a worm standing on the level's own land.
    if (const Worm* worm = battle.GetLevel().GetActiveWorm()) {
      int32_t ground = 0;
      if (land->FindSurfaceY(int32_t(At(*worm).x), int32_t(At(*worm).y), 80, ground))
        arena.above = ground - int32_t(At(*worm).y);
    }
  }
  // The main layer takes the arena; the darker copies drawn behind it (on OpenGL) are
  // cleared, so the pictures show no hills that are not there.
  constexpr uint32_t kEarth = 0xFF6B4A2Bu;
  const int32_t blockLeft = int32_t(arena.middle + kBlockFrom);
  const auto& layers = g.GetWelt()->GameLayers();
  for (const auto& layer : layers) {
    const bool main = layer.get() == land;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right;) {
        int32_t count = 0;
        uint32_t* row = layer->LockedRow(x, y, count);
        if (!row) break;
        for (int32_t i = 0; i < count; ++i) {
          const int32_t px = x + i;
          const bool wall = px < r.left + kWallWidth || px >= r.right - kWallWidth;
          const bool block = px >= blockLeft && y >= arena.floor - kBlockHeight;
          row[i] = main && (y >= arena.floor || wall || block) ? kEarth : 0u;
        }
        x += count;
      }
    layer->UnlockAll();
  }
  land->Decorations().clear();
  // The worms team by team in turn from the left, each always at the same place.
  std::vector<Worm*> order;
  for (size_t i = 0;; ++i) {
    bool any = false;
    for (Mannschaft* team : battle.Teams())
      if (i < team->Worms().size()) order.push_back(team->Worms()[i]), any = true;
    if (!any) break;
  }
  const float first = arena.middle - 0.5f * float(order.size() - 1) * kArenaGap;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i]->IsDead()) continue;
    *order[i]->GetPosition() = arena.Standing(first + float(i) * kArenaGap, arena.floor);
    *order[i]->GetSpeed() = Vector2(0.0f, 0.0f);
  }
  return arena;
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
          plan->arena = BuildArena(*battle, plan->arena);
          // The club is swung on the block's edge and the runners are sent off towards its
          // face: on the open floor the blow is a short hop that moves nobody far, and a
          // runner meets nothing.
          const Arena& a = plan->arena;
          if (Worm* self = WormById(*battle, worm->GetId())) {
            if (name == u"Schlaeger")
              *self->GetPosition() = a.Standing(a.middle + kBlockFrom + 28.0f, a.floor - kBlockHeight);
            if (name == u"Laeufer")
              *self->GetPosition() = a.Standing(a.middle + kBlockFrom - 100.0f, a.floor);
            // The air strike's first warheads fall beside the enemy and throw it ahead of the
            // row, out from under the rest, on open ground: it stands with the left wall
            // behind it (out of the warheads' lines), the worm at turn further right.
            if (name == u"Luftschlag")
              if (const Worm* enemy = NearestEnemy(*battle, *self))
                if (Worm* target = WormById(*battle, enemy->GetId())) {
                  *target->GetPosition() = a.Standing(a.leftWall + 50.0f, a.floor);
                  *self->GetPosition() = a.Standing(a.leftWall + 50.0f + kArenaGap, a.floor);
                }
          }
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
  config.seed = 24;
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
