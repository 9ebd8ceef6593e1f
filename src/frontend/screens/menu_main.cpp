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
// The question over the page, in the frame of the window the set-ups show when no team is
// there; its holder's children are placed from the holder's corner.
constexpr MenuElementSpec kQuitHolderRow = {
    Menu_Main::kQuitHolder, nullptr, Menu::kNoSprite, Menu::kNoSprite, 324, 191, 379, 413};
constexpr MenuElementSpec kQuitCloseRow = {
    Menu_Main::kQuitClose, nullptr, kButtonXBorder, kButtonXBorderM, 657, 172, kOwn, kOwn};
constexpr MenuElementSpec kQuitRows[] = {
    {Menu_Main::kQuitHeadline, u"QUIT_HEADLINE", Menu::kNoSprite, Menu::kNoSprite, 63, 28, 250, 46},
    {Menu_Main::kQuitText, u"QUIT_QUESTION", Menu::kNoSprite, Menu::kNoSprite, 24, 96, 331, 110},
    {Menu_Main::kQuitConfirm, u"QUIT_CONFIRM", kButtonNormal, kButtonNormalM, 83, 230, kOwn, kOwn},
    {Menu_Main::kQuitStay, u"QUIT_STAY", kButtonNormal, kButtonNormalM, 83, 290, kOwn, kOwn},
};

}  // namespace

Menu_Main::Menu_Main(int32_t id, MainMenu* scene) : Menu(id, scene) {}

// Collects the backdrop and then, for each row of kElements, its normal and hover sprites where
// set. As the rows stand, only the exit button has any, so the list is kBgMainmenu, kButtonX,
// kButtonXM. The quit window's rows are left out.
std::vector<int32_t> Menu_Main::FirstSprites() {
  std::vector<int32_t> sprites{kBgMainmenu};
  for (const MenuElementSpec& spec : kElements)
    for (int32_t sprite : {spec.sprite, spec.hover})
      if (sprite != kNoSprite) sprites.push_back(sprite);
  return sprites;
}

// Maps the six page buttons to their screens. Every other id gives -1, including the root, the
// exit button and each element of the quit window, and OnLeftButtonDown takes -1 as no screen to
// open.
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
  // The quit window covers the whole layout with the backdrop of the empty team window. A click
  // anywhere beside the holder therefore lands on the window itself, and OnLeftButtonDown closes
  // the question for it.
  m_quitWindow = MakeElement(
      {kQuitWindow, nullptr, kBgSelectTeamNothingCreated, kNoSprite, 0, 0, layout.width, layout.height},
      layout);
  root->AddChild(m_quitWindow);
  GUIElement* holder = MakeElement(kQuitHolderRow, layout);
  m_quitWindow->AddChild(holder);
  // The close button is a child of the window, not of the holder, so its 657,172 is placed like
  // the window's own rows: just above the holder's top edge, near its right side.
  m_quitWindow->AddChild(MakeElement(kQuitCloseRow, layout, 65.0, 65.0));
  AddElements(holder, layout, kQuitRows, 210.0, 44.0);
  // Built hidden; only the exit button shows it, through AskQuit.
  SetElementVisible(m_quitWindow, false);
}

void Menu_Main::Activate() {
  // Each time the page is entered the question is closed again, so it never shows left over from
  // an earlier visit.
  Menu::Activate();
  AskQuit(false);
}

void Menu_Main::AskQuit(bool shown) { SetElementVisible(m_quitWindow, shown); }

bool Menu_Main::IsQuitAsked() const { return m_quitWindow && IsElementVisible(m_quitWindow); }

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
  // With a fade record both looks are drawn: the normal sprite, then the hover sprite over it. The
  // hover sprite's alpha is the record's level cut to whole 1/255 steps and then scaled by the
  // fade colour. A level of 0.5 gives trunc(127.5) = 127, so an alpha of 127/255.
  if (record) {
    DrawSprite(id.value1, r, fadeArgb);
    const double level = record->level;
    const ColorF over{1.0f, 1.0f, 1.0f, float(platform::TruncToInt(255.0 * level)) / 255.0f};
    DrawSprite(id.value2, r,
               PackRounded({over.r * fade.r, over.g * fade.g, over.b * fade.b, over.a * fade.a}));
  } else {
    // Without a record, the hover sprite replaces the normal one only while the element is hovered
    // and has one. A negative id draws no sprite at all.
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
  if (id.id == kExitButton || id.id == kQuitWindow || id.id == kQuitHolder || id.id == kQuitClose) return;
  if (!fonts) return;
  // Text style 2 is the normal look and 3 the hovered one. During a hover fade the style is
  // blended between them by the same level as the sprites.
  TextStyle style = hovered ? m_globals->GetTextStyle(3) : m_globals->GetTextStyle(2);
  if (record)
    style = TextStyle::Lerp(m_globals->GetTextStyle(2), m_globals->GetTextStyle(3), float(record->level));
  style = TextStyle::Modulate(style, fadeArgb);
  Argb colour = style.colour.ToArgb();
  // The campaign button alone gets a fixed highlight colour for its text, whenever it is hovered
  // or still fading.
  if (id.id == kCampaignButton && (hovered || record)) colour = kCampaignHover;
  const Argb second = style.secondColour.ToArgb();
  const std::u16string text = Text(id.text);
  Rect area = r;
  uint32_t format = kDtCenter | kDtVCenter | kDtSingleLine | kDtNoClip;
  int font = m_fonts[kFontButton];
  // The question is the only text allowed to wrap over several lines. It and its two answers use
  // the scaled text font instead of the button font.
  if (id.id == kQuitText) {
    format = kDtCenter | kDtVCenter | kDtWordBreak;
    font = m_fonts[kFontTextScaled];
  } else if (id.id == kQuitConfirm || id.id == kQuitStay) {
    font = m_fonts[kFontTextScaled];
  }
  if (style.flags[0])
    fonts->DrawTextHalo(font, &text, &area, style.parameters[0], int(style.parameters[1]),
                        int(style.parameters[2]), format, second);
  // The shadow is the same text shifted by the style's offset, in the second colour. It is drawn
  // before the main text so that the main text lies over it.
  if (style.flags[1]) {
    Rect shadow{area.left + int32_t(style.offset.x), area.top + int32_t(style.offset.y),
                area.right + int32_t(style.offset.x), area.bottom + int32_t(style.offset.y)};
    fonts->DrawText(font, &text, &shadow, format, second);
  }
  fonts->DrawText(font, &text, &area, format, colour);
}

void Menu_Main::OnLeftButtonDown(const InputState* state) {
  // Clicks count only while the page is active and taking input, and only when HandleInput accepts
  // them; the hovered element is the one hit.
  if (!m_active || !m_inputEnabled) return;
  if (!HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  const int32_t id = hit->GetId().id;
  switch (id) {
    case kExitButton:
      AskQuit(true);
      break;
    case kQuitConfirm:
      if (m_context) m_context->running = false;
      break;
    case kQuitWindow:
    case kQuitClose:
    case kQuitStay:
      AskQuit(false);
      break;
    default:
      // A page button opens its screen only while the question is hidden. Clicks on the question's
      // headline, text or holder, and on page buttons while the window is open, return here
      // without a click sound.
      if (const int32_t target = TargetOf(id); target >= 0 && !IsQuitAsked()) {
        SetNextScreen(target, 0, 0, true);
        break;
      }
      return;
  }
  PlayClick();
}

void Menu_Main::OnKeyDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state) return;
  // Escape matters only while the question shows, and then it only closes it; on the bare page it
  // does nothing.
  if (IsQuitAsked() && state->keyboard.WasKeyPressed(kKeyEscape)) AskQuit(false);
}
