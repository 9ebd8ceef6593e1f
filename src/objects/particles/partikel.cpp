// The particle: construction from its type, the frame step, death and drawing.
#include "objects/particles/partikel.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation.h"
#include "engine/core/frametimer.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "objects/base/simservices.h"
#include "objects/particles/partikelinfo.h"
#include "objects/particles/partikelliste.h"
#include "platform/numeric.h"
#include "world/battleworld/welt.h"
#include "world/elements/watersurface.h"
#include "world/elements/wind.h"
#include "world/setting/renderextra.h"
#include "world/terrain/landstamp.h"

namespace {

// Create events run inside constructors, so a chain of them nests.
int32_t g_createDepth = 0;

// Children spawned in one update at most; the rest of a longer wait is dropped. An absurd
// spawn rate would otherwise make millions of particles in one frame.
constexpr int32_t kMaxSpawnsPerUpdate = 1000;

// Built once, on first use, from a null argument. Particles given no type point at it, so m_type
// is never null.
const PartikelInfo& DefaultType() {
  static const PartikelInfo type(nullptr);
  return type;
}

// One 8-bit channel as a value from 0 to 1.
float Channel(Argb c, int shift) { return float((c >> shift) & 0xFF) / 255.0f; }

uint32_t PackChannel(float v, int shift) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Clamped and rounded to nearest: 0.5 gives 0.5·255 + 0.5 = 128.0, so 128.
  return uint32_t(platform::TruncInRange(v * 255.0f + 0.5f)) << shift;
}

Argb Modulate(Argb a, Argb b) {
  Argb out = 0;
  // Channels are multiplied one by one, so white leaves the other colour unchanged. For example,
  // 0xFF808080 modulated with 0xFFFFFFFF stays 0xFF808080.
  for (int shift : {24, 16, 8, 0}) out |= PackChannel(Channel(a, shift) * Channel(b, shift), shift);
  return out;
}

Argb WithAlphaScaled(Argb colour, double t) {
  // Only the alpha is scaled, with truncation. For example, alpha 255 at t = 0.5 gives 127, and
  // the result never exceeds 255.
  const uint32_t alpha = uint32_t(platform::TruncInRange(double(colour >> 24) * t));
  return (colour & 0x00FFFFFF) | (std::min<uint32_t>(alpha, 255) << 24);
}

Vector2 Lerp(const Vector2& a, const Vector2& b, double t) {
  return Vector2(float(a.x + (b.x - a.x) * t), float(a.y + (b.y - a.y) * t));
}

// Two points count as one pixel when their truncated coordinates agree, as with (1.9, 2.0) and
// (1.1, 2.7).
bool SamePixel(const Vector2& a, const Vector2& b) {
  return platform::TruncToInt(a.x) == platform::TruncToInt(b.x) &&
         platform::TruncToInt(a.y) == platform::TruncToInt(b.y);
}

bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// Setting the depth to the maximum makes the constructor's depth test fail, so no create event
// runs. The destructor puts the saved depth back, so nested scopes unwind in order.
Partikel::QuietCreation::QuietCreation() : m_saved(g_createDepth) { g_createDepth = kMaxCreateDepth; }

Partikel::QuietCreation::~QuietCreation() { g_createDepth = m_saved; }

// A missing type, or a type without services, falls back to SimServices::None(), so m_services is
// never null either.
Partikel::Partikel(const PartikelInfo* type, const Vector2* position, const Vector2* speed, Argb colour,
                   int32_t generation, int32_t drawLayer, const KVNode* node)
    : Objekt(node),
      m_services(type && type->GetServices() ? type->GetServices() : SimServices::None()),
      m_type(type ? type : &DefaultType()),
      m_look(MakingLooks::Active()) {
  const PartikelInfo& t = *m_type;
  // The type's drawn colour is tinted by the colour passed in. A white tint keeps it unchanged.
  m_colour = m_currentColour = Modulate(t.DrawColour(), colour);
  m_animation = t.PickAnimation();
  m_position = position ? *position : t.DrawInitPosition();
  m_previousPosition = m_position;
  m_speed = speed ? *speed : t.DrawInitSpeed();
  m_baseSize = t.DrawSize();

  m_gravity = t.gravity.Draw();
  m_angle = m_startAngle = t.startAngle.Draw();
  m_maxSpeed = t.maxSpeed.Draw();
  m_spin = m_startSpin = t.spin.DrawSymmetric();
  // A type that rotates on collision but not with its direction starts without spin. The start
  // spin is still recorded.
  if (t.rotateWithCollision != 0 && !t.rotateWithDirection) m_spin = 0.0;
  m_collisionFriction = t.collisionFriction.Draw();
  m_airFriction = t.airFriction.Draw();
  m_windFactor = t.windFactor.Draw();
  m_lifetimeLeft = t.lifetime.Draw();
  // A lifetime drawn at zero or less marks the particle aged at once. m_hasLifetime is then false,
  // so the fade-out branch of Update never applies.
  if (m_lifetimeLeft <= 0.0) m_state |= DeathParam::kAge;
  m_hasLifetime = m_lifetimeLeft > 0.0;
  m_fadeIn = t.fadeIn.Draw();
  m_fadeOut = t.fadeOut.Draw();

  m_shape = t.collisionShape;
  m_changesTerrain = t.changesLayer;
  m_canBeDeleted = t.canBeDeleted;
  // Shapes fall back in a chain: 4 with no angle and no spin becomes 3, and 3 becomes 2 when there
  // is no animation.
  if (m_shape == 4 && m_angle == 0.0 && m_spin == 0.0) m_shape = 3;
  // A mask needs a frame; without an animation the particle collides as its box.
  if ((m_shape == 3 || m_shape == 4) && !m_animation) m_shape = 2;

  m_generation = generation;
  // kTypeLayer asks for the type's draw layer. Any other value is used as given.
  m_drawLayer = drawLayer == kTypeLayer ? t.drawLayer : drawLayer;
  m_visible = t.draw;

  m_childBudget = t.DrawMaxChildren();
  // A negative drawn budget means the number of children is unlimited.
  m_hasChildBudget = m_childBudget >= 0;
  // A particle deeper than the type's recursion limit is born unable to spawn children.
  if (m_generation > t.DrawRecursion()) m_state |= DeathParam::kNoChildren;
  m_spawnRate = t.spawnRate.Draw();

  // Each nested construction raises the depth. Once it reaches kMaxCreateDepth, further particles
  // skip their create event, and the decrement afterwards restores the depth for the caller.
  if (g_createDepth < kMaxCreateDepth) {
    ++g_createDepth;
    RunEvent(t.PickCreateEvent());
    --g_createDepth;
  }
}

// Every field is copied except the animation, which is cloned so the copy plays on its own.
Partikel::Partikel(const Partikel& other)
    : Objekt(other),
      m_services(other.m_services),
      m_position(other.m_position),
      m_previousPosition(other.m_previousPosition),
      m_speed(other.m_speed),
      m_size(other.m_size),
      m_baseSize(other.m_baseSize),
      m_angle(other.m_angle),
      m_startAngle(other.m_startAngle),
      m_gravity(other.m_gravity),
      m_extraAcceleration(other.m_extraAcceleration),
      m_maxSpeed(other.m_maxSpeed),
      m_airFriction(other.m_airFriction),
      m_spin(other.m_spin),
      m_startSpin(other.m_startSpin),
      m_collisionFriction(other.m_collisionFriction),
      m_windFactor(other.m_windFactor),
      m_lifetimeLeft(other.m_lifetimeLeft),
      m_hasLifetime(other.m_hasLifetime),
      m_fadeIn(other.m_fadeIn),
      m_fadeOut(other.m_fadeOut),
      m_age(other.m_age),
      m_shape(other.m_shape),
      m_changesTerrain(other.m_changesTerrain),
      m_canBeDeleted(other.m_canBeDeleted),
      m_collided(other.m_collided),
      m_impactSpeed(other.m_impactSpeed),
      m_contact(other.m_contact),
      m_animation(other.m_animation ? other.m_animation->Clone() : nullptr),
      m_state(other.m_state),
      m_colour(other.m_colour),
      m_currentColour(other.m_currentColour),
      m_type(other.m_type),
      m_childBudget(other.m_childBudget),
      m_childrenSpawned(other.m_childrenSpawned),
      m_hasChildBudget(other.m_hasChildBudget),
      m_spawnRate(other.m_spawnRate),
      m_visible(other.m_visible),
      m_spawnTimer(other.m_spawnTimer),
      m_generation(other.m_generation),
      m_spawning(other.m_spawning),
      m_drawLayer(other.m_drawLayer),
      m_dead(other.m_dead),
      m_sizeScale(other.m_sizeScale),
      m_ignore(other.m_ignore),
      m_renderExtrasPending(other.m_renderExtrasPending),
      m_look(other.m_look) {}

Partikel::~Partikel() {
  // Every entry is released whether or not its use was added: a release never goes below
  // zero.
  if (RenderExtraListe* extras = m_services->renderExtras) {
    // FindLast is asked once per name, so only the last entry of each name is released.
    for (size_t i = m_type->renderExtraTypes.size(); i-- > 0;)
      if (::RenderExtra* e = extras->FindLast(m_type->renderExtraTypes[i])) e->ReleaseUse();
    for (size_t i = GetRenderExtraTypes().size(); i-- > 0;)
      if (::RenderExtra* e = extras->FindLast(GetRenderExtraTypes()[i])) e->ReleaseUse();
  }
}

double Partikel::Step() const {
  // Without a timer the step is zero.
  const FrameTimer* timer = m_services->Timer();
  return timer ? timer->gameStep : 0.0;
}

void Partikel::RunEvent(const std::u16string& name) {
  // Nothing runs for an empty name or when there is no event runner.
  if (!name.empty() && m_services->events) m_services->events->Run(name, *this);
}

void Partikel::OnIdChanged(uint32_t oldId) {
  // The owner list re-files the particle under its new id.
  if (m_owner) m_owner->Rekey(*this, oldId);
}

int32_t Partikel::GetPartikelTyp() const { return m_type->partikelTyp; }

// The first parameter chooses whether the kill event runs. The second sets terrain changing, and
// it is applied even when the particle is already dead.
void Partikel::Kill(const CommandParam* params, int32_t count) {
  bool fire = true;
  if (params && count > 0) fire = params[0].flag != 0;
  if (params && count > 1) m_changesTerrain = params[1].flag != 0;
  if (m_dead) return;
  // Dead before the event runs, so an event that kills its target again does nothing.
  m_dead = true;
  if (fire) RunEvent(m_type->PickKillEvent());
}

void Partikel::Revive(const CommandParam*, int32_t) { m_dead = false; }

// The particle is dead when it has been killed, or when the type's death rule matches the current
// state bits.
bool Partikel::IsDead() const { return m_dead || (m_type->death && m_type->death->Matches(m_state)); }

// Current and base size both scale, but the recorded factor is replaced, not multiplied.
// SpawnChild uses that factor for offsets and children.
void Partikel::ScaleSize(double factor) {
  m_size *= float(factor);
  m_baseSize *= float(factor);
  m_sizeScale = factor;
}

void Partikel::Update(bool animate) {
  const double dt = Step();
  SimServices& services = *m_services;
  const PartikelInfo& t = *m_type;

  // The flag covers this step only. OnDeath stamps terrain only if the last step collided.
  m_collided = false;
  if (animate && m_animation) {
    m_animation->Update(dt);
    if (m_animation->IsFinished()) m_state |= DeathParam::kAnimationEnd;
  }

  Vector2 wind(0.0f, 0.0f);
  if (m_windFactor != 0.0 && services.wind)
    if (const Wind* current = services.wind->GetCurrentWind())
      wind = current->ForceOnParticle(m_position) * float(m_windFactor);
  // Without a world, gravity is (0, 100).
  const Vector2 gravity = services.world ? services.world->GetGravity() : Vector2(0.0f, 100.0f);
  const Vector2 acceleration = gravity * float(m_gravity) + m_extraAcceleration + wind;
  m_speed += acceleration * float(dt);

  double s = m_speed.Length();
  // Above the maximum, the excess shrinks in proportion to dt and air friction, but never below
  // the maximum. For example, speed 300, maximum 200, dt 0.1 and friction 5 give excess 50, so the
  // speed becomes 250.
  if (s > m_maxSpeed) {
    const double excess = (s - m_maxSpeed) * dt * m_airFriction;
    const double slowed = std::max(s - excess, m_maxSpeed);
    m_speed = m_speed / float(s) * float(slowed);
    s = m_speed.Length();
  }

  m_previousPosition = m_position;
  const Vector2 target = m_position + m_speed * float(dt);
  m_age += dt;
  // A position or speed that is no longer a number would walk the terrain without end.
  if (!Finite(target) || !Finite(m_speed)) {
    m_dead = true;
    return;
  }

  // During fade-in, f = age / fadeIn. For example, age 0.25 of a fade-in of 1 gives a quarter of
  // the way from base·sizingIn to the base size, and a quarter alpha if the type fades in.
  if (m_age < m_fadeIn) {
    const double f = m_age / m_fadeIn;
    m_size = Lerp(m_baseSize * float(t.sizingIn), m_baseSize, f);
    m_currentColour = t.fadingIn ? WithAlphaScaled(m_colour, f) : m_colour;
  } else if (m_shape == 0 && m_hasLifetime && m_age > m_lifetimeLeft - m_fadeOut) {
    const double f = m_fadeOut > 0.0 ? std::clamp((m_lifetimeLeft - m_age) / m_fadeOut, 0.0, 1.0) : 0.0;
    m_size = Lerp(m_baseSize * float(t.sizingOut), m_baseSize, f);
    m_currentColour = t.fadingOut ? WithAlphaScaled(m_colour, f) : m_colour;
  } else {
    m_size = m_baseSize;
    m_currentColour = m_colour;
  }

  if (!t.rotateWithDirection) {
    m_angle += dt * m_spin;
  } else {
    // This is the direction of the speed in radians. Negative x adds π, so (−1, 0) gives 180°.
    // Zero x picks 3π/2 when moving up (negative y) and π/2 otherwise.
    const double x = m_speed.x, y = m_speed.y;
    double a;
    if (x > 0.0)
      a = std::atan(y / x);
    else if (x < 0.0)
      a = std::atan(y / x) + 3.141592653589793;
    else
      a = y < 0.0 ? 4.71238898038469 : 1.5707963267948966;
    m_angle = a * kRadToDeg + m_startAngle;
  }

  if (services.water) {
    const double w = services.water->GetSurfaceY();
    // The enter-water event fires only when the step crosses the surface downward.
    if (m_position.y < w && w < target.y) RunEvent(t.PickEnterWaterEvent());
  }

  // No collision test runs for shape 0, or when an inexact particle stays in its pixel. An inexact
  // particle tests only its target, not the path to it.
  if (m_shape == 0 || (!t.checkExact && SamePixel(target, m_position))) {
    m_position = target;
  } else {
    const Vector2 from = t.checkExact ? m_position : target;
    if (MoveWithCollision(from, target, m_contact, m_position)) {
      // Bounce needs a speed to divide by, so it runs only when the speed is not zero. The collide
      // event runs either way.
      if (s != 0.0) {
        m_collided = true;
        m_impactSpeed = m_speed;
        Bounce(s);
      }
      RunEvent(t.PickCollideEvent());
    }
  }

  // An ignore record ends when its time runs out or when its worm no longer contains the target
  // point.
  for (size_t i = m_ignore.size(); i-- > 0;) {
    CollisionIgnore& record = m_ignore[i];
    record.seconds -= dt;
    const bool gone = record.seconds <= 0.0 || (services.worms && record.object &&
                                                !services.worms->ContainsPoint(*record.object, target));
    if (gone) m_ignore.erase(m_ignore.begin() + std::ptrdiff_t(i));
  }

  if (t.collisionWorm && services.worms) {
    // The list's memory is kept from one call to the next; an event run from the loop
    // that comes back here finds it taken and makes its own.
    thread_local std::vector<Objekt*> kept;
    std::vector<Objekt*> worms = std::move(kept);
    worms.clear();
    services.worms->CollectWorms(worms);
    // Each worm that contains the position and is not ignored runs the worm-collide event once, so
    // two such worms run it twice.
    for (size_t i = worms.size(); i-- > 0;) {
      Objekt* worm = worms[i];
      if (!worm || !services.worms->ContainsPoint(*worm, m_position)) continue;
      const bool ignored = std::any_of(m_ignore.begin(), m_ignore.end(),
                                       [&](const CollisionIgnore& r) { return r.object == worm; });
      if (!ignored) RunEvent(t.PickWormCollideEvent());
    }
    kept = std::move(worms);
  }

  // Fields and teleporters act after the move. A teleport therefore overrides this step's
  // position.
  if (t.checkForceFields && services.forceFields) services.forceFields->ApplyFields(*this);
  if (t.checkTeleporter && services.teleporters) services.teleporters->TryTeleport(*this);

  // Less than 1/dt means under one unit per step. For example, at dt 0.02 a collided particle
  // slower than 50 is at rest, as is one that stayed in its pixel.
  if (m_collided && (s < 1.0 / dt || SamePixel(m_position, m_previousPosition)))
    m_state |= DeathParam::kAtRest;
  else
    m_state &= ~uint32_t(DeathParam::kAtRest);
  if (services.world) MarkIfOutside(*services.world, double(acceleration.y), double(gravity.y));
  // Once kAge is set, the remaining lifetime stops counting down.
  if (!(m_state & DeathParam::kAge)) {
    m_lifetimeLeft -= dt;
    if (m_lifetimeLeft <= 0.0) m_state |= DeathParam::kAge;
  }

  // Children come last, so they spawn at the position after this step.
  SpawnChildren(dt);
}

void Partikel::MarkIfOutside(const Welt& world, double pull, double gravityY) {
  // The box is centred on the position, using the current size after any fading.
  const Rect box{platform::TruncToInt(m_position.x - m_size.x / 2.0f),
                 platform::TruncToInt(m_position.y - m_size.y / 2.0f),
                 platform::TruncToInt(m_position.x + m_size.x / 2.0f),
                 platform::TruncToInt(m_position.y + m_size.y / 2.0f)};
  // This is positive when the box's bottom lies above the world's top edge.
  const double above = double(world.GetWorldRect().top) - double(box.bottom);
  if (world.OutsideCode(box) != 0 ||
      GoneAbove(above, -double(m_speed.y), pull, gravityY * m_gravity, m_maxSpeed))
    m_state |= DeathParam::kOutside;
}

bool Partikel::GoneAbove(double above, double rise, double pull, double weight, double maxSpeed) {
  // Only a particle above the world and still rising can be gone. With no downward pull it can
  // never come back.
  if (!(above > 0.0) || !(rise > 0.0)) return false;
  if (!(pull > 0.0)) return true;
  // Otherwise the height is compared with the peak height maxSpeed²/(2·weight). For example,
  // maximum speed 200 and weight 100 give 200 units, and beyond that the particle is gone.
  return weight > 0.0 && above > maxSpeed * maxSpeed / (2.0 * weight);
}

// The frame's values are read once, so each UpdateInOpenAir call skips the lookups. The gravity
// fallback matches Update.
Partikel::AirStep Partikel::AirStep::Of(const SimServices& services) {
  AirStep air;
  air.services = &services;
  const FrameTimer* timer = services.Timer();
  air.step = timer ? timer->gameStep : 0.0;
  air.world = services.world;
  air.gravity = services.world ? services.world->GetGravity() : Vector2(0.0f, 100.0f);
  air.land = services.world ? services.world->GetGameLandschaft() : nullptr;
  air.hasWater = services.water != nullptr;
  air.waterY = services.water ? services.water->GetSurfaceY() : 0.0;
  return air;
}

// Earth thrown by a crater takes this step a million times in a battle: what it calls (the
// clear blocks, the world's edges, the animation) is compiled into it rather than called.
[[gnu::flatten]] bool Partikel::UpdateInOpenAir(const AirStep& air) {
  // Each value is worked out as Update works it out, in the same order and precision;
  // nothing is written until the move is known to meet nothing.
  const PartikelInfo& t = *m_type;
  // The method returns false with nothing written when any feature that this path leaves out is in
  // use.
  if (m_services != air.services || !air.land || m_shape != 1 || !t.checkExact || m_windFactor != 0.0 ||
      t.rotateWithDirection || t.collisionWorm || t.checkForceFields || t.checkTeleporter ||
      !m_ignore.empty() || m_spawnRate > 0.0)
    return false;
  const double dt = air.step;
  const double age = m_age + dt;
  // Steps still inside the fade-in are left to Update.
  if (age < m_fadeIn) return false;

  const Vector2 wind(0.0f, 0.0f);
  const Vector2 acceleration = air.gravity * float(m_gravity) + m_extraAcceleration + wind;
  Vector2 speed = m_speed;
  speed += acceleration * float(dt);
  const double s = speed.Length();
  if (s > m_maxSpeed) {
    const double excess = (s - m_maxSpeed) * dt * m_airFriction;
    const double slowed = std::max(s - excess, m_maxSpeed);
    speed = speed / float(s) * float(slowed);
  }
  const Vector2 target = m_position + speed * float(dt);
  if (!Finite(target) || !Finite(speed)) return false;
  // A step that crosses the water surface needs the enter-water event, so it is left to Update.
  if (air.hasWater && m_position.y < air.waterY && air.waterY < target.y) return false;

  // The walk of MoveWithCollision tests only points within a pixel of the box of its
  // truncated ends; when none of them is solid it ends at the target.
  const int32_t fx = platform::TruncToInt(m_position.x), fy = platform::TruncToInt(m_position.y);
  const int32_t tx = platform::TruncToInt(target.x), ty = platform::TruncToInt(target.y);
  constexpr int32_t kExact = 1 << 23;
  const auto exact = [](int32_t v) { return v > -kExact && v < kExact; };
  // When any truncated end is 2^23 or more in magnitude, the step is left to Update.
  if (!exact(fx) || !exact(fy) || !exact(tx) || !exact(ty)) return false;
  const int32_t left = std::min(fx, tx) - 1, top = std::min(fy, ty) - 1;
  const int32_t right = std::max(fx, tx) + 1, bottom = std::max(fy, ty) + 1;
  // The box is widened by a pixel on each side. The short path goes on when its blocks are known
  // clear or when no pixel in it is solid.
  if (!air.land->BlocksClearIn(left, top, right, bottom) && air.land->AnySolidIn(left, top, right, bottom))
    return false;

  m_collided = false;
  if (m_animation) {
    m_animation->Update(dt);
    if (m_animation->IsFinished()) m_state |= DeathParam::kAnimationEnd;
  }
  m_speed = speed;
  m_previousPosition = m_position;
  m_age = age;
  // Shape 1 never fades out and the fade-in has passed, so Update would also give the base size
  // and colour here.
  m_size = m_baseSize;
  m_currentColour = m_colour;
  m_angle += dt * m_spin;
  m_position = target;
  // No collision was possible, so the particle cannot be at rest.
  m_state &= ~uint32_t(DeathParam::kAtRest);
  if (air.world) MarkIfOutside(*air.world, double(acceleration.y), double(air.gravity.y));
  if (!(m_state & DeathParam::kAge)) {
    m_lifetimeLeft -= dt;
    if (m_lifetimeLeft <= 0.0) m_state |= DeathParam::kAge;
  }
  // SpawnChildren with no spawn rate.
  if (!(m_state & DeathParam::kNoChildren) && m_spawning) m_spawnTimer += dt;
  return true;
}

void Partikel::SpawnChildren(double dt) {
  // A particle that cannot spawn, or is not spawning, does not advance its timer either.
  if ((m_state & DeathParam::kNoChildren) || !m_spawning) return;
  m_spawnTimer += dt;
  if (m_spawnRate > 0.0) SpawnDue();
}

void Partikel::SpawnDue() {
  // For example, rate 20 gives an interval of 0.05, and a timer of 0.12 spawns two children and
  // keeps 0.02.
  const double interval = 1.0 / m_spawnRate;
  PartikelListe* list = m_services->particles;
  for (int32_t made = 0; m_spawnTimer > interval; ++made) {
    if (made == kMaxSpawnsPerUpdate) {
      m_spawnTimer = 0.0;
      break;
    }
    // Reaching the budget sets kNoChildren, which ends spawning for good, since SpawnChildren
    // checks it first.
    if (m_hasChildBudget && m_childrenSpawned >= m_childBudget) {
      m_state |= DeathParam::kNoChildren;
      break;
    }
    // Without a particle list no child is made, but the timer and the count still advance.
    if (list) {
      // Children that are all looks are made with the looks' draws, the pick of their type
      // included.
      if (m_type->lookOnlyChildren)
        list->MakeLooks([&] { SpawnChild(*list); });
      else
        SpawnChild(*list);
    }
    m_spawnTimer -= interval;
    ++m_childrenSpawned;
  }
}

void Partikel::SpawnChild(PartikelListe& list) {
  const PartikelInfo* childType = list.FindInfo(m_type->PickChildType());
  // An unknown child type makes nothing. SpawnDue still counts it against the budget.
  if (!childType) return;
  list.AddOf(*childType, [&] {
    // The offset scales with the parent's size factor. The child takes the parent's colour, which
    // its own type then tints, along with the next generation, the parent's layer and its ignore
    // records, so it skips the same worms.
    const Vector2 offset = (m_type->spawnOffset + m_type->DrawSpawnPosition()) * float(m_sizeScale);
    const Vector2 at = m_position + offset;
    auto child = std::make_unique<Partikel>(childType, &at, nullptr, m_colour, m_generation + 1, m_drawLayer);
    child->m_ignore = m_ignore;
    child->ScaleSize(m_sizeScale);
    return child;
  });
}

void Partikel::OnDeath() {
  Welt* world = m_services->world;
  const AnimationFrame* frame = m_animation ? m_animation->GetCurrentFrame() : nullptr;
  // Terrain is stamped only when the particle changes terrain, collided in its last step, and has
  // a world and a frame texture. The delete event runs either way.
  if (m_changesTerrain && m_collided && world && frame && frame->texture && frame->texture->texture) {
    // The current frame is stamped over the particle's box, rotated by its angle around the box's
    // half size.
    const Vector2 half = m_size / 2.0f;
    const Rect box{platform::TruncToInt(m_position.x - half.x), platform::TruncToInt(m_position.y - half.y),
                   platform::TruncToInt(m_position.x + half.x), platform::TruncToInt(m_position.y + half.y)};
    const double rotation = m_angle;
    LandStamp stamp(frame->texture->texture, frame->rect, box, &half, &rotation, true, m_currentColour,
                    LandStamp::kSourceAlpha, LandStamp::kInvSourceAlpha, false);
    world->StampIntoLayer(stamp, -1, nullptr);
  }
  RunEvent(m_type->PickDeleteEvent());
}

void Partikel::ActivateRenderExtras() {
  // The flag ensures each use is added once. The destructor releases the same names, so the counts
  // balance.
  if (!m_renderExtrasPending) return;
  if (RenderExtraListe* extras = m_services->renderExtras) {
    for (size_t i = m_type->renderExtraTypes.size(); i-- > 0;)
      if (::RenderExtra* e = extras->FindLast(m_type->renderExtraTypes[i])) e->AddUse();
    for (size_t i = GetRenderExtraTypes().size(); i-- > 0;)
      if (::RenderExtra* e = extras->FindLast(GetRenderExtraTypes()[i])) e->AddUse();
  }
  m_renderExtrasPending = false;
}

bool Partikel::Render(const Vector2& offset, const Vector2& scale, Argb colour, int32_t layer, float pivot) {
  // Uses are added on the first draw for any particle that was not activated earlier.
  if (m_renderExtrasPending) ActivateRenderExtras();
  if (!m_visible || m_drawLayer != layer || !m_animation) return false;
  const AnimationFrame* frame = m_animation->GetCurrentFrame();
  APIGraphics* graphics = m_services->Graphics();
  SpriteRenderer* renderer = graphics ? graphics->GetSpriteRenderer() : nullptr;
  if (!frame || !frame->texture || !renderer) return false;
  const float frameWidth = float(frame->rect.right - frame->rect.left);
  const float frameHeight = float(frame->rect.bottom - frame->rect.top);
  // A zero-sized frame is skipped because the scale below divides by the frame's width and height.
  if (frameWidth == 0.0f || frameHeight == 0.0f) return false;
  const Vector2 size = m_size * float(m_type->drawScale);
  Vector2 drawScale(size.x / frameWidth * scale.x, size.y / frameHeight * scale.y);
  // 0xFFFFFFFF means the caller leaves the colour to the particle's current, faded colour.
  const Argb c = colour == 0xFFFFFFFF ? m_currentColour : colour;
  // fmod keeps the sign, so a negative angle never falls in the mirrored range.
  const double a = std::fmod(m_angle, 360.0);
  // pivot is the share of the height above the position: 0.5 centres the sprite vertically, and 1
  // puts its bottom on the position.
  const float top = (m_position.y - size.y * pivot) * scale.y + offset.y;
  // With rotateMirror, an angle strictly between 90 and 270 draws the sprite flipped horizontally
  // and turned by a − 180. For example, 135 becomes −45, so the sprite never shows upside down.
  if (!(m_type->rotateMirror && a > 90.0 && a < 270.0)) {
    const Vector2 place((m_position.x - size.x / 2.0f) * scale.x + offset.x, top);
    const Vector2 centre(size.x / 2.0f * scale.x, size.y / 2.0f * scale.y);
    return renderer->DrawTransformedTex(frame->texture, &frame->rect, &drawScale, &centre,
                                        m_angle * kDegToRad, &place, c);
  }
  drawScale.x = -drawScale.x;
  const Vector2 place((size.x / 2.0f + m_position.x) * scale.x + offset.x, top);
  const Vector2 centre(-size.x / 2.0f * scale.x, size.y / 2.0f * scale.y);
  return renderer->DrawTransformedTex(frame->texture, &frame->rect, &drawScale, &centre,
                                      (a - 180.0) * kDegToRad, &place, c);
}

bool Partikel::ExtraTakesParticles() const {
  const RenderExtraListe* extras = m_services->renderExtras;
  const ::RenderExtra* entry = extras ? extras->GetCurrent() : nullptr;
  return entry && entry->RendersIn(::RenderExtra::kParticles);
}

bool Partikel::RenderExtra(const Vector2& offset, const Vector2& scale, int32_t layer) {
  RenderExtraListe* extras = m_services->renderExtras;
  ::RenderExtra* entry = extras ? extras->GetCurrent() : nullptr;
  uint32_t colour = 0;
  // A value below 0x01000000 has zero alpha, so there is nothing to draw.
  if (!entry || !entry->GetColour(::RenderExtra::kParticles, colour, m_type->renderExtraId) ||
      colour < 0x01000000)
    return false;
  // The result is true only when the draw succeeded and the colour has some red, green or blue. A
  // black colour with alpha draws but reports false.
  return Render(offset, scale, colour, layer, 0.5f) && (colour & 0x00FFFFFF) != 0;
}
