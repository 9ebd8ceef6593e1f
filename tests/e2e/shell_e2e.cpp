// The whole program offscreen: it starts, runs its loop, ends on SIGTERM like on closing
// the window, and leaves a well-formed config.cfg in a fresh per-user folder. The tests wait
// for the stages the program reports (support/game_process.h), never for a time. The program
// loads the sound mixer itself rather than naming it for the system to load before main.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/kvnode.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

namespace {

// Starts the game with XDG_DATA_HOME at `home`, waits until it has drawn its main page, ends
// it with SIGTERM like closing the window and returns its exit code (-1: a signal ended it).
// The player's files (the configuration, the roster) are written on the way out.
int RunAndTerminate(const std::filesystem::path& home) {
  GameProcess game(KRUMBOLT_EXE, std::filesystem::path(KRUMBOLT_EXE).parent_path(), home);
  if (!game.WaitForStage("main page")) {
    ADD_FAILURE() << "the game ended before its main page:\n" << game.Output();
    return game.Wait();
  }
  game.Signal(SIGTERM);
  const int status = game.Wait();
  EXPECT_EQ(status, 0) << game.Output();
  return status;
}

std::unique_ptr<KVNode> ReadConfig(const std::filesystem::path& home, std::vector<uint8_t>* bytes) {
  auto path = home / "Krumbolt" / "config.cfg";
  auto raw = platform::ReadFileOs(path.string());
  if (!raw) return nullptr;
  *bytes = *raw;
  return LoadKVFile(platform::Utf8ToU16(path.string()));
}

std::vector<std::u16string> SectionNames(const KVNode& root) {
  std::vector<std::u16string> names;
  for (const auto& child : root.Children()) names.push_back(child->Name());
  return names;
}

int32_t IntOf(const KVNode& root, const char16_t* section, const char16_t* key) {
  int32_t value = -1;
  if (const KVNode* s = root.GetChild(0, section)) s->Read(key, value);
  return value;
}

std::u16string TextOf(const KVNode& root, const char16_t* section, const char16_t* key) {
  std::u16string value = u"(missing)";
  if (const KVNode* s = root.GetChild(0, section)) s->Read(key, value);
  return value;
}

const std::vector<std::u16string> kSections = {u"Display", u"Sound", u"Sprache", u"ANWENDUNG"};

}  // namespace

TEST(Shell, AQuitEndsTheGameSoonWhereverItIs) {
  // Right at the start (the signal waits, blocked, until main takes it), once the archive is
  // open, in the intro, in the loading steps and on the main page. The program runs from its
  // own folder, where the intro lies beside it.
  const std::filesystem::path folder = std::filesystem::path(KRUMBOLT_EXE).parent_path();
  ASSERT_TRUE(std::filesystem::exists(folder / "intro.wmv"));
  // "" quits before the program has started.
  for (const char* stage : {"", "archive", "intro", "loading", "main page"}) {
    SCOPED_TRACE(stage);
    TempDir home;
    GameProcess game(KRUMBOLT_EXE, folder, home.Path(), {}, {}, true);
    if (*stage) {
      ASSERT_TRUE(game.WaitForStage(stage)) << game.Output();
    }
    const auto sent = std::chrono::steady_clock::now();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0) << game.Output();
    // How soon is printed, not asserted: half a second is what the game aims at (a tenth to
    // a fifth on an idle machine), and a busy machine's software renderer can take a second
    // or two per frame. The player's files are saved on the way out.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
    EXPECT_TRUE(std::filesystem::exists(home.Path() / "Krumbolt" / "config.cfg"));
    std::printf("quit at \"%s\": ended after %.0f ms\n", *stage ? stage : "the start", ms);
  }
}

TEST(Shell, WithoutTheVideoDecoderOrTheIntroTheGameSkipsTheIntroWithOneMessage) {
  // The program alone in a folder of its own (no decoder module beside it) with the intro
  // found beside the build's archive, and the program with its module where no intro is: its
  // archive linked into a folder of its own and the program started from an empty one.
  const std::filesystem::path built = std::filesystem::path(KRUMBOLT_EXE).parent_path();
  TempDir place;
  const std::filesystem::path alone = place.Path() / "alone" / "krumbolt";
  std::filesystem::create_directories(alone.parent_path());
  std::filesystem::copy_file(KRUMBOLT_EXE, alone);
  const std::filesystem::path withModule = place.Path() / "bin" / "krumbolt";
  std::filesystem::create_directories(withModule.parent_path());
  std::filesystem::copy_file(KRUMBOLT_EXE, withModule);
  std::filesystem::copy_file(built / "krumbolt-video.so", withModule.parent_path() / "krumbolt-video.so");
  std::filesystem::create_directories(place.Path() / "data");
  std::filesystem::create_symlink(built / "krumbolt.gob", place.Path() / "data" / "krumbolt.gob");
  std::filesystem::create_directories(place.Path() / "empty");
  struct Case {
    const char* what;
    std::filesystem::path exe;
    std::string archive;
    std::string said;
  };
  const Case cases[] = {
      {"no decoder", alone, (built / "krumbolt.gob").string(), "krumbolt-video.so"},
      {"no intro", withModule, (place.Path() / "data" / "krumbolt.gob").string(), "intro.wmv not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    GameProcess game(c.exe.string(), place.Path() / "empty", home.Path(), {{"KRUMBOLT_GOB", c.archive}});
    ASSERT_TRUE(game.WaitForStage("main page")) << game.Output();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_FALSE(game.Reached("intro")) << game.Output();
    EXPECT_NE(game.Output().find(c.said), std::string::npos) << game.Output();
    // One line about the intro, whichever way it is missing.
    size_t lines = 0;
    for (const std::string& line : game.MessageLines())
      if (line.find("intro") != std::string::npos || line.find("video") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u) << game.Output();
    EXPECT_TRUE(std::filesystem::exists(home.Path() / "Krumbolt" / "config.cfg"));
  }
}

TEST(Shell, WithoutItsDataSaysWhereItLookedAndFails) {
  // A copy of the program in a folder of its own, run from an empty folder: no archive, no
  // loose files.
  TempDir place;
  const std::filesystem::path exe = place.Path() / "bin" / "krumbolt";
  std::filesystem::create_directories(exe.parent_path());
  std::filesystem::copy_file(KRUMBOLT_EXE, exe);
  std::filesystem::create_directories(place.Path() / "run");
  std::ofstream(place.Path() / "run" / "broken.gob") << "not an archive";
  // Opening a FIFO for reading waits for a writer: the start must not.
  ASSERT_EQ(::mkfifo((place.Path() / "run" / "fifo.gob").c_str(), 0600), 0);
  // The shipped archive cut in half: its directory is whole, half its entries lie past the end.
  {
    const char* shipped = std::getenv("KRUMBOLT_GOB");
    ASSERT_NE(shipped, nullptr);
    const auto whole = platform::ReadFileOs(shipped, size_t(1) << 30);
    ASSERT_TRUE(whole);
    std::ofstream cut(place.Path() / "run" / "cut.gob", std::ios::binary);
    cut.write(reinterpret_cast<const char*>(whole->data()), std::streamsize(whole->size() / 2));
  }
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      // The test runner names the build's archive in $KRUMBOLT_GOB; empty, it names nothing.
      {"no archive",
       {{"KRUMBOLT_GOB", ""}},
       {"krumbolt.gob was not found", (exe.parent_path() / "krumbolt.gob").string(),
        (exe.parent_path() / ".." / "share" / "krumbolt" / "krumbolt.gob").string()}},
      {"not an archive", {{"KRUMBOLT_GOB", "broken.gob"}}, {"broken.gob is not a usable archive"}},
      {"a FIFO", {{"KRUMBOLT_GOB", "fifo.gob"}}, {"fifo.gob is not a usable archive"}},
      {"cut in half", {{"KRUMBOLT_GOB", "cut.gob"}}, {"cut.gob is damaged:", "entries lie past its end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    GameProcess game(exe.string(), place.Path() / "run", home.Path(), c.env);
    EXPECT_EQ(game.Wait(), 2) << game.Output();
    EXPECT_FALSE(game.Reached("archive")) << game.Output();
    for (const std::string& part : c.said)
      EXPECT_NE(game.Output().find(part), std::string::npos) << game.Output();
  }
}

TEST(Shell, EndsOnSigtermAndWritesTheConfiguration) {
  TempDir home;
  ASSERT_EQ(RunAndTerminate(home.Path()), 0);
  // A first start leaves a team file too, for the teams the player makes.
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "Krumbolt" / "teams.man"));
  std::vector<uint8_t> bytes;
  auto root = ReadConfig(home.Path(), &bytes);
  ASSERT_NE(root, nullptr);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes[2], '<');
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(root->Name(), u"Config");
  KVNode* display = root->GetChild(0, u"Display");
  ASSERT_NE(display, nullptr);
  EXPECT_NE(display->Find(u"Resolution", 1), nullptr);
  EXPECT_NE(display->Find(u"Fullscreen"), nullptr);
  KVNode* app = root->GetChild(0, u"ANWENDUNG");
  ASSERT_NE(app, nullptr);
  EXPECT_NE(app->Find(u"INTRO"), nullptr);
  // Every section, in its fixed order, with the defaults of a first start; the main scene
  // has loaded the language file from the archive.
  EXPECT_EQ(SectionNames(*root), kSections);
  EXPECT_EQ(IntOf(*root, u"Sound", u"Volume"), 100);
  EXPECT_EQ(IntOf(*root, u"Sound", u"P_Sounds"), 5);
  EXPECT_EQ(TextOf(*root, u"Sprache", u"Aktive_Sprache"), u"ENGLISCH");
  EXPECT_EQ(TextOf(*root, u"Sprache", u"Loaded_Files"), u"sprache.lng");
  EXPECT_EQ(IntOf(*root, u"ANWENDUNG", u"MUSIC_VOLUME"), 100);

  // A second run in a window keeps what the player chose, whatever the order read.
  KVNode config(u"Config");
  KVNode* a = config.AddChild(u"ANWENDUNG");
  a->AddChildWith(u"INTRO", false);
  a->AddChildWith(u"MUSIC_VOLUME", 30);
  config.AddChild(u"Sprache")->AddChildWith(u"Aktive_Sprache", u"DEUTSCH");
  KVNode* sound = config.AddChild(u"Sound");
  sound->AddChildWith(u"Volume", 40);
  sound->AddChildWith(u"P_Sounds", 3);
  KVNode* d = config.AddChild(u"Display");
  d->AddChildWith(u"Resolution", 1024, 768);
  d->AddChildWith(u"Fullscreen", false);
  ASSERT_TRUE(SaveKVFile(platform::Utf8ToU16((home.Path() / "Krumbolt" / "config.cfg").string()), config));
  ASSERT_EQ(RunAndTerminate(home.Path()), 0);
  root = ReadConfig(home.Path(), &bytes);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(SectionNames(*root), kSections);
  bool fullscreen = true, intro = true;
  root->GetChild(0, u"Display")->Read(u"Fullscreen", fullscreen);
  root->GetChild(0, u"ANWENDUNG")->Read(u"INTRO", intro);
  EXPECT_FALSE(fullscreen);
  EXPECT_FALSE(intro);
  EXPECT_EQ(IntOf(*root, u"Display", u"Resolution"), 1024);
  EXPECT_EQ(IntOf(*root, u"Sound", u"Volume"), 40);
  EXPECT_EQ(IntOf(*root, u"Sound", u"P_Sounds"), 3);
  EXPECT_EQ(TextOf(*root, u"Sprache", u"Aktive_Sprache"), u"DEUTSCH");
  EXPECT_EQ(IntOf(*root, u"ANWENDUNG", u"MUSIC_VOLUME"), 30);
}

// The player's teams live in "teams.man" in the per-user folder: a start reads them over the
// shipped defaults and the end writes them back, so the next start finds the same roster.
TEST(Shell, KeepsTheRosterInTheTeamFileAcrossStarts) {
  TempDir home;
  const auto folder = home.Path() / "Krumbolt";
  std::filesystem::create_directories(folder);
  const std::u16string path = platform::Utf8ToU16((folder / "teams.man").string());
  auto roster = ParseKVText(
      u"<>\n \t<\\>\n<TEAMS><MANNSCHAFT_COUNTER> \"5\" <\\MANNSCHAFT_COUNTER>"
      u"<MANNSCHAFT><NAME> \"Die Roten\" <\\NAME><COLOR> \"f00ff00\" <\\COLOR><ID> \"4\" <\\ID>"
      u"<ANZ_WON> \"3\" <\\ANZ_WON><ANZ_LOST> \"2\" <\\ANZ_LOST><TIME> \"12.75\" <\\TIME>"
      u"<STEUERUNG> \"CPU_MITTEL\" <\\STEUERUNG><\\MANNSCHAFT>"
      u"<MANNSCHAFT><NAME> \"Die Blauen\" <\\NAME><COLOR> \"ff0000ff\" <\\COLOR><ID> \"5\" "
      u"<\\ID><\\MANNSCHAFT>"
      u"<WORM><NAME> \"Anna\" <\\NAME><MANNSCHAFTS_ID> \"4\" <\\MANNSCHAFTS_ID>"
      u"<PERSONEN_EIGENSCHAFTEN><GELAUFEN> \"250.5\" <\\GELAUFEN><GESTORBEN> \"2\" <\\GESTORBEN>"
      u"<\\PERSONEN_EIGENSCHAFTEN><\\WORM>"
      u"<WORM><NAME> \"Bert\" <\\NAME><MANNSCHAFTS_ID> \"5\" <\\MANNSCHAFTS_ID><\\WORM><\\TEAMS>");
  ASSERT_NE(roster, nullptr);
  ASSERT_TRUE(SaveKVFile(path, *roster));

  ASSERT_EQ(RunAndTerminate(home.Path()), 0);
  auto saved = LoadKVFile(path);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->CountChildren(u"MANNSCHAFT"), 2u);
  ASSERT_EQ(saved->CountChildren(u"WORM"), 2u);
  auto text = [](const KVNode* block, const char16_t* key) {
    std::u16string value = u"(missing)";
    if (block) block->Read(key, value);
    return value;
  };
  const KVNode* red = saved->GetChild(0, u"MANNSCHAFT");
  EXPECT_EQ(text(red, u"NAME"), u"Die Roten");
  EXPECT_EQ(text(red, u"COLOR"), u"f00ff00");
  EXPECT_EQ(text(red, u"ID"), u"4");
  EXPECT_EQ(text(red, u"ANZ_WON"), u"3");
  EXPECT_EQ(text(red, u"ANZ_LOST"), u"2");
  EXPECT_EQ(text(red, u"TIME"), u"12.750000");
  EXPECT_EQ(text(red, u"STEUERUNG"), u"CPU_MITTEL");
  EXPECT_EQ(text(saved->GetChild(1, u"MANNSCHAFT"), u"NAME"), u"Die Blauen");
  const KVNode* anna = saved->GetChild(0, u"WORM");
  EXPECT_EQ(text(anna, u"NAME"), u"Anna");
  EXPECT_EQ(text(anna, u"MANNSCHAFTS_ID"), u"4");
  const KVNode* stats = anna ? anna->GetChild(0, u"PERSONEN_EIGENSCHAFTEN") : nullptr;
  EXPECT_EQ(text(stats, u"GELAUFEN"), u"250.500000");
  EXPECT_EQ(text(stats, u"GESTORBEN"), u"2");
  EXPECT_EQ(text(saved->GetChild(1, u"WORM"), u"MANNSCHAFTS_ID"), u"5");
}

TEST(Shell, LosingTheDisplayEndsTheGameWithThePlayersFilesSaved) {
  if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  TempDir home;
  // An X server of its own, on a display number it picks and writes to a pipe.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t server = fork();
  if (server == 0) {
    close(fds[0]);
    // The server is not ours: a sanitizer run's preloaded runtime stays out of it.
    unsetenv("LD_PRELOAD");
    const std::string fd = std::to_string(fds[1]);
    // No reset when a client leaves: a reset writes the number again, to a pipe closed by then.
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x1024x24",
          "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // A test that stops early takes the server down with it.
  struct ServerStop {
    pid_t& pid;
    ~ServerStop() {
      if (pid <= 0) return;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } stopServer{server};
  char number[32] = {};
  ssize_t n = read(fds[0], number, sizeof number - 1);
  // The read end stays open while the server runs: the server writes its number and the line
  // end in two writes, and a read end closed between them makes the second fail and the
  // server quit.
  struct PipeCloser {
    int fd;
    ~PipeCloser() { close(fd); }
  } keepOpen{fds[0]};
  ASSERT_GT(n, 0);
  const std::string display = ":" + std::string(number, size_t(n)).substr(0, std::string(number).find('\n'));

  GameProcess game(KRUMBOLT_EXE, std::filesystem::path(KRUMBOLT_EXE).parent_path(), home.Path(),
                   {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}});
  // On the main page, then the server goes.
  ASSERT_TRUE(game.WaitForStage("main page")) << game.Output();
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  server = -1;
  const int status = game.Wait();
  // Ended by itself, with its own code, not aborted by a double free.
  EXPECT_EQ(status, 3) << game.Output();
  EXPECT_NE(game.Output().find("the display went away"), std::string::npos) << game.Output();
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "Krumbolt" / "config.cfg"));
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "Krumbolt" / "data.lck"));
}

TEST(Shell, LeavesTheSoundMixerToItsOwnLoad) {
  // Named in the program, SDL2_mixer and its 25 or so libraries would be loaded before main
  // on every start; a mixer function called without a forwarder (app/lazymixer.cpp) names it.
  FILE* pipe = popen(("readelf -d '" + std::string(KRUMBOLT_EXE) + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string dynamic;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) dynamic.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << dynamic;
  EXPECT_NE(dynamic.find("[libSDL2-2.0.so.0]"), std::string::npos) << dynamic;
  EXPECT_EQ(dynamic.find("libSDL2_mixer"), std::string::npos) << dynamic;
  // It still plays: its songs start (the stage follows the mixer's start of a song).
  TempDir home;
  GameProcess game(KRUMBOLT_EXE, std::filesystem::path(KRUMBOLT_EXE).parent_path(), home.Path());
  EXPECT_TRUE(game.WaitForStage("music")) << game.Output();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(), 0) << game.Output();
}
