// Teleporter gates: reading a type, copying it into a gate, and sending objects on.
#include "objects/fields/teleporter.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/animation/animationmanager.h"
#include "engine/data/kvnode.h"
#include "engine/data/searchpath.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "objects/base/simservices.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/setting/renderextra.h"

namespace {

// Keeps the particle type's create event from firing while a type is made: the temporary
// lives until the base particle is built.
const PartikelInfo* Quietly(const PartikelInfo* type, const Partikel::QuietCreation&) { return type; }

// The game's sprite renderer, as the particles draw with it.
SpriteRenderer* Sprites(const SimServices& services) {
  // With no graphics object there is no renderer, and Render and RenderExtra then draw nothing.
  APIGraphics* graphics = services.Graphics();
  return graphics ? graphics->GetSpriteRenderer() : nullptr;
}

// Returns false without drawing when the renderer, the animation, its current frame or the frame's
// texture is missing. Otherwise the frame is stretched over dst in both directions.
bool DrawFrame(SpriteRenderer* sprites, const Animation* animation, const Rect& dst, Argb colour) {
  const AnimationFrame* frame = animation ? animation->GetCurrentFrame() : nullptr;
  if (!sprites || !frame || !frame->texture) return false;
  return sprites->DrawRect(frame->texture->texture, &frame->rect, &dst, SpriteRenderer::kStretch,
                           SpriteRenderer::kStretch, colour);
}

}  // namespace

// A type starts with no given position or speed, a white tint, generation 0 and the particle
// type's layer. Its position and size are then zeroed.
Teleporter::Teleporter(const PartikelInfo* type, const KVNode& section, const LoadSources& sources)
    : Partikel(Quietly(type, Partikel::QuietCreation()), nullptr, nullptr, 0xFFFFFFFF, 0, kTypeLayer,
               &section),
      m_sound(sources.sound) {
  *GetPosition() = Vector2(0.0f, 0.0f);
  *GetSize() = Vector2(0.0f, 0.0f);
  // A section without NAME keeps this name, so several unnamed types share it and Place finds only
  // the last of them.
  std::u16string name = u"UNNAMED_TRANSPORTER";
  section.Read(u"NAME", name);
  SetName(std::move(name));

  // Keys with too few values count as absent.
  double a = 0.0, b = 0.0;
  // Reach is stored squared, as the product of the key's two values, because TryTeleport and
  // Update compare it against squared distances. For example "MAX_DIST 50 50" gives 2500, a radius
  // of 50. If either value is missing, the default 2500 stays.
  if (section.Read(u"MAX_DIST", a, 0) && section.Read(u"MAX_DIST", b, 1)) m_maxDistance = a * b;
  section.Read(u"TIME_OUT", m_timeOut);
  section.Read(u"USE_PHYSIK", m_usesPhysics);
  // Names past the three slots are ignored. Slots without a name stay null and are skipped when
  // drawing, and without an animation manager no slot is filled.
  if (const KVNode* names = section.GetChild(0, u"ANIMATIONEN"); names && sources.animations)
    for (unsigned i = 0; i < names->GetValueCount() && i < unsigned(kAnimationCount); ++i)
      m_animations[i] = sources.animations->CreateAnimation(names->GetValue(i)->Text());
  if (const KVNode* extras = section.GetChild(0, u"EXTRA_ANIMATIONEN")) {
    for (unsigned i = 0; i < extras->CountChildren(u"EINTRAG"); ++i) {
      const KVNode* entry = extras->GetChild(i, u"EINTRAG");
      // Each entry needs an animation name and a render-extra name. Skipping short entries, and
      // pushing null when there is no animation manager, keeps ExtraAnimations and
      // ExtraAnimationNames the same length so index i pairs them.
      if (entry->GetValueCount() < 2) continue;
      ExtraAnimations().push_back(
          sources.animations ? sources.animations->CreateAnimation(entry->GetValue(0)->Text()) : nullptr);
      ExtraAnimationNames().push_back(entry->GetValue(1)->Text());
    }
  }
  // Sound files are found through the section's SEARCHPATH child. A missing child is passed on as
  // null.
  const SearchPath searchPath(section.GetChild(0, u"SEARCHPATH"));
  m_sounds.Read(section, u"ON_TELEPORT_SOUNDS", u"ON_TELEPORT_SOUND_PROP", searchPath, sources);
}

// m_linked, m_recentIds and m_timeOutTimer are left out of the list, so they start from their
// defaults. The pair colour is taken from the type here, and AddPending then replaces it.
Teleporter::Teleporter(const Teleporter& other)
    : Partikel(other),
      m_sound(other.m_sound),
      m_pairColour(other.m_pairColour),
      m_maxDistance(other.m_maxDistance),
      m_usesPhysics(other.m_usesPhysics),
      m_timeOut(other.m_timeOut),
      m_sounds(other.m_sounds) {
  SetName(other.GetName() + u"_Copy");
  // The animations sit in unique_ptr slots and cannot be shared, so each one is cloned. A gate's
  // playback then never advances the type's animations.
  for (int i = 0; i < kAnimationCount; ++i)
    if (other.m_animations[i]) m_animations[i] = other.m_animations[i]->Clone();
}

Teleporter::~Teleporter() = default;

// The recursive call adds the reverse link and stops at the find check. For example, Link(A,B)
// adds B to A, then Link(B,A) adds A to B, then Link(A,B) finds B and returns.
void Teleporter::Link(Teleporter* a, Teleporter* b) {
  if (!a || !b || a == b) return;
  if (std::find(a->m_linked.begin(), a->m_linked.end(), b) != a->m_linked.end()) return;
  a->m_linked.push_back(b);
  Link(b, a);
}

// Render draws the gate from p.y minus its height down to p.y, so this point is the middle of the
// drawn rectangle.
Vector2 Teleporter::GetCentre() {
  const Vector2 p = *GetPosition();
  return Vector2(p.x, p.y - GetSize()->y / 2.0f);
}

bool Teleporter::TryTeleport(Objekt& object) {
  // A resting gate neither sends nor receives. Targets are also chosen only among partners that
  // are ready.
  if (m_timeOutTimer > 0.0) return false;
  Vector2* where = object.GetPosition();
  if (!where) return false;
  const Vector2 d = *where - GetCentre();
  // The !(…<…) form also treats a NaN distance as out of reach. For example, with reach 2500 an
  // object 30 right and 40 up of the centre has 900 + 1600 = 2500, which is not below the reach,
  // so it is not sent.
  if (!(double(d.x) * d.x + double(d.y) * d.y < m_maxDistance)) return false;
  const uint32_t id = object.GetId();
  if (std::find(m_recentIds.begin(), m_recentIds.end(), id) != m_recentIds.end() || m_linked.empty())
    return false;

  // The shuffle works on a copy, so m_linked keeps its order. It makes 2n+1 moves, each taking a
  // random entry to the back; with 3 partners that is 7 moves.
  std::vector<Teleporter*> candidates = m_linked;
  const size_t n = candidates.size();
  if (n > 1) {
    for (size_t k = 0; k < 2 * n + 1; ++k) {
      const size_t j = size_t(platform::Rand()) % n;
      Teleporter* moved = candidates[j];
      candidates.erase(candidates.begin() + std::ptrdiff_t(j));
      candidates.push_back(moved);
    }
  }
  Teleporter* target = nullptr;
  // After the shuffle the last ready candidate is taken. If none is ready, nothing moves and
  // nothing is remembered.
  for (size_t i = n; i-- > 0;) {
    if (candidates[i]->IsReady()) {
      target = candidates[i];
      break;
    }
  }
  if (!target) return false;

  // The speed stays as it was: what flies in flies out.
  *where = target->GetCentre();
  // Both gates remember the id, so neither sends the object on until it has left that gate's
  // reach. Both rest for this gate's time-out, not the target's own.
  m_recentIds.push_back(id);
  target->m_recentIds.push_back(id);
  m_timeOutTimer = m_timeOut;
  target->m_timeOutTimer = m_timeOut;
  // The sound is chosen from this gate's sounds, not the target's.
  m_sounds.Play(m_sound);
  return true;
}

void Teleporter::Update(double dt) {
  // Update(true) also advances the particle's own animation. A gate without physics keeps its
  // position.
  if (m_usesPhysics) Partikel::Update(true);
  for (auto& animation : m_animations)
    if (animation) animation->Update(dt);
  for (size_t i = ExtraAnimations().size(); i-- > 0;)
    if (ExtraAnimations()[i]) ExtraAnimations()[i]->Update(dt);

  // Measured from the position, not the centre, as the reach was always kept.
  const ObjectFinder* finder = Services().objects;
  const Vector2 here = *GetPosition();
  // Walking from the back lets erase drop entries safely. An id is forgotten when its object
  // cannot be found, has no position, or is out of reach; with no object finder every id is
  // forgotten at once.
  for (size_t i = m_recentIds.size(); i-- > 0;) {
    Objekt* object = finder ? finder->FindObject(m_recentIds[i]) : nullptr;
    const Vector2* at = object ? object->GetPosition() : nullptr;
    bool keep = false;
    if (at) {
      const Vector2 d = *at - here;
      keep = double(d.x) * d.x + double(d.y) * d.y < m_maxDistance;
    }
    if (!keep) m_recentIds.erase(m_recentIds.begin() + std::ptrdiff_t(i));
  }
  // The timer may drop below zero. IsReady only asks whether it is above zero, so a negative value
  // counts as ready.
  if (m_timeOutTimer > 0.0) m_timeOutTimer -= dt;
}

// The gate's bottom middle sits on its position. For example, position (100,200), size (40,60),
// scale 1 and offset 0 give left 80, top 140, right 120, bottom 200.
Rect Teleporter::ScreenRect(const Vector2& offset, const Vector2& scale) {
  const Vector2 p = *GetPosition(), s = *GetSize();
  return Rect{platform::TruncToInt((p.x - s.x / 2.0f) * scale.x + offset.x),
              platform::TruncToInt((p.y - s.y) * scale.y + offset.y),
              platform::TruncToInt((s.x / 2.0f + p.x) * scale.x + offset.x),
              platform::TruncToInt(p.y * scale.y + offset.y)};
}

void Teleporter::Render(const Vector2& offset, const Vector2& scale) {
  SpriteRenderer* sprites = Sprites(Services());
  if (!sprites) return;
  const Rect dst = ScreenRect(offset, scale);
  // The idle animation shows while the gate is ready and the resting one during its time-out. The
  // overlay is drawn on top, tinted with the group's colour.
  DrawFrame(sprites, m_animations[IsReady() ? kIdle : kResting].get(), dst, 0xFFFFFFFF);
  DrawFrame(sprites, m_animations[kOverlay].get(), dst, m_pairColour);
}

bool Teleporter::RenderExtra(const Vector2& offset, const Vector2& scale) {
  // A resting gate draws no extras.
  if (!IsReady()) return false;
  RenderExtraListe* extras = Services().renderExtras;
  ::RenderExtra* entry = extras ? extras->GetCurrent() : nullptr;
  uint32_t colour = 0;
  // A colour whose top byte is zero, such as 0x00FF0000, counts as nothing to draw.
  if (!entry || !entry->GetColour(::RenderExtra::kTeleporters, colour, GetRenderExtraId()) ||
      (colour >> 24) == 0)
    return false;
  SpriteRenderer* sprites = Sprites(Services());
  const Rect dst = ScreenRect(offset, scale);
  // Only extra animations whose name the current entry lists are drawn. The result is true once
  // the entry's colour is usable, even if no name matched.
  for (size_t i = 0; i < ExtraAnimations().size(); ++i)
    if (ExtraAnimations()[i] && entry->HasName(&ExtraAnimationNames()[i]))
      DrawFrame(sprites, ExtraAnimations()[i].get(), dst, colour);
  return true;
}
