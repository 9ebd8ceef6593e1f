// Attacks from the air: the air strike's row, the armageddon rain and the steered plane.
#include "battle/weapons/waffen_luft.h"

#include <algorithm>
#include <cmath>

#include "battle/camera/cameramanager.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/data/searchpath.h"
#include "engine/services/camerajoblist.h"
#include "engine/sound/apisound.h"
#include "engine/sound/soundset.h"
#include "objects/base/objekt.h"
#include "objects/particles/partikel.h"
#include "objects/particles/partikelliste.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/battleworld/welt.h"

namespace {

// A warhead dropped from the sky: the camera follows it (when the weapon asks for that) and
// the turn waits while it falls.
uint32_t DropWarhead(MyGlobals* globals, const PartikelInfo* type, const Vector2& at, const Vector2& velocity,
                     bool cameraTarget) {
  auto warhead = std::make_unique<Partikel>(type, &at, &velocity, 0xFFFFFFFF, 0);
  // The id is taken here because moving the warhead into the particle list below leaves this local
  // pointer empty.
  const uint32_t id = warhead->GetId();
  if (cameraTarget)
    if (CameraManager* camera = globals->GetCamera())
      camera->AddJob(CameraJob(globals, id, CameraJob::kFollows, 0.0, 2.0, true, 0.5), true);
  globals->GetPartikelListe()->Add(std::move(warhead));
  // This job is added for every warhead, whatever cameraTarget says; the camera manager job above
  // is added only when cameraTarget asks for it.
  if (CameraJobList* jobs = globals->GetCameraJobs())
    jobs->Add(CameraJob(globals, id, CameraJob::kFollows, 0.0, 0.0, true, -1.0));
  return id;
}

// Forgets the warheads that are gone, from the last to the first.
void ForgetGone(MyGlobals* globals, std::vector<uint32_t>& ids) {
  // Walking backwards means an erase never shifts an entry that is still to be checked, and `i-- >
  // 0` also handles an empty list without the unsigned index wrapping.
  for (size_t i = ids.size(); i-- > 0;)
    if (!globals->FindObject(ids[i])) ids.erase(ids.begin() + std::ptrdiff_t(i));
}

// With no block the given value comes back unchanged; otherwise x and y are read from entries 0
// and 1 of the key.
Vector2 ReadVector(const KVNode* block, std::u16string_view key, Vector2 value) {
  if (block) {
    block->Read(key, value.x, 0);
    block->Read(key, value.y, 1);
  }
  return value;
}

// A zero vector stays zero instead of turning into no number.
Vector2 NormalizeOrZero(const Vector2& v) {
  return v.LengthSq() > 0.0f ? platform::Normalize(v) : Vector2(0.0f, 0.0f);
}

}  // namespace

// ---- AirStrike ------------------------------------------------------------------

AirStrike::AirStrike(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  m_type = ReadParticleType(block);
  double speed = 500.0;
  Vector2 angle(1.0f, 1.0f);
  if (block) {
    block->Read(u"ANZAHL_SPRENGK\u00D6PFE", m_count);
    block->Read(u"DELAY", m_delay);
    block->Read(u"ABSTAND_TOP", m_topOffset);
    block->Read(u"INIT_SPEED", speed);
    angle = ReadVector(block, u"WINKEL", angle);
    block->Read(u"BREITE", m_width);
  }
  // A negative ANZAHL counts as none. With zero, Update's first drop already passes the count, so
  // it breaks before dividing by m_count and the strike ends in that frame.
  m_count = std::max(m_count, 0);
  // A WINKEL without a vertical part would divide by zero: the bombs fall straight down.
  m_slope = angle.y != 0.0f ? Vector2(angle.x / angle.y, 1.0f) : Vector2(0.0f, 1.0f);
  // The speed runs along the slope. For example, WINKEL (1, 1) and INIT_SPEED 500 give a slope of
  // (1, 1) and a velocity of about (353.6, 353.6).
  m_velocity = platform::Normalize(m_slope) * float(speed);
}

int32_t AirStrike::FireImpl(Objekt&, const Vector2&, const Vector2& direction, double,
                            const Vector2& target) {
  const Welt* world = m_globals ? m_globals->GetWelt() : nullptr;
  if (!m_type || !world) return 0;
  m_warheads.clear();
  m_active = 1;
  m_dropTimer = 0.0;
  m_dropped = 0;
  ++m_usesThisTurn;
  // The strike comes from the side the worm aims away from: a rightward aim starts the row on the
  // left.
  m_fromLeft = direction.x > 0.0f;
  const float top = float(double(world->GetWorldRect().top) + m_topOffset);
  const float dy = target.y - top;
  const float s = m_slope.x;
  // The start is moved back along the slope so that a fall of dy pixels brings a warhead onto the
  // target. For example, top -400, target (1000, 600) and slope 1 from the left give dy 1000, so
  // the row starts at (0, -400).
  m_rowStart = Vector2(m_fromLeft ? target.x - s * dy : target.x + s * dy, top);
  PlayShotSound();
  return 1;
}

void AirStrike::Update(double step) {
  Waffe::Update(step);
  if (!m_active || !m_globals) return;
  m_dropTimer += step;
  // A long frame drops several warheads. The break after the count also ends this loop when DELAY
  // is zero, and afterwards m_dropped keeps rising past the count on every further delay.
  while (m_dropTimer >= m_delay) {
    ++m_dropped;
    m_dropTimer -= m_delay;
    if (m_dropped > m_count) break;
    // Warhead k of n sits at (k - 1/2) / n of the row, so the row is centred on the line
    // through the target and a single warhead falls on it.
    const double offset = m_width / m_count * (m_dropped - 0.5) - m_width / 2.0;
    const float vx = std::fabs(m_velocity.x);
    Vector2 at = m_rowStart, velocity(m_fromLeft ? vx : -vx, m_velocity.y);
    // With BREITE 200 and 4 warheads the offsets are -75, -25, 25 and 75. They are mirrored when
    // the strike comes from the right, so the first warhead always falls on the side the strike
    // comes from.
    at.x = float(m_fromLeft ? m_rowStart.x + offset : m_rowStart.x - offset);
    m_warheads.push_back(DropWarhead(m_globals, m_type, at, velocity, GetCameraTargetFlag()));
  }
  ForgetGone(m_globals, m_warheads);
  // The weapon stays active until every warhead has been dropped and every one of them has left
  // the world.
  if (m_dropped >= m_count && m_warheads.empty()) m_active = 0;
}

std::optional<std::u16string> AirStrike::DescriptionText(bool details) const {
  if (m_active) return std::nullopt;
  std::u16string text = Text(m_textId);
  if (details) text += u"\n" + Text(u"AIRSTRIKE_BESCHREIBUNG");
  return text;
}

// ---- Armageddon ------------------------------------------------------------------

Armageddon::Armageddon(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  m_type = ReadParticleType(block);
  if (block) {
    block->Read(u"ANZAHL_SPRENGK\u00D6PFE", m_count);
    // If a first DELAY value is read, it becomes the default for the second as well, so a single
    // value gives a fixed interval.
    if (block->Read(u"DELAY", m_shortest, 0)) m_longest = m_shortest;
    block->Read(u"DELAY", m_longest, 1);
    block->Read(u"ABSTAND_TOP", m_topOffset);
    block->Read(u"ABSTAND_LR", m_sideMargin);
    block->Read(u"INIT_SPEED", m_speed);
  }
  m_count = std::max(m_count, 0);
  m_left = NormalizeOrZero(ReadVector(block, u"WINKEL_L", m_left));
  m_right = NormalizeOrZero(ReadVector(block, u"WINKEL_R", m_right));
}

void Armageddon::DrawInterval() {
  // For example, DELAY 0.2 and 0.6 with a random fraction of 0.5 give 0.4 seconds.
  m_interval = platform::RandFraction() * (m_longest - m_shortest) + m_shortest;
}

int32_t Armageddon::FireImpl(Objekt&, const Vector2&, const Vector2&, double, const Vector2&) {
  const Welt* world = m_globals ? m_globals->GetWelt() : nullptr;
  if (!m_type || !world) return 0;
  m_warheads.clear();
  m_active = 1;
  m_dropped = 0;
  m_dropTimer = 0.0;
  ++m_usesThisTurn;
  // The first warhead waits for a randomly drawn interval as well, not just the ones after it.
  DrawInterval();
  const Rect r = world->GetWorldRect();
  m_startHeight = float(r.top + m_topOffset);
  // For example, a world from 0 to 2000 with ABSTAND_LR 200 gives A 2200 and B -200; in Update a
  // fraction of 0 picks x 2200 and a fraction of 1 picks -200.
  m_zoneA = float(r.right + m_sideMargin);
  m_zoneB = float(r.left - m_sideMargin);
  PlayShotSound();
  return 1;
}

void Armageddon::Update(double step) {
  Waffe::Update(step);
  if (!m_active || !m_globals) return;
  m_dropTimer += step;
  // An interval of no length would drop the whole rain in one frame and then spin: the
  // count still ends the loop.
  while (m_dropTimer >= m_interval) {
    ++m_dropped;
    m_dropTimer -= m_interval;
    // A new interval is drawn for every drop, even the one that ends the loop.
    DrawInterval();
    if (m_dropped > m_count) break;
    const float t = float(platform::RandFraction());
    // The direction is blended linearly between the two normalised angles. With the defaults (-1,
    // 1) and (1, 1), t 0.5 gives (0, 0.707), which is straight down.
    const Vector2 between = m_left + (m_right - m_left) * t;
    const float x = float(platform::RandFraction() * (m_zoneB - m_zoneA) + m_zoneA);
    // Directions that cancel out give no direction: that warhead is left out.
    if (between.LengthSq() == 0.0f) continue;
    // A warhead left out above still counts in m_dropped, so the rain can end with fewer warheads
    // than ANZAHL.
    const Vector2 velocity = platform::Normalize(between) * float(m_speed);
    m_warheads.push_back(
        DropWarhead(m_globals, m_type, Vector2(x, m_startHeight), velocity, GetCameraTargetFlag()));
  }
  ForgetGone(m_globals, m_warheads);
  if (m_dropped >= m_count && m_warheads.empty()) m_active = 0;
}

std::optional<std::u16string> Armageddon::DescriptionText(bool details) const {
  if (m_active) return std::nullopt;
  std::u16string text = Text(m_textId);
  if (details) text += u"\n" + Text(u"ARMAGEDDON_BESCHREIBUNG");
  return text;
}

// ---- Flugzeug ---------------------------------------------------------------------

Flugzeug::Flugzeug(const KVNode* block, MyGlobals* globals, APIContext* context)
    : Waffe(block, globals, context) {
  m_type = ReadParticleType(block);
  // Without a block only the particle type is read and every other setting keeps its default.
  if (!block) return;
  block->Read(u"WINKEL_SPEED", m_turnRate);
  block->Read(u"FLUG_SPEED", m_topSpeed);
  block->Read(u"INIT_FLUG_SPEED", m_startSpeed);
  block->Read(u"FLUG_BESCHLEUNIGUNG", m_acceleration);
  block->Read(u"MAX_LEBENS_ZEIT", m_lifeTime);
  // Clamping at zero keeps the std::clamp bounds in Update ordered; a negative FLUG_SPEED would
  // break them. With zero the plane stands still.
  m_topSpeed = std::max(m_topSpeed, 0.0);
  std::u16string name;
  APISound* sound = m_context ? m_context->sound : nullptr;
  if (sound && block->Read(u"FLUGSOUND", name) && !name.empty()) {
    const SearchPath path(block->GetChild(0, u"SEARCHPATH"));
    SoundSet* set =
        sound->Cache().FindOrCreate({&name, &path, m_globals ? m_globals->GetArchive() : nullptr});
    // Without its sound the plane flies silently.
    if (set && (!sound->HasDevice() || set->UsableCount() > 0))
      m_sound = std::make_unique<SoundRequest>(sound, set, APISound::kDefaultVolume, 0, 0.0, 0.0,
                                               SoundRequest::kLooping);
  }
}

// The flight sound loops, so it has to be stopped when the weapon goes away.
Flugzeug::~Flugzeug() { StopSound(); }

void Flugzeug::StopSound() {
  if (m_sound) m_sound->Stop();
}

int32_t Flugzeug::FireImpl(Objekt& worm, const Vector2& shotPosition, const Vector2& direction, double,
                           const Vector2&) {
  PartikelListe* list = m_globals ? m_globals->GetPartikelListe() : nullptr;
  if (!m_type || !list) return 0;
  m_active = 1;
  m_speed = m_startSpeed;
  // With y growing downwards, -45 climbs to the right and 225 to the left.
  m_heading = direction.x > 0.0f ? -45.0 : 225.0;
  m_launchPoint = shotPosition;
  // No speed given: the plane takes its type's own start speed.
  auto plane = std::make_unique<Partikel>(m_type, &shotPosition, nullptr, 0xFFFFFFFF, 0);
  // Collisions between the plane and the firing worm are ignored as set by m_wormGraceTime.
  plane->AddCollisionIgnore(Partikel::MakeCollisionIgnore(&worm, m_wormGraceTime));
  m_planeId = plane->GetId();
  if (CameraManager* camera = m_globals->GetCamera())
    camera->AddJob(CameraJob(m_globals, *m_planeId, CameraJob::kFollows, 0.0, 2.0, true, -1.0), true);
  list->Add(std::move(plane));
  if (CameraJobList* jobs = m_globals->GetCameraJobs())
    jobs->Add(CameraJob(m_globals, *m_planeId, CameraJob::kFollows, 0.0, 0.0, true, -1.0));
  m_flightTime = 0.0;
  // Clears a detonation request left over from the previous flight.
  m_detonate = false;
  ++m_usesThisTurn;
  PlayShotSound();
  if (m_sound) m_sound->PlayNow(SoundRequest::kLooping);
  return 1;
}

void Flugzeug::Update(double step) {
  Waffe::Update(step);
  // Stopping is repeated on every idle frame, which also catches a flight that ended through
  // Cancel or a kill.
  if (!m_active) {
    StopSound();
    return;
  }
  m_flightTime += step;
  Objekt* plane = FindObject(m_planeId);
  // The plane is gone (it went off or was removed), so the flight ends.
  if (!plane) {
    m_active = 0;
    StopSound();
    return;
  }
  const Welt* world = m_globals->GetWelt();
  // With y growing downwards, a plane below the water surface has a larger y than the surface.
  if (world && plane->GetPosition()->y > world->WaterSurfaceY()) {
    plane->Kill(nullptr, 0);
    return;
  }
  // For example, a start speed of 0, FLUG_BESCHLEUNIGUNG 100 and a step of 0.5 give 50; a top
  // speed of 200 is reached after 2 seconds.
  m_speed = std::clamp(m_speed + step * m_acceleration, 0.0, m_topSpeed);
  const double heading = m_heading * Partikel::kDegToRad;
  *plane->GetSpeed() = Vector2(float(std::cos(heading)), float(std::sin(heading))) * float(m_speed);
  // A detonation request or the end of MAX_LEBENS_ZEIT kills the plane; the weapon ends on a later
  // Update once the plane can no longer be found.
  if (m_flightTime > m_lifeTime || m_detonate) plane->Kill(nullptr, 0);
}

void Flugzeug::Cancel() {
  // The plane is only looked up while a flight is active.
  if (m_active)
    if (Objekt* plane = FindObject(m_planeId)) plane->Kill(nullptr, 0);
  StopSound();
  m_active = 0;
}

void Flugzeug::DrawAim(const Vector2& offset, const Vector2& scale, bool) {
  // The readout shows the flight time still left, placed at the plane.
  if (Objekt* plane = Plane())
    DrawReadout(m_lifeTime - m_flightTime, *plane->GetPosition(), offset, scale, nullptr);
}

bool Flugzeug::DrawExtra(const Vector2& offset, const Vector2& scale) {
  Argb colour = 0;
  Objekt* plane = Plane();
  // Returns false when there is no plane in flight or no extra colour, so nothing is drawn.
  if (!plane || !RenderExtraColour(colour)) return false;
  DrawReadout(m_lifeTime - m_flightTime, *plane->GetPosition(), offset, scale, &colour);
  return true;
}

std::optional<std::u16string> Flugzeug::DescriptionText(bool details) const {
  // Unlike AirStrike and Armageddon, the plane gives a description even while in flight, and with
  // details it names the action the key will take now.
  std::u16string text = Text(m_textId) + u"\n";
  if (details) text += Text(m_active ? u"FLUGZEUG_CANCEL" : u"FLUGZEUG_START");
  return text;
}
