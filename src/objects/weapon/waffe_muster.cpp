// The pattern every weapon shares: its particle type and tick sound, the shell launch with
// the camera and the turn's hold, the fuse ticks and the countdown readout.

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/data/searchpath.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/services/camerajob.h"
#include "engine/services/camerajoblist.h"
#include "engine/sound/apisound.h"
#include "engine/sound/soundset.h"
#include "objects/base/battlelinks.h"
#include "objects/particles/partikel.h"
#include "objects/particles/partikelliste.h"
#include "objects/weapon/waffe.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/setting/renderextra.h"

namespace {

// The readout sits in a square of kReadoutSize world units whose lower right corner is the anchor
// point; it is scaled to the screen before drawing.
constexpr int kReadoutFont = 0;
constexpr int32_t kReadoutMargin = 5;
constexpr Argb kReadoutBox = 0x7FFFFFFF;
constexpr Argb kReadoutText = 0xFF000000;
constexpr float kReadoutSize = 40.0f;

}  // namespace

// Returns null when the block or key is absent or empty, or when no particle list exists, but
// reports only a name the list cannot find.
const PartikelInfo* Waffe::ReadParticleType(const KVNode* block) {
  std::u16string name;
  if (!block || !block->Read(u"PARTIKELINFO", name) || name.empty()) return nullptr;
  const PartikelListe* list = m_globals ? m_globals->GetPartikelListe() : nullptr;
  const PartikelInfo* type = list ? list->FindInfo(name) : nullptr;
  if (!type) ReportMissing("particle type", name);
  return type;
}

// The set is found or made in the sound cache from the name, the block's SEARCHPATH child and the
// archive. Only with a sound device is a set with no usable sound reported and dropped; without
// one, an empty set is still returned.
SoundSet* Waffe::ReadTickSound(const KVNode* block) {
  std::u16string name;
  APISound* sound = m_context ? m_context->sound : nullptr;
  if (!block || !sound || !block->Read(u"TICK_SOUNDS", name) || name.empty()) return nullptr;
  const SearchPath path(block->GetChild(0, u"SEARCHPATH"));
  SoundSet* set = sound->Cache().FindOrCreate({&name, &path, m_globals ? m_globals->GetArchive() : nullptr});
  if (set && sound->HasDevice() && set->UsableCount() == 0) {
    ReportMissing("sound", name);
    return nullptr;
  }
  return set;
}

void Waffe::PlaySound(SoundSet* set) const {
  if (set && m_context && m_context->sound) m_context->sound->Play(set, APISound::kDefaultVolume);
}

// Velocity is the unit direction times speed: direction (3,4) at speed 10 gives (6,8). Without a
// type or list it returns nullopt, and no use is counted and no sound plays.
std::optional<uint32_t> Waffe::LaunchShell(Objekt& worm, const PartikelInfo* type,
                                           const Vector2& shotPosition, const Vector2& direction,
                                           double speed, double cameraRate) {
  PartikelListe* list = m_globals ? m_globals->GetPartikelListe() : nullptr;
  if (!type || !list) return std::nullopt;
  const Vector2 velocity = platform::Normalize(direction) * float(speed);
  auto shell = std::make_unique<Partikel>(type, &shotPosition, &velocity, 0xFFFFFFFF, 0);
  // The firing worm is left out of the shell's collisions for m_wormGraceTime.
  shell->AddCollisionIgnore(Partikel::MakeCollisionIgnore(&worm, m_wormGraceTime));
  // The id is read before the move, because the pointer is empty after list->Add.
  const uint32_t id = shell->GetId();
  list->Add(std::move(shell));
  FollowAndHold(id, cameraRate);
  ++m_usesThisTurn;
  PlayShotSound();
  return id;
}

// Each of the two jobs is skipped on its own when its service is absent. The job-list entry passes
// -1.0 where the camera's job passes cameraRate.
void Waffe::FollowAndHold(uint32_t id, double cameraRate) {
  if (!m_globals) return;
  if (CameraJobTaker* camera = m_globals->GetCameraTaker())
    camera->AddJob(CameraJob(m_globals, id, CameraJob::kFollows, 0.0, 2.0, true, cameraRate), true);
  // The turn waits while the object exists (the tracked object of the battle).
  if (CameraJobList* jobs = m_globals->GetCameraJobs())
    jobs->Add(CameraJob(m_globals, id, CameraJob::kFollows, 0.0, 0.0, true, -1.0));
}

// Null when there is no id or no globals.
Objekt* Waffe::FindObject(const std::optional<uint32_t>& id) const {
  return id && m_globals ? m_globals->FindObject(*id) : nullptr;
}

// Whole numbers above 1, one decimal at or below it: 3.7 shows "4", 1.0 shows "1.0", 0.64 shows
// "0.6".
std::u16string Waffe::ReadoutText(double value) {
  return platform::FormatW(value > 1.0 ? u"%.0f" : u"%.1f", value);
}

// True when the whole-second part changes, as from 3.2 to 2.9. Below one second it is also true at
// each fifth: 0.65 to 0.55 gives 3 and 2.
bool Waffe::FuseTickDue(double before, double after) {
  if (platform::TruncToInt(before) != platform::TruncToInt(after)) return true;
  return before < 1.0 && after < 1.0 &&
         platform::TruncToInt(5.0 * before) != platform::TruncToInt(5.0 * after);
}

void Waffe::PlayFuseTicks(SoundSet* tick, double before, double after) {
  if (tick && FuseTickDue(before, after)) PlaySound(tick);
}

// The colour is zeroed first, so it is 0 on every false return; true needs an entry whose top
// (alpha) byte is not 0.
bool Waffe::RenderExtraColour(Argb& colour) const {
  const RenderExtraListe* extras = m_globals ? m_globals->GetRenderExtraListe() : nullptr;
  colour = 0;
  return extras && extras->GetLayerEntry(RenderExtra::kOthers, colour, 0) && (colour & 0xFF000000u) != 0;
}

void Waffe::DrawReadout(double value, const Vector2& at, const Vector2& offset, const Vector2& scale,
                        const Argb* extraColour) {
  APIGraphics* graphics = m_context ? m_context->graphics : nullptr;
  FontManager* fonts = graphics ? graphics->GetFontManager() : nullptr;
  if (!fonts) return;
  const std::u16string text = ReadoutText(value);
  auto screenX = [&](float x) { return platform::TruncToInt(double(x) * scale.x + offset.x); };
  auto screenY = [&](float y) { return platform::TruncToInt(double(y) * scale.y + offset.y); };
  // Example: at (100,50) with scale (1,1) and offset (0,0) gives the area (60,10,100,50).
  const Rect area{screenX(at.x - kReadoutSize), screenY(at.y - kReadoutSize), screenX(at.x), screenY(at.y)};
  Rect measured = area;
  // kDtCalcRect only measures the text into `measured`; nothing is drawn here.
  fonts->MeasureText(kReadoutFont, text.c_str(), &measured, kDtCenter | kDtNoClip | kDtCalcRect,
                     kReadoutText);
  // The text's size, centred across the area and on its top, where the text is drawn.
  const int32_t textWidth = measured.right - measured.left, textHeight = measured.bottom - measured.top;
  // Area 60 to 100 with textWidth 20 gives left 70 and right 90.
  measured.left = (area.left + area.right - textWidth) / 2;
  measured.right = measured.left + textWidth;
  measured.top = area.top;
  measured.bottom = area.top + textHeight;
  const Argb box = extraColour ? *extraColour : kReadoutBox;
  if (m_globals)
    m_globals->DrawRectBox(measured.left - kReadoutMargin, measured.top - kReadoutMargin,
                           measured.right + kReadoutMargin, measured.bottom + kReadoutMargin, kReadoutMargin,
                           box, box, 0, 0, 0, 0, 0);
  // With an extra colour only the box is drawn, in that colour; the text is left out.
  if (extraColour) return;
  Rect textRect = area;
  // Drawn centred in the full area, horizontally where the box was placed.
  fonts->DrawText(kReadoutFont, &text, &textRect, kDtCenter | kDtNoClip, kReadoutText);
}
