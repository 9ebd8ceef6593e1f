// Water types and bodies of water: reading, activation, motion and drawing.
#include "world/elements/wasser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/animation/animation.h"
#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/setting/renderextra.h"

namespace {

void ReadColour(const KVNode& node, std::u16string_view key, Argb& out) {
  // Leaves out as it was when the key is absent, so a default colour stays; the text becomes the
  // number through platform::WToUL16.
  if (const KVValue* v = node.Find(key)) out = platform::WToUL16(v->Text());
}

std::vector<std::u16string> ReadAllValues(const KVNode& node, std::u16string_view key) {
  std::vector<std::u16string> values;
  // Only the first child with the key is read, every value of it in order; without that child the
  // list is empty.
  if (const KVNode* child = node.GetChild(0, key))
    for (unsigned i = 0; i < child->GetValueCount(); ++i) values.push_back(child->GetValue(i)->Text());
  return values;
}

std::unique_ptr<Animation> CreateNamed(const KVNode& node, std::u16string_view key,
                                       const AnimationManager* animations) {
  const KVValue* name = node.Find(key);
  if (!name || !animations) return nullptr;
  return animations->CreateAnimation(name->Text());
}

// The frame's texture, width and height when it can be stretched: a texture and a size.
bool UsableFrame(const AnimationFrame* frame, int32_t& width, int32_t& height) {
  if (!frame || !frame->texture || !frame->texture->texture) return false;
  // The sizes are filled in before the check; only a zero width or height is refused.
  width = frame->rect.right - frame->rect.left;
  height = frame->rect.bottom - frame->rect.top;
  return width != 0 && height != 0;
}

}  // namespace

Wasser::Wasser(const KVNode* node, APIContext* context, const AnimationManager* animations,
               RenderExtraListe* renderExtras)
    : m_context(context), m_renderExtras(renderExtras) {
  if (!node) return;
  node->Read(u"NAME", m_name);
  // Each copy draws its start frame, the water's before the waves'.
  m_waterAnimation = CreateNamed(*node, u"WASSER_ANIMATION", animations);
  m_waveAnimation = CreateNamed(*node, u"WELLEN_ANIMATION", animations);
  if (m_waterAnimation) {
    double speed = 0.0;
    // The speed reaches the waves only when the water animation exists and the key is present.
    if (node->Read(u"ANIMATION_SPEED", speed)) {
      m_waterAnimation->SetSpeed(speed);
      if (m_waveAnimation) m_waveAnimation->SetSpeed(speed);
    }
  }
  node->Read(u"MOVE_SPEED", m_moveSpeed);
  node->Read(u"WASSERPEGEL", m_ownLevel);
  // Until the first Update adds the body's height, the level is the type's own.
  m_level = m_ownLevel;
  ReadColour(*node, u"WASSERFARBE", m_colour);
  ReadColour(*node, u"SCHAUMFARBE", m_foamColour);
  // WELLENSIZE holds two values: the wave strip's width, then its height, both in world units as
  // Draw scales them.
  node->Read(u"WELLENSIZE", m_waveSize.x, 0);
  node->Read(u"WELLENSIZE", m_waveSize.y, 1);
  // AUF_AB's values by index: Draw reads 0 and 1 as the sideways sway's frequency and amplitude,
  // and 2 and 3 as the up-and-down bob's.
  for (unsigned i = 0; i < m_waveMotion.size(); ++i) node->Read(u"AUF_AB", m_waveMotion[i], i);
  node->Read(u"DRAW_EBENE", m_drawDepth);
  node->Read(u"RENDER_EXTRA_ID", m_renderExtraId);
  m_renderExtraNames = ReadAllValues(*node, u"RENDER_EXTRA_TYPEN");
}

// Every activation still held is released, so the render extras' use counts go back by as much as
// this type added.
Wasser::~Wasser() {
  while (m_heldActivations > 0) Deactivate();
}

void Wasser::CountRenderExtraUses(bool add) {
  if (!m_renderExtras) return;
  for (const std::u16string& name : m_renderExtraNames) {
    // The last extra with the name gets the count; names with no extra are skipped.
    RenderExtra* extra = m_renderExtras->FindLast(name);
    if (!extra) continue;
    if (add)
      extra->AddUse();
    else
      extra->ReleaseUse();
  }
}

// Each call adds one use to every named extra and must be matched by a Deactivate; the latest
// call's rectangle and body colour replace earlier ones.
void Wasser::Activate(const Rect& world, Argb bodyColour) {
  m_worldRect = world;
  CountRenderExtraUses(true);
  ++m_heldActivations;
  m_bodyColour = bodyColour;
}

void Wasser::Deactivate() {
  // Surplus calls do nothing, so the uses released never exceed the uses added.
  if (m_heldActivations <= 0) return;
  --m_heldActivations;
  CountRenderExtraUses(false);
}

void Wasser::Update(double bodyHeight, double gameStep) {
  // The level is the body's animated height plus the type's own offset; scroll and time only grow,
  // and Draw folds the scroll back to within one wave width.
  m_level = bodyHeight + m_ownLevel;
  if (m_waterAnimation) m_waterAnimation->Update(gameStep);
  if (m_waveAnimation) m_waveAnimation->Update(gameStep);
  m_scroll += gameStep * m_moveSpeed;
  m_time += gameStep;
}

bool Wasser::Draw(const Vector2& offset, const Vector2& scale, Argb colour, int32_t depth) const {
  // A colour with a zero alpha byte is any value up to 0x00FFFFFF; false means nothing was tried,
  // while true comes once the checks pass, even if no strip lands on screen.
  if (colour <= 0x00FFFFFFu || depth != m_drawDepth || !m_waterAnimation || !m_waveAnimation) return false;
  APIGraphics* graphics = m_context ? m_context->graphics : nullptr;
  SpriteRenderer* renderer = graphics ? graphics->GetSpriteRenderer() : nullptr;
  if (!renderer) return false;

  const double waveWidth = m_waveSize.x;
  const double waveHeight = m_waveSize.y;
  const double swayFrequency = m_waveMotion[0], swayAmplitude = m_waveMotion[1];
  const double bobFrequency = m_waveMotion[2], bobAmplitude = m_waveMotion[3];
  // Every strip shows the same picture, so the scroll counts only within one wave width: the
  // strips start at the same index however far the water has moved, and the world's left edge
  // stays covered in a long battle.
  const double scroll = m_scroll - std::floor(m_scroll);
  const double sway = std::sin(swayFrequency * m_time) * swayAmplitude + scroll * waveWidth;
  const double bob = std::cos(bobFrequency * m_time) * bobAmplitude;
  const double bottom = m_worldRect.bottom;
  // World y grows downward: bottom 1000, level 120 and bob 3 put the surface at 877 and, with
  // waves 40 high, the crests' top at 837.
  const double surface = bottom - m_level - bob;
  const double waveTop = surface - waveHeight;
  const double screenWidth = graphics->GetScreenWidth();
  const double screenHeight = graphics->GetScreenHeight();
  auto screenX = [&](double x) { return x * scale.x + offset.x; };
  auto screenY = [&](double y) { return y * scale.y + offset.y; };
  // The crests' top lies below the screen, so all of the water does.
  if (screenY(waveTop) > screenHeight) return false;

  const AnimationFrame* wave = m_waveAnimation->GetCurrentFrame();
  const AnimationFrame* water = m_waterAnimation->GetCurrentFrame();
  int32_t waveFrameW = 0, waveFrameH = 0, waterFrameW = 0, waterFrameH = 0;
  // A strip without width would never advance, and a frame without size cannot be stretched.
  if (!(waveWidth > 0.0) || !UsableFrame(wave, waveFrameW, waveFrameH) ||
      !UsableFrame(water, waterFrameW, waterFrameH))
    return false;

  // Each frame is stretched to one wave width: a 64-wide strip over a 32-wide frame doubles it.
  // The body reaches down from the surface by level plus bob, which ends at the world's bottom.
  const Vector2 waveScale(float(waveWidth / waveFrameW) * scale.x, float(waveHeight / waveFrameH) * scale.y);
  const Vector2 bodyScale(float(waveWidth / waterFrameW) * scale.x,
                          float((m_level + bob) / waterFrameH) * scale.y);
  // The deep piece is anchored kDeepWater below the bottom, with its y scale negated.
  const Vector2 deepScale(float(waveWidth / waterFrameW) * scale.x,
                          float(kDeepWater / waterFrameH) * -scale.y);
  const float waveTopY = float(screenY(waveTop));
  const float surfaceY = float(screenY(surface));
  const float deepY = float(screenY(bottom + kDeepWater));
  // With the surface below the screen's foot, only the crests are drawn.
  const bool surfaceOnScreen = surfaceY <= screenHeight;

  const double left = m_worldRect.left;
  const double worldWidth = double(int64_t(m_worldRect.right) - m_worldRect.left);
  // The sway shifts every strip by up to its amplitude; starting that many strips plus two to the
  // left keeps the world's left edge covered, and last is capped at INT32_MAX.
  const double swayStrips = swayAmplitude / waveWidth;
  const double last = std::min(worldWidth + swayStrips, double(INT32_MAX));
  double first = platform::TruncToInt(-swayStrips - 2.0);
  // Strips whose right end lies left of the screen draw nothing; on a wide world seen far
  // from its left edge they would cost a pass each, so the walk starts near the screen (two
  // strips early, so rounding cannot skip a visible one).
  if (scale.x > 0.0f) {
    // The strip index under the screen's left edge: offset.x -6400 at scale 1, left 0, sway 10 and
    // width 64 give floor(6390/64) - 2 = 97.
    const double firstVisible = std::floor((-offset.x / scale.x - left - sway) / waveWidth) - 2.0;
    if (firstVisible > first) first = firstVisible;
  }
  if (!(first <= last)) return true;
  for (int64_t i = int64_t(first); double(i) <= last; ++i) {
    const double x = double(i) * waveWidth + left + sway;
    // With a positive x scale, later strips lie only further right, so the walk stops at the first
    // strip past the screen.
    if (screenX(x) > screenWidth) break;
    if (screenX(x + waveWidth) < 0.0) continue;
    const Vector2 waveAt(float(screenX(x)), waveTopY);
    // For each strip the crest goes first, then the body and the deep piece, which share the water
    // frame.
    renderer->DrawTransformed(wave->texture->texture, &wave->rect, &waveScale, nullptr, 0.0, &waveAt, colour);
    if (!surfaceOnScreen) continue;
    const Vector2 bodyAt(waveAt.x, surfaceY);
    renderer->DrawTransformed(water->texture->texture, &water->rect, &bodyScale, nullptr, 0.0, &bodyAt,
                              colour);
    const Vector2 deepAt(waveAt.x, deepY);
    renderer->DrawTransformed(water->texture->texture, &water->rect, &deepScale, nullptr, 0.0, &deepAt,
                              colour);
  }
  return true;
}

void Wasser::DrawFoam(const Vector2& offset, const Vector2& scale, Argb colour, int32_t depth) const {
  // There is no foam when its colour has zero alpha, besides the checks Draw makes.
  if ((m_foamColour >> 24) == 0 || colour <= 0x00FFFFFFu || depth != m_drawDepth || !m_waveAnimation) return;
  APIGraphics* graphics = m_context ? m_context->graphics : nullptr;
  SpriteRenderer* renderer = graphics ? graphics->GetSpriteRenderer() : nullptr;
  const AnimationFrame* wave = m_waveAnimation->GetCurrentFrame();
  int32_t frameW = 0, frameH = 0;
  const double waveWidth = m_waveSize.x;
  if (!renderer || !(waveWidth > 0.0) || !UsableFrame(wave, frameW, frameH)) return;
  // The foam lies in the row under the crest frames.
  Rect foam = wave->rect;
  // The foam frame is the crest frame moved down one frame height: rect rows 0 to 32 become 32 to
  // 64, and a row past the texture's foot means no foam.
  foam.top += frameH;
  foam.bottom += frameH;
  if (foam.bottom > wave->texture->texture->Height()) return;
  // Placed as Draw places the crests.
  const double scroll = m_scroll - std::floor(m_scroll);
  const double swayAmplitude = m_waveMotion[1];
  const double sway = std::sin(m_waveMotion[0] * m_time) * swayAmplitude + scroll * waveWidth;
  const double bob = std::cos(m_waveMotion[2] * m_time) * m_waveMotion[3];
  const double waveTop = m_worldRect.bottom - m_level - bob - m_waveSize.y;
  const double screenWidth = graphics->GetScreenWidth();
  if (waveTop * scale.y + offset.y > graphics->GetScreenHeight()) return;
  const Vector2 waveScale(float(waveWidth / frameW) * scale.x, float(m_waveSize.y / frameH) * scale.y);
  const float waveTopY = float(waveTop * scale.y + offset.y);
  const double left = m_worldRect.left;
  const double worldWidth = double(int64_t(m_worldRect.right) - m_worldRect.left);
  const double swayStrips = swayAmplitude / waveWidth;
  const double last = std::min(worldWidth + swayStrips, double(INT32_MAX));
  double first = platform::TruncToInt(-swayStrips - 2.0);
  if (scale.x > 0.0f)
    first = std::max(first, std::floor((-offset.x / scale.x - left - sway) / waveWidth) - 2.0);
  for (int64_t i = int64_t(first); double(i) <= last; ++i) {
    const double x = (double(i) * waveWidth + left + sway) * scale.x + offset.x;
    if (x > screenWidth) break;
    if (x + waveWidth * scale.x < 0.0) continue;
    const Vector2 at(float(x), waveTopY);
    renderer->DrawTransformed(wave->texture->texture, &foam, &waveScale, nullptr, 0.0, &at, colour);
  }
}

LevelWasser::LevelWasser(const KVNode* node) {
  // Without a node, the name, colour, types and height keep their defaults.
  if (node) {
    node->Read(u"NAME", m_name);
    ReadColour(*node, u"WASSERFARBE", m_colour);
    m_typeNames = ReadAllValues(*node, u"WASSER");
    node->Read(u"WASSERH\u00D6HE", m_height);
  }
  // The level animator is put on the read height at once; Prepare sets it again once the types are
  // known.
  m_levelAnimator.SetValue(m_height);
  m_levelAnimator.Set(m_height);
  m_levelAnimator.SetSpeed(nullptr);
}

void LevelWasser::Prepare(const std::vector<std::unique_ptr<Wasser>>& types, const Rect& world) {
  m_types.clear();
  // Each name takes the first type with that name, and names with no type are skipped; every type
  // found is activated once per Prepare, to be balanced by Release.
  for (const std::u16string& name : m_typeNames) {
    for (const auto& type : types) {
      if (type->GetName() != name) continue;
      type->Activate(world, m_colour);
      m_types.push_back(type.get());
      break;
    }
  }
  double sum = 0.0;
  for (const Wasser* type : m_types) sum += type->GetOwnLevel();
  const double mean = m_types.empty() ? 0.0 : sum / double(m_types.size());
  // A negative height means the mean of the types' own levels: types at 10 and 30 give 20, and no
  // types give 0.
  const double height = m_height >= 0.0 ? m_height : mean;
  m_levelAnimator.SetValue(height);
  m_levelAnimator.Set(height);
  m_levelAnimator.SetSpeed(nullptr);
}

void LevelWasser::Release() {
  // Deactivates each prepared type once; m_types keeps its entries.
  for (Wasser* type : m_types) type->Deactivate();
}

void LevelWasser::Update(double realStep, double gameStep) {
  // The height moves on real time and the types' motion on game time; the types are updated last
  // to first, each with the same height.
  m_levelAnimator.Step(realStep);
  for (size_t i = m_types.size(); i-- > 0;) m_types[i]->Update(m_levelAnimator.GetValue(), gameStep);
}
