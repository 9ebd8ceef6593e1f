// Worms and persons by id, presets and teams.
#include "objects/persons/wormmanager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/apicontext.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "engine/graphics/fontmanager.h"
#include "objects/particles/partikelinfo.h"
#include "objects/particles/partikelliste.h"
#include "objects/persons/namen.h"
#include "objects/persons/worm.h"
#include "platform/random.h"
#include "platform/text.h"

namespace {

// Linear scan that returns the first object whose HasId matches, or null when none does.
Objekt* FindIn(const std::vector<std::unique_ptr<Objekt>>& list, uint32_t id) {
  for (const auto& object : list)
    if (object->HasId(id)) return object.get();
  return nullptr;
}

}  // namespace

WormManager::WormManager() {
  // A preset always exists from construction on, so FindPreset's fallback has something to return
  // even before any load; AddPreset may later replace it with one named DEFAULT.
  m_presets.push_back(std::make_unique<WormEigenschaften>());
  m_defaultPreset = m_presets.back().get();
}

// The worms go before the teams they refer to.
WormManager::~WormManager() {
  m_worms.clear();
  m_defaultWorm.reset();
}

void WormManager::Load(const KVNode* block) {
  // The base class loads first, even for a null block. m_dropped is then reset so that it reports
  // only what this load left out; LoadRoster copies it into m_rosterLost.
  PersonenManager::Load(block);
  if (!block) return;
  m_dropped = false;
  auto drop = [this](const std::string& what) {
    m_dropped = true;
    std::fprintf(stderr, "Krumbolt: team file: %s; left out\n", what.c_str());
  };
  block->Read(u"MANNSCHAFT_COUNTER", m_teamCounter);
  // Each preset goes through AddPreset, so one named DEFAULT becomes the fallback. Because
  // FindPreset searches from the back, a later preset with a repeated name wins.
  for (unsigned i = 0, n = block->CountChildren(u"WORMEIGENSCHAFTEN"); i < n; ++i)
    AddPreset(std::make_unique<WormEigenschaften>(block->GetChild(i, u"WORMEIGENSCHAFTEN")));

  // Templates and roster worms wait for a battle: no world to act on yet, so no create event.
  Partikel::QuietCreation quiet;
  // A type of the record's own and its WORM block: the worm is built from them.
  auto buildOwn = [this](const KVNode& record) -> std::unique_ptr<Worm> {
    const KVNode* inner = record.GetChild(0, u"WORM");
    // A record builds its own worm only when it has a WORM child and at least one of the two
    // particle info blocks; ReadTemplateType may still fail, which also gives null.
    if (!inner ||
        (!record.GetChild(0, u"PARTIKEL_INFO_DIREKT") && !record.GetChild(0, u"PARTIKEL_INFO_INDIREKT")))
      return nullptr;
    const PartikelInfo* type = ReadTemplateType(record);
    return type ? std::make_unique<Worm>(type, inner, m_globals) : nullptr;
  };
  // If the record is missing or fails, m_defaultWorm is left as it was before this load.
  if (const KVNode* record = block->GetChild(0, u"DEFAULT_WORM")) {
    if (auto worm = buildOwn(*record))
      m_defaultWorm = std::move(worm);
    else
      std::fprintf(stderr,
                   "Krumbolt: DEFAULT_WORM without a particle type or a WORM block; no template worm\n");
  }

  std::vector<Mannschaft*> read;
  int32_t largestId = m_teamCounter;
  for (unsigned i = 0, n = block->CountChildren(u"MANNSCHAFT"); i < n; ++i) {
    // The cap counts teams already held from earlier loads as well. The message counts the entries
    // still unread: with n = 10 and i = 8 it reports 2.
    if (int32_t(m_teams.size()) >= kMaxTeams) {
      drop(std::to_string(n - i) + " team(s) beyond the most a roster keeps");
      break;
    }
    auto team = std::make_unique<Mannschaft>();
    // The id and colour are assigned before Read, which may replace them from the record.
    team->SetId(NextTeamId());
    team->SetColour(PickUnusedColour());
    team->Read(*block->GetChild(i, u"MANNSCHAFT"));
    // The duplicate test runs on the id after Read, against every team already held, including
    // teams from earlier loads.
    if (FindTeamById(team->GetId())) {
      drop("a second team with the id " + std::to_string(team->GetId()));
      continue;
    }
    largestId = std::max(largestId, team->GetId());
    read.push_back(AddTeam(std::move(team)));
  }

  for (unsigned i = 0, n = block->CountChildren(u"WORM"); i < n; ++i) {
    const KVNode& entry = *block->GetChild(i, u"WORM");
    std::unique_ptr<Worm> worm = buildOwn(entry);
    if (!worm) {
      if (!m_defaultWorm) {
        drop("a worm with no type of its own and no template worm to copy");
        continue;
      }
      // The per-team cap is checked only when MANNSCHAFTS_ID is present and names a known team.
      int32_t teamId = 0;
      if (entry.Read(u"MANNSCHAFTS_ID", teamId))
        if (const Mannschaft* team = FindTeamById(teamId); team && team->GetWormCount() >= kMaxWormsPerTeam) {
          drop("a worm beyond the most a team has");
          continue;
        }
      // The template worm is copied whole and then overlaid with the entry's own keys.
      worm = std::make_unique<Worm>(*m_defaultWorm);
      worm->Read(&entry);
    }
    AddWorm(std::move(worm));
  }

  // A team without worms cannot play.
  for (Mannschaft* team : read)
    if (team->GetWormCount() == 0) {
      drop("the team \"" + platform::U16ToUtf8(team->GetName()) + "\" without worms");
      std::erase_if(m_teams, [team](const auto& t) { return t.get() == team; });
    }
  m_teamCounter = std::max(m_teamCounter, largestId);
}

void WormManager::Write(KVNode* root) const {
  if (!root) return;
  root->AddChildWith(u"MANNSCHAFT_COUNTER", int(m_teamCounter));
  for (const auto& team : m_teams) team->Write(root->AddChild(u"MANNSCHAFT"));
  for (const auto& object : m_worms) {
    // Objects that are not Worms are skipped, as are worms of teams moved away by RemoveTeam, so a
    // removed team's worms are not saved.
    const Worm* worm = dynamic_cast<const Worm*>(object.get());
    if (!worm || std::find(m_removedWorms.begin(), m_removedWorms.end(), worm) != m_removedWorms.end())
      continue;
    worm->Write(root->AddChild(u"WORM"));
  }
}

void WormManager::LoadRoster(std::u16string_view path) {
  PlayerFile file = LoadPlayerFile(path, u"TEAMS");
  // m_rosterLooked is set even when no root came back, which lets SaveRoster write a new file
  // later. m_rosterText records the roster as held after any drops, for SaveRosterIfChanged to
  // compare against.
  m_rosterLooked = true;
  m_rosterState = file.state;
  if (file.root) {
    Load(file.root.get());
    m_rosterLost = m_dropped;
  }
  KVNode root(u"TEAMS");
  Write(&root);
  m_rosterText = WriteKVText(root);
}

bool WormManager::SaveRoster(std::u16string_view path) {
  // Saving is refused until LoadRoster has run, so an unread file is never overwritten.
  if (!m_rosterLooked) return false;
  KVNode root(u"TEAMS");
  Write(&root);
  m_rosterText = WriteKVText(root);
  // What was left out on reading stays in the old file, kept aside.
  const PlayerFileState state =
      m_rosterLost && m_rosterState == PlayerFileState::Read ? PlayerFileState::Damaged : m_rosterState;
  if (!SavePlayerFileOver(path, state, root, "team roster")) return false;
  // After a successful write the file matches memory, so later saves replace it normally instead
  // of keeping the old copy aside again.
  m_rosterState = PlayerFileState::Read;
  m_rosterLost = false;
  return true;
}

bool WormManager::SaveRosterIfChanged(std::u16string_view path) {
  // An unreadable file is kept (the end says so once).
  if (!m_rosterLooked || m_rosterState == PlayerFileState::Unreadable) return false;
  KVNode root(u"TEAMS");
  Write(&root);
  // Unchanged text returns false without touching the file; otherwise SaveRoster rebuilds the same
  // text and stores it.
  if (WriteKVText(root) == m_rosterText) return false;
  return SaveRoster(path);
}

void WormManager::AddWorm(std::unique_ptr<Objekt> worm) {
  // Null is ignored.
  if (!worm) return;
  for (const auto& known : m_worms)
    if (known == worm) return;
  m_worms.push_back(std::move(worm));
}

Objekt* WormManager::FindWormById(uint32_t id) const { return FindIn(m_worms, id); }

void WormManager::CollectWorms(std::vector<Objekt*>& out) const {
  // Walks the playing teams from the last to the first, each adding its own living worms.
  for (size_t i = m_playing.size(); i-- > 0;) m_playing[i]->CollectLivingWorms(out);
}

const WormEigenschaften& WormManager::FindPreset(const std::u16string* name) const {
  // A null name or no match gives the default preset; searching from the back makes the most
  // recently added preset with the name win.
  if (name)
    for (size_t i = m_presets.size(); i-- > 0;)
      if (m_presets[i]->name == *name) return *m_presets[i];
  return *m_defaultPreset;
}

void WormManager::AddPreset(std::unique_ptr<WormEigenschaften> preset) {
  if (!preset) return;
  m_presets.push_back(std::move(preset));
  // A preset named DEFAULT replaces the fallback; the older default stays in m_presets.
  if (m_presets.back()->name == u"DEFAULT") m_defaultPreset = m_presets.back().get();
}

Mannschaft* WormManager::AddTeam(std::unique_ptr<Mannschaft> team) {
  if (!team) return nullptr;
  m_teams.push_back(std::move(team));
  return m_teams.back().get();
}

Mannschaft* WormManager::FindTeamById(int32_t id) const {
  for (size_t i = m_teams.size(); i-- > 0;)
    if (m_teams[i]->GetId() == id) return m_teams[i].get();
  return nullptr;
}

// Ownership moves to m_removedTeams instead of being destroyed, so the team and its worms stay
// valid for m_removedWorms, the drawing lists and TeamsInPlay. The team is then also taken out of
// m_playing, m_bars and the current-team slot.
void WormManager::RemoveTeam(Mannschaft* team) {
  if (!team) return;
  for (size_t i = m_teams.size(); i-- > 0;) {
    if (m_teams[i].get() != team) continue;
    for (Worm* worm : team->Worms()) m_removedWorms.push_back(worm);
    m_removedTeams.push_back(std::move(m_teams[i]));
    m_teams.erase(m_teams.begin() + std::ptrdiff_t(i));
  }
  std::erase(m_playing, team);
  std::erase(m_bars, &team->Bar());
  if (m_currentTeam == team) m_currentTeam = nullptr;
  // A team made for one battle is dropped at once: it still plays, so its looks stay taken.
  if (std::find(m_droppedSinceSelection.begin(), m_droppedSinceSelection.end(), team) ==
      m_droppedSinceSelection.end())
    m_droppedSinceSelection.push_back(team);
}

void WormManager::ClearSelection() {
  // Clears the selected flag on each playing team, then empties the play order, the bars and the
  // current team.
  for (Mannschaft* team : m_playing) team->SetSelected(false);
  m_droppedSinceSelection.clear();
  m_playing.clear();
  m_bars.clear();
  m_currentTeam = nullptr;
}

void WormManager::AddTeamToGame(Mannschaft* team) {
  if (!team) return;
  // The team leaves the dropped list because m_playing now accounts for it. Its bar is inserted at
  // the index RandomInsert chose, clamped to the bar count, so that bars follow the play order.
  std::erase(m_droppedSinceSelection, team);
  const size_t at = RandomInsert(m_playing, team);
  m_bars.insert(m_bars.begin() + std::ptrdiff_t(std::min(at, m_bars.size())), &team->Bar());
  team->SetSelected(false);
}

void WormManager::BeginGame() {
  m_bars.clear();
  m_maxTeamValue = 0.0;
  for (Mannschaft* team : m_playing) {
    m_bars.push_back(&team->Bar());
    // m_maxTeamValue is the largest recorded bar value among the playing teams, or 0 with none.
    m_maxTeamValue = std::max(m_maxTeamValue, team->Bar().GetRecorded());
  }
  for (size_t i = 0; i < m_bars.size(); ++i) m_bars[i]->SetTarget(double(i), 0.0);
  // ~0u wraps to 0 on the first NextTeam increment; until then GetRoundNumber reports 0.
  m_turns = ~0u;
}

void WormManager::Update(bool addTime, double gameStep, double realStep) {
  for (size_t i = m_playing.size(); i-- > 0;) m_playing[i]->Update();
  // Only the front team, the one NextTeam made current, gathers game time.
  if (addTime && !m_playing.empty()) m_playing.front()->time += gameStep;
  for (size_t i = 0; i < m_bars.size(); ++i) {
    m_bars[i]->SetTarget(double(i), 1.0);
    m_bars[i]->Update(realStep);
  }
}

// Boxes are handled lowest on screen first (largest bottom), with ties kept in input order. Each
// box is lifted just far enough that its bottom clears the other box's top by gap. Lifts are
// returned in input order. Example: placed 100..120, box 110..130, gap 2: up = 130 - 98 = 32,
// giving 78..98, which no longer counts as touching.
std::vector<int32_t> StackLabels(const std::vector<Rect>& boxes, int32_t gap) {
  std::vector<size_t> order(boxes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return boxes[a].bottom > boxes[b].bottom; });
  std::vector<int32_t> lifts(boxes.size(), 0);
  std::vector<Rect> placed;
  for (const size_t i : order) {
    Rect box = boxes[i];
    // Every step moves the box up past one that it met, so the search ends.
    for (bool moved = true; moved;) {
      moved = false;
      for (const Rect& other : placed) {
        const bool across = box.left < other.right + gap && box.right > other.left - gap;
        const bool along = box.top < other.bottom + gap && box.bottom > other.top - gap;
        if (!across || !along) continue;
        const int32_t up = box.bottom - (other.top - gap);
        box.top -= up;
        box.bottom -= up;
        lifts[i] += up;
        moved = true;
      }
    }
    placed.push_back(box);
  }
  return lifts;
}

LabelShift KeepLabelInView(const Rect& box, const Rect& screen, const std::vector<Rect>& keepOut,
                           int32_t gap) {
  LabelShift shift;
  const int32_t middle = (box.left + box.right) / 2;
  // A label whose horizontal middle or bottom lies off screen gets no shift.
  if (middle < screen.left || middle >= screen.right || box.bottom < screen.top ||
      box.bottom >= screen.bottom)
    return shift;
  Rect b = box;
  auto move = [&](int32_t dx, int32_t dy) {
    b.left += dx, b.right += dx, b.top += dy, b.bottom += dy;
    shift.x += dx, shift.y += dy;
  };
  auto onScreen = [&] {
    // Left is fixed before right and top before bottom, so a box larger than the screen ends up
    // aligned to the right and bottom edges.
    if (b.left < screen.left) move(screen.left - b.left, 0);
    if (b.right > screen.right) move(screen.right - b.right, 0);
    if (b.top < screen.top) move(0, screen.top - b.top);
    if (b.bottom > screen.bottom) move(0, screen.bottom - b.bottom);
  };
  onScreen();
  // Each pass moves the box past one rectangle it met; panels side by side may need several.
  for (size_t pass = 0; pass <= keepOut.size(); ++pass) {
    const Rect* met = nullptr;
    for (const Rect& k : keepOut)
      if (b.left < k.right && k.left < b.right && b.top < k.bottom && k.top < b.bottom) met = &k;
    if (!met) break;
    // The last overlapping rectangle is cleared, either upward (up is negative) or downward, and
    // the shorter move that fits is taken. Example: box 50..70, met 60..100, gap 4: up = -14, down
    // = 54, so the box moves up by 14.
    const int32_t up = met->top - gap - b.bottom, down = met->bottom + gap - b.top;
    const bool upFits = b.top + up >= screen.top, downFits = b.bottom + down <= screen.bottom;
    move(0, upFits && (!downFits || -up <= down) ? up : down);
    onScreen();
  }
  return shift;
}

void WormManager::SetLabelView(const Rect& screen, std::vector<Rect> keepOut) {
  // Stored for pass 2 of DrawWorms; an empty screen rectangle turns the in-view step off.
  m_labelScreen = screen;
  m_labelKeepOut = std::move(keepOut);
}

int32_t WormManager::LabelFont(FontManager* fonts, APIGraphics* graphics) {
  if (!fonts) return 0;
  // One font is added per FontManager, and its id is cached. A different manager gets a new font,
  // while a null manager returns 0 and leaves the cache alone.
  if (fonts != m_labelFonts) {
    m_labelFonts = fonts;
    const std::u16string face = m_globals ? m_globals->GetFontFace(0) : u"Arial";
    m_labelFont = fonts->AddFont(std::make_unique<MyFont>(FontDesc(face, kLabelFontHeight), graphics));
  }
  return m_labelFont;
}

void WormManager::DrawWorms(const Vector2& offset, const Vector2& zoom, Argb colour, int32_t pass) {
  // Pass 0 draws sprites, pass 1 aims and pass 2 labels; pass 2 first lays all label boxes out
  // together.
  if (pass == 2) {
    // The labels are placed together so that none covers another.
    std::vector<Worm*> labelled;
    std::vector<Rect> boxes;
    for (size_t t = m_playing.size(); t-- > 0;)
      for (Worm* worm : m_playing[t]->PlayOrder()) {
        Rect box{0, 0, 0, 0};
        // Every worm's offsets are reset, so dead worms and worms without a box carry no stale
        // shift.
        worm->labelLift = 0;
        worm->labelShift = 0;
        if (!worm->IsDead() && worm->LabelBox(offset, zoom, box)) {
          labelled.push_back(worm);
          boxes.push_back(box);
        }
      }
    // Onto the screen and off the HUD first, then apart from each other.
    std::vector<LabelShift> shifts(boxes.size());
    if (m_labelScreen.right > m_labelScreen.left && m_labelScreen.bottom > m_labelScreen.top)
      for (size_t i = 0; i < boxes.size(); ++i) {
        shifts[i] = KeepLabelInView(boxes[i], m_labelScreen, m_labelKeepOut, 4);
        boxes[i].left += shifts[i].x, boxes[i].right += shifts[i].x;
        boxes[i].top += shifts[i].y, boxes[i].bottom += shifts[i].y;
      }
    const std::vector<int32_t> lifts = StackLabels(boxes, 2);
    for (size_t i = 0; i < labelled.size(); ++i) {
      // The lift counts upward while shift.y counts downward, so both are combined as one upward
      // value: shift.y -14 with lift 0 gives 14.
      labelled[i]->labelLift = lifts[i] - shifts[i].y;
      labelled[i]->labelShift = shifts[i].x;
    }
  }
  // Teams are drawn from last to first and worms in reverse play order, so the front team's first
  // worm is drawn last.
  for (size_t t = m_playing.size(); t-- > 0;) {
    const std::vector<Worm*>& order = m_playing[t]->PlayOrder();
    for (size_t i = order.size(); i-- > 0;) {
      Worm& worm = *order[i];
      if (pass == 0)
        worm.DrawSprites(offset, zoom, colour, true);
      else if (pass == 1)
        worm.DrawAim(offset, zoom, colour);
      else if (pass == 2 && !worm.IsDead())
        worm.DrawLabel(offset, zoom);
    }
  }
}

bool WormManager::RenderExtra(const Vector2& offset, const Vector2& zoom) {
  bool any = false;
  for (size_t t = m_playing.size(); t-- > 0;) {
    const std::vector<Worm*>& order = m_playing[t]->PlayOrder();
    // The draw call comes before `|| any` so that it runs for every worm instead of
    // short-circuiting once one has returned true.
    for (size_t i = order.size(); i-- > 0;) any = order[i]->DrawRenderExtra(offset, zoom) || any;
  }
  return any;
}

Mannschaft* WormManager::NextTeam() {
  if (m_playing.empty()) return nullptr;
  // Rotates the play order and the bars together, counting a turn for every team passed over.
  // Example: A, B, C with B dead: B, C, A is skipped and C, A, B is taken, adding 2 turns. With no
  // living team it returns to the start after size rotations.
  for (size_t i = 0; i < m_playing.size(); ++i) {
    std::rotate(m_playing.begin(), m_playing.begin() + 1, m_playing.end());
    if (!m_bars.empty()) std::rotate(m_bars.begin(), m_bars.begin() + 1, m_bars.end());
    ++m_turns;
    if (m_playing.front()->CountLivingWorms() > 0) break;
  }
  m_currentTeam = m_playing.front();
  return m_currentTeam;
}

uint32_t WormManager::GetRoundNumber() const {
  if (m_playing.empty() || m_turns == ~0u) return 0;
  // Turns divided by team count: with 3 teams, turns 0 to 2 are round 0 and turn 3 starts round 1.
  return m_turns / uint32_t(m_playing.size());
}

int32_t WormManager::CountLivingTeams() const {
  return int32_t(std::count_if(m_playing.begin(), m_playing.end(),
                               [](const Mannschaft* t) { return t->CountLivingWorms() > 0; }));
}

void WormManager::EndRound() {
  for (size_t i = m_playing.size(); i-- > 0;)
    for (Worm* worm : m_playing[i]->PlayOrder()) worm->EndRoundStatistics();
}

void WormManager::EndGame() {
  for (Mannschaft* team : m_playing) {
    for (Worm* worm : team->PlayOrder()) worm->EndGameStatistics();
    // The game counts are added but not zeroed; ResetGameStatistics zeroes them, and calling
    // EndGame again before that would add them twice.
    team->wins += team->winsThisGame;
    team->losses += team->lossesThisGame;
  }
}

void WormManager::ResetGameStatistics() {
  for (Mannschaft* team : m_playing) {
    for (Worm* worm : team->PlayOrder()) worm->ResetGame();
    team->winsThisGame = 0;
    team->lossesThisGame = 0;
  }
}

void WormManager::ResetRoundStatistics() {
  for (Mannschaft* team : m_playing)
    for (Worm* worm : team->PlayOrder()) worm->ResetRound();
}

std::vector<const Mannschaft*> WormManager::TeamsInPlay() const {
  // An order-keeping union without duplicates of the owned, playing and dropped teams, so removed
  // teams still playing keep their name and colour reserved.
  std::vector<const Mannschaft*> teams;
  auto add = [&teams](const Mannschaft* team) {
    if (team && std::find(teams.begin(), teams.end(), team) == teams.end()) teams.push_back(team);
  };
  for (const auto& team : m_teams) add(team.get());
  for (const Mannschaft* team : m_playing) add(team);
  for (const Mannschaft* team : m_droppedSinceSelection) add(team);
  return teams;
}

std::vector<std::u16string> WormManager::WormNamesInPlay() const {
  std::vector<std::u16string> names;
  for (const Mannschaft* team : TeamsInPlay())
    for (const Worm* worm : team->Worms()) names.push_back(worm->GetName());
  return names;
}

Argb WormManager::PickUnusedColour() const {
  const Argb* table = m_globals ? m_globals->GetTeamColours() : MyGlobals::kTeamColours;
  constexpr int kCount = MyGlobals::kTeamColourCount;
  bool used[kCount] = {};
  // Each team marks only the first table entry equal to its colour. When every colour is taken,
  // any table colour may be returned, repeats included.
  for (const Mannschaft* team : TeamsInPlay())
    for (int i = 0; i < kCount; ++i)
      if (!used[i] && table[i] == team->GetColour()) {
        used[i] = true;
        break;
      }
  std::vector<Argb> unused;
  for (int i = 0; i < kCount; ++i)
    if (!used[i]) unused.push_back(table[i]);
  if (unused.empty()) return table[platform::Rand() % kCount];
  return unused[size_t(platform::Rand()) % unused.size()];
}

std::u16string WormManager::PickUnusedTeamName() const {
  const Namen* names = m_globals ? m_globals->GetNamen() : nullptr;
  if (!names) return u"UNNAMED_MANNSCHAFT";
  const APIContext* context = m_globals->GetContext();
  std::vector<std::u16string> taken;
  for (const Mannschaft* team : TeamsInPlay()) taken.push_back(team->GetName());
  // The first candidate not already used by a team in play; the placeholder is returned when there
  // is no name list or no candidate is left.
  std::u16string name =
      Namen::FirstUnused(names->PickTeamNames(-1, context ? context->language.get() : nullptr), taken);
  return name.empty() ? u"UNNAMED_MANNSCHAFT" : name;
}

Mannschaft* WormManager::TeamOf(const Objekt& worm) const {
  const Worm* w = dynamic_cast<const Worm*>(&worm);
  // Objects that are not Worms have no team.
  return w ? w->GetTeam() : nullptr;
}

// A null team gets opaque white.
Argb WormManager::TeamColour(const Mannschaft* team) const { return team ? team->GetColour() : 0xFFFFFFFF; }
