// Shells and timed charges: launch, homing, fuses, mines and their description panels.
#include "battle/weapons/waffen_geschosse.h"

#include <algorithm>
#include <cmath>

#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "objects/base/objekt.h"
#include "objects/particles/partikel.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/wormmanager.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text.h"

namespace {

// Prints the whole part of v through platform::TruncToInt and "%d", so Gewehr's shots-left count
// appears without decimals, e.g. 2.0 gives "2".
std::u16string Integer(double v) { return platform::FormatW(u"%d", platform::TruncToInt(v)); }

}  // namespace

// ---- Bazooka and Gewehr -------------------------------------------------------

Bazooka::Bazooka(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  // Gewehr uses this constructor too, so both read MAX_STRENGTH from their block; without a block
  // the default of kDefaultMaxStrength stays.
  m_type = ReadParticleType(block);
  if (block) block->Read(u"MAX_STRENGTH", m_maxStrength);
  // A negative MAX_STRENGTH would launch shells backwards, so it is raised to 0.
  m_maxStrength = std::max(m_maxStrength, 0.0);
}

int32_t Bazooka::FireImpl(Objekt& worm, const Vector2& shotPosition, const Vector2& direction,
                          double strength, const Vector2&) {
  // The charge scales the launch speed: with MAX_STRENGTH 500 and a half charge of 0.5 the shell
  // leaves at 250.
  const auto id = LaunchShell(worm, m_type, shotPosition, direction, m_maxStrength * strength, 3.0);
  // No shell was made, so no id is kept and no use is reported.
  if (!id) return 0;
  // While this shell lives, ShellExists is true, and that blocks CanFireNow and FireTest until it
  // is gone.
  m_shellId = id;
  return 1;
}

std::optional<std::u16string> Bazooka::DescriptionText(bool details) const {
  // No panel is given while the weapon counts as active.
  if (m_active) return std::nullopt;
  std::u16string text = Text(m_textId);
  if (details) text += u"\n" + Text(u"BAZOOKA_BESCHREIBUNG");
  return text;
}

int32_t Gewehr::FireImpl(Objekt& worm, const Vector2& shotPosition, const Vector2& direction, double,
                         const Vector2&) {
  // The charge is ignored: each bullet leaves at the full MAX_STRENGTH, because Charges returns
  // false for this weapon.
  const auto id = LaunchShell(worm, m_type, shotPosition, direction, m_maxStrength, 4.0);
  if (!id) return 0;
  m_shellId = id;
  return 1;
}

std::optional<std::u16string> Gewehr::DescriptionText(bool details) const {
  if (m_active) return std::nullopt;
  std::u16string text = Text(m_textId);
  // The count shows only for weapons with two or more uses a turn; e.g. 3 uses with 1 spent shows
  // "2".
  if (details && m_usesPerTurn >= 2)
    text += u"\n" + Text(u"SHOTS_LEFT") + u" " + Integer(m_usesPerTurn - m_usesThisTurn);
  return text;
}

// ---- HomingMissle ---------------------------------------------------------------

HomingMissle::HomingMissle(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  // The particle type is read before the null check, so a missing block still sets m_type as
  // ReadParticleType returns it for null.
  m_type = ReadParticleType(block);
  if (!block) return;
  block->Read(u"MAX_STRENGTH", m_maxStrength);
  block->Read(u"TIME_TO_AUFSCHALTUNG", m_lockTime);
  block->Read(u"WINKEL_SPEED", m_turnRate);
  block->Read(u"FLUG_SPEED", m_topSpeed);
  block->Read(u"FLUG_BESCHLEUNIGUNG", m_acceleration);
  // MAX_FLUG_ZEIT is the end of the steering window in Update, counted in flight time from launch.
  block->Read(u"MAX_FLUG_ZEIT", m_homingLimit);
  // Out of range: nothing negative.
  for (double* v : {&m_maxStrength, &m_lockTime, &m_turnRate, &m_topSpeed, &m_acceleration})
    *v = std::max(*v, 0.0);
}

// The player's setting replaces the configured lock time for this and later shots.
void HomingMissle::Arm(double value) {
  m_lockTime = value;
  Waffe::Arm(value);
}

int32_t HomingMissle::FireImpl(Objekt& worm, const Vector2& shotPosition, const Vector2& direction,
                               double strength, const Vector2& target) {
  // The launch speed is MAX_STRENGTH times the charge, as for the rocket launcher.
  const auto id = LaunchShell(worm, m_type, shotPosition, direction, m_maxStrength * strength, 3.0);
  if (!id) return 0;
  m_shellId = id;
  // The chosen point is kept for the whole flight; the missile steers to this fixed point and does
  // not follow a moving target.
  m_target = target;
  m_active = 1;
  m_flightTime = 0.0;
  Objekt* shell = FindObject(m_shellId);
  // The steering speed starts at the real launch speed, so acceleration in Update builds on it;
  // with no shell found it starts at 0.
  m_flightSpeed = shell ? shell->GetSpeed()->Length() : 0.0;
  return 1;
}

void HomingMissle::Update(double step) {
  Waffe::Update(step);
  // Without a particle type there is nothing to steer.
  if (!m_active || !m_type) return;
  m_flightTime += step;
  Objekt* shell = FindObject(m_shellId);
  // The shell burst or left the world: the weapon frees itself for the next shot.
  if (!shell) {
    m_active = 0;
    return;
  }
  // Steering runs only after the lock time and up to the homing limit; with lock 1.0 and limit
  // 10.0, a frame at 1.0 still flies straight, one at 10.0 still steers.
  if (!(m_flightTime > m_lockTime && m_flightTime <= m_homingLimit)) return;
  Vector2& speed = *shell->GetSpeed();
  const Vector2 position = *shell->GetPosition();
  // The speed grows towards top speed and stops there, e.g. 150 + 0.1 s × 100 = 160, capped at
  // 200; a launch faster than top speed is kept, not slowed.
  if (m_flightSpeed < m_topSpeed) m_flightSpeed = std::min(m_flightSpeed + step * m_acceleration, m_topSpeed);
  // A shell standing still or sitting on the target has no direction to turn from or to:
  // it keeps its speed this frame.
  const Vector2 toTarget = m_target - position;
  // Normalising a zero vector has no direction, so such a frame is skipped after the speed ramp.
  if (speed.LengthSq() == 0.0f || toTarget.LengthSq() == 0.0f) return;
  const Vector2 d = platform::Normalize(speed);
  const Vector2 w = platform::Normalize(toTarget);
  auto angleBetween = [](const Vector2& a, const Vector2& b) {
    // Rounding can push the dot product of two unit vectors just past ±1, where acos gives NaN, so
    // it is clamped first.
    return std::acos(std::clamp(double(a.x) * b.x + double(a.y) * b.y, -1.0, 1.0));
  };
  const double a0 = angleBetween(d, w);
  // The most the heading may turn this frame: 180 degrees per second over a 0.1 s step gives 18
  // degrees.
  const double turn = m_turnRate * step * Partikel::kDegToRad;
  Vector2 next = w;
  // When the target lies within this frame's turn, the heading snaps straight to it.
  if (a0 > turn) {
    auto rotate = [&](double angle) {
      const float c = float(std::cos(angle)), s = float(std::sin(angle));
      return Vector2(d.x * c - d.y * s, d.x * s + d.y * c);
    };
    // The positive rotation is tried first; if it widens the angle the other way is taken. With
    // the heading at 0° and the target at -90°, +18° leaves 108°, so -18° is used.
    next = rotate(turn);
    if (angleBetween(next, w) > a0) next = rotate(-turn);
  }
  // The shell's own speed vector is written through the reference, with the new heading at the
  // ramped speed.
  speed = platform::Normalize(next) * float(m_flightSpeed);
}

Objekt* HomingMissle::CountingDown() const {
  // The countdown lasts only while the lock time has not passed; with lock 1.0 and flight 0.3 it
  // reads 0.7.
  if (!m_active || m_lockTime <= m_flightTime) return nullptr;
  return FindObject(m_shellId);
}

void HomingMissle::DrawAim(const Vector2& offset, const Vector2& scale, bool) {
  if (Objekt* shell = CountingDown())
    DrawReadout(m_lockTime - m_flightTime, *shell->GetPosition(), offset, scale, nullptr);
}

bool HomingMissle::DrawExtra(const Vector2& offset, const Vector2& scale) {
  Argb colour = 0;
  Objekt* shell = CountingDown();
  // Nothing is drawn and false returned when no countdown runs or RenderExtraColour gives no
  // colour.
  if (!shell || !RenderExtraColour(colour)) return false;
  DrawReadout(m_lockTime - m_flightTime, *shell->GetPosition(), offset, scale, &colour);
  return true;
}

std::optional<std::u16string> HomingMissle::DescriptionText(bool details) const {
  if (m_active) return std::nullopt;
  std::u16string text = Text(m_textId);
  // The lock time shown is the one currently set, so it reflects the player's Arm setting.
  if (details)
    text += u"\n" + Text(u"HOMING_BESCHREIBUNG") + u"\n" + Text(u"AUFSCHALTZEIT") + u" " +
            SecondsText(m_lockTime);
  return text;
}

// ---- Granate ------------------------------------------------------------------

Granate::Granate(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  m_type = ReadParticleType(block);
  if (block) {
    block->Read(u"MAX_STRENGTH", m_maxStrength);
    block->Read(u"MAX_TIMER", m_maxFuse);
    block->Read(u"USE_TIMER", m_useTimer);
  }
  // Negative values are raised to 0; a fuse of 0 then sets the shell off on its first update.
  m_maxStrength = std::max(m_maxStrength, 0.0);
  m_maxFuse = std::max(m_maxFuse, 0.0);
  // A fuse longer than the longest allowed would burn until a value key is pressed.
  m_fuse = std::min(kDefaultFuse, m_maxFuse);
}

void Granate::Arm(double value) {
  // The setting may not pass MAX_TIMER: with a maximum of 5, a setting of 8 gives 5.
  m_fuse = std::min(value, m_maxFuse);
  Waffe::Arm(value);
}

int32_t Granate::FireImpl(Objekt& worm, const Vector2& shotPosition, const Vector2& direction,
                          double strength, const Vector2&) {
  const auto id = LaunchShell(worm, m_type, shotPosition, direction, m_maxStrength * strength, 3.0);
  if (!id) return 0;
  m_shellId = id;
  m_active = 1;
  // The fuse starts counting at the launch.
  m_flightTime = 0.0;
  return 1;
}

void Granate::Update(double step) {
  Waffe::Update(step);
  if (!m_active || !m_type) return;
  // The shell is looked up before the time is added, so a vanished shell ends the weapon without
  // counting that frame.
  Objekt* shell = FindObject(m_shellId);
  if (!shell) {
    m_active = 0;
    return;
  }
  m_flightTime += step;
  // Without USE_TIMER the shell flies until something else ends it, and the weapon frees itself
  // once the lookup fails.
  if (m_useTimer && m_flightTime >= m_fuse) {
    shell->Kill(nullptr, 0);
    m_active = 0;
  }
}

// The countdown is shown only for fused grenades in flight.
Objekt* Granate::CountingDown() const { return m_active && m_useTimer ? FindObject(m_shellId) : nullptr; }

void Granate::DrawAim(const Vector2& offset, const Vector2& scale, bool) {
  if (Objekt* shell = CountingDown())
    DrawReadout(m_fuse - m_flightTime, *shell->GetPosition(), offset, scale, nullptr);
}

bool Granate::DrawExtra(const Vector2& offset, const Vector2& scale) {
  Argb colour = 0;
  Objekt* shell = CountingDown();
  if (!shell || !RenderExtraColour(colour)) return false;
  DrawReadout(m_fuse - m_flightTime, *shell->GetPosition(), offset, scale, &colour);
  return true;
}

std::optional<std::u16string> Granate::DescriptionText(bool details) const {
  if (m_active) return std::nullopt;
  std::u16string text = Text(m_textId);
  // Without USE_TIMER there is no fuse to show.
  if (details && m_useTimer) text += u"\n" + Text(u"TIMER") + u" " + SecondsText(m_fuse);
  return text;
}

// ---- Dynamit ------------------------------------------------------------------

Dynamit::Dynamit(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  m_type = ReadParticleType(block);
  if (block) block->Read(u"MAX_TIMER", m_fuse);
  // A negative MAX_TIMER is raised to 0, which lets the charge go off on its first update.
  m_fuse = std::max(m_fuse, 0.0);
  m_tick = ReadTickSound(block);
}

int32_t Dynamit::FireImpl(Objekt&, const Vector2& shotPosition, const Vector2&, double, const Vector2&) {
  PartikelListe* list = m_globals ? m_globals->GetPartikelListe() : nullptr;
  // Only one charge at a time, and only with a type and a particle list to hold it.
  if (m_active || !m_type || !list) return 0;
  // No speed given: the charge takes its type's own start speed.
  auto charge = std::make_unique<Partikel>(m_type, &shotPosition, nullptr, 0xFFFFFFFF, 0);
  // The id is taken before the pointer is moved into the list, after which charge is empty.
  m_chargeId = charge->GetId();
  list->Add(std::move(charge));
  // The use is counted here, as the charge is made without LaunchShell.
  ++m_usesThisTurn;
  m_active = 1;
  m_burnTime = 0.0;
  // CanFireNow stays true while the fuse is longer than m_turnTimer, which gives the worm time to
  // walk away.
  m_turnTimer = 0.0;
  FollowAndHold(*m_chargeId, -1.0);
  return 1;
}

void Dynamit::Update(double step) {
  Waffe::Update(step);
  if (!m_active) return;
  Objekt* charge = FindObject(m_chargeId);
  if (!charge) {
    m_active = 0;
    return;
  }
  // The time left before and after this step goes to PlayFuseTicks, e.g. 2.05 and 1.98 for a step
  // of 0.07.
  const double before = m_fuse - m_burnTime;
  m_burnTime += step;
  PlayFuseTicks(m_tick, before, m_fuse - m_burnTime);
  // Reaching the fuse exactly sets the charge off.
  if (m_burnTime >= m_fuse) {
    charge->Kill(nullptr, 0);
    m_active = 0;
  }
}

std::optional<std::u16string> Dynamit::DescriptionText(bool details) const {
  // Unlike the shells, the panel is given while the charge burns too, then with the retreat text.
  std::u16string text = Text(m_textId) + u"\n";
  if (details) {
    if (m_active)
      text += Text(u"DYNAMIT_R\u00DCCKZUG");
    else
      text += Text(u"TIMER") + u" " + SecondsText(m_fuse);
  }
  return text;
}

// ---- Mine ---------------------------------------------------------------------

Mine::Mine(const KVNode* block, MyGlobals* globals, APIContext* context) : Waffe(block, globals, context) {
  m_type = ReadParticleType(block);
  if (block) {
    // TIMER holds two values: the shortest fuse and the random part added to it.
    block->Read(u"TIMER", m_fuseBase, 0);
    block->Read(u"TIMER", m_fuseSpread, 1);
    block->Read(u"AUFSCHALT_TIME", m_armingDelay);
    block->Read(u"AUFSCHALT_DIST", m_triggerDistance);
  }
  // Negative values are raised to 0; a trigger distance of 0 lets no worm set the mine off.
  for (double* v : {&m_fuseBase, &m_fuseSpread, &m_armingDelay, &m_triggerDistance}) *v = std::max(*v, 0.0);
  m_tick = ReadTickSound(block);
}

int32_t Mine::FireImpl(Objekt&, const Vector2& shotPosition, const Vector2&, double, const Vector2&) {
  PartikelListe* list = m_globals ? m_globals->GetPartikelListe() : nullptr;
  if (m_active || !m_type || !list) return 0;
  auto mine = std::make_unique<Partikel>(m_type, &shotPosition, nullptr, 0xFFFFFFFF, 0);
  Record record;
  // Each mine gets its own fuse: base 3 and spread 2 with a fraction of 0.25 give 3.5.
  record.fuse = platform::RandFraction() * m_fuseSpread + m_fuseBase;
  // Each mine counts down its own arming delay from the moment it is laid.
  record.armingLeft = m_armingDelay;
  record.id = mine->GetId();
  // The record is pushed before the mine moves into the list, while its id can still be read.
  m_mines.push_back(record);
  list->Add(std::move(mine));
  ++m_usesThisTurn;
  m_active = 1;
  // Both timers start again: m_turnTimer gives the retreat time of kRetreatTime, m_sinceLaid
  // clears m_active after the arming delay.
  m_turnTimer = 0.0;
  m_sinceLaid = 0.0;
  return 1;
}

void Mine::Update(double step) {
  Waffe::Update(step);
  std::vector<Objekt*>& worms = m_worms;
  worms.clear();
  // The worms are gathered once a frame, for all mines, into the vector kept in the member.
  if (m_globals) m_globals->GetWormManager()->CollectWorms(worms);
  // Walking backwards lets a record be erased without skipping the ones not yet visited.
  for (size_t i = m_mines.size(); i-- > 0;) {
    Record& record = m_mines[i];
    Objekt* mine = m_globals ? m_globals->FindObject(record.id) : nullptr;
    // A mine set off or destroyed by something else loses its record here.
    if (!mine) {
      m_mines.erase(m_mines.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (record.triggered) {
      const double before = record.fuse - record.burnTime;
      record.burnTime += step;
      PlayFuseTicks(m_tick, before, record.fuse - record.burnTime);
      // The fuse must be passed, not only reached: fuse 3.5 goes off on the first frame past 3.5.
      if (record.burnTime > record.fuse) {
        // Its kill events run, and it may change the terrain as it goes.
        CommandParam params[2];
        params[0].flag = params[1].flag = 1;
        mine->Kill(params, 2);
        m_mines.erase(m_mines.begin() + std::ptrdiff_t(i));
      }
      continue;
    }
    // A delay of 2.0 with 0.5 s frames reaches 0 on the fourth frame, and that frame already
    // checks for worms.
    if (record.armingLeft > 0.0) record.armingLeft -= step;
    if (record.armingLeft > 0.0) continue;
    const Vector2 at = *mine->GetPosition();
    for (size_t w = worms.size(); w-- > 0;)
      if ((*worms[w]->GetPosition() - at).Length() < m_triggerDistance) {
        record.triggered = true;
        break;
      }
  }
  if (m_active) {
    m_sinceLaid += step;
    // Until the last mine's arming delay is over, FireTest refuses another mine.
    if (m_sinceLaid >= m_armingDelay) m_active = 0;
  }
}

std::optional<std::u16string> Mine::DescriptionText(bool details) const {
  std::u16string text = Text(m_textId) + u"\n";
  // While the last mine arms the panel shows the retreat text, after that the description.
  if (details) text += Text(m_active ? u"MINE_R\u00DCCKZUG" : u"MINE_BESCHREIBUNG");
  return text;
}
