// Close combat and area weapons: the melee blow, the flame thrower, the erosion and the
// walking runners.
#include "battle/weapons/waffen_nahkampf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/camera/cameramanager.h"
#include "engine/animation/animation.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/services/camerajoblist.h"
#include "objects/base/battlelinks.h"
#include "objects/base/distanceramp.h"
#include "objects/particles/partikel.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/person.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text.h"
#include "world/battleworld/welt.h"
#include "world/terrain/landschaft.h"

namespace {

// The turn waits while the object exists (the battle's tracked object), without the camera.
void HoldTurnFor(MyGlobals* globals, uint32_t id) {
  // With no globals or no camera job list nothing is queued, so the turn does not wait for the
  // object.
  if (CameraJobList* jobs = globals ? globals->GetCameraJobs() : nullptr)
    jobs->Add(CameraJob(globals, id, CameraJob::kFollows, 0.0, 0.0, true, -1.0));
}

// -1 .. 1 from one draw of the game's generator.
double Spread() { return platform::RandFraction() * 2.0 - 1.0; }

}  // namespace

// All three must hold: an animation, a frame limit of at least 1 and a positive speed; a speed of
// zero or less counts the same as a loop.
bool PlaysToAnEnd(const Animation* animation) {
  return animation && animation->GetFrameLimit() >= 1 && animation->GetSpeed() > 0.0;
}

// ---- Nahkampfwaffe -------------------------------------------------------------

Nahkampfwaffe::Nahkampfwaffe(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  // Without a block the header's defaults stay: impulse 500 and damage 100, and the aim direction
  // is used for the push.
  if (block) {
    block->Read(u"MAX_IMPULS", m_impulse);
    block->Read(u"MAX_SCHADEN", m_damage);
    // FESTE_DIR needs two values, x then y; with fewer of them the push keeps following the aim.
    if (const KVNode* fixed = block->GetChild(0, u"FESTE_DIR"); fixed && fixed->GetValueCount() >= 2) {
      m_fixedGiven = true;
      m_fixed = Vector2(float(fixed->GetValue(0)->AsDouble()), float(fixed->GetValue(1)->AsDouble()));
    }
  }
  // The swing is cloned so this weapon can restart and step its own copy in Update; with no swing
  // the use ends at the first update after firing.
  if (const Animation* swing = GetAnimationId(false, false)) m_swing = swing->Clone();
}

Nahkampfwaffe::~Nahkampfwaffe() = default;

// Returns 0 while a swing is still running or without globals, otherwise 1 even when no worm is in
// reach; the use is counted later, in Update, once the swing ends.
int32_t Nahkampfwaffe::FireImpl(Objekt& worm, const Vector2& shotPosition, const Vector2& direction, double,
                                const Vector2&) {
  if (m_active || !m_globals) return 0;
  std::vector<Objekt*> worms;
  m_globals->GetWormManager()->CollectWorms(worms);
  const Worm* shooter = dynamic_cast<const Worm*>(&worm);
  // A shooter that is not a Worm adds no radius, so only the victim's radius sets the reach.
  const double shooterRadius = shooter ? shooter->GetEigenschaften().radius : 0.0;
  for (Objekt* object : worms) {
    Worm* victim = dynamic_cast<Worm*>(object);
    if (!victim || object == &worm) continue;
    // The victim's own centre offset is added to its position, so the reach is measured from that
    // point and not from the position itself.
    const Vector2 centre = *victim->GetPosition() + victim->GetPersonEigenschaften().centre;
    const double reach = shooterRadius + victim->GetEigenschaften().radius;
    // Example: shooter radius 10 and victim radius 12 give a reach of 22, so a centre 20 away is
    // hit and one exactly 22 away is not, as the test is strict; the negated form also skips a NaN
    // distance.
    if (!(double((centre - shotPosition).Length()) < reach)) continue;
    // The victim is pushed away from a point just behind it: along the aim, or along the
    // fixed direction mirrored to the side the shooter faces.
    Vector2 push = direction;
    // Example: fixed (1, -1) with an aim to the left (x = -0.5) gives the push (-1, -1); an aim
    // with x exactly 0 is mirrored as well.
    if (m_fixedGiven) push = direction.x > 0.0f ? m_fixed : Vector2(-m_fixed.x, m_fixed.y);
    // The blow point lies at the centre minus the push, so the line from it to the victim runs
    // along the push.
    const Vector2 blow = centre - push;
    // Each ramp holds the same value at both ends over 0 to reach, so a worm near the edge of the
    // reach gets as much as one at the shot position.
    const DistanceRamp impulse{m_impulse, m_impulse, 0.0, reach};
    const DistanceRamp damage{m_damage, m_damage, 0.0, reach};
    victim->ApplyExplosion(&blow, &impulse, &damage);
    if (CameraManager* camera = m_globals->GetCamera())
      camera->AddJob(CameraJob(m_globals, victim->GetId(), CameraJob::kTimed, 2.0, 0.0, false, 3.0), false);
    // Set again for each worm hit; when no worm is hit the turn's busy time is left as it was.
    if (TurnLinks* turn = Turn()) turn->SetBusyTime(2.0);
  }
  // While m_active is set, FireTest and FireImpl both refuse, until Update ends the swing.
  m_active = 1;
  if (m_swing) m_swing->Restart(-1);
  return 1;
}

void Nahkampfwaffe::Update(double step) {
  Waffe::Update(step);
  if (!m_active) return;
  // A swing that is not played, missing or looping ends the use at once.
  if (m_playAnimation[1] && PlaysToAnEnd(m_swing.get())) {
    m_swing->Update(step);
    if (!m_swing->IsFinished()) return;
  }
  // The use is counted here and not in FireImpl, so it counts only when the swing has ended.
  m_active = 0;
  ++m_usesThisTurn;
}

// Nothing is shown during a swing; details append the shared melee text on a new line.
std::optional<std::u16string> Nahkampfwaffe::DescriptionText(bool details) const {
  if (m_active) return std::nullopt;
  std::u16string text = Text(m_textId);
  if (details) text += u"\n" + Text(u"NAHKAMPFWAFFE_BESCHREIBUNG");
  return text;
}

// ---- Flammenwerfer -------------------------------------------------------------

Flammenwerfer::Flammenwerfer(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  // Without a particle type FireImpl refuses to fire and Update does nothing.
  m_type = ReadParticleType(block);
  if (!block) return;
  block->Read(u"MAX_STRENGTH", m_speed);
  block->Read(u"MAX_TIME", m_sprayTime);
  // RANDOM gives the scatter per axis: value 0 for x, value 1 for y.
  block->Read(u"RANDOM", m_scatter.x, 0);
  block->Read(u"RANDOM", m_scatter.y, 1);
  // SPAWNSPEED is flames per second; Update turns it into an interval of 1 / rate seconds.
  block->Read(u"SPAWNSPEED", m_rate);
}

// Every flame starts at the current nozzle; with no particle list nothing is sprayed and the turn
// is not held.
void Flammenwerfer::Spray(const Vector2& velocity) {
  PartikelListe* list = m_globals ? m_globals->GetPartikelListe() : nullptr;
  if (!list) return;
  auto flame = std::make_unique<Partikel>(m_type, &m_nozzle, &velocity, 0xFFFFFFFF, 0);
  // The shooter is ignored by the flame for its grace time, and only while the shooter can still
  // be found by id.
  if (Objekt* worm = FindObject(m_wormId))
    flame->AddCollisionIgnore(Partikel::MakeCollisionIgnore(worm, m_wormGraceTime));
  const uint32_t id = flame->GetId();
  list->Add(std::move(flame));
  // Every flame holds the turn on its own while it exists.
  HoldTurnFor(m_globals, id);
}

int32_t Flammenwerfer::FireImpl(Objekt& worm, const Vector2& shotPosition, const Vector2& direction, double,
                                const Vector2&) {
  if (m_active || !m_type) return 0;
  m_wormId = worm.GetId();
  m_nozzle = shotPosition;
  // The first flame flies along the normalised aim at full speed; the flames sprayed in Update
  // scale the nozzle direction as it is given, with scatter added.
  Spray(platform::Normalize(direction) * float(m_speed));
  m_elapsed = 0.0;
  m_spawnTimer = 0.0;
  m_active = 1;
  m_nozzleDirection = direction;
  // Unlike the melee blow, the use counts as soon as the spray starts.
  ++m_usesThisTurn;
  return 1;
}

void Flammenwerfer::Update(double step) {
  Waffe::Update(step);
  if (!m_active || !m_type) return;
  m_elapsed += step;
  // Example: spray time 1 with steps of 0.3 stays active at 0.3, 0.6 and 0.9 and ends at 1.2; the
  // flames due in the step that ends it are still sprayed below.
  m_active = m_sprayTime >= m_elapsed ? 1 : 0;
  // Without a positive rate there is no interval between flames: only the first one flies.
  if (!(m_rate > 0.0)) return;
  const double interval = 1.0 / m_rate;
  m_spawnTimer += step;
  // Leftover time is carried over, so a long step sprays several flames: rate 10 gives an interval
  // of 0.1, and a step of 0.25 sprays two and keeps 0.05.
  while (m_spawnTimer >= interval) {
    m_spawnTimer -= interval;
    Vector2 v = m_nozzleDirection;
    // Spread adds up to one scatter unit either way on each axis, drawn separately for x and y.
    v.x = float(v.x + Spread() * m_scatter.x);
    v.y = float(v.y + Spread() * m_scatter.y);
    Spray(v * float(m_speed));
    // The shot sound plays once for every flame sprayed here.
    PlayShotSound();
  }
}

// Example: spray time 1 and rate 10 give 1 + 10 = 11; the small epsilon keeps a product such as
// 9.9999999999 from flooring to 9, and the cap keeps the conversion to int32_t in range.
int32_t Flammenwerfer::FlamesPerUse() const {
  if (!(m_rate > 0.0) || !(m_sprayTime > 0.0)) return 1;
  return 1 + int32_t(std::min(std::floor(m_sprayTime * m_rate + 1e-9), 1e6));
}

// Called while the worm keeps aiming, so every later flame leaves from the new nozzle position and
// direction.
void Flammenwerfer::SetAim(const Vector2& position, const Vector2& direction) {
  m_nozzle = position;
  m_nozzleDirection = direction;
}

std::optional<std::u16string> Flammenwerfer::DescriptionText(bool details) const {
  if (m_active) return std::nullopt;
  std::u16string text = Text(m_textId) + u"\n";
  if (details) text += Text(u"FLAMMENWERFER_START");
  return text;
}

// ---- Erosion -------------------------------------------------------------------

Erosion::Erosion(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  m_type = ReadParticleType(block);
  // The most crumbs per bite default to ten earth steps unless the third PARTIKELDICHTE value is
  // given.
  m_most = 10 * (globals ? globals->GetEarthStep() : MyGlobals::kDefaultEarthStep);
  if (!block) return;
  double radius = m_radius;
  // Read reports whether RADIUS was present; when it is absent the default radius stays without a
  // message.
  if (block->Read(u"RADIUS", radius)) {
    // No point lies inside a circle of no size: the bite's search would never end.
    if (radius > 0.0)
      m_radius = radius;
    else
      std::fprintf(stderr, "waffen.waf: %s: RADIUS %g refused, %g kept\n",
                   platform::U16ToUtf8(m_name).c_str(), radius, m_radius);
  }
  block->Read(u"RADIUS_DEL", m_biteRadius);
  block->Read(u"AMPLITUDE", m_amplitude);
  block->Read(u"USE_FALLOFF", m_softEdge);
  block->Read(u"MAX_TIMER", m_duration);
  block->Read(u"IMPULS", m_toss[0], 0);
  block->Read(u"IMPULS", m_toss[1], 1);
  block->Read(u"PARTIKELDICHTE", m_density, 0);
  // A zero first density value is taken as 1, so the earth step alone sets the bites per crumb.
  if (m_density == 0.0) m_density = 1.0;
  block->Read(u"PARTIKELDICHTE", m_least, 1);
  block->Read(u"PARTIKELDICHTE", m_most, 2);
}

int32_t Erosion::BitesPerParticle() const {
  const int32_t step = m_globals ? m_globals->GetEarthStep() : MyGlobals::kDefaultEarthStep;
  double k = step * m_density;
  k = std::min(k, double(m_most));
  k = std::max(k, double(m_least));
  // Every k-th bite throws a crumb: k below 1 would divide by zero.
  return std::max(platform::TruncToInt(k), 1);
}

// Only the target is used; the shooter, shot position and aim are ignored.
int32_t Erosion::FireImpl(Objekt&, const Vector2&, const Vector2&, double, const Vector2& target) {
  if (m_active || !m_type) return 0;
  ++m_usesThisTurn;
  m_active = 1;
  m_centre = target;
  if (m_globals) {
    // The turn stays busy one second beyond the erosion's duration.
    if (TurnLinks* turn = Turn()) turn->SetBusyTime(m_duration + 1.0);
    if (CameraManager* camera = m_globals->GetCamera()) camera->Shake(m_centre, m_amplitude, m_duration);
  }
  // The bite count restarts with each use, so the crumb rhythm begins anew.
  m_bites = 0;
  m_elapsed = 0.0;
  PlayShotSound();
  return 1;
}

void Erosion::Bite(const Vector2& at, int32_t perParticle) {
  Welt* world = m_globals ? m_globals->GetWelt() : nullptr;
  Landschaft* land = world ? world->GetGameLandschaft() : nullptr;
  if (!land) return;
  // A point with no pixel or a pixel that is not solid is left alone.
  const uint32_t* pixel = land->PeekPixel(at.x, at.y);
  if (!pixel || !IsSolidPixel(*pixel)) return;
  // Only the surface is eaten: a solid pixel with open air below, left, right or above it.
  // Above is tested too, or flat ground, the commonest surface, would never be bitten.
  const bool surface = land->IsEmptyAt(at.x, at.y + 1.0f) || land->IsEmptyAt(at.x - 1.0f, at.y) ||
                       land->IsEmptyAt(at.x + 1.0f, at.y) || land->IsEmptyAt(at.x, at.y - 1.0f);
  if (!surface) return;
  // The crumb takes the bitten pixel's colour with full alpha.
  const Argb colour = 0xFF000000u | (*pixel & 0x00FFFFFFu);
  ++m_bites;
  world->CarveCrater(at, m_biteRadius, nullptr, -1, m_softEdge);
  // Example: with 3 bites per crumb, bites 3, 6 and 9 each throw one; m_bites counts across the
  // whole use.
  if (m_bites % perParticle != 0) return;
  if (PartikelListe* list = m_globals->GetPartikelListe())
    list->Add(std::make_unique<Partikel>(m_type, &at, nullptr, colour, 0));
}

// Only persons standing strictly inside the radius are tossed, each with its own strength drawn
// between the two IMPULS values.
void Erosion::TossStandingWorms() {
  std::vector<Objekt*> worms;
  m_globals->GetWormManager()->CollectWorms(worms);
  const double r2 = m_radius * m_radius;
  for (Objekt* object : worms) {
    Person* worm = dynamic_cast<Person*>(object);
    if (!worm || worm->GetMoveState() != Person::kStanding) continue;
    const Vector2 at = *worm->GetPosition();
    if (!(double((at - m_centre).LengthSq()) < r2)) continue;
    const double value = m_toss[0] + (m_toss[1] - m_toss[0]) * platform::RandFraction();
    const DistanceRamp impulse{value, value, 1.0, 50.0};
    // The blow origin is moved up to 30 to either side at random, so each toss leans to a random
    // side.
    const Vector2 from = at + Vector2(float(platform::RandFraction() * 60.0 - 30.0), 0.0f);
    worm->ApplyExplosion(&from, &impulse, nullptr);
  }
}

// Each step bites a number of random points in the circle that grows with the step, then tosses
// the standing worms.
void Erosion::Update(double step) {
  Waffe::Update(step);
  if (!m_active || !m_globals) return;
  m_elapsed += step;
  // The step that reaches the duration ends the use and bites nothing.
  if (m_elapsed >= m_duration) {
    m_active = 0;
    return;
  }
  // Example: radius 40, duration 3 and a step of 0.02 give 40 · 40 · 16 / 3 · 0.02 ≈ 170.7, so 170
  // tries; over the whole use about 16 r² points are tried.
  const int32_t tries = platform::TruncToInt(m_radius * m_radius * 16.0 / m_duration * step);
  const int32_t perParticle = BitesPerParticle();
  const double r2 = m_radius * m_radius;
  for (int32_t i = 0; i < tries; ++i) {
    double x = 0.0, y = 0.0;
    // Points are drawn in the square and kept only inside the circle; about 79% of draws are kept.
    do {
      x = Spread() * m_radius;
      y = Spread() * m_radius;
    } while (x * x + y * y >= r2);
    Bite(m_centre + Vector2(float(x), float(y)), perParticle);
  }
  // This runs every step, so a worm that lands standing inside the circle is tossed again.
  TossStandingWorms();
}

std::optional<std::u16string> Erosion::DescriptionText(bool details) const {
  std::u16string text = Text(m_textId);
  if (details) text += u"\n" + Text(u"EROSION_BESCHREIBUNG");
  return text;
}

// ---- Selbstmoerder -------------------------------------------------------------

Selbstmoerder::Selbstmoerder(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  if (!block) return;
  block->Read(u"PERSON", m_templateName);
  block->Read(u"MAX_TIMER", m_life);
  block->Read(u"CAN_KILL", m_canKill);
  block->Read(u"KILL_ON_HINDERNISS", m_killOnObstacle);
  block->Read(u"ANZ_PERSONEN", m_count);
  block->Read(u"SPAWN_DELAY", m_spawnDelay);
  // Checked only once the persons are read (the game reads them first).
  if (globals && !m_templateName.empty() && !globals->GetWormManager()->GetPersons().empty() && !Template())
    ReportMissing("person", m_templateName);
}

Selbstmoerder::~Selbstmoerder() = default;

// The first person found is cached; a failed lookup leaves it null and is tried again at the next
// call.
const Person* Selbstmoerder::Template() {
  if (!m_template && m_globals && !m_templateName.empty())
    m_template = m_globals->GetWormManager()->FindPerson(m_templateName);
  return m_template;
}

// Only live runners are searched; runners moved to m_spent are no longer found.
Objekt* Selbstmoerder::FindOwnedObject(uint32_t id) const {
  for (const Runner& runner : m_runners)
    if (runner.person->HasId(id)) return runner.person.get();
  return nullptr;
}

void Selbstmoerder::Walk(Runner& runner) {
  CommandParam param;
  // Flag 1 walks right and 0 walks left.
  param.flag = runner.direction > 0 ? 1 : 0;
  runner.person->Command(Person::kWalking, &param);
}

// Relies on m_template being set: FireImpl checks Template() before the first Send, and the later
// Sends from Update use the same template.
void Selbstmoerder::Send() {
  Runner runner;
  runner.person = std::make_unique<Person>(*m_template);
  *runner.person->GetPosition() = m_start;
  runner.person->SetWorld(m_globals->GetWelt());
  runner.direction = m_towardsRight ? 1 : -1;
  runner.lifeLeft = m_life;
  Walk(runner);
  if (Objekt* worm = FindObject(m_wormId))
    runner.person->AddCollisionIgnore(Partikel::MakeCollisionIgnore(worm, m_wormGraceTime));
  const uint32_t id = runner.person->GetId();
  m_runners.push_back(std::move(runner));
  // Every runner holds the turn while it exists.
  HoldTurnFor(m_globals, id);
}

int32_t Selbstmoerder::FireImpl(Objekt& worm, const Vector2& shotPosition, const Vector2& direction, double,
                                const Vector2&) {
  if (m_active || !m_globals || !Template()) return 0;
  // Runners and spent persons left from an earlier use are freed here.
  m_runners.clear();
  m_spent.clear();
  m_towardsRight = direction.x >= 0.0f;
  m_start = shotPosition;
  m_wormId = worm.GetId();
  m_active = 1;
  Send();
  // The first runner is counted at once; Update sends the rest.
  m_sent = 1;
  m_spawnTimer = 0.0;
  return 1;
}

void Selbstmoerder::ReturnToWorm() {
  // Without a worm id or globals no camera job is added.
  if (CameraJobList* jobs = m_wormId && m_globals ? m_globals->GetCameraJobs() : nullptr)
    jobs->Add(CameraJob(m_globals, *m_wormId, CameraJob::kTimed, 2.0, 0.0, true, -1.0));
}

void Selbstmoerder::Update(double step) {
  Waffe::Update(step);
  // The persons killed by OnAction are freed here, one update after their kill.
  m_spent.clear();
  if (!m_active) return;
  // At most one runner is sent per update: with a delay of 0.5 and a step of 1.2, one is sent and
  // 0.7 is kept, and the next follows at the next update.
  if (m_sent < m_count) {
    m_spawnTimer += step;
    if (m_spawnTimer >= m_spawnDelay) {
      ++m_sent;
      m_spawnTimer -= m_spawnDelay;
      Send();
    }
  }
  // Going backwards keeps the indices still to be visited valid when a runner is erased.
  for (size_t i = m_runners.size(); i-- > 0;) {
    Runner& runner = m_runners[i];
    Person& person = *runner.person;
    person.MoveStep();
    runner.lifeLeft -= step;
    bool explode = runner.lifeLeft <= 0.0 || person.IsDead();
    const int32_t state = person.GetMoveState();
    int32_t last = state;
    if (state == Person::kStanding && runner.lastState == Person::kWalking) {
      // Walking, then standing: it ran into something.
      if (m_killOnObstacle) {
        explode = true;
      } else {
        // Without KILL_ON_HINDERNISS the runner turns round at the obstacle and walks back.
        runner.direction = -runner.direction;
        Walk(runner);
      }
    } else if (state == Person::kStanding) {
      // Landed (or sent out) standing: it walks on. It counts as walking from here, or a
      // wall right in its way would stop it at every step without ever counting as one,
      // and it would stand there until its time ran out.
      Walk(runner);
      // The state after the walk command is kept, so the next standing state counts as a stop
      // after walking.
      last = person.GetMoveState();
    }
    runner.lastState = last;
    if (explode) {
      // An exploded runner is killed and freed at once, unlike those killed in OnAction.
      person.Kill(nullptr, 0);
      m_runners.erase(m_runners.begin() + std::ptrdiff_t(i));
    }
  }
  // The use ends only once every runner has been sent and none is left.
  if (m_runners.empty() && m_sent >= m_count) {
    m_active = 0;
    ++m_usesThisTurn;
    ReturnToWorm();
  }
}

// Without CAN_KILL the action key does nothing; the killed persons are kept in m_spent until the
// next Update.
void Selbstmoerder::OnAction() {
  if (!m_active || !m_canKill) return;
  for (size_t i = m_runners.size(); i-- > 0;) {
    m_runners[i].person->Kill(nullptr, 0);
    m_spent.push_back(std::move(m_runners[i].person));
  }
  m_runners.clear();
  m_active = 0;
  ++m_usesThisTurn;
  ReturnToWorm();
}

// Cancel drops the runners without killing them and counts no use.
void Selbstmoerder::Cancel() {
  m_spent.clear();
  if (!m_active) return;
  m_runners.clear();
  m_active = 0;
}

void Selbstmoerder::DrawRunner(const Person& runner, const Vector2& offset, const Vector2& scale) const {
  SpriteRenderer* renderer =
      m_context && m_context->graphics ? m_context->graphics->GetSpriteRenderer() : nullptr;
  const Animation* animation = runner.GetCurrentAnimation();
  const AnimationFrame* frame = animation ? animation->GetCurrentFrame() : nullptr;
  if (!renderer || !frame || !frame->texture) return;
  // The cast is needed because GetPosition and GetSize are only non-const.
  Person& person = const_cast<Person&>(runner);
  const Vector2 pos = *person.GetPosition(), size = *person.GetSize();
  const float fw = float(frame->rect.right - frame->rect.left),
              fh = float(frame->rect.bottom - frame->rect.top);
  // A frame rect of zero width or height is skipped, as the stretch divides by it.
  if (fw == 0.0f || fh == 0.0f) return;
  // Facing left gives a negative x stretch and a start on the right edge, so the sprite always
  // spans the position ± half the width; its bottom sits at the position.
  const float side = runner.IsFacingRight() ? 1.0f : -1.0f;
  const Vector2 stretch(side * size.x / fw * scale.x, size.y / fh * scale.y);
  const Vector2 place((pos.x - side * size.x / 2.0f) * scale.x + offset.x,
                      (pos.y - size.y) * scale.y + offset.y);
  const Vector2 centre(0.0f, 0.0f);
  renderer->DrawTransformedTex(frame->texture, &frame->rect, &stretch, &centre, 0.0, &place,
                               runner.GetCurrentColour());
}

void Selbstmoerder::DrawAim(const Vector2& offset, const Vector2& scale, bool) {
  if (!m_active) return;
  for (const Runner& runner : m_runners) {
    DrawRunner(*runner.person, offset, scale);
    // The timer readout is drawn a third of the runner's size up and to the left of its position.
    const Vector2 corner = *runner.person->GetPosition() - *runner.person->GetSize() / 3.0f;
    DrawReadout(runner.lifeLeft, corner, offset, scale, nullptr);
  }
}

// Returns false when no runner is drawn or no extra colour is given.
bool Selbstmoerder::DrawExtra(const Vector2& offset, const Vector2& scale) {
  Argb colour = 0;
  if (!m_active || m_runners.empty() || !RenderExtraColour(colour)) return false;
  for (const Runner& runner : m_runners) {
    runner.person->RenderExtra(offset, scale, 0);
    const Vector2 corner = *runner.person->GetPosition() - *runner.person->GetSize() / 3.0f;
    DrawReadout(runner.lifeLeft, corner, offset, scale, &colour);
  }
  return true;
}

std::optional<std::u16string> Selbstmoerder::DescriptionText(bool details) const {
  std::u16string text = Text(m_textId) + u"\n";
  // The detail key is the weapon's name with _BESCHREIBUNG while active and _START otherwise.
  if (details) text += Text(m_name + (m_active ? u"_BESCHREIBUNG" : u"_START"));
  return text;
}
