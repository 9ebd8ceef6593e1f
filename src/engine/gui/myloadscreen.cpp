// The loading screen: its description, the picture area, the progress bar and the borders.
#include "engine/gui/myloadscreen.h"

#include <memory>
#include <string>

#include "engine/core/apicontext.h"
#include "engine/data/kvnode.h"
#include "engine/data/searchpath.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "platform/numeric.h"
#include "platform/stage.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// Passed as the colour of every stretched picture drawn here, including the full bar.
constexpr Argb kWhite = 0xFFFFFFFF;
// The colour the target is cleared to before each frame, only when "CLEAR_SCREEN" is on.
constexpr Argb kClearColour = 0xFF646464;

// An absent value gives an empty string, so a key with too few values still yields a file or part
// name.
std::u16string ValueText(const KVNode& node, unsigned index) {
  const KVValue* value = node.GetValue(index);
  return value ? value->Text() : std::u16string();
}

// Four numbers; missing ones are 0. Pixel rectangles are of a 1024 x 768 picture.
RectF ReadRect(const KVNode& node, bool pixels) {
  // Worked example: pixel values 512 384 1024 768 give the fractions 0.5 0.5 1 1.
  double v[4] = {0.0, 0.0, 0.0, 0.0};
  for (unsigned i = 0; i < 4; ++i)
    if (const KVValue* value = node.GetValue(i)) v[i] = value->AsDouble();
  if (pixels) {
    v[0] /= 1024.0;
    v[1] /= 768.0;
    v[2] /= 1024.0;
    v[3] /= 768.0;
  }
  return {float(v[0]), float(v[1]), float(v[2]), float(v[3])};
}

// False, with nothing drawn, for a missing part or a part without a texture; the picture is
// stretched on both axes to fill `dst`.
bool DrawStretched(SpriteRenderer* sprites, const TexturPart* part, const Rect& dst) {
  if (!part || !part->texture) return false;
  return sprites->DrawRectTex(part, &dst, SpriteRenderer::kStretch, SpriteRenderer::kStretch, kWhite);
}

}  // namespace

// The description is read before OnResetDevice, because "RENDER_2_TEXTURE" decides there whether a
// capture texture is made.
MyLoadScreen::MyLoadScreen(const KVNode* description, const DataArchive* archive, APIGraphics* graphics)
    : m_graphics(graphics ? graphics : APIContext::Get()->graphics) {
  if (m_graphics) m_graphics->RegisterResetObjekt(this);
  if (description) ReadDescription(*description, archive);
  OnResetDevice();
}

// OnLostDevice puts back a render target still saved by BeginRenderToTexture before the capture is
// destroyed.
MyLoadScreen::~MyLoadScreen() {
  if (m_graphics) m_graphics->UnregisterResetObjekt(this);
  OnLostDevice();
}

void MyLoadScreen::ReadDescription(const KVNode& description, const DataArchive* archive) {
  // Without a texture cache every picture stays null and is simply not drawn.
  TexturDefCache* cache = m_graphics ? m_graphics->GetTexturDefCache() : nullptr;
  const KVNode* searchNode = description.GetChild(0, u"SEARCHPATH");
  // Built even from a null node, but used only when the node is present.
  const SearchPath searchPath(searchNode);
  // Without "SEARCHPATH" the file names are looked up alone.
  const SearchPath* folders = searchNode ? &searchPath : nullptr;

  // Decoded where first drawn: the borders show only on screens wider or taller than 4:3.
  auto part = [&](const std::u16string& file, const std::u16string* name) -> const TexturPart* {
    return cache ? cache->Get(TexturRequest{&file, folders, name, archive, true}) : nullptr;
  };
  // The keys of one image: the named part of a definition file, then (winning) the whole
  // image. A key that is present sets the image even when it cannot be found.
  auto image = [&](const char16_t* indirect, const char16_t* direct, const TexturPart*& out) {
    // The indirect key holds the definition file in value 0 and the part name in value 1; the
    // direct key is read after it, so it overrides.
    if (const KVNode* node = description.GetChild(0, indirect)) {
      const std::u16string name = ValueText(*node, 1);
      out = part(ValueText(*node, 0), &name);
    }
    if (const KVNode* node = description.GetChild(0, direct)) out = part(ValueText(*node, 0), nullptr);
  };
  auto rect = [&](const char16_t* fractions, const char16_t* pixels, RectF& out) {
    // The pixel key is read second, so it wins when both are present.
    if (const KVNode* node = description.GetChild(0, fractions)) out = ReadRect(*node, false);
    if (const KVNode* node = description.GetChild(0, pixels)) out = ReadRect(*node, true);
  };
  auto flag = [&](const char16_t* key, bool& out) {
    // Only a key that is present changes the default; any nonzero integer turns the flag on.
    if (const KVValue* value = description.Find(key)) out = value->AsInt() != 0;
  };

  image(u"SPLASH_TEXTUR_INDIREKT", u"SPLASH_TEXTUR_DIREKT", m_splash);
  // One file in value 0 and four part names in values 1 to 4, stored in the order left, right,
  // top, bottom.
  if (const KVNode* node = description.GetChild(0, u"SPLASH_TEXTUR_INDIREKT_BORDERS")) {
    const std::u16string file = ValueText(*node, 0);
    for (unsigned i = 0; i < 4; ++i) {
      const std::u16string name = ValueText(*node, i + 1);
      m_borders[i] = part(file, &name);
    }
  }
  rect(u"SPLASH_RECT_VERH", u"SPLASH_RECT_DIR", m_splashRect);
  image(u"LADEBALKEN_VOLL_INDIREKT", u"LADEBALKEN_VOLL_DIREKT", m_barFull);
  image(u"LADEBALKEN_LEER_INDIREKT", u"LADEBALKEN_LEER_DIREKT", m_barEmpty);
  rect(u"LADEBALKEN_RECT_VERH", u"LADEBALKEN_RECT_DIR", m_barRect);
  image(u"COPYRIGHT_INDIREKT", u"COPYRIGHT_DIREKT", m_notice);
  rect(u"COPYRIGHT_RECT_VERH", u"COPYRIGHT_RECT_DIR", m_noticeRect);
  flag(u"RENDER_2_TEXTURE", m_renderToTexture);
  if (const KVValue* value = description.Find(u"BACK_COLOR")) m_backColour = platform::WToUL16(value->Text());
  flag(u"CLEAR_SCREEN", m_clearScreen);
  flag(u"USE_BORDERS", m_useBorders);
  description.Read(u"MAXIMUM", m_maximum);
}

void MyLoadScreen::OnResetDevice() {
  // Ready by default, so a screen that does not render to a texture reports a ready capture.
  m_captureReady = true;
  if (!m_renderToTexture || !m_graphics) return;
  const int32_t w = int32_t(m_graphics->GetScreenWidth()), h = int32_t(m_graphics->GetScreenHeight());
  // With a zero screen size no capture is made; Render then skips the backdrop and
  // BeginRenderToTexture does nothing.
  if (w <= 0 || h <= 0) {
    m_captureReady = false;
    return;
  }
  // One level at the screen size, usable as a render target; it replaces any earlier capture.
  m_capture = std::make_unique<platform::Texture>(w, h, 1, platform::kUsageRenderTarget);
}

void MyLoadScreen::OnLostDevice() {
  // A capture still bound as the target is given back first.
  if (m_savedTargetHeld) EndRenderToTexture();
  m_capture.reset();
}

void MyLoadScreen::BeginRenderToTexture() {
  // A second Begin without an End is ignored, so the saved target is never overwritten by the
  // capture itself.
  if (!m_renderToTexture || !m_captureReady || !m_capture || m_savedTargetHeld) return;
  platform::GraphicsDevice* device = m_graphics ? m_graphics->GetDevice() : nullptr;
  if (!device) return;
  m_savedTarget = device->RenderTarget();
  m_savedTargetHeld = true;
  device->SetRenderTarget(m_capture.get());
}

// The held flag is cleared even without a device, so a later Begin can run again.
void MyLoadScreen::EndRenderToTexture() {
  if (!m_savedTargetHeld) return;
  if (platform::GraphicsDevice* device = m_graphics ? m_graphics->GetDevice() : nullptr)
    device->SetRenderTarget(m_savedTarget);
  m_savedTarget = nullptr;
  m_savedTargetHeld = false;
}

// Worked example: 1920 x 1080 gives s = 1.40625 and 1440 <= 1920, so o = 240 and the area is {240,
// 0, 1680, 1080}; 1024 x 1024 gives 1365 > 1024, so s = 1, o = 128 and the area is {0, 128, 1024,
// 896}.
Rect MyLoadScreen::PictureArea(int32_t width, int32_t height, bool useBorders) {
  if (!useBorders) return {0, 0, width, height};
  const float W = float(width), H = float(height);
  float s = H / 768.0f;
  if (s * 1024.0f <= W) {
    const float o = W * 0.5f - s * 1024.0f * 0.5f;
    return {platform::TruncToInt(o), 0, platform::TruncToInt(W - o), height};
  }
  s = W / 1024.0f;
  const float o = H * 0.5f - s * 768.0f * 0.5f;
  return {0, platform::TruncToInt(o), width, platform::TruncToInt(H - o)};
}

// Worked example: in the area {240, 0, 1680, 1080} a left fraction of 0.5 lands at 240 + 1440 *
// 0.5 = 960.
Rect MyLoadScreen::Place(const RectF& r, const Rect& area) {
  const float L = float(area.left), T = float(area.top), w = float(area.Width()), h = float(area.Height());
  return {platform::TruncToInt(L + w * r.left), platform::TruncToInt(T + h * r.top),
          platform::TruncToInt(L + w * r.right), platform::TruncToInt(T + h * r.bottom)};
}

void MyLoadScreen::DrawBorders(int32_t width, int32_t height) {
  SpriteRenderer* sprites = m_graphics->GetSpriteRenderer();
  const float W = float(width), H = float(height);
  const float s = H / 768.0f;
  // A missing border part leaves its border out. Each border image keeps its proportions
  // and ends at the picture area, reaching past the screen's edge when the strip is narrow.
  // Strips of no width: the picture fills the screen and the borders would lie beside it.
  if (BorderStrip(width, height) <= 0) return;
  if (s * 1024.0f <= W) {
    const float o = W * 0.5f - s * 1024.0f * 0.5f;
    const TexturPart* left = m_borders[0];
    const TexturPart* right = m_borders[1];
    // The left border sets the scale when it has a height, otherwise the right one, so both sides
    // share one scale.
    const TexturPart* scaleFrom = left && left->GetHeight() > 0 ? left : right;
    if (!scaleFrom || scaleFrom->GetHeight() <= 0) return;
    const float k = H / float(scaleFrom->GetHeight());
    Rect leftStrip{0, 0, platform::TruncToInt(o), height};
    Rect rightStrip{platform::TruncToInt(W - o), 0, width, height};
    if (left) {
      const float wanted = float(left->GetWidth()) * k;
      // Worked example: at 1920 x 1080 the strip is 240 wide; a 200 x 768 border scaled by 1080 /
      // 768 wants 281.25, so the strip starts at -41 and still ends at 240.
      if (float(leftStrip.Width()) < wanted) leftStrip.left = platform::TruncToInt(-(wanted - o));
      DrawStretched(sprites, left, leftStrip);
    }
    if (right) {
      const float wanted = float(right->GetWidth()) * k;
      const float strip = float(rightStrip.Width());
      // The right strip grows past the screen's right edge by the amount it lacks, keeping its
      // inner edge at the picture area.
      if (strip < wanted) rightStrip.right = platform::TruncToInt(W + (wanted - strip));
      DrawStretched(sprites, right, rightStrip);
    }
    return;
  }
  // The taller-than-4:3 case: the top and bottom borders scale by the screen width and keep their
  // inner edges at the picture area.
  const float o = H * 0.5f - (W / 1024.0f) * 768.0f * 0.5f;
  const TexturPart* top = m_borders[2];
  const TexturPart* bottom = m_borders[3];
  const TexturPart* scaleFrom = top && top->GetWidth() > 0 ? top : bottom;
  if (!scaleFrom || scaleFrom->GetWidth() <= 0) return;
  const float k = W / float(scaleFrom->GetWidth());
  Rect topStrip{0, 0, width, platform::TruncToInt(o)};
  Rect bottomStrip{0, platform::TruncToInt(H - o), width, height};
  if (top) {
    const float wanted = float(top->GetHeight()) * k;
    if (float(topStrip.Height()) < wanted) topStrip.top = platform::TruncToInt(-(wanted - o));
    DrawStretched(sprites, top, topStrip);
  }
  if (bottom) {
    const float wanted = float(bottom->GetHeight()) * k;
    const float strip = float(bottomStrip.Height());
    if (strip < wanted) bottomStrip.bottom = platform::TruncToInt(H + (wanted - strip));
    DrawStretched(sprites, bottom, bottomStrip);
  }
}

// Uses the same offset as PictureArea, so a 1024 x 768 screen gives 512 - 512 = 0 and no borders.
int32_t MyLoadScreen::BorderStrip(int32_t width, int32_t height) {
  const float W = float(width), H = float(height);
  const float s = H / 768.0f;
  if (s * 1024.0f <= W) return platform::TruncToInt(W * 0.5f - s * 1024.0f * 0.5f);
  return platform::TruncToInt(H * 0.5f - (W / 1024.0f) * 768.0f * 0.5f);
}

template <typename Fn>
void MyLoadScreen::ForEachPicture(Fn&& fn) const {
  // Border parts are visited whether or not borders are in use; parts without a texture are
  // skipped.
  for (const TexturPart* part :
       {m_splash, m_barFull, m_barEmpty, m_notice, m_borders[0], m_borders[1], m_borders[2], m_borders[3]})
    if (part && part->texture) fn(part);
}

void MyLoadScreen::ReleasePictures() {
  // Nothing is released while the capture is bound as the render target.
  if (m_savedTargetHeld) return;
  TexturDefCache* cache = m_graphics ? m_graphics->GetTexturDefCache() : nullptr;
  if (cache) ForEachPicture([cache](const TexturPart* part) { cache->Release(part); });
  if (m_capture) m_capture->DropGpu();
}

bool MyLoadScreen::PicturesReleased() const {
  // True as soon as any one picture is released, not only when all of them are.
  bool released = false;
  ForEachPicture([&released](const TexturPart* part) { released = released || part->texture->IsReleased(); });
  return released;
}

void MyLoadScreen::ReadPicturesAhead() const {
  TexturDefCache* cache = m_graphics ? m_graphics->GetTexturDefCache() : nullptr;
  if (!cache) return;
  for (const TexturPart* part : {m_splash, m_barEmpty, m_barFull, m_notice})
    if (part) cache->ReadAhead(part);
  // Borders are read only when they will be drawn: borders on and a strip wider than 0 at the
  // current size.
  if (!m_useBorders ||
      BorderStrip(int32_t(m_graphics->GetScreenWidth()), int32_t(m_graphics->GetScreenHeight())) <= 0)
    return;
  for (const TexturPart* part : m_borders)
    if (part) cache->ReadAhead(part);
}

void MyLoadScreen::Render() {
  platform::GraphicsDevice* device = m_graphics ? m_graphics->GetDevice() : nullptr;
  SpriteRenderer* sprites = m_graphics ? m_graphics->GetSpriteRenderer() : nullptr;
  if (!device || !sprites) return;
  // Pictures released after an earlier loading, by this screen or another over the same
  // images, are read again.
  if (TexturDefCache* cache = m_graphics->GetTexturDefCache())
    ForEachPicture([cache](const TexturPart* part) {
      // This runs before the scene begins, so released pictures are restored before anything is
      // drawn.
      if (part->texture && part->texture->IsReleased()) cache->Restore(part);
    });
  // Cleared outside BeginScene and before the backdrop, which covers the whole screen when
  // captured.
  if (m_clearScreen) device->Clear(platform::kClearTarget | platform::kClearZBuffer, kClearColour, 1.0f, 0);
  device->BeginScene();
  sprites->Begin(SpriteRenderer::kAlphaBlend);

  if (m_renderToTexture && m_captureReady && m_capture) {
    const Rect& screen = m_graphics->GetScreenRect();
    const Vector2 origin(0.0f, 0.0f);
    // The captured frame is drawn first, over the whole screen and tinted with the back colour, so
    // everything else lies on top of it.
    sprites->DrawTransformed(m_capture.get(), &screen, nullptr, nullptr, 0.0, &origin, m_backColour);
  }

  const int32_t width = int32_t(m_graphics->GetScreenWidth()),
                height = int32_t(m_graphics->GetScreenHeight());
  if (m_useBorders) DrawBorders(width, height);
  const Rect area = PictureArea(width, height, m_useBorders);

  DrawStretched(sprites, m_splash, Place(m_splashRect, area));
  const Rect bar = Place(m_barRect, area);
  DrawStretched(sprites, m_barEmpty, bar);
  // Without a maximum there is no fraction to show.
  if (m_barFull && m_barFull->texture && m_maximum != 0.0) {
    // Worked example: with a bar from 0.1 to 0.9 in an area 1440 wide at 240 and f = 0.5, the full
    // bar ends at 240 + 1440 * 0.5 = 960; the source is cut to the same fraction, so the image is
    // cropped, not squeezed.
    const double f = m_progress / m_maximum;
    Rect full = bar;
    const double left = m_barRect.left, right = m_barRect.right;
    full.right = platform::TruncToInt(double(area.left) + double(area.Width()) * (left + (right - left) * f));
    Rect source = m_barFull->rect;
    source.right = source.left + platform::TruncToInt(double(source.Width()) * f);
    sprites->DrawRect(m_barFull->texture, &source, &full, SpriteRenderer::kStretch, SpriteRenderer::kStretch,
                      kWhite);
  }
  DrawStretched(sprites, m_notice, Place(m_noticeRect, area));

  sprites->End();
  device->EndScene();
  device->Present();
  // Reported only after the frame has been presented.
  platform::ReportStage("loading");
}

void MyLoadScreen::Advance(double step) {
  // Events are taken before drawing; the frame drawn shows the progress from before this step.
  platform::PumpMessages();
  Render();
  Count(step);
}

void MyLoadScreen::Count(double step) {
  m_progress += step;
  // The upper bound is applied first, so a negative maximum leaves the progress at 0: for a
  // maximum of -5 it is set to -5, then raised to 0.
  if (m_progress > m_maximum) m_progress = m_maximum;
  if (m_progress < 0.0) m_progress = 0.0;
}
