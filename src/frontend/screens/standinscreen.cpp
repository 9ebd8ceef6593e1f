// A screen's stand-in: backdrop, title and the way back.
#include "frontend/screens/standinscreen.h"

#include "engine/graphics/apigraphics.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/menuresources.h"

namespace {

constexpr int kKeyEscape = 0x01;

}  // namespace

StandInScreen::StandInScreen(int32_t id, MainMenu* scene, const Look& look) : Menu(id, scene), m_look(look) {}

// Without a graphics object, the layout is computed for 1024 by 768. The root covers the whole
// layout, and its title is centred both ways.
void StandInScreen::BuildGUI() {
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  const MenuLayout layout = ComputeMenuLayout(W, H);
  GUIElement* root = MakeElement(m_look.rootId, m_look.title, m_look.background, kNoSprite,
                                 layout.Place(0.0, 0.0, layout.width, layout.height), kCentreBoth);
  SetRoot(root);
  const TexturPart* back = GetMenuSpriteNeu(m_look.backSprite);
  // The back button takes its sprite's size, or 65 by 65 when that sprite is not found.
  const double bw = back ? back->GetWidth() : 65.0, bh = back ? back->GetHeight() : 65.0;
  // Children are placed relative to the backdrop's corner.
  MenuLayout local = layout;
  local.left = local.top = 0.0;
  const Rect relative = local.Place(m_look.backX, m_look.backY, bw, bh);
  // The hover sprite is the one after the button's sprite; a negative sprite index leaves the
  // button with none.
  root->AddChild(MakeElement(m_look.backId, u"__ZURÜCK_BUTTON__", m_look.backSprite,
                             m_look.backSprite >= 0 ? m_look.backSprite + 1 : kNoSprite, relative));
}

// An element shows its hover sprite while hovered, if it has one, and otherwise its own sprite,
// both faded by the screen's fade colour.
void StandInScreen::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  const Argb fade = PackRounded(FadeColour());
  const Rect r = rect->ToCorners();
  const int32_t sprite = element->GetId().value1, hover = element->GetId().value2;
  if (element == GetHoveredElement() && hover >= 0)
    DrawSprite(hover, r, fade);
  else if (sprite >= 0)
    DrawSprite(sprite, r, fade);
  if (element->GetId().id == m_look.rootId) {
    // The title at the top of the backdrop, where the backdrops have their title panel.
    const std::u16string title = Text(m_look.title);
    Rect area = r;
    DrawLabel(&title, &area);
  }
}

// Only a click on the back button leads anywhere; every other click is ignored.
void StandInScreen::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit || hit->GetId().id != m_look.backId) return;
  PlayClick();
  GoBack();
}

void StandInScreen::OnKeyDown(const InputState* state) {
  // Escape is checked without HandleInput, so it leads back whenever the screen is active.
  if (m_active && state && state->keyboard.WasKeyPressed(kKeyEscape)) GoBack();
}

// The target is the look's backTo screen, where -1 means the previous one.
void StandInScreen::GoBack() { SetNextScreen(m_look.backTo, 0, 0, true); }
