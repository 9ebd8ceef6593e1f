#include "battle/display/levelrender.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "battle/camera/cameramanager.h"
#include "battle/display/levelhud.h"
#include "battle/weapons/waffenset.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "objects/fields/kraftfeldliste.h"
#include "objects/fields/teleporterliste.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/spritebatch.h"
#include "platform/texture.h"
#include "posteffects/posteffectlibrary.h"
#include "world/battleworld/screencover.h"
#include "world/battleworld/welt.h"
#include "world/elements/wassermanager.h"
#include "world/setting/renderextra.h"

namespace {

constexpr Argb kWhite = 0xFFFFFFFF;

struct View {
  Vector2 offset{0.0f, 0.0f};
  Vector2 scale{1.0f, 1.0f};
  Vector2 centre{0.0f, 0.0f};
};

View CameraView(MyGlobals* globals) {
  View v;
  if (CameraManager* camera = globals->GetCamera()) camera->GetViewTransform(v.offset, v.scale, v.centre);
  return v;
}

SpriteRenderer* Renderer(APIContext* context) {
  return context->graphics ? context->graphics->GetSpriteRenderer() : nullptr;
}

}  // namespace

// Writes a render extra's keys into the captured picture's alpha as the scene draws, where an
// effect reads them from there: each part of the scene its kind's key (the first colour of
// the extra's table; a kind the extra does not draw leaves the alpha as it is). Without such
// an effect it does nothing.
class LevelRenderer::KeyWriter {
 public:
  KeyWriter(APIContext* context, MyGlobals* globals, SpriteRenderer* renderer) : m_renderer(renderer) {
    PostEffectLibrary* effects = globals->GetPostEffects();
    RenderExtraListe* extras = globals->GetRenderExtraListe();
    std::u16string name;
    if (!effects || !extras || !context->graphics || !effects->KeyInPicture(name, m_clearKey)) return;
    m_extra = extras->FindLast(name);
    m_device = context->graphics->GetDevice();
  }
  ~KeyWriter() { Off(); }
  void Off() {
    if (m_device) Set(platform::GraphicsDevice::kAlphaAsDrawn);
  }
  float ClearKey() const { return m_clearKey; }
  // The key of a kind, or kAlphaKept.
  float KeyOf(int32_t kind) const {
    uint32_t colour = RenderExtra::kDefaultColour;
    return m_extra && m_extra->GetColour(kind, colour, 0) ? float((colour >> 16) & 0xFF) / 255.0f
                                                          : platform::GraphicsDevice::kAlphaKept;
  }
  // What nothing covers: the sky of the backdrop.
  void Clear() { Set(m_clearKey); }
  void Kind(int32_t kind) {
    if (m_extra && m_device) Set(KeyOf(kind));
  }

 private:
  void Set(float key) {
    if (!m_device || m_device->AlphaKey() == key) return;
    // The waiting sprites take the key in force when they are drawn.
    if (platform::SpriteBatch* batch = m_renderer->Batch()) batch->Flush();
    m_device->SetAlphaKey(key);
  }

  SpriteRenderer* m_renderer;
  platform::GraphicsDevice* m_device = nullptr;
  const RenderExtra* m_extra = nullptr;
  float m_clearKey = 0.0f;
};

LevelRenderer::LevelRenderer(APIContext* context, MyGlobals* globals, HudHost* host, LevelHud* hud)
    : m_context(context ? context : APIContext::Get()), m_globals(globals), m_host(host), m_hud(hud) {}

void LevelRenderer::RenderPass() {
  // The picture was left uncleared for the reduced background: where it is not drawn after
  // all, the target is cleared as the caller would have.
  const bool promised = std::exchange(m_coverPromised, false);
  auto clearUncovered = [&] {
    APIGraphics* graphics = m_context->graphics;
    if (!promised || !graphics || !graphics->GetDevice()) return;
    graphics->GetDevice()->Clear(platform::kClearTarget,
                                 uint32_t(std::lround(m_coverClearKey * 255.0f)) << 24 | 0x808080u, 1.0f, 0);
  };
  if (!m_globals || (m_host && !m_host->IsRoundStarted())) return;
  SpriteRenderer* renderer = Renderer(m_context);
  if (!renderer || !Succeeded(renderer->Begin(SpriteRenderer::kAlphaBlend))) {
    clearUncovered();
    return;
  }
  const View v = CameraView(m_globals);
  Welt* world = m_globals->GetWelt();
  // Tiles about to be drawn that must be unpacked first are unpacked beside the drawing.
  if (world) world->UnpackNearTiles(v.offset, v.scale);
  PartikelListe* particles = m_globals->GetPartikelListe();
  WasserManager* water = m_globals->GetWasserManager();
  {
    KeyWriter key(m_context, m_globals, renderer);
    m_backgroundDivisor = 1;
    auto depth = [&](int d) {
      key.Kind(RenderExtra::kParticles);
      if (particles) particles->Render(v.offset, v.scale, kWhite, d);
      key.Kind(RenderExtra::kWater);
      if (water) water->Draw(v.offset, v.scale, kWhite, d);
    };
    key.Clear();
    // The background layers' clouds and animations take the layers' key.
    auto background = [&] {
      world->DrawBackground(v.offset, v.scale, v.centre, kWhite, true, true,
                            [&] { key.Kind(RenderExtra::kBackgroundLayers); });
    };
    if (!world || !DrawReducedBackground(*renderer, key, background)) {
      // Nothing has been drawn yet: the clear comes first as it would have.
      clearUncovered();
      if (world) background();
    }
    depth(kDepthBehind);
    key.Kind(RenderExtra::kForceFields);
    if (KraftfeldListe* fields = m_globals->GetKraftfeldListe()) fields->Render(v.offset, v.scale);
    key.Kind(RenderExtra::kGameLayers);
    if (world) world->DrawGameLayers(v.offset, v.scale, kWhite);
    depth(kDepthBetween);
    key.Kind(RenderExtra::kWorms);
    if (WormManager* worms = m_globals->GetWormManager()) {
      worms->DrawWorms(v.offset, v.scale, kWhite, 0);
      worms->DrawWorms(v.offset, v.scale, kWhite, 1);
    }
    key.Kind(RenderExtra::kTeleporters);
    if (TeleporterListe* gates = m_globals->GetTeleporterListe()) gates->Render(v.offset, v.scale);
    key.Kind(RenderExtra::kOthers);
    if (WaffenSet* weapons = m_globals->GetWaffenSet()) weapons->DrawAll(v.offset, v.scale, false);
    depth(kDepthFront);
    key.Kind(RenderExtra::kForegroundLayers);
    if (world) world->DrawForegroundLayers(v.offset, v.scale, kWhite);
    depth(kDepthNearest);
  }
  renderer->End();
  // After the frame's draws, which have learnt which tiles show nothing.
  BudgetTileCopies();
  UploadTilesAhead();
}

size_t LevelRenderer::BudgetTileCopies() {
  CameraManager* camera = m_globals ? m_globals->GetCamera() : nullptr;
  Welt* world = m_globals ? m_globals->GetWelt() : nullptr;
  APIGraphics* graphics = m_context->graphics;
  platform::GraphicsDevice* device = graphics ? graphics->GetDevice() : nullptr;
  if (!camera || !world || !device) return 0;
  const View v = CameraView(m_globals);
  const size_t budget =
      m_tileBudget.For(*world, *camera, graphics->GetScreenWidth(), graphics->GetScreenHeight(), v.scale.x,
                       device->CopyBytesUsedLately());
  if (budget > 0) device->SetCopyBudget(budget);
  return budget;
}

size_t LevelRenderer::UploadTilesAhead() {
  CameraManager* camera = m_globals ? m_globals->GetCamera() : nullptr;
  Welt* world = m_globals ? m_globals->GetWelt() : nullptr;
  if (!camera || !world || (m_host && !m_host->IsRunning())) return 0;
  const ViewRect from = camera->GetView();
  ViewRect to = camera->GetTargetView();
  if (Worm* next = m_host ? m_host->GetUpcomingWorm() : nullptr)
    if (const Vector2* at = next->GetPosition()) to = camera->TargetViewAround(*at);
  if (!(from.width > 0.0f) || !(from.height > 0.0f)) return 0;
  // In steps of half the view or less, so that no tile along the way is stepped over, over
  // four views' widths of the way at most: the rest waits for the views nearer it.
  const float along = std::max({std::fabs(to.x - from.x) / from.width, std::fabs(to.y - from.y) / from.height,
                                std::fabs(to.width - from.width) / from.width,
                                std::fabs(to.height - from.height) / from.height});
  if (!(along >= 1.0f / 64.0f)) return 0;
  constexpr int32_t kMostSteps = 8;
  const int32_t steps = int32_t(std::min(1024.0f, std::ceil(along * 2.0f)));
  size_t budget = kTileBytesUploadedAhead, uploaded = 0;
  for (int32_t i = 1; i <= std::min(steps, kMostSteps); ++i) {
    const float f = float(i) / float(steps);
    const ViewRect v{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f,
                     from.width + (to.width - from.width) * f, from.height + (to.height - from.height) * f};
    Vector2 offset, scale;
    camera->GetViewTransformOf(v, offset, scale);
    uploaded += world->UploadTilesAhead(offset, scale, m_backgroundDivisor, budget);
  }
  return uploaded;
}

bool LevelRenderer::CoversWholePicture() {
  if (!m_globals || !m_globals->GetWelt() || (m_host && !m_host->IsRoundStarted())) return false;
  SpriteRenderer* renderer = Renderer(m_context);
  if (!renderer) return false;
  KeyWriter key(m_context, m_globals, renderer);
  m_coverPromised = ReducedBackgroundDivisor(key) > 1;
  m_coverClearKey = key.ClearKey();
  return m_coverPromised;
}

int32_t LevelRenderer::ReducedBackgroundDivisor(const KeyWriter& key) const {
  APIGraphics* graphics = m_context->graphics;
  platform::GraphicsDevice* device = graphics ? graphics->GetDevice() : nullptr;
  PostEffectLibrary* effects = m_globals->GetPostEffects();
  float focal = 0.0f, blur = 0.0f;
  std::u16string extra;
  float clearKey = 0.0f;
  // Only into the effects' picture, whose depth of field takes its key from the picture.
  if (!device || !effects || !device->RenderTarget() || !effects->KeyInPicture(extra, clearKey) ||
      !effects->DepthOfField(focal, blur))
    return 1;
  const float backgroundKey = key.KeyOf(RenderExtra::kBackgroundLayers);
  if (backgroundKey < 0.0f) return 1;
  const float share = std::fabs(backgroundKey - focal) * blur;
  // Stepped down, the quarter size takes over where the half size would be.
  float quarterFrom = m_quarterBackgroundFrom;
  if (effects->DrawStep() >= 1 && m_halfBackgroundFrom > 0.0f &&
      (quarterFrom <= 0.0f || m_halfBackgroundFrom < quarterFrom))
    quarterFrom = m_halfBackgroundFrom;
  if (quarterFrom > 0.0f && share >= quarterFrom) return 4;
  if (m_halfBackgroundFrom > 0.0f && share >= m_halfBackgroundFrom) return 2;
  return 1;
}

bool LevelRenderer::DrawReducedBackground(SpriteRenderer& renderer, KeyWriter& key,
                                          const std::function<void()>& draw) {
  const int32_t divisor = ReducedBackgroundDivisor(key);
  if (divisor == 1) return false;
  APIGraphics* graphics = m_context->graphics;
  platform::GraphicsDevice* device = graphics->GetDevice();
  const int32_t screenW = int32_t(graphics->GetScreenWidth()), screenH = int32_t(graphics->GetScreenHeight());
  const int32_t w = (screenW + divisor - 1) / divisor, h = (screenH + divisor - 1) / divisor;
  if (!m_reducedBackground || m_reducedBackground->Width() != w || m_reducedBackground->Height() != h)
    m_reducedBackground = std::make_unique<platform::Texture>(w, h, 1, platform::kUsageRenderTarget);
  platform::Texture* capture = device->RenderTarget();
  renderer.End();
  if (!device->SetRenderTarget(m_reducedBackground.get())) {
    device->SetRenderTarget(capture);
    renderer.Begin(SpriteRenderer::kAlphaBlend);
    return false;
  }
  // The scene keeps its screen coordinates on the smaller picture.
  device->SetDrawingArea(screenW, screenH);
  device->Clear(platform::kClearTarget, uint32_t(std::lround(key.ClearKey() * 255.0f)) << 24 | 0x808080u,
                1.0f, 0);
  renderer.Begin(SpriteRenderer::kAlphaBlend);
  draw();
  renderer.End();
  // Stretched over the captured picture as it is, keys and all, except where the game layers
  // will paint over it whole: those write their own key there, unless they keep the alpha
  // under them, which must then be the background's.
  const Welt* world = m_globals->GetWelt();
  const ScreenCover* hidden =
      world && key.KeyOf(RenderExtra::kGameLayers) >= 0.0f ? world->GameLayersCover() : nullptr;
  key.Off();
  device->SetRenderTarget(capture);
  const Rect reduced{0, 0, w, h}, screen{0, 0, screenW, screenH};
  if (Succeeded(renderer.Begin(0))) {
    if (hidden && hidden->AnyHidden()) {
      const PlacedPicture stretched{
          reduced, {0.0f, 0.0f}, {float(screenW) / float(w), float(screenH) / float(h)}};
      DrawShowing(renderer, m_reducedBackground.get(), stretched, hidden, kWhite);
    } else {
      renderer.DrawRect(m_reducedBackground.get(), &reduced, &screen, SpriteRenderer::kStretch,
                        SpriteRenderer::kStretch, kWhite);
    }
    renderer.End();
  }
  renderer.Begin(SpriteRenderer::kAlphaBlend);
  m_backgroundDivisor = divisor;
  return true;
}

bool LevelRenderer::RenderForEffect(const std::u16string& name) {
  if (!m_globals || (m_host && !m_host->IsRoundStarted())) return false;
  RenderExtraListe* extras = m_globals->GetRenderExtraListe();
  const RenderExtra* extra = extras ? extras->Find(&name) : nullptr;
  if (!extra) return false;
  SpriteRenderer* renderer = Renderer(m_context);
  if (!renderer || !Succeeded(renderer->Begin(SpriteRenderer::kAlphaBlend))) return false;
  const View v = CameraView(m_globals);
  Welt* world = m_globals->GetWelt();
  // Tiles about to be drawn that must be unpacked first are unpacked beside the drawing.
  if (world) world->UnpackNearTiles(v.offset, v.scale);
  PartikelListe* particles = m_globals->GetPartikelListe();
  WasserManager* water = m_globals->GetWasserManager();
  bool drew = false;
  auto add = [&](bool d) { drew = d || drew; };
  if (world) add(world->DrawBackgroundTinted(v.offset, v.scale));
  if (world) add(world->DrawBackgroundAnimations(v.offset, v.scale));
  if (particles) add(particles->RenderExtra(v.offset, v.scale, kDepthBehind));
  if (water) add(water->DrawForEffect(v.offset, v.scale, kDepthBehind));
  if (KraftfeldListe* fields = m_globals->GetKraftfeldListe()) add(fields->RenderExtra(v.offset, v.scale));
  if (world) add(world->DrawGameLayersTinted(v.offset, v.scale));
  if (world) add(world->DrawGameLayerAnimations(v.offset, v.scale));
  if (particles) add(particles->RenderExtra(v.offset, v.scale, kDepthBetween));
  if (water) add(water->DrawForEffect(v.offset, v.scale, kDepthBetween));
  if (WormManager* worms = m_globals->GetWormManager()) add(worms->RenderExtra(v.offset, v.scale));
  if (particles) add(particles->RenderExtra(v.offset, v.scale, kDepthFront));
  if (TeleporterListe* gates = m_globals->GetTeleporterListe()) add(gates->RenderExtra(v.offset, v.scale));
  if (WaffenSet* weapons = m_globals->GetWaffenSet()) add(weapons->DrawAimAll(v.offset, v.scale));
  if (world) add(world->DrawForegroundTinted(v.offset, v.scale));
  if (world) add(world->DrawForegroundAnimations(v.offset, v.scale));
  if (water) add(water->DrawForEffect(v.offset, v.scale, kDepthFront));
  renderer->End();
  // Only colour counts as drawn, so an extra that nothing glows in is skipped; but an extra
  // drawn always (the sun's silhouette) means its black occluders over the cleared sky, and
  // without clouds that is all it holds.
  return drew || extra->RendersAlways();
}

void LevelRenderer::RenderOverlay() {
  if (!m_globals || !m_host || !m_host->IsRoundStarted() || !m_host->IsRunning() || !m_host->GetActiveWorm())
    return;
  SpriteRenderer* renderer = Renderer(m_context);
  if (!renderer || !Succeeded(renderer->Begin(SpriteRenderer::kAlphaBlend))) return;
  const View v = CameraView(m_globals);
  if (WormManager* worms = m_globals->GetWormManager()) {
    // The labels of the worms on the screen stay whole on it and clear of the HUD.
    if (m_hud)
      worms->SetLabelView({0, 0, m_hud->ScreenWidth(), m_hud->ScreenHeight()}, m_hud->LabelKeepOut());
    worms->DrawWorms(v.offset, v.scale, kWhite, 2);
  }
  if (m_hud) m_hud->DrawOverlay();
  renderer->End();
}
