// Person movement: the frame step over the state routines, pixel steps along the ground,
// climbing out of the terrain, swimming, and the ground and climb checks after every step.
#include <algorithm>
#include <cmath>

#include "objects/base/simservices.h"
#include "objects/particles/partikelinfo.h"
#include "objects/persons/person.h"
#include "platform/numeric.h"
#include "world/battleworld/welt.h"
#include "world/terrain/landschaft.h"

namespace {

// Steps of one frame at most: far beyond any speed the data gives, but a bound, so a
// person with an absurd speed costs a frame and never hangs it.
constexpr int kMaxStepsPerFrame = 4096;

}  // namespace

// The frame's Step() is added to a time budget that the state routines spend. Walking and climbing
// pay 1/stepRate per pixel and report not done, so the loop repeats. Physics states spend the
// whole budget in one pass. When a step costs more than remains, the rest carries over to the next
// frame. Example: walkSpeed 40 gives 0.025 per pixel, so a budget of 0.06 buys two pixels and
// keeps 0.01.
bool Person::MoveStep() {
  m_timeBudget += Step();
  // Without input this frame the extra acceleration drops to zero, so a held key must call
  // SetInputX/SetInputY every frame; the flags are cleared again below.
  if (!m_inputXGiven) ExtraAcceleration().x = 0.0f;
  if (!m_inputYGiven) ExtraAcceleration().y = 0.0f;
  ExtraAcceleration().x = std::clamp(ExtraAcceleration().x, -200.0f, 200.0f);
  ExtraAcceleration().y = std::clamp(ExtraAcceleration().y, -500.0f, 500.0f);
  m_inputXGiven = m_inputYGiven = false;

  for (int steps = 0;; ++steps) {
    // At the cap the unspent budget is dropped, so it cannot pile up into a longer burst next
    // frame.
    if (steps == kMaxStepsPerFrame) {
      m_timeBudget = 0.0;
      break;
    }
    bool done = true;
    bool swimming = false;
    // The state is read anew every round: a command given by a check acts at once.
    switch (m_state) {
      case kJetpack:
        if (ExtraAcceleration().x != 0.0f) m_facingRight = ExtraAcceleration().x > 0.0f;
        PlainPhysics();
        break;
      case kWalking:
      case kRunning:
        done = WalkStep();
        break;
      case kFalling:
      case kThrown:
        PlainPhysics();
        break;
      case kClimbing:
        done = ClimbStep();
        break;
      case kInWater:
        SwimStep();
        swimming = true;
        break;
      // Standing, and the unstored 4 and 5, spend no time. Dropping the budget keeps idle time
      // from being walked off in one burst once walking starts.
      default:
        m_timeBudget = 0.0;
        break;
    }
    m_lastPosition = Pos();
    // Water skips the ground and climb checks, which would otherwise command falling or climbing
    // and take the person out of the water state.
    if (!swimming) {
      CheckGround();
      CheckClimb();
      m_lastPosition = Pos();
    }
    if (done) break;
  }

  // Only types that rotate with the surface normal, and not with their direction, get a contact
  // call at the new position each frame.
  if (GetInfo() && GetInfo()->rotateWithNormal != 0 && !GetInfo()->rotateWithDirection)
    OnCollide(false, Pos(), nullptr);
  CheckWormContact();
  SpawnChildren(Step());
  UpdateAnimation();
  return DecideDeath();
}

// The event fires once per touched worm that has no record in the ignore list, so touching two
// worms runs it twice.
void Person::CheckWormContact() {
  const SimServices& services = Services();
  if (!GetInfo() || !GetInfo()->collisionWorm || !services.worms) return;
  std::vector<Objekt*> worms;
  services.worms->CollectWorms(worms);
  const auto& ignores = GetCollisionIgnores();
  for (size_t i = worms.size(); i-- > 0;) {
    Objekt* worm = worms[i];
    if (!worm || !services.worms->ContainsPoint(*worm, Pos())) continue;
    bool ignored = false;
    for (const CollisionIgnore& record : ignores) ignored = ignored || record.object == worm;
    if (!ignored) RunEvent(GetInfo()->PickWormCollideEvent());
  }
}

// One particle update uses the whole frame, so a physics state ends the step loop after a single
// pass.
void Person::PlainPhysics() {
  Partikel::Update(false);
  m_timeBudget = 0.0;
}

// Below the surface (y grows downward) the push cancels gravity and lifts by 0.3 per pixel of
// depth. Example: 10 pixels deep gives a net upward 3 after gravity.
void Person::SwimStep() {
  Speed().x = 0.0f;
  if (m_world) {
    const double surface = m_world->WaterSurfaceY();
    if (Pos().y > surface) ExtraAcceleration().y = float((surface - Pos().y) * 0.3 - m_world->GetGravity().y);
  }
  PlainPhysics();
}

// Leaves a unit direction in Speed and the pixels per time in m_stepRate. Example: walking left at
// walkSpeed 40 gives Speed (-1, 0) and rate 40. Climbing always gives rate 50.
void Person::SetStepVelocity() {
  switch (m_state) {
    case kWalking:
      Speed() = Vector2(float(m_properties.walkSpeed), 0.0f);
      break;
    case kRunning:
      Speed() = Vector2(float(m_properties.runSpeed), 0.0f);
      break;
    case kClimbing:
      Speed() = Vector2(0.0f, 50.0f);
      break;
    case kJetpack:
    case kFalling:
      return;
    default:
      break;
  }
  if (!m_facingRight && (m_state == kWalking || m_state == kRunning)) Speed().x = -Speed().x;
  m_stepRate = Speed().Length();
  // A person without speed stays where it is (the step routines treat it as blocked).
  if (m_stepRate > 0.0) Speed() = Speed() / float(m_stepRate);
}

// A zero rate or a blocked next pixel makes the person stand and ends the frame. Otherwise it
// moves one pixel and is snapped onto the ground found within its step height.
bool Person::WalkStep() {
  SetStepVelocity();
  if (!(m_stepRate > 0.0)) {
    m_timeBudget = 0.0;
    Command(kStanding);
    return true;
  }
  const Vector2 next = Pos() + Speed();
  if (!CanStandAt(next.x, next.y)) {
    m_timeBudget = 0.0;
    Command(kStanding);
    return true;
  }
  const double stepTime = 1.0 / m_stepRate;
  if (stepTime > m_timeBudget) return true;
  AddWalked(Speed());
  Pos() += Speed();
  Pos() += FindGroundOffset(Pos().x, Pos().y);
  m_timeBudget -= stepTime;
  return false;
}

// Rises one pixel per 1/50 of time. CheckClimb, run after each step, ends the climb once the
// position can be stood on.
bool Person::ClimbStep() {
  SetStepVelocity();
  if (!(m_stepRate > 0.0)) {
    m_timeBudget = 0.0;
    return true;
  }
  const double stepTime = 1.0 / m_stepRate;
  if (stepTime > m_timeBudget) return true;
  Pos().y -= 1.0f;
  m_timeBudget -= stepTime;
  return false;
}

// Open pixels and places outside the layer count as standable. In solid ground the layer's
// FindSurfaceY decides, limited by maxStep.
bool Person::CanStandAt(float x, float y) const {
  const Landschaft* land = m_world ? m_world->GetGameLandschaft() : nullptr;
  if (!land) return true;
  const uint32_t* pixel = land->PeekPixel(x, y);
  if (!pixel || IsEmptyPixel(*pixel)) return true;
  int32_t row = 0;
  return land->FindSurfaceY(platform::TruncToInt(x), platform::TruncToInt(y), m_properties.maxStep, row);
}

// Scans the column from y-n-1 to y+n-1 for a solid pixel with air above it. The returned offset
// puts the person one pixel above that pixel. Example: n=3, y=100, and the first such pixel at row
// 101 gives offset 0. A found offset is at most n-2, so the no-ground result n+1 is the only one
// above maxStep.
Vector2 Person::FindGroundOffset(float x, float y) const {
  const Landschaft* land = m_world ? m_world->GetGameLandschaft() : nullptr;
  if (!land) return {};
  const int32_t n = m_properties.maxStep;
  Vector2 offset(0.0f, float(-n - 2));
  const int32_t column = platform::TruncToInt(x);
  const int32_t top = platform::TruncToInt(double(y) - n);
  bool previousEmpty = true;
  bool found = false;
  for (int32_t k = -1; k < 2 * n; ++k) {
    const uint32_t* pixel = land->PeekPixel(column, int32_t(int64_t(top) + k));
    if (!pixel) return {};
    if (IsSolidPixel(*pixel)) {
      if (k > 0 && previousEmpty) {
        found = true;
        break;
      }
      previousEmpty = false;
    } else {
      previousEmpty = true;
    }
    offset.y += 1.0f;
  }
  if (!found) return Vector2(0.0f, float(n + 1));
  if (!CanStandAt(x + offset.x, y + offset.y)) return {};
  return offset;
}

// In a ground state, a missing pixel below or no ground within step reach starts a fall; the
// jetpack is exempt. A falling or thrown person lands on its first collision.
void Person::CheckGround() {
  const Vector2 below = Pos() + Vector2(0.0f, 1.0f);
  if (m_state != kFalling && m_state != kThrown) {
    const Landschaft* land = m_world ? m_world->GetGameLandschaft() : nullptr;
    const uint32_t* pixel = land ? land->PeekPixel(below.x, below.y) : nullptr;
    if (!pixel) {
      if (m_state != kJetpack) Command(kFalling);
    } else if (IsSolidPixel(*pixel)) {
      m_groundContact = below;
    } else if (FindGroundOffset(Pos().x, Pos().y).y > float(m_properties.maxStep)) {
      if (m_state != kJetpack) Command(kFalling);
    }
  } else if (HasCollided()) {
    Command(kStanding);
    Pos().y = std::trunc(Pos().y);
    const double impact = GetImpactSpeed().Length();
    // Example: landing speeds 100..200 and damage 10..50 with an impact of 150 cost 30.
    if (impact > m_properties.landingSpeed[0]) AddDamage(m_properties.LandingDamage(impact));
  }
}

// Sets the state directly rather than through Command, remembering the state to restore once
// standable again.
void Person::CheckClimb() {
  if (CanStandAt(Pos().x, Pos().y)) {
    if (m_state == kClimbing) m_state = m_stateBeforeClimb;
  } else if (m_state != kClimbing) {
    m_previousState = m_state;
    m_stateBeforeClimb = m_state;
    m_state = kClimbing;
  }
}
