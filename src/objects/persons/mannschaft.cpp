// A team's worm list.
#include "objects/persons/mannschaft.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "objects/persons/namen.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "platform/text.h"
#include "world/battleworld/welt.h"

// The id, name and colour come from the manager before any worm exists, so a team without a
// template worm still gets all three. The worm count is the settings' count, or the cap when there
// are no settings, and is never above WormManager::kMaxWormsPerTeam.
Mannschaft::Mannschaft(WormManager& manager, bool nameWorms) : m_id(manager.NextTeamId()) {
  SetName(manager.PickUnusedTeamName());
  SetColour(manager.PickUnusedColour());
  const Worm* model = manager.GetDefaultWorm();
  if (!model) return;
  const MyGlobals* globals = manager.GetGlobals();
  // A team file keeps no more worms per team than this.
  const int32_t count = std::min(globals ? globals->GetNewTeamWormCount() : WormManager::kMaxWormsPerTeam,
                                 WormManager::kMaxWormsPerTeam);
  // Without settings or name lists, the copies keep the template's name.
  const Namen* names = globals ? globals->GetNamen() : nullptr;
  // No worm of a team in play bears the name of a new one, nor does a team mate.
  const std::vector<std::u16string> taken =
      nameWorms && names ? manager.WormNamesInPlay() : std::vector<std::u16string>();
  for (int32_t i = 0; i < count; ++i) {
    auto worm = std::make_unique<Worm>(*model);
    worm->SetTeam(this);
    if (nameWorms && names)
      if (std::u16string name = PickUnusedWormName(*names, taken); !name.empty()) worm->SetName(name);
    manager.AddWorm(std::move(worm));
  }
}

void Mannschaft::SetSteuerung(const std::u16string& name) {
  m_steuerung = name;
  // Each worm looks the control up by name itself; the name is stored first so the team keeps it
  // even with no worms.
  for (size_t i = m_worms.size(); i-- > 0;) m_worms[i]->SetControlByName(name);
}

// `taken` is a copy, so appending the team's own names leaves the caller's list alone.
// PickNames(-1) gives every person name once, shuffled.
std::u16string Mannschaft::PickUnusedWormName(const Namen& names, std::vector<std::u16string> taken) const {
  for (const Worm* worm : m_worms) taken.push_back(worm->GetName());
  return Namen::FirstUnused(names.PickNames(-1), taken);
}

// Null and duplicate pointers are ignored; the team only lists the worm and does not own it.
void Mannschaft::AddWorm(Worm* worm) {
  if (worm && std::find(m_worms.begin(), m_worms.end(), worm) == m_worms.end()) m_worms.push_back(worm);
}

namespace {

// The world's spawn search sees a worm through this.
class WormPlacement final : public PlaceableObject {
 public:
  explicit WormPlacement(Worm& worm) : m_worm(worm) {}
  Vector2 GetSize() const override { return *m_worm.GetSize(); }
  // This returns a reference into the worm, so the spawn search moves the worm itself.
  Vector2& GetPosition() override { return *m_worm.GetPosition(); }

 private:
  Worm& m_worm;
};

// The world is set even when it is null. A spot is searched only with a world, using the larger
// side of the worm as the search size and passing on the given position, which may be null.
void Place(Worm& worm, Welt* world, const Vector2* position) {
  worm.SetWorld(world);
  if (!world) return;
  const Vector2 size = *worm.GetSize();
  WormPlacement placement(worm);
  world->FindSpawnPosition(placement, std::max(size.x, size.y), position);
}

}  // namespace

// Both animators start and stand at 0 with no speed, so a new bar stays still at row 0 with value
// 0.
TeamBar::TeamBar() {
  m_position.SetValue(0.0);
  m_position.Set(0.0);
  m_position.SetSpeed(nullptr);
  m_value.SetValue(0.0);
  m_value.Set(0.0);
  m_value.SetSpeed(nullptr);
}

void TeamBar::SetValue(double value, bool immediate) {
  if (immediate) {
    m_recorded = value;
    m_value.SetValue(value);
    m_value.Set(value);
    m_value.SetSpeed(nullptr);
    return;
  }
  m_value.Reset();
  m_value.Set(value);
  m_value.SetSpeed(0.5);
}

void TeamBar::SetTarget(double position, double speed) {
  // This compares exactly against the current target, so asking again for the same row does not
  // restart the glide.
  if (m_position.GetTarget() == position) return;
  m_position.Reset();
  m_position.Set(position);
  m_position.SetSpeed(speed);
}

void TeamBar::Update(double step) {
  m_position.Step(step);
  m_value.Step(step);
}

// The worm list stays as it is. The bar's value and recorded length both drop to 0 at once.
void Mannschaft::ResetForGame() {
  m_playOrder.clear();
  m_current = nullptr;
  m_bar.SetValue(0.0, true);
}

void Mannschaft::Update() {
  for (size_t i = m_playOrder.size(); i-- > 0;) m_playOrder[i]->FrameUpdate();
  const double total = TotalHealth();
  // The bar is compared with its target, not its current value, so an unchanged total does not
  // restart the glide every frame.
  if (total != m_bar.GetValue(false)) m_bar.SetValue(total, false);
}

bool Mannschaft::AddWormToPlayOrder(Worm* worm, Welt* world, const Vector2* position) {
  if (!worm || std::find(m_playOrder.begin(), m_playOrder.end(), worm) != m_playOrder.end()) return false;
  RandomInsert(m_playOrder, worm);
  Place(*worm, world, position);
  // The worm is reset after it is placed and before the total is read, so its health counts as it
  // stands after the reset. The bar's recorded length grows with each worm added.
  worm->Reset();
  m_bar.SetValue(TotalHealth(), true);
  return true;
}

// Worms already taking part are skipped and not counted. For example, with n = 2 and the first
// worm already playing, the second and third are added. An n of 0 or less adds nothing.
int32_t Mannschaft::AddWormsToPlayOrder(int32_t n, Welt* world) {
  int32_t added = 0;
  for (Worm* worm : m_worms) {
    if (added >= n) break;
    if (AddWormToPlayOrder(worm, world, nullptr)) ++added;
  }
  return added;
}

bool Mannschaft::AddOneWormToPlayOrder(const Vector2& position, Welt* world) {
  // The search starts from the back and stops at the first worm that can be added; it fails when
  // the list is empty or every worm already plays.
  for (size_t i = m_worms.size(); i-- > 0;)
    if (AddWormToPlayOrder(m_worms[i], world, &position)) return true;
  return false;
}

void Mannschaft::PlaceWorms(Welt* world) {
  for (Worm* worm : m_playOrder) {
    // Here the reset comes before placing, the opposite of AddWormToPlayOrder.
    worm->Reset();
    Place(*worm, world, nullptr);
  }
  m_bar.SetValue(TotalHealth(), true);
}

Worm* Mannschaft::NextWorm() {
  if (m_playOrder.empty()) return nullptr;
  // The front always rotates away first, even when it is alive. With [A,B,C] and B dead, the order
  // goes [B,C,A] and then [C,A,B], giving C. When every worm is dead, n rotations bring the order
  // back to its start.
  for (size_t i = 0; i < m_playOrder.size(); ++i) {
    std::rotate(m_playOrder.begin(), m_playOrder.begin() + 1, m_playOrder.end());
    if (!m_playOrder.front()->IsDead()) break;
  }
  m_current = m_playOrder.front();
  return m_current;
}

int32_t Mannschaft::CountLivingWorms() const {
  return int32_t(
      std::count_if(m_playOrder.begin(), m_playOrder.end(), [](const Worm* w) { return !w->IsDead(); }));
}

double Mannschaft::TotalHealth() const {
  double sum = 0.0;
  for (const Worm* worm : m_playOrder)
    if (!worm->IsDead()) sum += worm->GetHealth();
  return sum;
}

void Mannschaft::CollectLivingWorms(std::vector<Objekt*>& out) const {
  // Appends to `out` without clearing it.
  for (Worm* worm : m_playOrder)
    if (!worm->IsDead()) out.push_back(worm);
}

void Mannschaft::RemoveWorm(Worm* worm) {
  // The worm is only unlisted, not deleted.
  m_worms.erase(std::remove(m_worms.begin(), m_worms.end(), worm), m_worms.end());
  m_playOrder.erase(std::remove(m_playOrder.begin(), m_playOrder.end(), worm), m_playOrder.end());
  if (m_current == worm) m_current = nullptr;
}

void Mannschaft::Read(const KVNode& block) {
  block.Read(u"NAME", m_name);
  std::u16string colour;
  if (block.Read(u"COLOR", colour)) {
    const std::string digits = platform::U16ToUtf8(colour);
    char* end = nullptr;
    // The colour is read in base 16, where a "0x" prefix is accepted and trailing characters are
    // ignored: "FF00zz" gives 0xFF00. Text with no hex digit at the start keeps the old colour.
    const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
    if (end != digits.c_str()) m_colour = Argb(value);
  }
  // A stored ID overwrites the one taken from the manager's counter.
  block.Read(u"ID", m_id);
  block.Read(u"ANZ_WON", wins);
  block.Read(u"ANZ_LOST", losses);
  block.Read(u"TIME", time);
  block.Read(u"STEUERUNG", m_steuerung);
  // The fields were written directly, bypassing SetName and SetColour, so the bar's copies are
  // brought up to date here.
  m_bar.name = m_name;
  m_bar.colour = m_colour;
}

void Mannschaft::Write(KVNode* block) const {
  if (!block) return;
  block->AddChildWith(u"NAME", m_name);
  // Wins and losses of the current game are not written.
  block->AddChild(u"COLOR")->AddHex(int(m_colour));
  block->AddChildWith(u"ID", int(m_id));
  block->AddChildWith(u"ANZ_WON", int(wins));
  block->AddChildWith(u"ANZ_LOST", int(losses));
  block->AddChildWith(u"TIME", time);
  block->AddChildWith(u"STEUERUNG", m_steuerung);
}
