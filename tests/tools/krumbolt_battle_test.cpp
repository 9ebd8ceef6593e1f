// The headless battle tool on the menu level: a whole computer battle to a winner, told
// line by line, with the same hash on every run; a win table over seeds, each battle in
// both orders; bad arguments are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/user_folder.h"

namespace {

// The tool's lines and its exit code.
std::vector<std::string> RunBattle(const std::string& arguments, int& code) {
  const std::string command = "'" KRUMBOLT_BATTLE_TOOL "' " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::string> lines;
  if (!pipe) return lines;
  std::string out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = pclose(pipe);
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Starts(const std::string& line, const std::string& start) { return line.rfind(start, 0) == 0; }

}  // namespace

TEST(BattleTool, PlaysTheMenuLevelToAWinnerWithTheSameHashEveryRun) {
  UserFolder folder;
  int code = -1;
  const std::vector<std::string> first = RunBattle("mainmenu.lvl 7", code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(first.size(), 7u);
  EXPECT_TRUE(Starts(first[0], "result: winner "));
  EXPECT_TRUE(Starts(first[1], "turns: "));
  EXPECT_TRUE(Starts(first[2], "frames: "));
  EXPECT_TRUE(Starts(first[3], "health: "));
  EXPECT_TRUE(Starts(first[4], "health: "));
  EXPECT_TRUE(Starts(first[5], "hash: "));
  EXPECT_TRUE(Starts(first[6], "speed: ") && first[6].find(" x real time") != std::string::npos);
  // The winner is one of the teams, and the loser has nothing left.
  const std::string winner = first[0].substr(15);
  EXPECT_TRUE(first[3] == "health: " + winner + " " + first[3].substr(first[3].rfind(' ') + 1) ||
              first[4] == "health: " + winner + " " + first[4].substr(first[4].rfind(' ') + 1));
  const std::vector<std::string> second = RunBattle("mainmenu.lvl 7", code);
  ASSERT_EQ(second.size(), 7u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(second[i], first[i]);
}

TEST(BattleTool, TellsTheWinTableOfTwoStrengthsOverSeedsInBothOrders) {
  UserFolder folder;
  int code = -1;
  const std::vector<std::string> lines = RunBattle("mainmenu.lvl 3-4 --table --strength 2,0 --worms 1", code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(lines.size(), 6u);
  const char* battles[] = {"battle: mainmenu.lvl seed 3 CPU_SCHWER v CPU_LEICHT: ",
                           "battle: mainmenu.lvl seed 3 CPU_LEICHT v CPU_SCHWER: ",
                           "battle: mainmenu.lvl seed 4 CPU_SCHWER v CPU_LEICHT: ",
                           "battle: mainmenu.lvl seed 4 CPU_LEICHT v CPU_SCHWER: "};
  int stronger = 0, weaker = 0, neither = 0;
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(lines[i]);
    ASSERT_TRUE(Starts(lines[i], battles[i]));
    const std::string outcome = lines[i].substr(std::string(battles[i]).size());
    stronger += Starts(outcome, "the stronger won, ");
    weaker += Starts(outcome, "the weaker won, ");
    neither += Starts(outcome, "a draw, ") || Starts(outcome, "undecided, ");
  }
  EXPECT_EQ(stronger + weaker + neither, 4);
  EXPECT_EQ(lines[4], "table: mainmenu.lvl seeds 3-4, each pair in both orders");
  char row[160];
  std::snprintf(
      row, sizeof row,
      "table: mainmenu.lvl: CPU_SCHWER over CPU_LEICHT: %d won, %d lost, %d neither, of 4 (%.1f %%)",
      stronger, weaker, neither, 100.0 * stronger / 4.0);
  EXPECT_EQ(lines[5], row);
}

TEST(BattleTool, RefusesBadArguments) {
  UserFolder folder;
  for (const char* arguments :
       {"", "mainmenu.lvl", "mainmenu.lvl x", "mainmenu.lvl 7 --teams 9", "mainmenu.lvl 7 --strength 3",
        "mainmenu.lvl 7 --worms", "nolevel.lvl 7", "mainmenu.lvl 1-3", "mainmenu.lvl 3-1 --table",
        "mainmenu.lvl 1-x --table", "mainmenu.lvl 1-2 --table --teams 3",
        "mainmenu.lvl 1-2 --table --strength 1,1", "nolevel.lvl 1-2 --table"}) {
    SCOPED_TRACE(arguments);
    int code = -1;
    EXPECT_TRUE(RunBattle(arguments, code).empty());
    EXPECT_EQ(code, 2);
  }
}
