// The campaign start (3).
#include "frontend/screens/menu_singleplayerstart.h"

#include <algorithm>
#include <cstdio>

#include "battle/computer/cpusteuerung.h"
#include "battle/control/humansteuerung.h"
#include "battle/control/steuerungliste.h"
#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/data/unlockliste.h"
#include "engine/graphics/apigraphics.h"
#include "engine/graphics/fontmanager.h"
#include "engine/graphics/texturdefcache.h"
#include "engine/gui/guielement.h"
#include "frontend/levelpreview.h"
#include "frontend/mainmenu.h"
#include "frontend/menuresources.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/wormmanager.h"
#include "platform/numeric.h"
#include "platform/text.h"
#include "world/battleworld/welt.h"
#include "world/level/levelinfo.h"

namespace {

constexpr int kKeyEscape = 0x01;
// A row of the chooser that does not fit its kind, or the team already picked, is dimmed.
constexpr float kDimmedAlpha = 0.35f;

// Width of the menu sprite, or the given fallback when GetMenuSpriteNeu finds no part, so layout
// still gets a usable size.
double SpriteWidth(int32_t sprite, double fallback) {
  const TexturPart* part = GetMenuSpriteNeu(sprite);
  return part ? part->GetWidth() : fallback;
}

double SpriteHeight(int32_t sprite, double fallback) {
  const TexturPart* part = GetMenuSpriteNeu(sprite);
  return part ? part->GetHeight() : fallback;
}

// Multiplies every channel, alpha included, so a fade colour with alpha 0.5 about halves the alpha
// of any colour passed through it; fully opaque white by {1, 1, 1, 0.5} comes out with alpha near
// 128.
Argb Modulate(Argb colour, const ColorF& by) {
  const ColorF c = ColorF::FromArgb(colour);
  return PackRounded({c.r * by.r, c.g * by.g, c.b * by.b, c.a * by.a});
}

// Scales only the alpha and keeps red, green and blue; WithAlpha(0xFFFFFFFF, kDimmedAlpha) gives
// alpha 255 × 0.35 ≈ 89.
Argb WithAlpha(Argb colour, float alpha) {
  ColorF c = ColorF::FromArgb(colour);
  c.a *= alpha;
  return PackRounded(c);
}

// The strength badge of a computer control by its name; none for other names.
int32_t BadgeOf(const std::u16string& control) {
  // Exact matches only: a computer control under any other name gets no badge, and callers draw a
  // badge only when the result is not negative.
  if (control == u"CPU_LEICHT") return kIconKiDiff0;
  if (control == u"CPU_MITTEL") return kIconKiDiff1;
  if (control == u"CPU_SCHWER") return kIconKiDiff2;
  return Menu::kNoSprite;
}

// Keeps a chosen index inside a list of count entries, with -1 meaning nothing is chosen: index 5
// with count 3 gives 2, index -1 with count 2 gives 0, and any index with count 0 gives -1.
int32_t Clamped(int32_t index, int32_t count) { return count > 0 ? std::clamp(index, 0, count - 1) : -1; }

}  // namespace

// The campaign is read once, here, and the first readable level is shown; without globals the list
// stays empty and m_currentLevel stays null.
Menu_SinglePlayerStart::Menu_SinglePlayerStart(MainMenu* scene, std::vector<MatchTeam>* matchTeams)
    : Menu(kCampaign, scene),
      m_matchTeams(matchTeams),
      m_preview(std::make_unique<LevelPreview>(m_globals, m_context)) {
  m_preview->SetQuality(kPreviewQuality);
  if (m_globals)
    m_levels = ReadCampaign(m_globals->GetArchive(),
                            LevelSources{m_globals->GetEbenenEigenschaften(), m_globals->GetSettingKatalog(),
                                         m_globals->GetArchive()});
  m_currentLevel = m_levels.empty() ? nullptr : m_levels.front().get();
}

Menu_SinglePlayerStart::~Menu_SinglePlayerStart() = default;

Welt* Menu_SinglePlayerStart::GetPreviewWorld() const { return m_preview->GetWorld(); }

// Each value of the campaign document names a level document in the archive; names that do not
// load are skipped, so a level's index in the result is its place among the readable ones, not in
// the campaign file.
std::vector<std::unique_ptr<LevelInfo>> Menu_SinglePlayerStart::ReadCampaign(const DataArchive* archive,
                                                                             const LevelSources& sources) {
  std::vector<std::unique_ptr<LevelInfo>> levels;
  std::unique_ptr<KVNode> root = archive ? LoadKVFromArchive(kCampaignFile, archive) : nullptr;
  if (root)
    for (unsigned i = 0; i < root->GetValueCount(); ++i)
      if (std::unique_ptr<KVNode> document = LoadKVFromArchive(root->GetValue(i)->Text(), archive))
        levels.push_back(std::make_unique<LevelInfo>(document.get(), sources));
  // Without a level there is nothing to show or start; the screen stays usable to go back.
  if (levels.empty())
    std::fprintf(stderr,
                 "Krumbolt: the campaign \"%s\" holds no level that can be read; it cannot be played\n",
                 platform::U16ToUtf8(kCampaignFile).c_str());
  return levels;
}

void Menu_SinglePlayerStart::BuildGUI() {
  // Without graphics the layout falls back to 1024 × 768, the same fallback BuildTeamList and the
  // drawing code use, so all of them agree on the scale.
  const double W = m_graphics ? m_graphics->GetScreenWidth() : 1024.0;
  const double H = m_graphics ? m_graphics->GetScreenHeight() : 768.0;
  const MenuLayout layout = ComputeMenuLayout(W, H);
  const double s = layout.scale;
  GUIElement* root = MakeElement(kRoot, u"START_SINGLE_BUTTON", kBgKampagne, kNoSprite,
                                 layout.Place(0.0, 0.0, layout.width, layout.height), kCentreBoth);
  SetRoot(root);
  // Children are placed relative to their parent's corner.
  MenuLayout local = layout;
  local.left = local.top = 0.0;
  // Places an element at design coordinates with the size of its own sprite, or 65 × 65 when the
  // sprite is missing.
  auto own = [&](int32_t sprite, double x, double y) {
    return local.Place(x, y, SpriteWidth(sprite, 65.0), SpriteHeight(sprite, 65.0));
  };
  auto add = [&](GUIElement* parent, int32_t id, const char16_t* key, int32_t sprite, int32_t hover,
                 const Rect& rect) {
    GUIElement* e = MakeElement(id, key, sprite, hover, rect);
    parent->AddChild(e);
    return e;
  };
  // The team panel's size places the name under each box and the next arrow beside it: with a
  // width of 86, the own next arrow sits at 299 + 86 + 11 = 396.
  const double tw = SpriteWidth(kPanelTeam, 86.0), th = SpriteHeight(kPanelTeam, 90.0);

  m_start = add(root, kStartButton, u"START_BUTTON", kButtonStartGranate, kButtonStartGranateM,
                own(kButtonStartGranate, 744, 608));
  add(root, kBackButton, u"", kButtonX, kButtonXM, own(kButtonX, 954, 16));
  add(root, kLevelHeadline, u"LEVEL_HEADLINE", kNoSprite, kNoSprite, local.Place(310, 80, 400, 40));
  add(root, kLevelNumber, u"LEVEL_NR", kNoSprite, kNoSprite, local.Place(414, 470, 200, 30));
  add(root, kNextLevel, u"", kButtonNext, kButtonNextM, own(kButtonNext, 775, 259));
  add(root, kPrevLevel, u"", kButtonPrev, kButtonPrevM, own(kButtonPrev, 205, 259));
  const Rect rootRect = root->GetRect().ToCorners();
  // The preview's screen rectangle is the root's corner plus scaled offsets; at scale 1 with the
  // root at the origin it spans 267 to 755 across and 125 to 450 down, 488 × 325 pixels.
  m_previewRect = {
      rootRect.left + platform::TruncToInt(267 * s), rootRect.top + platform::TruncToInt(125 * s),
      rootRect.left + platform::TruncToInt(755 * s), rootRect.top + platform::TruncToInt(450 * s)};
  m_preview->SetPanel(m_previewRect);
  add(root, kOwnHeadline, u"OWN_TEAM_HEADLINE", kNoSprite, kNoSprite, local.Place(199, 521, 300, 50));
  m_ownBox = add(root, kOwnBox, u"", kPanelTeam, kNoSprite, own(kPanelTeam, 299, 571));
  add(root, kOwnName, u"", kNoSprite, kNoSprite, local.Place(299, 571 + th + 2, tw, 16));
  m_ownNext = add(root, kOwnNext, u"", kButtonNext, kButtonNextM, own(kButtonNext, 299 + tw + 11, 591));
  m_ownPrev = add(root, kOwnPrev, u"", kButtonPrev, kButtonPrevM, own(kButtonPrev, 249, 591));
  add(root, kOpponentHeadline, u"OPPONENT_TEAM_HEADLINE", kNoSprite, kNoSprite,
      local.Place(500, 521, 300, 50));
  m_opponentBox = add(root, kOpponentBox, u"", kPanelTeam, kNoSprite, own(kPanelTeam, 600, 571));
  add(root, kOpponentName, u"", kNoSprite, kNoSprite, local.Place(600, 571 + th + 2, tw, 16));
  m_opponentNext =
      add(root, kOpponentNext, u"", kButtonNext, kButtonNextM, own(kButtonNext, 600 + tw + 11, 591));
  m_opponentPrev = add(root, kOpponentPrev, u"", kButtonPrev, kButtonPrevM, own(kButtonPrev, 550, 591));

  // The chooser: a window over the whole screen with the roster's list in its holder.
  m_chooser = add(root, kChooser, u"", kBgSelectTeam, kNoSprite, own(kBgSelectTeam, 0, 0));
  // The holder is a 354-wide column of the chooser, from x 338, as tall as the chooser's
  // background; the headline, edit button and team list are placed inside it.
  m_chooserHolder = MakeElement(kChooserHolder, u"", kNoSprite, kNoSprite,
                                local.Place(338, 0, 354, SpriteHeight(kBgSelectTeam, 768.0)));
  m_chooser->AddChild(m_chooserHolder);
  add(m_chooser, kChooserClose, u"", kButtonXBorder, kButtonXBorderM, own(kButtonXBorder, 657, 36));
  add(m_chooserHolder, kChooserHeadline, u"CHOOSE_TEAM_HEADLINE", kNoSprite, kNoSprite,
      local.Place(71, 80, 206, 40));
  add(m_chooserHolder, kChooserEdit, u"EDIT_TEAMS", kButtonNormal, kButtonNormalM,
      own(kButtonNormal, 68, 128));
  // Cleared first so that BuildTeamList only creates a list here and does not detach or delete
  // whatever the member held before.
  m_teamList = nullptr;
  BuildTeamList();
  // The chooser starts hidden; clicking a team box opens it, or the no-teams window instead.
  ShowWindow(m_chooser, false);

  // The window shown instead when the roster has no team of the kind.
  m_noTeams = add(root, kNoTeams, u"", kBgSelectTeamNothingCreated, kNoSprite,
                  own(kBgSelectTeamNothingCreated, 0, 0));
  GUIElement* holder =
      MakeElement(kNoTeamsHolder, u"", kNoSprite, kNoSprite, local.Place(324, 191, 379, 413));
  m_noTeams->AddChild(holder);
  add(m_noTeams, kNoTeamsClose, u"", kButtonXBorder, kButtonXBorderM, own(kButtonXBorder, 657, 172));
  add(holder, kNoTeamsHeadline, u"CHOOSE_TEAM_HEADLINE", kNoSprite, kNoSprite, local.Place(81, 30, 206, 40));
  add(holder, kNoTeamsText, u"CHOOSE_TEAM_NOTHING_CREATED_CAMPAIGN", kNoSprite, kNoSprite,
      local.Place(74, 96, 227, 177));
  add(holder, kNoTeamsCreate, u"CREATE_TEAMS", kButtonNormal, kButtonNormalM, own(kButtonNormal, 83, 282));
  ShowWindow(m_noTeams, false);
  UpdateArrowButtons();
}

void Menu_SinglePlayerStart::ShowWindow(GUIElement* window, bool shown) { SetElementVisible(window, shown); }

// Rebuilds the list with one row per roster team, in roster order, so row k always stands for
// manager->Teams()[k] whether that team is a person's or the computer's.
void Menu_SinglePlayerStart::BuildTeamList() {
  if (m_chooserHolder && m_teamList) {
    m_chooserHolder->RemoveChild(m_teamList);
    delete m_teamList;
  }
  m_teamList = nullptr;
  if (!m_chooserHolder) return;
  // The rows are children of the holder, so place scales design units to pixels without adding a
  // screen offset.
  const double s = ComputeMenuLayout(m_graphics ? m_graphics->GetScreenWidth() : 1024.0,
                                     m_graphics ? m_graphics->GetScreenHeight() : 768.0)
                       .scale;
  const double w = SpriteWidth(kButtonNamenWide, 316.0), h = SpriteHeight(kButtonNamenWide, 45.0);
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  // Teams past kMaxRows get no row and cannot be picked from the chooser.
  const int32_t rows = manager ? std::min(int32_t(manager->Teams().size()), kMaxRows) : 0;
  auto place = [&](double x, double y, double width, double height) {
    const int32_t l = platform::TruncToInt(x * s), t = platform::TruncToInt(y * s);
    return Rect{l, t, l + platform::TruncToInt(width * s), t + platform::TruncToInt(height * s)};
  };
  // Row k starts (h + 9) × k design units down: with the fallback height of 45, the third row (k =
  // 2) starts 108 units below the list's top.
  m_teamList = MakeElement(kTeamList, u"", kNoSprite, kNoSprite, place(19, 185, w, (h + 9) * rows), 0, true);
  for (int32_t k = 0; k < rows; ++k)
    m_teamList->AddChild(MakeElement(kFirstTeamRow + k, u"", kButtonNamenWide, kButtonNamenWideM,
                                     place(0, k * (h + 9), w, h), 0, true));
  m_chooserHolder->AddChild(m_teamList);
}

// A team counts as a person's only when its control name is found and is a HumanSteuerung; an
// unknown name makes it not human.
bool Menu_SinglePlayerStart::IsHuman(const Mannschaft& team) const {
  SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr;
  return controls && dynamic_cast<HumanSteuerung*>(controls->FindByName(team.GetSteuerung()));
}

// Recomputed on each call from the roster, so m_ownIndex is a position in this filtered list and
// can point elsewhere once the roster changes; Activate clamps it again.
std::vector<Mannschaft*> Menu_SinglePlayerStart::GetHumanTeams() const {
  std::vector<Mannschaft*> teams;
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  if (!manager) return teams;
  for (const auto& team : manager->Teams())
    if (IsHuman(*team)) teams.push_back(team.get());
  return teams;
}

// Only teams whose control is a CPUSteuerung; a team whose control name is unknown is in neither
// this list nor the human one.
std::vector<Mannschaft*> Menu_SinglePlayerStart::GetCPUTeams() const {
  std::vector<Mannschaft*> teams;
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  SteuerungListe* controls = m_globals ? m_globals->GetSteuerungListe() : nullptr;
  if (!manager || !controls) return teams;
  for (const auto& team : manager->Teams())
    if (dynamic_cast<CPUSteuerung*>(controls->FindByName(team->GetSteuerung()))) teams.push_back(team.get());
  return teams;
}

// An index of -1 or past the end gives null, which the boxes show as a team to be created at
// start.
Mannschaft* Menu_SinglePlayerStart::SelectedTeam(bool own) const {
  const std::vector<Mannschaft*> teams = own ? GetHumanTeams() : GetCPUTeams();
  const int32_t index = own ? m_ownIndex : m_opponentIndex;
  return index >= 0 && index < int32_t(teams.size()) ? teams[size_t(index)] : nullptr;
}

// The roster may have changed on the team manager screen, so the indices are clamped to the
// current lists and the team list and arrows are rebuilt on each showing.
void Menu_SinglePlayerStart::Activate() {
  Menu::Activate();
  m_ownIndex = Clamped(m_ownIndex, int32_t(GetHumanTeams().size()));
  m_opponentIndex = Clamped(m_opponentIndex, int32_t(GetCPUTeams().size()));
  UpdateLevelPreview();
  BuildTeamList();
  UpdateArrowButtons();
}

void Menu_SinglePlayerStart::Update() {
  Menu::Update();
  // The preview advances by real time only while the screen is visible; with no timer it gets a
  // step of 0.
  if (IsVisible()) m_preview->Update(m_context && m_context->timer ? m_context->timer->realStep : 0.0);
}

// Counts teams that are a person's and all others; each pair of arrows shows only when more than
// one team of its kind is there to step through.
void Menu_SinglePlayerStart::UpdateArrowButtons() {
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  int32_t humans = 0, others = 0;
  if (manager)
    for (const auto& team : manager->Teams()) ++(IsHuman(*team) ? humans : others);
  SetElementVisible(m_ownNext, humans > 1);
  SetElementVisible(m_ownPrev, humans > 1);
  SetElementVisible(m_opponentNext, others > 1);
  SetElementVisible(m_opponentPrev, others > 1);
}

void Menu_SinglePlayerStart::UpdateLevelPreview() {
  // Cleared first, so without a current level the preview stays empty instead of showing the
  // previous level.
  m_preview->Clear();
  if (!m_currentLevel) return;
  // A fixed seed text makes each visit of a level show the same landscape, and StartCampaignLevel
  // seeds with the same text so the battle matches the preview.
  m_currentLevel->SetSeedFromText(kLevelSeed);
  // Small and quick, so no loading screen: each step through the levels builds one.
  m_preview->Build(*m_currentLevel, nullptr);
  // Counts the builds made over the screen's life.
  ++m_previewBuilds;
}

bool Menu_SinglePlayerStart::IsCurrentLevelOpen() const {
  // A level is open only when the unlock list holds its keyToUnlock; with no level or no globals
  // it is closed.
  return m_currentLevel && m_globals && m_globals->GetUnlockListe().IsUnlocked(m_currentLevel->keyToUnlock);
}

// Finds the level that this level's unlocks value opens: the first level whose keyToUnlock equals
// it, or -1 when the value is empty or no level has that key.
int32_t Menu_SinglePlayerStart::LevelOpenedBy(const LevelInfo& level) const {
  if (level.unlocks.empty()) return -1;
  for (size_t i = 0; i < m_levels.size(); ++i)
    if (m_levels[i]->keyToUnlock == level.unlocks) return int32_t(i);
  return -1;
}

void Menu_SinglePlayerStart::SelectLevel(int32_t index) {
  // Out-of-range indices are ignored, and m_levelIndex and m_currentLevel are always changed
  // together.
  if (index < 0 || index >= int32_t(m_levels.size())) return;
  m_levelIndex = index;
  m_currentLevel = m_levels[size_t(index)].get();
  // The preview is built when the screen shows (or at once when it shows already).
  if (m_active) UpdateLevelPreview();
}

void Menu_SinglePlayerStart::StepLevel(int32_t by) {
  if (m_levels.empty()) return;
  // No wrapping: with 5 levels, stepping +1 from index 4 clamps back to 4, and the early return
  // then skips rebuilding an unchanged preview.
  const int32_t index = std::clamp(m_levelIndex + by, 0, int32_t(m_levels.size()) - 1);
  if (index == m_levelIndex) return;
  m_levelIndex = index;
  m_currentLevel = m_levels[size_t(index)].get();
  UpdateLevelPreview();
}

bool Menu_SinglePlayerStart::PrepareTeams() {
  // The list is cleared before any check, so every later refusal leaves the game's team list
  // empty.
  if (!m_matchTeams) return false;
  m_matchTeams->clear();
  if (!m_currentLevel || !m_globals) return false;
  SteuerungListe* controls = m_globals->GetSteuerungListe();
  WormManager* manager = m_globals->GetWormManager();
  if (!controls || !manager) return false;
  const TeamSetup& setup = m_currentLevel->defaultTeams;
  const TeamSetupEntry defaultEntry;
  auto entryOf = [&](int32_t slot) -> const TeamSetupEntry& {
    // Slots past the listed entries fall back to a default-built entry.
    return slot < int32_t(setup.slots.size()) ? setup.slots[size_t(slot)] : defaultEntry;
  };
  // The slots are chosen before any team is made, so a start that cannot be played adds
  // nothing to the roster. The opponent never shares the own team's slot, and its slot is
  // one the computer steers, so a team made for it is never a person's.
  int32_t ownSlot = -1, opponentSlot = -1;
  // The first slot steered by a person becomes the own slot, the first steered by the computer the
  // opponent's; with controls person, computer, computer in three slots, slots 0 and 1 are used
  // and slot 2 is not.
  for (int32_t slot = 0; slot < setup.teamCount; ++slot) {
    Steuerung* control = controls->FindByName(entryOf(slot).control);
    if (ownSlot < 0 && dynamic_cast<HumanSteuerung*>(control))
      ownSlot = slot;
    else if (opponentSlot < 0 && dynamic_cast<CPUSteuerung*>(control))
      opponentSlot = slot;
  }
  if (ownSlot < 0 || opponentSlot < 0) return false;

  // A valid index takes the chosen roster team; otherwise (as when no team of the kind exists and
  // the index is -1) a new roster team is made with the slot's control.
  auto take = [&](const std::vector<Mannschaft*>& teams, int32_t index, const TeamSetupEntry& entry) {
    if (index >= 0 && index < int32_t(teams.size())) return teams[size_t(index)];
    // A new team of the roster, kept with it at exit and selectable from then on.
    Mannschaft* team = manager->AddTeam(std::make_unique<Mannschaft>(*manager, true));
    team->SetSteuerung(entry.control);
    return team;
  };
  auto append = [&](Mannschaft* team, const TeamSetupEntry& entry) {
    MatchTeam match;
    match.team = team;
    match.wormCount = entry.wormCount;
    // Each slot position is copied with its three fields into the match team.
    for (const TeamPosition& p : entry.positions) match.positions.push_back({p.x, p.y, p.third});
    m_matchTeams->push_back(std::move(match));
  };
  // Both lists are taken before any team is added, so a team made for one slot cannot shift the
  // indices used for the other.
  const std::vector<Mannschaft*> humans = GetHumanTeams(), computers = GetCPUTeams();
  // In slot order, as the level lists them.
  for (int32_t slot = 0; slot < setup.teamCount; ++slot) {
    const TeamSetupEntry& entry = entryOf(slot);
    if (slot == ownSlot) append(take(humans, m_ownIndex, entry), entry);
    if (slot == opponentSlot) append(take(computers, m_opponentIndex, entry), entry);
  }
  return m_matchTeams->size() >= 2;
}

bool Menu_SinglePlayerStart::StartCampaignLevel() {
  // The order matters: a closed level or unplayable slots return before the screen deactivates, so
  // nothing changes on screen.
  if (!IsCurrentLevelOpen()) return false;
  if (!PrepareTeams()) return false;
  Deactivate();
  // Seeded again from the same text so the battle's landscape is the one the preview showed.
  m_currentLevel->SetSeedFromText(kLevelSeed);
  MatchSetup setup;
  setup.teams = *m_matchTeams;
  setup.reserved = 0;
  setup.wins = kWinsNeeded;
  setup.turnTime = kTurnTime;
  setup.gravity = 1.0;
  setup.wind = 1.0;
  setup.level = m_currentLevel;
  setup.campaign = true;
  // StartLevel gets the copied team list, the level and the campaign flag; on success the scene
  // takes over and the screen stays deactivated.
  if (m_scene && m_scene->StartLevel(setup, true)) return true;
  // The battle could not begin: the screen stays, takes clicks again and says why.
  Activate();
  m_refusal = StartRefusalText();
  return false;
}

// The row is a roster index; a click on the team already selected, or on a team of the other kind,
// is ignored, the same rule that dims rows in DrawListRow.
void Menu_SinglePlayerStart::ChooseRow(int32_t row) {
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  if (!manager || row < 0 || row >= int32_t(manager->Teams().size())) return;
  Mannschaft* team = manager->Teams()[size_t(row)].get();
  const bool human = IsHuman(*team);
  if (team == SelectedTeam(m_choosingOwn) || human != m_choosingOwn) return;
  const std::vector<Mannschaft*> list = m_choosingOwn ? GetHumanTeams() : GetCPUTeams();
  const auto found = std::find(list.begin(), list.end(), team);
  // A team of an unknown control is in neither list: nothing is chosen.
  if (found == list.end()) return;
  (m_choosingOwn ? m_ownIndex : m_opponentIndex) = int32_t(found - list.begin());
  ShowWindow(m_chooser, false);
}

void Menu_SinglePlayerStart::OnLeftButtonDown(const InputState* state) {
  // HandleInput must accept the input before any hovered element is acted on.
  if (!m_active || !m_inputEnabled || !HandleInput(state)) return;
  const GUIElement* hit = GetHoveredElement();
  if (!hit) return;
  const int32_t id = hit->GetId().id;
  // Any click on an element clears the refusal, so the message disappears on the next click.
  m_refusal.clear();
  // Steps without wrapping: index 0 stepped by -1 stays 0, and an empty list gives -1 so the box
  // shows a team to be created.
  auto stepTeam = [&](int32_t& index, int32_t count, int32_t by) {
    index = count == 0 ? -1 : std::clamp(index + by, 0, count - 1);
  };
  switch (id) {
    case kStartButton:
      StartCampaignLevel();
      break;
    case kBackButton:
      SetNextScreen(kMain, 0, 0, true);
      if (m_scene) m_scene->StartSong(false);
      break;
    case kNextLevel:
    case kPrevLevel:
      StepLevel(id == kNextLevel ? 1 : -1);
      break;
    case kOwnNext:
    case kOwnPrev:
      stepTeam(m_ownIndex, int32_t(GetHumanTeams().size()), id == kOwnNext ? 1 : -1);
      break;
    case kOpponentNext:
    case kOpponentPrev:
      stepTeam(m_opponentIndex, int32_t(GetCPUTeams().size()), id == kOpponentNext ? 1 : -1);
      break;
    case kOwnBox:
    case kOpponentBox: {
      m_choosingOwn = id == kOwnBox;
      // With no team of the kind, the no-teams window opens instead of an empty chooser.
      const bool any = !(m_choosingOwn ? GetHumanTeams() : GetCPUTeams()).empty();
      ShowWindow(any ? m_chooser : m_noTeams, true);
      break;
    }
    // Clicking the chooser's background or the no-teams window closes both windows, as their close
    // buttons do.
    case kChooser:
    case kChooserClose:
    case kNoTeams:
    case kNoTeamsClose:
      ShowWindow(m_chooser, false);
      ShowWindow(m_noTeams, false);
      break;
    case kChooserEdit:
    case kNoTeamsCreate:
      ShowWindow(m_chooser, false);
      ShowWindow(m_noTeams, false);
      // On returning from the team manager, Activate clamps the choices to the edited roster.
      SetNextScreen(kTeamManager, 0, 0, true);
      break;
    default:
      // Any other id within the row range picks a roster team; ids outside it return before the
      // click sound, so only handled clicks play it.
      if (id >= kFirstTeamRow && id < kFirstTeamRow + kMaxRows) {
        ChooseRow(id - kFirstTeamRow);
        break;
      }
      return;
  }
  PlayClick();
}

void Menu_SinglePlayerStart::OnKeyDown(const InputState* state) {
  // Only Escape is handled here, and only while the screen is active.
  if (!m_active || !state || !state->keyboard.WasKeyPressed(kKeyEscape)) return;
  // Escape closes an open window first, else leads back to the main page.
  if (IsElementVisible(m_chooser) || IsElementVisible(m_noTeams)) {
    ShowWindow(m_chooser, false);
    ShowWindow(m_noTeams, false);
    return;
  }
  SetNextScreen(kMain, 0, 0, true);
  if (m_scene) m_scene->StartSong(false);
}

void Menu_SinglePlayerStart::DrawText(int32_t font, const std::u16string& text, Rect area, uint32_t format,
                                      Argb colour) {
  FontManager* fonts = m_graphics ? m_graphics->GetFontManager() : nullptr;
  // Empty text and a missing font manager draw nothing.
  if (fonts && !text.empty()) fonts->DrawText(m_fonts[font], &text, &area, format, colour);
}

void Menu_SinglePlayerStart::DrawCommon(GUIElement* element, const Rect& r, Argb tint) {
  const GUIElementId& id = element->GetId();
  // Every element colour is modulated by the screen's fade, so elements fade in and out with it.
  const ColorF fade = FadeColour();
  const Argb base = Modulate(tint, fade);
  DrawSprite(id.value1, r, base);
  // The hover look fades in over the normal one.
  if (id.value2 >= 0)
    if (const GUIFadeRecord* record = FindFadeRecord(element))
      DrawSprite(id.value2, r, WithAlpha(base, float(record->level)));
}

void Menu_SinglePlayerStart::DrawRoot(const Rect& r) {
  const ColorF fade = FadeColour();
  const std::u16string title = Text(u"START_SINGLE_BUTTON");
  Rect area = r;
  DrawLabel(&title, &area);
  // The preview is drawn only once BuildGUI has given it a rectangle with width.
  if (m_previewRect.right > m_previewRect.left) m_preview->Draw(fade);
  if (!m_refusal.empty()) {
    // Over the foot of the preview, with a shadow that reads over any landscape.
    const int32_t margin = 12;
    // Inset by 12 pixels and anchored to the bottom, so the refusal sits at the preview's foot;
    // the shadow is the same text 2 pixels lower and to the right.
    const Rect area{m_previewRect.left + margin, m_previewRect.top + margin, m_previewRect.right - margin,
                    m_previewRect.bottom - margin};
    const Rect shadow{area.left + 2, area.top + 2, area.right + 2, area.bottom + 2};
    DrawText(kFontSmall, m_refusal, shadow, kDtCenter | kDtBottom | kDtWordBreak, Modulate(0xC0000000, fade));
    DrawText(kFontSmall, m_refusal, area, kDtCenter | kDtBottom | kDtWordBreak, Modulate(0xFFFFFFFF, fade));
  }
  // The lock and its text show for a level that is shown but not unlocked.
  if (m_currentLevel && !IsCurrentLevelOpen()) {
    const double s = ComputeMenuLayout(m_graphics ? m_graphics->GetScreenWidth() : 1024.0,
                                       m_graphics ? m_graphics->GetScreenHeight() : 768.0)
                         .scale;
    const int32_t w = platform::TruncToInt(SpriteWidth(kIconLock, 128.0) * s);
    const int32_t h = platform::TruncToInt(SpriteHeight(kIconLock, 128.0) * s);
    // The lock is centred on the preview: with the preview from 267 to 755 across, cx is 511, and
    // a 128-wide lock starts at 447.
    const int32_t cx = (m_previewRect.left + m_previewRect.right) / 2;
    const int32_t cy = (m_previewRect.top + m_previewRect.bottom) / 2;
    DrawSprite(kIconLock, {cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h}, PackRounded(fade));
    // The text sits under the lock, where it does not cover it, with a shadow that reads
    // over any landscape.
    const Rect below{m_previewRect.left, cy - h / 2 + h, m_previewRect.right,
                     cy - h / 2 + h + platform::TruncToInt(44 * s)};
    const Rect shadow{below.left + 2, below.top + 2, below.right + 2, below.bottom + 2};
    const std::u16string text = Text(u"NOT_UNLOCKED");
    DrawText(kFontTextScaled, text, shadow, kDtCenter | kDtVCenter | kDtSingleLine,
             Modulate(0xC0000000, fade));
    DrawText(kFontTextScaled, text, below, kDtCenter | kDtVCenter | kDtSingleLine,
             Modulate(0xFFFFFFFF, fade));
  }
}

void Menu_SinglePlayerStart::DrawElement(GUIElement* element, const GUIRect* rect, const Rect*) {
  if (!m_globals || !m_graphics) return;
  const ColorF fade = FadeColour();
  const Rect r = rect->ToCorners();
  const int32_t id = element->GetId().id;
  const double s = ComputeMenuLayout(m_graphics->GetScreenWidth(), m_graphics->GetScreenHeight()).scale;
  Argb tint = 0xFFFFFFFF;
  // A team box takes the selected team's colour; an empty choice keeps white.
  if (id == kOwnBox || id == kOpponentBox)
    if (const Mannschaft* team = SelectedTeam(id == kOwnBox)) tint = team->GetColour();
  // The start is dimmed while the level shown cannot be played.
  if (id == kStartButton && !IsCurrentLevelOpen()) tint = 0x59FFFFFF;
  DrawCommon(element, r, tint);
  const Argb white = Modulate(0xFFFFFFFF, fade);
  // Draws a sprite at its own size times the layout scale and the given factor, with a 40-unit
  // fallback.
  auto icon = [&](int32_t sprite, int32_t x, int32_t y, double size) {
    const int32_t w = platform::TruncToInt(SpriteWidth(sprite, 40.0) * s * size);
    const int32_t h = platform::TruncToInt(SpriteHeight(sprite, 40.0) * s * size);
    DrawSprite(sprite, {x, y, x + w, y + h}, white);
  };
  switch (id) {
    case kRoot:
      DrawRoot(r);
      return;
    case kStartButton: {
      Rect area = r;
      // The start label is pushed 66 scaled units below the button's top.
      area.top += platform::TruncToInt(66 * s);
      DrawText(kFontText, Text(u"START_BUTTON"), area, kDtCenter | kDtVCenter | kDtSingleLine,
               IsCurrentLevelOpen() ? white : Modulate(0x59FFFFFF, fade));
      return;
    }
    case kLevelNumber: {
      // With no level there is no number to show.
      if (m_levels.empty()) return;
      // The index is shown counted from 1: index 0 of 7 levels reads as level 1 of 7 through the
      // LEVEL_NR text.
      const std::u16string text =
          platform::FormatText(Text(u"LEVEL_NR"), int32_t(m_levelIndex + 1), int32_t(m_levels.size()));
      DrawText(kFontTextScaled, text, r, kDtCenter | kDtVCenter | kDtSingleLine, white);
      return;
    }
    case kOwnBox:
    case kOpponentBox: {
      const Mannschaft* team = SelectedTeam(id == kOwnBox);
      const int32_t x = r.left + platform::TruncToInt(4 * s), y = r.top + platform::TruncToInt(4 * s);
      // No team selected shows the auto-create icon, since PrepareTeams makes a new team for that
      // slot.
      icon(!team ? kIconAutoCreate : id == kOwnBox ? kIconHuman : kIconKi, x, y, 1.0);
      if (team && id == kOpponentBox)
        if (const int32_t badge = BadgeOf(team->GetSteuerung()); badge >= 0)
          icon(badge, r.left + platform::TruncToInt(50 * s), y, 0.8);
      return;
    }
    case kOwnName:
    case kOpponentName: {
      const Mannschaft* team = SelectedTeam(id == kOwnName);
      // kDtNoClip lets a long team name run past the narrow rectangle under the box.
      DrawText(kFontTiny, team ? team->GetName() : Text(u"NEW_TEAM_AUTO_CREATE"), r,
               kDtCenter | kDtVCenter | kDtNoClip, white);
      return;
    }
    case kChooserHeadline:
    case kNoTeamsHeadline:
      DrawText(kFontText,
               Text(m_choosingOwn ? u"CHOOSE_OWN_TEAM_HEADLINE" : u"CHOOSE_OPPONENT_TEAM_HEADLINE"), r,
               kDtCenter | kDtVCenter | kDtNoClip, white);
      return;
    case kNoTeamsText:
      DrawText(kFontSmall,
               Text(m_choosingOwn ? u"CHOOSE_OWN_TEAM_NOTHING_CREATED_CAMPAIGN"
                                  : u"CHOOSE_OPPONENT_TEAM_NOTHING_CREATED_CAMPAIGN"),
               r, kDtVCenter | kDtWordBreak, white);
      return;
    default:
      break;
  }
  // Other elements draw their own text key, if they have one, centred in their rectangle.
  const std::u16string& key = element->GetId().text;
  if (!key.empty()) DrawText(kFontText, Text(key), r, kDtCenter | kDtVCenter | kDtSingleLine, white);
}

// The row index comes from the element id, so row k draws manager->Teams()[k]; ids past the roster
// draw nothing.
void Menu_SinglePlayerStart::DrawListRow(GUIElement* element, const GUIRect* rect, const Rect*) {
  const int32_t k = element->GetId().id - kFirstTeamRow;
  WormManager* manager = m_globals ? m_globals->GetWormManager() : nullptr;
  if (!manager || !m_graphics || k < 0 || k >= int32_t(manager->Teams().size())) return;
  const Mannschaft& team = *manager->Teams()[size_t(k)];
  const ColorF fade = FadeColour();
  const Rect r = rect->ToCorners();
  const double s = ComputeMenuLayout(m_graphics->GetScreenWidth(), m_graphics->GetScreenHeight()).scale;
  const bool human = IsHuman(team);
  // The dimmed rows are exactly those ChooseRow ignores: the team already chosen and teams of the
  // other kind.
  const bool dimmed = &team == SelectedTeam(m_choosingOwn) || human != m_choosingOwn;
  const float alpha = dimmed ? kDimmedAlpha : 1.0f;
  // The team colour is forced fully opaque before the dimming alpha is applied, whatever alpha the
  // team's colour carries.
  DrawCommon(element, r, WithAlpha(team.GetColour() | 0xFF000000, alpha));
  const int32_t iconWidth = platform::TruncToInt(SpriteWidth(human ? kIconHuman : kIconKi, 40.0) * s);
  const Rect iconRect{r.left, r.top, r.left + iconWidth, r.bottom};
  DrawSprite(human ? kIconHuman : kIconKi, iconRect, Modulate(WithAlpha(0xFFFFFFFF, alpha), fade));
  // A second icon drawn in the team's colour over the white one.
  DrawSprite(human ? kIconHuman2 : kIconKi2, iconRect,
             Modulate(WithAlpha(team.GetColour() | 0xFF000000, alpha), fade));
  Rect textArea{iconRect.right + platform::TruncToInt(6 * s), r.top, r.right, r.bottom};
  if (!human)
    if (const int32_t badge = BadgeOf(team.GetSteuerung()); badge >= 0) {
      const int32_t bw = platform::TruncToInt(SpriteWidth(badge, 30.0) * s);
      // The badge is at most the row's height, centred vertically at the row's right end, and the
      // name's area ends where the badge begins.
      const int32_t bh = std::min(platform::TruncToInt(SpriteHeight(badge, 30.0) * s), r.bottom - r.top);
      const int32_t top = r.top + (r.bottom - r.top - bh) / 2;
      DrawSprite(badge, {r.right - bw, top, r.right, top + bh}, Modulate(WithAlpha(0xFFFFFFFF, alpha), fade));
      textArea.right = r.right - bw;
    }
  DrawText(kFontTextScaled, team.GetName(), textArea, kDtVCenter | kDtSingleLine,
           Modulate(WithAlpha(0xFFFFFFFF, alpha), fade));
}
