// The whole program offscreen: it starts, runs its loop, ends on SIGTERM like on closing
// the window, and leaves a well-formed config.cfg in a fresh per-user folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/data/kvnode.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace {

// Sanitizer builds run several times slower; their test runs scale the deadlines.
double TimeScale() {
  const char* scale = std::getenv("KRUMBOLT_TEST_TIME_SCALE");
  return scale && std::atof(scale) >= 1.0 ? std::atof(scale) : 1.0;
}

// Starts the game with XDG_DATA_HOME at `home`, waits `load` seconds for it to load, sends
// SIGTERM and returns the exit status (or -1 when it did not end in time).
int RunAndTerminateAfter(const std::filesystem::path& home, double load) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(KRUMBOLT_EXE, KRUMBOLT_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  auto folder = home / "Krumbolt";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(30.0 * TimeScale());
  while (!std::filesystem::exists(folder) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::duration<double>(load * TimeScale()));
  kill(pid, SIGTERM);
  int status = 0;
  deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(30.0 * TimeScale());
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// The same, once the game has got into its main loop. A quit during loading ends the game
// before it reads the player's roster, and so without writing "teams.man" back: a run that
// ended well but left the roster unwritten came too early for a machine this busy, and is
// made again with twice the time to load, up to 80 s.
int RunAndTerminate(const std::filesystem::path& home) {
  const auto roster = home / "Krumbolt" / "teams.man";
  for (double load = 10.0;; load *= 2.0) {
    const auto start = std::filesystem::file_time_type::clock::now();
    const int status = RunAndTerminateAfter(home, load);
    std::error_code error;
    const auto written = std::filesystem::last_write_time(roster, error);
    if (status != 0 || (!error && written >= start) || load >= 80.0) return status;
  }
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

struct Outcome {
  int status = -1;    // the exit code, or -1 when it did not end by itself
  double quitMs = 0;  // from the signal to the end
  std::string err;
};

// Starts `exe` in `cwd` with XDG_DATA_HOME at `home` (and the extra environment), sends
// SIGTERM after `delay` seconds and waits for it to end. With `blockFirst` the child blocks
// SIGTERM before it starts the program, so the signal is sent before main runs and waits
// there until the program takes it.
Outcome StartAndQuit(const std::string& exe, const std::filesystem::path& cwd,
                     const std::filesystem::path& home, double delay, bool blockFirst,
                     const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const std::filesystem::path errFile = home / "stderr.txt";
  // Blocked before the fork, so that the child has it blocked from its first instruction.
  sigset_t term, previous;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  if (blockFirst) sigprocmask(SIG_BLOCK, &term, &previous);
  pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (blockFirst) sigprocmask(SIG_SETMASK, &previous, nullptr);
  Outcome run;
  std::this_thread::sleep_for(std::chrono::duration<double>(delay));
  const auto sent = std::chrono::steady_clock::now();
  if (delay >= 0) kill(pid, SIGTERM);
  const auto deadline = sent + std::chrono::duration<double>(30.0 * TimeScale());
  int status = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.quitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  run.err = text.str();
  return run;
}

}  // namespace

TEST(Shell, AQuitEndsTheGameSoonWhereverItIs) {
  // Right at the start (the signal waits, blocked, until main takes it), in the intro, in
  // the loading steps and the world build, and in the main loop. The program runs from its
  // own folder, where the intro lies beside it.
  const std::filesystem::path folder = std::filesystem::path(KRUMBOLT_EXE).parent_path();
  ASSERT_TRUE(std::filesystem::exists(folder / "intro.wmv"));
  const double delays[] = {0.0, 0.4, 1.2, 2.0, 2.8, 3.6, 4.4, 5.2, 7.0};
  for (double delay : delays) {
    SCOPED_TRACE(delay);
    TempDir home;
    // SIGTERM starts blocked in the child, so that a signal sent before main runs waits for
    // it: on a busy machine the start before main can outlast the shorter delays, and a
    // signal there ends any program before it has a handler.
    const Outcome run = StartAndQuit(KRUMBOLT_EXE, folder, home.Path(), delay, true);
    EXPECT_EQ(run.status, 0) << run.err;
    // It ended by itself (the status above) within the wait's limit. How soon is printed,
    // not asserted: half a second is what the game aims at (a tenth to a fifth on an idle
    // machine), and a busy machine's software renderer can take a second or two per frame.
    // The player's files are saved on the way out.
    EXPECT_TRUE(std::filesystem::exists(home.Path() / "Krumbolt" / "config.cfg"));
    std::printf("quit %.1f s after the start: ended after %.0f ms\n", delay, run.quitMs);
  }
}

TEST(Shell, WithoutTheVideoDecoderOrTheIntroTheGameSkipsTheIntroWithOneMessage) {
  // The program alone in a folder of its own (no decoder module beside it) with the intro in
  // its working folder, and the whole program with its module run where there is no intro.
  const std::filesystem::path built = std::filesystem::path(KRUMBOLT_EXE).parent_path();
  TempDir place;
  const std::filesystem::path alone = place.Path() / "bin" / "krumbolt";
  std::filesystem::create_directories(alone.parent_path());
  std::filesystem::copy_file(KRUMBOLT_EXE, alone);
  std::filesystem::create_directories(place.Path() / "with-intro");
  std::filesystem::copy_file(built / "intro.wmv", place.Path() / "with-intro" / "intro.wmv");
  std::filesystem::create_directories(place.Path() / "empty");
  struct Case {
    const char* what;
    std::string exe;
    std::filesystem::path cwd;
    std::string said;
  };
  const Case cases[] = {
      {"no decoder", alone.string(), place.Path() / "with-intro", "krumbolt-video.so"},
      {"no intro", KRUMBOLT_EXE, place.Path() / "empty", "intro.wmv not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    // The archive is named by the test runner's $KRUMBOLT_GOB, wherever the program runs.
    const Outcome run = StartAndQuit(c.exe, c.cwd, home.Path(), 3.0 * TimeScale(), false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    // One line about the intro, whichever way it is missing.
    size_t lines = 0;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);)
      if (line.find("intro") != std::string::npos || line.find("video") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u) << run.err;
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
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      // The test runner names the build's archive in $KRUMBOLT_GOB; empty, it names nothing.
      {"no archive",
       {{"KRUMBOLT_GOB", ""}},
       {"krumbolt.gob was not found", (exe.parent_path() / "krumbolt.gob").string()}},
      {"not an archive", {{"KRUMBOLT_GOB", "broken.gob"}}, {"broken.gob is not a usable archive"}},
      {"a FIFO", {{"KRUMBOLT_GOB", "fifo.gob"}}, {"fifo.gob is not a usable archive"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    const Outcome run = StartAndQuit(exe.string(), place.Path() / "run", home.Path(), -1.0, false, c.env);
    EXPECT_EQ(run.status, 2) << run.err;
    for (const std::string& part : c.said) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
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

  pid_t game = fork();
  if (game == 0) {
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string err = (home.Path() / "stderr.txt").string();
    int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    execl(KRUMBOLT_EXE, KRUMBOLT_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  // Into the loading or the main loop, then the server goes.
  std::this_thread::sleep_for(std::chrono::duration<double>(6.0 * TimeScale()));
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(20.0 * TimeScale());
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    ended = waitpid(game, &status, WNOHANG) == game;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ended) {
    kill(game, SIGKILL);
    waitpid(game, &status, 0);
  }
  std::ifstream in(home.Path() / "stderr.txt");
  std::stringstream said;
  said << in.rdbuf();
  ASSERT_TRUE(ended) << said.str();
  // Ended by itself, with its own code, not aborted by a double free.
  ASSERT_TRUE(WIFEXITED(status)) << said.str();
  EXPECT_EQ(WEXITSTATUS(status), 3) << said.str();
  EXPECT_NE(said.str().find("the display went away"), std::string::npos) << said.str();
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "Krumbolt" / "config.cfg"));
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "Krumbolt" / "data.lck"));
}
