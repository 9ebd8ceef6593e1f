// The computer control: its parameters in the key configuration and its turn.
#include "battle/computer/cpusteuerung.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/computer/terrainsnapshot.h"
#include "battle/weapons/waffen_geschosse.h"
#include "battle/weapons/waffen_luft.h"
#include "battle/weapons/waffen_nahkampf.h"
#include "battle/weapons/waffen_werkzeug.h"
#include "battle/weapons/waffenset.h"
#include "engine/core/apicontext.h"
#include "engine/core/frametimer.h"
#include "engine/core/myglobals.h"
#include "engine/data/kvnode.h"
#include "objects/bonus/bonussettings.h"
#include "objects/events/eventtable.h"
#include "objects/events/explosionsevent.h"
#include "objects/particles/partikelinfo.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/worm.h"
#include "objects/persons/wormmanager.h"
#include "objects/weapon/waffe.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/battleworld/welt.h"
#include "world/elements/wind.h"
#include "world/terrain/landschaft.h"

namespace {

// A charge laid on a slope does not stay where it was laid: it slides down the slope, after
// a layer who walks away down it, while the ground ahead of it falls more than kSlideDrop
// pixels over two columns (a step of level ground on the way does not stop it), to where
// the slope levels out or the water. The places it passes, from where it was laid.
constexpr int64_t kSlideDrop = 2;
constexpr int32_t kLongestSlide = 1024;

std::vector<Vector2> ChargeSlide(const TerrainSnapshot& ground, const Vector2& at, double waterY) {
  std::vector<Vector2> path{at};
  if (!(std::isfinite(at.x) && std::isfinite(at.y))) return path;
  const int64_t x0 = int64_t(std::floor(at.x));
  int64_t y0 = int64_t(std::floor(at.y));
  // It lies on the first ground under where it was laid.
  while (!ground.IsSolid(x0, y0 + 1) && double(y0 + 1) < waterY && y0 < int64_t(at.y) + 8) ++y0;
  // The resting place in column x coming down from row y (nothing where it is walled).
  auto below = [&](int64_t x, int64_t y) -> std::optional<int64_t> {
    if (ground.IsSolid(x, y)) return std::nullopt;
    for (int64_t r = y; double(r) < waterY && r < y + kLongestSlide; ++r)
      if (ground.IsSolid(x, r + 1)) return r;
    return std::nullopt;
  };
  // How far the ground falls over the next two columns towards `dir` (nothing where it is
  // walled or gives way to the water).
  auto fall = [&](int64_t x, int64_t y, int64_t dir) -> std::optional<int64_t> {
    const std::optional<int64_t> one = below(x + dir, y);
    if (!one) return std::nullopt;
    const std::optional<int64_t> two = below(x + 2 * dir, *one);
    return two ? *two - y : *one - y;
  };
  // Downhill: the side whose ground falls further.
  int64_t dir = 0, most = kSlideDrop;
  for (int64_t d : {int64_t(1), int64_t(-1)})
    if (const std::optional<int64_t> f = fall(x0, y0, d); f && *f > most) dir = d, most = *f;
  if (dir == 0) return path;
  int64_t x = x0, y = y0;
  for (int32_t step = 0; step < kLongestSlide; ++step) {
    const std::optional<int64_t> f = fall(x, y, dir);
    if (!f || *f <= kSlideDrop) break;
    x += dir, y = *below(x, y);
    path.emplace_back(float(x), float(y));
  }
  return path;
}

// The graph's link slot of a route's step.
int32_t LinkSlot(const RouteStep& step) {
  int32_t slot = 0;
  for (int i = 0; i < NavGraph::kLinks; ++i)
    if (NavGraph::kSlotKind[size_t(i)] == step.kind && (i < 5) == step.facingRight) slot = i;
  return slot;
}

template <size_t N>
void ReadValues(const KVNode* node, std::u16string_view key, std::array<double, N>& out) {
  for (unsigned i = 0; i < N; ++i) node->Read(key, out[i], i);
}

template <size_t N>
void WriteValues(KVNode* node, std::u16string name, const std::array<double, N>& values) {
  KVNode* child = node->AddChild(std::move(name));
  for (double v : values) child->InsertValue(std::make_unique<KVValue>(v));
}

constexpr double kDegree = 0.017453292519943295;

bool Usable(const Worm* w) { return w && !const_cast<Worm*>(w)->IsDead() && w->status != 2; }

// The point of the segment from a to b nearest p.
Vector2 NearestOnSegment(const Vector2& a, const Vector2& b, const Vector2& p) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double length2 = dx * dx + dy * dy;
  if (!(length2 > 0.0)) return a;
  const double t = std::clamp(((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length2, 0.0, 1.0);
  return Vector2(float(a.x + t * dx), float(a.y + t * dy));
}

}  // namespace

CPUSteuerung::CPUSteuerung(std::u16string name) : Steuerung(std::move(name)) {}

CPUSteuerung::~CPUSteuerung() { m_planner.Cancel(); }

void CPUSteuerung::Save(KVNode* node) const {
  if (!node) return;
  Steuerung::Save(node);
  KVNode* names = node->AddChild(u"WAFFEN");
  for (const std::u16string& w : weapons) names->InsertValue(std::make_unique<KVValue>(w));
  WriteValues(node, u"WINKEL_PARAMS", angles);
  WriteValues(node, u"FAKTOREN", factors);
  node->AddChildWith(u"BEWEGUNG", movement);
  WriteValues(node, u"PAUSE", pause);
  node->AddChildWith(u"WINDSTÄRKE", windFactor);
}

void CPUSteuerung::Load(const KVNode* node) {
  if (!node) return;
  Steuerung::Load(node);
  if (const KVNode* names = node->GetChild(0, u"WAFFEN")) {
    weapons.clear();
    for (unsigned i = 0; i < names->GetValueCount(); ++i) weapons.push_back(names->GetValue(i)->Text());
  }
  const double step = angles[2];
  ReadValues(node, u"WINKEL_PARAMS", angles);
  if (!(angles[2] > 0.0) || !std::isfinite(angles[2])) {
    std::fprintf(stderr, "keyconfig: an angle step of %g is refused, %g is kept\n", angles[2], step);
    angles[2] = step;
  }
  ReadValues(node, u"FAKTOREN", factors);
  node->Read(u"BEWEGUNG", movement);
  ReadValues(node, u"PAUSE", pause);
  node->Read(u"WINDSTÄRKE", windFactor);
}

MyGlobals* CPUSteuerung::Globals() const { return m_person ? m_person->GetGlobals() : nullptr; }

void CPUSteuerung::Reset(Worm* worm) {
  // Nothing of the last turn is let go while a plan may still read it.
  m_planner.Cancel();
  m_job = Job::kNone;
  m_person = worm;
  m_enemies.clear();
  m_ownTeam.clear();
  m_usable.clear();
  m_route.clear();
  m_candidates.clear();
  m_chosen = -1;
  m_routePosition = -1;
  m_pauseTimer = 1.0;
  m_walkTime = 0.0;
  m_teleported = false;
  m_failedLinks.clear();
  m_landedJump.reset();
  m_retreat.reset();
  m_stopAtEnd = false;
  m_spotSearched = false;
  m_digSpot = false;
  m_digSpotSearched = false;
  m_deepDigSpot = false;
  m_pendingAtStart = worm ? worm->GetPendingDamage() : 0.0;
  m_stuckTime = 0.0;
  m_lastWalkX = worm ? worm->GetPosition()->x : 0.0f;
  m_fireWait = 0.0;
  m_putAside.clear();
  m_graphDirty = true;
  // The copy and the graph stay for the next turn: the copy is taken again in place, the
  // graph built again over what the ground changed. The battle's end lets both go.
  if (!worm) {
    m_terrain.reset();
    m_graph.reset();
    m_progress.clear();
    m_spent.clear();
  }
  m_approach = false;
  m_approached = false;
  m_turnDone = false;
  m_replan = false;
  m_states.fill(kNothing);
  m_chosenWeapon = nullptr;
  m_shotsTaken = 0;
  m_targetSet = false;
}

void CPUSteuerung::TakeOver(Worm* worm) {
  Reset(worm);
  bool moves = movement > platform::RandFraction();
  // Two worms of a team on one spot are one shot's worth: the one at turn walks away.
  if (worm)
    for (Worm* mate : worm->GetTeam() ? worm->GetTeam()->PlayOrder() : std::vector<Worm*>{})
      if (mate != worm && Usable(mate) &&
          (*mate->GetPosition() - *worm->GetPosition()).Length() < float(NavGraph::kCrowdDistance))
        moves = true;
  // A team whose shots have done nothing for a while closes in, whether it would walk or not.
  m_approach = worm && NoProgress();
  m_planCount = moves || m_approach ? 0 : 1;
  m_mode = kChooseShot;
  if (!worm) return;
  if (m_planCount == 0) StartThinking();
  if (MyGlobals* g = Globals())
    if (WindManager* wind = g->GetWindManager()) wind->NewRound(windFactor);
}

bool CPUSteuerung::NoProgress() {
  SplitWorms();
  const Mannschaft* team = m_person ? m_person->GetTeam() : nullptr;
  if (!team) return false;
  double health = 0.0;
  for (const Worm* e : m_enemies) health += std::max(0.0, e->GetHealth());
  auto it =
      std::find_if(m_progress.begin(), m_progress.end(), [&](const Progress& p) { return p.team == team; });
  m_idleTurns = 0;
  if (it == m_progress.end()) {
    m_progress.push_back({team, health, 0, {}});
    return false;
  }
  const bool progress = health < it->enemyHealth - 0.5;
  it->idleTurns = progress ? 0 : it->idleTurns + 1;
  it->enemyHealth = health;
  // The shots of the team's last turn did nothing: from the same place they are not taken again.
  if (!progress) m_spent.insert(m_spent.end(), it->lastShots.begin(), it->lastShots.end());
  it->lastShots.clear();
  m_idleTurns = it->idleTurns;
  return it->idleTurns >= kIdleTurnsBeforeApproach;
}

void CPUSteuerung::SplitWorms() {
  m_enemies.clear();
  m_ownTeam.clear();
  MyGlobals* g = Globals();
  WormManager* manager = g ? g->GetWormManager() : nullptr;
  if (!manager || !m_person) return;
  const Mannschaft* mine = m_person->GetTeam();
  // A team's worms beyond those in its play order never enter the battle: they wait
  // where they were made, and aiming at them or walking towards them wastes the turn.
  for (Mannschaft* team : manager->PlayingTeams())
    for (Worm* w : team->Worms()) {
      const std::vector<Worm*>& playing = team->PlayOrder();
      if (std::find(playing.begin(), playing.end(), w) == playing.end()) continue;
      if (!Usable(w) && w != m_person) continue;
      (team == mine ? m_ownTeam : m_enemies).push_back(w);
    }
}

std::shared_ptr<const TerrainSnapshot> CPUSteuerung::Terrain() {
  if (m_terrain && !m_graphDirty) return m_terrain;
  MyGlobals* g = Globals();
  Welt* welt = g ? g->GetWelt() : nullptr;
  Landschaft* land = welt ? welt->GetGameLandschaft() : nullptr;
  // The last copy is taken again in place when no plan holds it any more (none is under
  // way, so none can): no new pages to fault in at every turn.
  if (!m_terrain || m_terrain.use_count() != 1 || m_planner.Busy())
    m_terrain = std::make_shared<TerrainSnapshot>();
  if (land)
    m_terrain->Retake(*land);
  else
    *m_terrain = TerrainSnapshot();
  return m_terrain;
}

PlanSnapshot CPUSteuerung::MakePlanSnapshot() const {
  PlanSnapshot p;
  Worm& w = *m_person;
  p.person = *w.GetPosition();
  p.shotOffset = w.GetShotPosition(0, false) - p.person;
  p.climb = w.GetPersonEigenschaften().maxStep;
  const uint32_t kinds[4] = {1, 5, 2, 6};
  for (int d = 0; d < 2; ++d)
    for (int k = 0; k < 4; ++k) p.jumps[size_t(d * 4 + k)] = w.GetJumpVector(kinds[k], d == 0 ? 1 : -1);
  MyGlobals* g = w.GetGlobals();
  Welt* welt = g ? g->GetWelt() : nullptr;
  const double factor = w.GetInfo() ? w.GetInfo()->gravity.base : 1.0;
  p.gravity = (welt ? double(welt->GetGravity().y) : 0.0) * factor;
  p.waterY = welt ? welt->WaterSurfaceY() : 1e30;
  for (Worm* e : m_enemies) p.enemies.push_back(e->GetShotPosition(0, false));
  for (Worm* f : m_ownTeam)
    if (f != m_person) p.friends.push_back(f->GetShotPosition(0, false));
  if (BonusSettings* bonus = g ? g->GetBonusSettings() : nullptr)
    if (const std::vector<Objekt*>* crates = bonus->ResolveCurrent())
      for (Objekt* c : *crates) p.crates.push_back({*c->GetPosition(), *c->GetSize()});
  p.factors = factors;
  p.body = w.GetPersonEigenschaften();
  p.healthLeft = w.GetHealth() - w.GetPendingDamage();
  p.failedLinks = m_failedLinks;
  return p;
}

void CPUSteuerung::StartThinking() {
  if (!m_person) return;
  SplitWorms();
  PlanSnapshot plan = MakePlanSnapshot();
  plan.approach = m_approach;
  if (m_approach) m_approached = true;
  // The graph of the last plan goes with the job: searched again as it is, or built again
  // on a new copy of the ground when that has changed.
  std::shared_ptr<const TerrainSnapshot> terrain;
  if (m_graphDirty || !m_graph) {
    terrain = Terrain();
    m_graphDirty = false;
  }
  m_job = Job::kRoute;
  m_planner.Start([terrain, plan, graph = std::shared_ptr<NavGraph>(std::move(m_graph))](
                      const std::atomic<bool>& cancel) mutable {
    PlanResult r;
    r.graph = std::make_unique<NavGraph>();
    if (graph) std::swap(*r.graph, *graph);
    r.graph->SetLazyViews(true);
    if (terrain && !r.graph->Build(*terrain, plan, &cancel)) {
      r.cancelled = cancel.load(std::memory_order_relaxed);
      return r;
    }
    r.route = r.graph->Plan(plan, &cancel);
    r.cancelled = cancel.load(std::memory_order_relaxed);
    return r;
  });
}

void CPUSteuerung::StartSpotSearch() { StartPlaceSearch(false); }

void CPUSteuerung::StartDigSpotSearch() { StartPlaceSearch(true); }

void CPUSteuerung::StartPlaceSearch(bool digSpot) {
  if (!m_person || m_setup.shooter < 0) return;
  if (digSpot) m_digSpotSearched = true;
  PlanSnapshot plan = MakePlanSnapshot();
  std::shared_ptr<const TerrainSnapshot> terrain = Terrain();
  const bool build = m_graphDirty || !m_graph;
  m_graphDirty = false;
  // A place to dig from is weighed at the angles the worm aims at when it stands there, so
  // that the dig found is one it finds again.
  ShotSetup setup = m_setup;
  if (!digSpot) setup.angles[2] = SpotAngleStep(setup.angles[2]);
  m_job = Job::kRoute;
  m_stopAtEnd = true;
  m_planner.Start(
      [terrain, plan, setup, build, digSpot,
       graph = std::shared_ptr<NavGraph>(std::move(m_graph))](const std::atomic<bool>& cancel) mutable {
        PlanResult r;
        r.graph = std::make_unique<NavGraph>();
        if (graph) std::swap(*r.graph, *graph);
        r.graph->SetLazyViews(true);
        if (build && !r.graph->Build(*terrain, plan, &cancel)) {
          r.cancelled = cancel.load(std::memory_order_relaxed);
          return r;
        }
        r.route = digSpot ? DigSpotRoute(*r.graph, *terrain, plan, setup, &cancel)
                          : SpotRoute(*r.graph, *terrain, plan, setup, &cancel, &r.dig);
        r.cancelled = cancel.load(std::memory_order_relaxed);
        return r;
      });
}

std::vector<int32_t> CPUSteuerung::SpotsToWeigh(NavGraph& graph, const PlanSnapshot& plan, int32_t& start) {
  start = NavGraph::kNone;
  graph.Reset(plan.crates);
  if (!(std::isfinite(plan.person.x) && std::isfinite(plan.person.y)) || std::fabs(plan.person.x) > 2e9f ||
      std::fabs(plan.person.y) > 2e9f)
    return {};
  start = graph.NearestInColumn(int32_t(plan.person.x), int32_t(plan.person.y));
  if (start == NavGraph::kNone) return {};
  graph.SetLinkLimits(NavGraph::LinkDamageLimit(plan.healthLeft), plan.failedLinks);
  std::vector<int32_t> spots = graph.SpotsWithin(start, kSpotCost, kSpotSpacing, kMostSpots);
  std::erase_if(spots, [&](int32_t spot) {
    const NavGraph::Node& n = graph.Nodes()[size_t(spot)];
    const Vector2 feet(float(n.x), float(n.y));
    if ((feet - plan.person).Length() < kSpotSpacing / 2.0f) return true;
    // No place beside a team mate.
    for (const Vector2& f : plan.friends)
      if ((feet + plan.shotOffset - f).Length() < float(NavGraph::kCrowdDistance)) return true;
    return false;
  });
  return spots;
}

std::vector<RouteStep> CPUSteuerung::DigSpotRoute(NavGraph& graph, const TerrainSnapshot& terrain,
                                                  const PlanSnapshot& plan, const ShotSetup& setup,
                                                  const std::atomic<bool>* cancel) {
  if (setup.shooter < 0) {
    graph.Reset(plan.crates);
    return {};
  }
  int32_t start = NavGraph::kNone;
  const std::vector<int32_t> spots = SpotsToWeigh(graph, plan, start);
  int32_t best = NavGraph::kNone;
  double bestError = INFINITY;
  for (int32_t spot : spots) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return {};
    const NavGraph::Node& n = graph.Nodes()[size_t(spot)];
    const Vector2 feet(float(n.x), float(n.y));
    const ShotSetup moved = MovedTo(setup, feet);
    const ShotWorm& me = moved.worms[size_t(moved.shooter)];
    double nearest = INFINITY;
    for (const ShotWorm& w : moved.worms)
      if (w.enemy) nearest = std::min(nearest, double((w.position - me.position).Length()));
    for (const ShotCandidate& c : EvaluateDigs(terrain, moved)) {
      if (!(c.error < nearest - kDigProgress) || !(c.error < bestError)) continue;
      const double clearance =
          std::max(double(kSpotSpacing), moved.weapons[size_t(c.weapon)].clearance + me.radius);
      if (!(double((c.impact - me.centre).Length()) > clearance) ||
          !(double((c.windImpact - me.centre).Length()) > clearance))
        continue;
      double own = 0.0, carried = 0.0;
      ShotCandidate blown = c;
      blown.impact = c.windImpact;
      RoughScore(c, moved, &own);
      RoughScore(blown, moved, &carried);
      if (own > 0.0 || carried > 0.0) continue;
      best = spot, bestError = c.error;
    }
  }
  if (best == NavGraph::kNone) return {};
  return graph.BuildRoute(start, best, plan.person.x);
}

double CPUSteuerung::SpotAngleStep(double step) {
  if (!(step > 0.0) || !std::isfinite(step) || step >= kSpotAngleStep) return step;
  return step * std::ceil(kSpotAngleStep / step - 1e-9);
}

std::vector<RouteStep> CPUSteuerung::SpotRoute(NavGraph& graph, const TerrainSnapshot& terrain,
                                               const PlanSnapshot& plan, const ShotSetup& setup,
                                               const std::atomic<bool>* cancel, bool* digOut) {
  if (digOut) *digOut = false;
  int32_t start = NavGraph::kNone;
  const std::vector<int32_t> spots = SpotsToWeigh(graph, plan, start);
  int32_t best = NavGraph::kNone, dig = NavGraph::kNone;
  double bestScore = kSpotWorth, bestDigError = INFINITY;
  for (int32_t spot : spots) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return {};
    const NavGraph::Node& n = graph.Nodes()[size_t(spot)];
    const Vector2 feet(float(n.x), float(n.y));
    const ShotSetup moved = MovedTo(setup, feet);
    for (const ShotCandidate& c : EvaluateShots(terrain, moved, cancel)) {
      if (c.unknown || c.drowned) continue;
      // A charge is laid only where its layer can walk out of its blast in time.
      const ShotWeapon& weapon = moved.weapons[size_t(c.weapon)];
      if (weapon.laidWalk > 0.0 && !Retreat(terrain, feet, moved.climb, moved.pace, moved.waterY, feet,
                                            weapon.laidReach, weapon.laidWalk))
        continue;
      double own = 0.0;
      const double score = RoughScore(c, moved, &own);
      if (score > bestScore) best = spot, bestScore = score;
      // Failing a shot that hurts, a dig into the cover between that costs nothing: the
      // one that goes off nearest the enemy. It must go off beyond what the shot's choice
      // fears of its blast (a worm pressed against the wall it would dig hurts itself with
      // every shot, and once there would find no dig it dares to take).
      const ShotWorm& me = moved.worms[size_t(moved.shooter)];
      const double clearance =
          std::max(double(kSpotSpacing), moved.weapons[size_t(c.weapon)].clearance + me.radius);
      const bool clear = double((c.impact - me.centre).Length()) > clearance;
      if ((c.kind == ShotKind::kBallistic || c.kind == ShotKind::kStraight) && own <= 0.0 &&
          c.error < bestDigError && clear)
        dig = spot, bestDigError = c.error;
    }
  }
  if (best == NavGraph::kNone) {
    best = dig;
    if (digOut) *digOut = dig != NavGraph::kNone;
  }
  if (best == NavGraph::kNone) return {};
  return graph.BuildRoute(start, best, plan.person.x);
}

void CPUSteuerung::ChooseShot() {
  m_usable.clear();
  m_candidates.clear();
  m_chosen = -1;
  MyGlobals* g = Globals();
  WaffenSet* set = g ? g->GetWaffenSet() : nullptr;
  // A new choice takes only what the worm can fire now: a rocket launcher whose last rocket,
  // of an earlier turn, is still in the air (blown up into the sky, say) lets no one fire it
  // until that comes down, and aiming it would hold the worm as long.
  if (set)
    for (Waffe* w : set->Weapons())
      if (w->HasAmmoFor(*m_person) &&
          std::find(weapons.begin(), weapons.end(), w->GetName()) != weapons.end() &&
          (m_chosenWeapon ||
           (w->CanFire(*m_person) && std::find(m_putAside.begin(), m_putAside.end(), w) == m_putAside.end())))
        m_usable.push_back(w);
  std::vector<Waffe*> tried;
  if (m_chosenWeapon)
    tried.push_back(m_chosenWeapon);
  else
    tried = m_usable;

  ShotSetup setup;
  setup.angles = TurnAngles();
  setup.readWind = ReadsWind();
  Welt* welt = g ? g->GetWelt() : nullptr;
  setup.gravity = welt ? double(welt->GetGravity().y) : 0.0;
  setup.worldTop = welt ? double(welt->GetWorldRect().top) : 0.0;
  setup.waterY = welt ? welt->WaterSurfaceY() : INFINITY;
  setup.aimAngle = m_person->GetAimAngle();
  auto add = [&](Worm* w, bool enemy) {
    ShotWorm s;
    s.position = *w->GetPosition();
    s.shotPosition = w->GetShotPosition(0, false);
    s.centre = s.position + w->GetPersonEigenschaften().centre;
    // A team mate's body is given a margin: a flight that passes it by a hair (the shell let
    // go a little off its reckoned aim, a homing shell turning its own way) may meet it.
    s.radius = w->GetEigenschaften().radius + (enemy || w == m_person ? 0.0 : kMateMargin);
    s.enemy = enemy;
    s.shooter = w == m_person;
    if (s.shooter) setup.shooter = int32_t(setup.worms.size());
    setup.worms.push_back(s);
  };
  for (Worm* w : m_ownTeam) add(w, false);
  for (Worm* w : m_enemies) add(w, true);
  setup.shooterSize = *m_person->GetSize();
  setup.climb = m_person->GetPersonEigenschaften().maxStep;
  setup.pace = m_person->GetPersonEigenschaften().walkSpeed;
  // The wind of this turn, as the meter shows it to a player.
  if (WindManager* wind = g ? g->GetWindManager() : nullptr)
    if (const Wind* current = wind->GetCurrentWind())
      setup.wind = current->ForceOnParticle(*m_person->GetPosition());
  for (Waffe* w : tried) {
    ShotWeapon sw;
    sw.kind = w->GetControlType();
    sw.speed = w->GetStrength();
    sw.shotPositions = w->GetShotPositions();
    if (const PartikelInfo* type = w->GetProjectile()) {
      sw.gravityFactor = type->gravity.base;
      sw.life = type->lifetime.base;
      // Each shell draws its pull between base and base + range: reckoned with the middle.
      sw.windFactor = type->windFactor.base + 0.5 * type->windFactor.range;
    }
    if (const auto* grenade = dynamic_cast<const Granate*>(w); grenade && grenade->UsesTimer()) {
      sw.fused = true;
      sw.longestFuse = grenade->GetMaxFuse();
    }
    if (const auto* strike = dynamic_cast<const AirStrike*>(w)) {
      sw.point = PointShot::kAirStrike;
      sw.warheads = strike->GetWarheadCount();
      sw.rowWidth = strike->GetRowWidth();
      sw.slope = strike->GetSlope();
      sw.dropSpeed = double(strike->GetVelocity().Length());
      sw.dropHeight = strike->GetTopOffset();
    } else if (const auto* homing = dynamic_cast<const HomingMissle*>(w)) {
      sw.point = PointShot::kHoming;
      sw.speed = homing->GetLaunchSpeed();
      sw.lockTime = homing->GetLockTime();
      sw.turnRate = homing->GetTurnRate();
      sw.topSpeed = homing->GetTopSpeed();
      sw.acceleration = homing->GetAcceleration();
      sw.homingLimit = homing->GetHomingLimit();
    }
    if (g) {
      const std::optional<DamageEstimate> estimate =
          EstimateDamage(*w, *g, m_person->GetEigenschaften().radius);
      if (estimate && !estimate->sparesShooter)
        sw.clearance =
            std::max({0.0, estimate->ramp.nearDistance, estimate->ramp.farDistance}) + MarginOf(sw.kind);
      if (estimate) {
        sw.hurts = true;
        sw.ramp = estimate->ramp;
        sw.sparesShooter = estimate->sparesShooter;
        double seconds = 0.0;
        if (IsCharge(w, &seconds) && seconds > 0.0) {
          sw.laidWalk = seconds;
          sw.laidReach = ChargeReach(*estimate, m_person->GetEigenschaften().radius, false, 0.0);
        }
      }
    }
    setup.weapons.push_back(sw);
  }
  if (!m_chosenWeapon) m_setup = setup;
  m_shotWeapons = setup.weapons;
  m_shotWind = setup.wind;
  std::shared_ptr<const TerrainSnapshot> terrain = Terrain();
  m_job = Job::kShots;
  m_planner.Start([terrain, setup, tried](const std::atomic<bool>& cancel) {
    PlanResult r;
    r.candidates = EvaluateShots(*terrain, setup, &cancel);
    r.cancelled = cancel.load(std::memory_order_relaxed);
    return r;
  });
  // The weapons the candidates name, kept in the planner's order.
  m_usable = tried;
}

std::optional<CPUSteuerung::DamageEstimate> CPUSteuerung::EstimateDamage(const Waffe& weapon,
                                                                         const MyGlobals& globals,
                                                                         double shooterRadius) {
  if (const auto* blow = dynamic_cast<const Nahkampfwaffe*>(&weapon)) {
    // The blow meets a body within the shooter's radius of its fist, which sits about one
    // radius from the shooter's feet.
    const double reach = 2.0 * std::max(0.0, shooterRadius);
    return DamageEstimate{DistanceRamp{blow->GetDamage(), blow->GetDamage(), 0.0, reach}, true,
                          DistanceRamp{}, 0.0};
  }
  const PartikelInfo* type = weapon.GetProjectile();
  const EventTable* events = globals.GetEventTable();
  if (!type || !events) return std::nullopt;
  auto explosionOf = [&](const std::u16string& name) -> const ExplosionsEvent* {
    const Event* e = events->Find(&name);
    if (const auto* x = dynamic_cast<const ExplosionsEvent*>(e)) return x;
    if (!e) return nullptr;
    for (const std::u16string& next : e->GetEventNames())
      if (const auto* x = dynamic_cast<const ExplosionsEvent*>(events->Find(&next))) return x;
    return nullptr;
  };
  const auto* spray = dynamic_cast<const Flammenwerfer*>(&weapon);
  for (const auto* list : {&type->eventKill, &type->eventCollide, &type->eventWormCollide})
    for (const std::u16string& name : list->names)
      if (const ExplosionsEvent* x = explosionOf(name))
        return DamageEstimate{x->wormDamage, false, x->impulse, x->GetRadius(),
                              spray ? spray->FlamesPerUse() : 1};
  return std::nullopt;
}

DistanceRamp CPUSteuerung::OwnSideRamp(const DamageEstimate& estimate, double margin) {
  DistanceRamp feared = estimate.ramp;
  if (!estimate.sparesShooter) feared.farDistance += margin;
  const double blasts = double(std::max(1, estimate.blasts));
  feared.nearValue *= blasts;
  feared.farValue *= blasts;
  return feared;
}

std::optional<double> CPUSteuerung::ThrowLanding(const TerrainSnapshot& terrain, const Vector2& feet,
                                                 const Vector2& velocity, double gravity, double waterY,
                                                 const Rect& world) {
  constexpr double kStep = 0.01;
  double x = feet.x, y = double(feet.y) - kThrowLift, vx = velocity.x, vy = velocity.y;
  if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(vx) && std::isfinite(vy))) return std::nullopt;
  for (double t = 0.0; t < kLongestThrow; t += kStep) {
    const double nx = x + vx * kStep, ny = y + vy * kStep + 0.5 * gravity * kStep * kStep;
    Vector2 hit;
    if (terrain.TraceSegment(Vector2(float(x), float(y)), Vector2(float(nx), float(ny)), &hit)) {
      // Stopped by the ground: at the speed it had there (the step is short).
      if (double(hit.y) >= waterY) return std::nullopt;
      return std::hypot(vx, vy + gravity * kStep);
    }
    x = nx, y = ny, vy += gravity * kStep;
    if (y >= waterY || x < world.left || x > world.right || y > world.bottom) return std::nullopt;
  }
  return std::nullopt;
}

int32_t CPUSteuerung::PickCandidate(const std::vector<ShotCandidate>& sorted, int32_t draw, bool harmlessToo,
                                    double digCost) {
  std::vector<int32_t> pool;
  // Sorted best first: the bar is set by the first that may be taken (a repeat or an
  // unknown flight scoring above it would leave the shots worth taking out).
  auto takeable = [&](size_t i) { return !sorted[i].repeat && !sorted[i].unknown && !sorted[i].drowned; };
  double bar = 0.0;
  for (size_t i = 0; i < sorted.size(); ++i)
    if (takeable(i)) {
      bar = sorted[i].score * kWorthOfBest;
      break;
    }
  for (size_t i = 0; i < sorted.size(); ++i)
    if (takeable(i) && sorted[i].score > 0.0 && sorted[i].score >= bar) pool.push_back(int32_t(i));
  // A blow or a charge at its own feet that reaches no enemy changes nothing: only a shot
  // that goes off away from the shooter may dig a way.
  auto digs = [&](size_t i) { return takeable(i) && sorted[i].kind != ShotKind::kAtFeet; };
  if (pool.empty() && harmlessToo) {
    // Of the shots that hurt nobody, those that go off nearest the enemy: the same cover dug
    // turn after turn gives way sooner than shots spread over it.
    double nearest = INFINITY;
    for (size_t i = 0; i < sorted.size(); ++i)
      if (digs(i) && !(sorted[i].ownDamage > sorted[i].enemyDamage))
        nearest = std::min(nearest, sorted[i].error);
    for (size_t i = 0; i < sorted.size(); ++i)
      if (digs(i) && !(sorted[i].ownDamage > sorted[i].enemyDamage) && sorted[i].error <= nearest + 1.0)
        pool.push_back(int32_t(i));
  }
  if (pool.empty() && harmlessToo && digCost > 0.0) {
    // A dig that costs its own side something, no more than it is worth: the cheapest.
    int32_t cheapest = -1;
    for (size_t i = 0; i < sorted.size(); ++i)
      if (digs(i) && sorted[i].kind != ShotKind::kAtPoint && sorted[i].ownDamage <= digCost &&
          (cheapest < 0 || sorted[i].ownDamage < sorted[size_t(cheapest)].ownDamage))
        cheapest = int32_t(i);
    return cheapest;
  }
  if (pool.empty()) return -1;
  return pool[size_t(std::max(draw, 0)) % pool.size()];
}

double CPUSteuerung::DigAllowance(int32_t idleTurns, double left) {
  double dig = 0.0;
  if (idleTurns >= kIdleTurnsBeforeDeepDig)
    dig = std::min(kDeepDigCost, kDeepDigShare * left);
  else if (idleTurns >= kIdleTurnsBeforeApproach)
    dig = std::min(kDigCost, kDigShare * left);
  // Walled in for long, a worm low on health still digs, for a small share of what it has:
  // a cheap tool's dig (a torch through the floor) is the only way the battle goes on, and
  // dig after dig at a share never costs it its life.
  const double kept = idleTurns >= kIdleTurnsBeforeDeepDig ? std::max(left - kDigReserve, kLowDigShare * left)
                                                           : left - kDigReserve;
  return std::max(0.0, std::min(dig, kept));
}

std::array<double, 3> CPUSteuerung::WidenedAngles(const std::array<double, 3>& angles) {
  const double step = angles[2];
  if (!(step > 0.0) || !std::isfinite(step) || !(angles[0] <= angles[1])) return angles;
  std::array<double, 3> wide = angles;
  // An end within a degree of straight up or down already reaches there.
  if (angles[0] > -89.0) wide[0] = angles[0] - std::floor((angles[0] + 90.0) / step + 1e-9) * step;
  if (angles[1] < 89.0) wide[1] = angles[1] + std::floor((90.0 - angles[1]) / step + 1e-9) * step;
  return wide;
}

std::array<double, 3> CPUSteuerung::TurnAngles() const {
  return m_idleTurns >= kIdleTurnsBeforeWideAim ? WidenedAngles(angles) : angles;
}

double CPUSteuerung::MarginOf(int32_t kind) {
  return kind == ShotKind::kStraight ? kStraightMargin : kCautionMargin;
}

double CPUSteuerung::DrawPause() const { return platform::RandFraction() * (pause[1] - pause[0]) + pause[0]; }

void CPUSteuerung::TakeUpRoute(PlanResult& result) {
  if (result.graph) m_graph = std::move(result.graph);
  m_route = std::move(result.route);
  m_landedJump.reset();
  m_digSpot = result.dig && !m_route.empty();
  m_deepDigSpot = m_digSpotSearched && !m_route.empty();
  // The route goes only as far as the landings the turn may still pay for.
  double booked = WalkDamage();
  for (size_t i = 0; i < m_route.size(); ++i) {
    booked += double(m_route[i].damage);
    if (booked > kWalkDamageBudget) {
      m_route.resize(i);
      break;
    }
  }
  m_routePosition = m_route.empty() ? -1 : 0;
  const double p = m_planCount == 0 ? DrawPause() : 0.0;
  // The walk to a place to shoot from is planned once a turn, whatever the walks before it
  // took of the turn's plans and walking time: it is short, and without it a worm that
  // wandered all its walk finds no shot where it stopped.
  if (m_person && m_routePosition >= 0 && (m_planCount < kPlanLimit || m_stopAtEnd)) {
    if (m_stopAtEnd) m_walkTime = std::min(m_walkTime, kLongestWalk - kSpotWalk);
    m_pauseTimer = p;
    m_mode = kWalk;
    ++m_planCount;
  } else {
    m_mode = kChooseShot;
  }
  ++m_planCount;
}

int32_t CPUSteuerung::Score(ShotCandidate& c) const {
  MyGlobals* g = Globals();
  const double radius = m_person ? m_person->GetEigenschaften().radius : 0.0;
  const Vector2 here = m_person ? *m_person->GetPosition() : Vector2(0.0f, 0.0f);
  const Waffe* weapon = m_usable[size_t(c.weapon)];
  const Vector2 wind = ShellWind(size_t(c.weapon));
  for (const ShotRecord& r : m_spent)
    if (r.worm == m_person && r.weapon == weapon && (r.at - here).Length() <= kSameSpot &&
        (r.impact - c.impact).Length() <= kSameImpact && (r.wind - wind).Length() <= kSameWind)
      c.repeat = true;
  const std::optional<DamageEstimate> estimate = g ? EstimateDamage(*weapon, *g, radius) : std::nullopt;
  if (!estimate || c.unknown || c.drowned) return 0;
  for (Worm* e : m_enemies) {
    c.enemyDamage += e->DistanceFalloff(c.impact, &estimate->ramp);
    for (const Vector2& p : c.moreImpacts) c.enemyDamage += e->DistanceFalloff(p, &estimate->ramp);
  }
  // A charge laid at its feet goes off when its layer has walked away from it: what it
  // costs the layer is reckoned where that walk ends. Without a way out, where it stands.
  double seconds = 0.0;
  std::optional<RouteStep> away;
  if (c.kind == ShotKind::kAtFeet && IsCharge(weapon, &seconds) && c.enemyDamage > 0.0)
    away = ChargeRetreat(c.impact, *estimate, seconds);
  auto feetOf = [&](Worm* o) { return o == m_person && away ? away->to : *o->GetPosition(); };
  // The damage of a blast at `p` by the ramp to the rim of the body standing at `feet`.
  auto falloff = [&](Worm* o, const Vector2& feet, const Vector2& p, const DistanceRamp& ramp) {
    if (o != m_person || !away) return o->DistanceFalloff(p, &ramp);
    const Vector2 centre = feet + o->GetPersonEigenschaften().centre;
    const double rim = std::max(0.0, double((centre - p).Length()) - o->GetEigenschaften().radius);
    return ramp.nearDistance <= rim && rim <= ramp.farDistance ? ramp.Interpolate(rim) : 0.0;
  };
  // What its own side would take: where it aims, or where the wind may carry it, the worse;
  // a worm of its own it would kill (what it has booked this turn counted) costs far more.
  double own = 0.0, carried = 0.0, kills = 0.0;
  const double margin = MarginOf(c.kind);
  const DistanceRamp feared = OwnSideRamp(*estimate, margin);
  for (Worm* o : m_ownTeam)
    if (!(estimate->sparesShooter && o == m_person)) {
      // A throw that ends in the water or off the world costs all the worm has left,
      // whatever the blast did; a hard landing adds its damage.
      bool lost = false;
      const Vector2 feet = feetOf(o);
      auto landing = [&](const Vector2& p) {
        const std::optional<double> d = ThrowDamage(*o, feet, estimate->impulse, p, estimate->crater, margin);
        lost |= !d;
        return d ? *d : std::max(0.0, o->GetHealth() - o->GetPendingDamage());
      };
      double more = 0.0;
      for (const Vector2& p : c.moreImpacts) more += falloff(o, feet, p, feared) + landing(p);
      const double at = falloff(o, feet, c.impact, feared) + landing(c.impact) + more;
      // The wind's pull is read, not known: the shell may come down anywhere between
      // where it is aimed and where the wind would carry it.
      const Vector2 centre = feet + o->GetPersonEigenschaften().centre;
      Vector2 blownAt = NearestOnSegment(c.impact, c.windImpact, centre);
      // A shell that bounces on may go off anywhere within its spread of there.
      if (c.spread > 0.0) {
        const Vector2 towards = centre - blownAt;
        const double length = towards.Length();
        blownAt = length <= c.spread ? centre : blownAt + towards * float(c.spread / length);
      }
      const double blown = falloff(o, feet, blownAt, feared) + landing(blownAt) + more;
      own += at;
      carried += blown;
      if (lost ||
          (std::max(at, blown) > 0.0 && std::max(at, blown) >= o->GetHealth() - o->GetPendingDamage()))
        kills += 1.0;
    }
  c.ownDamage = std::max(own, carried);
  c.score = c.enemyDamage - 2.0 * c.ownDamage - kOwnKillCost * kills;
  if (m_idleTurns >= kIdleTurnsBeforeWideAim && WinsBattle(c, *estimate, int32_t(kills)))
    c.score = std::max(c.score, c.enemyDamage);
  return int32_t(kills);
}

bool CPUSteuerung::WinsBattle(const ShotCandidate& c, const DamageEstimate& estimate, int32_t kills) const {
  if (m_enemies.empty() || c.unknown || c.drowned || c.kind == ShotKind::kAtPoint) return false;
  if (int32_t(m_ownTeam.size()) - kills < 1) return false;
  for (const Vector2& at : {c.impact, c.windImpact}) {
    for (Worm* e : m_enemies) {
      const double blast = e->DistanceFalloff(at, &estimate.ramp);
      if (!(blast > 0.0) || !c.moreImpacts.empty()) return false;
      // The enemy's throw is reckoned as it is, not feared nearer.
      const std::optional<double> landing =
          ThrowDamage(*e, *e->GetPosition(), estimate.impulse, at, estimate.crater, 0.0);
      if (landing && blast + *landing < e->GetHealth() - e->GetPendingDamage()) return false;
    }
  }
  return true;
}

int32_t CPUSteuerung::ChooseDig(double allowance) {
  if (!m_terrain || m_setup.shooter < 0 || m_setup.weapons.size() != m_usable.size()) return -1;
  const ShotWorm& me = m_setup.worms[size_t(m_setup.shooter)];
  double nearest = INFINITY;
  for (const ShotWorm& w : m_setup.worms)
    if (w.enemy) nearest = std::min(nearest, double((w.position - me.position).Length()));
  std::optional<ShotCandidate> best;
  for (ShotCandidate& c : EvaluateDigs(*m_terrain, m_setup)) {
    const int32_t kills = Score(c);
    if (c.repeat || kills > 0 || c.ownDamage > allowance || !(c.error < nearest - kDigProgress)) continue;
    if (!best || c.error < best->error || (c.error == best->error && c.ownDamage < best->ownDamage)) best = c;
  }
  if (!best) return -1;
  m_candidates.push_back(*best);
  return int32_t(m_candidates.size()) - 1;
}

void CPUSteuerung::TakeUpShots(PlanResult& result) {
  m_candidates = std::move(result.candidates);
  MyGlobals* g = Globals();
  const double radius = m_person ? m_person->GetEigenschaften().radius : 0.0;
  for (ShotCandidate& c : m_candidates) Score(c);
  std::stable_sort(m_candidates.begin(), m_candidates.end(),
                   [](const ShotCandidate& a, const ShotCandidate& b) { return a.score > b.score; });
  const int32_t draw = m_candidates.empty() ? 0 : platform::Rand();
  m_chosen = PickCandidate(m_candidates, draw, false);

  if (m_chosen < 0 && !m_enemies.empty()) {
    // Nothing here hurts the enemies more than it costs: from a place it can walk to this
    // turn there may be such a shot; the worm looks for one first, once a turn.
    if (!m_spotSearched && m_shotsTaken == 0 && m_person && m_person->CanMove()) {
      m_spotSearched = true;
      StartSpotSearch();
      return;
    }
    // Walked to the place to dig from, it digs there (a walk towards the enemies would take
    // it back against the cover).
    const int32_t dig = m_digSpot ? PickCandidate(m_candidates, draw, true) : -1;
    if (dig >= 0) m_chosen = dig;
    if (m_chosen < 0 && m_deepDigSpot && m_shotsTaken == 0) {
      const double left = m_person ? m_person->GetHealth() - m_person->GetPendingDamage() : 0.0;
      m_chosen = ChooseDig(DigAllowance(m_idleTurns, left));
    }
    // Else closer to them there may be, so the worm walks towards them, once a turn and
    // before its first shot.
    if (m_chosen < 0 && !m_approached && m_shotsTaken == 0 && m_person && m_person->CanMove() &&
        m_planCount < kPlanLimit) {
      m_approach = true;
      StartThinking();
      return;
    }
    // Walking got it nowhere near a shot: a teleport it may use takes it to the enemies.
    if (m_chosen < 0 && m_shotsTaken == 0 && ChooseTeleport()) return;
    // Else a shot that hurts nobody may still dig a way (and after long enough without
    // progress, one that costs a little); with none, the turn runs out.
    const double left = m_person ? m_person->GetHealth() - m_person->GetPendingDamage() : 0.0;
    if (m_chosen < 0) m_chosen = PickCandidate(m_candidates, draw, true, DigAllowance(m_idleTurns, left));
    // Long without progress, with nothing to take at its enemies from here: a dig at any
    // angle it aims at, towards the nearest of them.
    if (m_chosen < 0 && m_idleTurns >= kIdleTurnsBeforeDeepDig && m_shotsTaken == 0)
      m_chosen = ChooseDig(DigAllowance(m_idleTurns, left));
    // None it dares from here: it steps back to where one goes off clear of it, once a turn.
    if (m_chosen < 0 && m_idleTurns >= kIdleTurnsBeforeDeepDig && m_shotsTaken == 0 && !m_digSpotSearched &&
        m_person && m_person->CanMove()) {
      StartDigSpotSearch();
      return;
    }
    if (m_chosen < 0) {
      m_turnDone = true;
      return;
    }
  }
  const double p = DrawPause();
  if (m_chosen < 0) return;
  m_pauseTimer = p;
  m_targetSet = false;
  m_graphDirty = true;
  m_mode = kAimAndFire;
  ++m_shotsTaken;
  m_chosenWeapon = m_usable[size_t(m_candidates[size_t(m_chosen)].weapon)];
  m_person->SetWeapon(m_chosenWeapon);
  RememberShot(m_candidates[size_t(m_chosen)]);
  double seconds = 0.0;
  const ShotCandidate& chosen = m_candidates[size_t(m_chosen)];
  if (chosen.kind == ShotKind::kAtFeet && IsCharge(m_chosenWeapon, &seconds) && g)
    if (const std::optional<DamageEstimate> estimate = EstimateDamage(*m_chosenWeapon, *g, radius))
      m_retreat = ChargeRetreat(chosen.impact, *estimate, seconds);
}

std::optional<double> CPUSteuerung::ThrowDamage(Worm& w, const Vector2& feet, const DistanceRamp& impulse,
                                                const Vector2& at, double crater, double margin) const {
  MyGlobals* g = Globals();
  Welt* welt = g ? g->GetWelt() : nullptr;
  if (!welt || !m_terrain) return 0.0;
  const double gravity = double(welt->GetGravity().y) * (w.GetInfo() ? w.GetInfo()->gravity.base : 1.0);
  // The ground the blast takes away under it.
  double fallen = 0.0;
  if (crater > 0.0) {
    const int32_t halfWidth = std::max(1, int32_t(0.5 * w.GetEigenschaften().radius));
    const std::optional<double> fall = CraterFall(*m_terrain, feet, halfWidth, at, crater + 0.5 * margin,
                                                  gravity, welt->WaterSurfaceY(), welt->GetWorldRect());
    if (!fall) return std::nullopt;
    fallen = *fall > 0.0 ? w.GetPersonEigenschaften().LandingDamage(*fall) : 0.0;
  }
  const std::optional<double> landing =
      ThrowSpread(*m_terrain, feet, w.GetPersonEigenschaften().centre, w.GetEigenschaften().radius, impulse,
                  at, margin, gravity, welt->WaterSurfaceY(), welt->GetWorldRect());
  if (!landing) return std::nullopt;
  return std::max(fallen, *landing > 0.0 ? w.GetPersonEigenschaften().LandingDamage(*landing) : 0.0);
}

std::optional<double> CPUSteuerung::ThrowSpread(const TerrainSnapshot& terrain, const Vector2& feet,
                                                const Vector2& centreOffset, double radius,
                                                const DistanceRamp& impulse, const Vector2& at, double margin,
                                                double gravity, double waterY, const Rect& world) {
  const Vector2 centre = feet + centreOffset;
  const double rim = double((centre - at).Length()) - radius;
  // Straight up from right under it, as the blast throws it.
  Vector2 away = centre - at;
  const float length = away.Length();
  away = length > 0.0f ? away / length : Vector2(0.0f, -1.0f);
  margin = std::max(0.0, margin);
  double hardest = 0.0;
  for (int32_t k = 0; k < kThrowSpeeds; ++k) {
    const double by = kThrowSpeeds > 1 ? margin * (1.0 - 2.0 * double(k) / double(kThrowSpeeds - 1)) : margin;
    const std::optional<double> speed = impulse.At(std::max(0.0, rim - by));
    if (speed && *speed > Worm::kThrowImpulse) {
      const std::optional<double> landing =
          ThrowLanding(terrain, feet, away * float(*speed), gravity, waterY, world);
      if (!landing) return std::nullopt;
      hardest = std::max(hardest, *landing);
    }
    if (margin <= 0.0) break;
  }
  return hardest;
}

std::optional<double> CPUSteuerung::CraterFall(const TerrainSnapshot& terrain, const Vector2& feet,
                                               int32_t halfWidth, const Vector2& at, double radius,
                                               double gravity, double waterY, const Rect& world) {
  if (!(std::isfinite(feet.x) && std::isfinite(feet.y) && std::isfinite(at.x) && std::isfinite(at.y)) ||
      !(radius > 0.0))
    return 0.0;
  const int64_t fx = int64_t(std::floor(feet.x)), top = int64_t(std::floor(feet.y)) + 1;
  // The crater does not reach the row under the feet: the worm keeps standing on it.
  const double nearX = std::clamp(double(at.x), double(fx - halfWidth), double(fx + halfWidth));
  if (std::hypot(nearX - at.x, double(top) - at.y) > radius) return 0.0;
  auto solid = [&](int64_t x, int64_t y) {
    const double dx = double(x) - at.x, dy = double(y) - at.y;
    return dx * dx + dy * dy > radius * radius && terrain.IsSolid(x, y);
  };
  const double bottom = std::min(waterY, double(world.bottom));
  for (int64_t y = top; double(y) < bottom && y < top + 8192; ++y)
    for (int64_t x = fx - halfWidth; x <= fx + halfWidth; ++x)
      if (solid(x, y)) return y == top ? 0.0 : std::sqrt(2.0 * std::max(0.0, gravity) * double(y - top));
  return std::nullopt;
}

bool CPUSteuerung::IsCharge(const Waffe* weapon, double* seconds) {
  double s = 0.0;
  if (const auto* dynamite = dynamic_cast<const Dynamit*>(weapon))
    s = dynamite->GetFuse();
  else if (dynamic_cast<const Mine*>(weapon))
    s = Mine::kRetreatTime;
  else
    return false;
  if (seconds) *seconds = s;
  return true;
}

double CPUSteuerung::ChargeReach(const DamageEstimate& estimate, double radius, bool thrown, double margin) {
  double rim = std::max({0.0, estimate.ramp.nearDistance, estimate.ramp.farDistance});
  if (thrown) {
    // The throw lifts a worm wherever its impulse is above what moves one at all.
    const DistanceRamp& i = estimate.impulse;
    double lifts = 0.0;
    if (i.farDistance > i.nearDistance && std::max(i.nearValue, i.farValue) > Worm::kThrowImpulse) {
      if (i.farValue > Worm::kThrowImpulse)
        lifts = i.farDistance;
      else
        lifts = i.nearDistance + (i.farDistance - i.nearDistance) * (i.nearValue - Worm::kThrowImpulse) /
                                     (i.nearValue - i.farValue);
    }
    rim = std::max(rim, lifts);
  }
  return rim + std::max(0.0, radius) + std::max(0.0, margin);
}

std::optional<RouteStep> CPUSteuerung::ChargeRetreat(const Vector2& at, const DamageEstimate& estimate,
                                                     double seconds) const {
  if (!m_person) return std::nullopt;
  const double radius = m_person->GetEigenschaften().radius;
  // As far towards the end of its throw as the time takes it, but out of its blast.
  const double thrown = ChargeReach(estimate, radius, true, kCautionMargin);
  const double feared = ChargeReach(estimate, radius, false, kCautionMargin);
  for (double reach = thrown; reach > feared; reach -= kRetreatStep)
    if (std::optional<RouteStep> away = Retreat(at, reach, seconds)) return away;
  for (double reach : {feared, ChargeReach(estimate, radius, false, 0.0)})
    if (std::optional<RouteStep> away = Retreat(at, reach, seconds)) return away;
  return std::nullopt;
}

std::optional<RouteStep> CPUSteuerung::Retreat(const Vector2& at, double reach, double seconds) const {
  if (!m_person || !m_terrain) return std::nullopt;
  MyGlobals* g = Globals();
  Welt* welt = g ? g->GetWelt() : nullptr;
  return Retreat(*m_terrain, *m_person->GetPosition(), m_person->GetPersonEigenschaften().maxStep,
                 m_person->GetPersonEigenschaften().walkSpeed, welt ? welt->WaterSurfaceY() : 1e30, at, reach,
                 seconds);
}

std::optional<RouteStep> CPUSteuerung::Retreat(const TerrainSnapshot& ground, const Vector2& from,
                                               int32_t climb, double pace, double waterY, const Vector2& at,
                                               double reach, double seconds) {
  climb = std::max(1, climb);
  // Most of the time it has: the walk starts a moment after the charge is down.
  const double most = std::clamp(0.7 * seconds * pace, 0.0, 4096.0);
  const std::vector<Vector2> slide = ChargeSlide(ground, at, waterY);
  auto beyond = [&](int64_t x, int64_t y) {
    for (const Vector2& p : slide)
      if (std::hypot(double(x) - p.x, double(y) - p.y) <= reach) return false;
    return true;
  };
  std::optional<RouteStep> best;
  int32_t bestSteps = 0;
  for (int side = 0; side < 2; ++side) {
    const int32_t dx = side == 0 ? 1 : -1;
    int64_t x = int64_t(from.x), y = int64_t(from.y);
    for (int32_t step = 1; step <= int32_t(most); ++step) {
      x += dx;
      // The standing place in the next column within the climb: an empty pixel over ground.
      bool found = false;
      for (int64_t r = y - climb; r <= y + climb && !found; ++r)
        if (!ground.IsSolid(x, r) && ground.IsSolid(x, r + 1)) y = r, found = true;
      if (!found || double(y) >= waterY) break;
      if (beyond(x, y)) {
        if (!best || step < bestSteps) {
          RouteStep away;
          away.to = Vector2(float(x), float(y));
          away.from = from;
          away.facingRight = dx > 0;
          best = away;
          bestSteps = step;
        }
        break;
      }
    }
  }
  return best;
}

void CPUSteuerung::RememberShot(const ShotCandidate& c) {
  const Mannschaft* team = m_person ? m_person->GetTeam() : nullptr;
  for (Progress& p : m_progress)
    if (p.team == team)
      p.lastShots.push_back(
          {m_person, *m_person->GetPosition(), m_chosenWeapon, c.impact, ShellWind(size_t(c.weapon))});
}

Vector2 CPUSteuerung::ShellWind(size_t weapon) const {
  if (weapon >= m_shotWeapons.size()) return Vector2(0.0f, 0.0f);
  return m_shotWind * float(m_shotWeapons[weapon].windFactor);
}

std::optional<Vector2> CPUSteuerung::TeleportDestination(const NavGraph& graph,
                                                         const TerrainSnapshot& terrain,
                                                         const std::vector<Vector2>& enemies, double waterY,
                                                         double headroom, double nearestAllowed,
                                                         const std::vector<Vector2>& friends, bool unseen,
                                                         std::array<double, 2> aims) {
  std::optional<Vector2> best;
  double bestOff = 0.0;
  const int32_t room = int32_t(std::ceil(std::max(headroom, 1.0)));
  for (int pass = 0; pass < (unseen ? 2 : 1) && !best; ++pass)
    for (const NavGraph::Node& n : graph.Nodes()) {
      // The second pass, for an enemy nothing sees, does without the line.
      const bool blind = pass == 1;
      const double allowed = blind ? std::max(nearestAllowed, kTeleportNearest) : nearestAllowed;
      if (!(double(n.y) < waterY - kTeleportAboveWater)) continue;
      const Vector2 head(float(n.x), float(n.y - room));
      double nearest = INFINITY;
      const Vector2* target = nullptr;
      for (const Vector2& e : enemies) {
        const double d = std::hypot(double(e.x) - n.x, double(e.y) - n.y);
        if (d < nearest) nearest = d, target = &e;
      }
      if (!target || nearest < allowed) continue;
      // The line from the head to the enemy, in the aim's degrees.
      const double line =
          std::atan2(double(n.y - room) - target->y, std::fabs(double(target->x) - n.x)) / kDegree;
      if (line < aims[0] || line > aims[1]) continue;
      const double off = std::fabs(nearest - NavGraph::kApproachDistance);
      if (best && off >= bestOff) continue;
      // Not onto a team mate, where one shot hits both.
      bool crowded = false;
      for (const Vector2& f : friends)
        crowded |= std::hypot(double(f.x) - n.x, double(f.y) - n.y) < NavGraph::kCrowdDistance;
      if (crowded) continue;
      // Room for the body over the ground and a free line from its head to the enemy.
      bool free = true;
      for (int32_t k = 0; k < room && free; ++k) free = !terrain.IsSolid(n.x, int64_t(n.y) - k);
      if (!free || (!blind && terrain.TraceSegment(head, *target, nullptr))) continue;
      // Ground to stand and fight on: a notch in a cliff's face leaves a worm nothing to do
      // but wait, as every blast at its enemy throws it off.
      if (!HasFooting(terrain, n.x, n.y, n.x >= int32_t(target->x) ? 1 : -1)) continue;
      best = Vector2(float(n.x), float(n.y - 1));
      bestOff = off;
    }
  return best;
}

bool CPUSteuerung::HasFooting(const TerrainSnapshot& terrain, int32_t x, int32_t y, int32_t away) {
  const int32_t step = away >= 0 ? 1 : -1;
  int64_t row = y;
  for (int32_t k = 1; k <= kFooting; ++k) {
    const int64_t column = int64_t(x) + int64_t(step) * k;
    // The standing place in the next column nearest the last one's, within the slack.
    bool found = false;
    for (int32_t d = 0; d <= NavGraph::kStandSlack && !found; ++d)
      for (const int64_t r : {row + d, row - d})
        if (!found && !terrain.IsSolid(column, r) && terrain.IsSolid(column, r + 1)) row = r, found = true;
    // Rock rising beyond the slack backs the worm: a throw that way ends against it.
    if (!found) return terrain.IsSolid(column, row);
  }
  return true;
}

bool CPUSteuerung::ChooseTeleport() {
  MyGlobals* g = Globals();
  WaffenSet* set = g ? g->GetWaffenSet() : nullptr;
  if (!set || !m_person || !m_graph || m_teleported) return false;
  // A worm whose booked damage kills it at the turn's end is not saved by going elsewhere:
  // the turn is better spent on a shot.
  if (m_person->GetPendingDamage() >= m_person->GetHealth()) return false;
  Waffe* teleport = nullptr;
  for (Waffe* w : set->Weapons())
    if (dynamic_cast<Teleport*>(w) && w->HasAmmoFor(*m_person) && w->CanFire(*m_person) &&
        std::find(m_putAside.begin(), m_putAside.end(), w) == m_putAside.end() &&
        std::find(weapons.begin(), weapons.end(), w->GetName()) != weapons.end())
      teleport = w;
  if (!teleport) return false;
  // The team's last teleport is kept for a standoff: it goes only once the enemies have
  // lost nothing for as long as a walled-in worm digs before it digs deep (a worm on a
  // ledge of a cave's pillar, or walled in far from them, has no other way out, and one
  // spent in a short lull of a battle going its way left the team's last worms there).
  if (teleport->GetAmmoForTeam(m_person->GetTeam()) == 1 && m_idleTurns < kIdleTurnsBeforeDeepDig)
    return false;
  std::vector<Vector2> enemies, friends;
  for (Worm* e : m_enemies) enemies.push_back(e->GetShotPosition(0, false));
  // Not where it stands either: from there, where it has no shot, the teleport would take
  // it back to the place it is, and the use would be gone for nothing.
  for (Worm* f : m_ownTeam) friends.push_back(*f->GetPosition());
  Welt* welt = g->GetWelt();
  const std::optional<Vector2> to = TeleportDestination(
      *m_graph, *Terrain(), enemies, welt ? welt->WaterSurfaceY() : 1e30, double(m_person->GetSize()->y),
      m_idleTurns >= kIdleTurnsBeforeDeepDig ? kTeleportNearestStuck : kTeleportNearest, friends,
      m_idleTurns >= kIdleTurnsBeforeDeepDig, {TurnAngles()[0], TurnAngles()[1]});
  if (!to) return false;
  m_teleported = true;
  ShotCandidate c;
  c.weapon = int32_t(m_usable.size());
  m_usable.push_back(teleport);
  c.from = *m_person->GetPosition();
  c.to = *to;
  c.aimPoint = *to;
  c.impact = *to;
  c.windImpact = *to;
  // It goes as the worm stands: no turning, no aiming.
  c.facingRight = m_person->IsFacingRight();
  c.angle = -m_person->GetAimAngle();
  c.strength = 1.0;
  m_candidates.push_back(c);
  m_chosen = int32_t(m_candidates.size()) - 1;
  m_pauseTimer = DrawPause();
  m_targetSet = false;
  m_graphDirty = true;
  m_mode = kAimAndFire;
  ++m_shotsTaken;
  m_chosenWeapon = teleport;
  m_person->SetWeapon(teleport);
  return true;
}

bool CPUSteuerung::CollectPlan() {
  if (m_job == Job::kNone) return true;
  std::optional<PlanResult> result = m_planner.TakeResult();
  if (!result) return false;
  const Job job = m_job;
  m_job = Job::kNone;
  if (result->cancelled) {
    m_mode = kChooseShot;
    return true;
  }
  if (job == Job::kRoute)
    TakeUpRoute(*result);
  else
    TakeUpShots(*result);
  return true;
}

void CPUSteuerung::Update() {
  if (!m_person || !m_person->IsCurrent()) {
    // The turn has gone elsewhere: whatever was being planned for it is of no more use.
    if (m_job != Job::kNone) {
      m_planner.Cancel();
      m_job = Job::kNone;
    }
    return;
  }
  // The worm stopped with a walk key down: its body could not take the next pixel. Where it
  // got somewhere first, the route is planned again from there; where it has not moved at
  // all since the key went down, planning again from the same spot would give the same
  // walk into the same place until the plans run out: the walk keeps trying until it counts
  // as stuck, and that step is then left out of the turn's plans (see Walk).
  if (m_mode == kWalk && !m_stopAtEnd &&
      (StateOf(Aktion::kLeft) == kDown || StateOf(Aktion::kRight) == kDown) &&
      m_person->GetMoveState() == Person::kStanding &&
      std::fabs(m_person->GetPosition()->x - m_lastWalkX) >= 0.5f)
    m_replan = true;
  for (int a : {Aktion::kLeft, Aktion::kRight, Aktion::kUp, Aktion::kDown, Aktion::kFire})
    SetState(a, kNothing);
  for (int a = Aktion::kNumber1; a <= Aktion::kNumber0; ++a) SetState(a, kNothing);

  const Job before = m_job;
  if (!CollectPlan()) return;
  // Shots taken up from the thread: the pause before aiming runs from the next frame, as
  // it does when the shots were flown inline.
  if (before == Job::kShots) return;

  // Walking ends when it has taken long enough, wherever the route has got to: the turn
  // is for shooting, and a route that leads nowhere (a jump that falls short again and
  // again) would otherwise eat it.
  if (m_mode == kWalk) {
    if (m_pauseTimer <= 0.0) m_walkTime += GameStep();
    if ((m_walkTime > kLongestWalk || WalkDamage() > kWalkDamageBudget) && m_person->CanMove()) {
      m_mode = kChooseShot;
      m_routePosition = -1;
      m_replan = false;
    }
  }
  if (m_mode == kWalk && m_routePosition != -1 && m_person->CanMove() && m_replan) {
    m_replan = false;
    // Where the worm rests now decides whether its last jump got there: one that came down
    // on a lip and slid off it would be planned again from under the lip, and again.
    if (m_landedJump) {
      const RouteStep jump = *m_landedJump;
      m_landedJump.reset();
      CheckLanding(jump);
    }
    StartThinking();
    return;
  }
  if (m_pauseTimer > 0.0) {
    m_pauseTimer -= GameStep();
    return;
  }

  if (m_mode == kWalk && m_routePosition != -1) Walk();
  if (m_mode == kAimAndFire && m_chosen >= 0) AimAndFire();
  if (m_mode == kChooseShot) {
    // The charge is down: the worm walks out of its reach.
    if (m_retreat && m_chosenWeapon && m_chosenWeapon->GetUsesThisTurn() > 0 && m_person->CanMove()) {
      m_route.assign(1, *m_retreat);
      m_retreat.reset();
      m_routePosition = 0;
      m_walkTime = 0.0;
      m_mode = kWalk;
      m_stopAtEnd = true;
      return;
    }
    if (m_turnDone) return;
    if (m_person->CanMove() && m_planCount == 0) {
      StartThinking();
      return;
    }
    // Only a weapon with shots left this turn is used again (one whose last shot is still
    // under way keeps the turn but has none).
    if (m_shotsTaken > 0 &&
        !(m_chosenWeapon && !m_chosenWeapon->IsExhausted() &&
          m_chosenWeapon->GetUsesThisTurn() < m_chosenWeapon->GetUsesPerTurn() && !m_person->IsFiring()))
      return;
    SplitWorms();
    ChooseShot();
    // Inline the candidates are in at once and the choice is made in this frame.
    CollectPlan();
  }
}

void CPUSteuerung::Walk() {
  Worm& w = *m_person;
  // A weapon in hand that cannot fire now (a shell of an earlier turn still flying) holds
  // the worm where it stands: it is put away for the walk, as a player takes another, and
  // the shot's choice takes one up again.
  if (Waffe* held = w.GetWeapon(); held && !w.CanMove() && w.IsCurrent() &&
                                   w.GetMoveState() == Person::kStanding && !held->CanFireNow() &&
                                   held->GetUsesThisTurn() == 0 && !w.HasActed())
    w.SetWeapon(nullptr);
  if (!w.CanMove() || m_routePosition < 0 || size_t(m_routePosition) >= m_route.size()) {
    if (m_routePosition >= 0 && size_t(m_routePosition) >= m_route.size()) m_replan = true;
    return;
  }
  RouteStep& step = m_route[size_t(m_routePosition)];
  Vector2& pos = *w.GetPosition();
  if (step.kind != 0) {
    if (w.IsFacingRight() != step.facingRight) w.SetFacingRight(step.facingRight);
    if (step.started) {
      // The jump is followed to where the worm comes to rest, wherever that is.
      if (w.GetMoveState() == Person::kStanding) {
        if (CheckLanding(step))
          m_landedJump = step;
        else
          m_landedJump.reset();
        ++m_routePosition;
        m_replan = true;
      }
    } else if (int32_t(pos.x) == int32_t(step.from.x)) {
      // A worm on other ground of the node's column (a crust over the pocket the node lies
      // in, a ledge above it) would take off from there on a flight nobody planned, one that
      // may end in the water: the link is booked as failed and the route planned again from
      // where the worm stands, rather than the worm put down onto the node through the
      // ground between.
      MyGlobals* g = Globals();
      Welt* welt = g ? g->GetWelt() : nullptr;
      if (!TakesOffAt(welt ? welt->GetGameLandschaft() : nullptr, pos, w.GetPersonEigenschaften().maxStep,
                      step.from)) {
        m_failedLinks.push_back({int32_t(step.from.x), int32_t(step.from.y), LinkSlot(step)});
        m_routePosition = int32_t(m_route.size());
        m_replan = true;
      } else {
        pos.y = step.from.y - 1.0f;
        if (step.kind == 5) SetState(Aktion::kJump, kDouble);
        if (step.kind == 1) SetState(Aktion::kJump, kSingle);
        if (step.kind == 6) SetState(Aktion::kBackJump, kDouble);
        if (step.kind == 2) SetState(Aktion::kBackJump, kSingle);
        step.started = true;
      }
    } else {
      ++m_routePosition;
      m_replan = true;
    }
  } else {
    // A step that gets the worm nowhere (a wall its climb does not take) ends the walk.
    if (pos.x != m_lastWalkX) {
      m_lastWalkX = pos.x;
      m_stuckTime = 0.0;
    } else {
      m_stuckTime += GameStep();
      if (m_stuckTime > kStuckTime) {
        m_stuckTime = 0.0;
        // The walk on from here is left out of this turn's plans: planned again from the same
        // spot it would be the same walk into the same wall until the turn runs out.
        m_failedLinks.push_back({int32_t(pos.x), int32_t(pos.y), step.facingRight ? 0 : 5});
        m_routePosition = -1;
        m_mode = kChooseShot;
        return;
      }
    }
    if (step.run) SetState(Aktion::kModifier, kDown);
    if (!InColumn(pos.x, step.to.x, step.facingRight)) {
      SetState(step.facingRight ? Aktion::kRight : Aktion::kLeft, kDown);
    } else {
      pos.x = step.to.x;
      ++m_routePosition;
    }
  }
  // A route to where the turn wants to be (a place to shoot from, out of a charge's reach)
  // is walked to its end and not planned again on the way.
  if (m_stopAtEnd) m_replan = false;
  if (size_t(m_routePosition) >= m_route.size()) {
    m_replan = !m_stopAtEnd;
    if (m_stopAtEnd) m_routePosition = -1;
  }
  if (m_routePosition == -1) m_mode = kChooseShot;
}

bool CPUSteuerung::InColumn(float x, float column, bool facingRight) {
  // The graph's columns are the positions truncated, as the worm's own is when it is
  // planned from: a worm a pixel short of a ledge's last column by the float may stand in
  // it already, and one more step would take it over the edge.
  const int32_t at = platform::TruncToInt(x), goal = platform::TruncToInt(column);
  return facingRight ? at >= goal : at <= goal;
}

bool CPUSteuerung::TakesOffAt(const Landschaft* land, const Vector2& feet, int32_t climb,
                              const Vector2& from) {
  if (!(std::isfinite(feet.x) && std::isfinite(feet.y))) return false;
  // The jump puts the feet on the ground the search finds, and leaves them where they are
  // when it finds none.
  int32_t row = 0;
  const double start =
      land && land->FindSurfaceY(platform::TruncToInt(feet.x), platform::TruncToInt(feet.y), climb, row)
          ? double(row) - 1.0
          : std::floor(double(feet.y));
  return std::fabs(start - double(from.y)) <= 1.0;
}

double CPUSteuerung::WalkDamage() const {
  return m_person ? std::max(0.0, m_person->GetPendingDamage() - m_pendingAtStart) : 0.0;
}

bool CPUSteuerung::CheckLanding(const RouteStep& step) {
  const Vector2 at = *m_person->GetPosition();
  const double climb = double(m_person->GetPersonEigenschaften().maxStep);
  // A hop onto a bump lands within the climb of where it took off: the worm standing where
  // it jumped from did not get there (and would take the same hop again and again).
  const bool stayed =
      std::fabs(double(at.x) - step.from.x) < 1.0 && std::fabs(double(at.y) - step.from.y) <= 1.5 &&
      (std::fabs(double(step.to.x) - step.from.x) >= 1.0 || std::fabs(double(step.to.y) - step.from.y) > 1.0);
  bool landed = !stayed && std::fabs(double(at.x) - step.to.x) <= climb &&
                std::fabs(double(at.y) - step.to.y) <= climb + 1.0;
  // Near the target is not there: a worm under the lip it jumped for, a pixel beside its
  // node, is a fall and a climb away. Where the graph knows both places, the worm must
  // stand on the target or be a short walk from it.
  if (landed && m_graph) {
    const int32_t target = m_graph->NodeAt(int32_t(step.to.x), int32_t(step.to.y));
    int32_t here = m_graph->NearestInColumn(int32_t(std::floor(at.x)), int32_t(std::floor(at.y)));
    if (here != NavGraph::kNone &&
        std::abs(m_graph->Nodes()[size_t(here)].y - int32_t(std::floor(at.y))) > NavGraph::kStandSlack)
      here = NavGraph::kNone;
    if (target != NavGraph::kNone && here != NavGraph::kNone)
      landed = m_graph->WalkReaches(here, target, int32_t(climb) + 1);
  }
  if (landed) return true;
  m_failedLinks.push_back({int32_t(step.from.x), int32_t(step.from.y), LinkSlot(step)});
  // The rest of a route to a place was planned from where this jump should have landed.
  if (m_stopAtEnd) m_routePosition = int32_t(m_route.size());
  return false;
}

double CPUSteuerung::GameStep() const {
  MyGlobals* g = Globals();
  APIContext* ctx = g ? g->GetContext() : nullptr;
  return (ctx && ctx->timer) ? ctx->timer->gameStep : FrameTimer::kMaxStep;
}

void CPUSteuerung::GiveUpShot() {
  Waffe* weapon = m_usable[size_t(m_candidates[size_t(m_chosen)].weapon)];
  m_putAside.push_back(weapon);
  // It never went: it is no shot of the turn's, nor one that did nothing.
  const Mannschaft* team = m_person->GetTeam();
  for (Progress& p : m_progress)
    if (p.team == team && !p.lastShots.empty() && p.lastShots.back().weapon == weapon) p.lastShots.pop_back();
  m_chosen = -1;
  m_chosenWeapon = nullptr;
  m_shotsTaken = std::max(0, m_shotsTaken - 1);
  m_fireWait = 0.0;
  m_targetSet = false;
  m_mode = kChooseShot;
}

void CPUSteuerung::AimAndFire() {
  Worm& w = *m_person;
  const ShotCandidate& c = m_candidates[size_t(m_chosen)];
  // A weapon of which nothing of this turn is under way and that still does not let the worm
  // fire has something else in the way: the turn does not wait for it.
  if (m_chosenWeapon && !m_chosenWeapon->CanFire(w) && m_chosenWeapon->GetUsesThisTurn() == 0 &&
      !w.HasActed()) {
    m_fireWait += GameStep();
    if (m_fireWait > kFireWait) {
      GiveUpShot();
      return;
    }
  } else {
    m_fireWait = 0.0;
  }
  if (!m_targetSet && w.CanFireWeapon()) {
    SetState(SettingAction(c.setting), kDown);
    w.SetTarget(c.aimPoint);
    m_targetSet = true;
    return;
  }
  const double aim = -w.GetAimAngle();
  if (!c.facingRight && w.IsFacingRight()) {
    SetState(Aktion::kLeft, kDown);
  } else if (c.facingRight && !w.IsFacingRight()) {
    SetState(Aktion::kRight, kDown);
  } else if (aim > c.angle + 1.0) {
    SetState(Aktion::kDown, kDown);
  } else if (c.angle - 1.0 > aim) {
    SetState(Aktion::kUp, kDown);
  } else if (c.strength > w.GetStrength() && !w.HasActed()) {
    if (w.CanFireWeapon()) {
      w.SetAimAngle(-c.angle);
      SetState(Aktion::kFire, kDown);
    }
  } else {
    m_mode = kChooseShot;
  }
}
