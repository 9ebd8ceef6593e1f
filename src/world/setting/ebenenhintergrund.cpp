// Backdrops: reading a "HINTERGRUND" entry and laying its animations out for the screen.
#include "world/setting/ebenenhintergrund.h"

#include "engine/core/frametimer.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "platform/numeric.h"

// Registration comes before the null check, so a default backdrop still gets resets when it has a
// graphics manager. The destructor unregisters under the same condition.
EbenenHintergrund::EbenenHintergrund(const KVNode* node, CatalogueAssets* assets, APIGraphics* graphics)
    : m_graphics(graphics) {
  if (m_graphics) m_graphics->RegisterResetObjekt(this);
  if (!node) return;
  node->Read(u"NAME", m_name);
  if (const KVNode* scatter = node->GetChild(0, u"SCATTER")) {
    scatter->Read(u"USE_SCATTER", m_useScatter);
    scatter->Read(u"SCATTER_NAME", m_scatterName);
    scatter->Read(u"SUN_POSITON", m_sunPosition.x, 0);
    scatter->Read(u"SUN_POSITON", m_sunPosition.y, 1);
  }
  if (const KVNode* dof = node->GetChild(0, u"DOF")) {
    dof->Read(u"DOF_EFFECT", m_dofEffect);
    dof->Read(u"BLUR_DOF", m_blurRange[0], 0);
    dof->Read(u"BLUR_DOF", m_blurRange[1], 1);
    // The largest-zoom value is reset to -1 only when ZOOM_DOF is present. A one-value entry then
    // sets the smallest zoom and leaves the largest to the camera. Without the key, both ends keep
    // their -1 defaults.
    if (dof->GetChild(0, u"ZOOM_DOF")) {
      dof->Read(u"ZOOM_DOF", m_zoomRange[0], 0);
      m_zoomRange[1] = -1.0;
      dof->Read(u"ZOOM_DOF", m_zoomRange[1], 1);
    }
    dof->Read(u"CLAMP_BLUR", m_clampBlur);
  }
  if (const KVNode* stack = node->GetChild(0, u"HINTERGRUND")) {
    ReadStack(*stack, m_background, assets);
    // The animation and area slots match the textures ReadStack kept, so a file index counts kept
    // textures only. A texture left out shifts the positions of every texture after it.
    m_animations.resize(m_background.size());
    m_areas.resize(m_background.size());
    for (const auto& child : stack->Children()) {
      if (child->Name() == u"BEWEGTEANIMATION") {
        const KVValue* name = child->GetValue(0);
        const KVValue* index = child->GetValue(1);
        // Without assets no copy can be made, so every BEWEGTEANIMATION entry is skipped.
        if (!name || !index || !assets) continue;
        // The copy is made before the index is checked, as every copy draws from the
        // generator; an unusable one is simply dropped.
        std::unique_ptr<BewegteAnimation> animation = assets->CreateBewegteAnimation(name->Text());
        int32_t i = index->AsInt();
        // The first usable entry for an index wins. A later entry for the same slot, or an index
        // past the kept textures, drops its copy.
        if (animation && i >= 0 && size_t(i) < m_animations.size() && !m_animations[size_t(i)])
          m_animations[size_t(i)] = std::move(animation);
      } else if (child->Name() == u"BEWEGTEANIMATION_RECT") {
        // Four fractions and the index; a shorter entry has no index and is dropped.
        if (child->GetValueCount() < 5) continue;
        auto area = std::make_unique<AnimationArea>();
        area->left = float(child->GetValue(0)->AsDouble());
        area->top = float(child->GetValue(1)->AsDouble());
        area->right = float(child->GetValue(2)->AsDouble());
        area->bottom = float(child->GetValue(3)->AsDouble());
        int32_t i = child->GetValue(4)->AsInt();
        // As with the animations, the first area given for an index is kept and later ones are
        // dropped.
        if (i >= 0 && size_t(i) < m_areas.size() && !m_areas[size_t(i)]) m_areas[size_t(i)] = std::move(area);
      }
    }
  }
  // The foreground is read like the background but gets no animations or areas.
  if (const KVNode* stack = node->GetChild(0, u"VORDERGRUND")) ReadStack(*stack, m_foreground, assets);
}

EbenenHintergrund::~EbenenHintergrund() {
  if (m_graphics) m_graphics->UnregisterResetObjekt(this);
}

// Only TEXTUR_EBENE children count. With assets, an entry needs a resolved texture. Without
// assets, an entry needs only to name one, and its texture stays null.
void EbenenHintergrund::ReadStack(const KVNode& stack, std::vector<TexturEbene>& out,
                                  CatalogueAssets* assets) {
  for (const auto& child : stack.Children()) {
    if (child->Name() != u"TEXTUR_EBENE") continue;
    TexturEbene entry;
    entry.textureRef = SettingTextureRef::Read(*child);
    entry.texture = entry.textureRef.Resolve(assets);
    if (assets ? !entry.texture : !entry.textureRef.IsGiven()) continue;
    // Read again when first drawn: a run shows few of the catalogue's settings.
    if (assets) assets->ReleaseUntilUsed(entry.texture);
    // Parallax is the entry's first value and stays 0 when there is none. It passes through a
    // float on the way to the double field.
    if (const KVValue* parallax = child->GetValue(0)) entry.parallax = float(parallax->AsDouble());
    out.push_back(std::move(entry));
  }
}

// Lays the areas out for the screen size the graphics manager now reports. Without a graphics
// manager, this does nothing.
void EbenenHintergrund::OnResetDevice() {
  if (m_graphics) LayOutAreas(int32_t(m_graphics->GetScreenWidth()), int32_t(m_graphics->GetScreenHeight()));
}

// Example: on a 1280 by 720 screen, an area of 0.25, 0.5, 0.75, 1 becomes the pixel rectangle 320,
// 360, 960, 720.
void EbenenHintergrund::LayOutAreas(int32_t screenWidth, int32_t screenHeight) {
  const float w = float(screenWidth);
  const float h = float(screenHeight);
  // The steps taken so far were taken in the old areas.
  m_animationSteps.Apply(m_animations);
  // A slot with an animation but no area, or an area but no animation, is left as it is.
  for (size_t i = m_animations.size(); i-- > 0;) {
    if (!m_animations[i] || !m_areas[i]) continue;
    const AnimationArea& a = *m_areas[i];
    Rect pixels{platform::TruncToInt(w * a.left), platform::TruncToInt(h * a.top),
                platform::TruncToInt(w * a.right), platform::TruncToInt(h * a.bottom)};
    m_animations[i]->SetArea(pixels);
  }
}

// Only records the step. Nothing moves until GetAnimation or LayOutAreas applies the pending
// steps.
void EbenenHintergrund::UpdateAnimations(const FrameTimer& timer) {
  m_animationSteps.Add(timer.gameStep, m_animations);
}
