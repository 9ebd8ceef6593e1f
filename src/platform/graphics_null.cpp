// The Null graphics backend: no window and no GPU. Clears fill CPU buffers, quads are
// recorded for tests to assert what was drawn.
#include <algorithm>

#include "platform/effect_backend.h"
#include "platform/graphics.h"
#include "platform/graphics_hooks.h"

namespace platform {

namespace {

// Holds pixels only on the CPU, either in a back buffer or in the current render target texture;
// sprite draws change no pixel and are kept as DrawRecords in call order until ClearRecordedDraws.
class NullDevice final : public GraphicsDevice {
 public:
  // The back buffer takes its memory when first cleared or read: a device nothing draws on
  // (a battle without a screen) never fills it.
  NullDevice(int32_t width, int32_t height)
      : GraphicsDevice(width, height), m_width(width), m_height(height) {}

  Backend Kind() const override { return Backend::Null; }

  // With kClearAlpha but not kClearTarget, only the top byte of each pixel is replaced and colour
  // is kept: 0x00123456 cleared with 0x80FFFFFF becomes 0x80123456. With neither flag nothing
  // changes; depth and stencil values are ignored.
  void Clear(uint32_t flags, uint32_t argb, float, uint32_t) override {
    if (flags & kClearAlpha && !(flags & kClearTarget)) {
      auto opaque = [&](uint32_t& p) { p = (p & 0x00FFFFFFu) | (argb & 0xFF000000u); };
      if (m_target)
        std::for_each(m_target->MutablePixels(),
                      m_target->MutablePixels() + size_t(m_target->Width()) * m_target->Height(), opaque);
      else
        std::for_each(BackBuffer().begin(), BackBuffer().end(), opaque);
      return;
    }
    if (!(flags & kClearTarget)) return;
    if (m_target) {
      std::fill(m_target->MutablePixels(),
                m_target->MutablePixels() + size_t(m_target->Width()) * m_target->Height(), argb);
    } else {
      std::fill(BackBuffer().begin(), BackBuffer().end(), argb);
    }
  }

  // Turning m_showOpaque off makes ReadPixels return the back buffer's alpha bytes as stored until
  // it is set again.
  bool Present() override {
    m_showOpaque = false;
    return true;
  }

  // A target's pixels are copied as they are; only a back buffer copy is forced opaque, and
  // reading it makes the buffer if it does not exist yet.
  std::vector<uint32_t> ReadPixels() override {
    if (m_target)
      return std::vector<uint32_t>(
          m_target->MutablePixels(),
          m_target->MutablePixels() + size_t(m_target->Width()) * m_target->Height());
    std::vector<uint32_t> pixels = BackBuffer();
    if (m_showOpaque)
      for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
  }

  // A refused texture leaves the current target in place; null goes back to the back buffer. Any
  // switch resets the area sizes to 0 and drops the clip.
  bool SetRenderTarget(Texture* target) override {
    if (target && (!target->IsRenderTarget() || RenderTargetsRefused())) return false;
    m_target = target;
    m_areaWidth = m_areaHeight = 0;
    m_clipped = false;
    return true;
  }

  // Unequal sizes return false before any pixel is written.
  bool CopyRenderTarget(Texture* from, Texture* to) override {
    if (!from || !to || !from->IsRenderTarget() || !to->IsRenderTarget()) return false;
    if (from->Width() != to->Width() || from->Height() != to->Height()) return false;
    const uint32_t* source = from->MutablePixels();
    std::copy(source, source + size_t(from->Width()) * from->Height(), to->MutablePixels());
    return true;
  }

  // Copies the top-left block the size of to, row by row with each texture's own stride: from
  // 64x64 into 16x8 copies 16 pixels from each of rows 0 to 7.
  bool CopyRenderTargetCorner(Texture* from, Texture* to) override {
    if (!from || !to || !from->IsRenderTarget() || !to->IsRenderTarget()) return false;
    if (to->Width() > from->Width() || to->Height() > from->Height()) return false;
    const uint32_t* source = from->MutablePixels();
    uint32_t* target = to->MutablePixels();
    for (int32_t y = 0; y < to->Height(); ++y)
      std::copy(source + size_t(y) * size_t(from->Width()),
                source + size_t(y) * size_t(from->Width()) + to->Width(),
                target + size_t(y) * size_t(to->Width()));
    return true;
  }

  void DrawSpriteQuads(Texture* texture, const SpriteQuad* quads, size_t count,
                       const DrawState& state) override {
    // Every quad gets its own record, with pass -1 marking it as drawn outside an effect.
    for (size_t i = 0; i < count; ++i) Record(texture, quads[i], state, false, -1);
  }

  void DrawPreTransformedQuad(Texture* texture, const SpriteQuad& quad, const DrawState& state,
                              int effectPass) override {
    Record(texture, quad, state, true, effectPass);
  }

  // The effect is handed m_passSource so that the texture it names for its pass reaches Record.
  std::unique_ptr<Effect> CreateEffect(const EffectDescription& description, std::string* error) override {
    return CreateNullEffect(description, error, &m_passSource);
  }

  const std::vector<DrawRecord>& RecordedDraws() const override { return m_draws; }
  // The source texture of the effect pass begun now, as its effect tells it.
  const Texture* m_passSource = nullptr;
  void ClearRecordedDraws() override { m_draws.clear(); }

 protected:
  // Freeing the buffer means the next BackBuffer call remakes it at the new size as opaque black;
  // earlier contents are lost.
  bool ResetBackBuffer(int32_t width, int32_t height) override {
    m_width = width;
    m_height = height;
    m_backBuffer.clear();
    m_backBuffer.shrink_to_fit();
    return true;
  }

 private:
  void Record(const Texture* texture, const SpriteQuad& quad, const DrawState& state, bool preTransformed,
              int pass) {
    DrawRecord r;
    r.texture = texture;
    r.source = quad.source;
    // Where the corners land on the target: pixel edges for sprites, pixel centres for
    // pre-transformed quads.
    const float sx = float(TargetWidth()) / float(AreaWidth()),
                sy = float(TargetHeight()) / float(AreaHeight());
    const float edge = preTransformed ? 0.5f : 0.0f;
    // With an area of 320 on a 640 target, sx is 2: a sprite corner at x 10 lands on 20, a
    // pre-transformed corner at 10 on (10.5 * 2) - 0.5 = 20.5.
    for (int i = 0; i < 4; ++i)
      r.corners[i] = sx == 1.0f && sy == 1.0f
                         ? Vector2(quad.v[i].x, quad.v[i].y)
                         : Vector2((quad.v[i].x + edge) * sx - edge, (quad.v[i].y + edge) * sy - edge);
    // Only the first vertex's colour is kept.
    r.colour = quad.v[0].colour;
    r.blend = state.blend;
    r.alphaTest = state.alphaTest;
    r.preTransformed = preTransformed;
    r.effectPass = pass;
    r.target = m_target;
    // Sprites and pre-transformed quads outside a pass keep the record's default passSource.
    if (preTransformed && pass >= 0) r.passSource = m_passSource;
    // texMax is the largest u and v over the four vertices, starting from the record's default.
    for (const QuadVertex& v : quad.v) {
      r.texMax.x = std::max(r.texMax.x, v.u);
      r.texMax.y = std::max(r.texMax.y, v.v);
    }
    if (m_clipped) {
      r.clipped = true;
      r.clip = m_clip;
      // A quad wholly outside the clip changes no pixel: it is not recorded.
      float left = quad.v[0].x, right = left, top = quad.v[0].y, bottom = top;
      for (const QuadVertex& c : quad.v) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
      }
      // The test uses the quad's own coordinates and treats touching as outside: with clip left
      // 10, a quad spanning x 0 to 10 is dropped.
      if (right <= float(m_clip.left) || left >= float(m_clip.right) || bottom <= float(m_clip.top) ||
          top >= float(m_clip.bottom))
        return;
    }
    m_draws.push_back(r);
  }

  // Opaque black until drawn.
  std::vector<uint32_t>& BackBuffer() {
    // Made only when empty, as width times height pixels of 0xFF000000.
    if (m_backBuffer.empty()) m_backBuffer.assign(size_t(m_width) * size_t(m_height), 0xFF000000u);
    return m_backBuffer;
  }

  int32_t m_width, m_height;
  std::vector<uint32_t> m_backBuffer;
  std::vector<DrawRecord> m_draws;
};

}  // namespace

std::unique_ptr<GraphicsDevice> GraphicsDevice::CreateNull(int32_t width, int32_t height) {
  // A zero or negative side gives no device.
  if (width <= 0 || height <= 0) return nullptr;
  return std::unique_ptr<GraphicsDevice>(new NullDevice(width, height));
}

}  // namespace platform
