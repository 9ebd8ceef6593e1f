// The team manager (2).
#include "frontend/screens/menu_teammanager.h"

#include "battle/control/humansteuerung.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/graphics/fontmanager.h"
#include "engine/gui/guielement.h"
#include "engine/input/apiinput.h"
#include "frontend/mainmenu.h"
#include "frontend/screens/menu_teammanager_team.h"
#include "frontend/screens/menu_teammanager_worm.h"
#include "objects/base/battlelinks.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/wormmanager.h"
#include "platform/numeric.h"

namespace {

// kCentred keeps labels and row names on one centred line. kWrapped breaks words for the longer
// messages in the editor's area.
constexpr uint32_t kCentred = kDtCenter | kDtVCenter | kDtSingleLine | kDtNoClip;
constexpr uint32_t kWrapped = kDtCenter | kDtVCenter | kDtWordBreak | kDtNoClip;

ColorF White() { return ColorF(1.0f, 1.0f, 1.0f, 1.0f); }

}  // namespace

// The team editor is made with this screen's id and scene and lives as long as the screen.
Menu_TeamManager::Menu_TeamManager(MainMenu* scene)
    : TeamMenu(Menu::kTeamManager, scene),
      m_teamEditor(std::make_unique<Menu_TeamManager_Team>(Menu::kTeamManager, scene, this)) {
  m_drawBorders = true;
}

Menu_TeamManager::~Menu_TeamManager() = default;

// Counts the teams in the roster, or gives 0 when there are no globals or no manager.
int32_t Menu_TeamManager::TeamCount() const {
  const WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  return manager ? int32_t(manager->Teams().size()) : 0;
}

// Gives null for any index outside the roster.
Mannschaft* Menu_TeamManager::TeamAt(int32_t index) const {
  const WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  if (!manager || index < 0 || index >= int32_t(manager->Teams().size())) return nullptr;
  return manager->Teams()[size_t(index)].get();
}

void Menu_TeamManager::BuildGUI() {
  const MenuLayout layout = Layout();
  GUIElement* root = MakeElement(kRoot, u"EDIT_TEAMS", kBgTeam, kNoSprite,
                                 layout.Place(0.0, 0.0, layout.width, layout.height), kCentreBoth);
  SetRoot(root);
  // The root covers the whole layout, and its children are placed in root-local coordinates, which
  // is why the origin is zeroed.
  MenuLayout local = layout;
  local.left = local.top = 0.0;
  root->AddChild(
      MakeElement(kBackButton, u"__ZURÜCK_BUTTON__", kButtonBack, kButtonBackM,
                  local.Place(954, 16, SpriteWidth(kButtonBack, 65.0), SpriteHeight(kButtonBack, 65.0))));
  root->AddChild(
      MakeElement(kHeadline, u"TEAM_LIST_HEADLINE", kNoSprite, kNoSprite, local.Place(60, 76, 222, 44)));
  root->AddChild(MakeElement(
      kAddButton, u"", kButtonTeamAdd, kButtonTeamAddM,
      local.Place(112, 123, SpriteWidth(kButtonTeamAdd, 60.0), SpriteHeight(kButtonTeamAdd, 60.0))));
  root->AddChild(MakeElement(
      kDeleteButton, u"", kButtonTeamDel, kButtonTeamDelM,
      local.Place(177, 123, SpriteWidth(kButtonTeamDel, 60.0), SpriteHeight(kButtonTeamDel, 60.0))));
  root->AddChild(MakeElement(kEditorArea, u"", kNoSprite, kNoSprite, local.Place(363, 58, 661, 710)));
  // The old panel went with the old root.
  m_panel = nullptr;
  BuildTeamList();
  // The editor's elements are cleared before they are built again, so that building the GUI again
  // does not leave a second set.
  m_teamEditor->ClearElements();
  m_teamEditor->BuildGUI();
}

void Menu_TeamManager::BuildTeamList() {
  GUIElement* root = GetRoot();
  if (root && m_panel) {
    root->RemoveChild(m_panel);
    delete m_panel;
  }
  m_panel = nullptr;
  if (!root) return;
  MenuLayout local = Layout();
  local.left = local.top = 0.0;
  // The panel is sized for kRowCapacity rows even when fewer teams exist. Rows are made only for
  // existing teams, up to m_rowCapacity.
  const double w = SpriteWidth(kButtonNamenWide, 316.0), h = SpriteHeight(kButtonNamenWide, 45.0);
  m_panel = MakeElement(kListPanel, nullptr, kNoSprite, kNoSprite,
                        local.Place(19, 185, w, (h + kRowGap) * kRowCapacity));
  const int32_t count = TeamCount();
  // Row i sits i * (h + kRowGap) below the panel's top: with h = 45, row 3 starts at 162 reference
  // pixels.
  for (int32_t i = 0; i < count && i < m_rowCapacity; ++i)
    m_panel->AddChild(MakeElement(kFirstRow + i, u"", kButtonNamenWide, kButtonNamenWideM,
                                  local.Place(0, i * (h + kRowGap), w, h), 0, true));
  root->AddChild(m_panel);
}

void Menu_TeamManager::Activate() {
  // The screen being left is still the scene's current one: Back leads there again when it
  // is a set-up that sent the player to make teams.
  const int32_t from = m_scene ? m_scene->GetCurrentId() : kMain;
  // Only the free game and campaign set-ups are returned to; any other origin leads back to the
  // main page.
  m_returnTo = from == kFreeGame || from == kCampaign ? from : kMain;
  Menu::Activate();
  // The list is built after activation so that it matches the roster, which other screens may have
  // changed.
  BuildTeamList();
}

// Ends typing and hides the editor before switching screens.
void Menu_TeamManager::GoBack() {
  m_teamEditor->EndNameEntry();
  m_teamEditor->Deactivate();
  SetNextScreen(m_returnTo, 0, 0, true);
}

void Menu_TeamManager::Deactivate() {
  Menu::Deactivate();
  m_selected = nullptr;
}

// The editor's hover test runs only when the editor is both shown and active.
bool Menu_TeamManager::EditorTakes(const InputState* state) {
  return m_teamEditor->IsVisible() && m_teamEditor->IsActive() && m_teamEditor->HandleInput(state);
}

void Menu_TeamManager::OnLeftButtonDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state || !HandleInput(state)) return;
  GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  // A click anywhere ends typing a name.
  m_teamEditor->EndNameEntry();
  const int32_t id = hit->GetId().id;
  // A click in the editor's area goes to the editor only when the editor has an element under the
  // pointer. Otherwise kEditorArea falls outside the row ids and returns without a click sound.
  if (id == kEditorArea && EditorTakes(state)) {
    m_teamEditor->OnLeftButtonDown(state);
    return;
  }
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  switch (id) {
    case kBackButton:
      GoBack();
      break;
    case kAddButton:
      if (manager && TeamCount() < kRowCapacity) {
        // The new team is appended and chosen at once. The editor is deactivated so that Update
        // hands it the new team once it has faded out.
        m_selected = manager->AddTeam(std::make_unique<Mannschaft>(*manager, true));
        m_editorSwitchPending = true;
        m_teamEditor->Deactivate();
        BuildTeamList();
      }
      break;
    case kDeleteButton:
      if (manager && TeamCount() > 0) {
        // Delete removes only the chosen team. With no team chosen it just builds the list again.
        if (m_selected) {
          manager->RemoveTeam(m_selected);
          m_editorSwitchPending = false;
          m_selected = nullptr;
          m_teamEditor->SetTeam(nullptr);
        }
        BuildTeamList();
      }
      break;
    default: {
      // Any id outside the rows, such as the headline or the editor's area, returns without the
      // click sound.
      if (id < kFirstRow || id > kLastRow) return;
      Mannschaft* team = TeamAt(id - kFirstRow);
      // A click on the team already chosen does nothing and plays no click.
      if (team && team == m_selected) return;
      m_selected = team;
      m_editorSwitchPending = true;
      m_teamEditor->Deactivate();
      break;
    }
  }
  PlayClick();
}

// Mouse moves and button releases share this path. They reach the editor only when the pointer is
// over its area and the editor takes them.
void Menu_TeamManager::PointerMoved(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (hit && hit->GetId().id == kEditorArea && EditorTakes(state)) m_teamEditor->OnMouseMove(state);
}

void Menu_TeamManager::OnMouseMove(const InputState* state) { PointerMoved(state); }
void Menu_TeamManager::OnLeftButtonUp(const InputState* state) { PointerMoved(state); }

void Menu_TeamManager::OnKeyDown(const InputState* state) {
  if (!m_active || !m_inputEnabled || !state) return;
  // Escape ends typing a name, or else leads back as the back button does.
  if (state->keyboard.WasKeyPressed(kKeyEscape)) {
    const Menu_TeamManager_Worm* member = m_teamEditor->GetMemberEditor();
    // Typing a name in either the team editor or its member editor counts, so Escape ends that
    // typing first.
    if (m_teamEditor->IsNameEntry() || (member && member->IsNameEntry()))
      m_teamEditor->EndNameEntry();
    else
      GoBack();
    return;
  }
  // Every other key goes to the team editor, which passes it on to the member editor when it is
  // not typing itself.
  m_teamEditor->OnKeyDown(state);
}

void Menu_TeamManager::OnKeyUp(const InputState* state) {
  if (m_active && m_inputEnabled) m_teamEditor->OnKeyUp(state);
}

void Menu_TeamManager::OnKeyHeld(const InputState* state) {
  if (m_active && m_inputEnabled) m_teamEditor->OnKeyHeld(state);
}

bool Menu_TeamManager::HitTest(const InputState* state) {
  if (!m_active || !m_inputEnabled) return false;
  // The editor is tested first, and this screen's own elements only when the editor finds nothing.
  if (m_teamEditor->IsVisible() && m_teamEditor->IsActive() && m_teamEditor->HitTest(state)) return true;
  return HandleInput(state);
}

void Menu_TeamManager::Update() {
  Menu::Update();
  m_teamEditor->Update();
  // The new team is handed over only after the editor is no longer visible, so the switch waits
  // for the fade. With m_selected null, SetTeam deactivates the editor and it stays hidden.
  if (m_editorSwitchPending && !m_teamEditor->IsVisible()) {
    // The editor has faded out with the old team; it fades in with the new one (an editor
    // left without a team stays hidden).
    m_teamEditor->SetTeam(m_selected);
    m_editorSwitchPending = false;
  }
  if (m_context && m_context->input) RouteToElements(m_context->input->GetInputState());
}

void Menu_TeamManager::Render() {
  Menu::Render();
  m_teamEditor->Render();
}

void Menu_TeamManager::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  if (!m_globals || !m_graphics) return;
  const Rect r = rect->ToCorners();
  const int32_t id = element->GetId().id;
  const int32_t count = TeamCount();
  // The add button is drawn dimmed at ten teams and the delete button when there are none,
  // matching the counts at which their clicks do nothing.
  const bool dimmed = (id == kAddButton && count >= kRowCapacity) || (id == kDeleteButton && count == 0);
  DrawElementSprite(element, r, dimmed ? ColorF::FromArgb(kDimmed) : White(), !dimmed);
  std::u16string text = Text(element->GetId().text);
  if (id == kRoot) {
    DrawLabel(&text, &r);
    return;
  }
  // The back button is its own sign.
  if (id == kBackButton) return;
  int32_t font = kFontButton;
  uint32_t format = kCentred;
  if (id == kEditorArea) {
    // The editor's area shows its prompt only while the editor is neither active nor visible, so
    // no text is drawn beneath the editor as it fades.
    if (m_teamEditor->IsActive() || m_teamEditor->IsVisible()) return;
    text = Text(count > 0 ? u"TEAM_SELECT_TEAM_MSG" : u"TEAM_NO_TEAM_ADDED_MSG");
    font = kFontTextScaled;
    format = kWrapped;
  }
  DrawStyledText(text, r, font, 2, format);
}

void Menu_TeamManager::DrawListRow(GUIElement* element, const GUIRect* rect, const Rect*) {
  // A row id maps to roster index id - kFirstRow; a row with no team there draws nothing.
  const Mannschaft* team = TeamAt(element->GetId().id - kFirstRow);
  if (!team || !m_globals) return;
  const Rect r = rect->ToCorners();
  const ColorF colour = ColorF::FromArgb(team->GetColour());
  DrawElementSprite(element, r, colour);
  const std::u16string& control = team->GetSteuerung();
  const SteuerungListeLookup* controls = m_globals->GetSteuerungListeLookup();
  // A team counts as human when its control name resolves to a HumanSteuerung. An unknown name, or
  // no lookup, counts as computer.
  const bool human = controls && dynamic_cast<HumanSteuerung*>(controls->FindByName(control)) != nullptr;
  const double s = Layout().scale;
  const int32_t iconW = platform::TruncToInt(SpriteWidth(human ? kIconHuman : kIconKi, 40.0) * s);
  const Rect iconRect{r.left, r.top, r.left + iconW, r.bottom};
  const Argb fade = PackRounded(FadeColour());
  DrawSprite(human ? kIconHuman : kIconKi, iconRect, fade);
  DrawSprite(human ? kIconHuman2 : kIconKi2, iconRect, PackRounded(FadeRect(colour)));
  if (!human) {
    // The computer strength badge is chosen by matching the control name with kControls entries 1
    // to 3. Any other name draws no badge.
    const int32_t strength = control == Menu_TeamManager_Team::kControls[1]   ? kIconKiDiff0
                             : control == Menu_TeamManager_Team::kControls[2] ? kIconKiDiff1
                             : control == Menu_TeamManager_Team::kControls[3] ? kIconKiDiff2
                                                                              : kNoSprite;
    if (strength != kNoSprite) {
      const int32_t w = platform::TruncToInt(SpriteWidth(strength, 30.0) * s);
      DrawSprite(strength, {r.right - w, r.top, r.right, r.bottom}, fade);
    }
  }
  // The chosen team's row gets the selection overlay before its name is drawn.
  if (team == m_selected) DrawSprite(kOverlayButtonNamenSelectedWide, r, fade);
  DrawStyledText(team->GetName(), r, kFontTextScaled, 2, kCentred);
}
