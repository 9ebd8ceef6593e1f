// Explosions and animated explosions.
#include "objects/events/explosionsevent.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation.h"
#include "engine/core/frametimer.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/texturdefcache.h"
#include "objects/base/objekt.h"
#include "objects/events/eventhost.h"
#include "objects/events/eventkeys.h"
#include "objects/events/explosiontable.h"
#include "objects/particles/partikelliste.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/battleworld/welt.h"
#include "world/terrain/landstamp.h"

ExplosionsEvent::ExplosionsEvent(const KVNode* section, EventHost& host) : Event(section, host) {
  eventkeys::Read(section, u"DESTROY_SRC", destroySource);
  // "SCHADEN" fills both ramps, so a section without "SCHADEN_WORMS" hurts worms by the same ramp;
  // because the worm key is read afterwards, it replaces only the worm ramp and leaves the crater
  // radius taken from "SCHADEN".
  if (section && section->GetChild(0, u"SCHADEN"))
    wormDamage = damage = eventkeys::ReadRamp(section, u"SCHADEN");
  if (section && section->GetChild(0, u"SCHADEN_WORMS"))
    wormDamage = eventkeys::ReadRamp(section, u"SCHADEN_WORMS");
  impulse = eventkeys::ReadRamp(section, u"IMPULS");
  eventkeys::Read(section, u"EXPLOSION_NAME", explosionName);
  eventkeys::Read(section, u"ERDE_SIZE_MULTIPLIER", earthSize);
  eventkeys::Read(section, u"PARTIKEL_DICHTE", density, 0);
  // A density of 0 means 1; a negative one would turn the stride negative.
  if (density <= 0.0) density = 1.0;
  // The second and third values of the same "PARTIKEL_DICHTE" key bound the stride, while the
  // first (index 0) is the density read above.
  eventkeys::Read(section, u"PARTIKEL_DICHTE", strideMin, 1);
  eventkeys::Read(section, u"PARTIKEL_DICHTE", strideMax, 2);
}

int32_t ExplosionsEvent::EarthStride(int32_t earthStep) const {
  // Example: earthStep 4, density 1.5, strideMin 0, strideMax -1 gives maximum 100 and 4 × 1.5 =
  // 6, so the stride is 6; with strideMax 3 the same numbers give min(3, 6) = 3.
  const double maximum = strideMax >= 0 ? double(strideMax) : 25.0 * earthStep;
  const int32_t n = platform::TruncToInt(std::max(double(strideMin), std::min(maximum, earthStep * density)));
  // A stride below one would never advance through the pixels.
  return std::max(n, 1);
}

void ExplosionsEvent::Cut(const Vector2& centre, std::vector<RemovedPixel>& removed) {
  // Without a world nothing is cut and the removed list stays empty, so no earth is thrown later
  // either.
  if (Welt* world = Host().GetWelt()) world->CarveCrater(centre, GetRadius(), &removed, -1, true);
}

void ExplosionsEvent::DestroySource(Objekt& target) {
  CommandParam silent;
  silent.flag = 0;
  target.Kill(&silent, 1);
}

void ExplosionsEvent::Execute(Objekt& target) {
  // A copy: the target may move or die while the explosion works.
  const Vector2 centre = target.GetPosition() ? *target.GetPosition() : Vector2(0.0f, 0.0f);
  std::vector<RemovedPixel> removed;
  // The cut has to come first: the pixels it appends are what SpawnErdePartikel turns into earth
  // further down.
  Cut(centre, removed);
  // The ground around the hole is burnt; the earth thrown out keeps its own colour.
  if (Welt* world = Host().GetWelt()) world->ScorchCrater(centre, GetRadius(), -1, true);
  if (PartikelListe* particles = Host().GetPartikelListe())
    particles->SpawnErdePartikel(removed, centre, impulse, &earthSize, EarthStride(Host().GetEarthStep()));
  if (ExplosionTable* explosions = Host().GetExplosionTable())
    if (const ExplosionDef* blast = explosions->Find(&explosionName))
      blast->SpawnRandomPartikel(centre, damage, wormDamage, impulse);
  std::vector<Objekt*> victims;
  Host().CollectObjects(victims);
  // Each collected object, null entries skipped, gets the centre, the impulse and the worm-damage
  // ramps; the plain damage ramp only sizes the crater and the blast particle.
  for (size_t i = victims.size(); i-- > 0;)
    if (victims[i]) victims[i]->ApplyExplosion(&centre, &impulse, &wormDamage);
  // The source is destroyed only after every object has had the blast; the base run that follows
  // still gets the same target object.
  if (destroySource) DestroySource(target);
  Event::Execute(target);
}

AnimiertesExplosionsEvent::AnimiertesExplosionsEvent(const KVNode* section, EventHost& host)
    : ExplosionsEvent(section, host) {
  for (const std::u16string& name : eventkeys::ReadTexts(section, u"ANIMATIONEN")) {
    // The animations keep the order of the names, which matters for the random pick in Cut.
    if (std::unique_ptr<Animation> animation = host.CreateAnimation(name))
      m_animations.push_back(std::move(animation));
    else
      eventkeys::Report(GetName(), u"names no animation", name);
  }
}

AnimiertesExplosionsEvent::~AnimiertesExplosionsEvent() = default;

void AnimiertesExplosionsEvent::Update(const FrameTimer& timer) {
  for (const auto& animation : m_animations) animation->Update(timer.realStep);
}

int32_t AnimiertesExplosionsEvent::EarthStride(int32_t earthStep) const {
  // With the defaults strideMin 0 and strideMax -1, and earthStep 4 and density 1.5, min(-1, 6) is
  // -1 and max(0, -1) is 0, so the stride handed on is 0.
  const int32_t n =
      platform::TruncToInt(std::max(double(strideMin), std::min(double(strideMax), earthStep * density)));
  // 0 leaves the stride to the game's setting; below 0 the pixels would never be stepped
  // through.
  return n < 0 ? 1 : n;
}

void AnimiertesExplosionsEvent::Cut(const Vector2& centre, std::vector<RemovedPixel>& removed) {
  const AnimationFrame* frame = nullptr;
  if (!m_animations.empty()) {
    // A blast picks one animation at random; with a single animation no random number is drawn, so
    // the random sequence is left untouched.
    const size_t index = m_animations.size() >= 2 ? size_t(platform::Rand()) % m_animations.size() : 0;
    frame = m_animations[index]->GetCurrentFrame();
  }
  Welt* world = Host().GetWelt();
  // Without a frame to cut with, the explosion cuts its disc.
  if (!frame || !frame->texture || !frame->texture->texture || !world) {
    ExplosionsEvent::Cut(centre, removed);
    return;
  }
  const double r = GetRadius();
  // The frame is stretched onto the square of side 2r around the centre: a centre of (100, 50)
  // with r 20 gives (80, 30, 120, 70).
  const Rect destination{platform::TruncToInt(centre.x - r), platform::TruncToInt(centre.y - r),
                         platform::TruncToInt(centre.x + r), platform::TruncToInt(centre.y + r)};
  // The pivot is the middle of the frame in the frame's own coordinates, and the rotation is fixed
  // at 0.
  const Vector2 pivot(float((frame->rect.right - frame->rect.left) / 2),
                      float((frame->rect.bottom - frame->rect.top) / 2));
  const double rotation = 0.0;
  LandStamp stamp(frame->texture->texture, frame->rect, destination, &pivot, &rotation, true, 0xFFFFFFFF,
                  LandStamp::kSourceAlpha, LandStamp::kInvSourceAlpha, false);
  world->CarveShape(stamp, &removed, -1, true);
}

void AnimiertesExplosionsEvent::DestroySource(Objekt& target) { target.Kill(nullptr, 0); }
