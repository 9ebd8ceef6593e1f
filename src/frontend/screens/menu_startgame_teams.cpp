// The free-game setup's team half: the six slots, the team chooser and the window shown
// instead when the roster is empty.
#include <algorithm>

#include "engine/core/myglobals.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/menuresources.h"
#include "frontend/screens/menu_startgame.h"
#include "frontend/teamicons.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/wormmanager.h"
#include "platform/numeric.h"

// Makes each slot's panel, remove button and name visible only when a match team fills that index,
// and hides every slot past the end of m_matchTeams. It has to run after each change to the number
// of match teams, or rows would show for teams that are gone.
void Menu_StartGame::EnableRows() {
  for (int32_t i = 0; i < kSlots; ++i) {
    const bool filled = size_t(i) < m_matchTeams->size();
    SetElementVisible(m_slotPanels[i], filled);
    SetElementVisible(m_slotRemoves[i], filled);
    SetElementVisible(m_slotNames[i], filled);
  }
}

// Takes the old list panel out of its holder and deletes it before making a new one, so each call
// leaves one panel at most. Without graphics it returns with none.
void Menu_StartGame::BuildTeamList() {
  if (m_listHolder && m_listPanel) {
    m_listHolder->RemoveChild(m_listPanel);
    delete m_listPanel;
  }
  m_listPanel = nullptr;
  if (!m_graphics) return;
  const MenuLayout layout = ComputeMenuLayout(m_graphics->GetScreenWidth(), m_graphics->GetScreenHeight());
  const double s = layout.scale;
  const TexturPart* row = GetMenuSpriteNeu(kButtonNamenWide);
  const double w = row ? row->GetWidth() : 0.0, h = row ? row->GetHeight() : 0.0;
  WormManager* roster = m_globals ? m_globals->GetWormManager() : nullptr;
  const int32_t n = roster ? int32_t(roster->Teams().size()) : 0;
  // Only the first kMaxRows roster teams get a row. A larger roster shows no more than that, and
  // the panel is sized for the rows actually made.
  const int32_t rows = std::min(n, kMaxRows);
  const int32_t left = platform::TruncToInt(19.0 * s), top = platform::TruncToInt(185.0 * s);
  m_listPanel = MakeElement(
      kTeamList, nullptr, kNoSprite, kNoSprite,
      {left, top, left + platform::TruncToInt(w * s), top + platform::TruncToInt((h + 9.0) * rows * s)}, 0,
      true);
  for (int32_t k = 0; k < rows; ++k) {
    // Rows are stacked h + 9 reference pixels apart and then scaled: with h = 45 and scale 1, row
    // 2 starts at y = 108 and ends at 153.
    const int32_t y = platform::TruncToInt(k * (h + 9.0) * s);
    m_listPanel->AddChild(MakeElement(kTeamRow + k, nullptr, kButtonNamenWide, kButtonNamenWideM,
                                      {0, y, platform::TruncToInt(w * s), y + platform::TruncToInt(h * s)}, 0,
                                      true));
  }
  if (m_listHolder) m_listHolder->AddChild(m_listPanel);
}

// Compares team pointers, so a roster team is found in the match whatever worm count its entry
// holds.
bool Menu_StartGame::IsInMatch(const Mannschaft* team) const {
  return std::any_of(m_matchTeams->begin(), m_matchTeams->end(),
                     [&](const MatchTeam& entry) { return entry.team == team; });
}

// First drops entries whose team is null or no longer in the roster, then those with no members,
// and last clamps each remaining count into 1..MaxWorms of its slot. The null check in the first
// pass is what lets the second pass dereference entry.team.
void Menu_StartGame::KeepRosterTeams() {
  WormManager* roster = m_globals ? m_globals->GetWormManager() : nullptr;
  const auto gone = [&](const MatchTeam& entry) {
    if (!roster || !entry.team) return true;
    const auto& teams = roster->Teams();
    return std::none_of(teams.begin(), teams.end(),
                        [&](const auto& team) { return team.get() == entry.team; });
  };
  std::erase_if(*m_matchTeams, gone);
  // As the chooser takes none, a team with no member to send keeps no slot.
  std::erase_if(*m_matchTeams, [](const MatchTeam& entry) { return entry.team->GetWormCount() < 1; });
  // Erasing has shifted later entries down, so each count is clamped against its new slot index.
  for (int32_t slot = 0; slot < int32_t(m_matchTeams->size()); ++slot) {
    MatchTeam& entry = (*m_matchTeams)[size_t(slot)];
    entry.wormCount = std::clamp(entry.wormCount, 1, MaxWorms(slot));
  }
}

// The most worms a slot may send is the team's members, capped at WormManager::kMaxWormsPerTeam
// and never below 1. A team with no members still gives 1. The slot must index m_matchTeams.
int32_t Menu_StartGame::MaxWorms(int32_t slot) const {
  const MatchTeam& entry = (*m_matchTeams)[size_t(slot)];
  const int32_t members = entry.team ? entry.team->GetWormCount() : 0;
  return std::max(1, std::min(WormManager::kMaxWormsPerTeam, members));
}

// Remembers which slot asked. It then shows the chooser, or the empty-roster window when there is
// no team to choose.
void Menu_StartGame::OpenChooser(int32_t slot) {
  m_chosenSlot = slot;
  WormManager* roster = m_globals ? m_globals->GetWormManager() : nullptr;
  if (roster && !roster->Teams().empty())
    SetElementVisible(m_chooser, true);
  else
    SetElementVisible(m_noTeams, true);
}

void Menu_StartGame::CloseChooser() {
  m_chosenSlot = -1;
  SetElementVisible(m_chooser, false);
  SetElementVisible(m_noTeams, false);
}

void Menu_StartGame::ChooseTeam(int32_t row) {
  WormManager* roster = m_globals ? m_globals->GetWormManager() : nullptr;
  if (!roster || row < 0 || size_t(row) >= roster->Teams().size()) return;
  Mannschaft* team = roster->Teams()[size_t(row)].get();
  // A team already in the match, or one without members to send, is not taken.
  if (!team || IsInMatch(team) || team->GetWormCount() < 1) return;
  // With every slot filled, the choice replaces the team of the slot the chooser was opened for.
  // Otherwise the team is appended at the end, whichever empty slot was clicked.
  if (int32_t(m_matchTeams->size()) >= kSlots) {
    if (m_chosenSlot < 0 || m_chosenSlot >= kSlots) return;
    MatchTeam& entry = (*m_matchTeams)[size_t(m_chosenSlot)];
    entry.team = team;
    // The count shown is the count that plays: no more than the new team's members.
    entry.wormCount = std::min(entry.wormCount, MaxWorms(m_chosenSlot));
  } else {
    // The entry starts with kNewTeamWorms. It is then lowered to the team's MaxWorms, which needs
    // the entry in place to have a slot index.
    m_matchTeams->push_back({team, kNewTeamWorms, {}});
    const int32_t slot = int32_t(m_matchTeams->size()) - 1;
    m_matchTeams->back().wormCount = std::min(kNewTeamWorms, MaxWorms(slot));
    EnableRows();
  }
  // Only a team that is taken closes the chooser. A refused row returns earlier and leaves it
  // open.
  m_chosenSlot = -1;
  SetElementVisible(m_chooser, false);
}

bool Menu_StartGame::ClickTeams(int32_t id) {
  const int32_t filled = int32_t(m_matchTeams->size());
  if (id >= kSlotAdd && id < kSlotAdd + kSlots) {
    // The add button of a filled slot lies under its panel, which takes the click.
    if (id - kSlotAdd >= filled) OpenChooser(id - kSlotAdd);
    return true;
  }
  if (id >= kSlotPanel && id < kSlotPanel + kSlots) {
    if (id - kSlotPanel < filled) OpenChooser(id - kSlotPanel);
    return true;
  }
  // Minus and plus buttons share one id range; an id at or above kSlotPlus is a plus. The stepped
  // count is clamped, so it stays in 1..MaxWorms and a click at either end changes nothing.
  if (id >= kSlotMinus && id < kSlotPlus + kSlots) {
    const bool plus = id >= kSlotPlus;
    const int32_t slot = id - (plus ? kSlotPlus : kSlotMinus);
    if (slot < filled) {
      MatchTeam& entry = (*m_matchTeams)[size_t(slot)];
      entry.wormCount = std::clamp(entry.wormCount + (plus ? 1 : -1), 1, MaxWorms(slot));
    }
    return true;
  }
  if (id >= kSlotRemove && id < kSlotRemove + kSlots) {
    const int32_t slot = id - kSlotRemove;
    if (slot < filled) {
      // Removing shifts every later team one slot up, and EnableRows then hides the freed last
      // row.
      m_matchTeams->erase(m_matchTeams->begin() + slot);
      EnableRows();
    }
    return true;
  }
  if (id >= kTeamRow && id < kTeamRow + kMaxRows) {
    ChooseTeam(id - kTeamRow);
    return true;
  }
  // A click on either window or on its close button closes it. The edit and create buttons also
  // close it before switching to the team manager.
  switch (id) {
    case kChooser:
    case kChooserClose:
    case kNoTeams:
    case kNoTeamsClose:
      CloseChooser();
      return true;
    case kChooserEditTeams:
    case kNoTeamsCreate:
      CloseChooser();
      SetNextScreen(kTeamManager, 0, 0, true);
      return true;
    default:
      return false;
  }
}

void Menu_StartGame::ControlIcons(const Mannschaft& team, int32_t& icon, int32_t& icon2,
                                  int32_t& badge) const {
  const TeamIcons icons = IconsOfTeam(team, m_globals ? m_globals->GetSteuerungListe() : nullptr);
  icon = icons.icon;
  icon2 = icons.icon2;
  badge = icons.badge;
}

Argb Menu_StartGame::TeamColour(const Mannschaft& team) { return team.GetColour(); }

void Menu_StartGame::DrawListRow(GUIElement* element, const GUIRect* rect, const Rect*) {
  const int32_t id = element->GetId().id;
  // Only list-row ids are drawn, and only when the row's index is within the roster; other ids
  // draw nothing.
  if (id < kTeamRow || id >= kTeamRow + kMaxRows || !m_graphics) return;
  WormManager* roster = m_globals ? m_globals->GetWormManager() : nullptr;
  const size_t k = size_t(id - kTeamRow);
  if (!roster || k >= roster->Teams().size()) return;
  const Mannschaft& team = *roster->Teams()[k];
  const bool taken = IsInMatch(&team);
  const Rect r = rect->ToCorners();
  ColorF rowColour = ColorF::FromArgb(team.GetColour());
  // A team already in the match has its row, icons and name drawn at 0.35 alpha.
  if (taken) rowColour.a = 0.35f;
  const ColorF dim(1.0f, 1.0f, 1.0f, taken ? 0.35f : 1.0f);
  DrawElementSprite(element, r, rowColour, true);
  int32_t icon = kNoSprite, icon2 = kNoSprite, badge = kNoSprite;
  ControlIcons(team, icon, icon2, badge);
  const double s = ComputeMenuLayout(m_graphics->GetScreenWidth(), m_graphics->GetScreenHeight()).scale;
  auto width = [&](int32_t sprite) {
    const TexturPart* part = GetMenuSpriteNeu(sprite);
    return part ? platform::TruncToInt(part->GetWidth() * s) : 0;
  };
  const ColorF fadeDim = FadeRect(dim);
  const Rect iconRect{r.left, r.top, r.left + width(icon), r.bottom};
  DrawSprite(icon, iconRect, PackRounded(fadeDim));
  const ColorF teamColour = ColorF::FromArgb(team.GetColour());
  // The second icon layer is tinted with the team colour, multiplied channel by channel with the
  // faded white.
  DrawSprite(icon2, iconRect,
             PackRounded({fadeDim.r * teamColour.r, fadeDim.g * teamColour.g, fadeDim.b * teamColour.b,
                          fadeDim.a * teamColour.a}));
  if (badge != kNoSprite)
    DrawSprite(badge, {r.right - width(icon2), r.top, r.right, r.bottom}, PackRounded(fadeDim));
  DrawStyledText(team.GetName(), r, kFontTextScaled, kDtCenter | kDtVCenter, nullptr, taken ? 0.35f : 1.0f);
}
