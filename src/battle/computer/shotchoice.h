// The computer opponent's shots: for each weapon it may use and each enemy, one candidate
// found by the weapon's aiming kind. Ballistic weapons try every angle of the control's
// range, solve the launch speed that would carry the shell onto the target and fly it over
// the terrain snapshot pixel by pixel; straight shots are one line; weapons used at the
// feet (dynamite, mines, blows) go off where the shooter stands. Every flight starts where
// the worm's weapon would let the shot go at that aim and facing. The launch is that of calm
// air (the control's wind factor is the knob that makes up for it); the chosen ballistic
// flight is then flown once more in the turn's wind, as far as its shell takes the wind, so
// that the control can see where the wind would carry it (onto its own worms, say). A
// setup that reads the wind flies every angle's launch in it instead and keeps the one the
// wind carries nearest the target. Air friction is left out.
//
// Everything here works on copies (ShotSetup, the terrain snapshot), so the planner can fly
// the shots on its own thread; the damage estimate and the random pick are the control's.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/graphics/gfxtypes.h"
#include "objects/base/distanceramp.h"
#include "objects/weapon/waffe.h"

class TerrainSnapshot;

// The aiming kinds of the weapon file ("STEUERUNGSTYP") the computer knows.
namespace ShotKind {
enum : int32_t { kBallistic = 0, kStraight = 1, kAtPoint = 2, kAtFeet = 4 };
}

// How a weapon aimed at a point gets there (of the aiming kind 2; the others of that kind
// give no candidate).
enum class PointShot : int32_t {
  kNone,
  // A row of warheads dropped from above the world's top, slanting down through the point.
  kAirStrike,
  // A shell launched as a ballistic one that turns towards the point once locked on.
  kHoming,
};

struct ShotWorm {
  Vector2 position;
  Vector2 shotPosition;
  // The body: a circle around position + the centre offset.
  Vector2 centre;
  double radius = 0.0;
  bool enemy = false;
  bool shooter = false;

  bool Contains(const Vector2& p) const {
    const Vector2 d = centre - p;
    return double(d.x) * d.x + double(d.y) * d.y < radius * radius;
  }
};

struct ShotWeapon {
  int32_t kind = ShotKind::kBallistic;
  // The full launch speed, pixels / s.
  double speed = 0.0;
  // The shell's gravity factor, and its life in seconds (-1: it lives until it hits).
  double gravityFactor = 1.0;
  double life = -1.0;
  // How much of the wind's pull the shell takes (0: none).
  double windFactor = 0.0;
  // Where the weapon lets its shots go, by aim angle (the weapon's own table).
  std::vector<ShotPosEntry> shotPositions;
  // How far from the shooter its shot must go off to spare it (the reach of its blast; 0:
  // anywhere). Of the ballistic flights, those that go off nearer come after all others.
  double clearance = 0.0;
  // The damage its blast does by the distance from a body's rim, and whether the blast
  // spares the shooter (a blow); without `hurts`, it hurts no one the computer knows of.
  bool hurts = false;
  DistanceRamp ramp;
  bool sparesShooter = false;
  // A shell that goes off when its fuse has burnt (set by the number key, in whole seconds
  // up to `longestFuse`), not where it strikes: it bounces on after, or goes off in the air.
  bool fused = false;
  double longestFuse = 10.0;
  // A charge laid at the feet (dynamite, a mine): the seconds its layer has to walk away
  // before it goes off (0: not laid), and how far from it the layer must then stand.
  double laidWalk = 0.0;
  double laidReach = 0.0;
  // Aimed at a point: how, and the figures of the weapon that tell where its shots go.
  PointShot point = PointShot::kNone;
  // Air strike: the warheads, the row's width, its slant (across per pixel down), the
  // warheads' speed and the height over the world's top they are dropped from.
  int32_t warheads = 0;
  double rowWidth = 0.0;
  double slope = 0.5;
  double dropSpeed = 0.0;
  double dropHeight = 0.0;
  // Homing: the time before it locks on, how fast it turns (degrees / s), its top speed,
  // how fast it gets there and how long it homes.
  double lockTime = 1.0;
  double turnRate = 0.0;
  double topSpeed = 0.0;
  double acceleration = 0.0;
  double homingLimit = 0.0;
};

struct ShotSetup {
  std::vector<ShotWorm> worms;
  int32_t shooter = -1;
  // The shooter's size, which places its weapon's muzzle.
  Vector2 shooterSize{0.0f, 0.0f};
  // The shooter's aim angle now (degrees, the worm's sign: negative is up).
  double aimAngle = 0.0;
  std::vector<ShotWeapon> weapons;
  // Smallest and largest angle and the step, degrees.
  std::array<double, 3> angles{-90.0, 90.0, 1.0};
  // The world's pull downwards, pixels / s².
  double gravity = 100.0;
  // The wind's pull this turn, pixels / s².
  Vector2 wind{0.0f, 0.0f};
  // Ballistic angles are chosen by where the wind carries their shells (else by their
  // flight in calm air, and only the one kept is flown in the wind).
  bool readWind = false;
  // The world's top row (air strikes are dropped from above it).
  double worldTop = 0.0;
  // The water line: a shell that reaches it splashes in and sinks, and goes off (if at all)
  // under the water, where it reaches nobody and digs no way.
  double waterY = INFINITY;
  // How high the shooter steps and how fast it walks (pixels / s): the walk away from a
  // charge it lays.
  int32_t climb = 1;
  double pace = 0.0;
};

struct ShotCandidate {
  int32_t weapon = -1;
  int32_t target = -1;
  // The weapon's aiming kind.
  int32_t kind = ShotKind::kBallistic;
  Vector2 from;
  Vector2 to;
  Vector2 aimPoint;
  // Of the weapon's full launch speed, 0..1.
  double strength = 1.0;
  bool facingRight = true;
  // Degrees above the horizontal.
  double angle = 45.0;
  // The flight time in seconds: the number key the worm is given (fuse, lock time). A
  // ballistic flight that was followed to its end gives the time it takes to get there.
  double setting = 10.0;
  double error = 2147483647.0;
  Vector2 impact;
  // Where the turn's wind would carry the shot instead (the impact when no wind moves it).
  Vector2 windImpact;
  // How far from its impact the shot may still go off (a fused shell that bounces on).
  double spread = 0.0;
  // Where the shot's other blasts go off (an air strike's further warheads).
  std::vector<Vector2> moreImpacts;
  // The same shot from the same place had no effect before: not to be taken again.
  bool repeat = false;
  // No flight of the weapon was found that goes anywhere near (the candidate keeps its
  // defaults): where it would go is not known, so it is not to be taken.
  bool unknown = false;
  // The flight ends in the water (its impact is where it splashes in), or the wind carries
  // it out of the world: it does nothing, so it is neither a hit nor a dig, and not to be
  // taken.
  bool drowned = false;
  double enemyDamage = 0.0;
  double ownDamage = 0.0;
  double score = 0.0;
};

struct ShotStats {
  int64_t flights = 0;
  int64_t steps = 0;
};

// One candidate per weapon and enemy (none for a kind the computer does not aim), in the
// order weapon by weapon, enemy by enemy. Stops early (with what it has) when cancelled.
std::vector<ShotCandidate> EvaluateShots(const TerrainSnapshot& terrain, const ShotSetup& setup,
                                         const std::atomic<bool>* cancel = nullptr,
                                         ShotStats* stats = nullptr);

// Shots that dig rather than hit: for each weapon of the ballistic or straight kind, every
// angle of the setup's range facing either way, launched at each of kDigStrengths of its full
// speed (a straight one over its whole reach), and flown to where it goes off. Each that goes
// off in the ground (not in the air, the water or out of the world) is a candidate whose
// target is the enemy nearest where it goes off, and whose error is how far from that enemy
// it does (the worse of its flight in calm air and in the turn's wind).
constexpr std::array<double, 4> kDigStrengths{0.35, 0.6, 0.8, 1.0};
std::vector<ShotCandidate> EvaluateDigs(const TerrainSnapshot& terrain, const ShotSetup& setup,
                                        ShotStats* stats = nullptr);

// Where the shooter's weapon lets a shot go when it faces that way and aims `angle` degrees
// above the horizontal.
Vector2 ShotOrigin(const ShotSetup& setup, const ShotWeapon& weapon, bool facingRight, double angle);

// The pieces, for tests: the launch speed for the candidate's angle (strength and setting
// set; false when the angle has no such flight), and its flight over the terrain from its
// first pixel. A flight that meets a body (the shooter's own once it has left it) ends
// where it met it.
bool SolveBallistic(ShotCandidate& c, const ShotWeapon& weapon, double gravity);
void SimulateFlight(ShotCandidate& c, const ShotWeapon& weapon, double gravity,
                    const TerrainSnapshot& terrain, const ShotSetup& setup, ShotStats* stats = nullptr);
// Whether the flight (its calm-air path from the muzzle) comes within kGrazeMargin of the
// ground while still within the weapon's clearance of the shooter, short of its impact:
// the real shell, let go a little off the reckoned aim or charge, may strike there. True,
// and the first such point of the path in `at`.
constexpr double kGrazeMargin = 3.0;
bool GrazesNearShooter(const ShotCandidate& c, const ShotWeapon& weapon, double gravity,
                       const TerrainSnapshot& terrain, const ShotSetup& setup, Vector2* at = nullptr);
// The turn's wind pulls on the weapon's shell.
bool TakesWind(const ShotWeapon& weapon, const ShotSetup& setup);
// The same flight in the setup's wind (as far as the shell takes it), followed in time;
// without wind on the shell, the flight of calm air.
void SimulateFlightInWind(ShotCandidate& c, const ShotWeapon& weapon, double gravity,
                          const TerrainSnapshot& terrain, const ShotSetup& setup, ShotStats* stats = nullptr);
void SolveStraight(ShotCandidate& c, const ShotWeapon& weapon, const TerrainSnapshot& terrain);
// A straight shot stops at the first body (not the shooter's) on its line to its impact:
// the impact moves there, and a worm of its own side there makes it the worst of misses.
void SolveStraightPastBodies(ShotCandidate& c, const ShotSetup& setup);
// A straight shot whose line to its target lies outside the setup's angles (a target
// further below or above than the control aims) is aimed at the nearest angle it may take
// and followed along that line, from the muzzle for that aim, to the ground, the first body
// or the water, or to the end of its shell's life: it misses by as much as that line does.
// A line that meets nothing is a flight to nowhere (`unknown`).
void LimitStraightAngle(ShotCandidate& c, const ShotWeapon& weapon, const TerrainSnapshot& terrain,
                        const ShotSetup& setup);
// A weapon aimed at a point, at the target's position: where its blasts go off, from the
// better of the two sides (air strike) or of a few launches (homing missile).
void SolvePointShot(ShotCandidate& c, const ShotWeapon& weapon, const TerrainSnapshot& terrain,
                    const ShotSetup& setup, ShotStats* stats = nullptr);

// The setup as it would be with the shooter standing at `feet` (its body, muzzle and shot
// position moved with it).
ShotSetup MovedTo(const ShotSetup& setup, const Vector2& feet);
// A rough worth of a candidate for comparing places to shoot from: the damage its blasts
// do to the enemies less twice what they do to its own side (the shooter too, unless the
// weapon spares it or is a charge it lays and walks away from), each worm's damage taken
// at the rim of its body.
double RoughScore(const ShotCandidate& c, const ShotSetup& setup, double* own = nullptr);

// The number action (12 .. 21) that hands a setting to the worm.
int32_t SettingAction(double setting);
// The seconds of fuse that number action gives a shell whose fuse burns at most `longest`.
double FuseOf(double setting, double longest);
// A fused weapon's flight as it goes off: when its fuse burns down before it strikes (or
// splashes into the water), it goes off where it is then, in the air; when after, it bounces on from where it
// struck for the rest of the fuse, about kBounceShare of its launch speed (`spread` says how far). The
// flight's error grows by how far it may go off from where it was aimed.
constexpr double kBounceShare = 0.6;
void ApplyFuse(ShotCandidate& c, const ShotWeapon& weapon, double gravity);
