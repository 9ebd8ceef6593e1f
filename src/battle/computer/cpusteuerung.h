// The computer opponent's control: its parameters from the key configuration (the weapons
// it may use, the angles it tries, the weights of its route targets, how often it walks, how
// long it pauses, how the wind blows on its turns) and the turn it plays through the same
// action states a player's keys give: it may walk and jump a planned route to a better
// place, then picks a weapon, an enemy and a shot, turns, aims, charges and lets go.
//
// The route and the shots are worked out by the planner (see RoutePlanner) from copies the
// control takes on the main thread; on its own thread in the game, inline for tests and
// headless battles. A new turn, TakeOver(nullptr) and destruction stop and join any plan
// under way before anything it used is let go.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/computer/navgraph.h"
#include "battle/computer/routeplanner.h"
#include "battle/computer/shotchoice.h"
#include "objects/base/distanceramp.h"
#include "objects/base/steuerung.h"

class Landschaft;
class Mannschaft;
class MyGlobals;
class TerrainSnapshot;
class Waffe;

class CPUSteuerung : public Steuerung {
 public:
  // States of an action.
  enum State : int32_t { kNothing = 0, kDown = 1, kSingle = 2, kDouble = 3 };
  // What a turn is doing.
  enum Mode : int32_t { kChooseShot = 0, kWalk = 1, kAimAndFire = 2 };
  // The most route plans a turn walks (each walking plan counts two).
  static constexpr int32_t kPlanLimit = 10;
  // After this many turns of a team in a row in which its enemies lost no health, its next
  // turn starts by walking towards them.
  static constexpr int32_t kIdleTurnsBeforeApproach = 2;
  // The longest a turn walks (seconds of game time, pauses left out) before it stops where
  // it is and chooses its shot.
  static constexpr double kLongestWalk = 15.0;
  // The most landing damage a turn's walk books: a route is cut before the step that would
  // take it further, and the walk stops once the worm has booked so much.
  static constexpr double kWalkDamageBudget = 10.0;
  // A walk step that has not moved the worm for this long (seconds of game time) is given up.
  static constexpr double kStuckTime = 0.75;
  // A chosen weapon the worm cannot fire for this long (seconds of game time), when nothing
  // of its own this turn is under way (a shell of an earlier turn still in the air, say), is
  // put aside for the turn and the shot chosen again without it.
  static constexpr double kFireWait = 1.5;

  explicit CPUSteuerung(std::u16string name = u"CPU");
  ~CPUSteuerung() override;

  void Update() override;
  void TakeOver(Worm* worm) override;
  // "NAME", then "WAFFEN", "WINKEL_PARAMS", "FAKTOREN", "BEWEGUNG", "PAUSE", "WINDSTÄRKE".
  void Save(KVNode* node) const override;
  // Each key when present: "WAFFEN" replaces the weapon names, the others overwrite their
  // values one by one (a key with fewer values keeps the rest). An angle step that is not
  // above 0 is refused (it would never reach the largest angle).
  void Load(const KVNode* node) override;

  // The mask plays no part: a state answers its query until it is consumed.
  bool IsSinglePress(int action, int) const override { return StateOf(action) == kSingle; }
  bool IsDoublePress(int action, int) const override { return StateOf(action) == kDouble; }
  bool IsDown(int action, int) const override { return StateOf(action) == kDown; }
  bool IsConsumed(int, int) const override { return false; }
  void Consume(int action, int) override { SetState(action, kNothing); }

  int32_t StateOf(int action) const { return IsAction(action) ? m_states[size_t(action)] : kNothing; }
  void SetState(int action, int32_t state) {
    if (IsAction(action)) m_states[size_t(action)] = state;
  }

  // The game plans on a thread of its own; tests and headless battles inline, so the same
  // seed plays the same battle. Switching stops a plan under way.
  void SetThreaded(bool threaded) { m_planner.SetThreaded(threaded); }
  bool IsThreaded() const { return m_planner.IsThreaded(); }
  // A plan (route or shots) is under way or its result not yet taken up.
  bool IsPlanning() const { return m_job != Job::kNone; }

  Worm* GetPerson() const { return m_person; }
  int32_t GetMode() const { return m_mode; }
  const std::vector<RouteStep>& GetRoute() const { return m_route; }
  int32_t GetRoutePosition() const { return m_routePosition; }
  const std::vector<ShotCandidate>& GetCandidates() const { return m_candidates; }
  int32_t GetChosenCandidate() const { return m_chosen; }
  int32_t GetPlanCount() const { return m_planCount; }
  // The route planned (or being planned) this turn leads towards the enemies.
  bool IsApproaching() const { return m_approach; }
  // Its team's shots have done nothing for kIdleTurnsBeforeApproach turns: it watches the
  // wind, as a player who keeps missing does, and picks its angles by where the wind would
  // carry their shells (see ShotSetup::readWind).
  bool ReadsWind() const { return m_idleTurns >= kIdleTurnsBeforeApproach; }
  // The turn has nothing left to do: no shot worth taking, and walking is done.
  bool IsTurnDone() const { return m_turnDone; }
  double GetPauseTimer() const { return m_pauseTimer; }

  std::vector<std::u16string> weapons;
  // Smallest and largest angle and the step between tries, in degrees.
  std::array<double, 3> angles{-90.0, 90.0, 1.0};
  // Weights of a route target's shelter, solidity, view of enemies, view of friends and crates.
  std::array<double, 5> factors{1.0, 1.0, 4.0, -1.0, 4.0};
  // The chance of walking in a turn.
  double movement = 1.0;
  // Shortest and longest pause before an action, in seconds.
  std::array<double, 2> pause{1.0, 3.0};
  double windFactor = 1.0;

  // The damage the computer expects of a weapon around where its shot goes off: the worm
  // damage of the explosion its shell's kill (or collision) event sets off, looked up one
  // follow-up deep; for a blow, its damage within the reach of the shooter's body, which
  // spares the shooter itself. Nothing when the weapon hurts no one it knows of.
  struct DamageEstimate {
    DistanceRamp ramp;
    bool sparesShooter = false;
    // How hard the blast throws a worm (none for a blow).
    DistanceRamp impulse;
    // The radius of the crater the blast cuts into the ground (none for a blow).
    double crater = 0.0;
    // The blasts one use sets off about the place it is aimed at: a flame thrower sprays
    // flame after flame along the same line for as long as it burns.
    int32_t blasts = 1;
  };
  static std::optional<DamageEstimate> EstimateDamage(const Waffe& weapon, const MyGlobals& globals,
                                                      double shooterRadius);

  // The candidate to take of those sorted best first, by a random draw (0 .. 32767): one of
  // those that score above 0 and at least kWorthOfBest of the best score (a graze is not
  // taken when a hit is to be had); when none scores above 0 and `harmlessToo`, one that
  // goes off away from the shooter (it may dig a way) whose damage to its own side does not
  // exceed the enemy's; failing that, with a `digCost` above 0, the one of those going off
  // away from the shooter that costs its own side least, if that is no more than digCost.
  // A candidate marked as a repeat (the same shot from the same place did nothing before),
  // as unknown (no flight found for it) or as drowned (it ends in the water) is never
  // taken. -1 for none.
  static constexpr double kWorthOfBest = 0.5;
  static int32_t PickCandidate(const std::vector<ShotCandidate>& sorted, int32_t draw, bool harmlessToo,
                               double digCost = 0.0);
  // What a deliberate dig through cover may cost its own side, once the enemies have lost
  // nothing for kIdleTurnsBeforeApproach turns of the team: this much, and no more than
  // this share of what the shooter has left.
  static constexpr double kDigCost = 12.0;
  static constexpr double kDigShare = 0.2;
  // After this many such turns a worm walled in digs out even at a greater cost.
  static constexpr int32_t kIdleTurnsBeforeDeepDig = 6;
  static constexpr double kDeepDigCost = 30.0;
  static constexpr double kDeepDigShare = 0.35;
  // A worm digs at its own cost only while it keeps this much health after the dig (what
  // it has booked this turn counted): turn after turn, or shot after shot of a weapon that
  // fires several, the bounded cost of each dig would otherwise add up to the worm's life.
  static constexpr double kDigReserve = 25.0;
  // Below it, after kIdleTurnsBeforeDeepDig turns without progress, a dig may cost this
  // share of what the worm has left.
  static constexpr double kLowDigShare = 0.25;
  // After this many turns of its team without progress, a worm whose angles stop short of
  // straight up or down aims at any angle (see WidenedAngles): an enemy close over its head
  // or under its feet, beyond the angles it tries, is otherwise safe from it for the rest of
  // the battle. Its step stays, so it aims no finer than before.
  static constexpr int32_t kIdleTurnsBeforeWideAim = kIdleTurnsBeforeDeepDig;
  // The control's angles (smallest, largest, step) stretched by whole steps as far towards
  // -90 and 90 as they go without passing them (an end within a degree of either stays);
  // every angle of the control's own is one of them.
  static std::array<double, 3> WidenedAngles(const std::array<double, 3>& angles);
  // The angles the worm tries this turn: its own, or widened once long without progress.
  std::array<double, 3> TurnAngles() const;
  // What a dig may cost its own side after `idleTurns` turns of its team without progress,
  // with `left` health left to the worm once what it has booked this turn is counted.
  static double DigAllowance(int32_t idleTurns, double left);
  // A dig at any angle (see EvaluateDigs) goes off at least this much nearer the nearest
  // enemy than the shooter stands.
  static constexpr double kDigProgress = 24.0;
  // The blast a worm of its own side is feared to take of a shot (see Score): reaching
  // `margin` further than it does, unless it spares the shooter, and as hard as all the
  // blasts of one use together (a spray's flames land where the first did, and a worm
  // within reach of one is within reach of them all).
  static DistanceRamp OwnSideRamp(const DamageEstimate& estimate, double margin);
  // What a shot's score takes off for each worm of its own side it would kill (the damage
  // it does counts as well).
  static constexpr double kOwnKillCost = 100.0;
  // A blast is feared this much further than it reaches where it would hit its own side:
  // a shot seldom goes off exactly where it was flown to.
  static constexpr double kCautionMargin = 25.0;
  // A straight shot goes off where its line meets the ground or a body, give or take the
  // degree its aim may be off: its blast is feared only this much further.
  static constexpr double kStraightMargin = 4.0;
  // The margin a shot of the aiming kind is feared with.
  static double MarginOf(int32_t kind);
  // How far past a team mate's body a flight is taken to meet it.
  static constexpr double kMateMargin = 6.0;

  // Where a worm thrown from `feet` at `velocity` comes down, flown under `gravity` over the
  // ground as it stands (the crater the blast cuts is not known yet): the speed it lands
  // with, or nothing when it comes down in the water (at or below `waterY`), leaves the
  // `world` by a side or its bottom, or is still in the air after kLongestThrow seconds.
  // A blast that throws a worm of its own side so is as bad as one that kills it.
  // The throw lifts the body off the ground it stood on: it is flown from kThrowLift above
  // the feet, so that a worm pushed sideways along its ground is not stopped by the pixel
  // under it but carried on, over the edge where the ground ends (a worm thrown at its
  // own dig slid off the ledge it stood on, where the flight from its feet had it stop).
  static constexpr double kLongestThrow = 10.0;
  static constexpr double kThrowLift = 2.0;
  static std::optional<double> ThrowLanding(const TerrainSnapshot& terrain, const Vector2& feet,
                                            const Vector2& velocity, double gravity, double waterY,
                                            const Rect& world);
  // Where a blast at `at` with the throw `impulse` throws a worm standing at `feet` (its
  // body's centre `centreOffset` above them, `radius` round): the hardest landing (see
  // ThrowLanding; 0 when the blast does not lift it), or nothing when it may come down in
  // the water or out of the world. A shot goes off up to `margin` nearer or further than
  // reckoned, so the throw is flown at kThrowSpeeds speeds between: a slower throw drops
  // short into the gap a faster one clears (a worm thrown gently off its ledge into the
  // water, where the speed of a blast feared nearer carried it to the far side).
  static constexpr int32_t kThrowSpeeds = 5;
  static std::optional<double> ThrowSpread(const TerrainSnapshot& terrain, const Vector2& feet,
                                           const Vector2& centreOffset, double radius,
                                           const DistanceRamp& impulse, const Vector2& at, double margin,
                                           double gravity, double waterY, const Rect& world);
  // How a worm standing at `feet` (it stands on any solid pixel within `halfWidth` columns
  // of its own under it) falls when a crater of `radius` around `at` takes the ground away:
  // the speed it lands with (0 when the ground under it stays), or nothing when it falls
  // into the water (at or below `waterY`) or out of the `world`. A shot whose crater drops
  // a worm of its own side so is as bad as one that kills it.
  static std::optional<double> CraterFall(const TerrainSnapshot& terrain, const Vector2& feet,
                                          int32_t halfWidth, const Vector2& at, double radius, double gravity,
                                          double waterY, const Rect& world);

  // A place to teleport to has ground under the body for kFooting columns on the side away
  // from its enemy, each within NavGraph::kStandSlack rows of the one before, or rock rising
  // beyond that: a blast at the enemy throws the worm that way, and from a notch in a cliff's
  // face (or a ledge over the water at a pillar's foot) it would throw it off, so that no
  // shot is left to take there.
  static constexpr int32_t kFooting = 24;
  // Whether the standing place at (x, y) (an empty pixel over ground) has such ground
  // towards `away` (+1 right, -1 left).
  static bool HasFooting(const TerrainSnapshot& terrain, int32_t x, int32_t y, int32_t away);
  // Where a teleport takes the worm when walking got it nowhere near a shot: the standing
  // place of the graph (above the water by kTeleportAboveWater, with `headroom` free rows
  // over it and a free line from there to its nearest enemy, who is at least
  // `nearestAllowed` away) whose distance to its nearest enemy comes nearest to the
  // approach distance; the first in graph order on ties. The worm's position there, or
  // nothing without such a place.
  static constexpr double kTeleportAboveWater = 40.0;
  static constexpr double kTeleportNearest = 80.0;
  // After kIdleTurnsBeforeDeepDig turns of its team without progress, it goes as near as
  // this: into the pocket of an enemy it cannot reach otherwise, to fight it at close range.
  static constexpr double kTeleportNearestStuck = 30.0;
  // No place within NavGraph::kCrowdDistance of a team mate's feet (`friends`) is taken.
  // With `unseen`, when no place has a free line to an enemy (one walled in a pocket), the
  // place is chosen by the distance alone (no nearer than kTeleportNearest): from there a
  // blast on the wall reaches it, or a dig does. No place is taken from which the line to
  // that enemy lies outside the angles the control `aims` within (smallest, largest, in
  // degrees, up positive): an enemy straight over the head of one that aims no steeper
  // than 80 degrees is out of its reach however near. Nor one without footing (above).
  static std::optional<Vector2> TeleportDestination(const NavGraph& graph, const TerrainSnapshot& terrain,
                                                    const std::vector<Vector2>& enemies, double waterY,
                                                    double headroom, double nearestAllowed = kTeleportNearest,
                                                    const std::vector<Vector2>& friends = {},
                                                    bool unseen = false,
                                                    std::array<double, 2> aims = {-90.0, 90.0});

  // The charge weapons and how long their layer may walk before they go off.
  static bool IsCharge(const Waffe* weapon, double* seconds = nullptr);
  // Where the worm walks to from a charge laid at its feet (dynamite, a mine) before it goes
  // off: along the ground one way or the other (no drop, no step above its climb, nothing
  // at or below the water line), the nearer of the first places on each side beyond
  // `reach` of `at`, no further than it walks in most of `seconds` at `pace` pixels a
  // second. Nothing when neither side has one. A charge laid on a steep slope slides down
  // it: the place must be beyond `reach` of every place it passes (a worm that walked down
  // the slope it laid its dynamite on was caught by the charge sliding after it).
  std::optional<RouteStep> Retreat(const Vector2& at, double reach, double seconds) const;
  // How far from a charge its layer's feet must be to stand out of its blast (with `thrown`,
  // out of its throw too), feared `margin` further than it reaches, for a body whose rim is
  // `radius` from its centre.
  static double ChargeReach(const DamageEstimate& estimate, double radius, bool thrown, double margin);
  // The walk away from a charge laid at `at`: out of its throw as well as its blast (feared
  // kCautionMargin further) when the worm gets so far in the time, else as near that as it
  // gets (kRetreatStep pixels a try) out of the blast so feared, else out of the blast
  // itself. What the blast or its throw may still do to the worm there is counted by the
  // shot's choice. Nothing when none can be reached.
  static constexpr double kRetreatStep = 8.0;
  std::optional<RouteStep> ChargeRetreat(const Vector2& at, const DamageEstimate& estimate,
                                         double seconds) const;
  // The route to the place to shoot from: of the places the worm reaches within
  // kSpotCost of path cost (one of each kSpotSpacing columns, at most kMostSpots, none
  // beside a team mate), the one whose best shot (angles at least kSpotAngleStep apart)
  // is roughly worth most, if more than kSpotWorth. Empty without one.
  static constexpr int32_t kSpotCost = 2500;
  static constexpr int32_t kSpotSpacing = 24;
  static constexpr size_t kMostSpots = 24;
  static constexpr double kSpotAngleStep = 5.0;
  // The step between the angles tried there: a whole number of the control's own `step`,
  // at least kSpotAngleStep, so that each angle tried for a place is one the worm tries when
  // it stands there (a dig found at an angle between its own it would not find again).
  static double SpotAngleStep(double step);
  static constexpr double kSpotWorth = 5.0;
  // The walking time a walk to such a place is given at least.
  static constexpr double kSpotWalk = 8.0;
  // Failing such a place, the one from where a shot that costs nothing goes off nearest an
  // enemy, digging into the cover between, if it goes off clear of what its blast is feared
  // to reach (`dig` set).
  static std::vector<RouteStep> SpotRoute(NavGraph& graph, const TerrainSnapshot& terrain,
                                          const PlanSnapshot& plan, const ShotSetup& setup,
                                          const std::atomic<bool>* cancel = nullptr, bool* dig = nullptr);
  // The places SpotRoute and DigSpotRoute weigh: within reach of the worm's node this turn
  // (`start`, set), neither where it stands nor beside a team mate. None where the worm
  // stands off the graph or at no position at all.
  static std::vector<int32_t> SpotsToWeigh(NavGraph& graph, const PlanSnapshot& plan, int32_t& start);
  // A worm long without progress that has no dig it dares from where it stands (pressed
  // against the wall between it and its enemy, every dig it may aim goes off in its own
  // blast) steps back from the wall: of the places SpotRoute weighs, the one from where a
  // dig at the angles it aims (see EvaluateDigs) goes off nearest its nearest enemy, at least
  // kDigProgress nearer that enemy than the place stands, and, where it aims and where the
  // wind may carry it, further from the worm than its blast is feared to reach. The route
  // there, empty without one.
  static std::vector<RouteStep> DigSpotRoute(NavGraph& graph, const TerrainSnapshot& terrain,
                                             const PlanSnapshot& plan, const ShotSetup& setup,
                                             const std::atomic<bool>* cancel = nullptr);
  // A walk step towards `column` (a node's column of the graph) has got there when the
  // worm at `x` stands in it or has passed it going that way.
  static bool InColumn(float x, float column, bool facingRight);
  // A jump takes off from the ground the worm's own search finds within `climb` of its feet
  // at `feet`, while its link's flight was worked out from the node at `from`: the step is
  // the jump planned only where the two are the same ground.
  static bool TakesOffAt(const Landschaft* land, const Vector2& feet, int32_t climb, const Vector2& from);
  static std::optional<RouteStep> Retreat(const TerrainSnapshot& ground, const Vector2& from, int32_t climb,
                                          double pace, double waterY, const Vector2& at, double reach,
                                          double seconds);

 private:
  enum class Job { kNone, kRoute, kShots };

  MyGlobals* Globals() const;
  // Every living worm of the playing teams into enemies and own team (the person included).
  void SplitWorms();
  // The copies the planner works on.
  std::shared_ptr<const TerrainSnapshot> Terrain();
  PlanSnapshot MakePlanSnapshot() const;
  // Starts planning a route (the graph rebuilt first when it is dirty).
  void StartThinking();
  // The usable weapons and their candidates, flown by the planner.
  void ChooseShot();
  // Plans the walk to the place within reach this turn from where the best shot of the
  // turn's weapons is worth most (see SpotRoute).
  void StartSpotSearch();
  // Plans the walk to the place to dig from (see DigSpotRoute).
  void StartDigSpotSearch();
  // Both searches: the walk to a place to shoot from, or to dig from, on the planner's thread.
  void StartPlaceSearch(bool digSpot);
  // A finished plan taken up; false while it runs.
  bool CollectPlan();
  void TakeUpRoute(PlanResult& result);
  void TakeUpShots(PlanResult& result);
  // Marks the candidate a repeat of a shot that did nothing and scores it: the damage it does
  // its enemies less twice what it costs its own side, less kOwnKillCost for each of its own
  // it would kill; returns how many that is.
  int32_t Score(ShotCandidate& c) const;
  // Whether the shot kills every enemy left (where it is aimed and where the wind may carry
  // it: by its blast, or by throwing the enemy into the water or off the world, or onto
  // the ground hard enough) while `kills` of its own side leave at least one alive: it wins
  // the battle. A team long without progress takes such a shot whatever it costs (see
  // Score): the standoff would otherwise go on to the turn cap.
  bool WinsBattle(const ShotCandidate& c, const DamageEstimate& estimate, int32_t kills) const;
  // When a worm long without progress has no shot at its enemies and no dig aimed at them it
  // may take: of the digs at any angle it aims at (see EvaluateDigs), the one that goes off
  // nearest its nearest enemy, at least kDigProgress nearer than it stands, costing its own
  // side no more than `allowance` and killing none of them, and no repeat. Added to the
  // candidates; its index, or -1 for none.
  int32_t ChooseDig(double allowance);
  // Once a turn, with no shot taken yet: a teleport in the weapon list, with ammunition,
  // to a place near the enemies (see TeleportDestination) becomes the turn's shot.
  bool ChooseTeleport();
  // Books the chosen shot among the team's shots of this turn.
  void RememberShot(const ShotCandidate& c);
  // A shot counts as the same as one before when taken from within kSameSpot of where that
  // was and aimed to go off within kSameImpact of where that was to.
  static constexpr float kSameSpot = 4.0f;
  static constexpr float kSameImpact = 12.0f;
  double DrawPause() const;
  // Books how the enemies of the worm's team fared since its team's last turn; true when
  // they have lost nothing for long enough that this turn should close in on them.
  bool NoProgress();
  void Walk();
  // Books a jump that did not land where its step planned (the worm stands elsewhere);
  // true when it landed.
  bool CheckLanding(const RouteStep& step);
  // The landing damage booked since the turn began.
  double WalkDamage() const;
  void AimAndFire();
  // The chosen shot's weapon cannot be fired: it is put aside for the turn and the shot
  // chosen again.
  void GiveUpShot();
  // The game time of this frame.
  double GameStep() const;
  void Reset(Worm* worm);
  // What a blast at `at` with the throw `impulse` does to worm `w` standing at `feet` by
  // throwing it (feared `margin` nearer or further than it is): the landing damage it books, or
  // nothing when the throw kills it (see ThrowLanding).
  // A crater of `crater` (feared margin / 2 wider) that takes the ground from under it
  // counts the same (see CraterFall); the worse of the two.
  std::optional<double> ThrowDamage(Worm& w, const Vector2& feet, const DistanceRamp& impulse,
                                    const Vector2& at, double crater = 0.0,
                                    double margin = kCautionMargin) const;

  std::array<int32_t, Aktion::kCount> m_states{};
  Worm* m_person = nullptr;
  std::vector<Worm*> m_enemies;
  std::vector<Worm*> m_ownTeam;
  std::vector<Waffe*> m_usable;
  Waffe* m_chosenWeapon = nullptr;
  int32_t m_shotsTaken = 0;
  bool m_targetSet = false;
  std::vector<ShotCandidate> m_candidates;
  int32_t m_chosen = -1;
  std::vector<RouteStep> m_route;
  int32_t m_routePosition = -1;
  int32_t m_planCount = 0;
  std::unique_ptr<NavGraph> m_graph;
  std::shared_ptr<TerrainSnapshot> m_terrain;
  bool m_graphDirty = true;
  bool m_replan = false;
  int32_t m_mode = kChooseShot;
  double m_pauseTimer = 0.0;
  double m_walkTime = 0.0;
  bool m_teleported = false;
  // The walk away from the charge just laid, taken once it is down.
  std::optional<RouteStep> m_retreat;
  // The route leads where the turn wants to be: walked to its end, then the walk is done.
  bool m_stopAtEnd = false;
  // This turn has looked for a place to shoot from.
  bool m_spotSearched = false;
  // The place it walked to is one to dig from: the dig goes before any walk towards the enemy.
  bool m_digSpot = false;
  // This turn has looked for a place to dig from at any angle it aims (see DigSpotRoute),
  // and the route planned was to such a place.
  bool m_digSpotSearched = false;
  bool m_deepDigSpot = false;
  // The shots of the turn's first choice, for the places it may shoot from.
  ShotSetup m_setup;
  // The weapons of the last choice as flown, and the wind of it.
  std::vector<ShotWeapon> m_shotWeapons;
  Vector2 m_shotWind{0.0f, 0.0f};
  // The wind's pull on the shell of the last choice's weapon (nothing on one it spares).
  Vector2 ShellWind(size_t weapon) const;
  // The last jump of the route that came down where it was planned: checked again where the
  // worm has come to rest before the next plan starts from there (a worm that came down on a
  // lip may slide off it under the lip it jumped for).
  std::optional<RouteStep> m_landedJump;
  // The links of this turn that did not end where they were planned (see PlanSnapshot).
  std::vector<std::array<int32_t, 3>> m_failedLinks;
  // The damage the worm had booked when its turn began.
  double m_pendingAtStart = 0.0;
  // How long the walk has not moved the worm, and where it last was.
  double m_stuckTime = 0.0;
  float m_lastWalkX = 0.0f;
  // How long the chosen weapon has not let the worm fire, and the weapons put aside this turn.
  double m_fireWait = 0.0;
  std::vector<const Waffe*> m_putAside;
  Job m_job = Job::kNone;
  bool m_approach = false;
  bool m_approached = false;
  bool m_turnDone = false;
  // Per team this control plays: its enemies' health at its last turn and how many of its
  // turns in a row they lost none. Kept for the round.
  // A shot taken: by whom, from where, with what and where it was to go off.
  struct ShotRecord {
    const Worm* worm = nullptr;
    Vector2 at;
    const Waffe* weapon = nullptr;
    Vector2 impact;
    // The wind on its shell then: in another wind it is another shot.
    Vector2 wind;
  };
  static constexpr float kSameWind = 5.0f;
  struct Progress {
    const Mannschaft* team = nullptr;
    double enemyHealth = 0.0;
    int32_t idleTurns = 0;
    // The shots of its last turn.
    std::vector<ShotRecord> lastShots;
  };
  std::vector<Progress> m_progress;
  // The shots that did nothing, kept for the round (see PickCandidate).
  std::vector<ShotRecord> m_spent;
  // The turns in a row the current team's enemies lost nothing.
  int32_t m_idleTurns = 0;
  // Declared last: destroyed first, so a plan under way is stopped before the rest goes.
  RoutePlanner m_planner;
};
