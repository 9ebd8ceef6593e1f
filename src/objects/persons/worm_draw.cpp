// Worm drawing: the body with its team-coloured layer, the crosshair with the charge, the
// label with name, health and afflictions, and the arrow over the worm whose turn it is.
#include <algorithm>
#include <cmath>

#include "engine/animation/animation.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/spriterenderer.h"
#include "engine/graphics/texturdefcache.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "objects/weapon/waffe.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/setting/renderextra.h"

namespace {

constexpr double kDegToRad = 0.01745329238474369;

// Looks up the context's graphics first and falls back to APIGraphics::Get() when the globals,
// their context or its graphics is null, then returns that graphics' sprite renderer, or null when
// no graphics is found.
SpriteRenderer* Renderer(const MyGlobals* globals) {
  APIContext* context = globals ? globals->GetContext() : nullptr;
  APIGraphics* graphics = context && context->graphics ? context->graphics : APIGraphics::Get();
  return graphics ? graphics->GetSpriteRenderer() : nullptr;
}

// Uses the same lookup as Renderer, but returns the graphics itself.
APIGraphics* Graphics(const MyGlobals* globals) {
  APIContext* context = globals ? globals->GetContext() : nullptr;
  return context && context->graphics ? context->graphics : APIGraphics::Get();
}

// Uses the same lookup as Renderer, but returns the font manager.
FontManager* Fonts(const MyGlobals* globals) {
  APIContext* context = globals ? globals->GetContext() : nullptr;
  APIGraphics* graphics = context && context->graphics ? context->graphics : APIGraphics::Get();
  return graphics ? graphics->GetFontManager() : nullptr;
}

// Takes the 8-bit channel that starts at bit shift; the colour loops use shift 0, 8, 16 and 24, so
// alpha is included.
uint32_t Channel(Argb c, int shift) { return (c >> shift) & 0xFFu; }

// Multiplies two colours channel by channel and scales back to 0..255 with rounding: 0x80 times
// 0xFF gives (128·255 + 127) / 255 = 128, and 0x80 times 0x80 gives 64.
Argb Modulate(Argb a, Argb b) {
  Argb out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((Channel(a, shift) * Channel(b, shift) + 127) / 255) << shift;
  return out;
}

// Blends each channel, alpha included, from a at t = 0 to b at t = 1, then rounds and clamps to
// 0..255; a channel going from 0x00 to 0xFF at t = 0.4 gives 102.
Argb Lerp(Argb a, Argb b, double t) {
  Argb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double v = Channel(a, shift) + (double(Channel(b, shift)) - Channel(a, shift)) * t;
    out |= uint32_t(std::clamp(platform::TruncToInt(v + 0.5), 0, 255)) << shift;
  }
  return out;
}

// Gives an empty string when the globals, context or language is missing, or when GetText returns
// null, so a missing key blanks its part of the label.
std::u16string Text(const MyGlobals* globals, const char16_t* key) {
  APIContext* context = globals ? globals->GetContext() : nullptr;
  const Sprache* language = context ? context->language.get() : nullptr;
  const std::u16string* text = language ? language->GetText(key) : nullptr;
  return text ? *text : std::u16string();
}

// A count of -1 is shown as the infinity sign instead of a number.
std::u16string RoundsText(int32_t rounds) {
  return rounds == -1 ? std::u16string(u"\u221e") : platform::FormatW(u"%d", rounds);
}

}  // namespace

// Returns true if at least one layer was drawn; false when the worm is skipped, there is no
// renderer, or neither layer has a usable frame.
bool Worm::DrawSprites(const Vector2& offset, const Vector2& zoom, Argb colour, bool tint) {
  if (status == 2 || !IsVisible()) return false;
  SpriteRenderer* renderer = Renderer(m_globals);
  if (!renderer) return false;
  const Vector2 pos = Pos();
  const Vector2 size = Size();
  // A negative scale mirrors the frame, and the placement and centre below use the same sign.
  const float side = m_facingRight ? 1.0f : -1.0f;
  // Only a thrown worm rotates; fmod keeps the angle within one turn before it is converted to
  // radians.
  const double rotation = m_state == kThrown ? std::fmod(GetAngle(), 360.0) * kDegToRad : 0.0;
  bool drawn = false;
  auto draw = [&](const Animation* animation, Argb c) {
    const AnimationFrame* frame = animation ? animation->GetCurrentFrame() : nullptr;
    if (!frame || !frame->texture) return;
    const float fw = float(frame->rect.right - frame->rect.left);
    const float fh = float(frame->rect.bottom - frame->rect.top);
    // A zero-width or zero-height frame would divide by zero in the scale, so it is skipped.
    if (fw == 0.0f || fh == 0.0f) return;
    // Stretches the frame to the worm's size times the zoom: size.x 20 on a 40-pixel frame at zoom
    // 2 gives scale.x 1, or -1 when the worm faces left.
    const Vector2 scale(side * size.x / fw * zoom.x, (size.y / fh) * zoom.y);
    // The frame's left edge (its right edge when mirrored) and top, on the screen.
    const Vector2 place((pos.x - side * size.x / 2.0f) * zoom.x + offset.x,
                        (pos.y - size.y + 1.5f) * zoom.y + offset.y);
    // The rotation centre is half the scaled size, measured from the place point, so a thrown worm
    // turns about its middle.
    const Vector2 centre(side * size.x / 2.0f * zoom.x, size.y / 2.0f * zoom.y);
    // The draw call comes first, so it runs even after an earlier layer has set drawn.
    drawn =
        renderer->DrawTransformedTex(frame->texture, &frame->rect, &scale, &centre, rotation, &place, c) ||
        drawn;
  };
  // The team's layer first, under the body's outlines and skin.
  draw(m_current2, tint ? Modulate(colour, GetColour()) : colour);
  // The body itself is never modulated, so with tint false both layers share the one colour, as
  // DrawRenderExtra uses.
  draw(m_current, colour);
  return drawn;
}

// Draws nothing unless this is the turn's worm and it can fire, or it holds a weapon that fires
// continuously.
bool Worm::DrawAim(const Vector2& offset, const Vector2& zoom, Argb colour) {
  if (!m_isCurrent || status == 2) return false;
  if (!(CanFireWeapon() || (m_weapon && m_weapon->FiresContinuously()))) return false;
  SpriteRenderer* renderer = Renderer(m_globals);
  const Animation* crosshair = m_animations[kAnimFadenkreuz].get();
  const AnimationFrame* frame = crosshair ? crosshair->GetCurrentFrame() : nullptr;
  if (!renderer || !frame || !frame->texture) return false;

  const double angle = m_aimAngle * kDegToRad;
  // The reach is scaled by zoom.x on both axes; it is 150 without globals. At angle 0, facing
  // right, with reach 150 and zoom 2, the crosshair sits 300 pixels right of the shot point.
  const float reach = float(zoom.x * (m_globals ? m_globals->GetCrosshairDistance() : 150.0));
  Vector2 direction(float(std::cos(angle)), float(std::sin(angle)));
  if (!m_facingRight) direction.x = -direction.x;
  direction *= reach;
  Vector2 shot = m_eigenschaften.shotPos;
  if (!m_facingRight) shot.x = -shot.x;
  const Vector2 from((Pos().x + shot.x) * zoom.x + offset.x, (Pos().y + shot.y) * zoom.y + offset.y);
  const int32_t fw = frame->rect.right - frame->rect.left;
  const int32_t fh = frame->rect.bottom - frame->rect.top;
  // Each crosshair is drawn at the frame's own pixel size, centred on the point, so it does not
  // grow with the zoom.
  auto drawCrosshair = [&](const Vector2& at) {
    const Rect dst{platform::TruncToInt(at.x) - fw / 2, platform::TruncToInt(at.y) - fh / 2,
                   platform::TruncToInt(at.x) - fw / 2 + fw, platform::TruncToInt(at.y) - fh / 2 + fh};
    return renderer->DrawRect(frame->texture->texture, &frame->rect, &dst, SpriteRenderer::kStretch,
                              SpriteRenderer::kStretch, colour);
  };
  bool drawn = drawCrosshair(from + direction);

  // There are n = zoom.x·100 trail steps, and only the first n·m_strength of them are drawn. Step
  // i sits at t² of the reach with t = i/n, so the dots crowd near the worm, and its size grows
  // from 10 toward fw − 10. At zoom 1 and strength 0.5, 50 dots are drawn; the last lies at a
  // quarter of the reach with size (fw − 20)·0.25 + 10.
  if (m_weapon->Charges() && m_strength > 0.0 && m_chargeTexture) {
    const int32_t n = platform::TruncToInt(zoom.x * 100.0);
    for (int32_t i = 1; n > 0 && i <= n * m_strength; ++i) {
      const double t = double(i) / n;
      const int32_t side = platform::TruncToInt((fw - 20) * t * t + 10.0);
      const Vector2 at = from + direction * float(t * t);
      // Only the plain white draw gets the gradient, blending the two fixed colours by t⁴, so the
      // second one shows only near full reach; any other colour is used flat.
      const Argb c = colour == 0xFFFFFFFF ? Lerp(0x10FF0000, 0x3000FF00, t * t * t * t) : colour;
      const Rect dst{platform::TruncToInt(at.x) - side / 2, platform::TruncToInt(at.y) - side / 2,
                     platform::TruncToInt(at.x) - side / 2 + side,
                     platform::TruncToInt(at.y) - side / 2 + side};
      drawn = renderer->DrawRectTex(m_chargeTexture, &dst, SpriteRenderer::kStretch, SpriteRenderer::kStretch,
                                    c) ||
              drawn;
    }
  }
  // The second crosshair marks the chosen world target, and only once m_targetReady is set.
  if (m_weapon->NeedsTarget() && m_targetReady)
    drawn = drawCrosshair(Vector2(m_target.x * zoom.x + offset.x, m_target.y * zoom.y + offset.y)) || drawn;
  return drawn;
}

std::u16string Worm::LabelText() const {
  const double health = GetHealth();
  // A dying worm's health runs below zero; its label stops at 0.
  const double shown = std::max(0.0, health == std::floor(health) ? health : health + 1.0);
  // Fractional health rounds up before truncation: 12.3 shows 13, 12 shows 12, and −0.5 or −1.5
  // show 0.
  std::u16string text = GetName() + u"\n" + platform::FormatW(u"%d", platform::TruncToInt(shown));
  // The poison line shows the amount as a negative number, followed by the rounds left.
  if (poisonPerRound > 0.0)
    text += u"\n" + Text(m_globals, u"VERGIFTET") +
            platform::FormatW(u"%d", -platform::TruncToInt(poisonPerRound)) + u" " +
            Text(m_globals, u"VERGIFTET_ANZ_RUNDEN") + u" " + RoundsText(poisonRoundsLeft);
  if (healingPerRound > 0.0)
    text += u"\n" + Text(m_globals, u"HEILUNG") +
            platform::FormatW(u"%d", platform::TruncToInt(healingPerRound)) + u" " +
            Text(m_globals, u"HEILUNG_ANZ_RUNDEN") + u" " + RoundsText(healingRoundsLeft);
  return text;
}

namespace {

// The label's measures on the screen: a small box, a few pixels over the worm's head.
constexpr int32_t kLabelPadX = 6;
constexpr int32_t kLabelPadY = 1;
constexpr int32_t kLabelGap = 6;
constexpr int32_t kLabelBorder = 8;
// How much of the team's colour the tag's face takes.
constexpr double kLabelShade = 0.4;
// Room over the name for the weapon in hand, and the picture's size in it.
constexpr int32_t kMarkerRoom = 28;
// DrawLabel centres the picture vertically in kMarkerRoom, leaving (28 − 22) / 2 = 3 pixels above
// it.
constexpr int32_t kMarkerWidth = 40, kMarkerHeight = 22;

}  // namespace

// Fills box in screen pixels and returns true only for a worm with status 0, whose label the
// manager's mode shows, when fonts and globals exist. Without a manager, every label is shown.
bool Worm::LabelBox(const Vector2& offset, const Vector2& zoom, Rect& box) {
  if (status != 0) return false;
  WormManager* manager = Manager();
  const int32_t mode = manager ? manager->labelMode : WormManager::kAllLabels;
  const Mannschaft* currentTeam = manager ? manager->GetCurrentTeam() : nullptr;
  bool visible = false;
  // FireStep cycles labelMode through five values; a value with no case here leaves the label
  // hidden.
  switch (mode) {
    case WormManager::kAllLabels:
      visible = true;
      break;
    case WormManager::kCurrentTeam:
      visible = m_team && m_team == currentTeam;
      break;
    case WormManager::kOtherTeams:
      // A worm without a team is hidden in this mode only when there is no current team either,
      // since null equals null.
      visible = m_team != currentTeam;
      break;
    case WormManager::kCurrentWorm:
      visible = m_isCurrent;
      break;
    default:
      break;
  }
  FontManager* fonts = Fonts(m_globals);
  if (!visible || !fonts || !m_globals) return false;
  const int32_t font = manager ? manager->LabelFont(fonts, Graphics(m_globals)) : 0;
  const std::u16string text = LabelText();
  // The measured size is kept until the text changes.
  if (text != m_labelText) {
    Rect extent{0, 0, 0, 0};
    // Only a changed text is measured again; the width and height are kept for the box and for
    // DrawLabel's text rectangle.
    fonts->MeasureText(font, text.c_str(), &extent, kDtCenter | kDtNoClip | kDtCalcRect, 0xFF000000);
    m_labelText = text;
    m_labelWidth = extent.right - extent.left;
    m_labelHeight = extent.bottom - extent.top;
  }
  const int32_t x = platform::TruncToInt(Pos().x * zoom.x + offset.x);
  const int32_t top = platform::TruncToInt((Pos().y - Size().y) * zoom.y + offset.y);
  // The box is centred on the worm, with its bottom kLabelGap above the head. With x 200, a label
  // 60 by 30 and head top 100, the box is {164, 62, 236, 94}.
  box = Rect{x - m_labelWidth / 2 - kLabelPadX, top - kLabelGap - m_labelHeight - 2 * kLabelPadY,
             x - m_labelWidth / 2 + m_labelWidth + kLabelPadX, top - kLabelGap};
  // Uses the same condition DrawLabel uses to draw the weapon picture, so the room is there
  // exactly when the picture is.
  if (m_isCurrent && CanFireWeapon()) box.top -= kMarkerRoom;
  return true;
}

void Worm::DrawLabel(const Vector2& offset, const Vector2& zoom) {
  if (status != 0) return;
  WormManager* manager = Manager();
  const float middle = Pos().x * zoom.x + offset.x;
  const float top = (Pos().y - Size().y) * zoom.y + offset.y;
  int32_t labelHeight = 0;
  FontManager* fonts = Fonts(m_globals);
  Rect box{0, 0, 0, 0};
  // labelLift and labelShift move the finished box; the arrow below follows the same offsets.
  if (LabelBox(offset, zoom, box)) {
    box.top -= labelLift;
    box.bottom -= labelLift;
    box.left += labelShift;
    box.right += labelShift;
    Argb textColour = 0xFF000000;
    // The text colour depends on the poison and healing containers rather than the per-round
    // amounts: one fixed colour for both, one for each alone, and black otherwise.
    if (!poison.empty() && !healing.empty())
      textColour = 0xFF7FFFFF;
    else if (!poison.empty())
      textColour = 0xFF7FFF7F;
    else if (!healing.empty())
      textColour = 0xFF7F7FFF;
    const bool marker = m_isCurrent && CanFireWeapon();
    // The text fills the bottom of the box, under any marker room.
    const Rect textRect{box.left, box.bottom - m_labelHeight - 2 * kLabelPadY, box.right, box.bottom};
    // The tag's face is a light shade of the team's colour, so the team reads from its whole
    // tag and the black name stays readable on any team's colour.
    const Argb face = (Lerp(0xFFFFFFFF, GetColour(), kLabelShade) & 0x00FFFFFF) | 0xE0000000;
    // The face keeps the blended RGB but takes a fixed, partly see-through alpha; blending a zero
    // channel with white at 0.4 gives 153.
    m_globals->DrawRectBox(box.left, box.top, box.right, box.bottom, kLabelBorder, face, GetColour(),
                           0x00000000, 0, 0, 0, 0);
    // The weapon in hand, over the name.
    if (SpriteRenderer* renderer = Renderer(m_globals); marker && renderer && m_weapon->GetPreview()) {
      const int32_t middle = (box.left + box.right) / 2;
      const int32_t markerTop = box.top + (kMarkerRoom - kMarkerHeight) / 2;
      const Rect place{middle - kMarkerWidth / 2, markerTop, middle + kMarkerWidth / 2,
                       markerTop + kMarkerHeight};
      renderer->DrawRectTex(m_weapon->GetPreview(), &place, SpriteRenderer::kFit, SpriteRenderer::kFit,
                            0xFFFFFFFF);
    }
    Rect textPlace = textRect;
    // m_labelText now holds the text LabelBox just measured, drawn in the same font.
    fonts->DrawText(manager ? manager->LabelFont(fonts, Graphics(m_globals)) : 0, &m_labelText, &textPlace,
                    kDtCenter | kDtVCenter | kDtNoClip, textColour);
    // A non-zero height tells the arrow code that a label was drawn, including any marker room.
    labelHeight = box.bottom - box.top;
  }

  const bool switching = Turn().IsSwitchOpen() || Turn().IsSwitchAlways();
  const Animation* arrow = switching ? m_switchArrow.get() : m_arrow.get();
  // Only the turn's worm gets an arrow, and none when the manager turns arrows off.
  if (!m_isCurrent || !arrow || (manager && !manager->showArrows)) return;
  const AnimationFrame* frame = arrow->GetCurrentFrame();
  SpriteRenderer* renderer = Renderer(m_globals);
  if (!frame || !frame->texture || !renderer) return;
  const float w = 100.0f * zoom.x, h = 50.0f * zoom.y;
  // Over the label wherever it was moved to, so the two stay together.
  const float x = middle + float(labelHeight > 0 ? labelShift : 0);
  // A few pixels over the label, or 10 over the worm's head without one.
  const float bottom = top - float(labelHeight > 0 ? labelHeight + labelLift + kLabelGap + 4 : 10);
  // With head top 100, labelHeight 60 and no lift, bottom = 100 − 70 = 30, so the 50-pixel arrow
  // spans −20..30 at zoom 1; without a label, it ends at 90.
  const Rect dst{platform::TruncToInt(x - w / 2.0f), platform::TruncToInt(bottom - h),
                 platform::TruncToInt(x + w / 2.0f), platform::TruncToInt(bottom)};
  renderer->DrawRect(frame->texture->texture, &frame->rect, &dst, SpriteRenderer::kStretch,
                     SpriteRenderer::kStretch, GetColour());
}

bool Worm::DrawRenderExtra(const Vector2& offset, const Vector2& zoom) {
  RenderExtraListe* extras = m_globals ? m_globals->GetRenderExtraListe() : nullptr;
  ::RenderExtra* entry = extras ? extras->GetCurrent() : nullptr;
  uint32_t colour = 0;
  // Draws nothing without a current entry, when it has no worm colour, or when that colour's alpha
  // is zero.
  if (!entry || !entry->GetColour(::RenderExtra::kWorms, colour, 0) || (colour >> 24) == 0) return false;
  const bool sprites = DrawSprites(offset, zoom, colour, false);
  const bool aim = DrawAim(offset, zoom, colour);
  // Counts as drawn only if something was drawn and the colour's RGB is not all zero.
  return (sprites || aim) && (colour & 0x00FFFFFF) != 0;
}
