// The main page.
#include "frontend/screens/menu_main.h"

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/textstyle.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/menuresources.h"
#include "platform/numeric.h"

namespace {

constexpr double kOwn = MenuElementSpec::kOwn;

// Reference positions on the backdrop; the first button is smaller and a little further in.
constexpr MenuElementSpec kElements[] = {
    {Menu_Main::kCampaignButton, u"START_SINGLE_BUTTON", Menu::kNoSprite, Menu::kNoSprite, 130, 180, 200, 50},
    {Menu_Main::kFreeGameButton, u"START_MULTI_BUTTON", Menu::kNoSprite, Menu::kNoSprite, 120, 265, 230, 75},
    {Menu_Main::kTeamsButton, u"EDIT_TEAMS", Menu::kNoSprite, Menu::kNoSprite, 120, 350, 230, 75},
    {Menu_Main::kHelpButton, u"HILFE_BUTTON", Menu::kNoSprite, Menu::kNoSprite, 120, 440, 230, 75},
    {Menu_Main::kOptionsButton, u"OPTIONEN_BUTTON", Menu::kNoSprite, Menu::kNoSprite, 120, 530, 230, 75},
    {Menu_Main::kCreditsButton, u"CREDITS_BUTTON", Menu::kNoSprite, Menu::kNoSprite, 120, 620, 230, 75},
    {Menu_Main::kExitButton, u"__EXIT_BUTTON__", kButtonX, kButtonXM, 954, 16, kOwn, kOwn},
};

}  // namespace

Menu_Main::Menu_Main(int32_t id, MainMenu* scene) : Menu(id, scene) {}

int32_t Menu_Main::TargetOf(int32_t elementId) {
  switch (elementId) {
    case kCampaignButton:
      return kCampaign;
    case kFreeGameButton:
      return kFreeGame;
    case kTeamsButton:
      return kTeamManager;
    case kHelpButton:
      return kHelp;
    case kOptionsButton:
      return kOptions;
    case kCreditsButton:
      return kCredits;
    default:
      return -1;
  }
}

void Menu_Main::BuildGUI() {
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  const MenuLayout layout = ComputeMenuLayout(W, H);
  GUIElement* root = MakeElement(kRoot, u"MAINMENU", kBgMainmenu, kNoSprite,
                                 layout.Place(0.0, 0.0, layout.width, layout.height), kCentreBoth);
  SetRoot(root);
  AddElements(root, layout, kElements, 65.0, 65.0);
}

void Menu_Main::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  if (!m_globals || !m_graphics) return;
  FontManager* fonts = m_graphics->GetFontManager();
  const ColorF fade = FadeColour();
  const Argb fadeArgb = PackRounded(fade);
  const Rect r = rect->ToCorners();
  const GUIElementId& id = element->GetId();
  const bool hovered = element == GetHoveredElement();
  // The hover look fades in over the normal one while the element keeps its fade record.
  const GUIFadeRecord* record = id.value2 >= 0 ? FindFadeRecord(element) : nullptr;
  if (record) {
    DrawSprite(id.value1, r, fadeArgb);
    const double level = record->level;
    const ColorF over{1.0f, 1.0f, 1.0f, float(platform::TruncToInt(255.0 * level)) / 255.0f};
    DrawSprite(id.value2, r,
               PackRounded({over.r * fade.r, over.g * fade.g, over.b * fade.b, over.a * fade.a}));
  } else {
    const int32_t sprite = hovered && id.value2 >= 0 ? id.value2 : id.value1;
    if (sprite >= 0) DrawSprite(sprite, r, fadeArgb);
  }
  if (id.id == kRoot) {
    // The title at the top of the backdrop, where its title panel is.
    const std::u16string title = Text(id.text);
    Rect area = r;
    DrawLabel(&title, &area);
    return;
  }
  // The exit button is its own sign: its label would cover the cross.
  if (id.id == kExitButton) return;
  if (!fonts) return;
  TextStyle style = hovered ? m_globals->GetTextStyle(3) : m_globals->GetTextStyle(2);
  if (record)
    style = TextStyle::Lerp(m_globals->GetTextStyle(2), m_globals->GetTextStyle(3), float(record->level));
  style = TextStyle::Modulate(style, fadeArgb);
  Argb colour = style.colour.ToArgb();
  if (id.id == kCampaignButton && (hovered || record)) colour = kCampaignHover;
  const Argb second = style.secondColour.ToArgb();
  const std::u16string text = Text(id.text);
  Rect area = r;
  constexpr uint32_t kFormat = kDtCenter | kDtVCenter | kDtSingleLine | kDtNoClip;
  const int font = m_fonts[kFontButton];
  if (style.flags[0])
    fonts->DrawTextHalo(font, &text, &area, style.parameters[0], int(style.parameters[1]),
                        int(style.parameters[2]), kFormat, second);
  if (style.flags[1]) {
    Rect shadow{area.left + int32_t(style.offset.x), area.top + int32_t(style.offset.y),
                area.right + int32_t(style.offset.x), area.bottom + int32_t(style.offset.y)};
    fonts->DrawText(font, &text, &shadow, kFormat, second);
  }
  fonts->DrawText(font, &text, &area, kFormat, colour);
}

void Menu_Main::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled) return;
  if (!HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  const int32_t id = hit->GetId().id;
  if (id == kExitButton) {
    if (m_context) m_context->running = false;
  } else if (const int32_t target = TargetOf(id); target >= 0) {
    SetNextScreen(target, 0, 0, true);
  } else {
    return;
  }
  PlayClick();
}
