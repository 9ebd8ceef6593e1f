// The whole program as a process of its own, for the tests that start it: it runs with
// $KRUMBOLT_STAGES set, so it says on stdout when it reaches each stage of its start
// ("stage: loading", "stage: main page", ...), and the test waits for those lines, however
// long a busy machine takes, instead of for a time. Its stdout and stderr come through one
// pipe, read line by line.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GameProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts `exe` in `cwd` with XDG_DATA_HOME at `home` (the per-user folder goes below it),
  // the further variables `env` set (an empty value set empty) and those in `unset` taken
  // away. With `blockTerm` SIGTERM is blocked in the child before the program starts, so that
  // a signal sent at once waits until the program takes it rather than ending it before main.
  GameProcess(const std::string& exe, const std::filesystem::path& cwd, const std::filesystem::path& home,
              const Environment& env = {}, const std::vector<std::string>& unset = {},
              bool blockTerm = false);
  // A program still running is killed.
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Reads until the stage's line ("stage: NAME" alone or with what follows); false when the
  // program ended before it, or when a line holding `unless` came first (a message that says
  // the stage will not come while the program goes on).
  bool WaitForStage(std::string_view name, std::string_view unless = {});
  // The rest of the stage's line that came ("stage: intro /x/intro.wmv" gives "/x/intro.wmv").
  std::string StageDetail(std::string_view name) const;
  bool Reached(std::string_view name) const;

  void Signal(int signal);
  // Reads to the end of the output and waits for the program to end: its exit code, or -1
  // when a signal ended it.
  int Wait();

  // Everything the program printed so far, and its lines other than the stage lines.
  const std::string& Output() const { return m_output; }
  std::vector<std::string> MessageLines() const;

 private:
  // One more piece of output; false at its end.
  bool ReadMore();

  pid_t m_pid = -1;
  int m_fd = -1;
  std::string m_output;
  size_t m_scanned = 0;  // the lines before this offset have been looked at
  std::vector<std::pair<std::string, std::string>> m_stages;
  bool m_ended = false;
  int m_status = -1;
};
