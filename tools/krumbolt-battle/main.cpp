// krumbolt-battle: plays a whole battle of computer teams without a window, on the null
// device at 0.01 s a frame, and prints how it ended; or plays strengths against each other
// over a range of seeds and prints who won how often and how each strength played.
//
//   krumbolt-battle LEVEL SEED [--teams N] [--worms N] [--strength S[,S...]] [--threads] [--account]
//   krumbolt-battle LEVEL FIRST-LAST --table [--worms N] [--strength A,B]
//   krumbolt-battle --tally FILE...
//
// LEVEL is a level of the content archive ("mainmenu.lvl"); SEED builds its world and seeds
// every random choice. --teams (2..4, default 2) and --worms (1..6, default 3) size the
// battle: every team plays that many worms, whatever the level's team slots say; --strength
// picks who steers each team, 0 easy, 1 medium (default), 2 hard computer or p a person who
// never touches the keys, one value for every team or one per team (the last one for the
// rest); --threads plans on the planner's own thread as the game does (the result may then
// differ from run to run); --account prints a line per turn first (see Watch::Account). Prints,
// one per line: the result, the turns, the frames, each team's health, the result hash and how
// much faster than real time the battle ran (its frames' game time over the wall time they
// took, start-up left out). Exit code 0 when the
// battle was decided, 1 when a cap stopped it, 2 on bad arguments or when it could not start.
//
// --table plays two teams for every seed from FIRST to LAST, each pair of strengths (easy
// and medium, medium and hard, easy and hard; only A and B with --strength) once in each
// order, prints a line per battle (see BattleLine) and then the tables of Tally::Print: per
// level (and per world shape of the free-game level) and per pair, how often the stronger
// side won, the weaker won, and neither (a draw or a cap); per strength its battles, wins,
// draws and caps, the share of its worms' deaths that came in the dying worm's own turn, the
// share of the damage its turns did that hit its own side and that own-side loss split by
// cause (see Cause; "foreseen" is the part in turns whose chosen shot reckoned with a cost
// to its own side), the share of what its worms lost in its own turns that was landing
// damage, how often it used each weapon and which of its list it never used, and how soon
// its worms first acted in their turns (the game seconds from the hand-over, on average,
// how often later than 15 s, and the latest). Exit code 0 when every battle started, 2
// otherwise.
//
// --tally reads the battle lines of earlier --table runs (several runs side by side over
// parts of a seed range, say) from the files ("-" for the standard input) and prints the
// same tables over all of them.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/computer/cpusteuerung.h"
#include "battle/computer/routeplanner.h"
#include "battle/control/steuerungliste.h"
#include "battle/headlessbattle.h"
#include "battle/level.h"
#include "battle/weapons/waffenset.h"
#include "engine/core/myglobals.h"
#include "objects/persons/mannschaft.h"
#include "objects/persons/person.h"
#include "objects/persons/worm.h"
#include "objects/weapon/waffe.h"
#include "platform/largepages.h"
#include "platform/text.h"
#include "world/level/levelinfo.h"

namespace {

// What took the health a side lost in its own turns: its shot's blast on the worm at turn
// or on a team mate (a shot at an enemy), the blast of a dig (a shot that was to hurt no
// enemy), a drowning or a fall out of the world, the landing from a blast's throw, a fall
// after a shot (the ground blasted away), the landing of the worm's own walk and jumps
// before its shot, poison, and anything in the turn that won the battle.
enum Cause : size_t { kSelf, kMate, kDig, kWater, kThrow, kFall, kWalk, kPoison, kFinal, kCauses };
const char* const kCauseNames[kCauses] = {"self", "mate", "dig",    "water", "thrown",
                                          "fall", "walk", "poison", "final"};

// The strengths by number; the person who never touches the keys ranks below them all.
constexpr long kPerson = 3;
const char* const kStrengthNames[4] = {"CPU_LEICHT", "CPU_MITTEL", "CPU_SCHWER", "PERSON"};
const char16_t* const kStrengths[3] = {u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"};
// The free-game level's world shapes, in the order its seed picks them.
const char* const kShapes[5] = {"band", "islands", "cave", "towers", "masses"};

long Rank(long strength) { return strength == kPerson ? -1 : strength; }

int Usage() {
  std::fprintf(
      stderr,
      "usage: krumbolt-battle LEVEL SEED [--teams N] [--worms N] [--strength 0|1|2|p[,...]] [--threads] "
      "[--account]\n"
      "       krumbolt-battle LEVEL FIRST-LAST --table [--worms N] [--strength A,B]\n"
      "       krumbolt-battle --tally FILE...\n");
  return 2;
}

bool ParseInt(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!text[0] || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseStrength(const std::string& text, long& out) {
  if (text == "p") {
    out = kPerson;
    return true;
  }
  return ParseInt(text.c_str(), 0, 2, out);
}

// "7" or "1-20".
bool ParseSeeds(const std::string& text, long& first, long& last) {
  const size_t dash = text.find('-', 1);
  if (dash == std::string::npos) {
    if (!ParseInt(text.c_str(), 0, 4294967295L, first)) return false;
    last = first;
    return true;
  }
  return ParseInt(text.substr(0, dash).c_str(), 0, 4294967295L, first) &&
         ParseInt(text.substr(dash + 1).c_str(), 0, 4294967295L, last) && first <= last;
}

HeadlessBattleConfig Battle(const std::u16string& level, uint32_t seed, long worms,
                            const std::vector<long>& strengths, long teams) {
  HeadlessBattleConfig config;
  config.level = level;
  config.seed = seed;
  config.wormsPerTeam = int32_t(worms);
  config.playingWorms = int32_t(worms);
  config.teams.clear();
  for (long t = 0; t < teams; ++t) {
    HeadlessBattleConfig::Team team;
    const long s = strengths[std::min(size_t(t), strengths.size() - 1)];
    if (s == kPerson) {
      team.control = HeadlessBattleConfig::Control::kIdle;
    } else {
      team.control = HeadlessBattleConfig::Control::kComputer;
      team.strength = kStrengths[s];
    }
    config.teams.push_back(team);
  }
  return config;
}

// How one side played a battle: its worms' deaths (and those in the dying worm's own turn),
// the health its turns took from the enemies and from its own side (each worm's loss down to
// nothing, no further), the part of its own loss that was landing damage its worms booked
// in its own turns, its uses of each weapon (every weapon of a computer's list, used or
// not, and any other it used), and how soon its worms first acted in its turns: the turns
// in which they did, the game seconds from the hand-over to the first act summed over them,
// how many of those came later than kLateAct and the latest, and the turns with no act.
struct Side {
  static constexpr double kLateAct = 15.0;
  long strength = 0;
  int deaths = 0;
  int ownTurnDeaths = 0;
  double dealt = 0.0;
  double own = 0.0;
  double landing = 0.0;
  int acts = 0;
  double actTime = 0.0;
  int lateActs = 0;
  double latestAct = 0.0;
  int noActs = 0;
  // The own-side loss of its turns by cause (see Cause), and the part of it a shot's choice
  // had reckoned with (the shot it took had a cost to its own side).
  std::array<double, kCauses> causes{};
  double foreseen = 0.0;
  std::vector<std::pair<std::string, int>> uses;

  void Use(const std::string& weapon, int n) {
    for (auto& [name, count] : uses)
      if (name == weapon) {
        count += n;
        return;
      }
    uses.push_back({weapon, n});
  }
};

// Watches a battle frame by frame and turn by turn and books what each side did. With an
// account file it tells each turn there as it closes (see Account).
class Watch {
 public:
  Watch(HeadlessBattle& battle, std::vector<Side>& sides, std::FILE* account = nullptr)
      : m_battle(battle), m_sides(sides), m_account(account) {
    battle.onFrame = [this](HeadlessBattle& b) { Frame(b); };
    battle.onTurn = [this](HeadlessBattle& b) { Turn(b); };
  }

  void Begin() {
    for (size_t t = 0; t < m_battle.Teams().size(); ++t)
      for (Worm* w : m_battle.Teams()[t]->PlayOrder()) m_worms.push_back({w, int(t)});
    Snapshot();
    m_active = m_battle.GetLevel().GetActiveWorm();
    m_activeTeam = TeamOf(m_active);
    BeginTurn();
    // The list weapons of each computer side are named even when unused.
    SteuerungListe* controls = m_battle.Globals().GetSteuerungListe();
    for (size_t t = 0; t < m_sides.size(); ++t) {
      const HeadlessBattleConfig::Team& spec = m_battle.Config().teams[t];
      if (spec.control != HeadlessBattleConfig::Control::kComputer || !controls) continue;
      if (const auto* cpu = dynamic_cast<const CPUSteuerung*>(controls->FindByName(spec.strength)))
        for (const std::u16string& name : cpu->weapons) m_sides[t].Use(platform::U16ToUtf8(name), 0);
    }
    if (WaffenSet* set = m_battle.Globals().GetWaffenSet())
      for (const Waffe* w : set->Weapons()) m_usesSeen.push_back(w->GetUsesThisTurn());
  }

  // The last turn, which no hand-over closes.
  void End() {
    m_final = true;
    CatchUses();
    CloseTurn();
  }

 private:
  struct Tracked {
    Worm* worm;
    int team;
    double health = 0.0;
    bool alive = true;
    double pending = 0.0;
    int32_t state = 0;
    // Landing damage booked in its own side's turn, not yet counted, and the same split by
    // what it landed from (see Cause).
    double landing = 0.0;
    std::array<double, kCauses> landed{};
    // Its health in the last frame, the poison that acts on it at the next turn's end, and
    // the poison that acted in this turn's.
    double frameHealth = 0.0;
    double poisonNext = 0.0;
    double poisoned = 0.0;
  };

  int TeamOf(const Worm* w) const {
    for (const Tracked& t : m_worms)
      if (t.worm == w) return t.team;
    return -1;
  }

  void Snapshot() {
    for (Tracked& t : m_worms) {
      t.alive = !t.worm->IsDead();
      t.health = t.alive ? std::max(0.0, t.worm->GetHealth()) : 0.0;
      t.pending = t.worm->GetPendingDamage();
      t.state = t.worm->GetMoveState();
      t.frameHealth = t.worm->GetHealth();
      t.poisonNext = PoisonNext(*t.worm);
    }
  }

  static double PoisonNext(const Worm& w) {
    double sum = 0.0;
    for (const Person::EffectEntry& e : w.poison)
      if (e.roundsLeft != 0) sum += e.amount;
    return sum;
  }

  void Frame(HeadlessBattle& b) {
    if (Worm* active = b.GetLevel().GetActiveWorm()) {
      // A worm switch hands the turn to a team mate: the turn is the last one's.
      if (TeamOf(active) == m_activeTeam) m_active = active;
    }
    bool used = false;
    // A landing books its damage in the frame the faller comes to stand.
    for (Tracked& t : m_worms) {
      const double pending = t.worm->GetPendingDamage();
      const int32_t state = t.worm->GetMoveState();
      const bool landed = (t.state == Person::kFalling || t.state == Person::kThrown) && state != t.state;
      if (landed && pending > t.pending && t.team == m_activeTeam && m_activeTeam >= 0) {
        t.landing += pending - t.pending;
        const Cause from = t.state == Person::kThrown              ? kThrow
                           : t.worm == m_active && !m_turnShotSeen ? kWalk
                                                                   : kFall;
        t.landed[from] += pending - t.pending;
      }
      t.pending = pending;
      t.state = state;
      // The turn's end takes the poison off the health, with the booked damage.
      const double health = t.worm->GetHealth();
      if (health < t.frameHealth) t.poisoned += std::min(t.frameHealth - health, t.poisonNext);
      t.frameHealth = health;
      t.poisonNext = PoisonNext(*t.worm);
    }
    WatchShot();
    if (WaffenSet* set = b.Globals().GetWaffenSet()) {
      const std::vector<Waffe*>& weapons = set->Weapons();
      for (size_t i = 0; i < weapons.size() && i < m_usesSeen.size(); ++i) {
        const int32_t now = weapons[i]->GetUsesThisTurn();
        if (now > m_usesSeen[i] && m_activeTeam >= 0) {
          m_sides[size_t(m_activeTeam)].Use(platform::U16ToUtf8(weapons[i]->GetName()), now - m_usesSeen[i]);
          m_turnUses.Use(platform::U16ToUtf8(weapons[i]->GetName()), now - m_usesSeen[i]);
          used = true;
          m_turnShotSeen = true;
        }
        m_usesSeen[i] = now;
      }
    }
    if (!m_acted && m_active && Acts(*m_active, used)) {
      m_acted = true;
      m_actFrame = m_turnFrames;
    }
    ++m_turnFrames;
  }

  // The shot a computer at turn has chosen and is aiming: one meant to hurt an enemy, or a
  // dig (it was to hurt no enemy; a teleport, which has no target, is neither), and whether
  // its choice reckoned with a cost to its own side.
  void WatchShot() {
    SteuerungListe* controls = m_battle.Globals().GetSteuerungListe();
    if (m_activeTeam < 0 || !controls || !m_active) return;
    const HeadlessBattleConfig::Team& spec = m_battle.Config().teams[size_t(m_activeTeam)];
    if (spec.control != HeadlessBattleConfig::Control::kComputer) return;
    const auto* cpu = dynamic_cast<const CPUSteuerung*>(controls->FindByName(spec.strength));
    if (!cpu || cpu->GetPerson() != m_active || cpu->GetMode() != CPUSteuerung::kAimAndFire) return;
    const int32_t chosen = cpu->GetChosenCandidate();
    if (chosen < 0 || size_t(chosen) >= cpu->GetCandidates().size()) return;
    const ShotCandidate& c = cpu->GetCandidates()[size_t(chosen)];
    if (c.enemyDamage > 0.0)
      m_turnHit = true;
    else if (c.error < 2147483647.0)
      m_turnDig = true;
    if (c.ownDamage > 0.0) m_turnForeseen = true;
    m_turnShot = c;
  }

  // What the team at turn holds of each weapon (-1: no end to it).
  std::vector<int32_t> Ammo() const {
    std::vector<int32_t> ammo;
    WaffenSet* set = m_battle.Globals().GetWaffenSet();
    const Mannschaft* team = m_activeTeam >= 0 && size_t(m_activeTeam) < m_battle.Teams().size()
                                 ? m_battle.Teams()[size_t(m_activeTeam)]
                                 : nullptr;
    if (set && team)
      for (const Waffe* w : set->Weapons()) ammo.push_back(w->GetAmmoForTeam(team));
    return ammo;
  }

  // A use that ends the turn (a teleport) is booked in the frame the turn is handed over,
  // whose turn change clears the weapons' counts before a frame sees them: the ammunition
  // the team spent in the turn beyond the uses seen tells it.
  void CatchUses() {
    WaffenSet* set = m_battle.Globals().GetWaffenSet();
    if (!set || m_activeTeam < 0) return;
    const std::vector<int32_t> now = Ammo();
    const std::vector<Waffe*>& weapons = set->Weapons();
    for (size_t i = 0; i < weapons.size() && i < now.size() && i < m_turnAmmo.size(); ++i) {
      if (m_turnAmmo[i] < 0 || now[i] < 0 || now[i] >= m_turnAmmo[i]) continue;
      const std::string name = platform::U16ToUtf8(weapons[i]->GetName());
      int seen = 0;
      for (const auto& [weapon, count] : m_turnUses.uses)
        if (weapon == name) seen += count;
      const int missed = (m_turnAmmo[i] - now[i]) - seen;
      if (missed > 0) {
        m_sides[size_t(m_activeTeam)].Use(name, missed);
        m_turnUses.Use(name, missed);
      }
    }
  }

  void BeginTurn() {
    ++m_turn;
    m_turnAmmo = Ammo();
    m_turnUses.uses.clear();
    m_turnFrom = m_active ? *const_cast<Worm*>(m_active)->GetPosition() : Vector2(0.0f, 0.0f);
    m_turnFrames = 0;
    m_acted = false;
    m_turnAim = m_active ? m_active->GetAimAngle() : 0.0;
    m_turnFacing = m_active && m_active->IsFacingRight();
    m_turnShotSeen = m_turnHit = m_turnDig = m_turnForeseen = false;
  }

  // The worm at turn has done something of its own: walked, jumped, turned, aimed, charged
  // or used a weapon (a fall or a throw is not its act).
  bool Acts(const Worm& w, bool used) const {
    const int32_t state = w.GetMoveState();
    return used || state == Person::kWalking || state == Person::kRunning || state == Person::kJumping ||
           state == Person::kJumpingBack || w.GetAimAngle() != m_turnAim ||
           w.IsFacingRight() != m_turnFacing || w.GetStrength() > 0.0 || w.IsFiring();
  }

  // Books how soon the turn's worm acted; only a computer's turns count.
  void BookAct() {
    if (m_activeTeam < 0 ||
        m_battle.Config().teams[size_t(m_activeTeam)].control != HeadlessBattleConfig::Control::kComputer)
      return;
    Side& s = m_sides[size_t(m_activeTeam)];
    if (!m_acted) {
      s.noActs += 1;
      return;
    }
    const double seconds = double(m_actFrame) * HeadlessBattle::kFrameStep;
    s.acts += 1;
    s.actTime += seconds;
    s.lateActs += seconds > Side::kLateAct;
    s.latestAct = std::max(s.latestAct, seconds);
  }

  // One line a turn:
  //   turn N: team T worm W x,y -> x,y uses WEAPON=n,... act SECONDS [shot hit|dig [foreseen] (...)] |
  //   T.W -LOST [landing L] [dies [drowned|out]] ...
  // with the game seconds from the hand-over to the worm's first act ("none" without one),
  // what the computer's shots of the turn were (see WatchShot),
  // naming each worm that lost health in it (teams and worms counted from 0 in play order).
  void Account() {
    if (!m_account) return;
    int worm = -1;
    for (size_t i = 0, k = 0; i < m_worms.size(); ++i) {
      if (i > 0 && m_worms[i].team != m_worms[i - 1].team) k = 0;
      if (m_worms[i].worm == m_active) worm = int(k);
      ++k;
    }
    const Vector2 to = m_active ? *const_cast<Worm*>(m_active)->GetPosition() : Vector2(0.0f, 0.0f);
    std::fprintf(m_account, "turn %d: team %d worm %d %.0f,%.0f -> %.0f,%.0f uses", m_turn, m_activeTeam,
                 worm, double(m_turnFrom.x), double(m_turnFrom.y), double(to.x), double(to.y));
    for (size_t i = 0; i < m_turnUses.uses.size(); ++i)
      std::fprintf(m_account, "%s%s=%d", i ? "," : " ", m_turnUses.uses[i].first.c_str(),
                   m_turnUses.uses[i].second);
    if (m_acted)
      std::fprintf(m_account, " act %.2f", double(m_actFrame) * HeadlessBattle::kFrameStep);
    else
      std::fprintf(m_account, " act none");
    if (m_turnHit || m_turnDig)
      std::fprintf(m_account, " shot %s%s (last at %.0f degrees to %.0f,%.0f, own %.1f)",
                   m_turnHit ? "hit" : "dig", m_turnForeseen ? " foreseen" : "", m_turnShot.angle,
                   double(m_turnShot.impact.x), double(m_turnShot.impact.y), m_turnShot.ownDamage);
    std::fprintf(m_account, " |");
    for (size_t i = 0, k = 0; i < m_worms.size(); ++i) {
      if (i > 0 && m_worms[i].team != m_worms[i - 1].team) k = 0;
      const Tracked& t = m_worms[i];
      const bool alive = !t.worm->IsDead();
      const double health = alive ? std::max(0.0, t.worm->GetHealth()) : 0.0;
      if (health < t.health || (t.alive && !alive)) {
        std::fprintf(m_account, " %d.%zu -%.1f", t.team, k, t.health - health);
        if (t.landing > 0.0) std::fprintf(m_account, " landing %.1f", t.landing);
        if (t.alive && !alive) {
          const int32_t kind = t.worm->GetDeathKind();
          std::fprintf(m_account, " dies%s",
                       kind == Person::kDrowned     ? " drowned"
                       : kind == Person::kLeftWorld ? " out"
                                                    : "");
        }
      }
      ++k;
    }
    std::fprintf(m_account, "\n");
  }

  void CloseTurn() {
    Account();
    BookAct();
    for (Tracked& t : m_worms) {
      const bool alive = !t.worm->IsDead();
      const double health = alive ? std::max(0.0, t.worm->GetHealth()) : 0.0;
      const double lost = std::max(0.0, t.health - health);
      if (m_activeTeam >= 0)
        (t.team == m_activeTeam ? m_sides[size_t(m_activeTeam)].own : m_sides[size_t(m_activeTeam)].dealt) +=
            lost;
      // What a landing booked beyond the worm's last health is no loss of its side's.
      if (t.team == m_activeTeam && m_activeTeam >= 0) {
        m_sides[size_t(t.team)].landing += std::min(t.landing, lost);
        BookCauses(t, lost, alive, m_sides[size_t(t.team)]);
      }
      t.landing = 0.0;
      t.landed = {};
      t.poisoned = 0.0;
      if (t.alive && !alive) {
        m_sides[size_t(t.team)].deaths += 1;
        if (t.worm == m_active) m_sides[size_t(t.team)].ownTurnDeaths += 1;
      }
      t.alive = alive;
      t.health = health;
    }
  }

  // Splits a worm's loss in its own side's turn by cause, in this order: all of it in the
  // turn that won the battle, or when it drowned or left the world; then the poison, the
  // landings, and the rest to the blast of the turn's shot (a dig's, or one at an enemy on
  // the worm at turn or a mate).
  void BookCauses(const Tracked& t, double lost, bool alive, Side& side) const {
    if (!(lost > 0.0)) return;
    double rest = lost;
    auto take = [&](Cause c, double amount) {
      const double part = std::min(rest, std::max(0.0, amount));
      side.causes[c] += part;
      rest -= part;
      if (m_turnForeseen && c != kPoison && c != kWalk) side.foreseen += part;
    };
    const int32_t kind = t.worm->GetDeathKind();
    if (m_final && Won(m_activeTeam)) take(kFinal, rest);
    if (!alive && (kind == Person::kDrowned || kind == Person::kLeftWorld)) take(kWater, rest);
    take(kPoison, t.poisoned);
    for (Cause c : {kThrow, kFall, kWalk}) take(c, t.landed[c]);
    take(m_turnDig && !m_turnHit ? kDig : t.worm == m_active ? kSelf : kMate, rest);
  }

  // The team has a living worm and no other team has.
  bool Won(int team) const {
    bool alive = false, others = false;
    for (const Tracked& t : m_worms)
      if (!t.worm->IsDead()) (t.team == team ? alive : others) = true;
    return alive && !others;
  }

  void Turn(HeadlessBattle& b) {
    CatchUses();
    CloseTurn();
    Snapshot();
    m_active = b.GetLevel().GetActiveWorm();
    m_activeTeam = TeamOf(m_active);
    BeginTurn();
  }

  HeadlessBattle& m_battle;
  std::vector<Side>& m_sides;
  std::vector<Tracked> m_worms;
  std::vector<int32_t> m_usesSeen;
  const Worm* m_active = nullptr;
  int m_activeTeam = -1;
  std::FILE* m_account = nullptr;
  int m_turn = 0;
  Vector2 m_turnFrom{0.0f, 0.0f};
  Side m_turnUses;
  // Frames of the turn so far, whether its worm has acted and in which frame, and the aim
  // and facing it was handed the turn with.
  int64_t m_turnFrames = 0;
  std::vector<int32_t> m_turnAmmo;
  bool m_acted = false;
  int64_t m_actFrame = 0;
  double m_turnAim = 0.0;
  bool m_turnFacing = false;
  // A weapon was used this turn; the shots its computer chose (see WatchShot); the turn is
  // the battle's last.
  bool m_turnShotSeen = false;
  bool m_turnHit = false;
  bool m_turnDig = false;
  bool m_turnForeseen = false;
  ShotCandidate m_turnShot;
  bool m_final = false;
};

int PlayOne(const HeadlessBattleConfig& config, bool account) {
  HeadlessBattleResult result;
  std::vector<std::string> names;
  double wall = 0.0;
  {
    HeadlessBattle battle(config);
    std::vector<Side> sides(config.teams.size());
    std::optional<Watch> watch;
    if (account) watch.emplace(battle, sides, stdout);
    // The speed is the battle's own: loading the data and building the world are not timed.
    const bool started = battle.Start();
    if (started && watch) watch->Begin();
    const auto begin = std::chrono::steady_clock::now();
    result = started ? battle.Run() : battle.Result();
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (started && watch) watch->End();
    for (const Mannschaft* team : battle.Teams())
      names.push_back(platform::U16ToUtf8(team ? team->GetName() : u""));
  }
  if (!result.started) {
    std::fprintf(stderr, "krumbolt-battle: %s\n", platform::U16ToUtf8(result.error).c_str());
    return 2;
  }
  if (result.decided && !result.draw && result.winner >= 0)
    std::printf("result: winner %s\n", platform::U16ToUtf8(result.winnerName).c_str());
  else if (result.decided)
    std::printf("result: draw\n");
  else
    std::printf("result: undecided (%s cap)\n", result.cappedBy.c_str());
  std::printf("turns: %d\n", result.turns);
  std::printf("frames: %lld\n", static_cast<long long>(result.frames));
  for (size_t t = 0; t < result.healths.size(); ++t) {
    double health = 0.0;
    for (double h : result.healths[t]) health += h > 0.0 ? h : 0.0;
    std::printf("health: %s %g\n", t < names.size() ? names[t].c_str() : "?", health);
  }
  std::printf("hash: %016llx\n", static_cast<unsigned long long>(result.hash));
  const double simulated = double(result.frames) * HeadlessBattle::kFrameStep;
  std::printf("speed: %.0f x real time\n", wall > 0.0 ? simulated / wall : 0.0);
  return result.decided ? 0 : 1;
}

// One battle of a table, as its line tells it:
//   battle: LEVEL seed S [shape NAME] A v B: OUTCOME, N turns | SIDE | SIDE
// where OUTCOME is "the stronger won", "the weaker won", "a draw" or "undecided" (a cap;
// "neither won" for two sides of one strength), and each SIDE reads
//   NAME deaths D own-turn O dealt X own Y landing L own-causes CAUSE:n,...,foreseen:n acts ...
//   uses WEAPON=n,...
struct BattleLine {
  std::string level;
  std::string shape;
  long seed = 0;
  std::string outcome;
  int turns = 0;
  std::vector<Side> sides;

  std::string Text() const {
    std::ostringstream out;
    out << "battle: " << level << " seed " << seed;
    if (!shape.empty()) out << " shape " << shape;
    out << " " << kStrengthNames[sides[0].strength] << " v " << kStrengthNames[sides[1].strength] << ": "
        << outcome << ", " << turns << " turns";
    char number[64];
    for (const Side& s : sides) {
      out << " | " << kStrengthNames[s.strength] << " deaths " << s.deaths << " own-turn " << s.ownTurnDeaths;
      std::snprintf(number, sizeof number, " dealt %.1f own %.1f landing %.1f", s.dealt, s.own, s.landing);
      out << number << " own-causes ";
      for (size_t c = 0; c < kCauses; ++c) {
        std::snprintf(number, sizeof number, "%s%s:%.1f", c ? "," : "", kCauseNames[c], s.causes[c]);
        out << number;
      }
      std::snprintf(number, sizeof number, ",foreseen:%.1f", s.foreseen);
      out << number;
      std::snprintf(number, sizeof number, " acts %d %.2f late %d latest %.2f none %d", s.acts, s.actTime,
                    s.lateActs, s.latestAct, s.noActs);
      out << number << " uses ";
      for (size_t i = 0; i < s.uses.size(); ++i)
        out << (i ? "," : "") << s.uses[i].first << "=" << s.uses[i].second;
    }
    return out.str();
  }

  static bool Parse(const std::string& line, BattleLine& b) {
    if (line.rfind("battle: ", 0) != 0) return false;
    const size_t bar = line.find(" | ");
    const size_t colon = line.rfind(": ", bar);
    if (bar == std::string::npos || colon == std::string::npos || colon < 8) return false;
    std::istringstream head(line.substr(8, colon - 8));
    std::string word, a, v, c;
    head >> b.level >> word >> b.seed;
    if (word != "seed") return false;
    head >> word;
    if (word == "shape")
      head >> b.shape >> a;
    else
      a = word;
    head >> v >> c;
    if (v != "v") return false;
    const std::string rest = line.substr(colon + 2, bar - colon - 2);
    const size_t comma = rest.rfind(", ");
    if (comma == std::string::npos) return false;
    b.outcome = rest.substr(0, comma);
    b.turns = std::atoi(rest.c_str() + comma + 2);
    b.sides.clear();
    for (size_t at = bar; at != std::string::npos;) {
      const size_t next = line.find(" | ", at + 3);
      std::istringstream in(
          line.substr(at + 3, next == std::string::npos ? std::string::npos : next - at - 3));
      Side s;
      std::string name, key;
      in >> name;
      s.strength = -1;
      for (long k = 0; k < 4; ++k)
        if (name == kStrengthNames[k]) s.strength = k;
      if (s.strength < 0) return false;
      while (in >> key) {
        if (key == "deaths")
          in >> s.deaths;
        else if (key == "own-turn")
          in >> s.ownTurnDeaths;
        else if (key == "dealt")
          in >> s.dealt;
        else if (key == "own")
          in >> s.own;
        else if (key == "landing")
          in >> s.landing;
        else if (key == "acts")
          in >> s.acts >> s.actTime;
        else if (key == "late")
          in >> s.lateActs;
        else if (key == "latest")
          in >> s.latestAct;
        else if (key == "none")
          in >> s.noActs;
        else if (key == "own-causes") {
          std::string list;
          in >> list;
          std::istringstream items(list);
          for (std::string item; std::getline(items, item, ',');) {
            const size_t eq = item.find(':');
            if (eq == std::string::npos) continue;
            const std::string name = item.substr(0, eq);
            const double value = std::atof(item.c_str() + eq + 1);
            if (name == "foreseen") s.foreseen = value;
            for (size_t c = 0; c < kCauses; ++c)
              if (name == kCauseNames[c]) s.causes[c] = value;
          }
        } else if (key == "uses") {
          std::string list;
          in >> list;
          std::istringstream items(list);
          for (std::string item; std::getline(items, item, ',');) {
            const size_t eq = item.find('=');
            if (eq != std::string::npos) s.Use(item.substr(0, eq), std::atoi(item.c_str() + eq + 1));
          }
        }
      }
      b.sides.push_back(s);
      at = next;
    }
    return b.sides.size() == 2;
  }
};

// The tables over many battle lines, per group: every battle counts in "all", in its level
// and, for a level of several world shapes, in its level and shape.
class Tally {
 public:
  void Add(const BattleLine& b) {
    std::vector<std::string> groups{"all", b.level};
    if (!b.shape.empty()) groups.push_back(b.level + " " + b.shape);
    for (const std::string& g : groups) AddTo(m_groups[g], b);
  }

  void Print() const {
    std::vector<std::string> names;
    for (const auto& [name, group] : m_groups)
      if (name != "all") names.push_back(name);
    names.push_back("all");
    for (const std::string& name : names) {
      const Group& g = m_groups.at(name);
      const char* n = name.c_str();
      std::printf(
          "table: %s: %d battles, %d at the cap (%.1f %%), deaths in the dying worm's own turn %d of %d "
          "(%.1f %%)\n",
          n, g.battles, g.capped, Percent(g.capped, g.battles), g.ownTurnDeaths, g.deaths,
          Percent(g.ownTurnDeaths, g.deaths));
      for (const auto& [pair, p] : g.pairs) {
        const int all = p.stronger + p.weaker + p.neither;
        std::printf(
            "table: %s: %s over %s: %d won, %d lost, %d neither, of %d (%.1f %% of all, %.1f %% of the "
            "decided)\n",
            n, kStrengthNames[pair.second], kStrengthNames[pair.first], p.stronger, p.weaker, p.neither, all,
            Percent(p.stronger, all), Percent(p.stronger, p.stronger + p.weaker));
      }
      for (const auto& [strength, s] : g.strengths) {
        const char* sn = kStrengthNames[strength];
        std::printf(
            "table: %s: %s: %d battles, %d decided, %d won, %d draws, %d at the cap; deaths in own turn "
            "%d of %d (%.1f %%); own-side damage %.0f of %.0f (%.1f %%); landing %.0f of %.0f lost in "
            "own turns (%.1f %%)\n",
            n, sn, s.battles, s.decided, s.won, s.draws, s.capped, s.ownTurnDeaths, s.deaths,
            Percent(s.ownTurnDeaths, s.deaths), s.own, s.own + s.dealt, Percent(s.own, s.own + s.dealt),
            s.landing, s.own, Percent(s.landing, s.own));
        std::string causes;
        for (size_t c = 0; c < kCauses; ++c) {
          char part[64];
          std::snprintf(part, sizeof part, " %s %.0f (%.1f %%),", kCauseNames[c], s.causes[c],
                        Percent(s.causes[c], s.own));
          causes += part;
        }
        std::printf("table: %s: %s own-side damage by cause:%s foreseen by its shots %.0f (%.1f %%)\n", n, sn,
                    causes.c_str(), s.foreseen, Percent(s.foreseen, s.own));
        std::string uses, unused;
        for (const auto& [weapon, count] : s.uses) {
          uses += " " + weapon + " " + std::to_string(count) + ",";
          if (count == 0) unused += " " + weapon + ",";
        }
        if (!uses.empty()) uses.pop_back();
        if (!unused.empty()) unused.pop_back();
        std::printf("table: %s: %s uses:%s\n", n, sn, uses.c_str());
        if (strength != kPerson) {
          // Every weapon of its list was used where it scored best, or these never were.
          std::printf("table: %s: %s unused:%s\n", n, sn, unused.empty() ? " none" : unused.c_str());
          std::printf(
              "table: %s: %s first act: in %d of %d turns, after %.1f s on average, %d later than %.0f s "
              "(%.1f %%), the latest after %.1f s\n",
              n, sn, s.acts, s.acts + s.noActs, s.acts > 0 ? s.actTime / s.acts : 0.0, s.lateActs,
              Side::kLateAct, Percent(s.lateActs, s.acts), s.latestAct);
        }
      }
    }
  }

 private:
  struct PairRow {
    int stronger = 0, weaker = 0, neither = 0;
  };
  struct StrengthRow {
    int battles = 0, decided = 0, won = 0, draws = 0, capped = 0, deaths = 0, ownTurnDeaths = 0;
    double dealt = 0.0, own = 0.0, landing = 0.0;
    std::array<double, kCauses> causes{};
    double foreseen = 0.0;
    int acts = 0, lateActs = 0, noActs = 0;
    double actTime = 0.0, latestAct = 0.0;
    std::vector<std::pair<std::string, int>> uses;
  };
  struct Group {
    int battles = 0, capped = 0, deaths = 0, ownTurnDeaths = 0;
    std::map<std::pair<long, long>, PairRow> pairs;  // (weaker, stronger)
    std::map<long, StrengthRow> strengths;
  };

  static double Percent(double part, double whole) { return whole > 0.0 ? 100.0 * part / whole : 0.0; }

  static void AddTo(Group& g, const BattleLine& b) {
    const Side& a = b.sides[0];
    const Side& c = b.sides[1];
    const bool capped = b.outcome == "undecided";
    const bool draw = b.outcome == "a draw";
    // Which side won: the stronger or the weaker of the two (team 0 on "neither won").
    int winner = -1;
    const bool aStronger = Rank(a.strength) > Rank(c.strength);
    if (b.outcome == "the stronger won") winner = aStronger ? 0 : 1;
    if (b.outcome == "the weaker won") winner = aStronger ? 1 : 0;
    g.battles += 1;
    g.capped += capped;
    if (a.strength != c.strength) {
      const long lo = Rank(a.strength) < Rank(c.strength) ? a.strength : c.strength;
      const long hi = lo == a.strength ? c.strength : a.strength;
      PairRow& p = g.pairs[{lo, hi}];
      if (b.outcome == "the stronger won")
        ++p.stronger;
      else if (b.outcome == "the weaker won")
        ++p.weaker;
      else
        ++p.neither;
    }
    for (int k = 0; k < 2; ++k) {
      const Side& s = b.sides[size_t(k)];
      g.deaths += s.deaths;
      g.ownTurnDeaths += s.ownTurnDeaths;
      StrengthRow& r = g.strengths[s.strength];
      r.battles += 1;
      r.decided += !capped;
      r.won += winner == k;
      r.draws += draw;
      r.capped += capped;
      r.deaths += s.deaths;
      r.ownTurnDeaths += s.ownTurnDeaths;
      r.dealt += s.dealt;
      r.own += s.own;
      r.landing += s.landing;
      for (size_t c = 0; c < kCauses; ++c) r.causes[c] += s.causes[c];
      r.foreseen += s.foreseen;
      r.acts += s.acts;
      r.actTime += s.actTime;
      r.lateActs += s.lateActs;
      r.latestAct = std::max(r.latestAct, s.latestAct);
      r.noActs += s.noActs;
      for (const auto& [weapon, count] : s.uses) {
        bool found = false;
        for (auto& [name, total] : r.uses)
          if (name == weapon) total += count, found = true;
        if (!found) r.uses.push_back({weapon, count});
      }
    }
  }

  std::map<std::string, Group> m_groups;
};

int PlayTable(const std::u16string& level, long first, long last, long worms, const std::vector<long>& only) {
  std::vector<std::pair<long, long>> pairs;  // (weaker, stronger)
  if (only.size() == 2 && only[0] != only[1]) {
    const bool firstWeaker = Rank(only[0]) < Rank(only[1]);
    pairs.push_back(firstWeaker ? std::make_pair(only[0], only[1]) : std::make_pair(only[1], only[0]));
  } else if (only.empty()) {
    pairs = {{0, 1}, {1, 2}, {0, 2}};
  } else {
    return Usage();
  }
  Tally tally;
  const std::string levelName = platform::U16ToUtf8(level);
  for (size_t p = 0; p < pairs.size(); ++p) {
    for (long seed = first; seed <= last; ++seed) {
      for (int order = 0; order < 2; ++order) {
        // Team 0 is the stronger side in the first order, the weaker in the second.
        const long a = order == 0 ? pairs[p].second : pairs[p].first;
        const long b = order == 0 ? pairs[p].first : pairs[p].second;
        BattleLine line;
        line.level = levelName;
        line.seed = seed;
        line.sides.resize(2);
        line.sides[0].strength = a;
        line.sides[1].strength = b;
        HeadlessBattleResult r;
        {
          HeadlessBattle battle(Battle(level, uint32_t(seed), worms, {a, b}, 2));
          Watch watch(battle, line.sides);
          if (battle.Start()) {
            watch.Begin();
            if (const LevelInfo* info = battle.GetLevelInfo(); info && info->gameCreators.size() == 5)
              line.shape = kShapes[LevelInfo::CreatorIndex(uint32_t(seed), 5)];
          }
          r = battle.Run();
          if (r.started) watch.End();
        }
        if (!r.started) {
          std::fprintf(stderr, "krumbolt-battle: %s\n", platform::U16ToUtf8(r.error).c_str());
          return 2;
        }
        line.outcome = "undecided";
        if (r.decided && !r.draw && r.winner >= 0)
          line.outcome = (r.winner == 0) == (order == 0) ? "the stronger won" : "the weaker won";
        else if (r.decided)
          line.outcome = "a draw";
        line.turns = r.turns;
        // Tallied as its line tells it, so that a tally of saved lines gives the same tables.
        const std::string text = line.Text();
        BattleLine told;
        tally.Add(BattleLine::Parse(text, told) ? told : line);
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
      }
    }
  }
  std::printf("table: %s seeds %ld-%ld, each pair in both orders\n", levelName.c_str(), first, last);
  tally.Print();
  return 0;
}

int TallyFiles(int count, char** files) {
  Tally tally;
  int battles = 0;
  for (int i = 0; i < count; ++i) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (std::strcmp(files[i], "-") != 0) {
      file.open(files[i]);
      if (!file) {
        std::fprintf(stderr, "krumbolt-battle: %s cannot be read\n", files[i]);
        return 2;
      }
      in = &file;
    }
    for (std::string line; std::getline(*in, line);) {
      BattleLine b;
      if (BattleLine::Parse(line, b)) tally.Add(b), ++battles;
    }
  }
  if (battles == 0) {
    std::fprintf(stderr, "krumbolt-battle: no battle lines\n");
    return 2;
  }
  tally.Print();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--tally") == 0) return TallyFiles(argc - 2, argv + 2);
  // A battle fills the stores of its world, its planner's copies and its pictures, and ends:
  // large pages reach those megabytes in far fewer first touches, each of which costs tens of
  // microseconds on a virtual machine that maps its guest's pages as they are first used.
  platform::SetLargePages(true);
  platform::UseLargePageHeap();
  if (argc < 3) return Usage();
  const std::u16string level = platform::Utf8ToU16(argv[1]);
  long first = 0, last = 0;
  if (!ParseSeeds(argv[2], first, last)) return Usage();
  long teams = 2, worms = 3;
  std::vector<long> strengths{1};
  bool strengthGiven = false, table = false, threads = false, account = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--teams" && hasValue) {
      if (!ParseInt(argv[++i], 2, 4, teams)) return Usage();
    } else if (arg == "--worms" && hasValue) {
      if (!ParseInt(argv[++i], 1, 6, worms)) return Usage();
    } else if (arg == "--strength" && hasValue) {
      strengths.clear();
      strengthGiven = true;
      std::string list = argv[++i];
      for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        long s = 0;
        if (!ParseStrength(list.substr(start, comma - start), s)) return Usage();
        strengths.push_back(s);
        start = comma + 1;
      }
    } else if (arg == "--threads") {
      threads = true;
    } else if (arg == "--table") {
      table = true;
    } else if (arg == "--account") {
      account = true;
    } else {
      return Usage();
    }
  }
  int code = 0;
  if (table) {
    // Battles of two teams, planned inline: the table is the same on every run.
    if (threads || teams != 2 || account) return Usage();
    code = PlayTable(level, first, last, worms, strengthGiven ? strengths : std::vector<long>{});
  } else {
    if (first != last) return Usage();
    HeadlessBattleConfig config = Battle(level, uint32_t(first), worms, strengths, teams);
    config.threadedPlanner = threads;
    code = PlayOne(config, account);
  }
  // Every planner has been stopped and joined with the battle.
  if (RoutePlanner::LiveThreads() != 0) {
    std::fprintf(stderr, "krumbolt-battle: %d planner threads outlived the battle\n",
                 RoutePlanner::LiveThreads());
    return 3;
  }
  return code;
}
