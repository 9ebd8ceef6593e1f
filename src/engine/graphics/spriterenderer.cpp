// The sprite renderer: transformed draws with culling, fill modes and the effect quad.
#include "engine/graphics/spriterenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/graphics/apigraphics.h"
#include "platform/numeric.h"

SpriteRenderer::~SpriteRenderer() = default;

// Fails while the graphics manager has no device yet; calling it again replaces the existing batch
// with a new one.
HResult SpriteRenderer::Init() {
  platform::GraphicsDevice* device = m_graphics->GetDevice();
  if (!device) return kResultFail;
  m_batch = std::make_unique<platform::SpriteBatch>(*device);
  return kResultOk;
}

// Both device hooks pass straight to the batch and do nothing before Init or after Release.
void SpriteRenderer::OnLostDevice() {
  if (m_batch) m_batch->OnLostDevice();
}

void SpriteRenderer::OnResetDevice() {
  if (m_batch) m_batch->OnResetDevice();
}

// After this, sprite-mode Begin and End fail and sprite-mode draws return false until Init runs
// again.
void SpriteRenderer::Release() { m_batch.reset(); }

// The effect is checked first, so effect mode succeeds even when no batch exists.
HResult SpriteRenderer::Begin(uint32_t flags) {
  if (effect) return kResultOk;
  if (!m_batch) return kResultFail;
  return m_batch->Begin(flags) ? kResultOk : kResultFail;
}

HResult SpriteRenderer::End() {
  if (effect) return kResultOk;
  if (!m_batch) return kResultFail;
  return m_batch->End() ? kResultOk : kResultFail;
}

bool SpriteRenderer::DrawTransformed(platform::Texture* texture, const Rect* src, const Vector2* scale,
                                     const Vector2* rotationCentre, double rotation, const Vector2* position,
                                     Argb colour) {
  if (!texture) return false;
  // A null src means the whole texture.
  Rect source = src ? *src : Rect{0, 0, texture->Width(), texture->Height()};
  Vector2 s = scale ? *scale : Vector2(1.0f, 1.0f);
  // Sizes in 64 bits and doubles: extreme rectangles cannot overflow. A mirrored draw
  // (negative scale) reaches just as far as an upright one; without the absolute values a
  // sprite mirrored on both axes, or a tall one mirrored upwards, was culled while still on
  // screen.
  const double w = std::trunc(double(float(int64_t(source.right) - source.left) * s.x));
  // Example: a 64x32 source with scale (-2, 1) gives w = -128 and h = 32, so the margin m is 128.
  // A position at x = -100 is still drawn.
  const double h = std::trunc(double(float(int64_t(source.bottom) - source.top) * s.y));
  const float m = float(std::max(std::fabs(w), std::fabs(h)));
  // Without a position there is no culling at all.
  if (position) {
    float screenW = float(m_graphics->GetScreenWidth());
    float screenH = float(m_graphics->GetScreenHeight());
    if (position->x > screenW + m || position->y > screenH + m || position->x < -m || position->y < -m)
      return false;
  }
  // A zero scale is rejected only after culling; a null scale is never rejected.
  if (scale && (scale->x == 0.0f || scale->y == 0.0f)) return false;

  platform::Matrix matrix =
      platform::Transformation2D(nullptr, 0.0f, scale, rotationCentre, float(rotation), position);
  // In sprite mode each draw sets its own transform on the batch before drawing the untransformed
  // source.
  if (!effect) {
    if (!m_batch) return false;
    m_batch->SetTransform(matrix);
    m_batch->Draw(texture, &source, nullptr, nullptr, colour);
    return true;
  }

  // In effect mode the four corners of the unscaled source are moved by the same matrix and sent
  // as one pretransformed quad (z and rhw are 1).
  platform::GraphicsDevice* device = m_graphics->GetDevice();
  if (!device) return false;
  float texW = float(texture->Width());
  float texH = float(texture->Height());
  // u and v are the source edges as fractions of the texture. Example: source (32, 0, 64, 32) on a
  // 128x64 texture gives u 0.25 to 0.5 and v 0 to 0.5.
  float uL = float(source.left) / texW, vT = float(source.top) / texH;
  float uR = float(source.right) / texW, vB = float(source.bottom) / texH;
  float W = float(int64_t(source.right) - source.left), H = float(int64_t(source.bottom) - source.top);
  // The corners run top-left, top-right, bottom-left, bottom-right. s (i & 1) and t (i >> 1) give
  // each corner's 0/1 position in the quad.
  const Vector2 corners[4] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
  Vector2 moved[4];
  platform::TransformCoordArray(moved, corners, 4, matrix);
  const float us[4] = {uL, uR, uL, uR}, vs[4] = {vT, vT, vB, vB};
  for (int i = 0; i < 4; ++i) {
    platform::QuadVertex& v = m_quad.v[i];
    v.x = moved[i].x;
    v.y = moved[i].y;
    v.z = 1.0f;
    v.rhw = 1.0f;
    v.colour = colour;
    v.u = us[i];
    v.v = vs[i];
    v.s = float(i & 1);
    v.t = float(i >> 1);
  }
  m_quad.source = source;
  // The texture must become the effect's source and the changes must be committed before the quad
  // is drawn, or the pass would read the previous sprite's texture.
  effect->SetSourceTexture(texture);
  effect->CommitChanges();
  device->DrawPreTransformedQuad(texture, m_quad, effect->PassState(), effect->CurrentPass());
  return true;
}

namespace {
// The tile loops run at most this many whole tiles per axis.
constexpr int32_t kMaxTiles = 8192;
}  // namespace

bool SpriteRenderer::DrawRect(platform::Texture* texture, const Rect* src, const Rect* dst, int flagsX,
                              int flagsY, Argb colour) {
  if (!texture || !src || !dst) return false;
  // Sizes and offsets in 64 bits: extreme rectangles cannot overflow.
  const int64_t sW = int64_t(src->right) - src->left, sH = int64_t(src->bottom) - src->top;
  const int64_t dW = int64_t(dst->right) - dst->left, dH = int64_t(dst->bottom) - dst->top;
  // An empty source would divide by zero below (and tile without end).
  if (sW == 0 || sH == 0) return false;
  // The ratios are negative when dst is reversed. Example: a 32-wide source into a 100-wide dst
  // gives rx = 3.125.
  const float rx = float(dW) / float(sW), ry = float(dH) / float(sH);
  const float left = float(dst->left), top = float(dst->top);
  auto draw = [&](const Rect& piece, const Vector2* scale, float x, float y) {
    Vector2 position(x, y);
    return DrawTransformed(texture, &piece, scale, nullptr, 0.0, &position, colour);
  };

  // kPlace on either axis overrides every other bit: the source is drawn unscaled, aligned to the
  // end or else centred. Example: dW = 100 and sW = 32 gives an offset of 68 at the end and 34
  // centred.
  if ((flagsX | flagsY) & kPlace) {
    int64_t ox = (flagsX & kAlignEnd) ? dW - sW : (dW - sW) / 2;
    int64_t oy = (flagsY & kAlignEnd) ? dH - sH : (dH - sH) / 2;
    return draw(*src, nullptr, float(dst->left + ox), float(dst->top + oy));
  }

  // Fit scales both axes by the smaller absolute ratio so the source fits inside dst. The spare
  // room lies only on the other axis, which is aligned by slack. Example: 32x32 into 100x200 gives
  // scale 3.125, and centring moves y down by 50.
  if ((flagsX | flagsY) & kFit) {
    bool flipX = dst->left > dst->right, flipY = dst->top > dst->bottom;
    float arx = std::abs(rx), ary = std::abs(ry);
    bool vertical = ary >= arx;
    Vector2 scale = vertical ? Vector2(arx, arx) : Vector2(ary, ary);
    if (flipX) scale.x = -scale.x;
    if (flipY) scale.y = -scale.y;
    Vector2 pos(left, top);
    // With start alignment an upright axis stays at dst's first edge, and with end alignment a
    // flipped one does. Centring adds half the spare room in either case.
    auto slack = [](int flags, bool flip, int64_t d, int64_t s, float sc, float& p) {
      if (flags & kAlignStart) {
        if (flip) p += float(d) + float(s) * (-sc);
      } else if (flags & kAlignEnd) {
        if (!flip) p += float(d) - float(s) * sc;
      } else {
        p += (float(d) - float(s) * sc) / 2.0f;
      }
    };
    if (vertical)
      slack(flagsY, flipY, dH, sH, scale.y, pos.y);
    else
      slack(flagsX, flipX, dW, sW, scale.x, pos.x);
    return draw(*src, &scale, pos.x, pos.y);
  }

  if ((flagsX & kStretch) && (flagsY & kStretch)) {
    Vector2 scale(rx, ry);
    return draw(*src, &scale, left, top);
  }

  // More tiles than pixels on the largest screen reach nowhere; the loops stay bounded.
  auto tiles = [](float ratio) { return std::clamp(platform::TruncToInt(ratio), -kMaxTiles, kMaxTiles); };
  // Where the cut tile ends: a fraction of the source (of either sign), held to its size.
  auto cut = [](int32_t start, float fraction, int64_t size) {
    const int64_t reach = std::abs(size);
    return int32_t(
        start + std::clamp<int64_t>(platform::TruncToInt64(double(fraction) * double(size)), -reach, reach));
  };
  // The position of tile `index` along an axis, one source size per step.
  auto at = [](float origin, int32_t index, int64_t size) { return origin + float(index) * float(size); };
  Rect cutRight = *src;
  Rect cutBottom = *src;
  // The whole tiles are drawn first, then the cut column on the right, the cut row at the bottom
  // and finally the corner piece. The result is true if any piece escaped culling.
  if ((flagsX & kTile) && (flagsY & kTile)) {
    int32_t nx = tiles(rx), ny = tiles(ry);
    cutRight.right = cut(src->left, rx - float(nx), sW);
    cutBottom.bottom = cut(src->top, ry - float(ny), sH);
    Rect corner = cutRight;
    corner.bottom = cutBottom.bottom;
    bool drew = false;
    for (int32_t i = 0; i < nx; ++i)
      for (int32_t j = 0; j < ny; ++j) drew |= draw(*src, nullptr, at(left, i, sW), at(top, j, sH));
    for (int32_t j = 0; j < ny; ++j) drew |= draw(cutRight, nullptr, at(left, nx, sW), at(top, j, sH));
    for (int32_t i = 0; i < nx; ++i) drew |= draw(cutBottom, nullptr, at(left, i, sW), at(top, ny, sH));
    drew |= draw(corner, nullptr, at(left, nx, sW), at(top, ny, sH));
    return drew;
  }

  // Each tile is stretched across the full width and repeated down the height. The branch below is
  // the same with the axes swapped.
  if ((flagsX & kStretch) && (flagsY & kTile)) {
    Vector2 scale(rx, 1.0f);
    int32_t ny = tiles(ry);
    cutBottom.bottom = cut(src->top, ry - float(ny), sH);
    bool drew = false;
    for (int32_t j = 0; j < ny; ++j) drew |= draw(*src, &scale, left, at(top, j, sH));
    drew |= draw(cutBottom, &scale, left, at(top, ny, sH));
    return drew;
  }

  if ((flagsX & kTile) && (flagsY & kStretch)) {
    Vector2 scale(1.0f, ry);
    int32_t nx = tiles(rx);
    cutRight.right = cut(src->left, rx - float(nx), sW);
    bool drew = false;
    for (int32_t i = 0; i < nx; ++i) drew |= draw(*src, &scale, at(left, i, sW), top);
    drew |= draw(cutRight, &scale, at(left, nx, sW), top);
    return drew;
  }
  // Any other combination, such as stretch on one axis alone or no bits at all, draws nothing.
  return false;
}

// A null pointer to the texture pointer becomes a null texture, so the draw returns false.
bool SpriteRenderer::DrawRectTexPtr(platform::Texture* const* texture, const Rect* src, const Rect* dst,
                                    int flagsX, int flagsY, Argb colour) {
  return DrawRect(texture ? *texture : nullptr, src, dst, flagsX, flagsY, colour);
}

bool SpriteRenderer::DrawRectTex(const TextureRect* part, const Rect* dst, int flagsX, int flagsY,
                                 Argb colour) {
  if (!part || !part->texture) return false;
  return DrawRect(part->texture, &part->rect, dst, flagsX, flagsY, colour);
}

bool SpriteRenderer::DrawTransformedTex(const TextureRect* part, const Rect* src, const Vector2* scale,
                                        const Vector2* rotationCentre, double rotation,
                                        const Vector2* position, Argb colour) {
  if (!part || !part->texture) return false;
  // The src passed in is used, not part->rect, so a null src draws the whole texture.
  return DrawTransformed(part->texture, src, scale, rotationCentre, rotation, position, colour);
}

void SpriteRenderer::ScaleRatio(const Rect* dst, const Rect* src, Vector2* scale, Vector2* origin) {
  if (!dst || !src) return;
  if (scale) {
    // The sizes are differences of 32-bit ints, divided in double and stored as floats. The origin
    // is set independently of the scale.
    double sx = double(dst->right - dst->left) / double(src->right - src->left);
    double sy = double(dst->bottom - dst->top) / double(src->bottom - src->top);
    *scale = Vector2(float(sx), float(sy));
  }
  if (origin) *origin = Vector2(float(dst->left), float(dst->top));
}
