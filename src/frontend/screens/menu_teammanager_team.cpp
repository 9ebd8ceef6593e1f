// The team editor.
#include "frontend/screens/menu_teammanager_team.h"

#include <algorithm>

#include "battle/control/humansteuerung.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/fontmanager.h"
#include "engine/gui/guielement.h"
#include "engine/input/apiinput.h"
#include "frontend/screens/menu_teammanager.h"
#include "frontend/screens/menu_teammanager_worm.h"
#include "objects/base/battlelinks.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/namen.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/numeric.h"
#include "platform/text.h"

namespace {

constexpr double kOwn = MenuElementSpec::kOwn;

// In the order they are made: the member area before the slots' headline and the slots. The
// control panel is as high as the person icon.
constexpr MenuElementSpec kElements[] = {
    {Menu_TeamManager_Team::kHeadline, u"TEAM_SETTINGS_HEADLINE", Menu::kNoSprite, Menu::kNoSprite, 160, 20,
     350, 40},
    {Menu_TeamManager_Team::kColourPanel, u"", kPanelColor, Menu::kNoSprite, 121, 129, kOwn, kOwn},
    {Menu_TeamManager_Team::kPrevColour, u"", kButtonPrev, kButtonPrevM, 59, 125, kOwn, kOwn},
    {Menu_TeamManager_Team::kNextColour, u"", kButtonNext, kButtonNextM, 182, 125, kOwn, kOwn},
    {Menu_TeamManager_Team::kControlPanel, u"", Menu::kNoSprite, Menu::kNoSprite, 323, 128, 250, kOwn,
     kIconHuman},
    {Menu_TeamManager_Team::kPrevControl, u"", kButtonPrev, kButtonPrevM, 264, 125, kOwn, kOwn},
    {Menu_TeamManager_Team::kNextControl, u"", kButtonNext, kButtonNextM, 594, 125, kOwn, kOwn},
    {Menu_TeamManager_Team::kNameField, u"", Menu::kNoSprite, Menu::kNoSprite, 240, 73, 200, 30},
    {Menu_TeamManager_Team::kNameButton, u"", kButtonEditInput, kButtonEditInputM, 456, 66, kOwn, kOwn},
    {Menu_TeamManager_Team::kStatsHeadline, u"TEAMSTATS_HEADLINE", Menu::kNoSprite, Menu::kNoSprite, 162, 540,
     348, 40},
    {Menu_TeamManager_Team::kStatsLabels, u"", Menu::kNoSprite, Menu::kNoSprite, 162, 580, 174, 83},
    {Menu_TeamManager_Team::kStatsValues, u"", Menu::kNoSprite, Menu::kNoSprite, 336, 580, 174, 83},
    {Menu_TeamManager_Team::kMemberArea, u"", Menu::kNoSprite, Menu::kNoSprite, 256, 231, 398, 282},
    {Menu_TeamManager_Team::kMembersHeadline, u"TEAM_MEMBERS_HEADLINE", Menu::kNoSprite, Menu::kNoSprite, 15,
     190, 270, 40},
};

constexpr uint32_t kCentred = kDtCenter | kDtVCenter | kDtSingleLine | kDtNoClip;
constexpr uint32_t kWrapped = kDtCenter | kDtVCenter | kDtWordBreak | kDtNoClip;

ColorF White() { return ColorF(1.0f, 1.0f, 1.0f, 1.0f); }

}  // namespace

// The member editor shares this editor's id and scene, with this editor as its owner.
Menu_TeamManager_Team::Menu_TeamManager_Team(int32_t id, MainMenu* scene, Menu_TeamManager* owner)
    : TeamMenu(id, scene),
      m_owner(owner),
      m_memberEditor(std::make_unique<Menu_TeamManager_Worm>(id, scene, this)) {}

Menu_TeamManager_Team::~Menu_TeamManager_Team() = default;

// Any change of team ends name entry. A team activates the editor, and null deactivates it, which
// also clears the member editor.
void Menu_TeamManager_Team::SetTeam(Mannschaft* team) {
  m_team = team;
  m_nameEntry = false;
  if (team)
    Activate();
  else
    Deactivate();
}

void Menu_TeamManager_Team::Deactivate() {
  Menu::Deactivate();
  m_memberEditor->Deactivate();
  // Forgets the chosen member, so that the next team starts with none chosen.
  m_selectedMember = nullptr;
}

void Menu_TeamManager_Team::EndNameEntry() {
  m_nameEntry = false;
  m_memberEditor->EndNameEntry();
}

void Menu_TeamManager_Team::BuildGUI() {
  const MenuLayout layout = Layout();
  GUIElement* root = MakeElement(
      kRoot, u"", kBgTeam2, kNoSprite,
      layout.Place(kPanelX, kPanelY, SpriteWidth(kBgTeam2, 661.0), SpriteHeight(kBgTeam2, 710.0)));
  SetRoot(root);
  AddElements(root, layout, kElements);
  // One name button is made per member slot, each 47 reference pixels below the last: slot 3 sits
  // at y = 376.
  for (int32_t i = 0; i < kSlotCount; ++i)
    root->AddChild(
        MakeElement({kFirstSlot + i, u"", kButtonNamen, kButtonNamenM, 41, 235 + 47.0 * i, kOwn, kOwn},
                    layout, 200.0, 40.0));
  // The member editor's elements are cleared before they are built again, as the owner does for
  // this editor.
  m_memberEditor->ClearElements();
  m_memberEditor->BuildGUI();
}

// Steps through the four names in kControls. A step below 0 adds 3 modulo 4, which goes back one:
// index 0 gives 3, and index 3 stepped forward gives 0. A name not in the list is returned
// unchanged.
std::u16string Menu_TeamManager_Team::CycleControl(const std::u16string& name, int step) {
  for (int i = 0; i < 4; ++i)
    if (name == kControls[i]) return kControls[(i + (step < 0 ? 3 : 1)) % 4];
  return name;
}

void Menu_TeamManager_Team::CycleColour(int step) {
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  if (!m_team || !m_globals) return;
  const Argb* table = m_globals->GetTeamColours();
  constexpr int n = MyGlobals::kTeamColourCount;
  const Argb colour = m_team->GetColour();
  // A colour not found in the table is treated as index 0.
  int index = 0;
  for (int i = 0; i < n; ++i)
    if (table[i] == colour) {
      index = i;
      break;
    }
  // Wraps both ways: with n colours, index 0 stepped back gives n - 1, and index n - 1 stepped
  // forward gives 0.
  const int next = step < 0 ? (index - 1 < 0 ? index + n - 1 : index - 1) : (index + 1) % n;
  const Argb wanted = table[next];
  // Colours stay distinct among the teams the manager lists: the holder takes ours.
  if (manager) {
    const auto& teams = manager->Teams();
    // Only the first kRowCapacity teams, the ones the list shows, are checked. The first one
    // holding the wanted colour gets this team's old colour, so the two swap.
    for (size_t i = 0; i < teams.size() && i < size_t(Menu_TeamManager::kRowCapacity); ++i)
      if (teams[i]->GetColour() == wanted) {
        teams[i]->SetColour(colour);
        break;
      }
  }
  m_team->SetColour(wanted);
}

void Menu_TeamManager_Team::ChooseSlot(int32_t slot) {
  if (!m_team) return;
  Worm* member = m_team->GetWorm(slot);
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  // A member is made only for an empty slot, and only when there is a default worm to copy and the
  // team has fewer than kSlotCount members.
  if (!member && manager && manager->GetDefaultWorm() && m_team->GetWormCount() < kSlotCount) {
    // A new member fills the first free slot, whichever empty one was chosen.
    auto worm = std::make_unique<Worm>(*manager->GetDefaultWorm());
    worm->SetTeam(m_team);
    // The copy is renamed only when an unused name is found; otherwise it keeps the default worm's
    // name.
    if (const Namen* names = m_globals->GetNamen())
      if (std::u16string name = m_team->PickUnusedWormName(*names, manager->WormNamesInPlay()); !name.empty())
        worm->SetName(name);
    member = worm.get();
    // The manager takes ownership of the worm, and member stays a plain pointer to it.
    manager->AddWorm(std::move(worm));
  }
  // Choosing a different member, or an empty slot where none was made, clears the member editor.
  // Update then hands it the new member once it is hidden.
  if (!member || member != m_selectedMember) {
    m_selectedMember = member;
    m_memberSwitchPending = true;
    m_memberEditor->SetWorm(nullptr);
  }
}

bool Menu_TeamManager_Team::MemberEditorTakes(const InputState* state) {
  return m_memberEditor->IsVisible() && m_memberEditor->IsActive() && m_memberEditor->HandleInput(state);
}

void Menu_TeamManager_Team::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state || !HandleInput(state)) return;
  GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  // As in the owner, any click ends name entry. A click in the member area goes to the member
  // editor when it takes it, and the rest act on the team.
  EndNameEntry();
  const int32_t id = hit->GetId().id;
  if (id == kMemberArea && MemberEditorTakes(state)) {
    m_memberEditor->OnLeftButtonDown(state);
    return;
  }
  switch (id) {
    case kPrevColour:
    case kNextColour:
      CycleColour(id == kPrevColour ? -1 : 1);
      break;
    case kPrevControl:
    case kNextControl:
      if (m_team) {
        const std::u16string next = CycleControl(m_team->GetSteuerung(), id == kPrevControl ? -1 : 1);
        // The control is set only when the name changes, so an unknown control name is left as it
        // is.
        if (next != m_team->GetSteuerung()) m_team->SetSteuerung(next);
      }
      break;
    case kNameField:
    case kNameButton:
      m_nameEntry = true;
      break;
    case kControlPanel:
      // Shows the control; it changes nothing but answers with the click.
      break;
    default:
      // Ids outside the slots return without the click sound.
      if (id < kFirstSlot || id > kLastSlot) return;
      ChooseSlot(id - kFirstSlot);
      break;
  }
  PlayClick();
}

void Menu_TeamManager_Team::OnMouseMove(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (hit && hit->GetId().id == kMemberArea && MemberEditorTakes(state)) m_memberEditor->OnMouseMove(state);
}

void Menu_TeamManager_Team::OnKeyDown(const InputState* state) {
  if (!m_active || !m_team) return;
  // Keys go to the member editor unless this editor takes input and a team name is being typed.
  if (!m_inputEnabled || !m_nameEntry) {
    m_memberEditor->OnKeyDown(state);
    return;
  }
  const GUIElement* field = FindElement(kNameField);
  std::u16string name = m_team->GetName();
  // The name is edited on a copy and written back only when TypeInto returns true. The field's
  // width and kNameRoom bound how much fits.
  if (field && TypeInto(name, state, field->GetRect().width, kNameRoom)) m_team->SetName(name);
}

bool Menu_TeamManager_Team::HitTest(const InputState* state) {
  if (!m_active || !m_inputEnabled) return false;
  // The member editor is tested first, and this editor's own elements only when it finds nothing.
  if (m_memberEditor->IsVisible() && m_memberEditor->IsActive() && m_memberEditor->HitTest(state))
    return true;
  return HandleInput(state);
}

void Menu_TeamManager_Team::Update() {
  // m_lastNameEntry below 0 means there was no earlier frame. The current state then stands for
  // the previous one, so no end of typing is seen on the first update.
  const bool wasEntering = m_lastNameEntry < 0 ? m_nameEntry : m_lastNameEntry != 0;
  // When typing has just ended and left an empty name, the team gets an unused team name from the
  // manager.
  if (wasEntering && !m_nameEntry && m_team && m_team->GetName().empty())
    if (const WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr)
      m_team->SetName(manager->PickUnusedTeamName());
  m_lastNameEntry = m_nameEntry ? 1 : 0;
  Menu::Update();
  m_memberEditor->Update();
  // Same hand-over as the owner's: the chosen member is set only once the member editor has faded
  // out.
  if (m_memberSwitchPending && !m_memberEditor->IsVisible()) {
    m_memberEditor->SetWorm(m_selectedMember);
    m_memberSwitchPending = false;
  }
  if (m_context && m_context->input) RouteToElements(m_context->input->GetInputState());
}

void Menu_TeamManager_Team::Render() {
  Menu::Render();
  m_memberEditor->Render();
}

std::u16string Menu_TeamManager_Team::StatisticsText() const {
  if (!m_team) return {};
  const std::u16string format = Text(u"TEAMSTATS_RIGHT");
  if (format.empty()) return {};
  // Whole seconds; a time that is no count of seconds shows as none.
  const double time = m_team->time;
  // Only times from 1 s up to below 9e15 are counted, and anything else, NaN included, shows as 0.
  // For example, 125.7 truncates to 125 and shows as 2 minutes 5 seconds.
  const int64_t seconds = time >= 1.0 && time < 9.0e15 ? platform::TruncToInt64(time) : 0;
  return platform::FormatText(format, seconds / 60, seconds % 60, m_team->wins, m_team->losses);
}

void Menu_TeamManager_Team::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  if (!m_globals || !m_graphics) return;
  const Rect r = rect->ToCorners();
  const int32_t id = element->GetId().id;
  // Once a team is set, the colour panel and the member slots are tinted with its colour.
  const bool tinted = m_team && (id == kColourPanel || (id >= kFirstSlot && id <= kLastSlot));
  DrawElementSprite(element, r, tinted ? ColorF::FromArgb(m_team->GetColour()) : White());
  std::u16string text = Text(element->GetId().text);
  int32_t font = kFontButton;
  int32_t style = 2;
  uint32_t format = kCentred;
  const double s = Layout().scale;
  const Argb fade = PackRounded(FadeColour());
  const Argb* colour = nullptr;
  switch (id) {
    case kNameField:
      if (!m_team) break;
      text = m_team->GetName();
      // While typing, a name that fills the field is drawn in kFullNameColour, and a bar is
      // appended as the cursor whenever CursorShown is true.
      if (m_nameEntry && IsNameFull(text, r.Width(), kNameRoom)) colour = &kFullNameColour;
      if (m_nameEntry && CursorShown()) text += u'|';
      font = kFontTextScaled;
      break;
    case kControlPanel: {
      if (!m_team) break;
      const std::u16string& control = m_team->GetSteuerung();
      const SteuerungListeLookup* controls = m_globals->GetSteuerungListeLookup();
      const bool human = controls && dynamic_cast<HumanSteuerung*>(controls->FindByName(control)) != nullptr;
      const int32_t icon = human ? kIconHuman : kIconKi;
      const int32_t iconW = platform::TruncToInt(SpriteWidth(icon, 40.0) * s);
      DrawSprite(icon, {r.left, r.top, r.left + iconW, r.bottom}, fade);
      const int32_t strength = control == kControls[1]   ? kIconKiDiff0
                               : control == kControls[2] ? kIconKiDiff1
                               : control == kControls[3] ? kIconKiDiff2
                                                         : kNoSprite;
      // The strength badge sits at the right edge, as wide as the person icon, and is drawn only
      // for a computer control.
      if (!human && strength != kNoSprite)
        DrawSprite(strength, {r.right - iconW, r.top, r.right, r.bottom}, fade);
      // Each of the four control names has its own label; any other name shows no text.
      const char16_t* key = control == kControls[0]   ? u"CONTROL_HUMAN"
                            : control == kControls[1] ? u"CONTROL_CPU_DIFF0"
                            : control == kControls[2] ? u"CONTROL_CPU_DIFF1"
                            : control == kControls[3] ? u"CONTROL_CPU_DIFF2"
                                                      : nullptr;
      text = key ? Text(key) : std::u16string();
      font = kFontTextScaled;
      break;
    }
    case kStatsHeadline:
      font = kFontTextScaled;
      break;
    case kStatsLabels:
      if (!m_team) break;
      text = Text(u"TEAMSTATS_LEFT");
      style = 1;
      font = kFontSmall;
      format = kDtVCenter | kDtNoClip;
      break;
    case kStatsValues:
      if (!m_team) break;
      text = StatisticsText();
      style = 1;
      font = kFontSmall;
      format = kDtRight | kDtVCenter | kDtNoClip;
      break;
    case kMemberArea:
      // The prompt to choose a member shows only while the member editor is neither active nor
      // visible.
      if (!m_memberEditor->IsActive() && !m_memberEditor->IsVisible()) {
        text = Text(u"TEAM_SELECT_MEMBER_MSG");
        font = kFontTextScaled;
        format = kWrapped;
      }
      break;
    default:
      if (id >= kFirstSlot && id <= kLastSlot && m_team) {
        const Worm* member = m_team->GetWorm(id - kFirstSlot);
        // The selected member's slot gets the overlay before its name is drawn; an empty slot
        // shows its sprite with no name.
        if (member && member == m_selectedMember) DrawSprite(kOverlayButtonNamenSelected, r, fade);
        if (member) text = member->GetName();
        font = kFontTextScaled;
      }
      break;
  }
  DrawStyledText(text, r, font, style, format, colour);
}
