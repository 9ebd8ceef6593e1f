// The crate drop's reach into the running game.
#include "game/gamebonushost.h"

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/sprache.h"
#include "engine/services/camerajob.h"
#include "objects/base/battlelinks.h"

// These methods dereference m_globals without a check, so the host needs a non-null globals
// object.
Welt* GameBonusDropHost::GetWelt() const { return m_globals->GetWelt(); }

PartikelListe* GameBonusDropHost::GetPartikelListe() const { return m_globals->GetPartikelListe(); }

Objekt* GameBonusDropHost::FindObject(uint32_t id) const { return m_globals->FindObject(id); }

void GameBonusDropHost::FollowCrate(uint32_t id) {
  // The camera job and the turn's busy time are set independently. Each is skipped when the
  // game-wide object has no camera or no running turn.
  if (CameraJobTaker* camera = m_globals->GetCameraTaker())
    camera->AddJob(CameraJob(m_globals, id, CameraJob::kTimed, 3.0, 0.0, true, 4.0), false);
  if (TurnLinks* turn = m_globals->GetTurnLinks()) turn->SetBusyTime(3.0);
}

void GameBonusDropHost::AnnounceDrop() {
  APIContext* context = m_globals->GetContext();
  const Sprache* language = context ? context->language.get() : nullptr;
  const std::u16string* text = language ? language->GetText(u"BONUSKISTE_GEDROPT") : nullptr;
  // A missing context, language table or BONUSKISTE_GEDROPT entry means no message is shown.
  if (!text) return;
  // White text, shown for 5 seconds as the displayTime of ShowMessage.
  if (TurnLinks* turn = m_globals->GetTurnLinks()) turn->ShowMessage(*text, 0xFFFFFFFF, 5.0, 0.75);
}
