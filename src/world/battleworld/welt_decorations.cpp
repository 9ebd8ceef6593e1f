// The main layer's decorations (plants set on the ground, not part of it): drawn just behind
// the layer, and toppled when a blast reaches them or takes the ground under their foot.
// Nothing of the battle reads them, so they change no outcome.
#include <algorithm>
#include <cmath>

#include "engine/graphics/apigraphics.h"
#include "engine/graphics/spriterenderer.h"
#include "world/battleworld/welt.h"

namespace {

// How long a toppled decoration takes to fall over and fade, in seconds.
constexpr float kFallSeconds = 0.8f;
constexpr double kDegrees = 0.017453292519943295;

// Whether the disc meets the box shrunk by a fifth of its size on each side: the pictures'
// clear margins do not count as a hit.
bool DiscMeetsCore(const Rect& box, const Vector2& centre, double radius) {
  const double w = double(box.right) - box.left, h = double(box.bottom) - box.top;
  const double left = box.left + w * 0.2, right = box.right - w * 0.2;
  const double top = box.top + h * 0.2, bottom = box.bottom - h * 0.2;
  const double dx = std::max({left - centre.x, 0.0, centre.x - right});
  const double dy = std::max({top - centre.y, 0.0, centre.y - bottom});
  return dx * dx + dy * dy <= radius * radius;
}

// The two colours multiplied channel by channel.
Argb Modulate(Argb a, Argb b) {
  Argb out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= (((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) / 255u) << shift;
  return out;
}

}  // namespace

bool Welt::DecorationHasGround(const Landschaft::Decoration& d) const {
  if (!m_main) return false;
  const int32_t x0 = int32_t(std::floor(d.foot.x)), y0 = int32_t(std::floor(d.foot.y));
  const int32_t step = std::max(1, d.footHalf / 3);
  int32_t columns = 0, held = 0;
  for (int32_t x = x0 - d.footHalf; x <= x0 + d.footHalf; x += step) {
    ++columns;
    for (int32_t y = y0 - 3; y <= y0 + 8; ++y)
      if (m_main->IsSolidAt(x, y) || y >= m_rect.bottom) {
        ++held;
        break;
      }
  }
  // Two fifths of its footing still carry it; less, and it goes.
  return held * 5 >= columns * 2;
}

void Welt::BreakDecorations(const Rect& changed, const Vector2* blast, double radius) {
  if (!m_main) return;
  for (Landschaft::Decoration& d : m_main->Decorations()) {
    if (d.fallen >= 0.0f) continue;
    const Rect& b = d.box;
    // Only what the change can reach: its box, or the ground under its foot.
    const int32_t footTop = int32_t(d.foot.y) - 4, footBottom = int32_t(d.foot.y) + 10;
    const bool nearBox =
        b.left < changed.right && changed.left < b.right && b.top < changed.bottom && changed.top < b.bottom;
    const bool nearFoot = int32_t(d.foot.x) - d.footHalf < changed.right &&
                          changed.left < int32_t(d.foot.x) + d.footHalf + 1 && footTop < changed.bottom &&
                          changed.top < footBottom;
    if (!nearBox && !nearFoot) continue;
    const bool hit = blast && nearBox && DiscMeetsCore(b, *blast, radius);
    if (!hit && DecorationHasGround(d)) continue;
    d.fallen = 0.0f;
    // Away from the blast; without one, to the side whose ground went.
    const float from = blast ? blast->x : float(changed.left + changed.right) * 0.5f;
    d.side = d.foot.x >= from ? 1.0f : -1.0f;
  }
}

void Welt::UpdateDecorations(double seconds) {
  if (!m_main || !(seconds > 0.0)) return;
  auto& list = m_main->Decorations();
  for (Landschaft::Decoration& d : list)
    if (d.fallen >= 0.0f) d.fallen += float(seconds);
  std::erase_if(list, [](const Landschaft::Decoration& d) { return d.fallen >= kFallSeconds; });
}

void Welt::DrawDecorations(const Vector2& camera, const Vector2& zoom, Argb colour) {
  if (!m_main || !m_graphics) return;
  SpriteRenderer* renderer = m_graphics->GetSpriteRenderer();
  Vector2 scale, origin;
  if (!renderer || !m_main->ScreenPlacement(camera, zoom, scale, origin)) return;
  for (const Landschaft::Decoration& d : m_main->Decorations()) {
    platform::Texture* texture = d.texture;
    if (!texture) continue;
    const Rect& dest = d.destination;
    const int32_t sw = d.source.right - d.source.left, sh = d.source.bottom - d.source.top;
    if (sw <= 0 || sh <= 0) continue;
    double angle = d.rotation * kDegrees;
    // Where the picture's turning centre lies in the world.
    Vector2 centre(float(dest.left) + d.rotationCentre.x, float(dest.top) + d.rotationCentre.y);
    Vector2 shift(0.0f, 0.0f);
    Argb tint = colour;
    if (d.fallen >= 0.0f) {
      // It tips over about its foot, faster as it goes, and sinks and fades at the end.
      const float t = std::min(d.fallen / kFallSeconds, 1.0f);
      const double tip = double(d.side) * 80.0 * kDegrees * double(t * t);
      const double c = std::cos(tip), s = std::sin(tip);
      const double rx = double(centre.x) - d.foot.x, ry = double(centre.y) - d.foot.y;
      shift = Vector2(float(d.foot.x + rx * c - ry * s - centre.x),
                      float(d.foot.y + rx * s + ry * c - centre.y + 40.0f * t * t));
      angle += tip;
      const float fade = std::clamp((1.0f - t) / 0.4f, 0.0f, 1.0f);
      tint = (Argb(float(colour >> 24) * fade) << 24) | (colour & 0x00FFFFFFu);
    }
    if (texture->IsReleased()) texture->Refill();
    const Vector2 pictureScale(float(dest.right - dest.left) / float(sw) * scale.x,
                               float(dest.bottom - dest.top) / float(sh) * scale.y);
    const Vector2 turn(d.rotationCentre.x * scale.x, d.rotationCentre.y * scale.y);
    const Vector2 at((float(dest.left) + shift.x) * scale.x + origin.x,
                     (float(dest.top) + shift.y) * scale.y + origin.y);
    renderer->DrawTransformed(texture, &d.source, &pictureScale, &turn, angle, &at, Modulate(tint, d.colour));
  }
}
