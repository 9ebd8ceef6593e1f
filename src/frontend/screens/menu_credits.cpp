// The credits.
#include "frontend/screens/menu_credits.h"

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/sprache.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/textstyle.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/menuresources.h"
#include "frontend/screens/screendraw.h"

namespace {

// Key code that OnKeyDown tests with WasKeyPressed to leave for the main page.
constexpr int kKeyEscape = 0x01;

}  // namespace

Menu_Credits::Menu_Credits(MainMenu* scene) : Menu(kCredits, scene) {}

// With no context or no language object the name is empty, matches none of the three names, and
// gives the English picture. A matched language whose sprite GetMenuSpriteNeu cannot find also
// gives English, so a missing French picture still shows a backdrop.
int32_t Menu_Credits::BackdropSprite() const {
  const std::u16string active =
      m_context && m_context->language ? m_context->language->GetActiveLanguageName() : std::u16string();
  int32_t own = kBgCreditsEng;
  if (active == u"DEUTSCH")
    own = kBgCreditsGer;
  else if (active == u"RUSSISCH")
    own = kBgCreditsRus;
  else if (active == u"FRANZ\u00D6SISCH")
    own = kBgCreditsFra;
  // A language without a picture of its own shows the English one.
  return GetMenuSpriteNeu(own) ? own : kBgCreditsEng;
}

void Menu_Credits::BuildGUI() {
  // Without graphics the layout falls back to a 1024 by 768 screen.
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  const MenuLayout layout = ComputeMenuLayout(W, H);
  // The root takes its size and first sprite from the German picture. DrawElement replaces the
  // sprite with the current language's one on every draw, but does not resize the root.
  const TexturPart* backdrop = GetMenuSpriteNeu(kBgCreditsGer);
  GUIElement* root = MakeElement(kRoot, u"CREDITSMENU", kBgCreditsGer, kNoSprite,
                                 layout.Place(0.0, 0.0, backdrop ? backdrop->GetWidth() : layout.width,
                                              backdrop ? backdrop->GetHeight() : layout.height),
                                 kCentreBoth);
  SetRoot(root);
  // Children are placed from the root's corner, not the screen's, so the layout's offset is
  // cleared.
  MenuLayout local = layout;
  local.left = local.top = 0.0;
  const TexturPart* back = GetMenuSpriteNeu(kButtonBack);
  root->AddChild(
      MakeElement(kBackButton, u"__ZURÜCK_BUTTON__", kButtonBack, kButtonBackM,
                  local.Place(954, 16, back ? back->GetWidth() : 65.0, back ? back->GetHeight() : 65.0)));
}

void Menu_Credits::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  if (!m_globals || !m_graphics) return;
  const Rect r = rect->ToCorners();
  const int32_t id = element->GetId().id;
  // The picture follows the language each time it is drawn.
  if (id == kRoot) element->GetId().value1 = BackdropSprite();
  DrawElementSprites(element, r);
  if (id == kRoot) {
    const std::u16string title = Text(element->GetId().text);
    Rect area = r;
    DrawLabel(&title, &area);
  }
  // The back button is its own sign: its label would cover the arrow.
}

void Menu_Credits::OnLeftButtonDown(const InputState* state) {
  // Only a hit on the back button acts, and only while the screen is active, takes input and
  // HandleInput accepts the state.
  if (!m_active || !m_inputEnabled || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit || hit->GetId().id != kBackButton) return;
  SetNextScreen(kMain, 0, 0, true);
  PlayClick();
}

void Menu_Credits::OnKeyDown(const InputState* state) {
  // Unlike the click, Escape plays no click sound.
  if (m_active && m_inputEnabled && state && state->keyboard.WasKeyPressed(kKeyEscape))
    SetNextScreen(kMain, 0, 0, true);
}
