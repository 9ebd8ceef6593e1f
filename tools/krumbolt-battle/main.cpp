// krumbolt-battle: plays a whole battle of computer teams without a window, on the null
// device at 0.01 s a frame, and prints how it ended; or plays the three strengths against
// each other over a range of seeds and prints who won how often.
//
//   krumbolt-battle LEVEL SEED [--teams N] [--worms N] [--strength S[,S...]] [--threads]
//   krumbolt-battle LEVEL FIRST-LAST --table [--worms N] [--strength A,B]
//
// LEVEL is a level of the content archive ("mainmenu.lvl"); SEED builds its world and seeds
// every random choice. --teams (2..4, default 2) and --worms (1..6, default 3) size the
// battle; --strength picks the computer opponent, 0 easy, 1 medium (default), 2 hard, one
// value for every team or one per team (the last one for the rest); --threads plans on the
// planner's own thread as the game does (the result may then differ from run to run).
// Prints, one per line: the result, the turns, the frames, each team's health, the result
// hash and how much faster than real time the battle ran (its frames' game time over the
// wall time they took, start-up left out). Exit code 0 when the battle was
// decided, 1 when a cap stopped it, 2 on bad arguments or when it could not start.
//
// --table plays two teams for every seed from FIRST to LAST, each pair of strengths (easy
// and medium, medium and hard, easy and hard; only A and B with --strength) once in each
// order, prints a line per battle and then the win table: per pair, how often the stronger
// side won, the weaker won, and neither (a draw or a cap). Exit code 0 when every battle
// started, 2 otherwise.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "battle/computer/routeplanner.h"
#include "battle/headlessbattle.h"
#include "objects/persons/mannschaft.h"
#include "platform/text.h"

namespace {

const char16_t* const kStrengths[3] = {u"CPU_LEICHT", u"CPU_MITTEL", u"CPU_SCHWER"};

int Usage() {
  std::fprintf(
      stderr,
      "usage: krumbolt-battle LEVEL SEED [--teams N] [--worms N] [--strength 0|1|2[,...]] [--threads]\n"
      "       krumbolt-battle LEVEL FIRST-LAST --table [--worms N] [--strength A,B]\n");
  return 2;
}

bool ParseInt(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!text[0] || *end || v < lo || v > hi) return false;
  out = v;
  return true;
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
  config.teams.clear();
  for (long t = 0; t < teams; ++t) {
    HeadlessBattleConfig::Team team;
    team.control = HeadlessBattleConfig::Control::kComputer;
    team.strength = kStrengths[strengths[std::min(size_t(t), strengths.size() - 1)]];
    config.teams.push_back(team);
  }
  return config;
}

int PlayOne(const HeadlessBattleConfig& config) {
  HeadlessBattleResult result;
  std::vector<std::string> names;
  double wall = 0.0;
  {
    HeadlessBattle battle(config);
    // The speed is the battle's own: loading the data and building the world are not timed.
    const bool started = battle.Start();
    const auto begin = std::chrono::steady_clock::now();
    result = started ? battle.Run() : battle.Result();
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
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

int PlayTable(const std::u16string& level, long first, long last, long worms, const std::vector<long>& only) {
  std::vector<std::pair<long, long>> pairs;  // (weaker, stronger)
  if (only.size() == 2 && only[0] != only[1])
    pairs.push_back({std::min(only[0], only[1]), std::max(only[0], only[1])});
  else if (only.empty())
    pairs = {{0, 1}, {1, 2}, {0, 2}};
  else
    return Usage();
  struct Row {
    int stronger = 0, weaker = 0, neither = 0;
  };
  std::vector<Row> rows(pairs.size());
  const std::string levelName = platform::U16ToUtf8(level);
  for (size_t p = 0; p < pairs.size(); ++p) {
    for (long seed = first; seed <= last; ++seed) {
      for (int order = 0; order < 2; ++order) {
        // Team 0 is the stronger side in the first order, the weaker in the second.
        const long a = order == 0 ? pairs[p].second : pairs[p].first;
        const long b = order == 0 ? pairs[p].first : pairs[p].second;
        HeadlessBattleResult r;
        {
          HeadlessBattle battle(Battle(level, uint32_t(seed), worms, {a, b}, 2));
          r = battle.Run();
        }
        if (!r.started) {
          std::fprintf(stderr, "krumbolt-battle: %s\n", platform::U16ToUtf8(r.error).c_str());
          return 2;
        }
        const char* outcome = "undecided";
        if (r.decided && !r.draw && r.winner >= 0) {
          const bool strongerWon = (r.winner == 0) == (order == 0);
          (strongerWon ? rows[p].stronger : rows[p].weaker) += 1;
          outcome = strongerWon ? "the stronger won" : "the weaker won";
        } else {
          rows[p].neither += 1;
          if (r.decided) outcome = "a draw";
        }
        std::printf("battle: %s seed %ld %s v %s: %s, %d turns\n", levelName.c_str(), seed,
                    platform::U16ToUtf8(kStrengths[a]).c_str(), platform::U16ToUtf8(kStrengths[b]).c_str(),
                    outcome, r.turns);
        std::fflush(stdout);
      }
    }
  }
  std::printf("table: %s seeds %ld-%ld, each pair in both orders\n", levelName.c_str(), first, last);
  for (size_t p = 0; p < pairs.size(); ++p) {
    const Row& r = rows[p];
    const int all = r.stronger + r.weaker + r.neither;
    std::printf("table: %s: %s over %s: %d won, %d lost, %d neither, of %d (%.1f %%)\n", levelName.c_str(),
                platform::U16ToUtf8(kStrengths[pairs[p].second]).c_str(),
                platform::U16ToUtf8(kStrengths[pairs[p].first]).c_str(), r.stronger, r.weaker, r.neither, all,
                all > 0 ? 100.0 * r.stronger / all : 0.0);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::u16string level = platform::Utf8ToU16(argv[1]);
  long first = 0, last = 0;
  if (!ParseSeeds(argv[2], first, last)) return Usage();
  long teams = 2, worms = 3;
  std::vector<long> strengths{1};
  bool strengthGiven = false, table = false, threads = false;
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
        if (!ParseInt(list.substr(start, comma - start).c_str(), 0, 2, s)) return Usage();
        strengths.push_back(s);
        start = comma + 1;
      }
    } else if (arg == "--threads") {
      threads = true;
    } else if (arg == "--table") {
      table = true;
    } else {
      return Usage();
    }
  }
  int code = 0;
  if (table) {
    // Battles of two teams, planned inline: the table is the same on every run.
    if (threads || teams != 2) return Usage();
    code = PlayTable(level, first, last, worms, strengthGiven ? strengths : std::vector<long>{});
  } else {
    if (first != last) return Usage();
    HeadlessBattleConfig config = Battle(level, uint32_t(first), worms, strengths, teams);
    config.threadedPlanner = threads;
    code = PlayOne(config);
  }
  // Every planner has been stopped and joined with the battle.
  if (RoutePlanner::LiveThreads() != 0) {
    std::fprintf(stderr, "krumbolt-battle: %d planner threads outlived the battle\n",
                 RoutePlanner::LiveThreads());
    return 3;
  }
  return code;
}
