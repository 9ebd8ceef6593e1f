// The water manager: loading, the active body, and drawing per depth.
#include "world/elements/wassermanager.h"

#include "engine/core/apicontext.h"
#include "engine/data/kvnode.h"
#include "world/battleworld/worldbounds.h"
#include "world/setting/renderextra.h"

// Without a context the manager takes the process-wide one, so m_context is never null after
// construction (as long as APIContext::Get returns one).
WasserManager::WasserManager(APIContext* context) : m_context(context ? context : APIContext::Get()) {}

WasserManager::~WasserManager() {
  // The active pointer is dropped without calling Release, so each type's destructor gives back
  // the render-extra uses its activations still hold.
  m_active = nullptr;
  // The types give back what their activations still hold while the render extras exist.
  m_types.clear();
  m_bodies.clear();
}

// Types are read before bodies, but a body keeps only type names; they are resolved against
// m_types in Prepare. Sources must be set before loading, because each type copies its animations
// and counts its render extras when it is built.
void WasserManager::Load(const KVNode* root) {
  if (!root) return;
  // The loop ends at the first index with no child of that name.
  for (unsigned i = 0; const KVNode* node = root->GetChild(i, u"WASSER"); ++i)
    Add(std::make_unique<Wasser>(node, m_context, m_sources.animations, m_sources.renderExtras));
  for (unsigned i = 0; const KVNode* node = root->GetChild(i, u"GEWAESSER"); ++i)
    m_bodies.push_back(std::make_unique<LevelWasser>(node));
}

void WasserManager::Add(std::unique_ptr<Wasser> type) {
  // A null type is dropped silently.
  if (type) m_types.push_back(std::move(type));
}

// Linear search; with duplicate names the earliest body wins.
LevelWasser* WasserManager::FindByName(const std::u16string* name) const {
  if (!name) return nullptr;
  for (const auto& body : m_bodies)
    if (body->GetName() == *name) return body.get();
  return nullptr;
}

// The world rectangle is read anew on every call, so the base line follows the current world even
// when the same body, or none, is set again. The old body is released before the new one is
// prepared, so passing the active body again releases and re-activates it with balanced counts.
void WasserManager::SetLevelWater(LevelWasser* body) {
  const Rect world = m_sources.world ? m_sources.world->GetWorldRect() : Rect{0, 0, 0, 0};
  m_baseLine = double(world.bottom);
  if (m_active) m_active->Release();
  m_active = body;
  if (m_active) m_active->Prepare(m_types, world);
}

double WasserManager::GetSurfaceY() const {
  // Example: a world bottom of 600 and a height in force of 100 give a surface y of 500.
  return m_active ? m_baseLine - m_active->GetLevelAnimator().GetValue() : m_baseLine;
}

void WasserManager::Update() {
  if (!m_active) return;
  // Without a frame timer both steps are 0, so nothing moves.
  const FrameTimer* timer = m_context->timer.get();
  m_active->Update(timer ? timer->realStep : 0.0, timer ? timer->gameStep : 0.0);
}

// Example: 0xFF808080 with two white colours gives 128/255 × 1 × 1 ≈ 0.502; 0.502 × 255 + 0.5 =
// 128.5, truncated to 128.
Argb WasserManager::Modulate(Argb a, Argb b, Argb c) {
  const ColorF x = ColorF::FromArgb(a), y = ColorF::FromArgb(b), z = ColorF::FromArgb(c);
  auto byte = [](float v) -> Argb {
    // The negated test also sends NaN to 0, not only negatives.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return Argb(v * 255.0f + 0.5f);
  };
  return byte(x.a * y.a * z.a) << 24 | byte(x.r * y.r * z.r) << 16 | byte(x.g * y.g * z.g) << 8 |
         byte(x.b * y.b * z.b);
}

void WasserManager::Draw(const Vector2& offset, const Vector2& scale, Argb tint, int32_t depth) const {
  if (!m_active) return;
  // Every type is offered every depth; each type's Draw and DrawFoam skip the depths that are not
  // its own. Foam is tinted but not multiplied by the body colour.
  for (Wasser* type : m_active->GetTypes()) {
    type->Draw(offset, scale, Modulate(type->GetColour(), tint, type->GetBodyColour()), depth);
    type->DrawFoam(offset, scale, Modulate(type->GetFoamColour(), tint, 0xFFFFFFFF), depth);
  }
}

bool WasserManager::DrawForEffect(const Vector2& offset, const Vector2& scale, int32_t depth) const {
  if (!m_active || !m_sources.renderExtras) return false;
  bool drew = false;
  for (Wasser* type : m_active->GetTypes()) {
    // A type is skipped when its render extra has no entry for the water layer or the entry's
    // alpha is 0.
    Argb colour = 0xFFFFFFFF;
    if (!m_sources.renderExtras->GetLayerEntry(kRenderExtraLayer, colour, type->GetRenderExtraId()) ||
        (colour >> 24) == 0)
      continue;
    // A black colour is still drawn but does not count towards the result.
    if (type->Draw(offset, scale, colour, depth) && (colour & 0x00FFFFFF) != 0) drew = true;
  }
  return drew;
}
