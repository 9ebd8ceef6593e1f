// The game's event host.
#include "game/gameeventhost.h"

#include <cstdio>

#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/services/camerajob.h"
#include "engine/services/camerajoblist.h"
#include "engine/sound/apisound.h"
#include "engine/sound/soundset.h"
#include "objects/base/battlelinks.h"
#include "objects/events/eventtable.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "objects/weapon/waffe.h"
#include "platform/text.h"

SoundSet* GameEventHost::FindSound(const std::u16string& file, const SearchPath& path) {
  // Without a context or sound manager, no sound set is found and null is returned.
  APISound* sound = m_context ? m_context->sound : nullptr;
  if (!sound) return nullptr;
  // The cache is asked with the file, the search path and the game's archive (null when there are
  // no globals).
  SoundSet* set = sound->Cache().FindOrCreate({&file, &path, m_globals ? m_globals->GetArchive() : nullptr});
  // Without an output device nothing loads; with one, an empty set is a missing file.
  if (set && sound->HasDevice() && set->UsableCount() == 0)
    std::fprintf(stderr, "events.evt: no sound \"%s\"\n", platform::U16ToUtf8(file).c_str());
  // The report only logs. An empty set is still returned to the caller.
  return set;
}

std::unique_ptr<Animation> GameEventHost::CreateAnimation(const std::u16string& name) {
  AnimationManager* animations = m_globals ? m_globals->GetAnimationManager() : nullptr;
  // Null when there are no globals or no animation manager.
  return animations ? animations->CreateAnimation(name) : nullptr;
}

void GameEventHost::PlaySound(SoundSet* set, int volume) {
  // Nothing plays without a sound manager or with a null set.
  if (APISound* sound = m_context ? m_context->sound : nullptr; sound && set) sound->Play(set, volume);
}

EventTable* GameEventHost::GetEventTable() { return m_globals ? m_globals->GetEventTable() : nullptr; }
ExplosionTable* GameEventHost::GetExplosionTable() {
  return m_globals ? m_globals->GetExplosionTable() : nullptr;
}
PartikelListe* GameEventHost::GetPartikelListe() {
  return m_globals ? m_globals->GetPartikelListe() : nullptr;
}
Welt* GameEventHost::GetWelt() { return m_globals ? m_globals->GetWelt() : nullptr; }
int32_t GameEventHost::GetEarthStep() {
  // Without globals, the engine's default earth step is used.
  return m_globals ? m_globals->GetEarthStep() : MyGlobals::kDefaultEarthStep;
}

void GameEventHost::CollectObjects(std::vector<Objekt*>& out) {
  if (m_globals) m_globals->CollectObjects(out);
}

void GameEventHost::CollectWorms(std::vector<Objekt*>& out) {
  // The non-const overrides forward to the const ones, so EventHost and WormContacts share one
  // implementation.
  static_cast<const GameEventHost*>(this)->CollectWorms(out);
}

void GameEventHost::CollectWorms(std::vector<Objekt*>& out) const {
  // Only the worm manager's worms are added. Nothing is added when there are no globals or no worm
  // manager.
  if (WormManager* worms = m_globals ? m_globals->GetWormManager() : nullptr) worms->CollectWorms(out);
}

bool GameEventHost::ContainsPoint(const Objekt& worm, const Vector2& point) {
  return static_cast<const GameEventHost*>(this)->ContainsPoint(worm, point);
}

bool GameEventHost::ContainsPoint(const Objekt& worm, const Vector2& point) const {
  // Any object that is not a Worm never contains the point.
  const auto* w = dynamic_cast<const Worm*>(&worm);
  return w && w->ContainsPoint(point);
}

void GameEventHost::FollowWithCamera(uint32_t objectId) {
  // The follow job is appended without taking over the view at once (takeOverNow is false).
  if (CameraJobTaker* camera = m_globals ? m_globals->GetCameraTaker() : nullptr)
    camera->AddJob(CameraJob(m_globals, objectId, CameraJob::kFollows, 0.0, 0.0, true, -1.0), false);
}

void GameEventHost::HoldTurnFor(uint32_t objectId) {
  // The same follow job goes to the camera job list rather than to the camera. That list keeps the
  // battle busy while its jobs run.
  if (CameraJobList* jobs = m_globals ? m_globals->GetCameraJobs() : nullptr)
    jobs->Add(CameraJob(m_globals, objectId, CameraJob::kFollows, 0.0, 0.0, true, -1.0));
}

bool GameEventHost::AddAmmo(const std::u16string& weapon, Objekt& worm, int32_t rounds) {
  WaffenSetLookup* weapons = m_globals ? m_globals->GetWaffenSetLookup() : nullptr;
  Waffe* found = weapons ? weapons->FindByName(weapon) : nullptr;
  // False only when no weapon has exactly that name.
  if (!found) return false;
  // A worm without a team, or a team the weapon keeps no stock for, takes nothing.
  if (WaffenTeamRecord* record = found->FindTeamRecord(found->Teams().TeamOf(worm)))
    record->AddAmmo(rounds, true);
  // True even when no team record took the rounds.
  return true;
}
