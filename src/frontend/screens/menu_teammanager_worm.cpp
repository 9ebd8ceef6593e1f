// The member editor.
#include "frontend/screens/menu_teammanager_worm.h"

#include <algorithm>

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/fontmanager.h"
#include "engine/gui/guielement.h"
#include "engine/input/apiinput.h"
#include "frontend/screens/menu_teammanager_team.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/namen.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/numeric.h"
#include "platform/text.h"

namespace {

constexpr double kOwn = MenuElementSpec::kOwn;

// The sliders are as high as their knob.
constexpr MenuElementSpec kElements[] = {
    {Menu_TeamManager_Worm::kHeadline, u"TEAM_MEMBER_SETTINGS_HEADLINE", Menu::kNoSprite, Menu::kNoSprite, 60,
     10, 260, 40},
    {Menu_TeamManager_Worm::kNameField, u"", Menu::kNoSprite, Menu::kNoSprite, 75, 60, 240, 30},
    {Menu_TeamManager_Worm::kNameButton, u"", kButtonEditInput, kButtonEditInputM, 334, 52, kOwn, kOwn},
    {Menu_TeamManager_Worm::kTimeSlider, u"", Menu::kNoSprite, Menu::kNoSprite, 62, 112, 261, kOwn,
     kDraggable},
    {Menu_TeamManager_Worm::kMoreTime, u"", kButtonPrev, kButtonPrevM, 13, 108, kOwn, kOwn},
    {Menu_TeamManager_Worm::kMoreHealth, u"", kButtonNext, kButtonNextM, 332, 108, kOwn, kOwn},
    {Menu_TeamManager_Worm::kSpeedSlider, u"", Menu::kNoSprite, Menu::kNoSprite, 62, 198, 261, kOwn,
     kDraggable},
    {Menu_TeamManager_Worm::kMoreSpeed, u"", kButtonPrev, kButtonPrevM, 13, 192, kOwn, kOwn},
    {Menu_TeamManager_Worm::kMoreSize, u"", kButtonNext, kButtonNextM, 332, 192, kOwn, kOwn},
    {Menu_TeamManager_Worm::kTimeLabel, u"MEHR_ZEIT", Menu::kNoSprite, Menu::kNoSprite, 10, 158, 190, 30},
    {Menu_TeamManager_Worm::kHealthLabel, u"MEHR_LEBEN", Menu::kNoSprite, Menu::kNoSprite, 200, 158, 190, 30},
    {Menu_TeamManager_Worm::kSpeedLabel, u"MEHR_SPEED", Menu::kNoSprite, Menu::kNoSprite, 10, 245, 190, 30},
    {Menu_TeamManager_Worm::kSizeLabel, u"MEHR_SIZE", Menu::kNoSprite, Menu::kNoSprite, 200, 245, 190, 30},
};

constexpr uint32_t kCentred = kDtCenter | kDtVCenter | kDtSingleLine | kDtNoClip;

}  // namespace

Menu_TeamManager_Worm::Menu_TeamManager_Worm(int32_t id, MainMenu* scene, Menu_TeamManager_Team* owner)
    : TeamMenu(id, scene), m_teamEditor(owner) {}

// The worm is stored before the editor is activated or deactivated; passing null goes through this
// class's Deactivate, so name entry also ends.
void Menu_TeamManager_Worm::SetWorm(Worm* worm) {
  m_worm = worm;
  if (worm)
    Activate();
  else
    Deactivate();
}

// Name entry is switched off with the panel, so keys reach no worm's name until a click on the
// name field or its button starts entry again.
void Menu_TeamManager_Worm::Deactivate() {
  Menu::Deactivate();
  m_nameEntry = false;
}

// The root is the kBgTeam3 backdrop placed at the panel's corner in the layout, and every element
// of kElements is added under it at its reference position.
void Menu_TeamManager_Worm::BuildGUI() {
  const MenuLayout layout = Layout();
  GUIElement* root = MakeElement(
      kRoot, u"", kBgTeam3, kNoSprite,
      layout.Place(kPanelX, kPanelY, SpriteWidth(kBgTeam3, 398.0), SpriteHeight(kBgTeam3, 282.0)));
  SetRoot(root);
  AddElements(root, layout, kElements);
}

// Positions beyond either end clamp to 0 or 1, and a slider of no width gives 0. Example: left
// 100, right 300, x 163 gives 63 / 200 = 0.315, then 3.15 + 0.5 = 3.65 truncates to 3, so 0.3.
double Menu_TeamManager_Worm::RatioAt(const Rect& slider, int32_t x) {
  const double span = double(slider.right) - slider.left;
  const double f = span > 0.0 ? std::clamp((double(x) - slider.left) / span, 0.0, 1.0) : 0.0;
  return double(platform::TruncToInt(f * 10.0 + 0.5)) * 0.1;
}

// The two ratios always sum to 1, and ApplyEigenschaften runs only after both are set, so it sees
// the new pair together.
void Menu_TeamManager_Worm::SetTimeSide(Worm& worm, double t) {
  WormEigenschaften& e = worm.GetEigenschaften();
  e.SetTimeRatio(t);
  e.SetHealthRatio(1.0 - t);
  worm.ApplyEigenschaften();
}

void Menu_TeamManager_Worm::SetSpeedSide(Worm& worm, double t) {
  WormEigenschaften& e = worm.GetEigenschaften();
  e.SetSpeedRatio(t);
  e.SetSizeRatio(1.0 - t);
  worm.ApplyEigenschaften();
}

// The ratio measured from the left is given to the right side (health or size), and the left side
// gets 1 - d. Example: a click at 0.3 sets time 0.7 and health 0.3, and DrawElement then places
// the knob by the health ratio 0.3, under the pointer. Any id other than kTimeSlider is treated as
// the speed slider.
void Menu_TeamManager_Worm::SetSliderAt(int32_t id, const GUIElement* slider, int32_t x) {
  if (!m_worm || !slider) return;
  const double d = RatioAt(slider->GetRect().ToCorners(), x);
  if (id == kTimeSlider)
    SetTimeSide(*m_worm, 1.0 - d);
  else
    SetSpeedSide(*m_worm, 1.0 - d);
}

void Menu_TeamManager_Worm::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state || !HandleInput(state)) return;
  GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  // A click on any element ends name entry; only the name field and its button start it again.
  m_nameEntry = false;
  const int32_t id = hit->GetId().id;
  // Null when no worm is shown; the step buttons then change nothing but still click.
  const WormEigenschaften* e = m_worm ? &m_worm->GetEigenschaften() : nullptr;
  switch (id) {
    case kNameField:
    case kNameButton:
      m_nameEntry = true;
      break;
    case kTimeSlider:
    case kSpeedSlider:
      SetSliderAt(id, hit, state->mouseX);
      break;
    case kMoreTime:
    case kMoreHealth:
      // More time raises the time ratio by a tenth and more health lowers it; the clamp keeps it
      // within 0 to 1, so a press at either end changes nothing.
      if (e) SetTimeSide(*m_worm, std::clamp(e->timeRatio + (id == kMoreTime ? 0.1 : -0.1), 0.0, 1.0));
      break;
    case kMoreSpeed:
    case kMoreSize:
      if (e) SetSpeedSide(*m_worm, std::clamp(e->speedRatio + (id == kMoreSpeed ? 0.1 : -0.1), 0.0, 1.0));
      break;
    default:
      // Elements without an action play no click, though name entry has already ended.
      return;
  }
  PlayClick();
}

// A drag: while the left button is held, the slider under the pointer follows its x. Once the
// pointer leaves the slider, the hovered element is something else and the value stops changing.
void Menu_TeamManager_Worm::OnMouseMove(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state || !HandleInput(state)) return;
  GUIElement* hit = GetHoveredElement();
  if (!hit || !m_worm || !state->IsLeftButtonDown()) return;
  const int32_t id = hit->GetId().id;
  if (id == kTimeSlider || id == kSpeedSlider) SetSliderAt(id, hit, state->mouseX);
}

void Menu_TeamManager_Worm::OnKeyDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !m_worm || !m_nameEntry) return;
  const GUIElement* field = FindElement(kNameField);
  std::u16string name = m_worm->GetName();
  // The name is edited as a copy and written back only when TypeInto returns true, with the field
  // width and kNameRoom as its limit.
  if (field && TypeInto(name, state, field->GetRect().width, kNameRoom)) m_worm->SetName(name);
}

void Menu_TeamManager_Worm::Update() {
  Menu::Update();
  if (m_context && m_context->input) RouteToElements(m_context->input->GetInputState());
  // Before the first update, the previous state counts as the current flag, so the first update
  // never sees entry ending.
  const bool wasEntering = m_lastNameEntry < 0 ? m_nameEntry : m_lastNameEntry != 0;
  // Runs on the first update after entry ends (for example, after a click elsewhere). A name typed
  // empty is replaced, and an empty pick leaves it empty.
  if (wasEntering && !m_nameEntry && m_worm && m_worm->GetName().empty()) {
    // A name left empty gets one of the list's names back.
    const Namen* names = m_globals ? m_globals->GetNamen() : nullptr;
    const WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
    if (names) {
      std::u16string name;
      // A worm in a team gets one of the team's unused names, with the names now in play passed in
      // to be avoided; a worm with no team gets a random person name.
      if (Mannschaft* team = m_worm->GetTeam())
        name = team->PickUnusedWormName(*names,
                                        manager ? manager->WormNamesInPlay() : std::vector<std::u16string>());
      else
        name = Namen::RandomName(names->PersonNames());
      if (!name.empty()) m_worm->SetName(name);
    }
  }
  m_lastNameEntry = m_nameEntry ? 1 : 0;
}

// Each figure is rounded by adding 0.5 and truncating. Example: turnTime 0.254 gives 25.4 + 0.5 =
// 25.9, so "+25 %"; the doubled percent sign prints one. Any other label id gives an empty text.
std::u16string Menu_TeamManager_Worm::FigureOf(const Worm& worm, int32_t label) {
  const WormEigenschaften& e = worm.GetEigenschaften();
  switch (label) {
    case kTimeLabel:
      // What the member's turns take on top of the game's turn time.
      return platform::FormatW(u"+%d %%", platform::TruncToInt(e.turnTime * 100.0 + 0.5));
    case kHealthLabel:
      return platform::FormatW(u"%d", platform::TruncToInt(e.startHealth + 0.5));
    case kSpeedLabel:
      return platform::FormatW(u"%d", platform::TruncToInt(e.walkSpeed + 0.5));
    case kSizeLabel:
      return platform::FormatW(u"%d", platform::TruncToInt(e.radius + 0.5));
    default:
      return {};
  }
}

// The sprite is drawn first, then the element's translated text with this element's font, format
// and colour. Without globals or graphics nothing is drawn.
void Menu_TeamManager_Worm::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  if (!m_globals || !m_graphics) return;
  const Rect r = rect->ToCorners();
  DrawElementSprite(element, r, ColorF(1.0f, 1.0f, 1.0f, 1.0f));
  const int32_t id = element->GetId().id;
  std::u16string text = Text(element->GetId().text);
  int32_t font = kFontButton;
  uint32_t format = kCentred;
  const Argb* colour = nullptr;
  switch (id) {
    case kHeadline:
      colour = &kHeadlineColour;
      break;
    case kNameField:
      if (!m_worm) break;
      text = m_worm->GetName();
      // While typing, a name that has reached the field's limit is drawn in the full-name colour,
      // and the cursor bar is added when it blinks on.
      if (m_nameEntry && IsNameFull(text, r.Width(), kNameRoom)) colour = &kFullNameColour;
      if (m_nameEntry && CursorShown()) text += u'|';
      font = kFontTextScaled;
      break;
    case kTimeLabel:
    case kSpeedLabel:
      font = kFontSmall;
      // The left labels drop kDtCenter, so they start at their left edge; the right labels are
      // right-aligned. Each shows its figure after two spaces.
      format = kDtVCenter | kDtSingleLine | kDtNoClip;
      if (m_worm) text += u"  " + FigureOf(*m_worm, id);
      break;
    case kHealthLabel:
    case kSizeLabel:
      font = kFontSmall;
      format = kDtRight | kDtVCenter | kDtSingleLine | kDtNoClip;
      if (m_worm) text += u"  " + FigureOf(*m_worm, id);
      break;
    case kTimeSlider:
    case kSpeedSlider:
      if (m_worm) {
        const WormEigenschaften& e = m_worm->GetEigenschaften();
        // The knob follows the right side's ratio. Example: width 261, knob 20, health 0.3 puts
        // its left edge at left + trunc(241 * 0.3) = left + 72.
        const double ratio = id == kTimeSlider ? e.healthRatio : e.sizeRatio;
        const double knob = SpriteWidth(kDraggable, 20.0) * Layout().scale;
        const int32_t x = r.left + platform::TruncToInt((r.Width() - knob) * ratio);
        DrawSprite(kDraggable, {x, r.top, x + platform::TruncToInt(knob), r.bottom},
                   PackRounded(FadeColour()));
      }
      break;
    default:
      break;
  }
  DrawStyledText(text, r, font, 2, format, colour);
}
