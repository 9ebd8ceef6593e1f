// A level's landscape in small.
#include "frontend/levelpreview.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation.h"
#include "engine/animation/animationmanager.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/myloadscreen.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/battleworld/welt.h"
#include "world/elements/wassermanager.h"
#include "world/level/levelinfo.h"
#include "world/setting/ebenenhintergrund.h"
#include "world/setting/settingkatalog.h"

namespace {

constexpr int32_t kBoxBorder = 15;
constexpr int32_t kBoxSkinRow = 3;
// The water's rows of tiles: how far they reach beyond the band, and their size.
constexpr int32_t kWaterReach = 200;
constexpr int32_t kTileWidth = 50;
constexpr int32_t kWaveHeight = 20;

// Multiplies two colours channel by channel, alpha included.
ColorF Times(const ColorF& a, const ColorF& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Scales each channel of the colour by the fade, so a fade with alpha 0.5 halves the colour's
// alpha along with its other channels.
Argb Faded(Argb colour, const ColorF& fade) { return Times(ColorF::FromArgb(colour), fade).ToArgb(); }

// Everything of a description that a preview build changes, put back afterwards.
struct BuildSettings {
  double buildScale;
  bool placeSettingObjects;
  bool parallaxSteps;
  double quality;
  int32_t backgroundCount, foregroundCount, gameCount;

  explicit BuildSettings(const LevelInfo& l)
      : buildScale(l.buildScale),
        placeSettingObjects(l.placeSettingObjects),
        parallaxSteps(l.parallaxSteps),
        quality(l.quality),
        backgroundCount(l.backgroundCount),
        foregroundCount(l.foregroundCount),
        gameCount(l.gameCount) {}
  // Called after every build attempt, so a failed build also leaves the description with the
  // battle's settings.
  void Restore(LevelInfo& l) const {
    l.buildScale = buildScale;
    l.placeSettingObjects = placeSettingObjects;
    l.parallaxSteps = parallaxSteps;
    l.quality = quality;
    l.backgroundCount = backgroundCount;
    l.foregroundCount = foregroundCount;
    l.gameCount = gameCount;
  }
};

}  // namespace

LevelPreview::LevelPreview(MyGlobals* globals, APIContext* context)
    : m_globals(globals), m_context(context ? context : APIContext::Get()) {
  // Without globals or an animation manager, both animations stay null and DrawWater falls back to
  // a plain band.
  if (const AnimationManager* animations = m_globals ? m_globals->GetAnimationManager() : nullptr) {
    m_waves = animations->CreateAnimation(u"Wellen");
    m_waterAnimation = animations->CreateAnimation(u"Wasser");
  }
}

LevelPreview::~LevelPreview() = default;

Rect LevelPreview::ReferencePanel(int32_t rootX, int32_t rootY, double scale) {
  return {platform::TruncToInt(rootX + 158.0 * scale), platform::TruncToInt(rootY + 127.0 * scale),
          platform::TruncToInt(rootX + 618.0 * scale), platform::TruncToInt(rootY + 395.0 * scale)};
}

void LevelPreview::Clear() { m_world.reset(); }

bool LevelPreview::Build(LevelInfo& level, MyLoadScreen* loadScreen,
                         const std::function<void()>& drawBackdrop) {
  if (loadScreen) {
    loadScreen->ResetProgress();
    loadScreen->BeginRenderToTexture();
    if (drawBackdrop) drawBackdrop();
    loadScreen->EndRenderToTexture();
  }
  m_world.reset();
  const Rect& world = level.worldRect;
  const double w = double(world.right) - world.left, h = double(world.bottom) - world.top;
  // The panel's usable size once kMargin is kept on each side.
  const double pw = double(m_panel.right - m_panel.left) - 2.0 * kMargin;
  const double ph = double(m_panel.bottom - m_panel.top) - 2.0 * kMargin;
  // A world or a panel without area has no scale to fit it.
  if (!(w > 0.0 && h > 0.0 && pw > 0.0 && ph > 0.0)) return false;
  const double sx = pw / w, sy = ph / h;
  // The smaller of the two ratios, so the whole world fits. For example, a 2000 x 1000 world in
  // 440 x 248 gives sx 0.22 and sy 0.248, so the scale is 0.22.
  const double scale = sy > sx ? sx : sy;

  // Taken only after the area check, since the early return above changes nothing on the level.
  const BuildSettings kept(level);
  level.buildScale = scale;
  level.placeSettingObjects = false;
  level.parallaxSteps = false;
  level.quality = m_quality;
  // Only the game layer and the foreground: the background layers lie behind the game layer
  // at another parallax, which a picture without a camera cannot show.
  level.backgroundCount = 0;
  level.gameCount = 0;
  WorldBuildServices services;
  services.context = m_context;
  services.animations = m_globals ? m_globals->GetAnimationManager() : nullptr;
  services.textures = m_context && m_context->graphics ? m_context->graphics->GetTexturDefCache() : nullptr;
  services.archive = m_globals ? m_globals->GetArchive() : nullptr;
  services.waters = m_globals ? m_globals->GetWasserManager() : nullptr;
  services.water = m_globals ? m_globals->GetWasserManager() : nullptr;
  m_world = level.BuildWorld(loadScreen, services);
  // Restored before the result is checked, so the level is put back whether or not a world was
  // built.
  kept.Restore(level);
  if (loadScreen) loadScreen->ReleasePictures();
  if (!m_world) return false;

  m_scale = scale;
  // Puts the world's top-left corner at the panel's corner. The margin and the centring band are
  // added below.
  m_offset = Vector2(float(-(world.left * scale)), float(-(world.top * scale)));
  m_inner = {m_panel.left + kMargin, m_panel.top + kMargin, m_panel.right - kMargin,
             m_panel.bottom - kMargin};
  // In the example above, 1000 * 0.22 = 220 of the 248 rows are used, so dy = 14 above and below.
  if (sy > sx) {
    // The width limits: bands above and below.
    const double dy = (ph - h * scale) / 2.0;
    m_offset.x += float(kMargin);
    m_offset.y += float(dy + kMargin);
    // The inner rectangle shrinks to the part the world really covers, and the box and clip follow
    // it.
    m_inner.top = platform::TruncToInt(m_inner.top + dy);
    m_inner.bottom = platform::TruncToInt(m_inner.bottom - dy);
  } else {
    const double dx = (pw - w * scale) / 2.0;
    m_offset.x += float(dx + kMargin);
    m_offset.y += float(kMargin);
    m_inner.left = platform::TruncToInt(m_inner.left + dx);
    m_inner.right = platform::TruncToInt(m_inner.right - dx);
  }
  m_water = m_inner;
  // The band is 100 world units tall, measured with ph / h. A world 1000 high in a 248-pixel panel
  // gives a band of about 24 pixels.
  m_water.top = platform::TruncToInt(m_water.bottom - 100.0 / h * ph);
  return true;
}

void LevelPreview::Update(double realStep) {
  // Both animations advance by half of each real step.
  if (m_waves) m_waves->Update(realStep * 0.5);
  if (m_waterAnimation) m_waterAnimation->Update(realStep * 0.5);
}

void LevelPreview::Draw(const ColorF& fade) {
  APIGraphics* graphics = m_context ? m_context->graphics : nullptr;
  SpriteRenderer* renderer = graphics ? graphics->GetSpriteRenderer() : nullptr;
  platform::GraphicsDevice* device = graphics ? graphics->GetDevice() : nullptr;
  if (!renderer || !device) return;
  // With a world, the box hugs the scaled world; without one, it fills the whole panel.
  const Rect box = m_world ? m_inner : m_panel;
  if (m_globals)
    m_globals->DrawRectBox(box.left, box.top, box.right, box.bottom, kBoxBorder, Faded(kBoxColour, fade),
                           Faded(0x00000000, fade), 0, kBoxSkinRow, 0, 0, 0);
  if (!m_world) return;
  // What follows shows only inside the box.
  renderer->End();
  device->SetClipRect(&box);
  renderer->Begin(SpriteRenderer::kAlphaBlend);
  const Argb white = Faded(0xFFFFFFFF, fade);
  if (const EbenenHintergrund* backdrop = m_world->GetBackdrop())
    for (const EbenenHintergrund::TexturEbene& picture : backdrop->GetBackground())
      if (picture.texture) renderer->DrawRectTex(picture.texture, &m_inner, 1, 1, white);
  // The world is already built at the preview scale, so it is drawn at unit scale from the panel
  // corner plus the offset.
  const Vector2 at(float(m_panel.left) + m_offset.x, float(m_panel.top) + m_offset.y);
  const Vector2 one(1.0f, 1.0f);
  m_world->DrawGameLayers(at, one, white);
  m_world->DrawForegroundLayers(at, one, white);
  DrawWater(fade);
  // Flushes the clipped sprites before the clip is lifted, then reopens the batch the caller
  // expects to be open.
  renderer->End();
  device->SetClipRect(nullptr);
  renderer->Begin(SpriteRenderer::kAlphaBlend);
}

void LevelPreview::DrawWater(const ColorF& fade) {
  const AnimationFrame* wave = m_waves ? m_waves->GetCurrentFrame() : nullptr;
  const AnimationFrame* water = m_waterAnimation ? m_waterAnimation->GetCurrentFrame() : nullptr;
  // Only when both animations exist; otherwise the band is a flat rectangle.
  if (!HasWaterAnimations()) {
    if (m_globals)
      m_globals->DrawRectBox(m_water.left, m_water.top, m_water.right, m_water.bottom, 0, kPlainWaterColour,
                             0, 0, 0, 0, 0, 0);
    return;
  }
  // m_context is non-null here, since Draw returns early without a renderer, which needs the
  // context.
  SpriteRenderer* renderer = m_context->graphics->GetSpriteRenderer();
  const double t0 = m_context->timer ? m_context->timer->realTotal : 0.0;
  const Argb colour = Faded(kWaterColour, fade);
  auto tile = [&](const AnimationFrame* frame, const Rect& dst) {
    if (frame && frame->texture && frame->texture->texture)
      renderer->DrawRect(frame->texture->texture, &frame->rect, &dst, SpriteRenderer::kStretch,
                         SpriteRenderer::kStretch, colour);
  };
  // Two rows of tiles. The second is one radian later in phase, 5 pixels lower, and moves with
  // half the amplitude: for the first row the top swings by up to 5 pixels and the sideways sway
  // is up to 40 pixels.
  for (int k = 0; k < 2; ++k) {
    const double t = k + t0;
    const int32_t top = platform::TruncToInt(m_water.top + 5.0 * std::sin(t) / (k + 1) + 5.0 * k);
    const double sway = 40.0 * std::cos(t) / (k + 1);
    // The rows reach kWaterReach beyond each side of the band, more than the 40-pixel sway, so no
    // gap opens at the edges. The clip trims the overhang.
    const int32_t left = platform::TruncToInt(m_water.left - kWaterReach + sway);
    const int32_t right = platform::TruncToInt(m_water.right + kWaterReach + sway);
    for (int32_t x = left; x < right; x += kTileWidth) {
      tile(wave, {x, top, x + kTileWidth, top + kWaveHeight});
      // The wave strip is kWaveHeight tall, and the water tile fills the rest of the band below
      // it.
      tile(water, {x, top + kWaveHeight, x + kTileWidth, m_water.bottom});
    }
  }
}

std::u16string LevelPreview::RandomSeedText() {
  // Seeded from the tick count, so successive calls give different texts.
  platform::SRand(platform::TickCount());
  const int n = platform::Rand() % 5 + 3;
  std::u16string text;
  // Runs n + 1 times with n from 3 to 7, which gives 4 to 8 letters.
  for (int i = 0; i <= n; ++i) text.push_back(char16_t(u'A' + platform::Rand() % 26));
  return text;
}

int32_t LevelPreview::StepLocation(LevelInfo& level, const SettingKatalog* katalog, int32_t location,
                                   int32_t delta) {
  const int32_t count = katalog ? katalog->GetSettingCount() : 0;
  // Location 0 means random, and count is the last setting. With no catalogue, count is 0, so only
  // location 0 can be reached.
  const int32_t next = std::clamp(location + delta, 0, count);
  // If the delta is zero, or the location is already at an end, the level is left untouched.
  if (next == location) return location;
  if (next == 0) {
    // Re-seeds the generator with the level's seed and draws once before the random pick.
    platform::SRand(level.seed);
    platform::Rand();
    level.setting = katalog ? katalog->PickRandomSetting() : nullptr;
    level.randomSetting = true;
  } else {
    // next is above 0 here, which needs count of at least 1, so the catalogue is non-null.
    level.setting = katalog->GetSetting(next - 1);
    level.randomSetting = false;
  }
  return next;
}
