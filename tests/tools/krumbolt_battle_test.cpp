// The headless battle tool on the menu level: a whole computer battle to a winner, told
// line by line, with the same hash on every run; a win table over seeds, each battle in
// both orders, with each side's account of the battle, told again by the tally of its
// lines; a computer against a person who never touches the keys; bad arguments are refused;
// the program does not load SDL2 or SDL2_mixer.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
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

// The shared libraries a 64-bit ELF program names as needed, from its dynamic section and the
// string table that section points to; empty when the file is not one.
std::vector<std::string> NeededLibraries(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> needed;
  Elf64_Ehdr head;
  if (bytes.size() < sizeof head) return needed;
  std::memcpy(&head, bytes.data(), sizeof head);
  if (std::memcmp(head.e_ident, ELFMAG, SELFMAG) != 0 || head.e_ident[EI_CLASS] != ELFCLASS64) return needed;
  std::vector<Elf64_Phdr> segments(head.e_phnum);
  if (head.e_phoff + segments.size() * sizeof(Elf64_Phdr) > bytes.size()) return needed;
  std::memcpy(segments.data(), bytes.data() + head.e_phoff, segments.size() * sizeof(Elf64_Phdr));
  // The dynamic section's addresses are virtual: a loaded segment maps them back to the file.
  const auto offsetOf = [&](uint64_t address) -> uint64_t {
    for (const Elf64_Phdr& s : segments)
      if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz)
        return address - s.p_vaddr + s.p_offset;
    return bytes.size();
  };
  for (const Elf64_Phdr& s : segments) {
    if (s.p_type != PT_DYNAMIC || s.p_offset + s.p_filesz > bytes.size()) continue;
    std::vector<Elf64_Dyn> entries(s.p_filesz / sizeof(Elf64_Dyn));
    std::memcpy(entries.data(), bytes.data() + s.p_offset, entries.size() * sizeof(Elf64_Dyn));
    uint64_t strings = bytes.size();
    for (const Elf64_Dyn& e : entries)
      if (e.d_tag == DT_STRTAB) strings = offsetOf(e.d_un.d_ptr);
    for (const Elf64_Dyn& e : entries)
      if (e.d_tag == DT_NEEDED && strings + e.d_un.d_val < bytes.size())
        needed.emplace_back(bytes.c_str() + strings + e.d_un.d_val);
  }
  return needed;
}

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
  ASSERT_GE(lines.size(), 5u);
  const char* battles[] = {"battle: mainmenu.lvl seed 3 CPU_SCHWER v CPU_LEICHT: ",
                           "battle: mainmenu.lvl seed 3 CPU_LEICHT v CPU_SCHWER: ",
                           "battle: mainmenu.lvl seed 4 CPU_SCHWER v CPU_LEICHT: ",
                           "battle: mainmenu.lvl seed 4 CPU_LEICHT v CPU_SCHWER: "};
  int stronger = 0, weaker = 0, neither = 0, deaths = 0;
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(lines[i]);
    ASSERT_TRUE(Starts(lines[i], battles[i]));
    const std::string outcome = lines[i].substr(std::string(battles[i]).size());
    stronger += Starts(outcome, "the stronger won, ");
    weaker += Starts(outcome, "the weaker won, ");
    neither += Starts(outcome, "a draw, ") || Starts(outcome, "undecided, ");
    // Each side's account: its deaths, the damage of its turns, its landings and weapons.
    const size_t bar = lines[i].find(" | ");
    ASSERT_NE(bar, std::string::npos);
    for (const char* side : {" | CPU_SCHWER deaths ", " | CPU_LEICHT deaths "}) {
      const size_t at = lines[i].find(side);
      ASSERT_NE(at, std::string::npos) << side;
      deaths += std::atoi(lines[i].c_str() + at + std::strlen(side));
    }
    // Every weapon of a computer's list is named, used or not.
    EXPECT_NE(lines[i].find("Bazooka="), std::string::npos);
    EXPECT_NE(lines[i].find("Teleport="), std::string::npos);
  }
  EXPECT_EQ(stronger + weaker + neither, 4);
  // A decided battle of one worm a side ends with at least one death.
  EXPECT_GE(deaths, stronger + weaker);
  EXPECT_EQ(lines[4], "table: mainmenu.lvl seeds 3-4, each pair in both orders");
  char row[200];
  std::snprintf(
      row, sizeof row,
      "table: mainmenu.lvl: CPU_SCHWER over CPU_LEICHT: %d won, %d lost, %d neither, of 4 (%.1f %% of all, ",
      stronger, weaker, neither, 100.0 * stronger / 4.0);
  bool pairRow = false, easyRow = false, hardRow = false, unusedRow = false, actRow = false;
  for (size_t i = 5; i < lines.size(); ++i) {
    pairRow |= Starts(lines[i], row);
    easyRow |= Starts(lines[i], "table: mainmenu.lvl: CPU_LEICHT: 4 battles, ");
    hardRow |= Starts(lines[i], "table: mainmenu.lvl: CPU_SCHWER: 4 battles, ");
    // The weapons of its list it never used, and how soon it acted in its turns.
    unusedRow |= Starts(lines[i], "table: mainmenu.lvl: CPU_SCHWER unused: ");
    actRow |= Starts(lines[i], "table: mainmenu.lvl: CPU_SCHWER first act: in ");
  }
  EXPECT_TRUE(pairRow);
  EXPECT_TRUE(easyRow);
  EXPECT_TRUE(hardRow);
  EXPECT_TRUE(unusedRow);
  EXPECT_TRUE(actRow);

  // The same tables again from the battle lines alone.
  TempDir dir;
  const std::string file = (dir.Path() / "battles.txt").string();
  {
    FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    for (size_t i = 0; i < 4; ++i) std::fprintf(out, "%s\n", lines[i].c_str());
    std::fclose(out);
  }
  const std::vector<std::string> tallied = RunBattle("--tally '" + file + "'", code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(tallied.size(), lines.size() - 5);
  for (size_t i = 0; i < tallied.size(); ++i) EXPECT_EQ(tallied[i], lines[i + 5]);
}

TEST(BattleTool, SplitsTheLossOfEachSidesOwnTurnsByCause) {
  // A cave battle of three worms a side whose sides both lose health in their own turns.
  UserFolder folder;
  int code = -1;
  const std::vector<std::string> lines = RunBattle("rand_level.lvl 7-7 --table --strength 2,1", code);
  EXPECT_EQ(code, 0);
  ASSERT_GE(lines.size(), 2u);
  double lost = 0.0;
  for (size_t i = 0; i < 2; ++i)
    for (size_t at = lines[i].find(" | "); at != std::string::npos; at = lines[i].find(" | ", at + 3)) {
      SCOPED_TRACE(lines[i].substr(at));
      const size_t own = lines[i].find(" own ", at);
      const size_t causes = lines[i].find(" own-causes ", at);
      ASSERT_NE(own, std::string::npos);
      ASSERT_NE(causes, std::string::npos);
      const std::string list = lines[i].substr(causes + 12, lines[i].find(' ', causes + 12) - causes - 12);
      double sum = 0.0;
      int named = 0;
      for (size_t from = 0; from < list.size();) {
        const size_t comma = std::min(list.find(',', from), list.size());
        const std::string item = list.substr(from, comma - from);
        if (!Starts(item, "foreseen:")) sum += std::atof(item.c_str() + item.find(':') + 1), ++named;
        from = comma + 1;
      }
      // Every cause is named and the causes add up to all it lost.
      EXPECT_EQ(named, 9);
      const double whole = std::atof(lines[i].c_str() + own + 5);
      EXPECT_NEAR(sum, whole, 0.5);
      lost += whole;
    }
  EXPECT_GT(lost, 0.0);
}

TEST(BattleTool, PlaysTheComputerAgainstAPersonWhoNeverTouchesTheKeys) {
  UserFolder folder;
  int code = -1;
  const std::vector<std::string> lines = RunBattle("mainmenu.lvl 2-2 --table --strength p,2 --worms 1", code);
  EXPECT_EQ(code, 0);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(Starts(lines[0], "battle: mainmenu.lvl seed 2 CPU_SCHWER v PERSON: ")) << lines[0];
  EXPECT_TRUE(Starts(lines[1], "battle: mainmenu.lvl seed 2 PERSON v CPU_SCHWER: ")) << lines[1];
  // The person never fires: no weapon of theirs is named.
  for (size_t i = 0; i < 2; ++i) {
    const size_t person = lines[i].find(" | PERSON deaths ");
    ASSERT_NE(person, std::string::npos);
    const std::string side = lines[i].substr(person + 3, lines[i].find(" | ", person + 3) - person - 3);
    EXPECT_NE(side.find(" uses"), std::string::npos);
    EXPECT_EQ(side.find('='), std::string::npos) << side;
  }
}

TEST(BattleTool, RefusesBadArguments) {
  UserFolder folder;
  for (const char* arguments :
       {"", "mainmenu.lvl", "mainmenu.lvl x", "mainmenu.lvl 7 --teams 9", "mainmenu.lvl 7 --strength 3",
        "mainmenu.lvl 7 --worms", "nolevel.lvl 7", "mainmenu.lvl 1-3", "mainmenu.lvl 3-1 --table",
        "mainmenu.lvl 1-x --table", "mainmenu.lvl 1-2 --table --teams 3",
        "mainmenu.lvl 1-2 --table --strength 1,1", "nolevel.lvl 1-2 --table", "mainmenu.lvl 7 --strength q",
        "--tally", "--tally /nonexistent/battles.txt"}) {
    SCOPED_TRACE(arguments);
    int code = -1;
    EXPECT_TRUE(RunBattle(arguments, code).empty());
    EXPECT_EQ(code, 2);
  }
}

TEST(BattleTool, HeadlessToolsDoNotLoadTheWindowSoundAndCppRuntimeLibraries) {
  // Linked directly, SDL2 and SDL2_mixer would bring some 65 libraries into every start of a
  // program that never opens a window or plays a sound, and libepoxy one more into a program that
  // draws nothing; the C++ runtime is linked in, so that a start does not relocate and bind its
  // shared library either, nor (where their archives are installed) those of the pictures, fonts
  // and compression. The world tool is run once per world as the battle tool is once per battle.
  for (const char* tool : {KRUMBOLT_BATTLE_TOOL, KRUMBOLT_WORLD_TOOL}) {
    SCOPED_TRACE(tool);
    const std::vector<std::string> needed = NeededLibraries(tool);
    ASSERT_FALSE(needed.empty());
    EXPECT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end());
    for (const std::string& library : needed) {
      EXPECT_EQ(library.find("libSDL2"), std::string::npos)
          << library << ": a function of it the game calls has no forwarder in tools/lazysdl/lazysdl.cpp";
      EXPECT_EQ(library.find("libepoxy"), std::string::npos)
          << library << ": an OpenGL function the game calls has no forwarder in tools/lazysdl/lazyepoxy.cpp";
      EXPECT_EQ(library.find("libstdc++"), std::string::npos) << library;
      EXPECT_EQ(library.find("libgcc_s"), std::string::npos) << library;
#if defined(KRUMBOLT_HEADLESS_ARCHIVES)
      // Their archives installed, the picture, font and compression libraries are linked in.
      for (const char* linkedIn : {"libpng", "libfreetype", "libz.", "libstb", "libbrotli"})
        EXPECT_EQ(library.find(linkedIn), std::string::npos) << library;
#endif
    }
  }
}
