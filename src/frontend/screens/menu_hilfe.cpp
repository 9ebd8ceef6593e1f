// The help screen.
#include "frontend/screens/menu_hilfe.h"

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/textstyle.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/mainmenu.h"
#include "frontend/menuresources.h"
#include "frontend/screens/screendraw.h"
#include "platform/numeric.h"
#include "platform/text.h"

namespace {

// Key code that OnKeyDown tests to go back as the back button does.
constexpr int kKeyEscape = 0x01;

// Marks a width or height that the element takes from its own sprite; AddElements falls back to 65
// by 65 when the sprite is missing.
constexpr double kOwn = MenuElementSpec::kOwn;

// The page counter is as large as the small panel it stands on.
constexpr MenuElementSpec kElements[] = {
    {Menu_Hilfe::kPrevButton, u"", kButtonPrev, kButtonPrevM, 132, 379, kOwn, kOwn},
    {Menu_Hilfe::kPageCounter, u"", Menu::kNoSprite, Menu::kNoSprite, 461, 635, kOwn, kOwn, kPanelSmall},
    {Menu_Hilfe::kNextButton, u"", kButtonNext, kButtonNextM, 825, 379, kOwn, kOwn},
    {Menu_Hilfe::kBackButton, u"__ZURÜCK_BUTTON__", kButtonBack, kButtonBackM, 954, 16, kOwn, kOwn},
};

}  // namespace

// The book is read once, at construction. Without globals it gets no archive and the Arial font
// face.
Menu_Hilfe::Menu_Hilfe(MainMenu* scene) : Menu(kHelp, scene) {
  m_book = std::make_unique<HilfeSeiten>(m_context, m_globals ? m_globals->GetArchive() : nullptr,
                                         m_globals ? m_globals->GetFontFace(0) : std::u16string(u"Arial"));
  m_book->Load(kBookFile);
}

Menu_Hilfe::~Menu_Hilfe() = default;

void Menu_Hilfe::BuildGUI() {
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  const MenuLayout layout = ComputeMenuLayout(W, H);
  // The scale is kept for PageArea and passed to the book after the elements are made.
  m_scale = layout.scale;
  const TexturPart* backdrop = GetMenuSpriteNeu(kBgHelp);
  GUIElement* root = MakeElement(kRoot, u"HILFEMENU", kBgHelp, kNoSprite,
                                 layout.Place(0.0, 0.0, backdrop ? backdrop->GetWidth() : layout.width,
                                              backdrop ? backdrop->GetHeight() : layout.height),
                                 kCentreBoth);
  SetRoot(root);
  AddElements(root, layout, kElements, 65.0, 65.0);
  m_book->SetScale(m_scale);
}

// Without a root the area is empty.
Rect Menu_Hilfe::PageArea() const {
  const GUIElement* root = GetRoot();
  if (!root) return {};
  const GUIRect& r = root->GetRect();
  // At scale 1.5, left is the root's x plus TruncToInt(298.5) = 298 and top is its y plus 219. The
  // area is then 900 wide and 675 high.
  const int32_t left = r.x + platform::TruncToInt(kPageLeft * m_scale);
  const int32_t top = r.y + platform::TruncToInt(kPageTop * m_scale);
  return {left, top, left + platform::TruncToInt(kPageWidth * m_scale),
          top + platform::TruncToInt(kPageHeight * m_scale)};
}

std::u16string Menu_Hilfe::CounterText() const {
  const int32_t count = m_book->PageCount();
  // The current page 2, counted from 0, of 5 pages gives "3 / 5". A book without pages gives "0 /
  // 0".
  return platform::FormatW(u"%d / %d", count > 0 ? m_book->CurrentPage() + 1 : 0, count);
}

void Menu_Hilfe::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  if (!m_globals || !m_graphics) return;
  const Rect r = rect->ToCorners();
  const ColorF fade = FadeColour();
  DrawElementSprites(element, r);
  const int32_t id = element->GetId().id;
  // The root draws its title and then the current page over the backdrop, in the fade colour, and
  // returns before any text style is taken.
  if (id == kRoot) {
    const std::u16string title = Text(element->GetId().text);
    Rect area = r;
    DrawLabel(&title, &area);
    m_book->DrawPage(PageArea(), m_scale, fade);
    return;
  }
  // The back button is its own sign: its label would cover the arrow.
  if (id == kBackButton) return;
  constexpr uint32_t kFormat = kDtCenter | kDtVCenter | kDtNoClip;
  // Style 2 is used for both the counter and the button labels.
  const TextStyle& style = m_globals->GetTextStyle(2);
  if (id == kPageCounter)
    DrawStyledText(m_graphics, m_fonts[kFontTextScaled], CounterText(), r, kFormat, style);
  else
    DrawStyledText(m_graphics, m_fonts[kFontButton], Text(element->GetId().text), r, kFormat, style);
}

void Menu_Hilfe::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  switch (hit->GetId().id) {
    case kPrevButton:
      m_book->StepBack();
      break;
    case kNextButton:
      m_book->NextPage();
      break;
    case kBackButton:
      GoBack();
      break;
    default:
      // A hit on no button returns before the click sound.
      return;
  }
  PlayClick();
}

void Menu_Hilfe::OnKeyDown(const InputState* state) {
  if (m_active && m_inputEnabled && state && state->keyboard.WasKeyPressed(kKeyEscape)) GoBack();
}

void Menu_Hilfe::GoBack() {
  SetNextScreen(kPrevious, 0, 0, true);
  // Menu_Ingame::OpenHelp stopped the battle, so coming back to it sets the level running again.
  // From the main page or the pause screen the level is left as it is.
  if (m_scene && m_scene->GetPreviousId() == kIngame) m_scene->SetLevelRunning(true);
}
